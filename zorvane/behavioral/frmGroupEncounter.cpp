/*
 * Runs one behavioral-health group encounter window: the constructor lays out the header, the
 * three tab pages and the Save/Close buttons, and wires their events. Form_Load reads the provider
 * field definition, builds the list columns and opens the visit record set. InitGroupEntry then
 * either reads a saved group (LoadGroupRecord, LoadGroupPatients, LoadVisitValues) or fills
 * defaults for a new one. Each patient row of lvPatEntry carries that patient's POVs, note,
 * comment and time in group in hidden subitems 6 to 9, which LoadEntryRow copies into the entry
 * controls. gsGroupEntryMode is read throughout; Form_Load turns "DUP" into "A" once the copy is
 * loaded, and Form_QueryUnload and Form_Unload handle unsaved or partly filed work and release the
 * record sets.
 */
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

// ViewOnly compares this with "R", InitGroupEntry and LoadGroupRecord branch on it, and Form_Load
// rewrites "DUP" to "A" after loading, so later code treats a copy as an add.
std::string gsGroupEntryMode;

namespace {

// The reason handed to CheckPatientAccess for each patient of a loaded group.
constexpr const char *kGroupAccessPurpose = "Patient selected in Zorvane for Group Entry";
// A one-character separator between the POV lines of one visit inside a patient row's subitem 6.
const std::string kGroupRowSep(1, '\x1e');

// The status that get_Value returns is dropped; the caller gets whatever the call left in a string
// that starts empty.
std::string GroupValue(vantor::IMFile &file, const std::string &alias, const std::string &iens) {
    std::string v;
    file.get_Value(alias, iens, v);
    return v;
}

// Calls the given IServer getter, such as &vantor::IServer::get_Facility, on the server only when
// goServer.Get yields one; otherwise the result is an empty string.
std::string GroupServerValue(long (vantor::IServer::*get)(std::string &)) {
    std::string v;
    if (auto server = goServer.Get()) ((*server).*get)(v);
    return v;
}

// The entry strings of every value of a multiple alias, in order.
std::vector<std::string> GroupFieldSet(vantor::IMFile &file, const std::string &alias) {
    std::vector<std::string> out;
    int32_t count = 0;
    // CreateFieldSet reports the entry count; entries are numbered from 1, so with a count of 0
    // the loop never runs and the result is empty.
    file.CreateFieldSet(alias, count);
    for (int32_t k = 1; k <= count; ++k) {
        std::string iens;
        file.get_FieldSetIENs(k, iens);
        out.push_back(iens);
    }
    return out;
}

// The entry of the code file whose code is exactly `code`: `field` of it
// and its IEN. Both empty when there is no such code, the IEN "XXXX" and
// the message as the value when the file cannot be read. A code that only
// begins with `code` ("80" for "8") is not taken.
void GroupExactCode(const std::string &file, const std::string &field, const std::string &code,
                    std::string &value, std::string &ien) {
    auto set = NewRecordSet();
    if (!set) {
        value = "Object Creation failed for Look Up!";
        ien = "XXXX";
        return;
    }
    set->put_File(file);
    set->put_XRef("B");
    // With the "B" cross-reference, the range from code to code + "~" covers every code that
    // begins with it: "8" to "8~" takes "8", "80" and "81", which is why the loop below compares
    // each code exactly.
    set->put_Start(code);
    set->put_Finish(code + "~");
    set->put_Max(10);
    set->put_Field("CODE", ".01");
    if (field != ".01") set->put_Field("VALUE", field);
    if (!OpenRecordSet(*set)) {
        // A server not reached is said as such, not as a file that failed.
        value = ServerNotReached(*set) ? std::string(kServerNotReached) : file + " Open failed on Look Up!";
        ien = "XXXX";
        return;
    }
    value.clear();
    ien.clear();
    ForEachRecord(*set, false, [&] {
        // The first exact match wins: once ien is set, every later row is skipped, so a duplicate
        // code never overwrites it.
        if (!ien.empty() || GroupValue(*set, "CODE", "0") != code) return;
        value = GroupValue(*set, field == ".01" ? "CODE" : "VALUE", "0");
        ien = GroupValue(*set, "IEN", "0");
    });
    CloseRecordSet(*set);
}

// Rows are cleared before the headers, then the columns are rebuilt in the given order; a width of
// 0 makes a column that holds data but is not seen.
void GroupColumns(zor::ListView &list, std::initializer_list<std::tuple<const char *, int, int>> columns) {
    auto &h = list.ColumnHeaders();
    list.ListItems().Clear();
    h.Clear();
    for (const auto &[caption, width, alignment] : columns) h.Add(-1, "", caption, width, alignment);
    list.SetView(zor::lvwReport);
    list.SetHideSelection(false);
    SetFullRowSelect(list);
}

} // namespace

