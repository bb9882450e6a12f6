// Moving through the visit form: pending editors, what showing a page does,
// Ctrl+T, turning the page when the focus leaves one, Tab inside multi-line
// boxes, Enter moving on, the date pickers over their text boxes, and the
// window's activation, resizing, closing question and unload.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/forms/environment.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

constexpr long kEntryWhite = 0x00FFFFFF;

} // namespace

void frmVisitReg::ConnectNavigation() {
    SSTab1.Click = [this] { SSTab1_Click(); };
    SSTab2.Click = [this] { SSTab2_Click(); };
    SSTab1.GotFocus = [this] { oCurrentTab = &SSTab1; };
    SSTab2.GotFocus = [this] { oCurrentTab = &SSTab2; };

    // The first and last controls of the pages: leaving one for a control
    // of a page not shown turns SSTab1 on.
    const std::pair<zor::Control *, bool> edges[] = {
        {&cmdPrimaryProvider, true},
        {&txtAxis5, false},
        {&txtChiefComplaint, true},
        {&cmdPlaceDisp, false},
        {&txtPlaceDispName, false},
        {&cmdActivity, true},
        {&cmdSecondaryProviderDelete, false},
        {&cmdActualPlacement, false},
        {&cmdDifferenceReason, false},
        {&cmdASAComponent, true},
        {&cmdCancelCDData, false},
        {&txtSanNewParents, true},
        {&txtSanNewComments, false},
        {&txtSanFuReasonForReview, true},
    };
    for (const auto &[control, backward] : edges)
        control->LostFocus = [this, control = control, backward = backward] {
            NextTabPageFromControl(*control, SSTab1, backward);
        };
    // Before the staging editor was ever confirmed its Cancel leads nowhere.
    cmdCancelCDStg.LostFocus = [this] {
        if (bCDStagingConfirmed) NextTabPageFromControl(cmdCancelCDStg, SSTab1, false);
    };
    txtArrivalTime.LostFocus = [this] { SSTab1.SetTab(kPagePOV); };

    // Tab types a tab inside the multi-line boxes.
    for (zor::TextBox *box : {&txtAxis3, &txtComment, &txtIntake, &txtRxNotes, &txtSanFuTPChanges, &txtSOAP}) {
        box->GotFocus = [this] { ClearTabStops(*this); };
        box->LostFocus = [this] { RestoreTabStops(*this, aTabStops); };
    }

    // Enter moves on.
    for (zor::TextBox *box : {&txtActivityTime, &txtArrivalTime, &txtNbrServed, &txtAxis5, &txtDaysInAftercare,
                              &txtDaysInResTreatment, &txtVisitFlag})
        box->KeyPress = [](int &KeyAscii) { EnterToTab(KeyAscii); };

    // The pickers keep their text boxes filled; the tab order goes on from
    // the box.
    const std::pair<zor::DatePicker *, zor::TextBox *> pickers[] = {
        {&dtpEncounterDate, &txtEncounterDate},
        {&dtpSanNewExam, &txtSanNewExam},
        {&dtpSanNewComplaintFiled, &txtSanNewComplaintFiled},
    };
    for (const auto &[picker, box] : pickers) {
        picker->Change = [picker = picker, box = box] { box->SetText(GetControlDate(*picker, true)); };
        picker->LostFocus = [box = box] {
            if (box->CanFocus()) box->SetFocus();
        };
    }
}

// ---- pending editors ----------------------------------------------------------------------

bool frmVisitReg::CheckPendingEdits(bool countReview) {
    bEditorPending = true;
    struct Editor {
        zor::CommandButton *ok;
        int page, innerPage;
        bool wellness; // a wellness review's OK counts only for the save
    };
    // In the order the user is sent to them. The education and health-factor
    // editors (SSTab2 pages 0 and 1) come between the data and screening
    // editors.
    const Editor editors[] = {
        {&cmdOKCDStg, kPageCDStaging, -1, false},
        {&cmdOKCDData, kPageCDData, -1, false},
        {&cmdEduOK, kPageWellness, 0, true},
        {&cmdOk, kPageWellness, 1, true},
        {&cmdDVOK, kPageWellness, 2, true},
    };
    const bool review = sReviewMode == "R" && !countReview;
    for (const Editor &e : editors) {
        if (!e.ok->Visible() || (e.wellness && review)) continue;
        ShowError("Click OK or Cancel to continue!", this);
        const bool busy = bBusy;
        bBusy = true;
        SSTab1.SetTab(e.page);
        if (e.innerPage >= 0) SSTab2.SetTab(e.innerPage);
        bBusy = busy;
        if (e.ok->CanFocus()) e.ok->SetFocus();
        return true;
    }
    bEditorPending = false;
    return false;
}

void frmVisitReg::ShowStagingEditorButtons(bool visible) {
    cmdOKCDStg.SetVisible(visible);
    cmdCancelCDStg.SetVisible(visible);
}

void frmVisitReg::ShowCDDataEditorButtons(bool visible) {
    cmdOKCDData.SetVisible(visible);
    cmdCancelCDData.SetVisible(visible);
}

