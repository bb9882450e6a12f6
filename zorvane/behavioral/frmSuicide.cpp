/*
 * Adds or edits one suicide form. ShowSuicide builds the window, gives it the provider preset,
 * clears the preset and shows the window modally; ConnectSuicide installs the openers other
 * windows call. Form_Load opens a record set of at most one entry on the suicide file, which is
 * the entry gsBHRecordIEN in edit mode, and takes the entry's own patient when it differs from the
 * current one. It then fills the coded combo boxes from the field definitions. LoadSuicideFields
 * copies the fields into string members, and LoadSuicideMultiples pushes those and the methods,
 * overdoses, substances and factors into the controls. If the file cannot be opened or the patient
 * check fails, the window unloads during the load with bClosedAtLoad set.
 */
#include "zorvane/behavioral/frmSuicide.h"
#include "zorvane/behavioral/frmDrugText.h"
#include "zorvane/behavioral/frmSui.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <tuple>

namespace zorvane {

// File-local names live in their own namespace: the unity build joins files.
namespace suicide_layout {

constexpr long kPromptColor = 0x000080; // dark red

// The index matches the check box index and the stored method number: a stored 7 checks
// "Overdose:", which enables the overdose list, and 8 goes with txtMethodOther.
const char *const kMethods[] = {"",        "Gunshot",         "Hanging", "Motor Vehicle", "Jumping",
                                "Stabbing/Laceration", "Carbon Monoxide", "Overdose:", "Other:", "Unknown"};
// Box i is checked by the i-th character of the use codes in LoadSuicideMultiples; box 2 enables
// the drug list.
const char *const kSubstances[] = {"", "None", "Alcohol and Other Drugs", "Unknown"};
// Entries 1 to 13 match chkConFact and the stored factor numbers; 13 goes with txtConFactOther.
const char *const kFactors[] = {"",
                                "Suicide of Friend or Relative",
                                "Death of Friend or Relative",
                                "Victim of Abuse (Current)",
                                "Victim of Abuse (Past)",
                                "Occupational/Educational Problem",
                                "History of Substance Abuse/Dependency",
                                "Divorce/Separation/Breakup",
                                "Financial Stress",
                                "History of Mental Illness",
                                "History of Physical Illness",
                                "Legal",
                                "Unknown",
                                "Other (describe):"};

} // namespace suicide_layout

// A function-local static, so the opener exists from its first use; it stays empty until
// ConnectSuicide assigns it.
std::function<std::string(const DrugTextRequest &)> &SuicideDrugTextOpener() {
    static std::function<std::string(const DrugTextRequest &)> opener;
    return opener;
}

SuicideFormPresets &SuicidePresets() {
    // Shared between callers; ShowSuicide reads it and then clears it.
    static SuicideFormPresets presets;
    return presets;
}

void ShowSuicide() {
    // The window lives on the stack only for the modal showing.
    frmSuicide window;
    SuicideFormPresets &presets = SuicidePresets();
    window.sCfrmPrimaryProvider = presets.sCfrmPrimaryProvider;
    window.sCfrmPrimaryProvider_IEN = presets.sCfrmPrimaryProvider_IEN;
    // Cleared so a later opening without a fresh preset starts without a provider; in add mode
    // LoadSuicideFields then takes the field's default provider.
    presets = {};
    window.Show(zor::vbModal);
}

void ConnectSuicide() {
    PatientOpeners().Suicide = ShowSuicide;
    SuicideDrugTextOpener() = ShowDrugText;
    // The list of every patient's forms, from the start-up and options windows.
    Openers().SuicideEntry = ShowSui;
}

frmSuicide::frmSuicide() : Form("frmSuicide") {
    SetCaption("Behavioral Health Suicide Data Add/Edit");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    KeyPreview = true;
    Move(0, 0, 9720, 8880);
    LayOut();
    LayOutPages();
    ConnectEvents();
}

frmSuicide::~frmSuicide() = default;

void frmSuicide::LayOut() {
    LayOutBHBanner(lblTitle, lblFacility, lblName, lblSex, lblDOB, lblAge, lblSSN, lblChartNo, 9360);

    // Each prompt is one member of the lblPrompt array at the index given; the pointer it returns
    // lets a caller bold it.
    auto prompt = [this](int index, zor::ControlHost &host, const char *caption, int left, int top, int width) {
        zor::Label &l = lblPrompt.Add(index, host, caption);
        l.Move(left, top, width, 255);
        l.SetForeColor(suicide_layout::kPromptColor);
        return &l;
    };
    auto chooser = [](zor::Label &value, zor::CommandButton &button, int left, int top, int width) {
        value.Move(left, top, width, 315);
        SetChosenValueLook(value);
        // The chooser button sits 30 to the right of its value label and 15 higher, so the two
        // line up.
        button.Move(left + width + 30, top - 15, 375, 345);
    };

    // Case, provider, date and community.
    prompt(0, *this, "Local Case Nbr", 120, 780, 1300);
    txtCaseNbr.Move(120, 1035, 1200, 315);
    // At most 8 characters for the local case number.
    txtCaseNbr.SetMaxLength(8);
    prompt(1, *this, "Provider", 1500, 780, 3000);
    chooser(lblPrimaryProvider, cmdPrimaryProvider, 1500, 1035, 2985);
    cmdPrimaryProvider.SetToolTipText("Choose the Provider");
    prompt(7, *this, "Date of Act", 5040, 780, 1400)->SetFontBold(true);
    dtpDate.Move(5040, 1035, 1335, 315);
    dtpDate.SetFormat(zor::dtpCustom);
    dtpDate.SetCustomFormat("MM/dd/yy");
    // Reached with the mouse only: the keyboard types into the box.
    dtpDate.SetTabStop(false);
    // Same place as the picker but 255 narrower, and in front of it, so the typed text covers the
    // picker except for its right edge.
    txtDate.Move(5040, 1035, 1080, 315);
    txtDate.SetForeColor(zor::vbBlue);
    txtDate.ZOrder(0);
    prompt(6, *this, "Community Where Act Occurred", 6540, 780, 2940);
    chooser(lblCommunityOfAct, cmdCommunityOfAct, 6540, 1035, 2535);
    cmdCommunityOfAct.SetToolTipText("Choose the Community Where the Act Occurred");

    // The patient's situation.
    Frame1.Move(120, 1500, 4620, 2220);
    prompt(2, Frame1, "Relationship Status", 120, 240, 2100);
    cboRelationship.Move(120, 495, 2100, 315);
    prompt(3, Frame1, "Employment Status", 2340, 240, 2160);
    cmbEmployed.Move(2340, 495, 2160, 315);
    prompt(4, Frame1, "Education", 120, 900, 2100);
    cboEducation.Move(120, 1155, 4380, 315);
    prompt(5, Frame1, "If less than 12 years, highest grade completed", 120, 1560, 4380);
    txtEducation.Move(120, 1815, 1200, 315);
    txtEducation.SetMaxLength(12);

    // The act.
    Frame3.Move(4860, 1500, 4620, 2220);
    prompt(8, Frame3, "Self Destructive Act", 120, 240, 2160);
    cboAct.Move(120, 495, 2160, 315);
    prompt(11, Frame3, "Lethality", 2400, 240, 2100);
    cbolLethality.Move(2400, 495, 2100, 315);
    prompt(9, Frame3, "Location of Act", 120, 900, 2160);
    cboActLocation.Move(120, 1155, 2160, 315);
    txtActLocation.Move(2400, 1155, 2100, 315);
    txtActLocation.SetMaxLength(40);
    prompt(10, Frame3, "Previous Attempts", 120, 1560, 2160);
    cboPreviousAttempts.Move(120, 1815, 2160, 315);

    // Disposition.
    prompt(12, *this, "Disposition", 120, 3840, 3000);
    chooser(lblDisposition, cmdDisposition, 120, 4095, 4185);
    cmdDisposition.SetToolTipText("Choose the Disposition");
    txtDisposition.Move(4860, 4095, 4620, 315);
    txtDisposition.SetMaxLength(40);

    SSTab1.Move(120, 4560, 9360, 3660);
    const char *captions[kPageCount] = {"Method", "Substance Use", "Contributing Factor(s)", " Narrative"};
    for (int i = 0; i < kPageCount; ++i) SSTab1.SetTabCaption(i, captions[i]);

    cmdSave.Move(6960, 8340, 1215, 375);
    cmdClose.Move(8265, 8340, 1215, 375);
    // Escape presses Close.
    cmdClose.SetCancel(true);
}

void frmSuicide::LayOutPages() {
    // Method: the methods in two columns, the overdose list at the right.
    zor::TabPage &method = SSTab1.Page(kPageMethod);
    // The first six in one column; "Overdose:", "Other:" with its text and
    // "Unknown" in the next.
    for (int i = 1; i <= 9; ++i) {
        // The first six go down column one from 540 in steps of 360. 7 and 8 start column two at
        // 540 and 900, and 9 skips a slot to land at 1620, leaving 1260 for txtMethodOther.
        zor::CheckBox &c = chkMethod.Add(i, method, suicide_layout::kMethods[i]);
        if (i <= 6)
            c.Move(240, 540 + (i - 1) * 360, 2040, 285);
        else
            c.Move(2400, 540 + (i - 7) * 360 + (i == 9 ? 360 : 0), 1800, 285);
    }
    txtMethodOther.Move(2400, 540 + 2 * 360 - 15, 1980, 315);
    txtMethodOther.SetMaxLength(40);
    // Each entry list fills its frame above its Add, Edit and Delete buttons.
    auto entryList = [](zor::Frame &frame, zor::ListView &list, zor::CommandButton &add, zor::CommandButton &edit,
                        zor::CommandButton &remove, int left, int width) {
        // Every list frame is 3060 high from top 420, with its list and the three buttons inset
        // inside it.
        frame.Move(left, 420, width, 3060);
        list.Move(120, 270, width - 240, 2190);
        add.Move(120, 2580, 1000, 360);
        edit.Move(1200, 2580, 1000, 360);
        remove.Move(2280, 2580, 1000, 360);
    };
    entryList(frOverdoseUsing, lvMethodOverdosed, cmdMethodAdd, cmdMethodEdit, cmdMethodDelete, 4500, 4680);

    // Substance use: the three choices, the substance list at the right.
    zor::TabPage &substance = SSTab1.Page(kPageSubstance);
    lblSubstances.Move(240, 540, 3000, 480);
    lblSubstances.SetWordWrap(true);
    // The three substance choices go down from 1080 in steps of 360.
    for (int i = 1; i <= 3; ++i)
        chkSubstance.Add(i, substance, suicide_layout::kSubstances[i]).Move(240, 1080 + (i - 1) * 360, 2880, 285);
    entryList(frDrugs, lvDrugsAbused, cmdDrugsAdd, cmdDrugsEdit, cmdDrugsDelete, 3300, 5880);

    // Contributing factors in three columns, "Other (describe):" over its text.
    zor::TabPage &factors = SSTab1.Page(kPageFactors);
    for (int i = 1; i <= 13; ++i) {
        zor::CheckBox &c = chkConFact.Add(i, factors, suicide_layout::kFactors[i]);
        // Five per column: i = 6 is column 1, row 0; i = 13 is column 2, row 2, with
        // txtConFactOther one row below it at 1620.
        const int column = (i - 1) / 5, row = (i - 1) % 5;
        const int left[] = {240, 3360, 6720};
        const int width[] = {3060, 3300, 2520};
        c.Move(left[column], 540 + row * 360, width[column], 285);
    }
    txtConFactOther.Move(6720, 540 + 3 * 360, 2520, 315);
    txtConFactOther.SetMaxLength(25);

    zor::TabPage &narrative = SSTab1.Page(kPageNarrative);
    // Index 13 continues the prompt array that LayOut filled from 0 to 12.
    zor::Label &l = lblPrompt.Add(13, narrative, "Other relevant information");
    l.Move(240, 480, 4000, 255);
    l.SetForeColor(suicide_layout::kPromptColor);
    txtDescription.Move(240, 765, 8880, 2700);
    txtDescription.SetScrollBars(2);
    txtDescription.SetFontName("Courier New");
    txtDescription.SetFontSize(9.75);
}

// ---- loading ---------------------------------------------------------------------------

void frmSuicide::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    gbDataChanged = kFalse;
    // bLoading stays true until Form_Activate clears it.
    bLoading = true;
    bClosedAtLoad = false;
    unsettled_.ShowsIn(chartplace::kSuicideForms);
    unsettled_.LockWhileKept(*this, {&cmdSave, &cmdClose});
    SetCaption(std::string("Behavioral Health Suicide Data ") + (gbEditMode ? "Edit" : "Add"));
    aTabStops = SaveTabStops(*this);
    ShowPatientBanner(*this);
    bBusy = true;
    SSTab1.SetTab(kPageMethod);
    bBusy = false;
    // Both entry lists get the same six columns: two visible columns 50 "X" widths wide and four
    // hidden at zero width, one of them captioned with the pointer name.
    SetListColumns(lvMethodOverdosed, "Method IEN");
    SetListColumns(lvDrugsAbused, "Drug IEN");