// sGroupIEN must be set before Show because Form_Load reads it through InitGroupEntry; the window
// lives on the stack, so it is destroyed when the modal Show returns.
void ShowGroupEncounter(const std::string &groupIEN) {
    frmGroupEncounter window;
    window.sGroupIEN = groupIEN;
    window.Show(zor::vbModal);
}

frmGroupEncounter::frmGroupEncounter() : Form("frmGroupEncounter") {
    SetCaption("Group Encounter");
    StartUpPosition = zor::StartUpCenterScreen;
    KeyPreview = true;
    ShowInTaskbar = false;
    // Wide enough for the longest group name and program beside the
    // provider, date and time; high enough for values of two lines.
    Move(0, 0, 11820, 8880);

    lblTitle.Move(120, 60, 7200, 375);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, false});
    lblFacility.Move(7440, 120, 4140, 255);
    lblFacility.SetAlignment(zor::vbRightJustify);

    // Header: three rows of caption over value. The values below the first
    // row take two lines (the longest clinic, location and contact names).
    auto chosen = [](zor::Label &caption, zor::Label &value, zor::CommandButton &button, int left, int top,
                     int width, int height = 315) {
        caption.Move(left, top, width, 255);
        value.Move(left, top + 255, width - 405, height);
        button.Move(left + width - 375, top + 240, 375, 345);
        SetChosenValueLook(value);
    };
    // Height of the two-line value labels, against 315 for one line.
    constexpr int kTwoLines = 450;
    chosen(lblPrimaryProviderCaption, lblPrimaryProvider, cmdPrimaryProvider, 120, 480, 3600);
    lblEncounterDate.Move(3840, 480, 1260, 255);
    dtpEncounterDate.Move(3840, 735, 1260, 315);
    dtpEncounterDate.SetFormat(zor::dtpCustom);
    dtpEncounterDate.SetCustomFormat("MM/dd/yy");
    dtpEncounterDate.SetTabStop(false);
    // The text box lies over the date picker but is 975 wide against the picker's 1260, so the
    // picker's drop-down stays visible beside it; ZOrder(0) puts the box in front.
    txtEncounterDate.Move(3840, 735, 975, 315);
    txtEncounterDate.ZOrder(0);
    lblArrivalTime.Move(5220, 480, 960, 255);
    txtArrivalTime.Move(5220, 735, 900, 315);
    lblProgram.Move(6300, 480, 2520, 255);
    cmbProgram.Move(6300, 735, 2520, 315);
    lblName.Move(8940, 480, 2640, 255);
    txtName.Move(8940, 735, 2640, 315);
    txtName.SetMaxLength(30);

    chosen(lblClinicCaption, lblClinic, cmdClinic, 120, 1140, 3600, kTwoLines);
    chosen(lblLocationCaption, lblLocation, cmdLocation, 3840, 1140, 3600, kTwoLines);
    chosen(lblTypeofContactCaption, lblTypeofContact, cmdTypeOfContact, 7560, 1140, 4020, kTwoLines);
    chosen(lblCommunityCaption, lblCommunityOfService, cmdCommunityOfService, 120, 1935, 3600, kTwoLines);
    chosen(lblActivityCaption, lblActivity, cmdActivity, 3840, 1935, 3600, kTwoLines);
    lblActivityTime.Move(7560, 1935, 1380, 255);
    txtActivityTime.Move(7560, 2190, 900, 315);
    txtActivityTime.SetMaxLength(4);
    lblNbrServed.Move(9000, 1935, 1380, 255);
    txtNbrServed.Move(9000, 2190, 900, 315);
    // Number served is hidden but is still loaded into msNbrServed and shown into txtNbrServed.
    lblNbrServed.SetVisible(false);
    txtNbrServed.SetVisible(false);

    SSTab1.Move(120, 2790, 11460, 5040);
    SSTab1.SetTabCaption(0, "Group Data");
    SSTab1.SetTabCaption(1, "Patients");
    SSTab1.SetTabCaption(2, "Patient Data");

    // Page 0.
    frSecondaryProviders.Move(120, 480, 5280, 1920);
    lvSecondaryProviders.Move(120, 240, 4080, 1560);
    cmdAddSecondary.Move(4320, 240, 840, 375);
    cmdDeleteSecondary.Move(4320, 690, 840, 375);
    frAxis1.Move(5520, 480, 5400, 1920);
    lvAxis1.Move(120, 240, 4200, 1560);
    cmdAxis1Add.Move(4440, 240, 840, 375);
    cmdAxis1Edit.Move(4440, 690, 840, 375);
    cmdAxis1Delete.Move(4440, 1140, 840, 375);
    frSOAP.Move(120, 2460, 5280, 2400);
    txtSOAP.Move(120, 240, 5040, 2040);
    frCpt.Move(5520, 2460, 5400, 2400);
    lvCpt.Move(120, 240, 4200, 2040);
    cmdCptAdd.Move(4440, 240, 840, 375);
    cmdCptDelete.Move(4440, 690, 840, 375);

    // Page 1.
    frPatients.Move(120, 480, 10800, 4380);
    lvPatients.Move(120, 240, 9480, 3960);
    cmdAddPts.Move(9720, 240, 960, 375);
    cmdDeletePts.Move(9720, 690, 960, 375);

    // Page 2.
    frPatEntry.Move(120, 480, 4560, 4380);
    lvPatEntry.Move(120, 240, 4320, 3960);
    frPatAxis1.Move(4800, 480, 6120, 1560);
    lvPatAxis1.Move(120, 240, 4920, 1200);
    cmdPatAxis1Add.Move(5160, 240, 840, 345);
    cmdPatAxis1Edit.Move(5160, 630, 840, 345);
    cmdPatAxis1Delete.Move(5160, 1020, 840, 345);
    frPatSoap.Move(4800, 2100, 6120, 1320);
    txtPatSoap.Move(120, 240, 5880, 960);
    frComment.Move(4800, 3480, 3960, 1380);
    txtComment.Move(120, 240, 3720, 1020);
    lblTimeInGroup.Move(8880, 3540, 1200, 255);
    txtTimeInGroup.Move(8880, 3795, 780, 315);
    txtTimeInGroup.SetMaxLength(4);
    cmdOK.Move(8880, 4260, 930, 375);
    cmdCancel.Move(9900, 4260, 930, 375);
    // OK and Cancel stay hidden until a patient row is opened for entry through ShowEntryButtons.
    cmdOK.SetVisible(false);
    cmdCancel.SetVisible(false);

    for (zor::TextBox *box : {&txtSOAP, &txtPatSoap, &txtComment}) {
        box->SetScrollBars(2);
        box->SetFontName("Courier New");
        box->SetFontSize(9.75);
    }

    cmdSave.Move(9120, 7950, 1215, 375);
    cmdClose.Move(10380, 7950, 1215, 375);
    // Escape presses Close.
    cmdClose.SetCancel(true);

    // The date picker writes its date into the box, which the checks read.
    dtpEncounterDate.Change = [this] { txtEncounterDate.SetText(GetControlDate(dtpEncounterDate, true)); };
    dtpEncounterDate.LostFocus = [this] {
        // After using the picker, focus returns to the date box when the box can take it.
        if (txtEncounterDate.Visible() && txtEncounterDate.Enabled()) txtEncounterDate.SetFocus();
    };
    for (zor::TextBox *box : {&txtSOAP, &txtPatSoap, &txtComment}) {
        // While a note box has focus the tab stops are taken off; on leaving they are put back
        // from maTabStops, which Form_Load saved.
        box->GotFocus = [this] { ClearTabStops(*this); };
        box->LostFocus = [this] { RestoreTabStops(*this, maTabStops); };
    }

    cmdSave.Click = [this] { SaveGroupEncounter(); };
    cmdClose.Click = [this] { Unload(); };
    // Each header "..." button passes itself, so OnHeaderChooser can tell which value to choose.
    for (zor::CommandButton *b : {&cmdPrimaryProvider, &cmdClinic, &cmdLocation, &cmdTypeOfContact,
                                  &cmdCommunityOfService, &cmdActivity})
        b->Click = [this, b] { OnHeaderChooser(*b); };
    for (zor::CommandButton *b : {&cmdAddSecondary, &cmdDeleteSecondary, &cmdAxis1Add, &cmdAxis1Edit,
                                  &cmdAxis1Delete, &cmdCptAdd, &cmdCptDelete, &cmdAddPts, &cmdDeletePts,
                                  &cmdPatAxis1Add, &cmdPatAxis1Edit, &cmdPatAxis1Delete})
        b->Click = [this, b] { OnListButton(*b); };
    // mbBusy suppresses the tab handler while code changes the page itself, as Form_Activate does.
    SSTab1.TabClick = [this](int previous) {
        if (!mbBusy) OnTabClick(previous);
    };
    lvPatEntry.DblClick = [this] { OpenEntryRow(); };
    lvPatEntry.KeyPress = [this](int &keyAscii) {
        // Only Enter (13) opens the row; setting keyAscii to 0 keeps the key from reaching the
        // list.
        if (keyAscii != 13) return;
        keyAscii = 0;
        OpenEntryRow();
    };
    cmdOK.Click = [this] { OnPatientEntryOK(); };
    cmdCancel.Click = [this] { OnPatientEntryCancel(); };
    // The editing events are wired after the handlers above.
    WireEditing();
}

