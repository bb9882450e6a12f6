/*
 * Builds the behavioral-health visit window, reads one visit into it and shows the pages its visit
 * type calls for. The constructor lays out the header and the ten pages, then wires their
 * handlers. Form_Load resets the window's flags and makes the eight record sets. It then calls
 * MapVisitFields to open the visit, its staging and its intake document, ShowVisitRecord to copy
 * the record into the working strings, FillCodeCombos, and SetUpForVisitType to open the
 * providers, problems and procedures and fill the controls. Each of these steps reads state the
 * step before it set: sVisitTypeCode, the open visit set, and the working codes. The record sets
 * stay open until ReleaseRecordSets runs in the destructor.
 */
#include "zorvane/behavioral/frmVisitReg.h"

#include <algorithm>

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/chart/visitdetails.h"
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
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"

namespace zorvane {

namespace {

// One visit type: the code FindVisitType matches, the caption's type name, and the SSTab1 page
// indices the type shows.
struct VisitType {
    const char *code;
    const char *caption;
    std::vector<int> pages;
};

// The pages every visit type shows, then each type's own.
const std::vector<VisitType> &VisitTypes() {
    using P = frmVisitReg;
    // Built once, on the first call, and returned by reference, so the pointers FindVisitType
    // hands out stay valid for the rest of the program.
    static const std::vector<VisitType> types = {
        {"R", "Regular", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageCDStaging,
                          P::kPageWellness}},
        {"B", "Brief", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity}},
        {"C", "Info/Contact", {P::kPagePOV, P::kPageSOAP, P::kPageActivity}},
        {"N", "No show", {P::kPagePOV, P::kPageSOAP, P::kPageActivity}},
        {"I", "Intake", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageCDStaging,
                         P::kPageWellness, P::kPageIntake}},
        {"A", "Alcohol/Substance Abuse", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity,
                                          P::kPageCDStaging, P::kPageCDData, P::kPageWellness}},
        {"S", "SAN (New)", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageSanNew}},
        {"U", "SAN (Followup)", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity,
                                 P::kPageSanFollowUp}},
    };
    return types;
}

// Linear search by exact string compare; an unknown or empty code matches no entry and gives
// nullptr.
const VisitType *FindVisitType(const std::string &code) {
    for (const VisitType &t : VisitTypes())
        if (code == t.code) return &t;
    return nullptr;
}

} // namespace

std::string frmVisitReg::VisitTypeCaption(const std::string &code) {
    const VisitType *t = FindVisitType(code);
    // An unknown code gives an empty name, so SetUpForVisitType's caption then reads "Behavioral
    // Health - Add  Visit" with two spaces.
    return t ? t->caption : "";
}

std::vector<int> frmVisitReg::VisitTypePages(const std::string &code) {
    const VisitType *t = FindVisitType(code);
    // An unknown code falls back to the four pages that every type shares; this is the same set
    // the Brief type lists.
    return t ? t->pages : std::vector<int>{kPagePOV, kPageSOAP, kPageRxNotes, kPageActivity};
}

void ShowVisitReg() {
    // The window is a local object, so it is destroyed when this returns, and its destructor then
    // closes any record sets still held.
    frmVisitReg window;
    window.Show(zor::vbModal);
}

// Makes ShowVisitReg the opener that PatientOpeners() calls for a visit.
void ConnectVisitReg() { PatientOpeners().VisitReg = ShowVisitReg; }