    // What the load could not read is said once.
    ReadsOfAction reads;
    // A missing facility code is only reported; the load goes on.
    if (!ReadFacilityCode()) Unread("the facility code");

    // A form that cannot be read cannot be filed: the window closes.
    if (!OpenSuicideFile() || (gbEditMode && !TakeEntryPatient())) {
        // Set before Unload, so it is already true while the unload runs.
        bClosedAtLoad = true;
        Unload();
        return;
    }
    // Save is enabled only once the file has been opened and the entry's patient taken.
    cmdSave.SetEnabled(true);

    const std::pair<zor::ComboBox *, const char *> combos[] = {
        {&cboEducation, "EDUCATION"}, {&cboPreviousAttempts, "PREVIOUS ATTEMPTS"},
        {&cboRelationship, "RELATIONSHIP STATUS"}, {&cmbEmployed, "EMPLOYED"},
        {&cboAct, "ACT"}, {&cboActLocation, "LOCATION OF ACT"}, {&cbolLethality, "sLethality"}};
    // Each box is cleared and refilled from its field's code definition, so a second load does not
    // duplicate entries.
    for (const auto &[combo, alias] : combos) {
        combo->Clear();
        FillComboFromCodes(*combo, FieldDef(alias), "");
    }
    LoadSuicideFields();
    LoadSuicideMultiples();
}

