/*
 * Runs the Add or Modify Referral window and the namespace-level state that the referral dialogs
 * share with it. Form_Load creates four record sets and opens them in order (referral, diagnoses,
 * procedures, comments); the first one that fails closes the window, and if all open,
 * LoadReferralForm either sets add defaults or shows the current referral from the gsRef globals.
 * The buttons update those globals through look-ups, through frmPatType, and through the openers
 * registered in ReferralOpeners and ChartOpeners, and then refresh the labels. Every edit sets
 * bChanged, which drives the save prompt in Form_QueryUnload. Form_Unload closes and releases the
 * record sets.
 */
#include "zorvane/referral/frmSivra.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/referral/frmPatType.h"
#include "zorvane/referral/referralcomments.h"
#include "zorvane/referral/referralfiles.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/referral/referralletters.h"

namespace zorvane {

// ---- shared values ----------------------------------------------------------

int16_t gnRefTypeIndex = -1;
// Holds 0 for an inpatient and 1 for an outpatient referral; -1 means no patient type has been
// chosen.
int16_t gnRefPatTypeIndex = -1;
// Index 0 is unused, and entries 1 to 12 hold "FIELD^value" for the fields of
// ReferralDocumentFields, in that order.
std::vector<std::string> gaRefDocuments(13);
std::string gsRefExpAdmissionDate;
std::string gsRefTemplateName, gsRefTemplateIEN;
int16_t gnDxListMode = 0;
// Besides its other uses, ReferralLetter_Click uses this as the outcome of the save it runs: it is
// reset before RunSave and set to kTrue only when the save succeeds.
VBool gbDataChanged = kFalse;
std::string gsChosenCommunity;

// The order of these twelve names fixes the index of each document: docs[i] becomes
// gaRefDocuments[i + 1].
const std::vector<std::string> &ReferralDocumentFields() {
    static const std::vector<std::string> fields = {
        "POLVAN VISIT FORM", "SPECIALTY CLINIC NOTES", "PRENATAL RECORD(S)", "SIGNED TUBAL CONSENT",
        "FACE SHEET",        "HEALTH SUMMARY",         "MOST RECENT EKG",    "HISTORY AND PHYSICAL",
        "X-RAY / REPORT",    "X-RAY FILM",             "CONSULTATION REPORT", "MOST RECENT LAB REPORT"};
    return fields;
}

// A function-local static, so every caller registers and finds the same openers; each opener is
// tested for emptiness before it is called.
ReferralFormOpeners &ReferralOpeners() {
    static ReferralFormOpeners openers;
    return openers;
}

// Shown modally, so the window's record sets are closed and the window is gone by the time this
// returns.
void ShowSivra() {
    frmSivra window;
    window.Show(zor::vbModal);
}

namespace {

// The payor combo lists these in this order, and a new referral starts on index 0.
const char *const kPayorNames[] = {"QORVEL", "MEDICARE", "MEDICAID", "PRIVATE",
                               "PATIENT", "VA",       "OTHER",    "WORKMAN'S COMPENSATION"};

struct RefType {
    const char *caption;
    const char *refTo;
};
// Indexed by gnRefTypeIndex from 0 to 3: the caption of each radio button, and the caption that
// lblRefTo takes for that type.
const RefType kRefTypes[] = {
    {" DUNMO", "&6. Outside Vendor Referred To"},
    {" QORVEL", "&6. Qorvel Facility Referred To"},
    {"IN-House", "&6. In House Clinic Referred To"},
    {"Other", "&6. Outside Vendor Referred To"},
};

struct Lookup {
    std::string file = {}, xref = {}, columns = {}, valColumn = "0", ienColumn = "0", item = {}, screen = {};
};

// The chooser on one file, driven by its members; value and IEN are what
// it hands back (as given after Cancel, empty after Clear).
void RunLookup(const Lookup &l, std::string &value, std::string &ien) {
    // The default chooser is discarded both before and after, so each look-up starts on a fresh
    // form and none of its members carry over from an earlier one.
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = l.file;
    dlg.sXref = l.xref;
    dlg.sColumns = l.columns;
    dlg.nValColumn = l.valColumn;
    dlg.nIENColumn = l.ienColumn;
    dlg.sItem = l.item;
    dlg.sScreen = l.screen;
    // The chooser starts from the caller's value and IEN; after it closes, both are copied back
    // whatever the user did.
    dlg.sValue = value;
    dlg.sIEN = ien;
    dlg.Show(zor::vbModal);
    value = dlg.sValue;
    ien = dlg.sIEN;
    zor::DiscardDefaultForm<frmChoose>();
}

void SelectAll(zor::TextBox &box) {
    // Nothing happens when the library object is not available.
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

void NumbersOnly(zor::TextBox &box, int &keyAscii) {
    int16_t key = static_cast<int16_t>(keyAscii), result = 0;
    // The library may change or zero the key; without the library, the key goes through unchanged.
    if (auto lib = goLib.Get()) lib->NumberOnly(box.Text(), key, kFalse, result);
    keyAscii = key;
}

void UpperCaseLetters(int &keyAscii) {
    // Lower-case ASCII letters become upper case by subtracting 32; for example, 'b' (98) becomes
    // 'B' (66). Every other key is left as it is.
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 32;
}

// "mm/dd/yy" plus a number of days, as "m/d/yy"; "" when either is no date
// or number.
std::string DatePlusDays(const std::string &date, const std::string &days) {
    const auto start = rt::CDate(date);
    if (!start || !rt::IsNumeric(days)) return {};
    // The days are read with Val and added as whole days, so an admission date plus "5" gives the
    // date five days later; a result that cannot be formed gives "".
    const auto end = rt::DateAdd("d", static_cast<int64_t>(rt::Val(days)), *start);
    return end ? rt::Format(*end, "m/d/yy") : std::string();
}

} // namespace

// ---- the window -------------------------------------------------------------

// The record set keeps a record's own text under the record's number alone.
std::string RecordText(vantor::IMFile &file, const std::string &field, const std::string &ien) {
    // GetMultipleValues is tried first; only when it finds nothing for a non-empty IEN does the
    // code look for that IEN in the field's IENS list.
    std::string text = GetMultipleValues(file, field, ien);
    if (!text.empty() || ien.empty()) return text;
    std::string list;
    file.get_IENS(field, list);
    for (int i = 1; i <= GetNumOfPieces(list, "^"); ++i)
        if (GetPiece(list, "^", i) == ien) {
            text = FieldValue(file, field, ien);
            // A text found this way has its stored line separators turned into CR LF, so text
            // boxes show it as lines.
            return GetReplaceStr(text, gsLineSep, "\r\n");
        }
    return text;
}

frmSivra::frmSivra() : Form("frmSivra") {
    SetCaption("Qorvel Zorvane - Add Referral");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 11760, 8160);

