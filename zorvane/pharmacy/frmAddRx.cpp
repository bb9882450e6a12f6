/*
 * Runs the modal window that enters a new prescription for the chosen patient or, when gnRXAction
 * is 5, edits one of the patient's active prescriptions. The window keeps its entry in the shared
 * gs/ga globals that the choosers, the interaction check and the chart also read. Save runs in a
 * fixed order: ValidateEntry, then settling what an earlier Save left in doubt, then reading the
 * prescriptions if needed, then the duplicate and interaction checks, and only then the filing. A
 * new prescription goes out as one "ZOR RX FILE DATA" request. An edit writes the PRESCRIPTION
 * entry, its visit medication and its visit one after another, and editProgress_ records each step
 * that stood so that Save again skips it. unsettled_ holds every filing whose outcome is in doubt
 * and checks it against the server before anything is filed again.
 */
#include "zorvane/pharmacy/frmAddRx.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/chart/medications.h"
#include "zorvane/chart/summaryload.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/reports.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/frmRXAllergy.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/pharmacywindow.h"
#include "zorvane/pharmacy/prescriptions.h"
#include "zorvane/pharmacy/refill.h"
#include "zorvane/pharmacy/rxentry.h"
#include "zorvane/pharmacy/rxrequests.h"
#include "zorvane/startup/startup.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

// Fore colour of the labels and boxes that show what was chosen or typed.
const long kBlueText = zor::RGB(0, 0, 192);

// Capitalises ASCII letters only: the issue date text made with the "mmm d, yyyy" format has its
// month abbreviation in capitals.
std::string Upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// A typed key of the boxes that show capitals: the refused characters are
// dropped, letters become capitals.
void CapitalsKey(int &keyAscii) {
    // Setting the key code to 0 is what drops a key: the same value drops Enter in DigitsKey.
    if (IsRefusedKey(keyAscii)) {
        keyAscii = 0;
        return;
    }
    // ASCII lower case sits 32 above upper case: 'q' (113) becomes 'Q' (81).
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 32;
}

// The remarks box is multi-line, but the prescription keeps its remarks on
// one line: the lines typed are filed, and printed, joined by a blank.
std::string RemarksLine(const std::string &text) {
    // Trace for "AB\r\n\r\nC": the first piece is "AB", the piece between the two breaks is empty
    // and is skipped, and "C" is added after a blank, giving "AB C". The loop runs while from <=
    // size, so a piece after a final break is still visited (it is empty and adds nothing).
    std::string out;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        if (end > from) out += (out.empty() ? "" : " ") + text.substr(from, end - from);
        from = end + 2;
    }
    return out;
}

// The digit boxes: digits and Backspace pass; Enter is dropped when the box
// holds text; every other key is turned into Enter, which a one-line box
// does not insert.
void DigitsKey(zor::TextBox &box, int &keyAscii) {
    // With no library object the result stays the key typed, so every key passes unchanged.
    int16_t key = static_cast<int16_t>(keyAscii), result = key;
    if (auto lib = goLib.Get()) lib->NumberOnly(box.Text(), key, kTrue, result);
    // A result of 13 becomes 0, so neither an Enter typed nor one put in place of another key
    // reaches the box.
    keyAscii = result == 13 ? 0 : result;
}

// Pasted text keeps its digits only.
void KeepDigits(zor::TextBox &box) {
    // Runs on every change, so text that is pasted or set in code is also cut to its digits: "1a2"
    // becomes "12".
    const std::string text = box.Text();
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // Text that is already all digits is not set again.
    if (digits != text) box.SetText(digits);
}

// Selecting all of the text on focus lets the first digit typed replace the old value.
void SelectWhole(zor::TextBox &box) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}

// A whole number typed as digits, as decimal text without leading zeros;
// kept as text so that no length of digits can overflow.
std::string WholeNumberText(const std::string &digits) {
    // "007" gives "7", "000" gives "0" and "" stays "".
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return digits.empty() ? digits : "0";
    return digits.substr(first);
}

std::string Value(vantor::IMFile &file, const std::string &field) {
    return FieldValue(file, field, "0");
}

// gnChooserKind tells frmChoose what to offer. Any earlier chooser is discarded so the dialog
// starts fresh, and the modal Show returns only after it closes. Callers read its results and then
// discard it again.
void ShowChooser(int16_t kind) {
    gnChooserKind = kind;
    zor::DiscardDefaultForm<frmChoose>();
    zor::DefaultForm<frmChoose>().Show(zor::vbModal);
}

} // namespace

// A process-wide hook that stays empty until another part of the program sets it. ChooseSIG calls
// it only when it is set.
std::function<void()> &OrdSIGOpener() {
    static std::function<void()> open;
    return open;
}

frmAddRx::frmAddRx() : Form("frmAddRx") {
    SetCaption("Qorvel Zorvane - New Prescription(s)");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 7485);
    PlacePharmacyBanner(*this, panStatus);
    panStatus.Move(3615, 165, 3675, 270);
    cmdClose.Move(8355, 90, 975, 375);
    cmdClose.SetCancel(true);

    frNewRxActMedFrame1.Move(45, 525, 9330, 1545);
    lvOrdMedications.Move(120, 240, 9090, 1200);
    lvOrdMedications.SetView(zor::lvwReport);
    lvOrdMedications.SetHideSelection(false);
    // The allergies four rows high: a patient's list shows whole.
    fraAllergies.Move(45, 2085, 9330, 1755);
    lvRXAddAllergy.Move(120, 240, 9090, 1425);
    lvRXAddAllergy.SetView(zor::lvwReport);

    frData.Move(45, 3855, 9330, 3390);
    frData.SetBorderStyle(0);
    struct Caption {
        zor::Label *label;
        const char *text;
        int left, top, width;
    };
    // Each entry is a label's caption, left, top and width, and the loop gives every label a
    // height of 255. "&" marks the access key.
    const Caption captions[] = {
        {&lblNewRXDrug, "D&rug", 120, 150, 960},
        {&lblRXNum, " RX #", 7335, 150, 540},
        {&lblNewRXSig, "S&IG", 120, 570, 960},
        {&lblPatStatusLabel2, "Patient &Status", 5475, 570, 1215},
        {&lblExpandSig, "Expand SIG", 120, 975, 960},
        {&lblNewRXQty, "&Qty ", 120, 1395, 960},
        {&lblUnits, "Units", 2175, 1395, 495},
        {&lblNewRXDaysSup, "&Days Supply", 3675, 1395, 1035},
        {&lblNewRXNOR, "# Of Re&fills", 5475, 1395, 1035},
        {&lblNewRXIssDate, "Iss&ue Date", 120, 1860, 960},
        {&lblNewRXClinic, "C&linic", 5475, 1860, 735},
        {&lblNewRXProv, "Pro&vider", 120, 2310, 960},
        {&lblNewRXClerk, "Cler&k", 5475, 2310, 735},
    };
    for (const Caption &c : captions) {
        c.label->SetCaption(c.text);
        c.label->Move(c.left, c.top, c.width, 255);
    }
    lblDrug.Move(1140, 120, 3780, 285);
    cmdDrug.Move(4950, 120, 375, 285);
    // The drug's "down arrow" the window asks the user to press.
    cmdDrug.SetStyle(1);
    cmdDrug.LoadPicture(":/zorvane/downarrow.png");
    cmdInteraction.Move(5475, 90, 1815, 345);
    txtRXNo.Move(7890, 120, 1320, 285);
    txtSIG.Move(1140, 540, 3780, 285);
    cmdSIG.Move(4950, 540, 375, 285);
    cbStatus.Move(6750, 540, 2460, 315);
    txtExpandSig.Move(1140, 945, 8070, 285);
    txtExpandSig.SetFontBold(true);
    txtQty.Move(1140, 1365, 900, 285);
    txtUnits.Move(2700, 1365, 855, 285);
    txtUnits.SetFontBold(true);
    txtUnits.SetAlignment(zor::vbCenter);
    txtUnits.SetBorderStyle(0);
    txtDaysSupply.Move(4740, 1365, 600, 285);
    txtNoOfRefills.Move(6555, 1365, 600, 285);
    dtpRXAddIssueDate.Move(1140, 1815, 1575, 315);
    dtpRXAddIssueDate.SetFormat(zor::dtpCustom);
    dtpRXAddIssueDate.SetCustomFormat("MM/dd/yyy");
    dtpRXAddIssueDate.SetMinDate(zor::DateSerialOf(1950, 1, 1));
    dtpRXAddIssueDate.SetMaxDate(zor::DateSerialOf(2099, 12, 31));
    dtpRXAddIssueDate.SetKeyTag("ZORRXPMD");
    dtpRXAddIssueDate.SetToolTipText("Enter Beginning  Date for Search");
    frNewRXChrMedFrame4.Move(2880, 1710, 2445, 540);
    // Index 0 is Yes with tag "Y" and index 1 is No with tag "N". No starts chosen, which matches
    // the "N" that ResetPrescriptionEntry puts in gsRXEntryChronic.
    optChronic.Add(0, frNewRXChrMedFrame4, "&Yes").Move(240, 225, 855, 255);
    optChronic.Add(1, frNewRXChrMedFrame4, "N&o").Move(1260, 225, 855, 255);
    optChronic[0].SetTag("Y");
    optChronic[1].SetTag("N");
    optChronic[1].SetValue(true);
    lblClinic.Move(6240, 1830, 2565, 285);
    cmdClinic.Move(8835, 1830, 375, 285);
    lblProvider.Move(1140, 2280, 3780, 285);
    cmdProvider.Move(4950, 2280, 375, 285);
    lblClerk.Move(6240, 2280, 2565, 285);
    cmdClerk.Move(8835, 2280, 375, 285);
    // The chosen drug, clinic, provider and clerk show in bordered labels, not in boxes: they are
    // changed only through their choosers.
    for (zor::Label *l : {&lblDrug, &lblClinic, &lblProvider, &lblClerk}) {
        l->SetBorderStyle(1);
        l->SetForeColor(kBlueText);
    }
    for (zor::TextBox *t : {&txtRXNo, &txtSIG, &txtExpandSig, &txtQty, &txtUnits, &txtDaysSupply,
                            &txtNoOfRefills, &txtRemarks})
        t->SetForeColor(kBlueText);
    cbStatus.SetForeColor(kBlueText);
    frNewRXRemFrame3.Move(120, 2640, 5205, 735);
    txtRemarks.Move(120, 225, 4965, 435);
    // The limit counts the line breaks typed. RemarksLine later joins the lines with blanks.
    txtRemarks.SetMaxLength(80);
    lblStatus.Move(5475, 2655, 3735, 255);
    lblStatus.SetAlignment(zor::vbCenter);
    cmdSave.Move(5475, 2955, 1095, 375);
    cmdClear.Move(6630, 2955, 1035, 375);
    cmdPrintPrescription.Move(7725, 2955, 1485, 375);

    cmdClose.Click = [this] { Unload(); };
    cmdDrug.Click = [this] { ChooseDrug(); };
    cmdProvider.Click = [this] { ChooseProvider(); };
    cmdClinic.Click = [this] { ChooseClinic(); };
    cmdClerk.Click = [this] { ChooseClerk(); };
    cmdSIG.Click = [this] { ChooseSIG(); };
    cmdInteraction.Click = [this] { InteractionCheckOnly(); };
    cmdClear.Click = [this] { Clear(); };
    cmdSave.Click = [this] { Save(); };
    cmdPrintPrescription.Click = [this] { PrintPrescription(); };
    for (int i = 0; i <= 1; ++i)
        optChronic[i].Click = [this, i] { gsRXEntryChronic = optChronic[i].Tag(); };
    lvOrdMedications.ColumnClick = [this](zor::ColumnHeader &h) {
        SortListView(lvOrdMedications, h);
    };
    lvRXAddAllergy.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvRXAddAllergy, h); };
    lvOrdMedications.MouseDown = [this](int, int, float x, float y) { RowMouseDown(x, y); };
    // Acts only in edit mode and only after RowMouseDown hit a row. The count check guards against
    // a chosen row from a list that has been rebuilt since.
    lvOrdMedications.DblClick = [this] {
        if (gnRXAction != 5 || !bRowChosen) return;
        if (nChosenRow < 1 || nChosenRow > lvOrdMedications.ListItems().Count()) return;
        zor::ListItem &row = lvOrdMedications.ListItems()(nChosenRow);
        row.SetSelected(true);
        LoadPrescriptionForEdit(row);
    };
    // Enter loads the selected row and records it as the chosen row, as a mouse hit would.
    lvOrdMedications.KeyPress = [this](int &key) {
        if (key != 13) return;
        zor::ListItem *row = lvOrdMedications.SelectedItem();
        if (!row) return;
        nChosenRow = row->Index();
        bRowChosen = true;
        LoadPrescriptionForEdit(*row);
    };

    // Quantity, days supply and refills share one set of handlers: whole selection on focus, the
    // key filter, and digits only after a paste.
    for (zor::TextBox *box : {&txtQty, &txtDaysSupply, &txtNoOfRefills}) {
        box->GotFocus = [box] { SelectWhole(*box); };
        box->KeyPress = [box](int &key) { DigitsKey(*box, key); };
        box->Change = [box] { KeepDigits(*box); };
    }
    // A new quantity changes the expansion request, so the SIG is expanded again.
    txtQty.LostFocus = [this] { QtyLostFocus(); };
    txtSIG.GotFocus = [this] { SigGotFocus(); };
    txtSIG.KeyPress = [](int &key) { CapitalsKey(key); };
    // A SIG left empty is not sent for expansion.
    txtSIG.LostFocus = [this] {
        if (!txtSIG.Text().empty()) ExpandSIG();
    };
    // While the box is locked ("AUTO ASSIGN", or a number being edited) its text is not selected.
    txtRXNo.GotFocus = [this] {
        if (!txtRXNo.Locked()) SelectWhole(txtRXNo);
    };
    txtRXNo.KeyPress = [](int &key) { CapitalsKey(key); };
    // A multi-line box: Enter starts a new line.
    txtRemarks.KeyPress = [](int &key) {
        if (key != 13) CapitalsKey(key);
    };
}