bool frmSuicide::ReadFacilityCode() {
    std::string division;
    // With no server object the division stays empty.
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    sFacilityCode = GetFieldByIEN("LOCATION", ".12", division);
    // Not read is not unknown: no case is numbered with it until it is read.
    if (sFacilityCode == "???" && ServerNotReached()) {
        // The placeholder is cleared and false is returned, so the load reports the code as
        // unread.
        sFacilityCode.clear();
        return false;
    }
    // A division without a code still numbers its cases.
    if (sFacilityCode.empty()) sFacilityCode = "???";
    return true;
}

std::string frmSuicide::FieldDef(const char *alias) const {
    std::string def;
    // Without an open file the definition comes back empty.
    if (oSuicideFile) oSuicideFile->get_FieldDef(alias, def);
    return def;
}

void frmSuicide::DefineSuicideFields(vantor::IMFile &file) {
    // The rest of the window reads its fields by the aliases given here, mapped to field numbers;
    // lethality, disposition and the multiples use "s" names.
    SetFields(file, {{"CASE NBR", ".01"},
                     {"LOCAL CASE NBR", ".02"},
                     {"PROVIDER", ".03"},
                     {"PATIENT", ".04"},
                     {"EMPLOYED", ".05"},
                     {"DATE OF ACT", ".06"},
                     {"ACT COMMUNITY", ".07"},
                     {"RELATIONSHIP STATUS", ".08"},
                     {"RELATION IF OTHER", ".09"},
                     {"EDUCATION", ".11"},
                     {"HIGHEST GRADE COMPLETED", ".12"},
                     {"ACT", ".13"},
                     {"PREVIOUS ATTEMPTS", ".14"},
                     {"LOCATION OF ACT", ".15"},
                     {"DATE CREATED", ".18"},
                     {"sLethality", ".24"},
                     {"sDisposition", ".25"},
                     {"sSubstanceUse", ".26"},
                     {"sMethod", "1101!.01"},
                     {"sMethodIfOther", "1101!.02"},
                     {"sMethodOverdosed", "1101!1101!.01"},
                     {"sMethodOverdosedText", "1101!1101!.02"},
                     {"sDrugsAbused", "1501!.01"},
                     {"sDrugsAbusedText", "1501!.02"},
                     {"sContributingFactors", "1301!.01"},
                     {"sContributingFactorOther", "1301!.02"},
                     {"sActLocOther", "1401"},
                     {"sDescription", "4100!.01"}});
}