// Only "R" is view only; "A" and "DUP" are both editable.
bool frmGroupEncounter::ViewOnly() const { return gsGroupEntryMode == "R"; }

// ---- load -------------------------------------------------------------------------

void frmGroupEncounter::Form_Load() {
    SetFormWindowState(*this);
    gbDataChanged = kFalse;
    mbFirstActivate = true;
    mbGridPrepared = false;
    mbEntryPending = false;
    mbHeaderChanged = false;
    gbEditMode = kFalse;
    // The tab stops are captured before LockForViewOnly changes the controls, so restoring them
    // returns the original layout.
    maTabStops = SaveTabStops(*this);
    if (ViewOnly()) LockForViewOnly();
    // What a filing in doubt may have filed is not changed before a Save
    // settles it.
    muUnsettled.LockWhileKept(*this, {&cmdSave, &cmdClose});

    // The provider set is made only to read the definition of its .01 field into
    // msProviderFieldDef, which InitGroupEntry uses to find the default provider; it is released
    // at once.
    moProviderFile = NewRecordSet();
    if (moProviderFile) {
        moProviderFile->put_File(kProviderFile);
        moProviderFile->put_Max(1);
        moProviderFile->put_FieldAttributes(kTrue);
        moProviderFile->put_Field("sProvider", ".01");
        if (OpenFileByIEN(moProviderFile, "")) {
            moProviderFile->get_FieldDef("sProvider", msProviderFieldDef);
            CloseRecordSet(*moProviderFile);
        }
        moProviderFile.reset();
    }

    SetUpLists();

    moVisitFile = NewRecordSet();
    // Without the visit set nothing can be saved, so the window unloads with the reason in
    // gsLastError.
    if (!moVisitFile) {
        gsLastError = FileObjectFailed(kVisitFile, false);
        Unload();
        return;
    }
    // Patients can be removed only from a copy of a saved group.
    cmdDeletePts.SetEnabled(gsGroupEntryMode == "DUP");
    const double today = rt::Date().Serial();
    // The picker allows no date after today.
    dtpEncounterDate.SetMaxDate(today);
    dtpEncounterDate.SetValue(today);

    MapGroupVisitFields();
    std::string programDef;
    // The program definition is read only if moVisitFile is still held after MapGroupVisitFields.
    if (moVisitFile) moVisitFile->get_FieldDef("sProgram", programDef);
    cmbProgram.Clear();
    FillComboFromCodes(cmbProgram, programDef, msProgram);

    InitGroupEntry();
    // InitGroupEntry unloads the window when the group set cannot be made or opened; nothing more
    // may run then.
    if (!IsLoaded()) return;
    ShowGroupValues();
    lblFacility.SetCaption(GroupServerValue(&vantor::IServer::get_Facility));

    // The group set served only the load and is closed; a copy becomes "A" so that its Save files
    // a new group.
    if (gsGroupEntryMode == "R" || gsGroupEntryMode == "DUP") {
        if (moGroupFile) {
            CloseRecordSet(*moGroupFile);
            moGroupFile.reset();
        }
        if (gsGroupEntryMode == "DUP") gsGroupEntryMode = "A";
    }
}