void frmAddRx::Form_Load() {
    // While a filing is in doubt the entry stays as it was sent.
    unsettled_.Clear();
    // Filings still in doubt are reported for the chart's medications place.
    unsettled_.ShowsIn(chartplace::kMedications);
    // While a filing is kept in doubt, the entry frame, Save and Close stay locked so that nothing
    // of the entry changes under it.
    unsettled_.LockWhileKept(*this, {&frData, &cmdSave, &cmdClose});
    // Lives for the whole load, so the items this load could not read are said together, as in
    // ChooseDrug.
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    lvOrdMedications.ColumnHeaders().Clear();
    // An IEN column follows the prescription columns: ShowActivePrescriptions puts the entry
    // number in the eighth sub-item.
    AddPrescriptionColumns(lvOrdMedications, *this, {{"IEN", 5, '9'}});
    ShowPharmacyBanner(*this, panStatus);
    // Save and Print stay off until a drug is chosen; ChooseDrug turns them on.
    cmdSave.SetEnabled(false);
    cmdPrintPrescription.SetEnabled(false);
    // Fills the ga arrays first; the list is then drawn from them.
    LoadPatientPrescriptions();
    ShowActivePrescriptions();
    // Not read, no list stands for the patient's allergies.
    if (gbRXAllergyLoaded || GetRxAllergyData()) LoadRXAllergies(lvRXAddAllergy, *this);
    LoadPatientStatusesIfNeeded();
    // A list that is still empty for want of the server is said as not read. ValidateEntry reads
    // it again later.
    if (gaRXPatientStatusList.empty() && ServerNotReached()) Unread("the patient statuses");
    // Resets the entry after the statuses are read, so the first status and its days supply can be
    // put in.
    ResetPrescriptionEntry();
    lblDrug.SetCaption("Press Drug Down Arrow to Begin");
}

void frmAddRx::Form_Activate() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Only the first activation sets the window up: a chooser or the SIG
    // chooser closing activates it again and must keep what was typed.
    if (activated_) return;
    activated_ = true;
    // New mode: the SIG, expanded SIG and days supply already held in the globals are shown in the
    // boxes.
    if (gnRXAction == 4) {
        SetCaption("Qorvel Zorvane - New Prescription(s)");
        frData.SetVisible(true);
        txtSIG.SetText(gsSIG);
        txtExpandSig.SetText(gsExpandedSIG);
        txtDaysSupply.SetText(gsRXEntryDaysSupply);
    } else if (gnRXAction == 5) {
        SetCaption("Qorvel Zorvane - Edit Prescription(s)");
        frData.SetVisible(false);
    }
}

void frmAddRx::Form_Resize() {
    SyncWindowState(*this);
}

// A focus request to a control the window cannot focus now (the hidden
// entry frame of the edit mode) does nothing.
void frmAddRx::FocusOn(zor::Control &control) {
    // IsLoaded also makes a call after the window is gone do nothing.
    if (!IsLoaded() || !frData.Visible() || !control.Visible() || !control.Enabled()) return;
    control.SetFocus();
}

// The wanted status is remembered so that ValidateEntry can fill the list again with the same
// choice once the statuses have been read. The first "^" piece of each entry is its name. The
// first entry whose name matches is chosen, and the first entry when none matches: with names "A"
// and "B", selected "B" gives index 1 and selected "" gives 0.
void frmAddRx::FillStatusList(const std::string &selected) {
    statusWanted_ = selected;
    cbStatus.Clear();
    // A list never loaded, or the one empty entry of a site without
    // statuses, shows no status at all.
    const bool none = gaRXPatientStatusList.empty() ||
                      (gaRXPatientStatusList.size() == 1 && gaRXPatientStatusList[0].empty());
    // The list is left empty with ListIndex -1, which ValidateEntry treats as no status chosen.
    if (none) return;
    int found = -1;
    for (size_t i = 0; i < gaRXPatientStatusList.size(); ++i) {
        const std::string name = GetPiece(gaRXPatientStatusList[i], "^", 1);
        cbStatus.AddItem(name);
        if (found < 0 && name == selected) found = static_cast<int>(i);
    }
    cbStatus.SetListIndex(found < 0 ? 0 : found);
}

// The background follows the enabled state. The option buttons always keep the button face, and
// the chooser buttons change only their enabled state.
void frmAddRx::SetEntryLook(bool enabled) {
    const long back = enabled ? zor::vbWindowBackground : zor::vbButtonFace;
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &cbStatus, &txtSIG, &txtQty, &txtDaysSupply, &txtNoOfRefills, &lblProvider,
             &lblClerk, &lblClinic, &txtRemarks}) {
        c->SetBackColor(back);
        c->SetEnabled(enabled);
    }
    for (int i = 0; i <= 1; ++i) {
        optChronic[i].SetBackColor(zor::vbButtonFace);
        optChronic[i].SetEnabled(enabled);
    }
    dtpRXAddIssueDate.SetEnabled(enabled);
    for (zor::Control *c : std::initializer_list<zor::Control *>{&cmdClerk, &cmdClinic,
                                                                &cmdProvider, &cmdSIG})
        c->SetEnabled(enabled);
}