    lblTitle.Move(120, 60, 5400, 375);
    lblTitle.SetFontSize(12);
    lblTitle.SetFontBold(true);
    lblFacility.Move(6120, 120, 5520, 255);
    lblFacility.SetAlignment(zor::vbRightJustify);
    lblName.Move(120, 480, 3000, 255);
    lblSex.Move(3180, 480, 900, 255);
    lblDOB.Move(4140, 480, 1500, 255);
    lblAge.Move(6060, 480, 1200, 255);
    lblSSN.Move(7320, 480, 1800, 255);
    lblChartNo.Move(9180, 480, 2460, 255);
    for (zor::Label *l : {&lblName, &lblSex, &lblDOB, &lblAge, &lblSSN, &lblChartNo})
        l->SetFontBold(true);

    // Left column: who refers, the categories, the type, the payor.
    // The boxes as wide as the longest names they show.
    const int captionW = 2400, boxX = 2520, boxW = 3000, dotsX = 5580;
    // The four look-up rows of the left column start here and step down 420 each, each with its
    // caption, a bordered label as the box, and a "..." button.
    int y = 900;
    struct Row {
        zor::Label &caption;
        zor::Label &box;
        zor::CommandButton &button;
    };
    for (Row r : {Row{Label2, lblProvider, cmdProvider}, Row{Label4, lblReqFacility, cmdFacility},
                  Row{Label8, lblICDCategory, cmdICD}, Row{Label10, lblCPTCategory, cmdCPT}}) {
        r.caption.Move(120, y + 30, captionW, 255);
        r.box.Move(boxX, y, boxW, 315);
        r.box.SetBorderStyle(1);
        r.button.Move(dotsX, y, 375, 315);
        y += 420;
    }
    frAddRefFrame.Move(120, y, 5835, 615);
    for (int i = 0; i < 4; ++i)
        rbRefType.Add(i, frAddRefFrame, kRefTypes[i].caption).Move(120 + i * 1320, 270, 1260, 255);
    y += 735;
    lblRefTo.Move(120, y + 30, captionW, 255);
    lblReferredTo.Move(boxX, y, boxW, 315);
    lblReferredTo.SetBorderStyle(1);
    cmdVendor.Move(dotsX, y, 375, 315);
    y += 420;
    lblRefToProv.Move(120, y + 30, captionW, 255);
    lblReferredToProv.Move(boxX, y, boxW, 315);
    lblReferredToProv.SetBorderStyle(1);
    cmdRefToProvider.Move(dotsX, y, 375, 315);
    // The referred-to provider row stays hidden until ShowReferredTo or Vendor_Click shows it for
    // a vendor type.
    for (zor::Control *c : std::initializer_list<zor::Control *>{&lblRefToProv, &lblReferredToProv,
                                                                 &cmdRefToProvider})
        c->SetVisible(false);
    y += 420;
    Label3.Move(120, y + 30, captionW, 255);
    cbPayor.Move(boxX, y, boxW + 435, 315);
    y += 480;
    frAddRefFrame3.Move(120, y, 5835, 1560);
    rbPatType.Add(0, frAddRefFrame3, "I&n Patient").Move(120, 300, 1380, 255);
    rbPatType.Add(1, frAddRefFrame3, "O&ut Patient").Move(1560, 300, 1380, 255);
    cmdPatType.Move(3060, 240, 2295, 375);
    lblVisit1.Move(120, 720, 1800, 255);
    lblVisit2.Move(1980, 720, 1200, 255);
    lblBegin1.Move(120, 990, 1800, 255);
    lblBegin2.Move(1980, 990, 1200, 255);
    lblEnd1.Move(120, 1260, 1800, 255);
    lblEnd2.Move(1980, 1260, 1200, 255);

    // Right column: date, priority, texts, the dialogs' buttons, findings.
    Label1.Move(6120, 930, 1200, 255);
    txtInitDate.Move(7320, 900, 1335, 315);
    cmdDate.Move(8700, 900, 375, 315);
    Label7.Move(9360, 930, 720, 255);
    txtPriority.Move(10140, 900, 495, 315);
    txtPriority.SetMaxLength(2);
    Label5.Move(6120, 1320, 3000, 255);
    txtPurpose.Move(6120, 1560, 5520, 690);
    Label12.Move(6120, 2340, 3000, 255);
    txtNotes.Move(6120, 2580, 5520, 690);
    for (zor::TextBox *t : {&txtPurpose, &txtNotes}) {
        t->SetMaxLength(80);
        t->SetScrollBars(2);
        t->SetFontName("Courier New");
        t->SetFontSize(9.75);
    }
    Label13.Move(6120, 3420, 3000, 255);
    txtWithinDays.Move(9180, 3390, 615, 315);
    txtWithinDays.SetMaxLength(3);
    cmdDx.Move(6120, 3840, 1215, 375);
    cmdPx.Move(7440, 3840, 1215, 375);
    cmdDRG.Move(8760, 3840, 1215, 375);
    cmdInclude.Move(6120, 4320, 1815, 375);
    ckAdditionalInfo.Move(8040, 4380, 2520, 255);

    frMedHXFindings.Move(6120, 4800, 5520, 2640);
    lvMedHXFindings.Move(120, 270, 5280, 1080);
    txtFindings.Move(120, 1440, 4530, 675);
    txtFindings.SetScrollBars(2);
    txtFindings.SetFontName("Courier New");
    txtFindings.SetFontSize(9.75);
    cmdOkFindings.Move(4740, 1440, 660, 315);
    cmdCancelFindings.Move(4740, 1800, 660, 315);
    cmdAddFindings.Move(120, 2205, 975, 315);
    cmdEditFindings.Move(1200, 2205, 975, 315);
    cmdDeleteFindings.Move(2280, 2205, 975, 315);
    // The findings entry's own OK and Cancel appear only while a line is being added or edited
    // (see SetFindingsPanelState).
    cmdOkFindings.SetVisible(false);
    cmdCancelFindings.SetVisible(false);

