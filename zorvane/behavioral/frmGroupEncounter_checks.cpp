// The group encounter window's checks. Each stops at the first failure,
// shows one message, brings the page and control concerned forward and
// answers false; nothing is written to the server.
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

// The "Today" bound for the encounter date check is the current date formatted mm/dd/yyyy and
// passed through VADT, built fresh on each call.
std::string GroupCheckToday() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

} // namespace

// mbBusy is set while the tab is switched from code, so OnTabClick and SSTab1.GotFocus return at
// once instead of re-running the checks. The earlier value is restored rather than cleared, so a
// caller that was already busy stays busy.
void frmGroupEncounter::ShowGroupPage(int page) {
    const bool busy = mbBusy;
    mbBusy = true;
    SSTab1.SetTab(page);
    mbBusy = busy;
}

// Hidden or disabled controls are skipped, so a failed check can still bring its page forward
// without a focus call on a control that cannot take it.
void frmGroupEncounter::FocusGroupControl(zor::Control &control) {
    if (control.Visible() && control.Enabled()) control.SetFocus();
}

// Answers true when a patient row is open for entry and tells the user to finish it first.
// View-only windows never block. mbEntryPending is cleared again only when no row turns out to be
// open.
bool frmGroupEncounter::CheckEntryPending() {
    if (ViewOnly()) return false;
    mbEntryPending = true;
    // An open row is recognised by its OK or Cancel button showing; both hidden means no entry is
    // in progress.
    if (!cmdOK.Visible() && !cmdCancel.Visible()) {
        mbEntryPending = false;
        return false;
    }
    ShowError("Click OK or Cancel to continue!", this);
    ShowGroupPage(2);
    FocusGroupControl(cmdOK);
    return true;
}

// The opposite test: answers true, with a message, when no row is open (cmdOK hidden). The
// per-patient POV, time, notes and comment controls call it before they accept input.
bool frmGroupEncounter::CheckEntryOpen() {
    if (ViewOnly()) return false;
    if (cmdOK.Visible()) return false;
    ShowError("Select a patient to continue!", this);
    ShowGroupPage(2);
    FocusGroupControl(lvPatEntry);
    return true;
}

// Runs the header checks in screen order and stops at the first failure on page 0. Only when every
// check passes are the edited values copied into the ms* members and mbHeaderChanged cleared.
bool frmGroupEncounter::ValidateGroupHeader() {
    if (CheckEntryPending()) return false;
    // Each check can simply `return fail(x)`: page 0 comes forward, x gets the focus and the
    // header counts as invalid.
    auto fail = [this](zor::Control &control) {
        ShowGroupPage(0);
        FocusGroupControl(control);
        return false;
    };

    if (!RequireValue(lblPrimaryProviderCaption.Caption(), msPrimaryProvider)) return fail(cmdPrimaryProvider);
    const std::string dateCaption = lblEncounterDate.Caption();
    if (!RequireValue(dateCaption, txtEncounterDate.Text())) return fail(txtEncounterDate);
    std::string internal;
    // CheckDate hands back the date's internal form in `internal`. That form becomes
    // msEncounterDate and is what the Today comparison uses.
    if (!CheckDate(dateCaption, txtEncounterDate.Text(), internal)) return fail(txtEncounterDate);
    msEncounterDate = internal;
    // Here a true answer from CheckDateOrder counts as a failed check, so the encounter date is
    // refused.
    if (CheckDateOrder(dateCaption, msEncounterDate, "Today", GroupCheckToday(), true, false))
        return fail(txtEncounterDate);
    std::string hhmm;
    // CheckTime hands back the arrival time as hhmm, which is kept in msArrivalTime.
    if (!CheckTime(lblArrivalTime.Caption(), txtArrivalTime.Text(), hhmm)) return fail(txtArrivalTime);
    msArrivalTime = hhmm;
    if (!RequireValue(lblProgram.Caption(), msProgram)) return fail(cmbProgram);
    if (!RequireValue(lblName.Caption(), txtName.Text())) return fail(txtName);
    if (!RequireValue(lblLocationCaption.Caption(), msLocation)) return fail(cmdLocation);
    if (!RequireValue(lblTypeofContactCaption.Caption(), msContactType)) return fail(cmdTypeOfContact);
    if (!RequireValue(lblCommunityCaption.Caption(), msCommunity)) return fail(cmdCommunityOfService);
    if (!RequireValue(lblActivityCaption.Caption(), msActivityText)) return fail(cmdActivity);
    const std::string timeCaption = lblActivityTime.Caption();
    if (!RequireValue(timeCaption, txtActivityTime.Text())) return fail(txtActivityTime);
    // Whole minutes above 0: each visit files its share, and a time of 0
    // would make every attendee a no-show.
    if (!CheckWholeNumber(timeCaption, txtActivityTime.Text()) ||
        CheckNumberOrder(timeCaption, txtActivityTime.Text(), "0", "0", true, true))
        return fail(txtActivityTime);

    // A changed activity time moves the rows that followed the old one.
    if (lvPatEntry.ListItems().Count() > 0 && rt::Val(msActivityTime) != rt::Val(txtActivityTime.Text()) &&
        !ApplyActivityTimeChange())
        return false;

    // An inpatient contact has no clinic.
    if (msContactType == "INPATIENT") {
        // An inpatient contact needs no clinic. The IEN and label are blanked, and msClinic is
        // then emptied from the label further down.
        msClinicIEN.clear();
        lblClinic.SetCaption("");
    } else if (!RequireValue(lblClinicCaption.Caption(), msClinic)) {
        return fail(cmdClinic);
    }

    // The committed names are read back from the labels the choosers and site defaults set. The
    // activity time is only taken here, after any row changes have succeeded.
    msActivityTime = txtActivityTime.Text();
    msNbrServed = txtNbrServed.Text();
    msClinic = lblClinic.Caption();
    msCommunity = lblCommunityOfService.Caption();
    msLocation = lblLocation.Caption();
    msPrimaryProvider = lblPrimaryProvider.Caption();
    msContactType = lblTypeofContact.Caption();
    // With the flag cleared, HeaderStillValid and a click in the group notes skip the check until
    // a header edit sets it again.
    mbHeaderChanged = false;
    return true;
}