// Layout runs before the Wire and Connect calls, so every control exists by the time its handlers
// are attached.
frmVisitReg::frmVisitReg() : Form("frmVisitReg") {
    SetCaption("Visit Data Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    KeyPreview = true;
    Move(0, 0, 12135, 10515);

    LayOutHeader();
    SSTab1.Move(120, 2340, 11895, 7080);
    // Indexed by the Page enum: the order here must follow kPagePOV through kPageIntake.
    const char *captions[kPageCount] = {"POV",     "CC/SOAP",   "Rx Notes", "Activity", "CD STG",
                                        "CD Data", "SAN (New)", "SAN (F/U)", "Wellness", "Intake"};
    for (int i = 0; i < kPageCount; ++i) SSTab1.SetTabCaption(i, captions[i]);
    LayOutPOVPage();
    LayOutSOAPPage();
    LayOutRxNotesPage();
    LayOutActivityPage();
    LayOutStagingPage();
    LayOutCDDataPage();
    LayOutSanPages();
    LayOutWellnessPage();
    LayOutIntakePage();
    WireLookups();
    WireLists();
    WireEducation();
    WireHealthFactors();
    WireScreenings();

    cmdSave.Move(9360, 9540, 1215, 375);
    cmdClose.Move(10680, 9540, 1215, 375);
    // As the Cancel button, Close is also the Escape key's button; both unload the window without
    // saving.
    cmdClose.SetCancel(true);
    cmdClose.Click = [this] { Unload(); };
    cmdSave.Click = [this] { SaveVisit(); };
    ConnectNavigation();
}

// Also covers a window closed during its load, whose sets may be only partly made; null ones are
// skipped.
frmVisitReg::~frmVisitReg() { ReleaseRecordSets(); }

// Empty for a new visit, and also when the visit set was never made.
std::string frmVisitReg::VisitIEN() const { return oVisitFile ? FieldValue(*oVisitFile, "IEN") : ""; }

// Each width is a letter count times the width of "X". For example, {"Code", 8} with an "X" 120
// wide gives a column 960 wide; a count of 0 gives a zero-width, hidden column.
void frmVisitReg::SetReportColumns(zor::ListView &list,
                                   std::initializer_list<std::pair<const char *, int>> columns) {
    const int x = TextWidth("X");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    for (const auto &[caption, letters] : columns) list.ColumnHeaders().Add(-1, "", caption, letters * x);
    list.SetView(zor::lvwReport);
    list.SetHideSelection(false);
    SetFullRowSelect(list);
}

// The list's records are counted from 1. Index 0 is an empty placeholder added on the first call,
// so the first record's row text is "1", the next "2", and so on. Sub-items fill columns 1, 2 and
// onward in the order given.
void frmVisitReg::AddLoadedRow(zor::ListView &list, std::vector<std::string> &rows, const std::string &record,
                               std::initializer_list<std::string> subItems) {
    if (rows.empty()) rows.emplace_back(); // counted from 1
    rows.push_back(record);
    zor::ListItem &row = list.ListItems().Add(-1, "", std::to_string(rows.size() - 1));
    int i = 1;
    for (const std::string &s : subItems) row.SetSubItem(i++, s);
}

void frmVisitReg::Bordered(zor::Label &label) {
    label.SetBorderStyle(1);
    label.SetBackColor(zor::vbWindowBackground);
}

// An exact compare, so an entry of visit 101 found on a walk that starts at visit 10 fails the
// test.
bool frmVisitReg::OfThisVisit(vantor::IMFile &file, const std::string &visitIEN) {
    return FieldValue(file, "sVisit_IEN-P") == visitIEN;
}

void frmVisitReg::SelectCurrentRow(zor::ListView &list) {
    // An empty list has no current row to select, so nothing is done.
    if (list.ListItems().Count() == 0) return;
    // A list filled from the stored visit has its first row current.
    if (zor::ListItem *row = list.CurrentItem()) row->SetSelected(true);
}

// Each open set is closed and its pointer emptied; a second call finds every pointer null and does
// nothing.
void frmVisitReg::ReleaseRecordSets() {
    for (auto *file : {&oVisitFile, &oStagingFile, &oCPTFile, &oPOVFile, &oProviderFile, &oHealthFactorFile,
                       &oIntakeFile, &oEducationFile}) {
        if (!*file) continue;
        // Closing frees what the server keeps for the set.
        CloseIfOpen(**file);
        file->reset();
    }
}

void frmVisitReg::Form_Load() {
    // 1-2: window state and the load's flags.
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    // Every flag and deleted-entry list is reset, so nothing carries over from an earlier load of
    // the same window object.
    gbDataChanged = kFalse;
    bLoading = true;
    bMedicationsLoaded = bWellnessBuilt = bHealthFactorsChanged = false;
    bScreeningsChanged = false;
    aDeletedHealthFactors.clear();
    nDeletedHealthFactors = 0;
    bClosedAtLoad = false;
    // What a filing in doubt may have filed is not changed before a Save
    // settles it.
    unsettled_.ShowsIn(chartplace::kBHVisits);
    // Save and Close are held locked while unsettled filings are kept.
    unsettled_.LockWhileKept(*this, {&cmdSave, &cmdClose});
    zor::Screen::SetMousePointer(zor::vbHourglass);

    // 3: the division as location; the pages every type shows.
    std::string facility;
    if (auto server = goServer.Get()) server->get_Facility(facility);
    lblLocation.SetCaption(facility);
    SSTab1.SetTab(kPagePOV);
    // Pages 4 to 9 start hidden; SetUpForVisitType later shows those the visit type lists.
    for (int i = kPageCDStaging; i < kPageCount; ++i) SSTab1.SetTabVisible(i, false);

    // 4: the record sets, kept until the window unloads.
    oVisitFile = NewRecordSet();
    oStagingFile = NewRecordSet();
    oCPTFile = NewRecordSet();
    oPOVFile = NewRecordSet();
    oProviderFile = NewRecordSet();
    oHealthFactorFile = NewRecordSet();
    oIntakeFile = NewRecordSet();
    oEducationFile = NewRecordSet();
    // A single missing set ends the load; the message names the visit file whichever set failed.
    if (!oVisitFile || !oStagingFile || !oCPTFile || !oPOVFile || !oProviderFile || !oHealthFactorFile ||
        !oIntakeFile || !oEducationFile) {
        // Without a connection nothing can be read or filed.
        gsLastError = FileObjectFailed(kVisitFile, false);
        zor::Screen::SetMousePointer(zor::vbDefault);
        // Marks the window as closed during its load, so it shows nothing.
        bClosedAtLoad = true;
        Unload();
        return;
    }

    // 5: the entry lists' columns.
    SetPOVColumns();
    SetActivityColumns();
    SetDrugColumns();
    BuildHealthFactorColumns();
    BuildEducationColumns();

    // 6: no date after today.
    const double today = rt::Date().Serial();
    for (zor::DatePicker *p : {&dtpEncounterDate, &dtpSanNewExam, &dtpSanNewComplaintFiled}) p->SetMaxDate(today);

    // 7: the record.
    const bool visitOpen = [&] {
        MapVisitFields();
        int16_t open = 0;
        oVisitFile->get_IsFileOpen(open);
        return open != 0;
    }();
    // In edit mode an unreadable visit closes the window. In add mode the load goes on, with the
    // set in whatever state MapVisitFields left it.
    if (gbEditMode && !visitOpen) {
        // A visit that cannot be read cannot be edited: an empty window
        // would only invite typing that no save can file.
        zor::Screen::SetMousePointer(zor::vbDefault);
        bClosedAtLoad = true;
        Unload();
        return;
    }

    // 8: a visit opened from the all-patient list brings its patient.
    if (!gbChartMode && gbEditMode) {
        // Here the patient is known only from the visit record; if it cannot be taken, the window
        // closes like a failed load.
        if (!TakePatientFromRecord()) {
            zor::Screen::SetMousePointer(zor::vbDefault);
            bClosedAtLoad = true;
            Unload();
            return;
        }
    }

    // 9-10.
    ShowPatientBanner(*this);
    lblPlaceDispName.SetEnabled(false);
    txtPlaceDispName.SetEnabled(false);

    // 11 on: each step stands alone; a failing read leaves its part empty.
    aTabStops = SaveTabStops(*this);
    ShowVisitRecord();
    FillCodeCombos();
    SetUpForVisitType();
    // The patient's wellness details are read only outside chart mode.
    if (!gbChartMode) GetVisitDetails(lvPolvanWellNess);
    SetFullRowSelect(lvEduHistory);
    LoadEducationRows(*oVisitFile);
    LoadHealthFactorRows(*oVisitFile);
    sEducationSnapshot = ListItemsToText(lvEduHistory);
    sHealthFactorSnapshot = ListItemsToText(lvHlthFctrs);
    ReadScreeningValues(*oVisitFile);
    ShowScreenings(*oVisitFile);
    EnableScreenings(true);
    cmdDVOK.SetVisible(false);
    cmdDVCancel.SetVisible(false);
    sEducationSnapshot = ListItemsToText(lvEduHistory);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// Each combo's choices come from the field definition the visit set holds under that alias, with
// the current code preselected. The codes are the ones ShowVisitRecord stored, so it must run
// first. The four wellness combos get no preselected code.
void frmVisitReg::FillCodeCombos() {
    auto fill = [this](zor::ComboBox &combo, const char *alias, const std::string &code) {
        std::string def;
        oVisitFile->get_FieldDef(alias, def);
        FillComboFromCodes(combo, def, code);
    };
    fill(cmbSanFuOutcome, "sSanFuOutcome", SanValue("sSanFuOutcome"));
    fill(cmbSanFuRiskForReoccurrence, "sSanFuRiskForReoccurrence", SanValue("sSanFuRiskForReoccurrence"));
    fill(cmbSanNewRiskReocurrence, "sSanNewRiskReocurrence", SanValue("sSanNewRiskReocurrence"));
    fill(cmbProgram, "sProgram", sProgramCode);
    fill(cmbAppt, "sAppt", sApptCode);
    fill(cmbASATypeOfContact, "sASATypeOfContact", sASATypeOfContactCode);
    fill(cmbTypeOfComponent, "sTypeOfComponent", sTypeOfComponentCode);
    fill(cbLevSev, "HfLevSev", "");
    fill(cbDvResult, "ExIPVDVScreening", "");
    fill(cbAlcResult, "ExAlcScreening", "");
    fill(cbDeprResult, "ExDeprScreening", "");
}

// ---- the record ----------------------------------------------------------------------

void frmVisitReg::MapVisitFields(bool quiet) {
    vantor::IMFile &visit = *oVisitFile;
    // Closed first, so that a set already open can be mapped and opened again.
    CloseIfOpen(visit);
    visit.put_File(kVisitFile);
    // A single record at most: the visit being edited, or none for a new one.
    visit.put_Max(1);
    if (gbEditMode)
        visit.put_IEN(gsBHRecordIEN);
    else
        // A cross-reference the file does not have: a new visit reads no record.
        visit.put_XRef("XYZ");
    visit.put_FieldAttributes(1);

    // Each pair links an alias to a field. ShowVisitRecord later reads the aliases, and also reads
    // "alias-P" for the entries a field points to, such as sEncounterLocation-P.
    SetFields(visit, {{"sEncounterDate", ".01"},
                      {"sProgram", ".02"},
                      {"sEncounterLocation", ".04"},
                      {"sCommunityOfService", ".05"},
                      {"sTypeOfContact", ".07"},
                      {"sAppt", ".11"},
                      {"sClinic", ".25"},
                      {"sAxis3", "5301!.01"},
                      {"sAxis4s", "6101!.01"},
                      {"sAxis5", ".14"},
                      {"sPlaceDisp", ".17"},
                      {"sPlaceDispName", ".18"},
                      {"sChiefComplaint", "2101"},
                      {"sSOAP", "3101!.01"},
                      {"sComment", "8101!.01"},
                      {"sRxNotes", "4101!.01"},
                      {"ACTIVITY CODE", ".06"},
                      {"sNbrServed", ".09"},
                      {"sActivityTime", ".12"},
                      {"sInterpreter", ".15"},
                      {"sVisitFlag", ".27"},
                      {"sLocalSvcSite", ".31"},
                      {"sASAComponent", "1101"},
                      {"sASATypeOfContact", ".32"},
                      {"sDaysInAftercare", "1103"},
                      {"sDaysInResTreatment", "1102"},
                      {"sTypeOfComponent", "1105"}});
    DeclareSanFields();
    SetFields(visit, {{"sVisitType", ".33"},
                      {"sPatient", ".08"},
                      {"sPostingDate", ".03"},
                      {"sWhoEnteredRecord", ".19"},
                      {"sDateModified", ".21"},
                      {"sExtractFlag", ".22"},
                      {"sUserLastModified", ".28"}});
    // Demographics are mapped only when the visit was opened for editing from the all-patient
    // list, which is the case where Form_Load takes the patient from this record.
    if (!gbChartMode && gbEditMode)
        SetFields(visit, {{"Sex", "F2:.08~\"0\":.02"},
                          {"DOB", "F2:.08~\"0\":.03"},
                          {"Age", "F2:.08~\"0\":.033"},
                          {"SSN", "F2:.08~\"0\":.09"},
                          {"WardLoc", "F2:.08~\"0\":.1"},
                          {"Chart Number", "F9000001:.08~\"41\"~DUZ(2)~\"0\":4101!.02"}});
    SetFields(visit, {{"Date/Time Edited", "5100!.01"},
                      {"Who Edited", "5100!.02"},
                      {"sActivity", "F9002012:.06~\"0\":.02"},
                      {"sAxis4_Narr", "F9002012.9:6101!.01~\"0\":.02"},
                      {"PROVIDER", "F9002011.02:XXXX~\"0\":.01"}});
    DefineWellnessFields(visit);

    // On failure gsLastError holds the reason and the set stays closed; Form_Load's open-state
    // check then sees this.
    if (!OpenRecordSet(visit)) {
        gsLastError =
            NotOpenReason(visit, kVisitFile, gbEditMode ? "the visit" : "the visit form", quiet);
        return;
    }
    // An edited visit keeps its stored type; a new visit takes the type held in gsVisitTypeCode.
    sVisitTypeCode = gbEditMode ? FieldValue(visit, "sVisitType") : gsVisitTypeCode;

    if (sVisitTypeCode == "I" || sVisitTypeCode == "R" || sVisitTypeCode == "A") {
        // Edit mode walks the "B" cross-reference from the visit's number to that number followed
        // by "~"; add mode opens an empty staging set.
        bool staged =
            gbEditMode ? OpenCDStagingRecord("", "B", 1, gsBHRecordIEN, gsBHRecordIEN + "~", quiet)
                       : OpenCDStagingRecord("", "", 0, "", "", quiet);
        // The look-up may meet the staging of a visit whose number begins
        // with this one's (101 for 10): this visit then has none yet.
        if (staged && gbEditMode && !FieldValue(*oStagingFile, "IEN").empty() &&
            FieldValue(*oStagingFile, "sBHVisitIEN-P") != FieldValue(visit, "IEN"))
            staged = OpenCDStagingRecord("", "", 0, "", "", quiet);
        // A staging failure returns before Edit or AddNew, so the visit set is left in neither
        // state.
        if (!staged) return;
    }

    // The intake document is the visit's patient's: from the all-patient
    // list that patient is known only from the record.
    const std::string patientIEN = !gbChartMode && gbEditMode ? FieldValue(visit, "sPatient-P") : gsPatientIEN;
    // The intake document's entry number is the patient's number, so each patient has at most one
    // such document.
    if (sVisitTypeCode == "I") {
        vantor::IMFile &intake = *oIntakeFile;
        CloseIfOpen(intake);
        intake.put_File(kIntakeFile);
        intake.put_IEN(patientIEN);
        SetFields(intake, {{"sPatient", ".01"},
                           {"sDateModified", ".02"},
                           {"sUserLastModified", ".03"},
                           {"sDateCreated", ".06"},
                           {"sIntake", "4100!.01"}});
        if (!OpenRecordSet(intake)) {
            gsLastError = NotOpenReason(intake, kIntakeFile, "the intake document", quiet);
            return;
        }
    }

    // Edit or AddNew is reached only once every set this visit type needs is open.
    if (gbEditMode)
        visit.Edit();
    else
        visit.AddNew();
    if (sVisitTypeCode != "I") return;

    vantor::IMFile &intake = *oIntakeFile;
    // An empty creation date means the patient has no intake document yet.
    if (!FieldValue(intake, "sDateCreated").empty()) {
        intake.Edit();
        return;
    }
    // The patient's first intake visit makes the patient's one document,
    // numbered as the patient.
    intake.CreateNew(patientIEN);
    intake.put_Value("sPatient", "0", patientIEN);
    // The creation date is today, passed from mm/dd/yyyy form through VADT.
    intake.put_Value("sDateCreated", "0", VADT(rt::Format(rt::Date(), "mm/dd/yyyy")));
}

void frmVisitReg::ShowVisitRecord() {
    vantor::IMFile &visit = *oVisitFile;
    if (gbEditMode) {
        // Edit mode copies the record into the working strings, which SetUpForVisitType and
        // FillCodeCombos later show.
        const std::string ien = VisitIEN();
        const std::string encounter = FieldValue(visit, "sEncounterDate");
        sDateOfEncounter = ConvertDT(encounter, "mm/dd/yy");
        const std::string withTime = ConvertDT(encounter, "mm/dd/yy@hh:nn");
        // The arrival time is the piece after "@" with its colon removed; for example
        // "mm/dd/yy@09:30" gives "0930". A date without a time gives "", which becomes "0000".
        sArrivalTime = GetReplaceStr(GetPiece(withTime, "@", 2), ":", "");
        if (sArrivalTime.empty()) sArrivalTime = "0000";
        sProgramCode = FieldValue(visit, "sProgram");
        sApptCode = FieldValue(visit, "sAppt");
        sLocationName = FieldValue(visit, "sEncounterLocation");
        sLocationIEN = FieldValue(visit, "sEncounterLocation-P");
        sClinicName = FieldValue(visit, "sClinic");
        sClinicIEN = FieldValue(visit, "sClinic-P");
        sCommunityName = FieldValue(visit, "sCommunityOfService");
        sCommunityIEN = FieldValue(visit, "sCommunityOfService-P");
        sTypeOfContactName = FieldValue(visit, "sTypeOfContact");
        sTypeOfContactIEN = FieldValue(visit, "sTypeOfContact-P");
        sActivityText = FieldValue(visit, "sActivity");
        sActivityIEN = FieldValue(visit, "ACTIVITY CODE-P");
        sLocalSvcSiteName = FieldValue(visit, "sLocalSvcSite");
        sLocalSvcSiteIEN = FieldValue(visit, "sLocalSvcSite-P");
        sPlacementDispName = FieldValue(visit, "sPlaceDisp");
        sPlacementDispIEN = FieldValue(visit, "sPlaceDisp-P");
        sPlaceDispNameText = FieldValue(visit, "sPlaceDispName");
        sASAComponentName = FieldValue(visit, "sASAComponent");
        sASAComponentIEN = FieldValue(visit, "sASAComponent-P");
        sASATypeOfContactCode = FieldValue(visit, "sASATypeOfContact");
        sTypeOfComponentCode = FieldValue(visit, "sTypeOfComponent");
        sActivityTimeValue = FieldValue(visit, "sActivityTime");
        sNbrServedValue = FieldValue(visit, "sNbrServed");
        sVisitFlagValue = FieldValue(visit, "sVisitFlag");
        sInterpreterCode = FieldValue(visit, "sInterpreter");
        // The multi-line text fields are read through TextAt with the visit's own number.
        sAxis3Text = TextAt(visit, "sAxis3", ien);
        sSOAPText = TextAt(visit, "sSOAP", ien);
        sCommentText = TextAt(visit, "sComment", ien);
        sRxNotesText = TextAt(visit, "sRxNotes", ien);
        sAxis5Value = FieldValue(visit, "sAxis5");
        sChiefComplaintText = FieldValue(visit, "sChiefComplaint");
        sDaysInAftercareValue = FieldValue(visit, "sDaysInAftercare");
        sDaysInResTreatmentValue = FieldValue(visit, "sDaysInResTreatment");
        ReadSanValues();
        EnableDifferenceReason(false);
        if (sVisitTypeCode == "I" || sVisitTypeCode == "R" || sVisitTypeCode == "A") {
            ReadStagingValues();
            // The difference reason is enabled only when the actual and recommended placements
            // differ.
            if (sActualPlacementName != sRcmdPlacementName) EnableDifferenceReason(true);
        }
    } else {
        vantor::IMFile &visitDefs = visit;
        std::string providerDef;
        visitDefs.get_FieldDef("PROVIDER", providerDef);
        // The default provider comes back as "name^number"; pieces 1 and 2 split it into the two
        // values.
        const std::string provider = GetDefaultProviderForField(providerDef);
        sPrimaryProviderName = GetPiece(provider, "^", 1);
        sPrimaryProviderIEN = GetPiece(provider, "^", 2);
        if (auto server = goServer.Get()) {
            server->get_Facility(sLocationName);
            server->get_DUZ2(sLocationIEN);
        }
        // The date form the edited visits show too.
        sDateOfEncounter = rt::Format(rt::Date(), "mm/dd/yy");
        // A new visit starts at an arrival time of 1200 with one person served.
        sArrivalTime = "1200";
        sNbrServedValue = "1";
    }
    // For an intake visit the document's text is read, both when editing and when adding; a newly
    // made document gives an empty text.
    if (sVisitTypeCode == "I" && oIntakeFile) sIntakeText = TextAt(*oIntakeFile, "sIntake", FieldValue(*oIntakeFile, "IEN"));
}

// ---- pages by visit type ---------------------------------------------------------------

void frmVisitReg::SetUpForVisitType() {
    // 1: caption; a stored placement disposition opens its name.
    SetCaption(std::string("Behavioral Health - ") + (gbEditMode ? "Edit" : "Add") + " " +
               VisitTypeCaption(sVisitTypeCode) + " Visit");
    // A stored placement disposition enables the placement name and shows the stored name.
    if (gbEditMode && !sPlacementDispName.empty()) {
        lblPlaceDispName.SetEnabled(true);
        txtPlaceDispName.SetEnabled(true);
        txtPlaceDispName.SetText(sPlaceDispNameText);
    }

    // 2: the type's pages.
    const std::vector<int> pages = VisitTypePages(sVisitTypeCode);
    // Each of the ten pages is visible only when the type's page list contains its index.
    for (int i = 0; i < kPageCount; ++i)
        SSTab1.SetTabVisible(i, std::find(pages.begin(), pages.end(), i) != pages.end());

    // 3-5: the visit's providers, problems and procedures.
    auto openSubFile = [this](vantor::IMFile &file, const char *name,
                              std::initializer_list<std::pair<const char *, const char *>> fields) {
        CloseIfOpen(file);
        const std::string visit = VisitIEN();
        file.put_File(name);
        file.put_XRef("AD");
        file.put_Start(visit);
        file.put_Finish(visit + "~");
        file.put_FieldAttributes(1);
        SetFields(file, fields);
        // A new visit has nothing to read yet; the set is opened for the save.
        if (visit.empty()) file.put_Max(1);
        const bool opened = OpenRecordSet(file);
        if (gbEditMode) file.Edit();
        return opened;
    };
    // Each sub-file is opened and mapped before its Load routine reads it.
    LoadProviders(openSubFile(*oProviderFile, kProviderFile,
                              {{"sProvider", ".01"},
                               {"sPatient", ".02"},
                               {"sVisit_IEN", ".03"},
                               {"sPrimarySecondary", ".04"}}));
    LoadProblems(openSubFile(*oPOVFile, kPOVFile,
                             {{"sAxis1s", ".01"}, {"sPatient", ".02"}, {"sVisit_IEN", ".03"}, {"sAxis1_Narr", ".04"}}));
    LoadProcedures(openSubFile(*oCPTFile, kCPTFile,
                               {{"sCPTs", ".01"},
                                {"sPatient", ".02"},
                                {"sVisit_IEN", ".03"},
                                {"Narrative", "F81:.01~\"0\":2"}}));

    // 6-8: the working values in their controls.
    ShowHeaderValues();
    // Val, Str and Trim turn the stored value into a plain number; for example "045" shows as
    // "45". An empty value leaves the box untouched.
    if (!sAxis5Value.empty()) txtAxis5.SetText(rt::Trim(rt::Str(rt::Val(sAxis5Value))));
    txtAxis3.SetText(sAxis3Text);
    LoadAxis4Rows();
    lblPlaceDisp.SetCaption(sPlacementDispName);
    txtChiefComplaint.SetText(sChiefComplaintText);
    txtComment.SetText(sCommentText);
    txtSOAP.SetText(sSOAPText);
    txtRxNotes.SetText(sRxNotesText);
    ShowActivityValues();
    txtDaysInAftercare.SetText(sDaysInAftercareValue);
    txtDaysInResTreatment.SetText(sDaysInResTreatmentValue);
    lblASAComponent.SetCaption(sASAComponentName);

    // 9-12: what the type brings.
    if (sVisitTypeCode == "I" || sVisitTypeCode == "R" || sVisitTypeCode == "A") ShowStagingValues();
    if (sVisitTypeCode == "S") ShowSanNewValues();
    if (sVisitTypeCode == "U") ShowSanFollowUpValues();
    if (sVisitTypeCode == "I") txtIntake.SetText(sIntakeText);
}

} // namespace zorvane