    cmdTemplate.Move(120, 7620, 2295, 375);
    cmdFaceSheet.Move(2520, 7620, 1215, 375);
    cmdReferralLetter.Move(3840, 7620, 1455, 375);
    cmdHealthSummary.Move(5400, 7620, 1455, 375);
    // These three buttons are never shown by the code here, so their handlers run only if
    // something else makes them visible.
    for (zor::CommandButton *b : {&cmdFaceSheet, &cmdReferralLetter, &cmdHealthSummary})
        b->SetVisible(false);
    cmdSave.Move(9060, 7620, 1215, 375);
    cmdExit.Move(10425, 7620, 1215, 375);

    // ---- events ----
    txtInitDate.GotFocus = [this] {
        Remember(txtInitDate);
        SelectAll(txtInitDate);
    };
    // Leaving the box rewrites its text through DT in the "mm/dd/yy" form.
    txtInitDate.LostFocus = [this] { txtInitDate.SetText(DT(txtInitDate.Text(), "mm/dd/yy")); };
    txtInitDate.KeyPress = [](int &key) { UpperCaseLetters(key); };
    txtPriority.GotFocus = [this] {
        Remember(txtPriority);
        SelectAll(txtPriority);
    };
    txtPriority.KeyPress = [this](int &key) { NumbersOnly(txtPriority, key); };
    txtWithinDays.GotFocus = [this] {
        Remember(txtWithinDays);
        SelectAll(txtWithinDays);
    };
    txtWithinDays.KeyPress = [this](int &key) {
        NumbersOnly(txtWithinDays, key);
        // NumbersOnly may already have rejected the key; only a digit that gets through is checked
        // against the limit.
        if (key < '0' || key > '9') return;
        // The number the field would hold with this digit in place of the
        // selection; no more than a year.
        std::string text = txtWithinDays.Text();
        // The selection is clamped to the text, so the replace below never runs past its end.
        const size_t at = std::min<size_t>(static_cast<size_t>(txtWithinDays.SelStart()), text.size());
        const size_t len = std::min<size_t>(static_cast<size_t>(txtWithinDays.SelLength()), text.size() - at);
        text.replace(at, len, 1, static_cast<char>(key));
        // For example, with "36" in the box and the caret at its end, typing 6 would give 366, so
        // the key is dropped; with "12" fully selected, typing 9 gives 9 and is kept.
        if (rt::Val(text) > 365) key = 0;
    };
    for (zor::TextBox *t : {&txtPurpose, &txtNotes, &txtFindings}) {
        t->GotFocus = [this, t] { Remember(*t); };
        t->KeyPress = [](int &key) { UpperCaseLetters(key); };
    }
    for (zor::TextBox *t : {&txtInitDate, &txtPriority, &txtPurpose, &txtNotes, &txtWithinDays, &txtFindings})
        t->Change = [this] { bChanged = true; };
    cbPayor.GotFocus = [this] { Remember(cbPayor); };

    for (int i = 0; i < 4; ++i)
        rbRefType[i].GotFocus = [this, i] { ChooseRefType(i); };
    for (int i = 0; i < 2; ++i)
        rbPatType[i].GotFocus = [this, i] { ChoosePatType(i); };
    cmdPatType.Click = [this] { PatType_Click(); };

    cmdProvider.Click = [this] {
        std::string def;
        // Without a referral record set, the chooser gets an empty field definition.
        if (oReferralFile) oReferralFile->get_FieldDef("REQUESTING PROVIDER", def);
        ChooseProviderToLabel(gsChosenProvider, gsChosenProviderIEN, def, lblProvider);
        bChanged = true;
    };
    cmdFacility.Click = [this] {
        ChooseInstitution(gsRefFromFacility, gsRefFromFacilityIEN);
        lblReqFacility.SetCaption(gsRefFromFacility);
        bChanged = true;
    };
    cmdICD.Click = [this] {
        ChooseICDCategory(gsRefICDCategory, gsRefICDCategoryIEN);
        lblICDCategory.SetCaption(gsRefICDCategory);
        bChanged = true;
    };
    cmdCPT.Click = [this] { CPT_Click(); };
    cmdVendor.Click = [this] { Vendor_Click(); };
    cmdRefToProvider.Click = [this] { RefToProvider_Click(); };
    cmdDRG.Click = [this] { DRG_Click(); };
    cmdDate.Click = [this] { Date_Click(); };
    // The list dialog reads its mode from gnDxListMode, which is set before the opener runs.
    cmdDx.Click = [this] { DxOrPx(7, cmdDx); };
    cmdPx.Click = [this] { DxOrPx(8, cmdPx); };
    cmdInclude.Click = [this] { Include_Click(); };
    ckAdditionalInfo.Click = [this] { AdditionalInfo_Click(); };
    cmdTemplate.Click = [this] {
        if (ReferralOpeners().Template) ReferralOpeners().Template(*this);
    };
    cmdFaceSheet.Click = [this] { FaceSheet_Click(); };
    cmdReferralLetter.Click = [this] { ReferralLetter_Click(); };
    cmdAddFindings.Click = [this] { AddFinding(); };
    cmdEditFindings.Click = [this] { EditFinding(); };
    lvMedHXFindings.DblClick = [this] { EditFinding(); };
    lvMedHXFindings.KeyPress = [this](int &key) {
        // Only Enter opens the selected line for editing; the key is then set to 0 so the list
        // does not handle it as well.
        if (key != 13) return;
        key = 0;
        EditFinding();
    };
    cmdOkFindings.Click = [this] { OkFinding(); };
    cmdCancelFindings.Click = [this] {
        SetFindingsPanelState(false);
        txtFindings.SetText("");
        (bEditingFinding ? cmdEditFindings : cmdAddFindings).SetFocus();
    };
    cmdDeleteFindings.Click = [this] { DeleteFinding(); };
    cmdSave.Click = [this] {
        if (!RunSave()) return;
        // bChanged is cleared before Unload, so Form_QueryUnload does not ask to save a referral
        // that has just been filed.
        bChanged = false;
        Unload();
    };
    cmdExit.Click = [this] { Unload(); };
}

frmSivra::~frmSivra() = default;

void frmSivra::Remember(zor::Control &field) {
    // Keeps a pointer to the control rather than a window handle; ReturnFocus goes back to it
    // after a dialog.
    nLastFocusHwnd = &field;
}

void frmSivra::ReturnFocus(zor::Control *fallback) {
    zor::Control *to = nLastFocusHwnd ? nLastFocusHwnd : fallback;
    // Focus goes to the last remembered field, or to the given fallback when none was remembered,
    // and only when that control can take the focus.
    if (to && to->CanFocus()) to->SetFocus();
}

// ---- loading ------------------------------------------------------------------

void frmSivra::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    bDcmtsRequested = false;
    // Referral mode 3 edits the current referral; any other mode adds a new one.
    gbEditMode = gnReferralMode == 3 ? kTrue : kFalse;
    ApplyKeysToControls(*this);
    unsettled.ShowsIn(chartplace::kReferrals);
    unsettled.LockWhileKept(*this, {&cmdSave, &cmdExit});