void frmGroupEncounter::SetUpLists() {
    // Column widths are counted in character widths: x for text and nine for the digits of the
    // chart number.
    const int x = TextWidth("X"), nine = TextWidth("9");
    GroupColumns(lvAxis1, {{"Code", 6 * x, zor::lvwColumnLeft},
                           {"Narrative", 50 * x, zor::lvwColumnLeft},
                           {"Axis Code IEN", 0, zor::lvwColumnLeft},
                           {"AED", 0, zor::lvwColumnLeft}});
    lvPatAxis1.ListItems().Clear();
    // The patient POV list takes lvAxis1's columns, so POV text moves between the two lists with
    // the same layout.
    CopyColumnHeaders(lvAxis1, lvPatAxis1);
    lvPatAxis1.SetView(zor::lvwReport);
    lvPatAxis1.SetHideSelection(false);
    SetFullRowSelect(lvPatAxis1);
    GroupColumns(lvCpt, {{"ArrayIndex", 0, zor::lvwColumnLeft},
                         {"IEN", 0, zor::lvwColumnLeft},
                         {"Code", 6 * x, zor::lvwColumnLeft},
                         {"Narrative", 50 * x, zor::lvwColumnLeft},
                         {"AED", 0, zor::lvwColumnLeft},
                         {"CPT IEN", 0, zor::lvwColumnLeft}});
    GroupColumns(lvSecondaryProviders, {{"ArrayIndex", 0, zor::lvwColumnLeft},
                                        {"IEN", 0, zor::lvwColumnLeft},
                                        {"Name", 50 * x, zor::lvwColumnLeft},
                                        {"AED", 0, zor::lvwColumnLeft}});
    // Both patient lists share these six columns with the IEN in subitem 5; lvPatEntry gets four
    // more hidden columns, so subitems 6 to 9 hold POVs, note, comment and time in group.
    const std::initializer_list<std::tuple<const char *, int, int>> patientColumns = {
        {"Patient Name", 26 * x, zor::lvwColumnLeft}, {"Sex", 2 * x, zor::lvwColumnCenter},
        {"Age", 2 * x, zor::lvwColumnRight},          {"DOB", 6 * x, zor::lvwColumnCenter},
        {"Chart #", 5 * nine, zor::lvwColumnLeft},    {"IEN", 0, zor::lvwColumnLeft}};
    GroupColumns(lvPatients, patientColumns);
    GroupColumns(lvPatEntry, patientColumns);
    for (const char *hidden : {"Axis1", "Soap", "Comment", "Time in Group"})
        lvPatEntry.ColumnHeaders().Add(-1, "", hidden, 0);
}