void frmAddRx::ResetPrescriptionEntry() {
    // A new entry: nothing of it is on the server yet.
    intervened_.filed.standing.clear();
    // A new entry starts with no edit step filed, no cancellation made and no SIG expansion
    // pending.
    editProgress_ = EditProgress();
    cancelled_.clear();
    sigUnread_ = false;
    // Without this clear, SigGotFocus would put the previous drug's default SIG into the new
    // entry.
    gsDefaultSIG.clear();
    // A new number is asked of the server at Save, so the box shows "AUTO ASSIGN" and cannot be
    // typed in.
    txtRXNo.SetText("AUTO ASSIGN");
    txtRXNo.SetLocked(true);
    FillStatusList(gsPharmacyPatientStatus);
    // Read after the fill: -1 when there are no statuses, which the bounds check below turns into
    // an empty days supply.
    const int status = cbStatus.ListIndex();
    lblDrug.SetCaption("");
    gsChosenDrug.clear();
    gsChosenDrugIEN.clear();
    gsSIG.clear();
    txtSIG.SetText("");
    txtExpandSig.SetText("");
    txtUnits.SetText("");
    // The provider and the clerk both default to the signed-in user.
    gsRXProvider = ServerUserName();
    gsRXProviderIEN = ServerDUZ();
    sClerk = gsRXProvider;
    sClerkIEN = gsRXProviderIEN;
    lblProvider.SetCaption(gsRXProvider);
    lblClerk.SetCaption(gsRXProvider);
    gsRXEntryChronic = "N";
    optChronic[1].SetValue(true);
    gsRXEntryQty.clear();
    txtQty.SetText("");
    // The second "^" piece of the chosen status is its days supply: a status "A^30" puts "30" in
    // the box.
    gsRXEntryDaysSupply =
        status >= 0 && static_cast<size_t>(status) < gaRXPatientStatusList.size()
            ? GetPiece(gaRXPatientStatusList[static_cast<size_t>(status)], "^", 2)
            : std::string();
    txtDaysSupply.SetText(gsRXEntryDaysSupply);
    gsRXEntryRefills = "0";
    txtNoOfRefills.SetText("0");
    const rt::DateTime today = rt::Date();
    // The text form of the date in capitals. ValidateEntry replaces it with the picker's date when
    // the entry is checked.
    gsRXEntryIssueDate = Upper(rt::Format(today, "mmm d, yyyy"));
    dtpRXAddIssueDate.SetValue(today.Serial());
    gsChosenLocation.clear();
    gsChosenLocationIEN.clear();
    lblClinic.SetCaption("");
    gsRXEntryRemarks.clear();
    txtRemarks.SetText("");
    lblStatus.SetCaption("");
    zor::Screen::SetMousePointer(zor::vbDefault);

    // Until a drug is chosen, only the drug chooser and Clear can be used.
    SetEntryLook(false);
    txtRXNo.SetBackColor(zor::vbButtonFace);
    txtRXNo.SetEnabled(false);
    txtExpandSig.SetBackColor(zor::vbButtonFace);
    txtExpandSig.SetEnabled(false);
    txtUnits.SetBackColor(zor::vbButtonFace);
    txtUnits.SetEnabled(false);
    cmdSave.SetEnabled(false);
    cmdClear.SetBackColor(zor::vbButtonFace);
    cmdClear.SetEnabled(true);
    cmdDrug.SetEnabled(true);
    lblDrug.SetEnabled(true);
    lblDrug.SetBackColor(zor::vbWindowBackground);
}

void frmAddRx::ChooseDrug() {
    // Resets first, so that nothing of a previous drug survives the choice, a cancelled one
    // included.
    ResetPrescriptionEntry();
    ShowChooser(23);
    zor::DiscardDefaultForm<frmChoose>();
    // A cancelled chooser leaves the entry reset and empty.
    if (!gbDialogOK) return;
    lblDrug.SetCaption(gsChosenDrug);
    {
        // What the drug's reads could not read, said once.
        ReadsOfAction reads;
        // gsDefaultSIG and gsDispenseUnit are read here as the chooser left them.
        txtSIG.SetText(gsDefaultSIG);
        if (!txtSIG.Text().empty()) ExpandSIG();
        txtUnits.SetText(gsDispenseUnit);
        // GetDrugFlags fails only when the server was not reached, so only that case is said as
        // not read.
        if (!GetDrugFlags())
            Unread("whether " + gsChosenDrug + " is controlled or on the formulary");
    }
    // Outside the block of reads: the formulary note is shown apart from the unread message.
    NoteNonFormulary();
    zor::Screen::SetMousePointer(zor::vbDefault);
    SetEntryLook(true);
    dtpRXAddIssueDate.SetValue(rt::Date().Serial());
    for (zor::CommandButton *b : {&cmdSave, &cmdPrintPrescription, &cmdClear}) {
        b->SetEnabled(true);
        b->SetBackColor(zor::vbWindowBackground);
    }
    cmdDrug.SetEnabled(true);
    lblDrug.SetEnabled(true);
    // Puts the default SIG in the box if the box is empty and expands it, then moves focus to the
    // SIG chooser button.
    SigGotFocus();
    FocusOn(cmdSIG);
}

void frmAddRx::NoteNonFormulary() {
    // The flag is cleared after the note is shown, so a second call (Save reading the flags again)
    // shows nothing.
    if (!gbNonFormulary) return;
    InfoMsg(gsChosenDrug + "  PLEASE NOTE: " + gsChosenDrug +
            " is not currently on your medical center's formulary.\r\n"
            "Providers-please fill out a non-formulary drug request for Pharmacy if this is a "
            "new order.");
    gbNonFormulary = kFalse;
}

// Returns false only when the DRUG file could not be opened for want of the server. With no drug
// or no record set it returns true and the drug counts as not controlled. drugFlagsUnread_ makes
// Save read the flags again before it asks for a number.
bool frmAddRx::GetDrugFlags() {
    drugFlagsUnread_ = false;
    if (gsChosenDrug.empty()) {
        ErrMsg("No Drug Selected");
        return true;
    }
    std::string flag = "0";
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsControlledDrug = "0";
        return true;
    }
    vantor::IMFile &f = *file;
    f.put_File("DRUG");
    f.put_XRef("B");
    f.put_Start(gsChosenDrug);
    f.put_Finish(gsChosenDrug);
    // Fields 3 and 51 of the DRUG entry, read through its "B" index with the drug's exact name.
    f.put_Field("DEA", "3");
    f.put_Field("NONFORMULARY", "51");
    gbNonFormulary = kFalse;
    if (OpenRecordSet(f)) {
        if (Value(f, "NONFORMULARY") == "1") gbNonFormulary = kTrue;
        // A DEA value holding 'A' sets flag "1", which GetNextRXNumber sends with its request.
        if (Value(f, "DEA").find('A') != std::string::npos) flag = "1";
        CloseRecordSet(f);
    } else if (ServerNotReached(f)) {
        drugFlagsUnread_ = true;
    }
    gsControlledDrug = flag;
    return !drugFlagsUnread_;
}

void frmAddRx::ChooseProvider() {
    ShowChooser(2);
    zor::DiscardDefaultForm<frmChoose>();
    // Takes gsChosenProvider and its IEN as they stand after the chooser closes.
    lblProvider.SetCaption(gsChosenProvider);
    gsRXProvider = gsChosenProvider;
    gsRXProviderIEN = gsChosenProviderIEN;
}

void frmAddRx::ChooseClinic() {
    ShowChooser(24);
    zor::DiscardDefaultForm<frmChoose>();
    // The label shows gsChosenLocation as the chooser left it. The clinic's IEN is read from
    // gsChosenLocationIEN when the entry is filed.
    lblClinic.SetCaption(gsChosenLocation);
}

void frmAddRx::ChooseClerk() {
    ShowChooser(25);
    // The dialog's values are read before it is discarded, because the discard drops the form that
    // holds them.
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    sClerk = dlg.sValue;
    sClerkIEN = dlg.sIEN;
    zor::DiscardDefaultForm<frmChoose>();
    lblClerk.SetCaption(sClerk);
}

void frmAddRx::ChooseSIG() {
    // The SIG opener works on the globals, so the boxes' text is handed over and then read back.
    gsSIG = txtSIG.Text();
    gsExpandedSIG = txtExpandSig.Text();
    if (OrdSIGOpener()) OrdSIGOpener()();
    txtSIG.SetText(gsSIG);
    txtExpandSig.SetText(gsExpandedSIG);
    FocusOn(txtSIG);
}

void frmAddRx::InteractionCheckOnly() {
    if (gsChosenDrugIEN.empty()) {
        ErrMsg("No Drug Chosen!");
        return;
    }
    // While this flag is set, CheckDrugInteractions gives the check no place for unread reports or
    // interventions, so a check on its own never reports a stopped save.
    bInteractionCheckOnly = true;
    CheckDrugInteractions();
    bInteractionCheckOnly = false;
    // Allergies that could not be read are not listed as none.
    if (gbRXAllergyLoaded) LoadRXAllergies(lvRXAddAllergy, *this);
}

void frmAddRx::Clear() {
    if (GetYesOrNo("Are You Sure You Want To Clear Data?") != zor::vbYes) return;
    // Reset then puts back the prompt and keeps Save and Print off until a drug is chosen again.
    ResetPrescriptionEntry();
    lblDrug.SetCaption("Press Drug Down Arrow to Begin");
    cmdSave.SetEnabled(false);
    cmdPrintPrescription.SetEnabled(false);
}

void frmAddRx::SigGotFocus() {
    if (!gsDefaultSIG.empty() && txtSIG.Text().empty()) txtSIG.SetText(gsDefaultSIG);
    if (!txtSIG.Text().empty()) ExpandSIG();
}

void frmAddRx::QtyLostFocus() {
    if (txtQty.Text().empty()) return;
    // Only the global is normalised: "0012" gives gsRXEntryQty "12", and the box keeps what was
    // typed. The expansion request sends gsRXEntryQty.
    gsRXEntryQty = WholeNumberText(txtQty.Text());
    if (!txtSIG.Text().empty()) ExpandSIG();
}

namespace {

const char *const kStatusesUnreadLead =
    "The server could not be reached. The patient statuses could not be read.";
const char *const kSigUnreadLead =
    "The server could not be reached. The SIG could not be expanded.";
const char *const kPrescriptionsUnreadLead =
    "The server could not be reached. The patient's prescriptions could not be read, so "
    "duplicate drugs and drug interactions could not be checked.";

} // namespace