    oReferralFile = NewRecordSet();
    oDiagnosisFile = NewRecordSet();
    oProcedureFile = NewRecordSet();
    oCommentFile = NewRecordSet();

    lvMedHXFindings.ColumnHeaders().Clear();
    // Date and Findings are visible; the IEN, full text and modified flag are zero-width columns
    // that the findings code reads as subitems 2, 3 and 4.
    lvMedHXFindings.ColumnHeaders().Add(-1, "", "Date", 10 * TextWidth("X"));
    lvMedHXFindings.ColumnHeaders().Add(-1, "", "Findings", 38 * TextWidth("I"));
    for (const char *hidden : {"IEN", "Full Text", "Modified"})
        lvMedHXFindings.ColumnHeaders().Add(-1, "", hidden, 0);
    SetFullRowSelect(lvMedHXFindings);

    // With categories turned off, the ICD and CPT rows are greyed and their buttons disabled.
    if (!gbRefUseCategories) {
        for (zor::Label *l : {&Label8, &Label10})
            l->SetForeColor(zor::RGB(128, 128, 128));
        cmdICD.SetEnabled(false);
        cmdCPT.SetEnabled(false);
    }
    ShowPatientBanner(*this);

    // Any record set that does not open closes the window; only the
    // referral's own says so, and a server that could not be reached is
    // said as such.
    ReadsOfAction reads;
    // Each opening runs only if every one before it succeeded, so the first failure stops the
    // chain.
    bool opened = oReferralFile && OpenReferralFile(*oReferralFile, true);
    if (!oReferralFile)
        gsLastError = FileObjectFailed("SIVRA REFERRAL", false);
    else if (!opened && !ServerNotReached(*oReferralFile))
        ErrMsg(gsLastError);
    opened = opened && oDiagnosisFile && OpenDiagnosisFile(*oDiagnosisFile, true);
    opened = opened && oProcedureFile && OpenProcedureFile(*oProcedureFile, true);
    sCommentEntry.clear();
    opened = opened && oCommentFile && OpenReferralComments(*oCommentFile, sCommentEntry, true);
    if (!opened) {
        if (ServerNotReached()) Unread(gbEditMode ? "the referral" : "the referral form");
        // loadFailed_ makes Form_QueryUnload close the window without asking to save.
        loadFailed_ = true;
        Unload();
        return;
    }

    LoadReferralForm();
    LoadAdditionalInfoFlag();
    bChanged = false;
    gbDataChanged = kFalse;
}

std::string frmSivra::StoredValue(const std::string &field) const {
    // A new referral has nothing stored (the record set may stand on
    // another referral it fetched before AddNew).
    return gbEditMode && oReferralFile ? FieldValue(*oReferralFile, field) : std::string();
}

void frmSivra::LoadReferralForm() {
    // A new referral starts without categories, whatever an earlier
    // opening or the chart's reading of another referral left.
    if (!gbRefHasServiceCategories || !gbEditMode) gaRefServiceCategoryIENs.assign(2, std::string());
    gbRefHasServiceCategories = gbRefHasDiagnoses = gbRefHasProcedures = false;
    // Both arrays keep an empty element at index 0; entries are added from index 1.
    aStoredServiceCategories.assign(1, std::string());
    aDeletedCommentIENs.assign(1, std::string());

    gaRefDocuments.assign(13, std::string());
    const auto &docs = ReferralDocumentFields();
    for (size_t i = 0; i < docs.size(); ++i)
        gaRefDocuments[i + 1] = docs[i] + "^" + StoredValue(docs[i]);

    // A referral of an earlier opening leaves none of its choices here.
    gnRefTypeIndex = -1;
    gnRefPatTypeIndex = -1;
    gsRefExpAdmissionDate.clear();

    // Adding ends here with defaults; the stored referral, its misc documents and its comment
    // lines are read only when editing.
    if (!gbEditMode) {
        cmdTemplate.SetVisible(true);
        SetCaption("Qorvel Zorvane - Add Referral");
        lblTitle.SetCaption("Add Referral");
        SetAddDefaults();
        return;
    }
    cmdTemplate.SetVisible(false);
    SetCaption("Qorvel Zorvane - Modify Referral");
    lblTitle.SetCaption("Modify Referral #" + gsRefNumber);
    std::string facility;
    if (auto server = goServer.Get()) server->get_Facility(facility);
    lblFacility.SetCaption(facility);
    ShowCurrentReferral();
    // Include_Click reads sMiscDocs: any misc document text keeps the additional info box checked.
    sMiscDocs = RecordText(*oReferralFile, "MISC DOC", gsReferralIEN);

    lvMedHXFindings.ListItems().Clear();
    int16_t eof = 0;
    // Every comment record is visited until EOF, but only those with text become lines; a line
    // shows the date, the first 50 characters with line breaks turned into spaces, and keeps its
    // IEN and full text in the hidden columns.
    for (oCommentFile->get_EOF(eof); !eof; oCommentFile->get_EOF(eof)) {
        const std::string ien = FieldValue(*oCommentFile, "IEN");
        const std::string text = RecordText(*oCommentFile, "COMMENTS", ien);
        if (!text.empty()) {
            auto &row = lvMedHXFindings.ListItems().Add(
                -1, "", ConvertDateText(FieldValue(*oCommentFile, "DATE"), true));
            row.SetSubItem(1, GetReplaceStr(text, "\r\n", " ").substr(0, 50));
            row.SetSubItem(2, ien);
            row.SetSubItem(3, text);
        }
        oCommentFile->MoveNext();
    }
    // The first line is chosen, so that Edit and Delete act on it at once.
    if (zor::ListItem *row = lvMedHXFindings.CurrentItem()) row->SetSelected(true);
}