bool frmSuicide::OpenSuicideFile() {
    oSuicideFile = NewRecordSet();
    if (!oSuicideFile) {
        // gsLastError carries the reason, and Form_Load unloads when false comes back.
        gsLastError = FileObjectFailed(kSuicideFile, false);
        return false;
    }
    vantor::IMFile &file = *oSuicideFile;
    file.put_File(kSuicideFile);
    // At most one entry is read.
    file.put_Max(1);
    if (gbEditMode)
        file.put_IEN(gsBHRecordIEN);
    else
        file.put_XRef("XYZ"); // a new form reads no entry
    file.put_FieldAttributes(kTrue);
    DefineSuicideFields(file);
    // An edited form may be another patient's: the banner reads that patient.
    if (gbEditMode)
        SetFields(file, {{"PatientSex", "F2:.04~\"0\":.02"},
                         {"PatientDOB", "F2:.04~\"0\":.03"},
                         {"PatientAge", "F2:.04~\"0\":.033"},
                         {"PatientSSN", "F2:.04~\"0\":.09"},
                         {"PatientWard", "F2:.04~\"0\":.1"},
                         {"PatientChartNo", "F9000001:.04~\"41\"~DUZ(2)~\"0\":4101!.02"}});
    // A failed open also records its reason in gsLastError.
    if (!OpenRecordSet(file)) {
        gsLastError = NotOpenReason(file, kSuicideFile, "the suicide form", false);
        return false;
    }
    int32_t count = 0;
    file.get_RecordCount(count);
    // In edit mode the entry must be found; in add mode a count of zero is expected.
    if (gbEditMode && count < 1) {
        gsLastError = FileNotOpen(file, false);
        return false;
    }
    // Starts as the current patient; TakeEntryPatient may replace it with the entry's own patient.
    sPatientIEN = gsPatientIEN;
    // The entries of the multiples the server holds: an entry found later
    // that is not among them was added since.
    for (const char *alias : {"sMethod", "sMethodOverdosed", "sDrugsAbused", "sContributingFactors"})
        aKnownEntries[alias] = EntryNumbers(file, alias);
    return true;
}

