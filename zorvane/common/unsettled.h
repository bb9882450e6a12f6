// Filings whose outcome is unknown, kept by the window that sent them.
//
// A filing whose reply was lost may have been carried out. The window reads
// back what it would have made, against a baseline read before it was sent
// (the file's last entry, the entries a record held), and goes on as after
// the server's answer when it finds it. When the server cannot be asked,
// the filing is kept here with what was sent, its baseline and how to look
// for it. The next Save connects again when the connection was lost,
// settles every kept filing first and files only what is missing; the
// save's messages name the kept ones as "may have been saved". A filing is
// never sent without a way to look for it.
//
//     UnsettledFilings unsettled_;            // one per window
//
//     void frmX::Save() {
//         if (!unsettled_.BeginSave({"the note"})) return;  // told the user
//         if (unsettled_.Holds("the note")) ...              // still unknown
//         const Landing l = unsettled_.File({
//             "the note", request,
//             [] { return LastEntryOf("NOTES"); },           // baseline
//             [&] { return Sent(request); },                 // Filed/NotFiled/Unknown
//             [=](const std::string &last) { return NoteAbove(last); },
//             [=] { NoteAdded(); }});                        // found after a loss
//     }
#pragma once

#include "zorvane/common/filing.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zor {
class Form;
class Control;
} // namespace zor

namespace zorvane {

// One filing of a save.
struct Filing {
    std::string part; // in the words of the save's messages ("the note")
    std::string sent; // what goes out: the request, or the values it files
    // What stands before the filing, read first; nothing when it cannot be
    // read, and then nothing is sent. Unset when the look-up needs none
    // (a change is found by the values it sets).
    std::function<std::optional<std::string>()> baseline;
    // Sends it: Filed, NotFiled (refused, or not sent), Unknown (the request
    // went out and its reply was lost).
    std::function<Landing()> send;
    // What the server holds after a lost reply, given the baseline: Filed,
    // NotFiled, or Unknown when it could not be read.
    std::function<Landing(const std::string &baseline)> lookFor;
    // Goes on as after the server's success, when the look-up finds it.
    std::function<void()> found;
    // Where it shows in the patient's chart (a chartplace); the record's
    // own when empty.
    std::string place = {};
};

// A filing whose reply was lost and that could not be read back yet.
struct UnsettledFiling {
    std::string part;
    std::string sent;
    std::string baseline;
    std::function<Landing()> lookFor;
    std::function<void()> found;
    std::string place = {};
};

// The connection a save needs: when it was lost, connects again as the
// data-access library does after a lost reply (the signed-on user's codes
// and division, no dialog), with the hourglass showing. False when the
// server still cannot be reached (the library has said so) or nobody is
// signed on.
bool EnsureConnection();

class UnsettledFilings {
public:
    // Sends one filing and settles a lost reply: read back at once where the
    // server can be asked (Filed runs `found`), kept where it cannot
    // (Unknown). A baseline that cannot be read sends nothing: NotFiled,
    // and gsLastError says why.
    Landing File(const Filing &filing);
    // The same for a filing already sent whose reply was lost: read back at
    // once where the server can be asked, else kept.
    Landing Lost(UnsettledFiling filing);

    // Before a Save sends anything: the connection (connected again when it
    // was lost), then every kept filing read back; found ones run their
    // `found`, those not on the server are dropped (to be filed again).
    // Unknown while some stay unsettled or the server cannot be reached
    // (gsLastError holds the lead of the message), else Filed.
    Landing Settle();
    // After the chart read `place` whole (the server has just answered):
    // what it shows there may tell the outcome of the filings kept for that
    // place, so they are looked for as Settle does. Found ones run `found`
    // and go, as do those not on the server; those still unknown stay, and
    // their place stays marked to be read again. The parts found done.
    std::vector<std::string> SettleShownIn(const std::string &place);
    // The same for the kept filings `which` picks (all when unset), after a
    // window read whole the list where they show (a list window's own).
    std::vector<std::string>
    SettleShown(const std::function<bool(const UnsettledFiling &)> &which = nullptr);
    // Settle, and when the save cannot go on, tells the user: `parts` (what
    // this save files) not saved, the kept filings may have been saved.
    bool BeginSave(const std::vector<std::string> &parts);