void frmSivra::SetAddDefaults() {
    std::string facility, division, duz;
    if (auto server = goServer.Get()) {
        server->get_Facility(facility);
        server->get_DUZ2(division);
        server->get_DUZ(duz);
    }
    lblFacility.SetCaption(facility);
    lblProvider.SetCaption(gsUserName);
    lblReqFacility.SetCaption(facility);
    gdPickedDate = rt::Date();
    txtInitDate.SetText(rt::Format(rt::Date(), "mm/dd/yy"));
    cbPayor.Clear();
    for (const char *p : kPayorNames)
        cbPayor.AddItem(p);
    cbPayor.SetListIndex(0);
    gsRefFromFacility = facility;
    gsRefFromFacilityIEN = division;
    gsChosenProvider = gsUserName;
    gsChosenProviderIEN = duz;
    // Every referred-to, category, DRG, patient-type and template value is cleared, so a new
    // referral takes nothing from one read before.
    for (std::string *s :
         {&gsRefICDCategory, &gsRefICDCategoryIEN, &gsRefDRG, &gsRefDRGIEN, &gsRefCPTCategory,
          &gsRefCPTCategoryIEN, &gsRefToFacility, &gsRefToFacilityIEN, &gsRefToClinic, &gsRefToClinicIEN,
          &gsRefVendor, &gsRefVendorIEN, &gsRefOtherProvider, &gsRefOtherProviderIEN, &gsRefVisits,
          &gsRefExpBeginDOS, &gsRefExpEndDOS, &gsRefExpAdmissionDate, &gsRefEstLOS, &gsRefTemplateName,
          &gsRefTemplateIEN})
        s->clear();
    // A new referral starts as an outpatient referral (index 1) of the first referral type, with
    // the patient-type labels hidden until data is entered.
    gnRefPatTypeIndex = 1;
    rbRefType[0].SetValue(true);
    rbPatType[1].SetValue(true);
    gnRefTypeIndex = 0;
    for (zor::Label *l : {&lblVisit1, &lblVisit2, &lblBegin1, &lblBegin2, &lblEnd1, &lblEnd2})
        l->SetVisible(false);
}

void frmSivra::ShowCurrentReferral() {
    int32_t count = 0;
    oReferralFile->CreateFieldSet("LOCAL SERVICE CATEGORY", count);
    // Filled from index 1, each entry as "category^iens" for the stored set's entry at that
    // position.
    aStoredServiceCategories.assign(static_cast<size_t>(count) + 1, std::string());
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        oReferralFile->get_FieldSetIENs(i, iens);
        aStoredServiceCategories[static_cast<size_t>(i)] =
            FieldValue(*oReferralFile, "LOCAL SERVICE CATEGORY-P", iens) + "^" + iens;
    }

    txtInitDate.SetText(gsRefDateInitiated);
    if (!gsRefDateInitiated.empty())
        if (auto d = rt::CDate(gsRefDateInitiated)) gdPickedDate = *d;
    txtPriority.SetText(gsPriority);
    txtPurpose.SetText(gsRefPurpose);
    txtNotes.SetText(gsRefSchedulerNotes);
    txtWithinDays.SetText(gsRefScheduleWithin);
    lblProvider.SetCaption(gsChosenProvider);
    lblReqFacility.SetCaption(gsRefFromFacility);
    if (gbRefUseCategories) {
        lblICDCategory.SetCaption(gsRefICDCategory);
        lblCPTCategory.SetCaption(gsRefCPTCategory);
    }

    cbPayor.Clear();
    for (const char *p : kPayorNames)
        cbPayor.AddItem(p);
    // No payor is selected unless the stored one is found; when the library is missing, found
    // stays -1 and the combo stays empty.
    cbPayor.SetListIndex(-1);
    if (!gsRefPrimaryPayor.empty()) {
        int16_t found = -1;
        if (auto lib = goLib.Get()) lib->InCombo(static_cast<int32_t>(cbPayor.hWnd()), gsRefPrimaryPayor, found);
        cbPayor.SetListIndex(found);
    }

    cmdPatType.SetEnabled(false);
    if (!gsRefPatientType.empty()) {
        // Any stored patient type other than "INPATIENT" is shown as an outpatient referral.
        gnRefPatTypeIndex = gsRefPatientType == "INPATIENT" ? 0 : 1;
        rbPatType[gnRefPatTypeIndex].SetValue(true);
        cmdPatType.SetEnabled(true);
        cmdPatType.SetCaption(std::string(gnRefPatTypeIndex == 0 ? "In" : "Out") + " Patient Data &Entry");
    }
    if (!gsRefType.empty()) {
        // "DUNMO" maps to 0, "OTHER" to 3 and "IN-HOUSE" to 2; any other stored type maps to 1.
        gnRefTypeIndex = gsRefType == "DUNMO"    ? 0
                         : gsRefType == "OTHER"    ? 3
                         : gsRefType == "IN-HOUSE" ? 2
                                                   : 1;
        rbRefType[gnRefTypeIndex].SetValue(true);
    }
    // An in-patient's admission date is its expected begin date.
    if (gnRefPatTypeIndex == 0) gsRefExpAdmissionDate = gsRefExpBeginDOS;
    ShowPatientTypeData();
    ShowReferredTo();
}

void frmSivra::LoadAdditionalInfoFlag() {
    // The guard keeps the Click raised by SetValue from running AdditionalInfo_Click and opening
    // the documents dialog.
    bIgnoreInfoClick = true;
    // Only a stored value that reads as 1 checks the box; empty or any other value leaves it
    // unchecked.
    ckAdditionalInfo.SetValue(rt::Val(StoredValue("SEND ADDITIONAL MED INFO")) == 1
                                  ? zor::vbChecked
                                  : zor::vbUnchecked);
    bIgnoreInfoClick = false;
}

