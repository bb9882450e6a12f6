/*
 * Keeps the filings whose reply was lost and settles them by reading back what the server now
 * holds. File reads a baseline, sends, and hands an Unknown landing to Lost, which asks once more
 * and otherwise keeps the filing in kept_ and marks its chart place unseen. Settle, SettleShown
 * and MayClose all go through LookFor, which asks again for the chosen kept filings and keeps only
 * those still Unknown. Each change to kept_ reads Pending() before and calls Kept(was) after, so
 * the form's controls are disabled when the first filing is kept and enabled again when the last
 * one goes. A shared pointer to this object lets a form's close guard see that the object is gone.
 */
#include "zorvane/common/unsettled.h"

#include "platform/forms/form.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"

#include <algorithm>

namespace zorvane {

// Returns true at once when the connection is open. Otherwise it reconnects only when get_DUZ
// gives a non-empty value, and the result counts only if Connect reports success and the
// connection then really is open.
bool EnsureConnection() {
    if (ConnectionOpen()) return true;
    auto server = goServer.Get();
    if (!server) return false;
    // Only a connection that was lost is made again; signing on is the
    // start-up window's.
    std::string user;
    server->get_DUZ(user);
    if (user.empty()) return false;
    HourglassWhile wait;
    server->put_AutoConnect(kTrue);
    int16_t connected = 0;
    server->Connect(connected);
    // The library has told the user why it failed; its text is not kept.
    std::string why;
    server->get_LastError(why);
    return connected != 0 && ConnectionOpen();
}

// Reads the baseline first, when the filing has one, so a lost reply can later be compared against
// it. A failed read ends the filing as NotFiled before anything is sent.
Landing UnsettledFilings::File(const Filing &filing) {
    std::string baseline;
    if (filing.baseline) {
        const std::optional<std::string> read = filing.baseline();
        if (!read) {
            // Without it a lost reply could never be looked for. What the
            // read itself left in gsLastError is not the reason to give.
            gsLastError = NotReadBeforeLead(filing.part);
            return Landing::NotFiled;
        }
        baseline = *read;
    }
    const Landing landing = filing.send();
    if (landing != Landing::Unknown) return landing;
    // The baseline is captured by value in a no-argument look-up, so a kept filing can be asked
    // about again with no Filing or stored caller state. Example: a baseline "1234" becomes
    // lookFor("1234") each time it is asked.
    auto lookFor = filing.lookFor;
    return Lost({filing.part, filing.sent, baseline, [lookFor, baseline] { return lookFor(baseline); },
                 filing.found, filing.place});
}

// The hourglass scope closes before found runs or anything is kept, so callbacks and messages run
// with the normal cursor. A NotFiled answer is neither kept nor found: it is only returned.
Landing UnsettledFilings::Lost(UnsettledFiling filing) {
    Landing landing = Landing::Unknown;
    {
        HourglassWhile wait;
        landing = SettleLostFiling(filing.lookFor);
    }
    if (landing == Landing::Filed) {
        if (filing.found) filing.found();
        return landing;
    }
    if (landing == Landing::Unknown) {
        // What the chart shows there may no longer be what the server holds.
        MarkUnseen(PlaceOf(filing));
        // Pending is read before the push so Kept(was) sees the change from none to one and locks
        // the form's controls.
        const bool was = Pending();
        kept_.push_back(std::move(filing));
        Kept(was);
    }
    return landing;
}

// Filings that `which` rejects move to `left` untouched and are not asked about. Picked ones are
// asked in their kept order, and only those still Unknown move to `left`. Each Looked copies the
// resolved place, so a filing without its own place reports place_.
std::vector<UnsettledFilings::Looked>
UnsettledFilings::LookFor(const std::function<bool(const UnsettledFiling &)> &which) {
    std::vector<Looked> looked;
    std::vector<UnsettledFiling> left;
    {
        HourglassWhile wait;
        for (UnsettledFiling &f : kept_) {
            if (which && !which(f)) {
                left.push_back(std::move(f));
                continue;
            }
            const Landing landing = SettleLostFiling(f.lookFor);
            looked.push_back({f.part, f.sent, landing, f.found, PlaceOf(f)});
            if (landing == Landing::Unknown) left.push_back(std::move(f));
        }
    }
    // kept_ is replaced only after the loop, because the filings were moved out of it while it was
    // walked.
    const bool was = Pending();
    kept_ = std::move(left);
    Kept(was);
    return looked;
}

Landing UnsettledFilings::Settle() {
    // found_ holds only what this Settle found, so TakeFound never answers from an older settle.
    found_.clear();
    if (!ReachServer()) {
        // With filings kept, the lead says they are still unsettled; with none kept, it says there
        // is no connection.
        gsLastError = Pending() ? kStillUnsettledLead : kNoConnectionLead;
        return Landing::Unknown;
    }
    // Each found filing goes on as after its answer, in the order sent.
    for (const Looked &l : LookFor(nullptr)) {
        if (l.landing != Landing::Filed) continue;
        found_.emplace_back(l.part, l.sent);
        if (l.found) l.found();
    }
    // Filings found NotFiled have already been dropped by LookFor, so only the Unknown ones keep
    // the save from going on.
    if (!kept_.empty()) {
        gsLastError = UnsettledLead();
        return Landing::Unknown;
    }
    return Landing::Filed;
}

std::vector<std::string> UnsettledFilings::SettleShownIn(const std::string &place) {
    // An empty place returns nothing instead of matching kept filings whose resolved place is also
    // empty.
    if (place.empty()) return {};
    return SettleShown([&](const UnsettledFiling &f) { return PlaceOf(f) == place; });
}

std::vector<std::string>
UnsettledFilings::SettleShown(const std::function<bool(const UnsettledFiling &)> &which) {
    std::vector<std::string> done;
    // With nothing kept, the server is not asked at all.
    if (!Pending()) return done;
    for (const Looked &l : LookFor(which)) {
        // Read again at the next look, to be looked for then.
        if (l.landing == Landing::Unknown) MarkUnseen(l.place);
        // NotFiled filings were dropped by LookFor and are not reported. Only Filed parts are
        // returned, and their found runs.
        if (l.landing != Landing::Filed) continue;
        done.push_back(l.part);
        if (l.found) l.found();
    }
    return done;
}

bool UnsettledFilings::BeginSave(const std::vector<std::string> &parts) {
    // Settle answers only Filed or Unknown, so Filed lets the save go on. Example: for parts {"the
    // note","the order"} with "the note" kept, the message lists "the order" as not saved and "the
    // note" as may have been saved.
    if (Settle() != Landing::Unknown) return true;
    SaveParts said;
    for (const std::string &part : parts)
        if (!Holds(part)) said.notSaved.push_back(part);
    AddTo(said);
    ErrMsg(UnfinishedSaveMessage(gsLastError, said, PlacesInDoubt()));
    return false;
}

// Clearing a non-empty list ends Pending, so Kept(was) enables the locked controls again.
void UnsettledFilings::Clear() {
    const bool was = Pending();
    kept_.clear();
    Kept(was);
}

void UnsettledFilings::LockWhileKept(zor::Form &form, std::vector<zor::Control *> keep) {
    lockForm_ = &form;
    lockKeep_ = std::move(keep);
    GuardClose(form);
}

UnsettledFilings::~UnsettledFilings() {
    // The shared pointee is set to null, so a guard whose weak pointer still locks finds no object
    // and lets the form close.
    if (self_) *self_ = nullptr;
}

void UnsettledFilings::GuardClose(zor::Form &form) {
    // Guarding the same form twice adds no second guard. self_ is made once and shared by the
    // guards of every form this object guards.
    if (guarded_ == &form) return;
    guarded_ = &form;
    if (!self_) self_ = std::make_shared<UnsettledFilings *>(this);
    std::weak_ptr<UnsettledFilings *> self = self_;
    form.AddCloseGuard([self] {
        const auto alive = self.lock();
        return !alive || !*alive || (*alive)->MayClose();
    });
}

bool UnsettledFilings::MayClose(const std::function<SaveParts()> &whole) {
    // With nothing kept, the window closes without asking the server.
    if (!Pending()) return true;
    SaveParts parts;
    std::vector<std::function<void()>> found;
    // Callbacks are gathered and run only after LookFor has replaced kept_. When filings are
    // passed on, the receiving window's callback runs. Otherwise a filing's own found runs only
    // when `whole` is given.
    for (const Looked &l : LookFor(nullptr)) {
        parts.Add(l.part, l.landing);
        if (l.landing != Landing::Filed) continue;
        if (passTo_ && passFound_)
            found.push_back(passFound_);
        else if (whole && l.found)
            found.push_back(l.found);
    }
    for (const auto &go : found)
        go();
    // What was found filed is on the server: the opener shows it (a filing
    // passed on is the other window's to show).
    if (!parts.saved.empty() && !passTo_) gbDialogOK = kTrue;
    // `whole` is called after the found callbacks have run, so it describes the save as it stands
    // once the found filings have gone on.
    const SaveParts said = whole ? whole() : parts;
    const std::string text = ClosingMessage(said, &parts, PlacesInDoubt());
    if (said.Complete()) {
        InfoMsg(text);
        return true;
    }
    if (GetYesOrNo(text) != 6) return false;
    // Each filing still kept goes to the other window with that window's callback and with its
    // place already resolved here, since this window's place_ does not apply there.
    if (passTo_)
        for (UnsettledFiling f : kept_) {
            f.found = passFound_;
            f.place = PlaceOf(f);
            passTo_->Lost(std::move(f));
        }
    // Reached only after the user agreed to close; the kept filings are dropped, or were handed on
    // just above.
    Clear();
    return true;
}

void UnsettledFilings::PassOnClose(UnsettledFilings &to, std::function<void()> found) {
    passTo_ = &to;
    passFound_ = std::move(found);
}

std::string ClosingMessage(const SaveParts &parts, const SaveParts *kept, const std::vector<std::string> &places) {
    // Without `kept`, the lost filings are `parts` themselves. When all of `parts` is complete,
    // the message says the lost filing reached the server. Otherwise it leads with the cause while
    // some remain unknown, says reached when none is missing, and says did not reach when some
    // are.
    const SaveParts &lost = kept ? *kept : parts;
    // What was lost, a save or a deletion, named as it is.
    const std::string filing = "The " + FilingsWord(lost.All()) + " whose answer was lost";
    if (parts.Complete()) {
        const std::string statement = PartsStatement(parts);
        return filing + " reached the server." + (statement.empty() ? "" : "\r\n\r\n" + statement);
    }
    std::string text = !lost.unknown.empty() ? CauseFirst(UnsettledLead(), lost)
                       : lost.notSaved.empty() ? filing + " reached the server."
                                               : filing + " did not reach the server.";
    text += "\r\n\r\n" + SavePartsStatement(parts);
    if (!parts.unknown.empty()) {
        text += "\r\n\r\nLook at " + WhereToLook(places) +
                (OnlyDeletions(parts.unknown) ? " before deleting it again." : " before entering it again.");
    }
    // Only deletions are offered deleting again; anything else is offered saving again with what
    // was typed.
    text += OnlyDeletions(parts.All()) ? "\r\n\r\nClose anyway? No keeps the window open, to delete again."
                               : "\r\n\r\nClose anyway? No keeps the window open with what you "
                                 "entered, to save again.";
    return text;
}

void UnsettledFilings::Kept(bool wasPending) {
    // Acts only when Pending changes and a form was given through LockWhileKept. locked_ keeps
    // each control's earlier Enabled state, so unlocking restores that state instead of enabling
    // everything.
    if (!lockForm_ || wasPending == Pending()) return;
    if (Pending() && !isLocked_) {
        locked_ = LockControls(*lockForm_, lockKeep_);
        isLocked_ = true;
    } else if (!Pending() && isLocked_) {
        UnlockControls(*lockForm_, locked_);
        isLocked_ = false;
    }
}

bool UnsettledFilings::TakeFoundWhere(const std::function<bool(const std::string &, const std::string &)> &is) {
    // Only the first match is removed, so two equal finds need two takes.
    const auto it = std::find_if(found_.begin(), found_.end(),
                                 [&](const auto &found) { return is(found.first, found.second); });
    if (it == found_.end()) return false;
    found_.erase(it);
    return true;
}

bool UnsettledFilings::TakeFound(const std::string &part, const std::string &sent) {
    return TakeFoundWhere([&](const std::string &p, const std::string &s) { return p == part && s == sent; });
}

bool UnsettledFilings::TakeFoundSent(const std::string &sent) {
    return TakeFoundWhere([&](const std::string &, const std::string &s) { return s == sent; });
}

bool UnsettledFilings::Holds(const std::string &part) const {
    return std::any_of(kept_.begin(), kept_.end(), [&](const UnsettledFiling &f) { return f.part == part; });
}

bool UnsettledFilings::HoldsSent(const std::string &sent) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [&](const UnsettledFiling &f) { return f.sent == sent; });
}

// Lists distinct non-empty places in the order of their first kept filing.
std::vector<std::string> UnsettledFilings::PlacesInDoubt() const {
    std::vector<std::string> places;
    for (const UnsettledFiling &f : kept_)
        if (const std::string place = PlaceOf(f);
            !place.empty() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    return places;
}

// A part already listed as unknown is not added twice.
void UnsettledFilings::AddTo(SaveParts &parts) const {
    for (const UnsettledFiling &f : kept_)
        if (std::find(parts.unknown.begin(), parts.unknown.end(), f.part) == parts.unknown.end())
            parts.unknown.push_back(f.part);
}

} // namespace zorvane
