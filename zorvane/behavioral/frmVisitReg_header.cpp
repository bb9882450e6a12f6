// The visit form's header: the patient banner and the visit fields above
// the pages, and the patient of a visit opened from the all-patient list.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

void frmVisitReg::LayOutHeader() {
    lblTitle.Move(120, 60, 11775, 300);
    lblTitle.SetAlignment(2);
    lblTitle.SetFontBold(true);
    lblName.Move(120, 360, 3600, 255);
    lblSSN.Move(3840, 360, 1500, 255);
    lblChartNo.Move(5460, 360, 1500, 255);
    lblFacility.Move(7080, 360, 4815, 255);
    lblDOB.Move(120, 615, 1800, 255);
    lblSex.Move(2040, 615, 900, 255);
    lblAge.Move(3060, 615, 900, 255);

    // Two rows of fields: a caption above each value. The second row's
    // values take two lines (the longest clinic and community names).
    constexpr int kRow1 = 960, kRow2 = 1620, kValue = 240, kTwoLines = 450;
    auto lookup = [](zor::Label &caption, zor::Label &value, zor::CommandButton &button, int left, int top,
                     int width, int height = 315) {
        caption.Move(left, top, width, 255);
        value.Move(left, top + kValue, width - 405, height);
        Bordered(value);
        button.Move(left + width - 375, top + kValue - 15, 375, 345);
    };
    lookup(lblPrimaryProviderCaption, lblPrimaryProvider, cmdPrimaryProvider, 120, kRow1, 2760);
    cmdPrimaryProvider.SetToolTipText("Choose the Primary Provider");
    lblEncounterDate.Move(3000, kRow1, 1500, 255);
    // A date is typed into a text box over a picker whose drop-down button
    // alone shows beside it.
    dtpEncounterDate.Move(3000, kRow1 + kValue, 1335, 315);
    dtpEncounterDate.SetFormat(zor::dtpCustom);
    dtpEncounterDate.SetCustomFormat("MM/dd/yy");
    txtEncounterDate.Move(3000, kRow1 + kValue, 1080, 315);
    txtEncounterDate.ZOrder(0);
    lblArrivalTime.Move(4455, kRow1, 1050, 255);
    txtArrivalTime.Move(4455, kRow1 + kValue, 900, 315);
    // Room for every form the time check takes: "1430", "10:30", "11:30P",
    // the longest "12:30 A.M.".
    txtArrivalTime.SetMaxLength(10);
    // The program and clinic as wide as their longest names.
    lblProgram.Move(5520, kRow1, 2520, 255);
    cmbProgram.Move(5520, kRow1 + kValue, 2520, 315);
    lookup(lblLocationCaption, lblLocation, cmdLocation, 8160, kRow1, 3735);
    cmdLocation.SetToolTipText("Choose the Encounter Location");

    lookup(lblClinicCaption, lblClinic, cmdClinic, 120, kRow2, 3120, kTwoLines);
    cmdClinic.SetToolTipText("Choose the Clinic");
    lblAppt.Move(3360, kRow2, 2040, 255);
    cmbAppt.Move(3360, kRow2 + kValue, 2040, 315);
    lookup(lblTypeOfContactCaption, lblTypeOfContact, cmdTypeOfContact, 5520, kRow2, 2520, kTwoLines);
    cmdTypeOfContact.SetToolTipText("Choose the Type of Contact");
    lookup(lblCommunityCaption, lblCommunityOfService, cmdCommunityOfService, 8160, kRow2, 3735,
           kTwoLines);
    cmdCommunityOfService.SetToolTipText("Choose the Community of Service");
}

void frmVisitReg::ShowHeaderValues() {
    txtEncounterDate.SetText(sDateOfEncounter);
    ShowDateInPicker(dtpEncounterDate, ConvertDateText(sDateOfEncounter, false));
    txtArrivalTime.SetText(sArrivalTime);
    lblClinic.SetCaption(sClinicName);
    lblCommunityOfService.SetCaption(sCommunityName);
    lblLocation.SetCaption(sLocationName);
    lblPrimaryProvider.SetCaption(sPrimaryProviderName);
    lblTypeOfContact.SetCaption(sTypeOfContactName);
}

bool frmVisitReg::TakePatientFromRecord() {
    vantor::IMFile &visit = *oVisitFile;
    gsPatientName = FieldValue(visit, "sPatient");
    gsPatientSSN = FieldValue(visit, "SSN");
    std::string chartIENS;
    visit.get_IENS("Chart Number", chartIENS);
    gsPatientChartNo = FieldValue(visit, "Chart Number", GetPiece(chartIENS, "^", 1));
    // Shown as the patient window shows a date of birth.
    const std::string dob = FieldValue(visit, "DOB");
    gsPatientDOB = dob.empty() ? "" : ConvertDT(dob, "mm/dd/yyyy");
    gsPatientIEN = FieldValue(visit, "sPatient-P");
    gsPatientSex = FieldValue(visit, "Sex");
    gsPatientAge = PatientAgeText(FieldValue(visit, "Age"), gsPatientDOB, rt::Date());
    gsPatientWard = FieldValue(visit, "WardLoc");

    // Nobody chose this patient: the record passes the same check as a
    // patient chosen in the patient window.
    if (!gbPIMS53) return true;
    return CheckPatientAccess(gsPatientIEN, gsPatientName, gsPatientDOB, gsPatientAge, gsPatientChartNo,
                              gsPatientSex, gsPatientSSN, gsPatientWard,
                              "Patient selected in Zorvane for Visit Entry");
}

} // namespace zorvane