// All six labels are hidden first, and only those whose values are set are shown again. For an
// inpatient with an admission date, the end label shows the admission date plus the length of stay
// in days, worked out by DatePlusDays.
void frmSivra::ShowPatientTypeData() {
    for (zor::Label *l : {&lblVisit1, &lblVisit2, &lblBegin1, &lblBegin2, &lblEnd1, &lblEnd2})
        l->SetVisible(false);
    if (gnRefPatTypeIndex == 1 && !gsRefVisits.empty()) {
        lblVisit1.SetCaption("# Of Visits");
        lblVisit2.SetCaption(gsRefVisits);
        lblVisit1.SetVisible(true);
        lblVisit2.SetVisible(true);
        if (!gsRefExpBeginDOS.empty()) {
            lblBegin2.SetCaption(gsRefExpBeginDOS);
            lblBegin1.SetVisible(true);
            lblBegin2.SetVisible(true);
        }
        if (!gsRefExpEndDOS.empty()) {
            lblEnd2.SetCaption(gsRefExpEndDOS);
            lblEnd1.SetVisible(true);
            lblEnd2.SetVisible(true);
        }
    } else if (gnRefPatTypeIndex == 0 && !gsRefEstLOS.empty()) {
        lblVisit1.SetCaption("Length Of Stay");
        lblVisit2.SetCaption(gsRefEstLOS);
        lblVisit1.SetVisible(true);
        lblVisit2.SetVisible(true);
        if (!gsRefExpAdmissionDate.empty()) {
            lblBegin2.SetCaption(gsRefExpAdmissionDate);
            lblEnd2.SetCaption(DatePlusDays(gsRefExpAdmissionDate, gsRefEstLOS));
            for (zor::Label *l : {&lblBegin1, &lblBegin2, &lblEnd1, &lblEnd2})
                l->SetVisible(true);
        }
    }
}

void frmSivra::ShowReferredToProvider(bool visible) {
    lblRefToProv.SetVisible(visible);
    lblReferredToProv.SetVisible(visible);
    cmdRefToProvider.SetVisible(visible);
}

void frmSivra::ShowReferredTo() {
    // With no type chosen (-1), or an index outside 0 to 3, the captions stay as they are.
    if (gnRefTypeIndex < 0 || gnRefTypeIndex > 3) return;
    lblRefTo.SetCaption(kRefTypes[gnRefTypeIndex].refTo);
    switch (gnRefTypeIndex) {
    case 1: lblReferredTo.SetCaption(gsRefToFacility); break;
    case 2: lblReferredTo.SetCaption(gsRefToClinic); break;
    // Types 0 and 3 show a vendor, so the referred-to provider row is shown with them.
    default:
        lblReferredTo.SetCaption(gsRefVendor);
        lblReferredToProv.SetCaption(gsRefOtherProvider);
        ShowReferredToProvider(true);
        break;
    }
}

// ---- types ----------------------------------------------------------------------

void frmSivra::ChooseRefType(int index) {
    rbRefType[index].SetValue(true);
    gnRefTypeIndex = static_cast<int16_t>(index);
    bChanged = true;
    // The provider row is hidden first; ShowReferredTo shows it again only for the vendor types.
    ShowReferredToProvider(false);
    ShowReferredTo();
}

void frmSivra::ChoosePatType(int index) {
    rbPatType[index].SetValue(true);
    gnRefPatTypeIndex = static_cast<int16_t>(index);
    cmdPatType.SetEnabled(true);
    cmdPatType.SetCaption(std::string(index == 0 ? "In" : "Out") + " Patient Data &Entry");
}

void frmSivra::PatType_Click() {
    {
        frmPatType dialog;
        dialog.Show(zor::vbModal);
    }
    // All six labels are made visible, and only the captions whose values are set are rewritten.
    for (zor::Label *l : {&lblVisit1, &lblVisit2, &lblBegin1, &lblBegin2, &lblEnd1, &lblEnd2})
        l->SetVisible(true);
    if (gnRefPatTypeIndex == 1 && !gsRefVisits.empty()) {
        lblVisit1.SetCaption("# Of Visits");
        lblVisit2.SetCaption(gsRefVisits);
        if (!gsRefExpBeginDOS.empty()) lblBegin2.SetCaption(gsRefExpBeginDOS);
        if (!gsRefExpEndDOS.empty()) lblEnd2.SetCaption(gsRefExpEndDOS);
    } else if (gnRefPatTypeIndex == 0 && !gsRefEstLOS.empty()) {
        lblVisit1.SetCaption("Length Of Stay");
        lblVisit2.SetCaption(gsRefEstLOS);
        if (!gsRefExpAdmissionDate.empty()) {
            lblBegin2.SetCaption(gsRefExpAdmissionDate);
            lblEnd2.SetCaption(DatePlusDays(gsRefExpAdmissionDate, gsRefEstLOS));
        }
    }
    bChanged = true;
}

// ---- look-ups ---------------------------------------------------------------------

void frmSivra::ChooseICDCategory(std::string &value, std::string &ien) {
    RunLookup({.file = "SIVRA ICD DIAGNOSTIC CATEGORY",
               .xref = "B",
               .columns = "ICD Category,.01,46|IEN,IEN,0",
               .item = "ICD Category"},
              value, ien);
}

void frmSivra::ChooseCPTCategory(std::string &value, std::string &ien) {
    RunLookup({.file = "SIVRA CPT PROCEDURE CATEGORY",
               .xref = "B",
               .columns = "CPT Category,.01,46|IEN,IEN,0",
               .item = "CPT Category"},
              value, ien);
}

void frmSivra::CPT_Click() {
    // gbDialogOK is reset first, so only a choice the chooser confirms can lead on to the service
    // category window.
    gbDialogOK = kFalse;
    ChooseCPTCategory(gsRefCPTCategory, gsRefCPTCategoryIEN);
    // The service category window opens only for a confirmed CPT choice, with a non-zero service
    // category rule and a registered opener.
    if (gbDialogOK && gnRefServiceCategoryRule != 0 && ReferralOpeners().ServiceCategory)
        ReferralOpeners().ServiceCategory();
    lblCPTCategory.SetCaption(gsRefCPTCategory);
    bChanged = true;
}