// forSave is true from Save and false from Print. The checks run in order, and the first one that
// fails shows its message, moves focus and returns false. A missing drug, provider, clinic or
// clerk also opens its chooser. When all checks pass, the picker's date is put in
// gsRXEntryIssueDate in the server's form.
bool frmAddRx::ValidateEntry(bool forSave) {
    // Statuses not read when the window opened are read now: no entry is
    // refused for want of them.
    if (cbStatus.ListIndex() < 0 && gaRXPatientStatusList.empty()) {
        {
            ReadsOfAction reads;
            LoadPatientStatusesIfNeeded();
            // For a printout the missing statuses are said here. For a save the stop message below
            // says it instead, so it is never said twice.
            if (!forSave && gaRXPatientStatusList.empty() && ServerNotReached())
                Unread("the patient statuses");
        }
        if (gaRXPatientStatusList.empty() && ServerNotReached()) {
            if (forSave) TellSaveStopped(kStatusesUnreadLead);
            return false;
        }
        // Shows the status remembered by the last fill, now that the list can hold it.
        FillStatusList(statusWanted_);
    }
    if (cbStatus.ListIndex() < 0) {
        ErrMsg("No Patient Status Chosen!");
        FocusOn(cbStatus);
        return false;
    }
    if (gsChosenDrug.empty()) {
        ErrMsg("No Drug Chosen!");
        // Choosing a drug resets the rest of the entry as well.
        ChooseDrug();
        FocusOn(cmdDrug);
        return false;
    }
    struct Required {
        zor::TextBox *box;
        const char *message;
        zor::Control *focus;
    };
    // A SIG the server could not expand (what shows expands an earlier one,
    // if any) is expanded now; the days supply typed since stays.
    if (sigUnread_ && !txtSIG.Text().empty()) {
        // The unread case is said only outside a save, and keepDays leaves alone a days supply
        // already in the box.
        ExpandSIG(!forSave, true);
        if (sigUnread_) {
            if (forSave) TellSaveStopped(kSigUnreadLead);
            return false;
        }
    }
    // An empty expanded SIG sends focus to the SIG box, because the expanded box is disabled.
    const Required required[] = {
        {&txtSIG, "No SIG Entered!", &txtSIG},
        {&txtExpandSig, "No Expanded SIG Entered!", &txtSIG},
        {&txtQty, "No Quantity Entered!", &txtQty},
        {&txtDaysSupply, "Days Supply Not Entered!", &txtDaysSupply},
    };
    for (const Required &r : required)
        if (r.box->Text().empty()) {
            ErrMsg(r.message);
            FocusOn(*r.focus);
            return false;
        }
    if (gsRXEntryChronic.empty()) gsRXEntryChronic = "N";
    if (lblProvider.Caption().empty()) {
        ErrMsg("No Provider Chosen!");
        ChooseProvider();
        FocusOn(cmdProvider);
        return false;
    }
    if (lblClinic.Caption().empty()) {
        ErrMsg("No Clinic Chosen!");
        ChooseClinic();
        FocusOn(cmdClinic);
        return false;
    }
    if (lblClerk.Caption().empty()) {
        ErrMsg("No Clerk Chosen!");
        ChooseClerk();
        FocusOn(cmdClerk);
        return false;
    }
    const double value = dtpRXAddIssueDate.Value();
    // A picker value of 0 stands for no date.
    if (value == 0) {
        ErrMsg("No Issue Date Entered!");
        FocusOn(dtpRXAddIssueDate);
        return false;
    }
    // Checked by DateOK in this form, then converted by VADT below.
    const std::string issued = rt::Format(rt::DateTime::FromSerial(value), "mm/dd/yyyy");
    if (!DateOK(issued)) {
        ErrMsg("Issue Date Is Not In Proper Format!");
        FocusOn(dtpRXAddIssueDate);
        return false;
    }
    // Typed text cannot hold the request's separators; pasted text and
    // names from the server may: such an entry is never sent.
    const Required typed[] = {
        {&txtSIG, "The SIG", &txtSIG},
        {&txtRXNo, "The RX Number", &txtRXNo},
        {&txtQty, "The Quantity", &txtQty},
        {&txtDaysSupply, "The Days Supply", &txtDaysSupply},
        {&txtNoOfRefills, "The Number Of Refills", &txtNoOfRefills},
        {&txtRemarks, "The Remarks", &txtRemarks},
    };
    // The remarks are checked as they will be filed, with their lines joined: the line breaks
    // themselves are control characters that the filed form no longer holds.
    for (const Required &r : typed)
        if (HoldsRequestSeparator(r.box == &txtRemarks ? RemarksLine(r.box->Text())
                                                       : r.box->Text())) {
            ErrMsg(std::string(r.message) +
                   " Holds A Character That Cannot Be Sent (^, ~ Or A Control Character)!");
            FocusOn(*r.focus);
            return false;
        }
    const std::pair<const std::string *, const char *> names[] = {
        {&gsChosenDrug, "Drug"},
        {&gsRXProvider, "Provider"},
        {&gsChosenLocation, "Clinic"},
        {&sClerk, "Clerk"},
    };
    for (const auto &[name, what] : names)
        if (HoldsRequestSeparator(*name)) {
            ErrMsg(std::string("The ") + what + " Name \"" + *name +
                   "\" Holds A Separator Character And Cannot Be Sent!");
            return false;
        }
    gsRXEntryIssueDate = VADT(issued);
    return true;
}

void frmAddRx::Save() {
    // A failed check has already said why.
    if (!ValidateEntry(true)) return;
    if (gnRXAction == 5) {
        // The edited prescription keeps its own number for the checks, the
        // intervention and the printout: no new number is asked for.
        if (gsRXEntryNumber.empty()) {
            ErrMsg("No RX Number Chosen!");
            return;
        }
        // Refused before the duplicate check, which may cancel a
        // prescription.
        if (!SupplyFitsRange()) return;
    }
    // What an earlier Save may have filed is settled before anything is
    // asked or filed: nothing is filed twice.
    if (unsettled_.Settle() == Landing::Unknown) {
        TellSaveStopped(gsLastError);
        gsLastError.clear();
        return;
    }
    // Duplicates and interactions are checked against the patient's
    // prescriptions: not read when the window opened, they are read now.
    if (!gbRXArraysLoaded) {
        LoadPatientPrescriptions();
        if (!gbRXArraysLoaded && ServerNotReached()) {
            TellSaveStopped(kPrescriptionsUnreadLead);
            return;
        }
        // In edit mode the list keeps its rows, and it is redrawn only after a successful filing.
        if (gbRXArraysLoaded && gnRXAction != 5) ShowActivePrescriptions();
    }
    // Edit path: the duplicate check skips the prescription itself, the interaction check follows,
    // and then the three-step filing. On success the list is redrawn, the frame hidden and the
    // cancellations forgotten.
    if (gnRXAction == 5) {
        gbDialogOK = CheckDuplicateDrug(gsChosenDrug) ? kTrue : kFalse;
        if (!gbDialogOK) return;
        if (!PassInteractionCheck()) return;
        SetMousePointer(zor::vbHourglass);
        gbDialogOK = FileEditedPrescription() ? kTrue : kFalse;
        SetMousePointer(zor::vbDefault);
        if (gbDialogOK) {
            ShowActivePrescriptions();
            frData.SetVisible(false);
            lvOrdMedications.SetFocus();
            cancelled_.clear();
        }
        return;
    }
    // A prescription sent by an earlier Save under the entry's number (it
    // was locked since), found on the server: it is not sent again.
    if (unsettled_.TakeFound(PrescriptionPart(), gsRXEntryNumber)) {
        txtRXNo.SetText(gsRXEntryNumber);
        gbRXListUnchanged = kFalse;
        PrescriptionSent();
        return;
    }
    // The interventions filed for this entry name its number: it is kept.
    if (!intervened_.filed.standing.empty() && intervened_.drugIEN == gsChosenDrugIEN) {
        gsRXEntryNumber = intervened_.number;
    } else {
        // A controlled drug takes a number of its own: its flags are read
        // first when they could not be when it was chosen.
        if (drugFlagsUnread_) {
            if (!GetDrugFlags()) {
                TellSaveStopped(NotReadLead({"whether " + gsChosenDrug + " is controlled"}));
                return;
            }
            NoteNonFormulary();
        }
        // False only when the request got no answer. A refusal returns true with an empty number,
        // which the next check catches.
        if (!GetNextRXNumber()) {
            // No answer at all: the entry stays as typed for Save again.
            TellSaveStopped("No Prescription Number Returned!");
            return;
        }
    }
    if (gsRXEntryNumber.empty()) {
        ErrMsg("No RX Number Chosen!");
        ChooseDrug();
        FocusOn(cmdDrug);
        return;
    }
    // No value means the lookup could not be read; true means no entry has that number.
    const std::optional<bool> free = RXNumberIsFree(gsRXEntryNumber);
    if (!free) {
        TellSaveStopped(NotReadLead({"whether RX number " + gsRXEntryNumber + " is free"}));
        return;
    }
    if (!*free) {
        ErrMsg("RX Number " + gsRXEntryNumber + " Already Exists!");
        // The box is cleared; the number taken is not reused.
        txtRXNo.SetText("");
        return;
    }
    gbDialogOK = CheckDuplicateDrug(gsChosenDrug) ? kTrue : kFalse;
    if (!gbDialogOK) return;
    if (!PassInteractionCheck()) return;
    SetMousePointer(zor::vbHourglass);
    gbDialogOK = SendNewPrescription() ? kTrue : kFalse;
    SetMousePointer(zor::vbDefault);
}

// These texts both name the steps in save messages and serve as unsettled_'s keys, so the same
// text must be used each time.
std::string frmAddRx::EditPart(EditStep step) const {
    switch (step) {
    case EditStep::Prescription: return "the change of RX #" + gsRXEntryNumber;
    case EditStep::Medication: return "the change of the visit medication of RX #" + gsRXEntryNumber;
    case EditStep::Visit: return "the visit of RX #" + gsRXEntryNumber + " marked as changed";
    }
    return std::string();
}

// Builds the message lists: cancellations made count as saved, each step is saved or not by
// editProgress_, and steps in doubt come from unsettled_. The medication and visit steps count
// only when the prescription names a positive visit medication. For example, an edit with link
// "12" and only the prescription filed lists the prescription change as saved and the medication
// and visit steps as not saved.
SaveParts frmAddRx::EntryParts() const {
    SaveParts parts;
    parts.saved = cancelled_;
    // A part in doubt is named with the others in doubt.
    auto add = [&](const std::string &part, bool filed) {
        if (!unsettled_.Holds(part)) parts.Add(part, filed ? Landing::Filed : Landing::NotFiled);
    };
    if (gnRXAction == 5) {
        add(EditPart(EditStep::Prescription), editProgress_.prescription);
        const double link = rt::Val(editLink_);
        if (std::isfinite(link) && link > 0) {
            add(EditPart(EditStep::Medication), editProgress_.medication);
            if (editHasVisit_) add(EditPart(EditStep::Visit), editProgress_.visit);
        }
    } else {
        add(PrescriptionPart(), false);
    }
    unsettled_.AddTo(parts);
    return parts;
}

