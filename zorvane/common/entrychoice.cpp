/*
 * Keeps a list's choice on the same entry while the list is refilled or sorted. Each EntryChoice
 * rule registers itself in a shared registry when built and leaves it when destroyed. Of finds the
 * most recent rule for a list. KeptChoice records the selected row before a refill: its entry
 * number when a rule yields one, otherwise its Tag, sub-items and text. Restore then selects the
 * matching row or clears the selection, and runs the list's follower in either case.
 */
#include "zorvane/common/entrychoice.h"

#include "platform/controls/listview.h"
#include "platform/forms/lifetime.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"

#include <algorithm>
#include <cctype>

namespace zorvane {

namespace {

// The rules of all lists, newest last, which is why Of searches from the end.
std::vector<EntryChoice *> &ChoiceRules() {
    static auto &rules = zor::LastingRegistry<std::vector<EntryChoice *>>(
        [](const auto &r) { return zor::Held(r.size(), "list choice rule(s)"); });
    return rules;
}

// Accepts text made only of digits and points, such as "12.5" or "1.2.3". It rejects "", "." and
// "12A".
bool ReadsAsEntryNumber(const std::string &s) {
    if (s.empty() || s == ".") return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    });
}

// What tells a row without an entry number from the others: its Tag and
// sub-items (its text may turn blank or back when a sort moves it beside a
// row of the same text).
std::vector<std::string> ChoiceCells(const zor::ListView &list, const zor::ListItem &row) {
    // The row's text is left out because a sort can blank it. Only the Tag and sub-items 1 to
    // Count-1 are compared strictly.
    std::vector<std::string> cells{row.Tag()};
    for (int c = 1; c < list.ColumnHeaders().Count(); ++c)
        cells.push_back(row.SubItem(c));
    return cells;
}

} // namespace

EntryNumberOf EntryInColumn(int column) {
    return [column](const zor::ListItem &row) {
        const std::string value = column <= 0 ? row.Text() : row.SubItem(column);
        return ReadsAsEntryNumber(value) ? value : std::string();
    };
}

EntryChoice::EntryChoice(zor::ListView &list, EntryNumberOf entry, EntryChoice::Follower follow)
    : list_(list), entry_(std::move(entry)), follow_(std::move(follow)) {
    ChoiceRules().push_back(this);
}

// The buttons are copied into a vector because an initializer_list's elements last only as long as
// the constructor call. Each button is enabled only with an entry chosen and when HasControlKey
// allows it.
EntryChoice::EntryChoice(zor::ListView &list, EntryNumberOf entry,
                         std::initializer_list<zor::Control *> buttons)
    : EntryChoice(list, std::move(entry),
                  [buttons = std::vector<zor::Control *>(buttons)](zor::ListItem *, bool entry) {
                      for (zor::Control *b : buttons)
                          b->SetEnabled(entry && HasControlKey(*b));
                  }) {}

EntryChoice::~EntryChoice() { std::erase(ChoiceRules(), this); }

const EntryChoice *EntryChoice::Of(const zor::ListView &list) {
    const auto &rules = ChoiceRules();
    // The latest rule of the list is the one that holds.
    for (auto it = rules.rbegin(); it != rules.rend(); ++it)
        if (&(*it)->list_ == &list) return *it;
    return nullptr;
}

void EntryChoice::Follow() const {
    if (!follow_) return;
    zor::ListItem *chosen = list_.SelectedItem();
    follow_(chosen, chosen && !EntryOfRow(*chosen).empty());
}

// The handlers are captured as they stand now. A handler set later replaces the wrapper, so the
// choice would stop being followed.
void EntryChoice::FollowInput() {
    // A press on a row (or a key that moves) raises ItemClick; a press
    // beside the rows lets the choice go and raises Click.
    auto itemClick = list_.ItemClick;
    list_.ItemClick = [this, itemClick](zor::ListItem &row) {
        itemClick(row);
        Follow();
    };
    auto click = list_.Click;
    list_.Click = [this, click] {
        click();
        Follow();
    };
}

void FollowChoice(zor::ListView &list) {
    if (const EntryChoice *rule = EntryChoice::Of(list)) rule->Follow();
}

KeptChoice::KeptChoice(zor::ListView &list) : list_(list) {
    const zor::ListItem *row = list.SelectedItem();
    chosen_ = row != nullptr;
    if (!row) return;
    if (const EntryChoice *rule = EntryChoice::Of(list)) entry_ = rule->EntryOfRow(*row);
    text_ = row->Text();
    cells_ = ChoiceCells(list, *row);
}

// When the kept choice had an entry number, rows match by that number through the rule, and none
// match if the rule is gone. Otherwise the cells must be equal, and the texts equal or either one
// " ".
bool KeptChoice::Same(const zor::ListItem &row) const {
    if (!entry_.empty()) {
        const EntryChoice *rule = EntryChoice::Of(list_);
        return rule && rule->EntryOfRow(row) == entry_;
    }
    return ChoiceCells(list_, row) == cells_ &&
           (row.Text() == text_ || row.Text() == " " || text_ == " ");
}

// When nothing was chosen before, the refill's own selection stays, but the follower still runs.
zor::ListItem *KeptChoice::Restore() {
    if (chosen_) {
        zor::ListItem *same = nullptr;
        auto &rows = list_.ListItems();
        for (int i = 1; i <= rows.Count() && !same; ++i)
            if (Same(rows(i))) same = &rows(i);
        if (same) {
            list_.SetSelectedItem(same);
            same->EnsureVisible();
        } else {
            list_.ClearSelection();
        }
    }
    FollowChoice(list_);
    return list_.SelectedItem();
}

zor::ListItem *KeepChoice(zor::ListView &list, const std::function<void()> &refill) {
    KeptChoice kept(list);
    refill();
    return kept.Restore();
}

KeptChoices::KeptChoices(std::initializer_list<zor::ListView *> lists) {
    for (zor::ListView *list : lists)
        Take(*list);
}

KeptChoices::~KeptChoices() {
    for (KeptChoice &k : kept_)
        k.Restore();
}

// The snapshot is taken now, so Take must be called before that list is refilled.
void KeptChoices::Take(zor::ListView &list) {
    kept_.emplace_back(list);
}

void KeepChoices(std::initializer_list<zor::ListView *> lists,
                 const std::function<void()> &refill) {
    KeptChoices kept(lists);
    refill();
}

void SortKeepingChoice(zor::ListView &list, const zor::ColumnHeader &header) {
    KeepChoice(list, [&] { SortListView(list, header); });
}

} // namespace zorvane