void frmSivra::ChooseVendor() {
    // The vendor chooser starts from "?" as the value and from the current vendor's IEN.
    std::string value = "?", ien = gsRefVendorIEN;
    RunLookup({.file = "VENDOR",
               .xref = "B,C",
               .columns = "NAME,.01,30|EIN,1101,10|IEN,IEN,0|INACTIVE,.05,0^"
                          "EIN,1101,10|NAME,.01,45|IEN,IEN,0|INACTIVE,.05,0",
               .valColumn = "1,2",
               .ienColumn = "3",
               .item = "Vendor",
               .screen = "WEXV(WEXFILE,.05)'=\"1\""},
              value, ien);
    // No vendor chosen is no vendor: its entry number goes with its name.
    if (value.empty()) ien.clear();
    gsRefVendor = value;
    gsRefVendorIEN = ien;
    lblReferredTo.SetCaption(gsRefVendor);
    // Clearing the vendor also clears the referred-to provider, which belongs with the vendor.
    if (gsRefVendor.empty()) {
        gsRefOtherProvider.clear();
        gsRefOtherProviderIEN.clear();
        lblReferredToProv.SetCaption("");
    }
}

void frmSivra::Vendor_Click() {
    // Focus goes back before the look-up, to the last remembered field or to this button.
    ReturnFocus(&cmdVendor);
    switch (gnRefTypeIndex) {
    case 0:
    case 3:
        ShowReferredToProvider(true);
        ChooseVendor();
        break;
    case 1:
        ChooseInstitution(gsRefToFacility, gsRefToFacilityIEN);
        lblReferredTo.SetCaption(gsRefToFacility);
        break;
    case 2:
        ChooseClinicStop(gsRefToClinic, gsRefToClinicIEN);
        lblReferredTo.SetCaption(gsRefToClinic);
        break;
    default: return; // no type chosen: nothing to look up
    }
    bChanged = true;
}

void frmSivra::RefToProvider_Click() {
    std::string value = "?", ien = gsRefOtherProviderIEN;
    RunLookup({.file = "SIVRA SPECIFIC PROVIDER",
               .xref = "B,C",
               .columns = "NAME,.01,30|MNEMONIC,1,8|IEN,IEN,0^MNEMONIC,1,8|NAME,.01,30|IEN,IEN,0",
               .valColumn = "1,2",
               .ienColumn = "3",
               .item = "Provider"},
              value, ien);
    if (value.empty()) ien.clear();
    gsRefOtherProvider = value;
    gsRefOtherProviderIEN = ien;
    lblReferredToProv.SetCaption(gsRefOtherProvider);
}

void frmSivra::DRG_Click() {
    std::string value = "?", ien = gsRefDRGIEN;
    RunLookup({.file = "DRG", .xref = "B", .columns = "NAME,.01,35|IEN,IEN,0", .item = "DRG"}, value, ien);
    // Unlike the vendor, an empty answer keeps the DRG chosen before.
    if (!value.empty()) {
        gsRefDRG = value;
        gsRefDRGIEN = ien;
    }
    bChanged = true;
}

// ---- dialogs ------------------------------------------------------------------------

void frmSivra::Date_Click() {
    // The picked date goes into the box in the "mm/dd/yyyy" form; on leaving the box, its
    // LostFocus handler turns it into "mm/dd/yy".
    PickDateIntoBox(txtInitDate, "mm/dd/yyyy");
    ReturnFocus(&cmdDate);
    bChanged = true;
}

void frmSivra::DxOrPx(int16_t mode, zor::Control &button) {
    gnDxListMode = mode;
    if (ReferralOpeners().ListDX) ReferralOpeners().ListDX();
    ReturnFocus(&button);
    bChanged = true;
}

void frmSivra::Include_Click() {
    if (ReferralOpeners().Documents) ReferralOpeners().Documents(*this);
    // Only a dialog that sets bDcmtsRequested counts as a change of the referral.
    if (bDcmtsRequested) bChanged = true;
    bool requested = false;
    // The box is checked when any of document entries 1 to 12 has "Y" as its second piece, or when
    // misc document text exists.
    for (size_t i = 1; i <= 12 && i < gaRefDocuments.size() && !requested; ++i)
        requested = GetPiece(gaRefDocuments[i], "^", 2) == "Y";
    // The guard's old value is restored rather than cleared, because AdditionalInfo_Click calls
    // this while it already holds the guard.
    const bool old = bIgnoreInfoClick;
    bIgnoreInfoClick = true;
    ckAdditionalInfo.SetValue(requested || !sMiscDocs.empty() ? zor::vbChecked : zor::vbUnchecked);
    bIgnoreInfoClick = old;
}

void frmSivra::AdditionalInfo_Click() {
    // Clicks raised by code under the guard, and a second click during the dialog, are ignored.
    if (bIgnoreInfoClick) return;
    bIgnoreInfoClick = true;
    ReturnFocus(&ckAdditionalInfo);
    Include_Click();
    bIgnoreInfoClick = false;
}

// ---- findings panel -----------------------------------------------------------------

bool frmSivra::IsFindingEntryOpen() {
    // Returns true, with a message and focus on the entry's OK, only while a findings entry is
    // open.
    if (!cmdOkFindings.Visible()) return false;
    ShowError("Click OK or Cancel to continue!", this);
    cmdOkFindings.SetFocus();
    return true;
}

void frmSivra::SetFindingsPanelState(bool entry) {
    // Edit and Delete are enabled only outside an entry and when the list has lines.
    const bool rows = lvMedHXFindings.ListItems().Count() > 0;
    lvMedHXFindings.SetEnabled(!entry);
    cmdAddFindings.SetEnabled(!entry);
    cmdEditFindings.SetEnabled(!entry && rows);
    cmdDeleteFindings.SetEnabled(!entry && rows);
    txtFindings.SetEnabled(entry);
    cmdOkFindings.SetVisible(entry);
    cmdCancelFindings.SetVisible(entry);
}

void frmSivra::AddFinding() {
    bEditingFinding = false;
    SetFindingsPanelState(true);
    txtFindings.SetFocus();
}

void frmSivra::EditFinding() {
    zor::ListItem *row = lvMedHXFindings.SelectedItem();
    if (!row) return;
    bEditingFinding = true;
    txtFindings.SetText(row->SubItem(3));
    SetFindingsPanelState(true);
    txtFindings.SetFocus();
}