void frmGroupEncounter::LockForViewOnly() {
    LockFormControls(*this);
    // Close is enabled again after the lock so the user can leave.
    cmdClose.SetEnabled(true);
}

// The look-ups of a new group's codes: false when the server could not be
// reached, and the save looks them up again.
bool frmGroupEncounter::ReadNoShowPOV() {
    std::string code;
    GroupExactCode("KELVO PROBLEM/DSM IV POV CODES", ".01", "8", code, msNoShowPOVIEN);
    // Only the "XXXX" failure together with a server not reached gives false; a code that simply
    // is not there leaves the IEN empty and gives true.
    return !(msNoShowPOVIEN == "XXXX" && ServerNotReached());
}

void frmGroupEncounter::ShowActivity() {
    // As much of the activity as the label holds.
    const int x = TextWidth("X");
    // For example, a label 3195 wide with an "X" 120 wide fits 26 characters; when the width of
    // "X" is 0, the whole text is kept.
    const size_t fits = x > 0 ? size_t(lblActivity.Width() / x) : msActivityText.size();
    lblActivity.SetCaption(msActivityText.substr(0, fits));
}

bool frmGroupEncounter::ReadDefaultActivity() {
    // The text comes from field .02 of activity code "91", and the IEN is stored for the save.
    GroupExactCode("KELVO ACTIVITY CODES", ".02", "91", msActivityText, msActivityIEN);
    return !(msActivityIEN == "XXXX" && ServerNotReached());
}

void frmGroupEncounter::InitGroupEntry() {
    msVisitType = "R";
    mnCPTCount = 0;
    // Element 0 is a placeholder; CPT entries start at index 1, matching the row numbers of lvCpt.
    maCPTs.assign(1, "");
    const bool adding = gsGroupEntryMode == "A" || gsGroupEntryMode == "DUP";
    if (adding) ReadNoShowPOV();
    if (gsGroupEntryMode == "R" || gsGroupEntryMode == "DUP") {
        moGroupFile = NewRecordSet();
        if (!moGroupFile) {
            gsLastError = FileObjectFailed(kGroupFile, false);
            Unload();
            return;
        }
        moGroupFile->put_File(kGroupFile);
        // Visit fields are mapped only for "R": a copy takes the group's data but not the values
        // of its visits.
        MapGroupFields(gsGroupEntryMode == "R", true, true);
        if (!OpenFileByIEN(moGroupFile, sGroupIEN)) {
            Unload();
            return;
        }
        LoadGroupRecord();
        return;
    }
    // A new group: the signed-on provider at the user's facility, activity 91.
    const std::string provider = GetDefaultProviderForField(msProviderFieldDef);
    // The default provider string is read as "name^IEN".
    msPrimaryProvider = GetPiece(provider, "^", 1);
    msPrimaryProviderIEN = GetPiece(provider, "^", 2);
    // The location is the signed-on user's facility: its name from get_Facility and its IEN from
    // get_DUZ2.
    msLocation = GroupServerValue(&vantor::IServer::get_Facility);
    msLocationIEN = GroupServerValue(&vantor::IServer::get_DUZ2);
    ReadDefaultActivity();
    msArrivalTime = "1200";
    msEncounterDate = rt::Format(rt::Date(), "mm/dd/yy");
    for (std::string *s : {&msActivityTime, &msClinic, &msClinicIEN, &msCommunity, &msCommunityIEN, &msNbrServed,
                           &msProgram, &msContactType, &msContactTypeIEN, &msGroupPOVs, &msGroupSOAP, &msGroupName})
        s->clear();
}