bool frmSuicide::TakeEntryPatient() {
    vantor::IMFile &file = *oSuicideFile;
    const std::string patient = FieldValue(file, "PATIENT-P");
    // With no patient on the entry, or the current patient, the banner from ShowPatientBanner
    // stays and nothing is checked.
    if (patient.empty() || patient == gsPatientIEN) return true;
    // Opened from the list of every patient's forms: the entry's patient
    // passes the check a chosen patient passes.
    sPatientIEN = patient;
    const std::string name = FieldValue(file, "PATIENT");
    const std::string dobInternal = FieldValue(file, "PatientDOB");
    // An empty internal birth date stays empty rather than being converted.
    const std::string dob = dobInternal.empty() ? "" : ConvertDT(dobInternal, "mm/dd/yyyy");
    const std::string age = PatientAgeText(FieldValue(file, "PatientAge"), dob, rt::Date());
    std::string chartIENS;
    file.get_IENS("PatientChartNo", chartIENS);
    // The chart number is read at the first "^"-piece of that alias's IENS.
    const std::string chartNo = FieldValue(file, "PatientChartNo", GetPiece(chartIENS, "^", 1));
    const std::string sex = FieldValue(file, "PatientSex"), ssn = FieldValue(file, "PatientSSN");
    ShowPatientBannerValues(*this, name, dob, age, chartNo, sex, ssn);
    // The access check runs only when gbPIMS53 is set; its false result makes Form_Load unload.
    if (!gbPIMS53) return true;
    return CheckPatientAccess(patient, name, dob, age, chartNo, sex, ssn, FieldValue(file, "PatientWard"),
                              "Patient selected in Zorvane for Suicide Form Entry");
}