void frmSivra::OkFinding() {
    if (!RequireFieldValue(frMedHXFindings.Caption(), "", txtFindings.Text())) return;
    // The row to edit is taken before the panel changes state; when adding, no row is taken and a
    // new line is made below.
    zor::ListItem *row = bEditingFinding ? lvMedHXFindings.SelectedItem() : nullptr;
    SetFindingsPanelState(false);
    bChanged = true;
    // Lines are dated in one fixed form, whatever the desktop's settings.
    const std::string today = rt::Format(rt::Date(), "mm/dd/yy");
    if (row)
        row->SetText(today);
    else
        row = &lvMedHXFindings.ListItems().Add(-1, "", today);
    row->SetSubItem(1, GetReplaceStr(txtFindings.Text(), "\r\n", " ").substr(0, 50));
    row->SetSubItem(3, TextBoxToText(txtFindings));
    // "Y" in the hidden modified column marks a new or edited line; a new line's IEN column stays
    // empty.
    row->SetSubItem(4, "Y");
    txtFindings.SetText("");
    SetFindingsPanelState(false);
    (bEditingFinding ? cmdEditFindings : cmdAddFindings).SetFocus();
}

void frmSivra::DeleteFinding() {
    cmdOkFindings.SetVisible(false);
    cmdCancelFindings.SetVisible(false);
    zor::ListItem *row = lvMedHXFindings.SelectedItem();
    if (lvMedHXFindings.ListItems().Count() == 0 || !row) return;
    // Only stored lines, those with an IEN, are recorded as deletions; a line never filed is
    // simply removed.
    if (!row->SubItem(2).empty()) {
        aDeletedCommentIENs.push_back(row->SubItem(2));
        // The texts array is sized to one less than the IENs array before the push, so both end
        // the same length and a deleted IEN and its text share an index.
        aDeletedCommentTexts.resize(aDeletedCommentIENs.size() - 1);
        aDeletedCommentTexts.push_back(row->SubItem(3));
        bChanged = true;
    }
    txtFindings.SetText("");
    lvMedHXFindings.ListItems().Remove(row->Index());
    // With lines left, the panel keeps its state; only an empty list disables Edit and Delete and
    // moves the focus to Add.
    if (lvMedHXFindings.ListItems().Count() > 0) return;
    SetFindingsPanelState(false);
    if (cmdDeleteFindings.Enabled())
        cmdDeleteFindings.SetFocus();
    else
        cmdAddFindings.SetFocus();
}

// ---- hidden buttons -----------------------------------------------------------------

void frmSivra::RequestFaceSheet() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer("ZOR GETFACEDATA^" + gsPatientIEN + "^");
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read && ServerNotReached()) {
        Unread("the patient's face sheet");
        return;
    }
    const std::string reply = read.value_or("");
    gsFaceSheetReply = reply;
    // The first record of the reply is its status: empty or 0 means no face data, and -1 carries
    // an error message in the second record, up to its separator.
    const std::string first = GetPiece(reply, gsRecordSep, 1);
    if (reply.empty() || rt::Val(first) == 0) {
        ErrMsg("No Face Data Returned!");
        return;
    }
    if (rt::Val(first) == -1) {
        ErrMsg(GetPiece(GetPiece(reply, gsRecordSep, 2), "\x04", 1));
        return;
    }
    if (ChartOpeners().DispRef) ChartOpeners().DispRef();
}

void frmSivra::FaceSheet_Click() {
    gnRefDisplayMode = 12;
    RequestFaceSheet();
    ReturnFocus(&cmdFaceSheet);
}

void frmSivra::PrintLetterWithDialog() {
    cdlPrint.SetCancelError(true);
    cdlPrint.SetFlags(1048580);
    // The letter is printed only when the print dialog is not cancelled.
    if (!cdlPrint.ShowPrinter()) return;
    // A letter that could not be read or printed has said why: it is not
    // complete.
    if (PrintReferralLetter()) InfoMsg("Referral Letter Printing Complete!");
}

void frmSivra::ReferralLetter_Click() {
    const bool adding = !gbEditMode;
    // A new referral, or one with unsaved edits, must be filed before its letter is printed; any
    // answer other than 6 returns without saving.
    if (adding || bChanged) {
        if (GetYesOrNo("Printing Referral Letter Requires Saving This Referral.\n\r\n\rContinue ?") != 6) {
            ReturnFocus(&cmdReferralLetter);
            return;
        }
        // gbDataChanged is used here as the save's outcome: reset, and set to kTrue only when
        // RunSave succeeds.
        gbDataChanged = kFalse;
        if (RunSave()) {
            bChanged = false;
            gbDataChanged = kTrue;
        }
        if (!gbDataChanged) {
            ReturnFocus(&cmdReferralLetter);
            return;
        }
    }
    gbDialogOK = kFalse;
    if (ChartOpeners().SivraLetter) ChartOpeners().SivraLetter();
    if (gbDialogOK) PrintLetterWithDialog();
    // After the letter, a referral added in this window closes it; a modified one keeps the window
    // open.
    if (adding) {
        Unload();
        return;
    }
    ReturnFocus(&cmdReferralLetter);
}

// ---- saving and closing -----------------------------------------------------------------

bool frmSivra::RunSave() {
    // With no Save opener registered, nothing is saved and the result is false.
    return ReferralOpeners().Save && ReferralOpeners().Save(*this);
}

void frmSivra::Form_QueryUnload(int &cancel, int) {
    // A window whose load failed, or with nothing changed, closes without asking.
    if (loadFailed_ || !bChanged) return;
    gbDataChanged = kTrue;
    // Any answer other than 6 closes the window without saving.
    if (GetYesOrNo("Data Changed. Save?") != 6) return;
    // Closes only once the referral is filed; otherwise the entries stay.
    if (RunSave())
        bChanged = false;
    else
        cancel = 1;
}

void frmSivra::Form_Unload(int &) {
    // Each record set is closed only if it reports being open, and is released in every case.
    for (auto *file : {&oReferralFile, &oDiagnosisFile, &oProcedureFile, &oCommentFile}) {
        if (*file) {
            int16_t open = 0;
            (*file)->get_IsFileOpen(open);
            if (open) {
                int16_t closed = 0;
                (*file)->CloseFile(closed);
            }
        }
        file->reset();
    }
    // The arrays go back to their empty 1-based form with only index 0, so nothing from this
    // referral reaches the next opening.
    aStoredServiceCategories.assign(1, std::string());
    aDeletedCommentIENs.assign(1, std::string());
    aDeletedCommentTexts.assign(1, std::string());
}

void frmSivra::Form_Resize() {
    SyncWindowState(*this);
}

} // namespace zorvane
