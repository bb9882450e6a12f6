/*
 * Collects the outpatient data (visit count and expected begin and end dates) or the inpatient
 * data (expected admission date and length of stay) of the referral being entered, as
 * gnRefPatTypeIndex chooses. Form_Load shows the outpatient frame for a non-zero index and the
 * inpatient frame for zero, hiding the other and fitting the window to the one shown. OK checks
 * the entries and writes them into the referral's globals before closing, and Cancel closes
 * without writing.
 */
#include "zorvane/referral/frmPatType.h"

#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

// Selects the whole text on focus so typing replaces it; without the library nothing happens.
void SelectAllPatType(zor::TextBox &box) {
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

// The library may change or cancel the key; without it the key passes unchanged. The result flag
// is not read.
void NumbersOnlyPatType(zor::TextBox &box, int &keyAscii) {
    int16_t key = static_cast<int16_t>(keyAscii), result = 0;
    if (auto lib = goLib.Get()) lib->NumberOnly(box.Text(), key, kFalse, result);
    keyAscii = key;
}

// E.g. 'm' (109) becomes 'M' (77); every other key passes unchanged.
void UpperCasePatType(int &keyAscii) {
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 32;
}

} // namespace

frmPatType::frmPatType() : Form("frmPatType") {
    SetCaption("Outpatient Data");
    StartUpPosition = zor::StartUpCenterScreen;
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 5640, 3300);

    frOutpatient.Move(120, 120, 5400, 1560);
    Label1.Move(120, 300, 2880, 255);
    txtNoOfVisits.Move(3060, 270, 615, 315);
    // Three digits at most, so up to 999 visits; the length of stay below has the same limit.
    txtNoOfVisits.SetMaxLength(3);
    Label2.Move(120, 720, 2880, 255);
    txtBegin.Move(3060, 690, 1455, 315);
    cmdBegin.Move(4560, 690, 375, 315);
    Label3.Move(120, 1140, 2880, 255);
    txtEnd.Move(3060, 1110, 1455, 315);
    cmdEnd.Move(4560, 1110, 375, 315);

    frInPatient.Move(120, 1800, 5400, 1140);
    Label5.Move(120, 300, 2880, 255);
    txtAdmDate.Move(3060, 270, 1455, 315);
    cmdAdmDate.Move(4560, 270, 375, 315);
    Label6.Move(120, 720, 2880, 255);
    txtLengthOfStay.Move(3060, 690, 615, 315);
    txtLengthOfStay.SetMaxLength(3);

    cmdOK.Move(2880, 2820, 1215, 375);
    cmdCancel.Move(4305, 2820, 1215, 375);
    cmdCancel.SetCancel(true);

    for (zor::TextBox *box : {&txtNoOfVisits, &txtBegin, &txtEnd, &txtAdmDate, &txtLengthOfStay})
        box->GotFocus = [box] { SelectAllPatType(*box); };
    for (zor::TextBox *box : {&txtNoOfVisits, &txtLengthOfStay})
        box->KeyPress = [box](int &key) { NumbersOnlyPatType(*box, key); };
    for (zor::TextBox *box : {&txtBegin, &txtEnd, &txtAdmDate}) {
        box->KeyPress = [](int &key) { UpperCasePatType(key); };
        // Leaving a date box rewrites its text in mm/dd/yy form.
        box->LostFocus = [box] { box->SetText(DT(box->Text(), "mm/dd/yy")); };
    }
    const std::pair<zor::CommandButton *, zor::TextBox *> dateButtons[] = {
        {&cmdBegin, &txtBegin}, {&cmdEnd, &txtEnd}, {&cmdAdmDate, &txtAdmDate}};
    for (const auto &dateButton : dateButtons) {
        zor::TextBox *box = dateButton.second; // a plain variable: clang 14 captures no bindings
        // The picked date goes into the box and the focus returns to it, which selects its text.
        dateButton.first->Click = [box] {
            PickDateIntoBox(*box, "mm/dd/yy");
            box->SetFocus();
        };
    }
    cmdOK.Click = [this] { OK(); };
    cmdCancel.Click = [this] { Unload(); };
}

void frmPatType::Form_Load() {
    ApplyKeysToControls(*this);
    // Twips per pixel, taken as 15.
    const int pixel = 15;
    if (gnRefPatTypeIndex != 0) {
        SetCaption("Outpatient Data Entry");
        frInPatient.SetVisible(false);
        frOutpatient.Move(120, 120, frOutpatient.Width(), frOutpatient.Height());
        cmdOK.SetTop(frOutpatient.Top() + frOutpatient.Height() + 120);
        txtNoOfVisits.SetText(gsRefVisits);
        txtBegin.SetText(gsRefExpBeginDOS);
        txtEnd.SetText(gsRefExpEndDOS);
    } else {
        SetCaption("Inpatient Data Entry");
        frOutpatient.SetVisible(false);
        frInPatient.Move(120, 120, frInPatient.Width(), frInPatient.Height());
        cmdOK.SetTop(frInPatient.Top() + frInPatient.Height() + 120);
        txtAdmDate.SetText(gsRefExpAdmissionDate);
        txtLengthOfStay.SetText(gsRefEstLOS);
    }
    // The buttons under the frame shown; the window 50 pixels taller than it.
    cmdCancel.SetTop(cmdOK.Top());
    const zor::Frame &shown = gnRefPatTypeIndex != 0 ? frOutpatient : frInPatient;
    // E.g. the outpatient frame, 1560 high, gives a window 1560 + 750 = 2310 high, with its
    // buttons at 120 + 1560 + 120 = 1800.
    SetHeight(shown.Height() + 50 * pixel);
}

bool frmPatType::CheckDateBox(zor::TextBox &box, const std::string &message) {
    box.SetText(DT(box.Text(), "mm/dd/yy"));
    // An empty box passes, so each date may be left out; only a filled box has to hold a proper
    // date.
    if (box.Text().empty() || DateOK(box.Text())) return true;
    ErrMsg(message);
    box.SetFocus();
    return false;
}

void frmPatType::OK() {
    // The outpatient checks run only for index 1; any other value, zero included, is checked and
    // saved as inpatient data.
    if (gnRefPatTypeIndex == 1) {
        if (txtNoOfVisits.Text().empty()) {
            ErrMsg("Number Of Visits Not Entered!");
            txtNoOfVisits.SetFocus();
            return;
        }
        if (!CheckDateBox(txtBegin, "Expected Begin Date Is Not A Proper Date!")) return;
        if (!CheckDateBox(txtEnd, "Expected End Date Is Not A Proper Date!")) return;
        // The globals are written only after every check passes, so a refused entry changes none
        // of them.
        gsRefVisits = txtNoOfVisits.Text();
        gsRefExpBeginDOS = txtBegin.Text();
        gsRefExpEndDOS = txtEnd.Text();
    } else {
        if (!CheckDateBox(txtAdmDate, "Expected Admission Date Is Not A Proper Date!")) return;
        if (txtLengthOfStay.Text().empty()) {
            ErrMsg("Length Of Stay Not Entered!");
            txtLengthOfStay.SetFocus();
            return;
        }
        gsRefExpAdmissionDate = txtAdmDate.Text();
        gsRefEstLOS = txtLengthOfStay.Text();
    }
    Unload();
}

} // namespace zorvane