void frmSuicide::SetListColumns(zor::ListView &list, const char *pointerCaption) {
    // Visible column widths are counted in widths of "X".
    const int x = TextWidth("X");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Add(-1, "", "ArrayIndex", 0);
    list.ColumnHeaders().Add(-1, "", "IEN", 0);
    list.ColumnHeaders().Add(-1, "", "", 50 * x);
    list.ColumnHeaders().Add(-1, "", "AED", 0);
    list.ColumnHeaders().Add(-1, "", pointerCaption, 0);
    list.ColumnHeaders().Add(-1, "", "", 50 * x);
    list.SetHideSelection(false);
    SetFullRowSelect(list);
}

void frmSuicide::LoadSuicideFields() {
    vantor::IMFile &file = *oSuicideFile;
    // Edit mode reads the stored values; add mode clears them and sets defaults.
    if (gbEditMode) {
        sLocalCaseNbr = FieldValue(file, "LOCAL CASE NBR");
        sCfrmPrimaryProvider = FieldValue(file, "PROVIDER");
        sCfrmPrimaryProvider_IEN = FieldValue(file, "PROVIDER-P");
        sEmployed = FieldValue(file, "EMPLOYED");
        sDateOfAct = ConvertDateText(FieldValue(file, "DATE OF ACT"), true);
        sCommunity = FieldValue(file, "ACT COMMUNITY");
        sCommunityIEN = FieldValue(file, "ACT COMMUNITY-P");
        sRelationship = FieldValue(file, "RELATIONSHIP STATUS");
        sEducation = FieldValue(file, "EDUCATION");
        sHighestGrade = FieldValue(file, "HIGHEST GRADE COMPLETED");
        sAct = FieldValue(file, "ACT");
        sPreviousAttempts = FieldValue(file, "PREVIOUS ATTEMPTS");
        sActLocation = FieldValue(file, "LOCATION OF ACT");
        sLethality = FieldValue(file, "sLethality");
        sDisposition = FieldValue(file, "sDisposition");
        sDispositionIEN = FieldValue(file, "sDisposition-P");
        sActLocOther = FieldValue(file, "sActLocOther");
        // The narrative is read for this record's entry number.
        sDescription = TextAt(file, "sDescription", FieldValue(file, "IEN"));
    } else {
        for (std::string *s : {&sLocalCaseNbr, &sEmployed, &sCommunity, &sCommunityIEN, &sRelationship,
                               &sEducation, &sHighestGrade, &sAct, &sPreviousAttempts, &sActLocation,
                               &sLethality, &sDisposition, &sDispositionIEN, &sActLocOther, &sDescription})
            s->clear();
        // A new form's date of act defaults to today as mm/dd/yy.
        sDateOfAct = rt::Format(rt::Date(), "mm/dd/yy");
        // A provider preset from ShowSuicide is kept; only without one is the PROVIDER field's
        // default taken, split at "^" into name and IEN, so "NAME^42" gives "NAME" and "42".
        if (sCfrmPrimaryProvider.empty()) {
            const std::string provider = GetDefaultProviderForField(FieldDef("PROVIDER"));
            sCfrmPrimaryProvider = GetPiece(provider, "^", 1);
            sCfrmPrimaryProvider_IEN = GetPiece(provider, "^", 2);
        }
    }
    // Reset in both modes before LoadSuicideMultiples refills them; each row array keeps an empty
    // placeholder at index 0.
    sMethodOther.clear();
    sFactorOther.clear();
    aOverdoseRows.assign(1, std::string());
    aSubstanceRows.assign(1, std::string());
    nOverdoseCount = nSubstanceCount = 0;
    for (auto &s : aMethodState) s = {};
    for (auto &s : aFactorState) s = {};
}