void frmAddRx::TellSaveStopped(const std::string &lead) const {
    ErrMsg(UnfinishedSaveMessage(lead, EntryParts(), unsettled_.PlacesInDoubt()));
}

// After a new drug is chosen or a new number is taken, the interventions filed earlier are dropped
// and the check asks for them again.
bool frmAddRx::PassInteractionCheck() {
    // Interventions under another drug or number are not this entry's.
    if (intervened_.drugIEN != gsChosenDrugIEN || intervened_.number != gsRXEntryNumber) {
        intervened_.drugIEN = gsChosenDrugIEN;
        intervened_.number = gsRXEntryNumber;
        intervened_.filed.standing.clear();
    }
    gbDialogOK = CheckDrugInteractions() ? kTrue : kFalse;
    return gbDialogOK;
}

std::string frmAddRx::PrescriptionPart() const {
    return "the prescription for " + (gsChosenDrug.empty() ? std::string("the drug") : gsChosenDrug);
}

// Reads the "B" index at the number. Filed only when an entry of that number belongs to the
// patient, NotFiled when none does, and Unknown when the read failed. It is used to decide a
// filing whose reply was lost.
Landing frmAddRx::PrescriptionOnServer(const std::string &number, const std::string &patient) {
    EntryQuery query;
    query.file = "PRESCRIPTION";
    query.xref = "B";
    query.start = query.finish = number;
    query.fields = {{"NUMBER", ".01"}, {"PATIENT", "2"}};
    const auto records = ReadEntries(query);
    if (!records) return Landing::Unknown;
    for (const EntryValues &r : *records)
        if (r.at("NUMBER") == number && r.at("PATIENT-P") == patient) return Landing::Filed;
    return Landing::NotFiled;
}

void frmAddRx::PrintPrescription() {
    if (!ValidateEntry(false)) return;
    cdlPrinter.SetCancelError(true);
    cdlPrinter.SetFlags(zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile);
    // A cancelled printer dialog prints nothing.
    if (!cdlPrinter.ShowPrinter()) return;
    PrintPrescriptionRequest();
}

// Only in edit mode. The chosen row is cleared before each hit, so a click outside every row
// cancels the earlier choice.
void frmAddRx::RowMouseDown(float x, float y) {
    if (gnRXAction != 5) return;
    bRowChosen = false;
    zor::ListItem *row = lvOrdMedications.HitTest(x, y);
    // Only the first column hits a row: look along the same height.
    for (float at = 1; !row && at <= x; ++at)
        row = lvOrdMedications.HitTest(at, y);
    if (!row) return;
    bRowChosen = true;
    nChosenRow = row->Index();
}

// The arrays are 1-based (element 0 is unused), so the last index is the smaller of gnRXCount and
// size - 1. The rows are added from the last index down to 1. Only ACTIVE and NON-VERIFIED
// prescriptions are listed. Sorting is turned off so that the rows keep this order until a column
// is clicked.
void frmAddRx::ShowActivePrescriptions() {
    lvOrdMedications.SetSorted(false);
    lvOrdMedications.ListItems().Clear();
    const size_t last = std::min<size_t>(gnRXCount > 0 ? size_t(gnRXCount) : 0,
                                         gaRXNumber.empty() ? 0 : gaRXNumber.size() - 1);
    for (size_t i = last; i >= 1; --i) {
        if (gaRXStatus[i] != "ACTIVE" && gaRXStatus[i] != "NON-VERIFIED") continue;
        zor::ListItem &row = lvOrdMedications.ListItems().Add(-1, "", gaRXNumber[i]);
        const std::string *subs[] = {&gaRXDrugName[i], &gaRXSig[i],      &gaRXStatus[i],
                                     &gaRXQty[i],      &gaRXIssueDate[i], &gaRXLastFill[i],
                                     &gaRXRefillsLeft[i], &gaRXIEN[i]};
        for (int s = 0; s < 8; ++s)
            row.SetSubItem(s + 1, *subs[s]);
        // The array index is kept on the row, and LoadPrescriptionForEdit reads it back.
        row.SetTag(std::to_string(i));
    }
}

void frmAddRx::LoadPrescriptionForEdit(zor::ListItem &row) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }
    const double tag = rt::Val(row.Tag());
    // A tag that is not a number of at least 1 gives index 0, which loads nothing.
    const size_t i = std::isfinite(tag) && tag >= 1 ? static_cast<size_t>(tag) : 0;
    if (i == 0 || i >= gaRXNumber.size()) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }
    // All edit state is reset here, so each row loaded starts a new edit, with no step filed and
    // no cancellation made.
    nLoadedIndex = i;
    sigUnread_ = false;
    editProgress_ = EditProgress();
    cancelled_.clear();
    editLink_.clear();
    editHasVisit_ = true;
    gsRXEntryNumber = gaRXNumber[i];
    txtRXNo.SetText(gsRXEntryNumber);
    txtRXNo.SetLocked(true);
    gsChosenDrug = gaRXDrugName[i];
    gsChosenDrugIEN = gaRXDrugIEN[i];
    lblDrug.SetCaption(gsChosenDrug);
    gsSIG = gaRXSig[i];
    txtSIG.SetText(gsSIG);
    gsRXEntryQty = gaRXQty[i];
    txtQty.SetText(gsRXEntryQty);
    gsRXEntryIssueDate = gaRXIssueDate[i];
    // A date that does not parse leaves the picker as it was.
    if (auto issued = rt::CDate(gsRXEntryIssueDate)) dtpRXAddIssueDate.SetValue(issued->Serial());

    vantor::IMFile &f = *file;
    f.put_File("PRESCRIPTION");
    f.put_IEN(rt::NumberToText(rt::Val(gaRXIEN[i])));
    // The fields the arrays do not hold are read from the entry itself. A name with "-P" gives the
    // entry number a pointer field holds, next to its shown value.
    SetFields(f, {{"Patient Status", "3"},
                  {"Provider", "4"},
                  {"Clinic", "5"},
                  {"Days Supply", "8"},
                  {"# Of Refills", "9"},
                  {"Remarks", "12"},
                  {"Clerk", "16"},
                  {"Chronic Med", "9999999.02"},
                  {"Polvan Link", "9999999.11-P"}});
    if (!OpenRecordSet(f)) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        // The entry frame stays hidden: nothing half read is offered to edit.
        if (ServerNotReached(f)) Unread("prescription " + gsRXEntryNumber);
        return;
    }
    editLink_ = Value(f, "Polvan Link-P");
    FillStatusList(Value(f, "Patient Status"));
    gsRXProvider = Value(f, "Provider");
    gsRXProviderIEN = Value(f, "Provider-P");
    lblProvider.SetCaption(gsRXProvider);
    sClerk = Value(f, "Clerk");
    sClerkIEN = Value(f, "Clerk-P");
    lblClerk.SetCaption(sClerk);
    gsRXEntryChronic = Value(f, "Chronic Med");
    // Any value but "N" chooses Yes.
    optChronic[gsRXEntryChronic == "N" ? 1 : 0].SetValue(true);
    gsRXEntryDaysSupply = Value(f, "Days Supply");
    txtDaysSupply.SetText(gsRXEntryDaysSupply);
    gsRXEntryRefills = Value(f, "# Of Refills");
    txtNoOfRefills.SetText(gsRXEntryRefills);
    gsChosenLocation = Value(f, "Clinic");
    gsChosenLocationIEN = Value(f, "Clinic-P");
    lblClinic.SetCaption(gsChosenLocation);
    gsRXEntryRemarks = Value(f, "Remarks");
    txtRemarks.SetText(gsRXEntryRemarks);
    CloseRecordSet(f);
    // Clear stays off in edit mode: the entry is a loaded prescription, not a new one.
    cmdClear.SetEnabled(false);
    // Without the key the prescription is loaded but the entry frame stays hidden.
    frData.SetVisible(UserHasKey("ZORVANE"));
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// ---- Steps after the validation --------------------------------------------

bool frmAddRx::GetNextRXNumber() {
    // Cleared first, so any refusal leaves no number. False only when there is no answer at all.
    gsRXEntryNumber.clear();
    const std::string answer = ExecuteRequest("ZOR GET RX NEXT NUMBER^" + gsControlledDrug);
    if (answer.empty()) return false;
    const StatusReply reply = ReadStatusReply(answer);
    if (reply.empty) {
        ErrMsg("No Prescription Number Returned!");
        return true;
    }
    const std::string status = reply.Status();
    // The server's refusal text is the reply's second record.
    if (status == "-1") {
        ErrMsg(reply.Record(2));
        return true;
    }
    // Only a number counts: a text in its place gives none.
    if (status == "1" && reply.HoldsNumber(2)) gsRXEntryNumber = reply.Number(2);
    return true;
}

void frmAddRx::ExpandSIG(bool sayUnread, bool keepDays) {
    const SigExpansion e = RequestSigExpansion(txtSIG.Text(), gsRXEntryQty);
    // Only a lack of connection marks the SIG as not expanded, which ValidateEntry tries again.
    sigUnread_ = e.outcome == SigExpansion::NotReached;
    switch (e.outcome) {
    case SigExpansion::NotSent:
        return;
    case SigExpansion::NotReached:
        if (sayUnread) Unread("the expanded SIG");
        return;
    case SigExpansion::NoReply:
        ErrMsg("No Expanded SIG Returned!");
        return;
    case SigExpansion::Refused:
        ErrMsg(e.text);
        // A refused SIG goes back to the drug's default SIG.
        txtSIG.SetText(gsDefaultSIG);
        return;
    case SigExpansion::Expanded:
        txtExpandSig.SetText(e.text);
        gsExpandedSIG = txtExpandSig.Text();
        // With keepDays, a days supply already in the box is kept; otherwise the expansion's days
        // replace it.
        if (keepDays && !txtDaysSupply.Text().empty()) return;
        gsRXEntryDaysSupply = e.days;
        txtDaysSupply.SetText(gsRXEntryDaysSupply);
        return;
    }
}