    // Whether the last Settle found filed a kept filing of `part` that sent
    // `sent`; asking forgets it. A Save that finds its own filing already on
    // the server goes on as after the server's success instead of sending it
    // again.
    bool TakeFound(const std::string &part, const std::string &sent);
    // The same for a kept filing that sent `sent`, whatever its words (an
    // entry's deletion named from another list).
    bool TakeFoundSent(const std::string &sent);

    bool Pending() const { return !kept_.empty(); }
    bool Holds(const std::string &part) const;
    // Whether a filing that sent `sent` is kept, whatever its words: two
    // deletions alike in words are two filings, and one entry's deletion
    // named from two lists is one.
    bool HoldsSent(const std::string &sent) const;
    const std::vector<UnsettledFiling> &Kept() const { return kept_; }
    // The kept filings under "May have been saved:".
    void AddTo(SaveParts &parts) const;
    // Where the kept filings show in the chart.
    std::vector<std::string> PlacesInDoubt() const;
    // Forgets them (the window's entries are gone: a new record, a closed
    // window), unlocking what they locked.
    void Clear();

    // While a filing is kept every control of `form` but `keep` is
    // disabled, so that what it may have filed is not changed before a
    // Save settles it. The form is guarded as GuardClose does.
    void LockWhileKept(zor::Form &form, std::vector<zor::Control *> keep);

    // Every way of closing `form` asks MayClose first.
    void GuardClose(zor::Form &form);
    // Where the filings show in the patient's chart (a chartplace), for
    // those that do not name their own place: a filing in doubt marks it to
    // be read again, and the closing message sends the user there.
    void ShowsIn(const std::string &place) { place_ = place; }
    // Before the window closes on kept filings: connects again and looks for
    // them, then says what stands. Found: saved (the opener reloads); not on
    // the server or still unknown: the user chooses between closing and
    // staying, which keeps everything typed. True when the window may close.
    // `whole`, for a window whose save stopped part way: every part of it as
    // it stands once the kept filings are settled (found ones having run
    // their `found`), said in place of the kept filings alone.
    bool MayClose(const std::function<SaveParts()> &whole = nullptr);
    // For a window that files on behalf of another window's save: the
    // filings it closes on in doubt go on being looked for in `to` (and
    // those found at closing run `found` there) instead of being dropped.
    void PassOnClose(UnsettledFilings &to, std::function<void()> found);

    UnsettledFilings() = default;
    ~UnsettledFilings();
    UnsettledFilings(const UnsettledFilings &) = delete;
    UnsettledFilings &operator=(const UnsettledFilings &) = delete;

private:
    // A kept filing looked for, and what became of it.
    struct Looked {
        std::string part, sent;
        Landing landing;
        std::function<void()> found;
        std::string place;
    };
    // Looks for the kept filings `which` picks (all when unset); those found
    // or not on the server are no longer kept.
    std::vector<Looked> LookFor(const std::function<bool(const UnsettledFiling &)> &which);
    void Kept(bool wasPending);
    std::string PlaceOf(const UnsettledFiling &f) const { return f.place.empty() ? place_ : f.place; }
    std::vector<UnsettledFiling> kept_;
    std::string place_;
    std::vector<std::pair<std::string, std::string>> found_; // part, sent
    // Takes the first found filing whose part and request `is` accepts.
    bool TakeFoundWhere(const std::function<bool(const std::string &, const std::string &)> &is);
    zor::Form *lockForm_ = nullptr;
    std::vector<zor::Control *> lockKeep_;
    std::vector<bool> locked_; // each control's Enabled before the lock
    bool isLocked_ = false;
    zor::Form *guarded_ = nullptr;
    UnsettledFilings *passTo_ = nullptr;
    std::function<void()> passFound_;
    // Lets a guard outlive this record harmlessly.
    std::shared_ptr<UnsettledFilings *> self_;
};

// The message before a window closes on filings that were kept: what was
// found saved, what is not saved and what may have been (deleted, for
// deletions). `kept`, when
// `parts` names more than the kept filings: what became of these.
// `places`: where what may have been saved shows in the chart.
std::string ClosingMessage(const SaveParts &parts, const SaveParts *kept = nullptr,
                           const std::vector<std::string> &places = {});

} // namespace zorvane