void frmSuicide::LoadRows(EntryList l, const char *alias, const char *textAlias) {
    vantor::IMFile &file = *oSuicideFile;
    // Cleared first so a reload does not duplicate the rows.
    l.list.ListItems().Clear();
    int32_t count = 0;
    file.get_ValueCount(alias, count);
    std::string iensList;
    file.get_IENS(alias, iensList);
    // The placeholder at index 0 makes rows[k] match the list item whose first text is k.
    l.rows.assign(1, std::string());
    for (int k = 1; k <= count; ++k) {
        // The k-th "^"-piece of the IENS list: with a count of 2 the pieces taken are 1 and 2.
        const std::string iens = GetPiece(iensList, "^", k);
        const std::string text = FieldValue(file, textAlias, iens);
        // Each loaded row's text is IENS, pointer, an empty piece, a space and the free text,
        // joined by "^"; the space matches the list's action column.
        l.rows.push_back(iens + "^" + FieldValue(file, std::string(alias) + "-P", iens) + "^^ ^" + text);
        zor::ListItem &row = l.list.ListItems().Add(-1, "", std::to_string(k));
        row.SetSubItem(kColIENS, iens);
        row.SetSubItem(kColName, FieldValue(file, alias, iens));
        row.SetSubItem(kColAction, " ");
        row.SetSubItem(kColText, text);
    }
    l.count = count;
    // A row is selected only when the list has rows.
    if (count > 0)
        if (zor::ListItem *row = l.list.CurrentItem()) row->SetSelected(true);
}