std::optional<bool> frmAddRx::RXNumberIsFree(const std::string &number) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    // No value for either a missing record set or an open that failed: the caller treats both as
    // not read.
    if (!file) return std::nullopt;
    vantor::IMFile &f = *file;
    f.put_File("PRESCRIPTION");
    f.put_XRef("B");
    f.put_Start(number);
    f.put_Finish(number);
    f.put_Field("RXNO", ".01");
    if (!OpenRecordSet(f)) return std::nullopt;
    // An empty number field means the index held no entry for that number.
    const bool free = Value(f, "RXNO").empty();
    CloseRecordSet(f);
    return free;
}

bool frmAddRx::CheckDuplicateDrug(const std::string &drug) {
    // In the edit mode the edited prescription is no duplicate of itself.
    const size_t own = gnRXAction == 5 ? LoadedIndex() : 0;
    const size_t held = std::min<size_t>(gnRXCount > 0 ? size_t(gnRXCount) : 0,
                                         gaRXNumber.empty() ? 0 : gaRXNumber.size() - 1);
    for (size_t i = 1; i <= held; ++i) {
        const std::string &status = gaRXStatus[i];
        // Expired and cancelled prescriptions, other drugs and the edited prescription itself are
        // passed over.
        if (status == "EXPIRED" || gaRXDrugName[i] != drug || status == "CANCELLED" || i == own)
            continue;
        // Only the first duplicate is offered.
        const std::string question =
            "DUPLICATE DRUG!\r\n\r\nRX #: " + gaRXNumber[i] + "\r\nDrug: " + gaRXDrugName[i] +
            "\r\nIssued: " + gaRXIssueDate[i] + "\r\nStatus: " + status + "\r\nSIG: " + gaRXSig[i] +
            "\r\nQty: " + gaRXQty[i] + "\r\nRefills Remaining: " + gaRXRefillsLeft[i] +
            "\r\nLast Filled: " + gaRXLastFill[i] + "\r\n\r\nCANCEL THIS PREVIOUS RX?";
        if (GetYesOrNo(question) != zor::vbYes) {
            InfoMsg("Entered RX Will Not Be Filed!");
            return false;
        }
        const std::string part = "the cancellation of RX #" + gaRXNumber[i];
        const std::string ien = gaRXIEN[i];
        // Found later, the cancellation is the arrays' too: it is not
        // offered again.
        auto cancelled = [this, ien, part] {
            for (size_t k = 1; k < gaRXIEN.size() && k < gaRXStatus.size(); ++k)
                if (gaRXIEN[k] == ien) gaRXStatus[k] = "CANCELLED";
            if (std::find(cancelled_.begin(), cancelled_.end(), part) == cancelled_.end())
                cancelled_.push_back(part);
        };
        std::string lead;
        // The cancellation goes through unsettled_, so one whose reply was lost is held in doubt
        // under its own part.
        const Landing landing = CancelPrescription(ien, unsettled_, part, cancelled, lead);
        if (landing != Landing::Filed) {
            if (!lead.empty()) {
                // The connection failed: the message names the cancellation
                // with the entry's parts.
                SaveParts parts = EntryParts();
                // The failed cancellation is named first among what was not saved, unless it is in
                // doubt, in which case unsettled_ names it.
                if (!unsettled_.Holds(part)) parts.notSaved.insert(parts.notSaved.begin(), part);
                ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
            }
            // One in doubt is not called not cancelled.
            if (!unsettled_.Holds(part)) InfoMsg("ERROR:  RX #" + gaRXNumber[i] + " Could NOT be Cancelled!");
            return false;
        }
        cancelled();
        InfoMsg("RX #" + gaRXNumber[i] + " Has Been Cancelled!");
        return true;
    }
    return true;
}

bool frmAddRx::CheckDrugInteractions() {
    // Records which drug the check was for, so the printout adds the intervention comment only for
    // that drug.
    sCheckedDrugIEN = gsChosenDrugIEN;
    InteractionCheck check;
    check.checkOnly = bInteractionCheckOnly;
    check.status = &lblStatus;
    // A check before filing that lost the connection stops the save, whose
    // message names its parts.
    std::string unread;
    if (!bInteractionCheckOnly) {
        check.unread = &unread;
        check.interventions = &intervened_.filed;
    }
    const bool passed = RunInteractionCheck(check);
    // A check before filing that could not read stops the save, and the message names the entry's
    // parts.
    if (!unread.empty()) TellSaveStopped(unread);
    return passed;
}

// ---- Filing ----------------------------------------------------------------

bool frmAddRx::SendNewPrescription() {
    bInteractionCheckOnly = false;
    // The chart reloads its list after any request, answered or not.
    gbRXListUnchanged = kFalse;
    // The boxes are read again here, so what was typed since the checks is what gets filed.
    gsRXEntryQty = txtQty.Text();
    gsRXEntryDaysSupply = txtDaysSupply.Text();
    gsRXEntryRefills = txtNoOfRefills.Text();
    gsSIG = txtSIG.Text();
    gsRXEntryRemarks = RemarksLine(txtRemarks.Text());
    struct Piece {
        const char *what;
        std::string text;
    };
    const Piece pieces[] = {
        {"The RX Number", gsRXEntryNumber},
        {"The Patient", gsPatientIEN},
        {"The Issue Date", gsRXEntryIssueDate},
        {"The Provider", gsRXProviderIEN},
        {"The Provider Name", gsRXProvider},
        {"The Chronic Flag", gsRXEntryChronic},
        {"The Clinic", gsChosenLocationIEN},
        {"The Drug", gsChosenDrugIEN},
        {"The Drug Name", gsChosenDrug},
        {"The Quantity", gsRXEntryQty},
        {"The Days Supply", gsRXEntryDaysSupply},
        {"The Number Of Refills", gsRXEntryRefills},
        {"The SIG", gsSIG},
        {"", "1"},
        {"", "W"},
        {"The Remarks", gsRXEntryRemarks},
        {"", "1"},
        {"", "1"},
        {"The Interacting RX Numbers", gsInteractingRXNumbers},
        {"The Drug Interactions", gsInteractionIENs},
    };
    // A separator inside a piece would shift every piece after it: such a
    // request is never sent.
    std::string request = "ZOR RX FILE DATA^";
    bool first = true;
    for (const Piece &piece : pieces) {
        if (HoldsRequestSeparator(piece.text)) {
            ErrMsg(std::string(piece.what) +
                   " Holds A Character That Cannot Be Sent (^, ~ Or A Control Character)!");
            return false;
        }
        request += (first ? "" : "~") + piece.text;
        first = false;
    }
    const std::string number = gsRXEntryNumber;
    FilingReply sent;
    StatusReply reply;
    // The number was free before: a prescription of it on the server is
    // this one.
    const Landing landing = unsettled_.File({
        PrescriptionPart(), number, nullptr,
        [&] {
            // Lost means the request went out but no reply came back (Unknown, decided by the
            // check below); not sent means it never went out.
            sent = SendFiling(request);
            if (sent.lost) return Landing::Unknown;
            if (!sent.sent) return Landing::NotFiled;
            reply = ReadStatusReply(sent.reply);
            return !reply.empty && rt::Val(reply.Record(1)) == 1 ? Landing::Filed : Landing::NotFiled;
        },
        [number, patient = gsPatientIEN](const std::string &) { return PrescriptionOnServer(number, patient); },
        nullptr});
    if (landing == Landing::Filed) {
        PrescriptionSent();
        // The filing stood, but false is returned, as on every path here.
        return false;
    }
    if (sent.sent && !sent.lost) {
        // The pharmacy's answer shows in the status.
        if (reply.empty) lblStatus.SetCaption("No Prescription Number Returned!");
        else if (rt::Val(reply.Record(1)) == -1) lblStatus.SetCaption(reply.Record(2));
        return false;
    }
    // When no answer came, the stop message tells whether the request was sent at all.
    lblStatus.SetCaption("No Prescription Number Returned!");
    TellSaveStopped(sent.sent ? kConnectionLostLead : kNoConnectionLead);
    return false;
}