void frmGroupEncounter::LoadGroupRecord() {
    vantor::IMFile &g = *moGroupFile;
    std::string group;
    group = GroupValue(g, "IEN", "0");
    // When the record gives no IEN, the one the window was opened with is used as the key for the
    // entries below.
    if (group.empty()) group = sGroupIEN;
    auto at = [&](const std::string &alias, const std::string &iens = "0") { return GroupValue(g, alias, iens); };

    msPrimaryProvider.clear();
    msPrimaryProviderIEN.clear();
    msLocation = at("sGrpEncounterLocation");
    msLocationIEN = at("sGrpEncounterLocation-P");
    msActivityText = at("sGrpActivity");
    msActivityIEN = at("sGrpActivityCode-P");
    msActivityTime = at("sGrpActivityTime");
    // The internal date is preferred; the time part, such as "09:30", becomes the arrival time
    // "0930".
    const std::string when = at("sGroupDate-P").empty() ? at("sGroupDate") : at("sGroupDate-P");
    std::string time = GetPiece(ConvertDT(when, "mm/dd/yy@hh:nn"), "@", 2);
    msArrivalTime = GetTranslate(time, ":", "");
    msClinic = at("sGrpClinic");
    msClinicIEN = at("sGrpClinic-P");
    msCommunity = at("sGrpCommunityOfService");
    msCommunityIEN = at("sGrpCommunityOfService-P");
    msEncounterDate = ConvertDateText(when, true);
    msNbrServed = at("sGrpNumberServed");
    // The program's internal code is preferred to its external text, as SelectComboCode later
    // matches it.
    msProgram = at("sGrpProgram-P").empty() ? at("sGrpProgram") : at("sGrpProgram-P");
    msContactType = at("sGrpTypeOfContact");
    msContactTypeIEN = at("sGrpTypeOfContact-P");
    msGroupName = at("sGroupName");

    // Providers: the first "P" is the primary, every other one a secondary.
    mnSecondaryCount = 0;
    maSecondaryProviders.assign(1, "");
    lvSecondaryProviders.ListItems().Clear();
    for (const auto &iens : GroupFieldSet(g, "sGrpProvider")) {
        const std::string name = at("sGrpProvider", iens), ien = at("sGrpProvider-P", iens);
        std::string role = at("sGrpProvPrim/Secnd-P", iens);
        if (role.empty()) role = at("sGrpProvPrim/Secnd", iens);
        // Only the first primary is taken; a later "P" entry, or any entry once a primary is set,
        // is listed as a secondary.
        if (msPrimaryProviderIEN.empty() && msPrimaryProvider.empty() && (role == "P" || role == "PRIMARY")) {
            msPrimaryProvider = name;
            msPrimaryProviderIEN = ien;
            continue;
        }
        ++mnSecondaryCount;
        // Each secondary is stored as "+^IEN^name^A" from index 1, and its list row's text is that
        // index, so a row leads to its array entry.
        maSecondaryProviders.push_back("+^" + ien + "^" + name + "^A");
        zor::ListItem &row = lvSecondaryProviders.ListItems().Add(-1, "", std::to_string(mnSecondaryCount));
        row.SetSubItem(1, "+");
        row.SetSubItem(2, name);
        row.SetSubItem(3, "A");
    }

    // Topics.
    lvAxis1.ListItems().Clear();
    for (const auto &iens : GroupFieldSet(g, "sGrpPOV")) {
        const std::string code = at("sGrpPOV", iens), pov = at("sGrpPOV-P", iens);
        zor::ListItem &row = lvAxis1.ListItems().Add(-1, "", code);
        // The narrative is read under the key "group,POV IEN", not under the POV entry's own IENS.
        row.SetSubItem(1, at("sGrpPOVNarrative", group + "," + pov));
        row.SetSubItem(2, pov);
        row.SetSubItem(3, "A");
    }
    // The group POVs as text, for copying into each patient row's subitem 6.
    msGroupPOVs = ListItemsToText(lvAxis1);
    msGroupSOAP = GetMultipleValues(g, "sGrpSOAP", group);

    // Procedures.
    lvCpt.ListItems().Clear();
    const auto cpts = GroupFieldSet(g, "sGrpCPT");
    mnCPTCount = int(cpts.size());
    maCPTs.assign(1, "");
    for (size_t k = 0; k < cpts.size(); ++k) {
        const std::string code = at("sGrpCPT", cpts[k]), cpt = at("sGrpCPT-P", cpts[k]);
        const std::string narrative = at("sGrpCPTNarrative", group + "," + cpt);
        // CPT entries use the same "+^IEN^narrative^A" form, and the row text k + 1 matches the
        // array index, since element 0 is the placeholder.
        maCPTs.push_back("+^" + cpt + "^" + narrative + "^A");
        zor::ListItem &row = lvCpt.ListItems().Add(-1, "", std::to_string(k + 1));
        row.SetSubItem(1, "+");
        row.SetSubItem(2, code);
        row.SetSubItem(3, narrative);
        row.SetSubItem(4, "A");
    }

    LoadGroupPatients(group);
    // The entry grid starts with the same patients as the Patients page.
    CopyListItems(lvPatients, lvPatEntry);

    // A viewed group shows each patient's filed visit; a copy dates today and gives every row the
    // group's POVs, note and activity time with an empty comment.
    if (gsGroupEntryMode == "R") {
        LoadVisitValues(group);
    } else {
        msEncounterDate = rt::Format(rt::Date(), "mm/dd/yy");
        auto &rows = lvPatEntry.ListItems();
        for (int i = 1; i <= rows.Count(); ++i) {
            rows.Item(i).SetSubItem(6, msGroupPOVs);
            rows.Item(i).SetSubItem(7, msGroupSOAP);
            rows.Item(i).SetSubItem(8, "");
            rows.Item(i).SetSubItem(9, msActivityTime);
        }
    }
}