// Column 9 of each entry row holds that patient's minutes. Rows at the old activity time follow
// the new one, and rows at or under the new time stay. The first row above it is opened with an
// error, and false stops the header check with msActivityTime unchanged. Rows before it have
// already taken the new time. Example: old 60, new 45. Rows at 60 become 45, a row at 30 stays,
// and a row at 50 is opened.
bool frmGroupEncounter::ApplyActivityTimeChange() {
    const std::string newTime = txtActivityTime.Text();
    const double oldMinutes = rt::Val(msActivityTime), newMinutes = rt::Val(newTime);
    auto &rows = lvPatEntry.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        zor::ListItem &row = rows.Item(i);
        const double minutes = rt::Val(row.SubItem(9));
        if (minutes == oldMinutes) {
            row.SetSubItem(9, newTime);
            continue;
        }
        if (minutes <= newMinutes) continue;
        row.SetSelected(true);
        OpenEntryRow();
        ErrMsg(lblTimeInGroup.Caption() + " exceeds " + lblActivityTime.Caption() + "!");
        ShowGroupPage(2);
        FocusGroupControl(txtTimeInGroup);
        return false;
    }
    return true;
}

bool frmGroupEncounter::ValidateGroupTopic() {
    // The group data page needs at least one POV row and non-empty group notes; either failure
    // returns to page 0.
    if (lvAxis1.ListItems().Count() == 0) {
        ErrMsg("Nothing entered for " + frAxis1.Caption() + "!");
        ShowGroupPage(0);
        FocusGroupControl(cmdAxis1Add);
        return false;
    }
    if (txtSOAP.Text().empty()) {
        ErrMsg("Nothing entered for " + frSOAP.Caption() + "!");
        ShowGroupPage(0);
        FocusGroupControl(txtSOAP);
        return false;
    }
    return true;
}

bool frmGroupEncounter::ValidateGroupEntry() { return ValidateGroupHeader() && ValidateGroupTopic(); }

bool frmGroupEncounter::ValidatePatientList() {
    if (lvPatients.ListItems().Count() > 0) return true;
    ErrMsg("No " + frPatients.Caption() + " entered!");
    ShowGroupPage(1);
    FocusGroupControl(cmdAddPts);
    return false;
}

// The minutes are filed as a number, so an empty or unreadable entry is
// refused here rather than filed as nothing.
bool frmGroupEncounter::ValidateTimeInGroup() {
    const std::string minutes = txtTimeInGroup.Text();
    // Only numeric minutes no greater than the activity time pass; equal is allowed. With an
    // activity time of 60, an entry of 60 passes and 61 fails. A non-numeric entry gets the same
    // "exceeds" message.
    if (rt::IsNumeric(minutes) && rt::Val(txtActivityTime.Text()) >= rt::Val(minutes)) return true;
    ErrMsg(lblTimeInGroup.Caption() + " exceeds " + lblActivityTime.Caption() + "!");
    ShowGroupPage(2);
    FocusGroupControl(txtTimeInGroup);
    return false;
}

} // namespace zorvane
