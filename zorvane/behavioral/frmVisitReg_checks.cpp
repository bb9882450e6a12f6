// The visit form's entry checks: the save's checks over the header and the
// pages, and the checks of the two chemical-dependency editors' OK. Each
// stops at the first fault: one message, its page shown, the focus on its
// field.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

std::string VisitTodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

// A date box's text as an internal date, not after today.
bool CheckVisitDateNotAfterToday(const std::string &caption, const std::string &text, std::string &internal) {
    std::string value;
    if (!CheckDate(caption, text, value)) return false;
    if (!value.empty() && CheckDateOrder(caption, value, "Today", VisitTodayInternal(), true, false)) return false;
    internal = value;
    return true;
}

} // namespace

// Turns SSTab1 to the failing field's page (without the page's own focus
// move) and gives the field the focus; always false.
static bool FailVisitCheck(frmVisitReg &form, int page, zor::Control &field) {
    const bool busy = form.bBusy;
    form.bBusy = true;
    if (form.SSTab1.TabVisible(page)) form.SSTab1.SetTab(page);
    form.bBusy = busy;
    if (field.CanFocus()) field.SetFocus();
    return false;
}

bool frmVisitReg::ValidateVisit() {
    // Header fields.
    if (!RequireValue(lblPrimaryProviderCaption.Caption(), sPrimaryProviderName))
        return FailVisitCheck(*this, kPagePOV, cmdPrimaryProvider);
    // A visit is filed under its date: an empty date would file "." as the key.
    const std::string encounterText = rt::Trim(txtEncounterDate.Text());
    if (!RequireValue(lblEncounterDate.Caption(), encounterText)) return FailVisitCheck(*this, kPagePOV, txtEncounterDate);
    if (!CheckVisitDateNotAfterToday(lblEncounterDate.Caption(), encounterText, sDateOfEncounter))
        return FailVisitCheck(*this, kPagePOV, txtEncounterDate);
    if (!RequireValue(lblProgram.Caption(), sProgramCode)) return FailVisitCheck(*this, kPagePOV, cmbProgram);
    if (!RequireValue(lblLocationCaption.Caption(), sLocationName)) return FailVisitCheck(*this, kPagePOV, cmdLocation);
    if (!RequireValue(lblTypeOfContactCaption.Caption(), sTypeOfContactName))
        return FailVisitCheck(*this, kPagePOV, cmdTypeOfContact);
    if (!RequireValue(lblCommunityCaption.Caption(), sCommunityName))
        return FailVisitCheck(*this, kPagePOV, cmdCommunityOfService);
    {
        std::string hhmm;
        if (!CheckTime(lblArrivalTime.Caption(), txtArrivalTime.Text(), hhmm))
            return FailVisitCheck(*this, kPagePOV, txtArrivalTime);
        sArrivalTime = hhmm;
    }

    // Purpose of visit.
    if (lvAxis1.ListItems().Count() == 0) {
        ErrMsg("Nothing entered for POV!");
        return FailVisitCheck(*this, kPagePOV, cmdAxis1Add);
    }

    // "Activity" page.
    if (!RequireValue(lblActivityCaption.Caption(), sActivityText)) return FailVisitCheck(*this, kPageActivity, cmdActivity);
    const std::string activityTime = txtActivityTime.Text();
    if (!CheckWholeNumber(lblActivityTime.Caption(), activityTime))
        return FailVisitCheck(*this, kPageActivity, txtActivityTime);
    if (rt::Val(activityTime) <= 0) {
        ErrMsg("Enter a number for Time, greater than zero!");
        return FailVisitCheck(*this, kPageActivity, txtActivityTime);
    }
    const std::string nbrServed = txtNbrServed.Text();
    if (!CheckWholeNumber(lblNbrServed.Caption(), nbrServed) ||
        CheckNumberOrder(lblNbrServed.Caption(), nbrServed, "0", "0", false, false))
        return FailVisitCheck(*this, kPageActivity, txtNbrServed);
    const std::string visitFlag = txtVisitFlag.Text();
    if (!visitFlag.empty() && (!CheckWholeNumber(lblVisitFlag.Caption(), visitFlag) ||
                               CheckNumberOrder(lblVisitFlag.Caption(), visitFlag, "0", "0", false, false) ||
                               CheckNumberOrder(lblVisitFlag.Caption(), visitFlag, "1000", "1000", false, true)))
        return FailVisitCheck(*this, kPageActivity, txtVisitFlag);

    // Axis V on the "POV" page.
    const std::string axis5 = txtAxis5.Text();
    if (!axis5.empty() && (!CheckWholeNumber(lblAxis5.Caption(), axis5) ||
                           CheckNumberOrder(lblAxis5.Caption(), axis5, "100", "100", true, false) ||
                           CheckNumberOrder(lblAxis5.Caption(), axis5, "0", "0", false, false)))
        return FailVisitCheck(*this, kPagePOV, txtAxis5);

    // An inpatient visit has no clinic: the clinic chosen is released.
    if (sTypeOfContactName != "INPATIENT") {
        if (!RequireValue(lblClinicCaption.Caption(), sClinicName)) return FailVisitCheck(*this, kPagePOV, cmdClinic);
    } else {
        sClinicIEN.clear();
        lblClinic.SetCaption("");
    }

    // The SAN (New) dates.
    if (sVisitTypeCode == "S") {
        if (!CheckVisitDateNotAfterToday(lblSanNewExam.Caption(), txtSanNewExam.Text(), sSanExamDate))
            return FailVisitCheck(*this, kPageSanNew, txtSanNewExam);
        if (!CheckVisitDateNotAfterToday(lblSanNewComplaintFiled.Caption(), txtSanNewComplaintFiled.Text(),
                                    sSanComplaintDate))
            return FailVisitCheck(*this, kPageSanNew, txtSanNewComplaintFiled);
    }
    return true;
}