void frmGroupEncounter::LoadGroupPatients(const std::string &group) {
    vantor::IMFile &g = *moGroupFile;
    // The chart number is read under "group,patient,division", so it is the chart at the user's
    // division.
    const std::string division = GroupServerValue(&vantor::IServer::get_DUZ2);
    lvPatients.ListItems().Clear();
    for (const auto &iens : GroupFieldSet(g, "sGrpPatient")) {
        const std::string name = GroupValue(g, "sGrpPatient", iens);
        const std::string patient = GroupValue(g, "sGrpPatient-P", iens);
        const std::string key = group + "," + patient;
        auto at = [&](const char *alias) { return GroupValue(g, alias, key); };
        const std::string chart = GroupValue(g, "sGrpPatientChart", key + "," + division);
        const std::string dob = ConvertDateText(at("sGrpPatientDOB"), true);
        // When gbPIMS53 is set, a patient who fails the access check is left out of the lists, and
        // so out of a copy.
        if (gbPIMS53 &&
            !CheckPatientAccess(patient, name, dob, at("sGrpPatientAge"), chart, at("sGrpPatientSex"),
                                at("sGrpPatientSSN"), at("sGrpPatientWard"), kGroupAccessPurpose))
            continue;
        zor::ListItem &row = lvPatients.ListItems().Add(-1, "", name);
        // Only the first letter of the sex's first word is shown.
        row.SetSubItem(1, GetPiece(at("sGrpPatientSex"), " ", 1).substr(0, 1));
        row.SetSubItem(2, at("sGrpPatientAge"));
        row.SetSubItem(3, dob);
        row.SetSubItem(4, chart);
        row.SetSubItem(5, patient);
    }
}

// The values each patient's visit was filed with, matched to the patient's
// row by the visit's patient: a patient left out of the window shifts no
// other patient's values.
void frmGroupEncounter::LoadVisitValues(const std::string &group) {
    vantor::IMFile &g = *moGroupFile;
    // All visit POV entries are read once and filtered per visit below.
    const auto povs = GroupFieldSet(g, "sGrpVisPOV");
    auto &rows = lvPatEntry.ListItems();
    for (const auto &iens : GroupFieldSet(g, "sGrpVisit")) {
        const std::string visit = GroupValue(g, "sGrpVisit-P", iens);
        if (visit.empty()) continue;
        const std::string key = group + "," + visit;
        const std::string patient = GroupValue(g, "sGrpVisPatient-P", key);
        zor::ListItem *row = nullptr;
        // Matches the visit's patient against each row's IEN in subitem 5; a visit whose patient
        // has no row is skipped.
        for (int i = 1; i <= rows.Count() && !row; ++i)
            if (rows.Item(i).SubItem(5) == patient) row = &rows.Item(i);
        if (!row) continue;
        row->SetSubItem(7, GetMultipleValues(g, "sGrpVisSOAP", key));
        row->SetSubItem(8, GetMultipleValues(g, "sGrpVisComment", key));
        row->SetSubItem(9, GroupValue(g, "sGrpVisTimeInGroup", key));
        std::string text;
        for (const auto &pov : povs) {
            // Only POV entries whose first two comma pieces equal this "group,visit" key belong to
            // the visit.
            if (GetPiece(pov, ",", 1, 2) != key) continue;
            const std::string entry = GroupValue(g, "sGrpVisPOV-P", pov);
            const std::string line =
                GroupValue(g, "sGrpVisPOV", pov) + "^" + GroupValue(g, "sGrpVisPOVProvNarr", group + "," + entry);
            // Each line is "code^narrative", joined by the separator into the text that lvPatAxis1
            // is filled from.
            text += (text.empty() ? "" : kGroupRowSep) + line;
        }
        row->SetSubItem(6, text);
    }
}

void frmGroupEncounter::ShowGroupValues() {
    std::string programDef;
    if (moVisitFile) moVisitFile->get_FieldDef("sProgram", programDef);
    // Picks the combo entry whose code matches msProgram under the program field's definition.
    SelectComboCode(cmbProgram, programDef, msProgram);
    txtEncounterDate.SetText(msEncounterDate);
    txtActivityTime.SetText(msActivityTime);
    txtArrivalTime.SetText(msArrivalTime);
    txtNbrServed.SetText(msNbrServed);
    ShowActivity();
    lblClinic.SetCaption(msClinic);
    lblCommunityOfService.SetCaption(msCommunity);
    lblLocation.SetCaption(msLocation);
    lblPrimaryProvider.SetCaption(msPrimaryProvider);
    txtName.SetText(msGroupName);
    lblTypeofContact.SetCaption(msContactType);
    txtSOAP.SetText(msGroupSOAP);
}

// ---- the patient entry grid ---------------------------------------------------------

void frmGroupEncounter::LoadEntryRow() {
    zor::ListItem *row = lvPatEntry.SelectedItem();
    if (!row) return;
    // The open row's index and patient are kept for OK and Cancel; gsPatientIEN is a shared global
    // set here.
    mnEntryRow = row->Index();
    gsPatientIEN = row->SubItem(5);
    msEntryPOVs = row->SubItem(6);
    txtPatSoap.SetText(row->SubItem(7));
    txtComment.SetText(row->SubItem(8));
    txtTimeInGroup.SetText(row->SubItem(9));
    // The patient POV list is rebuilt from the row's text in subitem 6.
    TextToListItems(lvPatAxis1, msEntryPOVs);
}