void frmSuicide::LoadSuicideMultiples() {
    vantor::IMFile &file = *oSuicideFile;
    txtCaseNbr.SetText(sLocalCaseNbr);
    lblCommunityOfAct.SetCaption(sCommunity);
    lblPrimaryProvider.SetCaption(sCfrmPrimaryProvider);
    lblDisposition.SetCaption(sDisposition);
    // The picker gets the date converted by ConvertDateText, and the text box gets it as stored.
    if (!sDateOfAct.empty()) {
        ShowDateInPicker(dtpDate, ConvertDateText(sDateOfAct, false));
        txtDate.SetText(sDateOfAct);
    }

    // Selecting raises each box's click, which opens or closes its text box.
    const std::tuple<zor::ComboBox *, const char *, std::string> combos[] = {
        {&cboEducation, "EDUCATION", sEducation},
        {&cboPreviousAttempts, "PREVIOUS ATTEMPTS", sPreviousAttempts},
        {&cboRelationship, "RELATIONSHIP STATUS", sRelationship},
        {&cboAct, "ACT", sAct},
        {&cboActLocation, "LOCATION OF ACT", sActLocation},
        {&cbolLethality, "sLethality", sLethality},
        {&cmbEmployed, "EMPLOYED", sEmployed}};
    // Each box is set from its stored code through its field definition.
    for (const auto &[combo, alias, code] : combos) SelectComboCode(*combo, FieldDef(alias), code);
    OpenIfOther(txtDisposition, sDisposition);
    txtEducation.SetText(sHighestGrade);
    txtActLocation.SetText(sActLocOther);

    // Methods.
    const std::string record = FieldValue(file, "IEN");
    int32_t count = 0;
    file.get_ValueCount("sMethod", count);
    std::string iensList;
    file.get_IENS("sMethod", iensList);
    for (int j = 1; j <= count; ++j) {
        const std::string iens = GetPiece(iensList, "^", j);
        const std::string value = FieldValue(file, "sMethod", iens);
        // A value that is not a method number 1 to 9, including text Val reads as 0, is skipped.
        const int n = int(rt::Val(value));
        if (n < 1 || n > 9) continue;
        // The state marks the method as stored and keeps its row text of IENS, value, an empty
        // piece and a space.
        aMethodState[n] = {"1", iens + "^" + value + "^^ "};
        chkMethod[n].SetValue(zor::vbChecked);
        // Only method 8 has its free text read from the same entry.
        if (n == 8) sMethodOther = FieldValue(file, "sMethodIfOther", iens);
    }
    txtMethodOther.SetText(sMethodOther);

    LoadRows(Overdoses(), "sMethodOverdosed", "sMethodOverdosedText");

    const std::string uses = "12U";
    const std::string use = FieldValue(file, "sSubstanceUse");
    // Box i is checked only when the stored value is one character equal to the i-th of "12U": a
    // stored "2" checks box 2, and any longer value leaves all three unchecked.
    for (int i = 1; i <= 3; ++i)
        chkSubstance[i].SetValue(use.size() == 1 && use[0] == uses[size_t(i - 1)] ? zor::vbChecked
                                                                                  : zor::vbUnchecked);

    LoadRows(Substances(), "sDrugsAbused", "sDrugsAbusedText");

    int32_t factors = 0;
    // Factors are read through a field set, and each entry's IENS is rebuilt as the record number,
    // ",", and the second ","-piece of the set's IENS.
    file.CreateFieldSet("sContributingFactors", factors);
    for (int l = 1; l <= factors; ++l) {
        std::string value, entryIENS;
        file.get_FieldSetVal(l, value);
        file.get_FieldSetIENs(l, entryIENS);
        const std::string iens = record + "," + GetPiece(entryIENS, ",", 2);
        const int n = int(rt::Val(value));
        // Values outside 1 to 13 are skipped.
        if (n < 1 || n > 13) continue;
        aFactorState[n] = {"1", iens + "^^^ "};
        chkConFact[n].SetValue(zor::vbChecked);
        if (n == 13) {
            sFactorOther = FieldValue(file, "sContributingFactorOther", iens);
            txtConFactOther.SetText(sFactorOther);
        }
    }
    txtDescription.SetText(sDescription);

    // The dependent controls follow the loaded checks: substance 2 enables the drug list, method 7
    // the overdose list, and method 8 and factor 13 give their text boxes the required look.
    EnableSubstanceList(chkSubstance[2].Value() == zor::vbChecked);
    EnableOverdoseList(chkMethod[7].Value() == zor::vbChecked);
    SetRequiredLook(txtMethodOther, chkMethod[8].Value() == zor::vbChecked ? kTrue : kFalse);
    SetRequiredLook(txtConFactOther, chkConFact[13].Value() == zor::vbChecked ? kTrue : kFalse);
}

// ---- lifecycle -------------------------------------------------------------------------

void frmSuicide::Form_Activate() { bLoading = false; }

void frmSuicide::Form_Resize() {
    SyncWindowState(*this);
    LimitMultiLineTextBoxWidth(*this);
}

void frmSuicide::Form_Unload(int & /*Cancel*/) {
    // The saved tab stops and the record set are released with the window.
    aTabStops.clear();
    oSuicideFile.reset();
}

} // namespace zorvane