void frmAddRx::PrescriptionSent() {
    lblStatus.SetCaption("RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
    // The printout shows the list as it was before this prescription.
    if (GetYesOrNo("Print this Prescription Request") == zor::vbYes) PrintPrescriptionRequest();
    // Marked as not loaded so that the reload reads the new prescription.
    gbRXArraysLoaded = kFalse;
    LoadPatientPrescriptions();
    // Not read for want of the server (said), the rows shown stay.
    if (gbRXArraysLoaded || !ServerNotReached()) ShowActivePrescriptions();
    // Save stays off until a drug is chosen again, so the same entry is not sent twice.
    cmdSave.SetEnabled(false);
    // The next prescription of this drug is a new one.
    intervened_.filed.standing.clear();
    cancelled_.clear();
}

namespace {

// A digit box's text as a whole number; texts too long for any supply
// count as too large rather than wrapping.
long long WholeNumberOf(const std::string &text) {
    // "12" gives 12 and "-3" gives 0. A text of twenty digits, or one that is not finite, gives
    // 10^15, which SupplyFitsRange refuses.
    const double v = rt::Val(text);
    if (!std::isfinite(v) || v > 1e15) return 1000000000000000LL;
    return v < 0 ? 0 : static_cast<long long>(std::llround(v));
}

// The largest whole supply (days supply x (refills + 1)) the expiration
// rule counts with.
constexpr long long kLargestSupply = 32767;

// Days from the issue date to the expiration: the whole supply, at least
// 184 days once there are refills, and a year and a day for 360.
long long ExpirationDays(long long days, long long refills) {
    // 30 days with 2 refills: whole 90 is under 181 and not the days alone, so 184. 30 days with 0
    // refills: 30. 90 days with 3 refills: 360, so 366. 100 days with 1 refill: 200.
    const long long whole = days * (refills + 1);
    if (whole < 181 && whole != days) return 184;
    if (whole == 360) return 366;
    return whole;
}

// Days from the issue date to the next possible fill.
long long NextFillDays(long long days) {
    // 30 days gives 20, and 5 days gives 1: the next fill is never on the issue date itself.
    return std::max(days - 10, 1LL);
}

std::string DaysAfter(double pickerDate, long long days) {
    // Counted from the picker's date. The result is empty when the date cannot be added.
    const auto date = rt::DateAdd("d", static_cast<int64_t>(days), rt::DateTime::FromSerial(pickerDate));
    return date ? VADT(rt::Format(*date, "mm/dd/yyyy")) : std::string();
}

} // namespace

bool frmAddRx::SupplyFitsRange() {
    const long long days = WholeNumberOf(txtDaysSupply.Text());
    const long long refills = WholeNumberOf(txtNoOfRefills.Text());
    // Each value is bounded before they are multiplied, so the product cannot overflow. 90 days
    // with 3 refills (360) passes; 365 days with 99 refills (36500) is refused.
    if (days <= kLargestSupply && refills <= kLargestSupply &&
        days * (refills + 1) <= kLargestSupply)
        return true;
    ErrMsg("The Days Supply Times (Refills + 1) Is Above " + std::to_string(kLargestSupply) +
           "!\r\nPlease Enter A Smaller Days Supply Or Fewer Refills.");
    FocusOn(txtDaysSupply);
    return false;
}

size_t frmAddRx::LoadedIndex() const {
    // Only an element every array the edit reads and writes holds.
    size_t held = gnRXCount > 0 ? static_cast<size_t>(gnRXCount) : 0;
    for (const auto *a : {&gaRXNumber, &gaRXIEN, &gaRXDrugName, &gaRXDrugIEN, &gaRXSig, &gaRXQty,
                          &gaRXIssueDate, &gaRXLastFill, &gaRXRefillsOrdered, &gaRXRefillsDone,
                          &gaRXRefillsLeft, &gaRXDaysSupply, &gaRXStatus})
        held = std::min(held, a->empty() ? size_t(0) : a->size() - 1);
    return nLoadedIndex <= held ? nLoadedIndex : 0;
}

namespace {

// Whether a number field holds the number typed.
bool SameNumber(const std::string &a, const std::string &b) {
    // Compared as numbers, so "030" and "30" match.
    return rt::Val(a) == rt::Val(b);
}

// The lead of a message about a filing that did not stand: the server's
// refusal after `refused`, or the lost connection.
std::string FilingLead(const std::string &error, const std::string &refused = "") {
    // An empty error or a no-reply error means the connection was lost. Otherwise the server's
    // text follows the refused prefix.
    return !error.empty() && !NoReplyError(error) ? refused + error : std::string(kConnectionLostLead);
}

} // namespace

// Called once a change has stood, either right after filing or when unsettled_ finds it later.
// With index 0 only the progress is recorded.
void frmAddRx::PrescriptionChanged(size_t i, const EditedValues &v) {
    editProgress_.prescription = true;
    if (i == 0) return;
    gaRXDrugName[i] = v.drug;
    gaRXDrugIEN[i] = v.drugIEN;
    gaRXSig[i] = v.sig;
    gaRXQty[i] = v.qty;
    gaRXIssueDate[i] = ConvertDT(v.issued, "mm/dd/yy");
    gaRXLastFill[i] = gaRXIssueDate[i];
    gaRXRefillsOrdered[i] = v.refills;
    const long long refills = WholeNumberOf(v.refills);
    const long long done = WholeNumberOf(gaRXRefillsDone[i]);
    // Refills ordered "5" with "2" done leave "3"; with "6" done, "0".
    gaRXRefillsLeft[i] = done >= refills ? "0" : std::to_string(refills - done);
    gaRXDaysSupply[i] = v.days;
}

// The filings run in order: the prescription, then its visit medication, then its visit. A step
// already recorded in editProgress_ is skipped, so Save again continues where the last one
// stopped.
bool frmAddRx::FileEditedPrescription() {
    bInteractionCheckOnly = false;
    // The chart reloads its list after any filing, failed or not.
    gbRXListUnchanged = kFalse;
    const size_t i = LoadedIndex();
    const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        TellSaveStopped("RX File Object Could Not Be Created!");
        return false;
    }
    vantor::IMFile &f = *file;
    // "0" when no row is loaded; the check below stops that case before anything is written.
    const std::string ien = i ? rt::NumberToText(rt::Val(gaRXIEN[i])) : std::string("0");
    f.put_File("PRESCRIPTION");
    f.put_IEN(ien);
    SetFields(f, {{"Issue Date", "1"},
                  {"Patient Status", "3"},
                  {"Provider", "4"},
                  {"Clinic", "5"},
                  {"Drug", "6"},
                  {"Qty", "7"},
                  {"Days Supply", "8"},
                  {"# Of Refills", "9"},
                  {"SIG", "10"},
                  {"Remarks", "12"},
                  {"Clerk", "16"},
                  {"Login Date", "21"},
                  {"Fill Date", "22"},
                  {"Dispensed Date", "25"},
                  {"Expiration Date", "26"},
                  {"Next Possible Fill", "102"},
                  {"Chronic Med", "9999999.02"},
                  {"Polvan Link", "9999999.11-P"}});
    // An entry that is not there opens as an empty set: nothing to edit.
    if (i == 0 || !OpenRecordSet(f) || Value(f, "IEN").empty()) {
        TellSaveStopped(NotOpenLead(f, "the prescription", "Unable To Open Prescription File!"));
        return false;
    }
    gsRXEntryQty = txtQty.Text();
    gsRXEntryDaysSupply = txtDaysSupply.Text();
    gsRXEntryRefills = txtNoOfRefills.Text();
    gsSIG = txtSIG.Text();
    gsRXEntryRemarks = RemarksLine(txtRemarks.Text());
    if (!editProgress_.prescription) {
        f.Edit();
        std::string status;
        const int chosen = cbStatus.ListIndex();
        if (chosen >= 0 && static_cast<size_t>(chosen) < gaRXPatientStatusList.size())
            status = GetPiece(gaRXPatientStatusList[static_cast<size_t>(chosen)], "^", 5);
        const std::pair<const char *, std::string> values[] = {
            {"Issue Date", gsRXEntryIssueDate}, {"Patient Status", status},
            {"Provider", gsRXProviderIEN},      {"Clinic", gsChosenLocationIEN},
            {"Drug", gsChosenDrugIEN},          {"Qty", gsRXEntryQty},
            {"Days Supply", gsRXEntryDaysSupply}, {"# Of Refills", gsRXEntryRefills},
            {"SIG", gsSIG},                     {"Remarks", gsRXEntryRemarks},
            {"Clerk", sClerkIEN},               {"Login Date", today},
            {"Fill Date", gsRXEntryIssueDate},  {"Dispensed Date", gsRXEntryIssueDate}};
        for (const auto &[field, value] : values)
            f.put_Value(field, "0", value);
        // Save refused a supply past the range before anything was filed.
        const long long days = WholeNumberOf(gsRXEntryDaysSupply);
        const long long refills = WholeNumberOf(gsRXEntryRefills);
        const double issued = dtpRXAddIssueDate.Value();
        // Both dates are counted from the picker's value: 30 days and 2 refills put the expiration
        // 184 days after the issue date.
        const std::string expires = DaysAfter(issued, ExpirationDays(days, refills));
        f.put_Value("Expiration Date", "0", expires);
        // Without refills, the next possible fill is not written.
        if (refills > 0) f.put_Value("Next Possible Fill", "0", DaysAfter(issued, NextFillDays(days)));
        f.put_Value("Chronic Med", "0", gsRXEntryChronic);
        const EditedValues v{gsChosenDrug, gsChosenDrugIEN, gsSIG,          gsRXEntryQty,
                             gsRXEntryDaysSupply, gsRXEntryRefills, gsRXEntryIssueDate, expires};
        std::string refused;
        const Landing landing = unsettled_.File({
            EditPart(EditStep::Prescription), v.sig, nullptr,
            [&] { return UpdateLanding(f, refused); },
            // The change read back: what the edit wrote stands, or not.
            [ien, v](const std::string &) {
                EntryQuery query;
                query.file = "PRESCRIPTION";
                query.ien = ien;
                query.fields = {{"ISSUED", "1"}, {"DRUG", "6"},  {"QTY", "7"},
                                {"DAYS", "8"},   {"REFILLS", "9"}, {"SIG", "10"}, {"EXPIRES", "26"}};
                const auto records = ReadEntries(query);
                if (!records) return Landing::Unknown;
                if (records->empty()) return Landing::NotFiled;
                const EntryValues &r = records->front();
                return InternalOf(r, "ISSUED") == v.issued && r.at("DRUG-P") == v.drugIEN &&
                               SameNumber(r.at("QTY"), v.qty) && SameNumber(r.at("DAYS"), v.days) &&
                               SameNumber(r.at("REFILLS"), v.refills) && r.at("SIG") == v.sig &&
                               InternalOf(r, "EXPIRES") == v.expires
                           ? Landing::Filed
                           : Landing::NotFiled;
            },
            [this, i, v] { PrescriptionChanged(i, v); }});
        if (landing != Landing::Filed) {
            CloseRecordSet(f);
            // The record set is closed before the message. The later steps are not tried.
            TellSaveStopped(FilingLead(refused));
            return false;
        }
        PrescriptionChanged(i, v);
    }
    // The visit medication the prescription names now.
    editLink_ = Value(f, "Polvan Link-P");
    CloseRecordSet(f);
    std::string lead;
    // Any failure of a later step comes back as the lead of the stop message.
    if (UpdateVisitMedication(editLink_, today, lead)) return true;
    TellSaveStopped(lead);
    return false;
}