void frmVisitReg::SetEntryEnabled(zor::Control &control, bool enabled) {
    control.SetEnabled(enabled);
    if (control.Kind() == zor::ControlKind::DatePicker) return;
    if (enabled) {
        control.SetBackColor(kEntryWhite);
        return;
    }
    control.SetBackColor(zor::vbButtonFace);
    if (auto *box = dynamic_cast<zor::TextBox *>(&control)) box->SetText("");
}

// ---- pages -------------------------------------------------------------------------------

void frmVisitReg::SSTab1_Click() {
    // The load sets pages before the window shows.
    if (!IsShown() || bBusy) return;
    bBusy = true;
    if (!CheckPendingEdits(false)) {
        switch (SSTab1.Tab()) {
        case kPagePOV: cmdAxis1Add.SetFocus(); break;
        case kPageSOAP: txtChiefComplaint.SetFocus(); break;
        case kPageRxNotes:
            if (!bMedicationsLoaded) LoadVisitMedications();
            txtRxNotes.SetFocus();
            break;
        case kPageActivity: cmdActivity.SetFocus(); break;
        case kPageCDStaging: txtDaysUsedAlcohol.SetFocus(); break;
        case kPageCDData: cmdASAComponent.SetFocus(); break;
        case kPageSanNew: txtSanNewParents.SetFocus(); break;
        case kPageSanFollowUp: txtSanFuReasonForReview.SetFocus(); break;
        case kPageWellness:
            if (!bWellnessBuilt) {
                BuildWellnessLists();
                rbDispBH0.SetValue(true);
            }
            if (rbDispBH0.Value())
                lvBHWellness.SetFocus();
            else
                lvPolvanWellNess.SetFocus();
            SSTab2.SetTab(0);
            break;
        case kPageIntake: txtIntake.SetFocus(); break;
        default: break;
        }
    }
    bBusy = false;
}

void frmVisitReg::SSTab2_Click() {
    if (!IsShown() || bBusy) return;
    bBusy = true;
    if (!CheckPendingEdits(false)) {
        switch (SSTab2.Tab()) {
        case 0:
            if (cmdEduOK.Visible())
                cmdEduOK.SetFocus();
            else
                cmdEducAdd.SetFocus();
            break;
        case 1:
            if (cmdOk.Visible())
                cmdOk.SetFocus();
            else if (cmdHlthFctrAdd.CanFocus())
                cmdHlthFctrAdd.SetFocus();
            break;
        case 2:
            if (cmdDVOK.Visible())
                cmdDVOK.SetFocus();
            else
                cbAlcResult.SetFocus();
            break;
        default: break;
        }
    }
    bBusy = false;
}

// ---- keys ----------------------------------------------------------------------------------

void frmVisitReg::Form_KeyDown(int &KeyCode, int Shift) {
    bModifierDown = (Shift & (zor::vbShiftMask | zor::vbCtrlMask | zor::vbAltMask)) != 0;
    if ((Shift & zor::vbCtrlMask) && KeyCode == zor::vbKeyT) {
        NextTabPage(*oCurrentTab, (Shift & zor::vbShiftMask) != 0);
        KeyCode = 0;
    }
}

// ---- lifecycle -----------------------------------------------------------------------------

void frmVisitReg::Form_Activate() {
    if (!bLoading) return;
    bLoading = false;
    if (cmdPrimaryProvider.CanFocus()) cmdPrimaryProvider.SetFocus();
}

void frmVisitReg::Form_Resize() {
    SyncWindowState(*this);
    LimitMultiLineTextBoxWidth(*this);
}

void frmVisitReg::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // After a save, or when the load itself closed the window, nothing is
    // left to ask about.
    if (gbDataChanged || bClosedAtLoad) return;
    // A save that did not file keeps the window, and the user's entries,
    // open: its message has said why.
    if (!MayCloseAfterSaveQuestion([this] { return SaveVisit(); })) {
        Cancel = 1;
        return;
    }
    if (gbDataChanged) return;
    // With a filing in doubt the server is asked first, and the user may
    // stay; the whole save is said in that one message.
    if (unsettled_.Pending()) {
        const std::vector<int> before = PendingFiling();
        const bool mayClose = unsettled_.MayClose([this, before] {
            // A part the look-up found filed counts as filed, as after a save.
            const std::vector<int> after = PendingFiling();
            aPartsFiled.resize(before.size(), false);
            for (size_t p = 0; p < before.size(); ++p)
                if (after[p] < before[p]) aPartsFiled[p] = true;
            return UnfinishedFiling();
        });
        if (!mayClose) Cancel = 1;
        return;
    }
    // Closed unsaved after a save that stopped part way: what is on the
    // server stays there, and the user is told what it is.
    TellPartlyFiled("The visit was not saved completely.", UnfinishedFiling(), Caption());
}

void frmVisitReg::Form_Unload(int & /*Cancel*/) {
    aPOVRows.assign(1, std::string());
    aDrugRows.assign(1, std::string());
    aTabStops.assign(1, false);
    ReleaseRecordSets();
}

} // namespace zorvane