bool frmVisitReg::ValidateCDStaging() {
    auto count = [](zor::Label &caption, zor::TextBox &box) {
        return RequireValue(caption.Caption(), box.Text()) && CheckWholeNumber(caption.Caption(), box.Text());
    };
    if (!count(lblDaysUsedAlcohol, txtDaysUsedAlcohol)) return FailVisitCheck(*this, kPageCDStaging, txtDaysUsedAlcohol);
    if (!count(lblDaysUsedDrugs, txtDaysUsedDrugs)) return FailVisitCheck(*this, kPageCDStaging, txtDaysUsedDrugs);
    if (!count(lblAlcoholDrugArrests, txtAlcoholDrugArrests))
        return FailVisitCheck(*this, kPageCDStaging, txtAlcoholDrugArrests);
    if (!count(lblDaysHospitalized, txtDaysHospitalized)) return FailVisitCheck(*this, kPageCDStaging, txtDaysHospitalized);
    if (!RequireValue(lblTobaccoUseCaption.Caption(), sTobaccoUseName))
        return FailVisitCheck(*this, kPageCDStaging, cmdTobaccoUse);
    if (lvDrugs.ListItems().Count() == 0) {
        ErrMsg("Nothing entered for " + frDrugs.Caption() + "!");
        return FailVisitCheck(*this, kPageCDStaging, cmdDrugsAdd);
    }
    // Column by column as the stages stand on the page. A stage box's own
    // range check is skipped when the focus goes to a list, so the range is
    // checked here too: a stage out of 1 to 6 is never filed.
    auto stage = [this](zor::Label &caption, auto &box) {
        const std::string text = rt::Trim(box.Text());
        if (!RequireValue(caption.Caption(), text)) return FailVisitCheck(*this, kPageCDStaging, box);
        const double value = rt::Val(text);
        if (!rt::IsNumeric(text) || value < 1 || value > 6 || value != static_cast<int>(value)) {
            ErrMsg("Stage must be between 1 and 6");
            return FailVisitCheck(*this, kPageCDStaging, box);
        }
        return true;
    };
    if (!stage(lblStage1, edtStage1) || !stage(lblStage4, edtStage4) || !stage(lblStage7, edtStage7) ||
        !stage(lblStage2, edtStage2) || !stage(lblStage5, edtStage5) || !stage(lblStage3, edtStage3) ||
        !stage(lblStage6, edtStage6))
        return false;
    if (!RequireValue(lblRcmdPlacementCaption.Caption(), sRcmdPlacementName))
        return FailVisitCheck(*this, kPageCDStaging, cmdRcmdPlacement);
    if (!RequireValue(lblActualPlacementCaption.Caption(), sActualPlacementName))
        return FailVisitCheck(*this, kPageCDStaging, cmdActualPlacement);
    if (cmdDifferenceReason.Enabled() && !RequireValue(lblDifferenceReasn.Caption(), sDiffReasonName))
        return FailVisitCheck(*this, kPageCDStaging, cmdDifferenceReason);
    return true;
}

bool frmVisitReg::ValidateCDData() {
    if (!RequireValue(lblASAComponentCaption.Caption(), sASAComponentName))
        return FailVisitCheck(*this, kPageCDData, cmdASAComponent);
    if (!RequireValue(lblTypeOfComponent.Caption(), cmbTypeOfComponent.Text()))
        return FailVisitCheck(*this, kPageCDData, cmbTypeOfComponent);
    if (!RequireValue(lblASATypeOfContact.Caption(), cmbASATypeOfContact.Text()))
        return FailVisitCheck(*this, kPageCDData, cmbASATypeOfContact);
    return true;
}

} // namespace zorvane
