// The row a user chose in a list stands for an entry. A list read again,
// sorted or paged keeps the choice on that entry (told by its number) or
// lets it go when the entry is no longer listed: never on whatever row now
// stands where the chosen one stood. What acts on the chosen entry (its
// buttons) follows the choice: usable with an entry chosen, not without.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zor {
class ColumnHeader;
class Control;
class ListItem;
class ListView;
} // namespace zor

namespace zorvane {

// A row's entry number; empty for a row that stands for no entry (such as
// "No Data Found").
using EntryNumberOf = std::function<std::string(const zor::ListItem &)>;
// The entry number in sub-item `column` (0: the row's text), when it reads
// as one.
EntryNumberOf EntryInColumn(int column);

// How a list tells its entries apart and what follows its choice; made by
// the window that holds the list and gone with it. A list without one tells
// its rows apart by all they show.
class EntryChoice {
public:
    // `follow` is given the row chosen (nullptr for none) and whether it is
    // an entry.
    using Follower = std::function<void(zor::ListItem *chosen, bool entry)>;
    EntryChoice(zor::ListView &list, EntryNumberOf entry, Follower follow = nullptr);
    // The buttons are enabled with an entry chosen (for a user who may use
    // them) and disabled otherwise.
    EntryChoice(zor::ListView &list, EntryNumberOf entry,
                std::initializer_list<zor::Control *> buttons);
    ~EntryChoice();
    EntryChoice(const EntryChoice &) = delete;
    EntryChoice &operator=(const EntryChoice &) = delete;

    // The entry number of `row` ("" for none).
    std::string EntryOfRow(const zor::ListItem &row) const {
        return entry_ ? entry_(row) : std::string();
    }
    // Sets what acts on the choice by the row chosen now.
    void Follow() const;
    // Follows each choice the user makes in the list (a press on a row or
    // beside the rows, a key that moves): after the handlers the window has
    // set on the list, so it is called once they are set.
    void FollowInput();

    // The rule the list has, or nullptr.
    static const EntryChoice *Of(const zor::ListView &list);

private:
    zor::ListView &list_;
    EntryNumberOf entry_;
    EntryChoice::Follower follow_;
};

// What follows the choice of the list sets itself by the row chosen now (no
// rule, nothing to do).
void FollowChoice(zor::ListView &list);

// The entry chosen in a list, taken before the list is filled again and
// chosen again after it.
class KeptChoice {
public:
    explicit KeptChoice(zor::ListView &list);
    // Chooses the row of the entry taken (and scrolls to it), or no row when
    // it is not listed; a list that had no row chosen keeps what its filling
    // chose. What acts on the choice follows. The row chosen, or nullptr.
    zor::ListItem *Restore();

private:
    bool Same(const zor::ListItem &row) const;
    zor::ListView &list_;
    bool chosen_ = false;
    std::string entry_, text_;
    std::vector<std::string> cells_;
};

// The choices of lists taken one by one as they are about to be filled
// again, each chosen again (Restore) when this goes, whichever way the
// filling ends.
class KeptChoices {
public:
    KeptChoices() = default;
    explicit KeptChoices(std::initializer_list<zor::ListView *> lists);
    ~KeptChoices();
    KeptChoices(const KeptChoices &) = delete;
    KeptChoices &operator=(const KeptChoices &) = delete;
    void Take(zor::ListView &list);

private:
    std::vector<KeptChoice> kept_;
};

// Runs `refill`, which fills the list again, keeping the choice on its
// entry. The row chosen after it, or nullptr.
zor::ListItem *KeepChoice(zor::ListView &list, const std::function<void()> &refill);
// The same for several lists filled by one action.
void KeepChoices(std::initializer_list<zor::ListView *> lists, const std::function<void()> &refill);
// A click on a column header: the rows sorted by it, the choice on its entry.
void SortKeepingChoice(zor::ListView &list, const zor::ColumnHeader &header);

} // namespace zorvane