void frmGroupEncounter::EnablePatientEntry(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{&frPatAxis1, &lvPatAxis1, &frPatSoap, &txtPatSoap,
                                                                 &frComment, &txtComment, &lblTimeInGroup,
                                                                 &txtTimeInGroup})
        c->SetEnabled(enabled);
}

void frmGroupEncounter::ShowEntryButtons(bool visible) {
    // In view only the buttons stay hidden, so no row can be accepted.
    if (ViewOnly()) return;
    cmdOK.SetVisible(visible);
    cmdCancel.SetVisible(visible);
}

void frmGroupEncounter::ClearPatientEntry() {
    lvPatAxis1.ListItems().Clear();
    txtPatSoap.SetText("");
    txtComment.SetText("");
    txtTimeInGroup.SetText("");
}

void frmGroupEncounter::ApplyGroupDataToPatients() {
    // Every row's POVs, note and time are overwritten with the group's, while each comment in
    // subitem 8 is kept.
    mbGridPrepared = true;
    msGroupPOVs = ListItemsToText(lvAxis1);
    const std::string note = TextBoxToText(txtSOAP);
    auto &rows = lvPatEntry.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        rows.Item(i).SetSubItem(6, msGroupPOVs);
        rows.Item(i).SetSubItem(7, note);
        rows.Item(i).SetSubItem(9, msActivityTime);
    }
}

void frmGroupEncounter::ChooseGroupPOVs(zor::ListView &list, const std::string &mruLocation, bool patientCentric) {
    std::string value, ien, items, columns = "1,2,3,A^2,1,3,A";
    int16_t check = 2;
    // value, ien, items, columns and check are all locals, so anything the chooser changes that
    // outlives the call goes through `list`.
    ChoosePOVCodes(value, ien, items, "", list, columns, check, mruLocation, patientCentric ? kTrue : kFalse);
}

void frmGroupEncounter::OpenEntryRow() {
    if (!lvPatEntry.SelectedItem()) return;
    EnablePatientEntry(true);
    ShowEntryButtons(true);
    LoadEntryRow();
    if (ViewOnly()) EnablePatientEntry(true);
}

// ---- life cycle --------------------------------------------------------------------

void frmGroupEncounter::Form_Activate() {
    // Runs once: the first activation shows page 0 with the entry controls off, under mbBusy so
    // the tab handler does not run.
    if (!mbFirstActivate) return;
    mbBusy = true;
    SSTab1.SetTab(0);
    EnablePatientEntry(false);
    mbBusy = false;
    mbFirstActivate = false;
}

void frmGroupEncounter::Form_Resize() { SyncWindowState(*this); }

void frmGroupEncounter::Form_KeyDown(int &KeyCode, int Shift) {
    if (KeyCode != zor::vbKeyT || !(Shift & zor::vbCtrlMask)) return;
    // Ctrl+T moves to the next page and Ctrl+Shift+T passes Shift as true; KeyCode 0 keeps the key
    // from the focused control.
    NextTabPage(SSTab1, (Shift & zor::vbShiftMask) != 0);
    KeyCode = 0;
}

void frmGroupEncounter::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // No question is asked when viewing, when gbDataChanged is set, or when the visit set was
    // never made.
    if (ViewOnly() || gbDataChanged || !moVisitFile) return;
    // The user may be asked to save, with SaveGroupEncounter as the save; an answer that keeps the
    // window open cancels the close.
    if (!MayCloseAfterSaveQuestion([this] { return SaveGroupEncounter(); })) {
        Cancel = 1;
        return;
    }
    if (gbDataChanged) return;
    // With a filing in doubt the server is asked first, and the user may
    // stay; the whole save is said in that one message.
    if (muUnsettled.Pending()) {
        // With filings in doubt, the server is asked about them through UnfinishedFiling, and the
        // user may choose to stay.
        if (!muUnsettled.MayClose([this] { return UnfinishedFiling(); })) Cancel = 1;
        return;
    }
    // Closed unsaved after a save that stopped part way: what is on the
    // server stays there, and the user is told what it is.
    TellPartlyFiled("The group was not saved.", UnfinishedFiling(), "Group Encounter");
}

void frmGroupEncounter::Form_Unload(int & /*Cancel*/) {
    maTabStops.clear();
    // The arrays go back to only their index-0 placeholder so that index 1 stays the first entry.
    maSecondaryProviders.assign(1, "");
    maCPTs.assign(1, "");
    mnSecondaryCount = 0;
    mnCPTCount = 0;
    // Each record set is closed only if it is open, then released, whether or not it was open.
    for (auto *file : {&moGroupFile, &moVisitFile, &moProviderFile}) {
        if (*file) {
            CloseIfOpen(**file);
        }
        file->reset();
    }
    sGroupIEN.clear();
}

} // namespace zorvane