// Writes the visit medication the prescription names and then stamps that medication's visit.
// Returns false with lead set when a step cannot be opened or does not stand.
bool frmAddRx::UpdateVisitMedication(const std::string &linkText, const std::string &today, std::string &lead) {
    // Only the visit medication the prescription names is written.
    const double link = rt::Val(linkText);
    // A link that is not a positive number leaves nothing to write, and that counts as success.
    if (!std::isfinite(link) || link <= 0) return true;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        lead = FileObjectFailed("V MEDICATION", true);
        return false;
    }
    vantor::IMFile &f = *file;
    // By this point the prescription step has stood, so every message from here starts by saying
    // so.
    const std::string failed = "The Prescription Was Filed, But ";
    const std::string medication = rt::NumberToText(link);
    f.put_File("V MEDICATION");
    f.put_IEN(medication);
    SetFields(f, {{"Drug", ".01"},
                  {"Visit IEN", ".03-P"},
                  {"SIG", ".05"},
                  {"Qty", ".06"},
                  {"Days", ".07"},
                  {"Provider", "1202"},
                  {"Order Date", "1211"}});
    if (!OpenRecordSet(f) || Value(f, "IEN").empty()) {
        lead = NotOpenLead(f, "the prescription's visit medication",
                           failed + "Its Visit Medication Could Not Be Opened!");
        return false;
    }
    const std::string visit = Value(f, "Visit IEN-P");
    const double visitIen = rt::Val(visit);
    // Set before any writing, so EntryParts lists the visit step only when there is a visit to
    // stamp.
    editHasVisit_ = !visit.empty() && rt::IsNumeric(visit) && std::isfinite(visitIen) && visitIen > 0;
    if (!editProgress_.medication) {
        f.Edit();
        const std::pair<const char *, const std::string *> values[] = {
            {"Drug", &gsChosenDrugIEN},  {"SIG", &gsSIG},
            {"Qty", &gsRXEntryQty},      {"Days", &gsRXEntryDaysSupply},
            {"Provider", &gsRXProviderIEN}, {"Order Date", &gsRXEntryIssueDate}};
        for (const auto &[field, value] : values)
            f.put_Value(field, "0", *value);
        std::string error;
        const Landing landing = unsettled_.File({
            EditPart(EditStep::Medication), gsSIG, nullptr,
            [&] { return UpdateLanding(f, error); },
            [medication, drug = gsChosenDrugIEN, sig = gsSIG, qty = gsRXEntryQty, days = gsRXEntryDaysSupply,
             ordered = gsRXEntryIssueDate](const std::string &) {
                EntryQuery query;
                query.file = "V MEDICATION";
                query.ien = medication;
                query.fields = {{"DRUG", ".01"}, {"SIG", ".05"}, {"QTY", ".06"}, {"DAYS", ".07"}, {"ORDERED", "1211"}};
                const auto records = ReadEntries(query);
                if (!records) return Landing::Unknown;
                if (records->empty()) return Landing::NotFiled;
                const EntryValues &r = records->front();
                return r.at("DRUG-P") == drug && r.at("SIG") == sig && SameNumber(r.at("QTY"), qty) &&
                               SameNumber(r.at("DAYS"), days) && InternalOf(r, "ORDERED") == ordered
                           ? Landing::Filed
                           : Landing::NotFiled;
            },
            [this] { editProgress_.medication = true; }});
        CloseRecordSet(f);
        if (landing != Landing::Filed) {
            lead = FilingLead(error, failed + "Its Visit Medication Could Not Be Updated: ");
            return false;
        }
        editProgress_.medication = true;
    } else {
        CloseRecordSet(f);
    }
    // The record set closed above is reused for the visit.
    if (!editHasVisit_ || editProgress_.visit) return true;
    const std::string visitNumber = rt::NumberToText(visitIen);
    f.put_File("VISIT");
    f.put_IEN(visitNumber);
    SetFields(f, {{"Date Last Modified", ".13"}, {"Last User", ".27"}});
    if (!OpenRecordSet(f) || Value(f, "IEN").empty()) {
        lead =
            NotOpenLead(f, "the prescription's visit", failed + "Its Visit Could Not Be Opened!");
        return false;
    }
    std::string duz;
    // Without a server object the last user is written empty.
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    f.Edit();
    f.put_Value("Date Last Modified", "0", today);
    f.put_Value("Last User", "0", duz);
    std::string error;
    const Landing landing = unsettled_.File({
        EditPart(EditStep::Visit), today, nullptr,
        [&] { return UpdateLanding(f, error); },
        [visitNumber, today, duz](const std::string &) {
            EntryQuery query;
            query.file = "VISIT";
            query.ien = visitNumber;
            query.fields = {{"MODIFIED", ".13"}, {"USER", ".27"}};
            const auto records = ReadEntries(query);
            if (!records) return Landing::Unknown;
            return !records->empty() && InternalOf(records->front(), "MODIFIED") == today &&
                           InternalOf(records->front(), "USER") == duz
                       ? Landing::Filed
                       : Landing::NotFiled;
        },
        [this] { editProgress_.visit = true; }});
    CloseRecordSet(f);
    if (landing == Landing::Filed) {
        editProgress_.visit = true;
        return true;
    }
    lead = FilingLead(error, failed + "Its Visit Could Not Be Stamped: ");
    return false;
}

// ---- The printed request ---------------------------------------------------

namespace {

// The columns of the list, their starts counted in widths of "X", and how
// many characters each keeps (0: all).
constexpr double kColumnSteps[] = {0, 10, 30, 25, 15, 6, 10, 12};
// Drug keeps 29 characters, SIG 24; 0 keeps the whole text.
constexpr size_t kColumnCuts[] = {9, 29, 24, 14, 0, 0, 0, 0};
const char *const kColumnCaptions[] = {"RX #", "Drug", "SIG", "Status",
                                       "Qty", "Issued", "Last Fill", "Refills"};

// Turns the steps into x positions through report::ColumnStarts, so the heading and the rows line
// up.
std::vector<double> RequestColumns() {
    return report::ColumnStarts(std::vector<double>(std::begin(kColumnSteps), std::end(kColumnSteps)));
}

void PrintCentred(double y, const std::string &text) {
    report::PrintAt(report::CentredX(text), y, text);
}

// Lines of text cut at carriage return plus line feed.
std::vector<std::string> CrLfLines(const std::string &text) {
    // "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a", ""}, and "" gives {""}: there is always at
    // least one line.
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t end = text.find("\r\n", at);
        // A substr length of npos takes the rest of the text.
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

} // namespace

void frmAddRx::PrintPrescriptionHeading() {
    zor::printer::PrinterObject &p = zor::printer::Printer();
    p.Print(" ");
    report::SetFont("Courier New", 8);
    report::PrintTopLine(p.Page());
    const double h = report::LineHeight();
    PrintCentred(h, "*** CONFIDENTIAL PATIENT INFORMATION ***");
    PrintCentred(2 * h, ServerFacility());
    PrintCentred(3 * h, "MEDICATION PRESCRIPTION");
    PrintCentred(4 * h, rt::Format(rt::Now(), "mm/dd/yyyy@hh:nn"));
    report::PrintPatientLine(6 * h);
    PrintCentred(8 * h, "Current ACTIVE and NON VERIFIED Medications");
    report::PrintRule(9 * h);
    const std::vector<double> x = RequestColumns();
    const double captionY = report::ToWhole(10 * h - h / 2);
    for (size_t c = 0; c < x.size(); ++c)
        report::PrintAt(x[c], captionY, kColumnCaptions[c]);
    report::PrintRule(11 * h);
}

void frmAddRx::PrintPrescriptionRequest() {
    report::ReportJob job("The prescription request");
    report::StartSummaryDocument();
    report::PageBreaker pages(report::SummaryLinesPerPage(), 12,
                              [this] { PrintPrescriptionHeading(); });
    PrintPrescriptionHeading();
    const std::vector<double> x = RequestColumns();
    zor::ListItemList &rows = lvOrdMedications.ListItems();
    // The rows are printed as the list shows them, in its current sort.
    for (int r = 1; r <= rows.Count(); ++r) {
        zor::ListItem &row = rows(r);
        for (int c = 0; c < 8; ++c) {
            std::string text = c == 0 ? row.Text() : row.SubItem(c);
            if (kColumnCuts[c]) text = text.substr(0, kColumnCuts[c]);
            report::PrintAt(x[size_t(c)], pages.Y(), text);
        }
        pages.RowDone();
    }

    // A comment left by a check of another drug (or of another window) is
    // not this request's.
    const bool comment = !gsInterventionComment.empty() && !gsChosenDrugIEN.empty() &&
                         sCheckedDrugIEN == gsChosenDrugIEN;
    // The block never runs off the page: when its last line (the signature)
    // would pass the page's lines, it starts on a page of its own.
    int n = pages.Line();
    // The signature line is the last line of the block: k + 8, which is n + 22 without a comment
    // and n + 30 with one, since k is then n + 22.
    const int blockLines = comment ? 30 : 22;
    if (n + blockLines > pages.LinesPerPage()) {
        report::PrintContinued((n + 1) * report::LineHeight());
        zor::printer::Printer().NewPage();
        PrintPrescriptionHeading();
        // The block starts on the new page's first row line.
        n = 12;
    }
    const double h = report::LineHeight();
    auto line = [h](int at, const std::string &text) { report::PrintAt(1, at * h, text); };
    report::PrintRule((n + 1) * h);
    line(n + 3, "Drug Requested:  " + gsChosenDrug);
    line(n + 5, "RX Number Chosen:  " + gsRXEntryNumber);
    line(n + 7, "SIG Entered:  " + txtSIG.Text());
    line(n + 9, "Expanded SIG Entered:  " + txtExpandSig.Text());
    line(n + 11, "Quantity Entered:  " + txtQty.Text());
    line(n + 12, "Days Supply:  " + txtDaysSupply.Text());
    int k = n + 14;
    if (comment) {
        const std::vector<std::string> c = CrLfLines("Intervention Comment:  " + gsInterventionComment);
        line(n + 13, c[0]);
        // Lines 2 and 3 (an empty line and the process) are left out.
        for (size_t l = 4; l <= 10; ++l)
            line(n + 14 + int(l) - 4, std::string(25, ' ') + (l <= c.size() ? c[l - 1] : ""));
        k = n + 22;
    }
    std::string status;
    const int chosen = cbStatus.ListIndex();
    if (chosen >= 0 && static_cast<size_t>(chosen) < gaRXPatientStatusList.size())
        status = GetPiece(gaRXPatientStatusList[static_cast<size_t>(chosen)], "^", 1);
    // Prints "N" for a chronic flag never set, as the filing would send.
    if (gsRXEntryChronic.empty()) gsRXEntryChronic = "N";
    line(k, "Patient Status Chosen:  " + status);
    line(k + 1, "Chronic Med:  " + gsRXEntryChronic);
    line(k + 2, "Clinic Chosen:  " + lblClinic.Caption());
    line(k + 3, "Clerk Chosen:  " + lblClerk.Caption());
    line(k + 4, "Remarks:  " + RemarksLine(txtRemarks.Text()));
    line(k + 8, "Ordering Provider Signature: " + std::string(49, '_') + "  (" +
                    lblProvider.Caption() + ")");
    job.Finish();
}

void ShowAddRx() {
    // The modal Show returns only after the window closes, and the window is destroyed when the
    // function returns.
    frmAddRx window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
