/*
 * Edits one treatment plan through a record set opened on the plan file: the requested entry, or a
 * new one when no plan number is given. Form_Load opens the set, reads the plan, its Axis IV codes
 * and its reviews into the shared value arrays, and shows them. Editing then moves values between
 * the controls, those arrays and hidden list columns. Reviews and their participants are edited in
 * place on the third tab. Participants are kept in a staging array counted from 1, and review rows
 * carry their slot numbers as comma lists. Removals queue entry numbers in their own arrays, and
 * Save validates, files through FilePlan and then calls LoadBHTreatmentPlanList.
 */
#include "zorvane/behavioral/frmTreatmentPlan.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

#include <algorithm>

namespace zorvane {

namespace {

// Arrays counted from 1 with a spare element after the last entry: element
// 0 is unused, so a fresh array is two empty texts.
void ResetSpare(std::vector<std::string> &a) { a.assign(2, std::string()); }
// Returns the index of the spare element, which is where the next entry goes: a fresh array
// {"",""} gives 1, and only an empty vector gives 0.
int UpperBound(const std::vector<std::string> &a) { return a.empty() ? 0 : int(a.size()) - 1; }
// Writes the value into the spare element and appends a new spare, so entries stay at 1 to size-2;
// an array shorter than two is reset first. From {"",""}, adding "x" gives {"","x",""}.
void AppendSpare(std::vector<std::string> &a, const std::string &value) {
    if (a.size() < 2) ResetSpare(a);
    a.back() = value;
    a.emplace_back();
}

// Today's date formatted as month/day/four-digit year, then passed through VADT; InitPlanValues
// uses it as the default established date.
std::string Today() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

// A single border and the window background make a caption-only label read as a box; it shows the
// name picked with the button beside it.
void Bordered(zor::Label &l) {
    l.SetBorderStyle(1);
    l.SetBackColor(zor::vbWindowBackground);
}

// The problems are a text of lines, as typed in their box.
constexpr const char *kFieldList =
    "DATE TREATMENT PLAN ESTAB,.01\\Patient Name,.02,P\\Revise/Resolve by date,.03\\"
    "Responsible Therapist,.04,P\\Concurring Therapist,.05,P\\Date Supervisor Concurred,.06\\"
    "Next Review Date,.09\\Date Closed/Resolved,.12\\Status,.15\\Date Admitted,.16\\Program,.17\\"
    "AxisI,6!.01,W\\AxisII,8!.01,W\\AxisIII,7!.01,W\\AxisIV,9!.01\\AxisV,1601\\"
    "Problem Description,1101,W\\Narrative,1800!.01,W\\Rev Date,4101!.01\\Next Rev Date,4101!.02\\"
    "Rev Therapist,4101!.03,P\\Rev Physician,4101!.04,P\\Outcome,4101!1!.01,W\\"
    "Participant Name,4101!1200!.01\\Relationship,4101!1200!.02\\"
    "Axis 4 Narrative,F9002012.9:9!.01~\"0\":.02";

// Column maps handed to both SpecValuesToList and ListToSpecValues: the review list takes five
// values, and the Axis IV and participant lists two each. Because the same map goes both ways, a
// row written with one is read back by the other.
constexpr const char *kReviewColumns = "1,3-E,4-E,5,2";
constexpr const char *kPairColumns = "1,2";

} // namespace

// Lays out every control, then wires the events once all the controls are placed.
frmTreatmentPlan::frmTreatmentPlan() : Form("frmTreatmentPlan") {
    SetCaption("Treatment Plan");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    // The form sees keys before the focused control, which lets Form_KeyDown take Ctrl+T for
    // paging tabs whatever has the focus.
    KeyPreview = true;
    Move(0, 0, 10005, 8895);

    // Banner.
    lblTitle.Move(120, 60, 9645, 300);
    lblTitle.SetAlignment(2);
    lblTitle.SetFontBold(true);
    lblName.Move(120, 360, 3600, 255);
    lblSSN.Move(3840, 360, 1500, 255);
    lblChartNo.Move(5460, 360, 1500, 255);
    lblFacility.Move(7080, 360, 2685, 255);
    lblDOB.Move(120, 615, 1800, 255);
    lblSex.Move(2040, 615, 900, 255);
    lblAge.Move(3060, 615, 900, 255);

    // A date is typed into a text box over a picker whose drop-down button
    // alone shows beside it.
    auto datePair = [](zor::Label &label, zor::TextBox &box, zor::DatePicker &picker, int left, int top,
                       int labelWidth) {
        // The label sits above, and the picker and box share a top 240 below it.
        label.Move(left, top, labelWidth, 255);
        // The picker is 1335 wide and the box only 1080, so the right 255 of the picker, its
        // drop-down button, stays uncovered beside the box.
        picker.Move(left, top + 240, 1335, 315);
        picker.SetFormat(zor::dtpCustom);
        picker.SetCustomFormat("MM/dd/yy");
        box.Move(left, top + 240, 1080, 315);
        // Brought to the front so the box, not the picker, takes the clicks and typing over their
        // shared area.
        box.ZOrder(0);
    };
    // The program box as wide as the longest program's name; the dates
    // beside it close up.
    datePair(lblEstablish, txtEstablish, dtpEstablish, 120, 960, 2520);
    lblProgram.Move(2760, 960, 1500, 255);
    cmbProgram.Move(2760, 1200, 2640, 315);
    datePair(lblCaseAdmit, txtCaseAdmit, dtpCaseAdmit, 5520, 960, 1380);
    datePair(lblResolveBy, txtResolveBy, dtpResolveBy, 6960, 960, 1380);
    datePair(lblNextReview, txtNextReview, dtpNextReview, 8400, 960, 1455);

    lblProvider.Move(120, 1620, 2520, 255);
    lblPrimaryProvider.Move(120, 1860, 2565, 315);
    Bordered(lblPrimaryProvider);
    cmdPrimaryProvider.Move(2715, 1845, 375, 345);
    cmdPrimaryProvider.SetToolTipText("Choose the Designated Provider");
    lblSupervisor.Move(3240, 1620, 2520, 255);
    lblConcurringSupervisor.Move(3240, 1860, 2745, 315);
    Bordered(lblConcurringSupervisor);
    cmdConcurringSupervisor.Move(6015, 1845, 375, 345);
    cmdConcurringSupervisor.SetToolTipText("Choose the Concurring Supervisor");
    datePair(lblConcurSup, txtConcurSup, dtpConcurSup, 6960, 1620, 1380);
    lblStatus.Move(8400, 1620, 1455, 255);
    cmbStatus.Move(8400, 1860, 1455, 315);
    datePair(lblDateClosedResolved, txtClosedResolved, dtpClosedResolved, 120, 2280, 2520);

    // Pages are numbered 0 to 2; ShowPage and SSTab1.Tab() use these numbers, and the GotFocus
    // handler acts only on page 2.
    SSTab1.Move(120, 2940, 9765, 5055);
    SSTab1.SetTabCaption(0, "Problem");
    SSTab1.SetTabCaption(1, "Plan Narrative");
    SSTab1.SetTabCaption(2, "Plan Review");

    // The pages' controls stand below the row of tabs.
    constexpr int kPageTop = 420;

    // Page 0.
    frPOV.Move(120, kPageTop + 120, 4560, 2460);
    lblAxis1.Move(120, 240, 900, 255);
    txtAxis1.Move(120, 480, 4320, 840);
    lblAxis2.Move(120, 1380, 900, 255);
    txtAxis2.Move(120, 1620, 4320, 720);
    // Axis III, Axis V and the problem box sit on the page itself, beside or below the two frames,
    // which is why kPageTop appears in their tops.
    lblAxis3.Move(120, kPageTop + 2640, 1000, 255);
    txtAxis3.Move(120, kPageTop + 2880, 4560, 600);
    frAxis4.Move(4800, kPageTop + 120, 4800, 2460);
    lblAxis4.Move(120, 240, 900, 255);
    lvAxis4.Move(120, 480, 4560, 1440);
    cmdAxis4Add.Move(120, 1980, 1095, 345);
    cmdAxis4Delete.Move(1320, 1980, 1095, 345);
    lblAxis5.Move(4800, kPageTop + 2700, 1500, 255);
    txtAxis5.Move(6360, kPageTop + 2670, 735, 315);
    lblProblem.Move(120, kPageTop + 3540, 1300, 255);
    txtProblem.Move(120, kPageTop + 3780, 9480, 735);
    // The problem box accepts at most 240 characters.
    txtProblem.SetMaxLength(240);
    for (zor::TextBox *t : {&txtAxis1, &txtAxis2, &txtAxis3, &txtProblem}) t->SetScrollBars(2);

    // Page 1.
    frNarrative.Move(120, kPageTop + 120, 9480, 4440);
    txtNarrative.Move(120, 300, 9240, 4020);
    txtNarrative.SetScrollBars(2);

    // Page 2.
    lvReviewDates.Move(120, kPageTop + 120, 9480, 1440);
    // The review's two date pairs are placed like the plan's, at page coordinates under the review
    // list.
    datePair(lblReviewDate, txtReviewDate, dtpReviewDate, 120, kPageTop + 1620, 1400);
    datePair(lbNxtlRev, txtRevNxt, DTPRevNxt, 1560, kPageTop + 1620, 1400);
    lblRevProv.Move(3000, kPageTop + 1620, 1500, 255);
    lblRevProvChoose.Move(3000, kPageTop + 1860, 2445, 315);
    Bordered(lblRevProvChoose);
    cmdRevProvChoose.Move(5475, kPageTop + 1845, 375, 345);
    cmdRevProvChoose.SetToolTipText("Choose the Review Provider");
    lblRevSup.Move(6000, kPageTop + 1620, 1500, 255);
    lblRevSuperChoose.Move(6000, kPageTop + 1860, 2625, 315);
    Bordered(lblRevSuperChoose);
    cmdRevSuperChoose.Move(8655, kPageTop + 1845, 375, 345);
    cmdRevSuperChoose.SetToolTipText("Choose the Review Supervisor");
    frParticipants.Move(120, kPageTop + 2280, 5400, 2280);
    lvParticipants.Move(120, 240, 3960, 1095);
    cmdAddPartcp.Move(4200, 240, 1080, 345);
    cmdEditPartcp.Move(4200, 615, 1080, 345);
    cmdDeletePartcp.Move(4200, 990, 1080, 345);
    lblParticipant.Move(120, 1380, 1900, 255);
    txtParticipant.Move(120, 1620, 1980, 315);
    // Participant name and relationship are each limited to 30 characters.
    txtParticipant.SetMaxLength(30);
    lblRelationship.Move(2220, 1380, 1900, 255);
    txtRelationship.Move(2220, 1620, 1860, 315);
    txtRelationship.SetMaxLength(30);
    cmdOkPartcp.Move(4200, 1440, 1080, 345);
    cmdCancelPartcp.Move(4200, 1815, 1080, 345);
    FrPrgrsSmry.Move(5640, kPageTop + 2280, 3960, 1740);
    txtProgressSmy.Move(120, 240, 3720, 1380);
    txtProgressSmy.SetScrollBars(2);
    cmdAdd.Move(5640, kPageTop + 4140, 1095, 345);
    cmdEdit.Move(6840, kPageTop + 4140, 1095, 345);
    cmdDelete.Move(8040, kPageTop + 4140, 1095, 345);
    // OK and Cancel start on the Edit and Delete spots. PlaceReviewButtons shows either these two
    // or Add, Edit and Delete, and the ToggleReviewEditing call in Form_Load settles which set is
    // visible.
    cmdOK.Move(6840, kPageTop + 4140, 1095, 345);
    cmdCancel.Move(8040, kPageTop + 4140, 1095, 345);
    // Courier New is fixed-pitch, so every character takes the same width in the narrative and
    // progress boxes.
    for (zor::TextBox *t : {&txtNarrative, &txtProgressSmy}) {
        t->SetFontName("Courier New");
        t->SetFontSize(9.75);
    }

    cmdSave.Move(7320, 8070, 1215, 375);
    cmdClose.Move(8640, 8070, 1215, 375);
    // Escape presses Close, which unloads the form.
    cmdClose.SetCancel(true);

    // Save(true) unloads the form only once filing succeeds; a failed save leaves it open with its
    // edits.
    cmdSave.Click = [this] { Save(true); };
    cmdClose.Click = [this] { Unload(); };
    // Wired last, after every control it hooks has been placed.
    WireEditing();
}

// The plan's entry number as the record set reports it; empty when there is no record set.
std::string frmTreatmentPlan::PlanIEN() const {
    std::string ien;
    if (oPlanFile) oPlanFile->get_IEN(ien);
    return ien;
}

// Focus requests are dropped while loading and for hidden or disabled controls, so callers can ask
// without checking first; Form_Activate ends the loading state.
void frmTreatmentPlan::Focus(zor::Control &control) {
    if (!bLoading && control.Visible() && control.Enabled()) control.SetFocus();
}

void frmTreatmentPlan::ShowPage(int page) { SSTab1.SetTab(page); }

// A list counts as empty with no rows, or with a single row whose first word is "No", which is the
// placeholder row Form_Load adds when no review is found. A list with two or more rows is never
// empty.
bool frmTreatmentPlan::ListIsEmpty(zor::ListView &list) {
    auto &rows = list.ListItems();
    if (rows.Count() == 0) return true;
    if (rows.Count() > 1) return false;
    return GetPiece(rows(1).Text(), " ", 1) == "No";
}

// ---- record routines -------------------------------------------------------------

bool frmTreatmentPlan::OpenTreatmentPlanFile(const std::string &planIEN, bool &quiet) {
    // Points the record set at the plan file: a given number is opened for edit, and no number
    // opens a new entry. Definitions for the therapist, program and status fields are asked for
    // only while one of them is still empty. Returns true only when the file opened; otherwise the
    // reason goes to gsLastError.
    bool result = false;
    if (!oPlanFile) return false;
    int16_t open = 0;
    // A set left open from before is closed first, so the new file and entry settings take hold.
    oPlanFile->get_IsFileOpen(open);
    if (open) {
        int16_t closed = 0;
        oPlanFile->CloseFile(closed);
    }
    oPlanFile->put_File(kPlanFile);
    if (!planIEN.empty()) {
        // Normalizes the number text through Val, Str and Trim; for example " 0012" is read as 12
        // and set as "12".
        oPlanFile->put_IEN(rt::Trim(rt::Str(rt::Val(planIEN))));
        oPlanFile->Edit();
    } else {
        oPlanFile->put_Max(1);
        // A cross-reference the file does not have: the open lists nothing.
        oPlanFile->put_XRef("XYZ");
        oPlanFile->AddNew();
    }
    // Field specs are defined on the set before OpenFile, which reads them.
    DefineSpecFields(*oPlanFile, aPlanFields);
    const bool needDefs = sTherapistFieldDef.empty() || sProgramFieldDef.empty() || sStatusFieldDef.empty();
    // Field attributes are requested in the open only when the definitions are still to be
    // fetched.
    if (needDefs) oPlanFile->put_FieldAttributes(1);
    int16_t ok = 0;
    oPlanFile->OpenFile(ok);
    if (ok) {
        if (needDefs) {
            oPlanFile->get_FieldDef("Responsible Therapist", sTherapistFieldDef);
            oPlanFile->get_FieldDef("Program", sProgramFieldDef);
            oPlanFile->get_FieldDef("Status", sStatusFieldDef);
        }
        result = true;
    } else {
        // quiet is passed by reference to NotOpenReason along with the set and file.
        gsLastError = NotOpenReason(*oPlanFile, kPlanFile, "the treatment plan", quiet);
    }
    return result;
}

// The established date starts as today, and in edit mode ReadPlanValues reads over the array. A
// new plan instead gets the default provider for the therapist field as a "^" text: piece 1 is the
// name shown and piece 2 is the stored value.
void frmTreatmentPlan::InitPlanValues() {
    aPlanValues[kEstablished] = Today();
    if (gbEditMode) {
        ReadPlanValues();
    } else {
        const std::string provider = GetDefaultProviderForField(sTherapistFieldDef);
        aPlanValues[kTherapist] = GetPiece(provider, "^", 2);
        aPlanExternals[kTherapist] = GetPiece(provider, "^", 1);
    }
    // Clears the reviews-changed mark that ReviewOK and ReviewDelete set.
    bReviewsChanged = false;
}

// Each Read/Write pair moves one subset of aPlanValues, chosen by its index list, between the
// shared arrays and the record set; the "At" forms address one entry of a multiple by its IENS.
void frmTreatmentPlan::ReadPlanValues() {
    ReadSpecValues(*oPlanFile, aPlanValues, aPlanExternals, aPlanFields, kPlanIndexList);
}

void frmTreatmentPlan::WritePlanValues(const std::string &planIENS) {
    WriteSpecValues(*oPlanFile, aPlanValues, aPlanFields, kPlanIndexList, planIENS);
}

void frmTreatmentPlan::ReadReviewValues(const std::string &iens) {
    ReadSpecValuesAt(*oPlanFile, aPlanValues, aPlanExternals, aPlanFields, kReviewIndexList, iens);
}

void frmTreatmentPlan::WriteReviewValues(const std::string &iens) {
    WriteSpecValuesAt(*oPlanFile, aPlanValues, aPlanFields, kReviewIndexList, iens);
}

void frmTreatmentPlan::ReadParticipantValues(const std::string &iens) {
    ReadSpecValuesAt(*oPlanFile, aPlanValues, aPlanExternals, aPlanFields, kParticipantIndexList, iens);
}

void frmTreatmentPlan::WriteParticipantValues(const std::string &iens) {
    WriteSpecValuesAt(*oPlanFile, aPlanValues, aPlanFields, kParticipantIndexList, iens);
}

// Clears review and participant values together and drops any participant deletions queued for the
// review, so each review that is opened starts with none.
void frmTreatmentPlan::ClearReviewValues() {
    ClearSpecValues(aPlanValues, aPlanExternals, aPlanFields, kReviewAndParticipantIndexList);
    ResetSpare(aDeletedParticipantSlots);
}

void frmTreatmentPlan::ClearParticipantValues() {
    ClearSpecValues(aPlanValues, aPlanExternals, aPlanFields, kParticipantIndexList);
}

// Stages the participant now held in aPlanValues as "name^relationship^iens^flag". A slot of 0
// takes the spare element, adds a new spare, and passes back the slot used: from {"",""} the entry
// goes to 1 and the array grows to three. A slot outside 1 to size-1 is ignored.
void frmTreatmentPlan::StageParticipant(const std::string &iens, const std::string &flag, int &slot) {
    if (aParticipantStage.size() < 2) ResetSpare(aParticipantStage);
    if (slot == 0) {
        slot = UpperBound(aParticipantStage);
        aParticipantStage.emplace_back();
    }
    if (slot < 1 || slot >= int(aParticipantStage.size())) return;
    aParticipantStage[size_t(slot)] =
        aPlanValues[kParticipant] + "^" + aPlanValues[kRelationship] + "^" + iens + "^" + flag;
}

// The reverse of StageParticipant: fills the participant values, gsWorkIEN and sRowFlag from a
// slot's text. An out-of-range slot changes nothing.
void frmTreatmentPlan::UnstageParticipant(int slot) {
    if (slot < 1 || slot >= int(aParticipantStage.size())) return;
    const std::string &s = aParticipantStage[size_t(slot)];
    aPlanValues[kParticipant] = GetPiece(s, "^", 1);
    aPlanValues[kRelationship] = GetPiece(s, "^", 2);
    gsWorkIEN = GetPiece(s, "^", 3);
    sRowFlag = GetPiece(s, "^", 4);
}

// ---- loading -----------------------------------------------------------------------

void frmTreatmentPlan::SetDateLimits() {
    // Today as the picker's serial date value.
    const double today = rt::Date().Serial();
    // Established, admitted, concurred, closed and review dates cannot be picked after today.
    // Resolve-by, next-review and the review's next date are left open to future dates.
    for (zor::DatePicker *p : {&dtpEstablish, &dtpCaseAdmit, &dtpConcurSup, &dtpClosedResolved, &dtpReviewDate})
        p->SetMaxDate(today);
}

// A report-view list with these columns (widths in letters "X"; 0 hides
// one), full-row selection kept in view, and no rows.
static void SetListColumns(zor::ListView &list, int x, std::initializer_list<std::pair<const char *, int>> columns) {
    auto &h = list.ColumnHeaders();
    list.ListItems().Clear();
    h.Clear();
    // Each width is the letter count times the width of "X"; a count of 0 gives a hidden column
    // that still carries values.
    for (const auto &[caption, letters] : columns) h.Add(-1, "", caption, letters * x);
    list.SetView(zor::lvwReport);
    list.SetFullRowSelect(true);
    list.SetHideSelection(false);
}

// The review date, provider, supervisor and next review columns are shown, and the progress
// summary is hidden. The other hidden columns carry the entry's IENS, its modify flag, the staged
// and deleted participant slot lists, and the two provider IENs.
void frmTreatmentPlan::SetReviewColumns() {
    SetListColumns(lvReviewDates, TextWidth("X"),
                   {{"Review Date", 10}, {"Rev Provider", 25}, {"Rev Supervisor", 25}, {"Progress Summary", 0},
                    {"Next Review", 10}, {"IEN", 0}, {"Modify Flag (Y/N)", 0}, {"Indices", 0},
                    {"Deleted Indices", 0}, {"Rev Provider IEN", 0}, {"Rev Supervisor IEN", 0}});
}

void frmTreatmentPlan::SetParticipantColumns() {
    // Thirty-five letters of name would fill the list and hide the
    // relationship: the name column takes what names take (a longer name
    // widens it), the relationship stays in sight beside it.
    SetListColumns(lvParticipants, TextWidth("X"),
                   {{"Name", 22},
                    {"Relationship to Patient", 30},
                    {"IEN", 0},
                    {"Modify Flag", 0},
                    {"Array Index", 0}});
}

// Code and narrative are shown; the IEN, modify flag and POV IEN columns are hidden.
void frmTreatmentPlan::SetAxis4Columns() {
    SetListColumns(lvAxis4, TextWidth("X"),
                   {{"Code", 5}, {"Narrative", 56}, {"IEN", 0}, {"Modify Flag (Y/N)", 0}, {"POV IEN", 0}});
}

// Resets every state flag and work array before anything reads them. When the plan set opens, it
// loads the multiples in edit mode, sets the plan's values and fills the combos. It then shows a
// placeholder when there are no reviews and leaves the review page in browse state.
void frmTreatmentPlan::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    // Tab stops are saved here so RestoreTabStops can put them back after ClearTabStops runs in
    // the multi-line boxes.
    aSavedTabStops = SaveTabStops(*this);
    gbDataChanged = kFalse;
    bLoading = true;
    bPlanFileOpen = false;
    bEditingSavedReview = false;
    bSubEditOpen = false;
    bRemovalsPending = false;
    bInItemClick = false;
    aKnownEntries.clear();
    unsettled_.Clear();
    // The tracker of unsettled filings is cleared and tied to this form, and LockWhileKept is
    // given Save and Close.
    unsettled_.ShowsIn(chartplace::kBHPlans);
    unsettled_.LockWhileKept(*this, {&cmdSave, &cmdClose});
    removedParts_.clear();
    nReviewRow = nParticipantRow = nStageSizeAtReviewStart = 0;
    sRowFlag.clear();
    // Hourglass for the load; both the failure return and the normal end set the default pointer
    // again.
    zor::Screen::SetMousePointer(zor::vbHourglass);

    // An empty number here means a new plan.
    sTreatmentPlanIEN = TreatmentPlanRequest().sTreatmentPlanIEN;
    sPlanFieldList = kFieldList;
    Move(Left(), Top(), 10005, 8895);
    ShowPage(0);
    SetCaption("Treatment Plan");

    oPlanFile = NewRecordSet();
    EnableAllControls(*this, true);
    cmdSave.SetEnabled(true);
    ShowPatientBanner(*this);
    SetDateLimits();

    // Splits the spec text into aPlanFields, then clears the value and external arrays to match
    // it.
    SplitFieldSpec(sPlanFieldList, aPlanFields);
    ClearSpecValues(aPlanValues, aPlanExternals, aPlanFields, "");

    SetReviewColumns();
    SetParticipantColumns();
    SetAxis4Columns();
    // The staging and queue arrays start as just element 0 and a spare.
    ResetSpare(aParticipantStage);
    ResetSpare(aReplacedReviewIENS);
    ResetSpare(aDeletedAxis4IENS);
    ResetSpare(aDeletedParticipantSlots);
    cmbProgram.Clear();
    cmbStatus.Clear();

    bool quiet = false;
    if (!oPlanFile) {
        gsLastError = FileObjectFailed(kPlanFile, quiet);
    } else {
        bPlanFileOpen = OpenTreatmentPlanFile(sTreatmentPlanIEN, quiet);
    }
    if (!bPlanFileOpen) {
        // Nothing can be filed through a set that is not open: only Close is offered.
        EnableAllControls(*this, false);
        cmdClose.SetEnabled(true);
        cmdOK.SetVisible(false);
        cmdCancel.SetVisible(false);
        cmdOkPartcp.SetVisible(false);
        cmdCancelPartcp.SetVisible(false);
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }

    if (gbEditMode) {
        // The entries of the multiples the server holds: an entry found
        // later that is not among them was added since.
        for (const char *alias : {"AxisIV", "Rev Date", "Participant Name"})
            aKnownEntries[alias] = EntryNumbers(*oPlanFile, alias);
        // Both loads fill their lists by reusing the shared value arrays for each row;
        // InitPlanValues runs afterwards and reads the plan's own values.
        LoadAxis4List();
        LoadReviews();
    }
    InitPlanValues();

    // Program and status choices come from the field definitions fetched when the file opened.
    FillComboFromCodes(cmbProgram, sProgramFieldDef, "M");
    FillComboFromCodes(cmbStatus, sStatusFieldDef, "A");

    // With no reviews, the list is rebuilt as a single "No Data" column four letters narrower than
    // the list (clamped at 0). It holds the "No Review Data Found" row that ListIsEmpty
    // recognises, and ReviewOK removes that row on the first new review.
    if (ListIsEmpty(lvReviewDates)) {
        const int x = TextWidth("X");
        lvReviewDates.ListItems().Clear();
        lvReviewDates.ColumnHeaders().Clear();
        const int width = lvReviewDates.Width() - 4 * x;
        lvReviewDates.ColumnHeaders().Add(-1, "", "No Data", width > 0 ? width : 0);
        lvReviewDates.ListItems().Add(-1, "", "No Review Data Found");
    }

    // bLoading is still true, so this puts the review page in browse state.
    ToggleReviewEditing();
    ShowPlanValues();

    const std::string status = aPlanValues[kStatus];
    // The closed date is usable only for a set status other than "A"; an empty status keeps it
    // disabled. StatusClick sets these controls again whenever a status is clicked.
    const bool closable = !status.empty() && status != "A";
    for (zor::Control *c :
         std::initializer_list<zor::Control *>{&lblDateClosedResolved, &dtpClosedResolved, &txtClosedResolved})
        c->SetEnabled(closable);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// Focus requests are honoured from the first activation on.
void frmTreatmentPlan::Form_Activate() { bLoading = false; }

// For each AxisIV entry the code is read, and its narrative is read from "Axis 4 Narrative" with
// the plan number and code joined by a comma, e.g. plan "12" and code "3" read at "12,3". Each row
// is appended (row 0) with an empty modify flag.
void frmTreatmentPlan::LoadAxis4List() {
    int32_t count = 0;
    oPlanFile->CreateFieldSet("AxisIV", count);
    const std::string plan = PlanIEN();
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        oPlanFile->get_FieldSetIENs(i, iens);
        aPlanValues[kAxis4Code] = FieldValue(*oPlanFile, "AxisIV", iens);
        aPlanValues[kAxis4Narrative] = FieldValue(*oPlanFile, "Axis 4 Narrative", plan + "," + aPlanValues[kAxis4Code]);
        int32_t row = 0;
        SpecValuesToList(lvAxis4, aPlanValues, aPlanExternals, kAxis4IndexList, kPairColumns, iens, row, "");
    }
    // The list's current item is selected and scrolled into view when any entry was read.
    if (count > 0)
        if (zor::ListItem *row = lvAxis4.CurrentItem()) {
            row->SetSelected(true);
            row->EnsureVisible();
        }
}

void frmTreatmentPlan::LoadReviews() {
    int32_t count = 0;
    oPlanFile->CreateFieldSet("Rev Date", count);
    // Taken first: staging participants builds another field set.
    std::vector<std::string> reviews;
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        oPlanFile->get_FieldSetIENs(i, iens);
        reviews.push_back(iens);
    }
    for (const std::string &iens : reviews) {
        ReadReviewValues(iens);
        std::string flag = "N";
        std::string rowIENS = iens;
        // A review is filed under its date; one stored under another number
        // is filed again under its date and the old entry removed.
        std::string indices;
        // Piece 2 of the entry's IENS is compared with the internal review date read from it. When
        // they differ, the old IENS is queued in aReplacedReviewIENS and the row gets flag "A"
        // with no IENS, so it is filed as a new entry.
        if (aPlanValues[kRevDate] != GetPiece(iens, ",", 2)) {
            AppendSpare(aReplacedReviewIENS, iens);
            flag = "A";
            rowIENS.clear();
            // Its participants go with it to the new entry.
            indices = StageStoredParticipants(iens);
            // Review values are read again before the row is built, since staging has read
            // participants through the same arrays.
            ReadReviewValues(iens);
        }
        int row = 0;
        // ReviewValuesToRow turns the dates into display text, appends the row and passes back its
        // index.
        ReviewValuesToRow(rowIENS, flag, row);
        // The row carries the staged slots, e.g. "3,4", so that ReviewEdit loads its participants
        // from the stage rather than from the server.
        if (!indices.empty() && row >= 1) lvReviewDates.ListItems()(row).SetSubItem(kRevColIndices, indices);
    }
    if (count > 0)
        if (zor::ListItem *row = lvReviewDates.CurrentItem()) row->SetSelected(true);
}

// ---- display -------------------------------------------------------------------------

void frmTreatmentPlan::ShowDatePair(zor::DatePicker &picker, zor::TextBox &box, const std::string &internal) {
    ShowDateInPicker(picker, internal);
    // The text shows the stored date even where the picker cannot (a date
    // after the picker's latest).
    box.SetText(ConvertDateText(internal, true));
}

// Dates go through their picker and box pairs, and the combos are set only when a code is present.
// The provider labels show the external names, while the internal values stay in aPlanValues.
void frmTreatmentPlan::ShowPlanValues() {
    // The caption reads "Treatment Plan Edit" or "Treatment Plan Add" according to gbEditMode.
    SetCaption(std::string("Treatment Plan ") + (gbEditMode ? "Edit" : "Add"));
    ShowDatePair(dtpEstablish, txtEstablish, aPlanValues[kEstablished]);
    ShowDatePair(dtpCaseAdmit, txtCaseAdmit, aPlanValues[kAdmitted]);
    ShowDatePair(dtpResolveBy, txtResolveBy, aPlanValues[kResolveBy]);
    ShowDatePair(dtpNextReview, txtNextReview, aPlanValues[kNextReview]);
    ShowDatePair(dtpConcurSup, txtConcurSup, aPlanValues[kConcurDate]);
    ShowDatePair(dtpClosedResolved, txtClosedResolved, aPlanValues[kClosed]);
    if (!aPlanValues[kProgram].empty()) SelectComboCode(cmbProgram, sProgramFieldDef, aPlanValues[kProgram]);
    if (!aPlanValues[kStatus].empty()) SelectComboCode(cmbStatus, sStatusFieldDef, aPlanValues[kStatus]);
    lblPrimaryProvider.SetCaption(aPlanExternals[kTherapist]);
    lblConcurringSupervisor.SetCaption(aPlanExternals[kConcurring]);
    txtAxis5.SetText(aPlanValues[kAxis5]);
    txtProblem.SetText(aPlanValues[kProblem]);
    txtAxis1.SetText(aPlanValues[kAxis1]);
    txtAxis2.SetText(aPlanValues[kAxis2]);
    txtAxis3.SetText(aPlanValues[kAxis3]);
    txtNarrative.SetText(aPlanValues[kNarrative]);
}

// The reverse of ShowPlanValues: date texts are converted to internal form, the patient comes from
// gsPatientIEN, and combo codes are read through their field definitions, with text as a scratch
// out-parameter. Provider values are not read here, because ChooseProvider writes them when one is
// picked.
void frmTreatmentPlan::CollectPlanValues() {
    aPlanValues[kEstablished] = ConvertDateText(txtEstablish.Text(), false);
    aPlanValues[kResolveBy] = ConvertDateText(txtResolveBy.Text(), false);
    aPlanValues[kConcurDate] = ConvertDateText(txtConcurSup.Text(), false);
    aPlanValues[kNextReview] = ConvertDateText(txtNextReview.Text(), false);
    aPlanValues[kClosed] = ConvertDateText(txtClosedResolved.Text(), false);
    aPlanValues[kAdmitted] = ConvertDateText(txtCaseAdmit.Text(), false);
    aPlanValues[kPatient] = gsPatientIEN;
    std::string text;
    aPlanValues[kStatus] = GetComboCode(cmbStatus, sStatusFieldDef, text, false);
    aPlanValues[kProgram] = GetComboCode(cmbProgram, sProgramFieldDef, text, false);
    aPlanValues[kAxis1] = txtAxis1.Text();
    aPlanValues[kAxis2] = txtAxis2.Text();
    aPlanValues[kAxis3] = txtAxis3.Text();
    aPlanValues[kAxis5] = txtAxis5.Text();
    aPlanValues[kProblem] = txtProblem.Text();
    aPlanValues[kNarrative] = TextBoxToText(txtNarrative);
}

// Fills the review controls from the values, with the provider labels showing the external names.
void frmTreatmentPlan::ShowReviewValues() {
    ShowDatePair(dtpReviewDate, txtReviewDate, aPlanValues[kRevDate]);
    ShowDatePair(DTPRevNxt, txtRevNxt, aPlanValues[kRevNext]);
    lblRevProvChoose.SetCaption(aPlanExternals[kRevTherapist]);
    lblRevSuperChoose.SetCaption(aPlanExternals[kRevPhysician]);
    txtProgressSmy.SetText(aPlanValues[kOutcome]);
}

void frmTreatmentPlan::CollectProgressSummary() { aPlanValues[kOutcome] = TextBoxToText(txtProgressSmy); }

// Leaves the review dates in aPlanValues in display form, as the row holds them; ReviewRowToValues
// converts them back. Row 0 adds a row and the index used is passed back. Internal provider values
// go into hidden columns, because the shown columns hold names.
void frmTreatmentPlan::ReviewValuesToRow(const std::string &iens, const std::string &flag, int &row) {
    aPlanValues[kRevDate] = ConvertDateText(aPlanValues[kRevDate], true);
    aPlanValues[kRevNext] = ConvertDateText(aPlanValues[kRevNext], true);
    int32_t at = row;
    SpecValuesToList(lvReviewDates, aPlanValues, aPlanExternals, kReviewIndexList, kReviewColumns, iens, at, flag);
    row = at;
    // A row outside the list's range gets no provider columns.
    if (row < 1 || row > lvReviewDates.ListItems().Count()) return;
    zor::ListItem &item = lvReviewDates.ListItems()(row);
    item.SetSubItem(kRevColProviderIEN, aPlanValues[kRevTherapist]);
    item.SetSubItem(kRevColSupervisorIEN, aPlanValues[kRevPhysician]);
}

// Reads the row's values, with its IENS going into gsWorkIEN and its flag into flag. It then
// converts the dates to internal form and takes the provider values from the hidden columns.
void frmTreatmentPlan::ReviewRowToValues(int row, std::string &flag) {
    ListToSpecValues(lvReviewDates, aPlanValues, aPlanExternals, kReviewIndexList, kReviewColumns, gsWorkIEN, row,
                     flag);
    aPlanValues[kRevDate] = ConvertDateText(aPlanValues[kRevDate], false);
    aPlanValues[kRevNext] = ConvertDateText(aPlanValues[kRevNext], false);
    if (row < 1 || row > lvReviewDates.ListItems().Count()) return;
    zor::ListItem &item = lvReviewDates.ListItems()(row);
    aPlanValues[kRevTherapist] = item.SubItem(kRevColProviderIEN);
    aPlanValues[kRevPhysician] = item.SubItem(kRevColSupervisorIEN);
}

// Clears first, so nothing from a previous review or its participants remains, then shows row
// nReviewRow.
void frmTreatmentPlan::ShowReviewRow() {
    ClearReview();
    std::string flag;
    ReviewRowToValues(nReviewRow, flag);
    ShowReviewValues();
}

void frmTreatmentPlan::ShowParticipantValues() {
    txtParticipant.SetText(aPlanValues[kParticipant]);
    txtRelationship.SetText(aPlanValues[kRelationship]);
}

void frmTreatmentPlan::CollectParticipantValues() {
    aPlanValues[kParticipant] = txtParticipant.Text();
    aPlanValues[kRelationship] = txtRelationship.Text();
}

// Writes participant values to a row (row 0 appends). A nonzero slot is stored in the hidden slot
// column, linking the row to its stage entry, while slot 0 leaves that column as it is.
void frmTreatmentPlan::ParticipantValuesToRow(const std::string &iens, const std::string &flag, int &row, int slot) {
    int32_t at = row;
    SpecValuesToList(lvParticipants, aPlanValues, aPlanExternals, kParticipantIndexList, kPairColumns, iens, at,
                     flag);
    row = at;
    if (slot != 0 && row >= 1 && row <= lvParticipants.ListItems().Count())
        lvParticipants.ListItems()(row).SetSubItem(kPartColSlot, std::to_string(slot));
}

// The slot comes back 0 for a row out of range or an empty slot column, since Val of empty text is
// 0.
void frmTreatmentPlan::ParticipantRowToValues(int row, std::string &flag, int &slot) {
    ListToSpecValues(lvParticipants, aPlanValues, aPlanExternals, kParticipantIndexList, kPairColumns, gsWorkIEN,
                     row, flag);
    slot = 0;
    if (row >= 1 && row <= lvParticipants.ListItems().Count())
        slot = int(rt::Val(lvParticipants.ListItems()(row).SubItem(kPartColSlot)));
}

// Shows row nParticipantRow; its flag lands in sRowFlag.
void frmTreatmentPlan::ShowParticipantRow() {
    int slot = 0;
    ParticipantRowToValues(nParticipantRow, sRowFlag, slot);
    ShowParticipantValues();
}

// Loads a saved review's participants from the server and stages each one so it gets a slot. The
// stage size is marked first, so ReviewCancel can trim what this staging adds.
void frmTreatmentPlan::LoadReviewParticipants(const std::string &reviewIENS) {
    nStageSizeAtReviewStart = UpperBound(aParticipantStage);
    int32_t count = 0;
    oPlanFile->CreateFieldSet("Participant Name", count);
    lvParticipants.ListItems().Clear();
    // Entries are skipped unless the first two comma pieces of their IENS match those of the
    // review's IENS.
    const std::string review = GetPiece(reviewIENS, ",", 1, 2);
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        oPlanFile->get_FieldSetIENs(i, iens);
        if (GetPiece(iens, ",", 1, 2) != review) continue;
        ReadParticipantValues(iens);
        int slot = 0;
        StageParticipant(iens, "", slot);
        int row = 0;
        ParticipantValuesToRow(iens, "", row, slot);
    }
    if (lvParticipants.ListItems().Count() > 0)
        if (zor::ListItem *row = lvParticipants.CurrentItem()) {
            row->EnsureVisible();
            row->SetSelected(true);
        }
}

// Stages a stored review's participants without showing them, and returns their slots as a comma
// list, e.g. "5,6"; the list is empty when there are none.
std::string frmTreatmentPlan::StageStoredParticipants(const std::string &reviewIENS) {
    int32_t count = 0;
    oPlanFile->CreateFieldSet("Participant Name", count);
    const std::string review = GetPiece(reviewIENS, ",", 1, 2);
    std::string slotText;
    for (int32_t i = 1; i <= count; ++i) {
        std::string iens;
        oPlanFile->get_FieldSetIENs(i, iens);
        if (GetPiece(iens, ",", 1, 2) != review) continue;
        ReadParticipantValues(iens);
        int slot = 0;
        StageParticipant(iens, "", slot);
        slotText += (slotText.empty() ? "" : ",") + std::to_string(slot);
    }
    return slotText;
}

// Shows the participants a review row holds in the stage: "3,4" counts two pieces and shows slots
// 3 and 4. Pieces below 1 are skipped.
void frmTreatmentPlan::LoadStagedParticipants(const std::string &slotList) {
    nStageSizeAtReviewStart = UpperBound(aParticipantStage);
    lvParticipants.ListItems().Clear();
    const int n = slotList.empty() ? 0 : int(std::count(slotList.begin(), slotList.end(), ',')) + 1;
    for (int i = 1; i <= n; ++i) {
        const int slot = int(rt::Val(GetPiece(slotList, ",", i)));
        if (slot < 1) continue;
        UnstageParticipant(slot);
        int row = 0;
        // A blank IEN is written as a single space, the same way new participant rows are written
        // elsewhere.
        ParticipantValuesToRow(gsWorkIEN.empty() ? " " : gsWorkIEN, sRowFlag, row, slot);
    }
    if (zor::ListItem *row = lvParticipants.CurrentItem()) row->SetSelected(true);
}

void frmTreatmentPlan::Axis4RowToValues(int row, std::string &flag, std::string &iens) {
    ListToSpecValues(lvAxis4, aPlanValues, aPlanExternals, kAxis4IndexList, kPairColumns, iens, row, flag);
}

void frmTreatmentPlan::ClearParticipant() {
    ClearParticipantValues();
    ShowParticipantValues();
}

// Clearing the values also drops the queued participant deletions; then the review controls, the
// participant list and the entry boxes are emptied.
void frmTreatmentPlan::ClearReview() {
    ClearReviewValues();
    ShowReviewValues();
    lvParticipants.ListItems().Clear();
    ClearParticipant();
}

// ---- review page states ----------------------------------------------------------------

void frmTreatmentPlan::PlaceReviewButtons(bool editing) {
    // While editing, Add, Edit and Delete are hidden, and OK and Cancel take the Edit and Delete
    // spots at their own sizes.
    if (editing) {
        cmdAdd.SetVisible(false);
        cmdEdit.SetVisible(false);
        cmdDelete.SetVisible(false);
        cmdOK.Move(cmdEdit.Left(), cmdEdit.Top(), cmdOK.Width(), cmdOK.Height());
        cmdCancel.Move(cmdDelete.Left(), cmdDelete.Top(), cmdCancel.Width(), cmdCancel.Height());
        cmdOK.SetVisible(true);
        cmdCancel.SetVisible(true);
    } else {
        cmdOK.SetVisible(false);
        cmdCancel.SetVisible(false);
        cmdAdd.SetVisible(true);
        cmdEdit.SetVisible(true);
        cmdDelete.SetVisible(true);
    }
}

// Flips the page state. It goes to browse when loading, when OK is showing (an edit is ending) or
// after a delete, and to editing otherwise. For example, ReviewAdd from browse opens editing, and
// ReviewOK calling it again returns to browse.
void frmTreatmentPlan::ToggleReviewEditing(bool fromDeleteClick) {
    const bool browse = bLoading || cmdOK.Visible() || fromDeleteClick;
    PlaceReviewButtons(!browse);
    if (browse) Focus(cmdAdd);
    EnableReviewFields(!browse);
    bool entryOpen = false;
    // Passing false closes any open participant entry along the way.
    SetParticipantControls(entryOpen);
    if (browse) {
        const bool rows = !ListIsEmpty(lvReviewDates);
        cmdEdit.SetEnabled(rows);
        cmdDelete.SetEnabled(rows);
        lvReviewDates.SetEnabled(rows);
        // Edit takes the focus when it is enabled; otherwise Focus skips it and the focus stays on
        // Add.
        Focus(cmdEdit);
    } else {
        Focus(txtReviewDate);
    }
}

void frmTreatmentPlan::EnableReviewFields(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &lvReviewDates, &lblReviewDate, &dtpReviewDate, &txtReviewDate, &lbNxtlRev, &DTPRevNxt, &txtRevNxt,
             &lblRevProv, &lblRevProvChoose, &cmdRevProvChoose, &lblRevSup, &lblRevSuperChoose,
             &cmdRevSuperChoose, &frParticipants, &FrPrgrsSmry, &txtProgressSmy})
        c->SetEnabled(enabled);
}

// While a review is being edited, an open entry enables the name and relationship boxes with their
// OK and Cancel, and locks the list and its buttons; a closed entry does the reverse. Outside
// review editing, entryOpen is forced false, so nothing in the frame is usable. Edit and Delete
// also need a real row.
void frmTreatmentPlan::SetParticipantControls(bool &entryOpen) {
    bool usable = false;
    if (cmdOK.Visible())
        usable = !entryOpen;
    else
        entryOpen = false;
    frParticipants.SetEnabled(usable || entryOpen);
    lvParticipants.SetEnabled(usable);
    cmdAddPartcp.SetEnabled(usable);
    const bool rows = usable && !ListIsEmpty(lvParticipants);
    cmdEditPartcp.SetEnabled(rows);
    cmdDeletePartcp.SetEnabled(rows);
    EnableParticipantFields(entryOpen);
    cmdOkPartcp.SetVisible(entryOpen);
    cmdCancelPartcp.SetVisible(entryOpen);
}

void frmTreatmentPlan::EnableParticipantFields(bool enabled) {
    for (zor::Control *c :
         std::initializer_list<zor::Control *>{&lblParticipant, &lblRelationship, &txtParticipant, &txtRelationship})
        c->SetEnabled(enabled);
}

// ---- keys, size, closing -----------------------------------------------------------------

void frmTreatmentPlan::Form_KeyDown(int &KeyCode, int Shift) {
    // Only Ctrl+T is handled, and holding Shift passes true to NextTabPage. Setting KeyCode to 0
    // keeps the key from reaching the focused control.
    if (KeyCode != zor::vbKeyT || !(Shift & zor::vbCtrlMask)) return;
    NextTabPage(SSTab1, (Shift & zor::vbShiftMask) != 0);
    KeyCode = 0;
}

void frmTreatmentPlan::Form_Resize() {
    SyncWindowState(*this);
    LimitMultiLineTextBoxWidth(*this);
}

void frmTreatmentPlan::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // Nothing was loaded, so nothing can be saved.
    if (gbDataChanged || !bPlanFileOpen) return;
    // Save(false) runs inside the question without unloading again; if the answer does not allow
    // closing, Cancel keeps the form open.
    if (!MayCloseAfterSaveQuestion([this] { return Save(false); })) Cancel = 1;
}

// Returns false without filing when the set never opened, earlier filings are still unknown, a
// sub-edit is open, validation fails or filing fails.
bool frmTreatmentPlan::Save(bool unloadAfter) {
    if (!bPlanFileOpen) return false;
    // Filings of an earlier Save whose answer was lost are looked for first
    // (the connection made again when it was lost); a plan still to file
    // after that files the values it was made of.
    const bool planKept = unsettled_.Holds(PlanPart());
    if (unsettled_.Settle() == Landing::Unknown) {
        TellUnfinished(gsLastError);
        return false;
    }
    // With removals pending, or the plan part still kept, the screen is neither read again nor
    // validated.
    if (!bRemovalsPending && !planKept) {
        if (CheckOpenSubEdit()) return false;
        CollectPlanValues();
        if (!ValidateTreatmentPlan()) return false;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const bool filed = FilePlan();
    zor::Screen::SetMousePointer(zor::vbDefault);
    // A failed filing keeps the window and every edit; the save can be run again.
    if (!filed) return false;
    // Marks the save, so Form_QueryUnload asks no more.
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    // The plan list is reloaded even when the form has been unloaded.
    LoadBHTreatmentPlanList();
    return true;
}

// Shrinks the arrays to one element, then closes and releases the record set; Form_Load rebuilds
// all of them.
void frmTreatmentPlan::Form_Unload(int & /*Cancel*/) {
    aSavedTabStops.assign(1, false);
    for (SpecArray *a : {&aPlanFields, &aPlanValues, &aPlanExternals}) a->assign(1, std::string());
    ResetSpare(aParticipantStage);
    ResetSpare(aReplacedReviewIENS);
    ResetSpare(aDeletedAxis4IENS);
    if (oPlanFile) {
        int16_t closed = 0;
        oPlanFile->CloseFile(closed);
        oPlanFile.reset();
    }
}

// ---- editing -------------------------------------------------------------------------------

namespace {

// Drops `slot` from a comma list of slots, the number exactly.
std::string WithoutSlot(const std::string &list, const std::string &slot) {
    std::string out;
    const int n = list.empty() ? 0 : int(std::count(list.begin(), list.end(), ',')) + 1;
    for (int i = 1; i <= n; ++i) {
        const std::string s = GetPiece(list, ",", i);
        // Empty pieces are dropped too, so "3,,4" without "4" gives "3". Pieces are compared
        // whole, so "14" stays when "4" is removed.
        if (s.empty() || s == slot) continue;
        out += (out.empty() ? "" : ",") + s;
    }
    return out;
}

// Matches whole pieces only: "3,14" does not hold "4".
bool HasSlot(const std::string &list, const std::string &slot) {
    const int n = list.empty() ? 0 : int(std::count(list.begin(), list.end(), ',')) + 1;
    for (int i = 1; i <= n; ++i)
        if (GetPiece(list, ",", i) == slot) return true;
    return false;
}

// Adds a slot once: "" with "4" gives "4", "3" gives "3,4", and "3,4" comes back unchanged.
std::string WithSlot(const std::string &list, const std::string &slot) {
    if (HasSlot(list, slot)) return list;
    return list.empty() ? slot : list + "," + slot;
}

// Scrolls to and selects the list's current item; does nothing for an empty list.
void MarkSelected(zor::ListView &list) {
    if (list.ListItems().Count() == 0) return;
    if (zor::ListItem *row = list.CurrentItem()) {
        row->EnsureVisible();
        row->SetSelected(true);
    }
}

} // namespace

// Hooks every event handler; it is called once, from the constructor.
void frmTreatmentPlan::WireEditing() {
    struct Pair {
        zor::DatePicker *picker;
        zor::TextBox *box;
    };
    for (Pair p : {Pair{&dtpEstablish, &txtEstablish}, Pair{&dtpCaseAdmit, &txtCaseAdmit},
                   Pair{&dtpResolveBy, &txtResolveBy}, Pair{&dtpNextReview, &txtNextReview},
                   Pair{&dtpConcurSup, &txtConcurSup}, Pair{&dtpClosedResolved, &txtClosedResolved},
                   Pair{&dtpReviewDate, &txtReviewDate}, Pair{&DTPRevNxt, &txtRevNxt}}) {
        // A date picked in the drop-down lands in the box, with the focus;
        // the focus is not pulled back when it leaves the picker otherwise.
        p.picker->Change = [this, p] {
            // GetControlDate with true gives the display text the boxes show.
            p.box->SetText(GetControlDate(*p.picker, true));
            // The focus moves only when the picker itself is active, so a Change raised while
            // another control is active leaves the focus alone.
            if (zor::Screen::ActiveControl() == p.picker) Focus(*p.box);
        };
    }
    cmdPrimaryProvider.Click = [this] { ChooseProvider(kTherapist, lblPrimaryProvider); };
    // Picking a concurring supervisor also enables the concurrence date; nothing here disables it
    // again.
    cmdConcurringSupervisor.Click = [this] {
        ChooseProvider(kConcurring, lblConcurringSupervisor);
        if (!aPlanExternals[kConcurring].empty())
            for (zor::Control *c : std::initializer_list<zor::Control *>{&lblConcurSup, &dtpConcurSup, &txtConcurSup})
                c->SetEnabled(true);
    };
    cmdRevProvChoose.Click = [this] { ChooseProvider(kRevTherapist, lblRevProvChoose); };
    cmdRevSuperChoose.Click = [this] { ChooseProvider(kRevPhysician, lblRevSuperChoose); };
    cmbStatus.Click = [this] { StatusClick(); };
    cmdAxis4Add.Click = [this] { Axis4Add(); };
    cmdAxis4Delete.Click = [this] { Axis4Delete(); };

    cmdAdd.Click = [this] { ReviewAdd(); };
    cmdEdit.Click = [this] { ReviewEdit(); };
    lvReviewDates.DblClick = [this] { ReviewEdit(); };
    // Enter (13) opens the selected review like a double-click, and zeroing the key stops it going
    // further.
    lvReviewDates.KeyPress = [this](int &key) {
        if (key != 13) return;
        key = 0;
        ReviewEdit();
    };
    // Clicking a header sorts the list by that column.
    lvReviewDates.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvReviewDates, h); };
    lvReviewDates.ItemClick = [this](zor::ListItem &) { ReviewItemClick(); };
    cmdOK.Click = [this] { ReviewOK(); };
    cmdCancel.Click = [this] { ReviewCancel(); };
    cmdDelete.Click = [this] { ReviewDelete(); };

    cmdAddPartcp.Click = [this] { ParticipantAdd(); };
    cmdEditPartcp.Click = [this] { ParticipantEdit(); };
    lvParticipants.DblClick = [this] { ParticipantEdit(); };
    cmdOkPartcp.Click = [this] { ParticipantOK(); };
    cmdCancelPartcp.Click = [this] { ParticipantCancel(); };
    cmdDeletePartcp.Click = [this] { ParticipantDelete(); };
    txtParticipant.KeyPress = [](int &key) { EnterToTab(key); };
    txtRelationship.KeyPress = [](int &key) { EnterToTab(key); };

    // bInItemClick keeps the check from running again through events it raises; clicks while
    // loading or while the form is hidden are ignored.
    SSTab1.TabClick = [this](int) {
        if (bLoading || !Visible() || bInItemClick) return;
        bInItemClick = true;
        CheckOpenSubEdit();
        bInItemClick = false;
    };
    // Arriving on the review page puts the focus on OK while editing, on Edit when there are rows,
    // and on Add otherwise.
    SSTab1.GotFocus = [this] {
        if (SSTab1.Tab() != 2) return;
        if (cmdOK.Visible()) {
            Focus(cmdOK);
        } else if (cmdEdit.Enabled()) {
            lvReviewDates.SetEnabled(true);
            Focus(cmdEdit);
        } else {
            Focus(cmdAdd);
        }
    };
    // Tab types into the multi-line boxes while they have the focus.
    for (zor::TextBox *t : {&txtAxis1, &txtAxis2, &txtAxis3, &txtNarrative, &txtProgressSmy}) {
        // Tab stops are cleared on entry and restored from aSavedTabStops on exit.
        t->GotFocus = [this] { ClearTabStops(*this); };
        t->LostFocus = [this] { RestoreTabStops(*this, aSavedTabStops); };
    }
    // Leaving Add, Delete or the problem box hands off to NextTabPageFromControl; the review date
    // box passes true instead of false.
    for (zor::Control *c : std::initializer_list<zor::Control *>{&cmdAdd, &cmdDelete, &txtProblem})
        c->LostFocus = [this, c] { NextTabPageFromControl(*c, SSTab1, false); };
    txtReviewDate.LostFocus = [this] { NextTabPageFromControl(txtReviewDate, SSTab1, true); };
}

// The entry index selects both the internal value and the shown name. All four pickers use the
// therapist field definition.
void frmTreatmentPlan::ChooseProvider(int entry, zor::Label &label) {
    ChooseProviderToLabel(aPlanExternals[size_t(entry)], aPlanValues[size_t(entry)], sTherapistFieldDef, label);
}

// Status "A" clears and disables the closed date; any other code, an empty one included, enables
// it.
void frmTreatmentPlan::StatusClick() {
    std::string text;
    const bool active = GetComboCode(cmbStatus, sStatusFieldDef, text, false) == "A";
    if (active) txtClosedResolved.SetText("");
    for (zor::Control *c :
         std::initializer_list<zor::Control *>{&lblDateClosedResolved, &dtpClosedResolved, &txtClosedResolved})
        c->SetEnabled(!active);
}

void frmTreatmentPlan::Axis4Add() {
    // A chosen code comes in as Code, Narrative, no IEN, modify flag "0"
    // (so the save files it) and "A"; a narrative already listed is skipped.
    std::string value, ien, items;
    ChooseAxis4Codes(value, ien, items, lvAxis4, "1,2,,0,A^2,1,,0,A", 2);
    MarkSelected(lvAxis4);
}

// Only a row with an IENS is queued in aDeletedAxis4IENS; a row added since loading is simply
// dropped from the list.
void frmTreatmentPlan::Axis4Delete() {
    zor::ListItem *row = lvAxis4.SelectedItem();
    if (!row) return;
    const int index = row->Index();
    std::string flag, iens;
    Axis4RowToValues(index, flag, iens);
    if (!iens.empty()) AppendSpare(aDeletedAxis4IENS, iens);
    lvAxis4.ListItems().Remove(index);
    MarkSelected(lvAxis4);
}

// Opens editing for a new review. The provider and supervisor start as the plan's responsible and
// concurring providers. The stage size is marked so ReviewCancel can drop participants staged
// during this review.
void frmTreatmentPlan::ReviewAdd() {
    bEditingSavedReview = false;
    ToggleReviewEditing();
    ClearReview();
    aPlanValues[kRevTherapist] = aPlanValues[kTherapist];
    aPlanExternals[kRevTherapist] = aPlanExternals[kTherapist];
    aPlanValues[kRevPhysician] = aPlanValues[kConcurring];
    aPlanExternals[kRevPhysician] = aPlanExternals[kConcurring];
    ShowReviewValues();
    nStageSizeAtReviewStart = UpperBound(aParticipantStage);
    // Lets pending events run before the focus request.
    zor::DoEvents();
    Focus(txtReviewDate);
}

void frmTreatmentPlan::ReviewEdit() {
    // A second open while one is being edited would lose its entries.
    if (cmdOK.Visible() || ListIsEmpty(lvReviewDates)) return;
    zor::ListItem *row = lvReviewDates.SelectedItem();
    if (!row) return;
    // The row index is kept in nReviewRow for ReviewOK and ReviewItemClick.
    nReviewRow = row->Index();
    row->SetSelected(true);
    bEditingSavedReview = true;
    ToggleReviewEditing();
    ShowReviewRow();
    nStageSizeAtReviewStart = UpperBound(aParticipantStage);
    const std::string indices = row->SubItem(kRevColIndices), deleted = row->SubItem(kRevColDeleted);
    // Participants come from the server when the row has no slot lists, and from the stage when it
    // has staged slots. None are shown when only deleted slots remain.
    if (indices.empty() && deleted.empty())
        LoadReviewParticipants(row->SubItem(kRevColIEN));
    else if (!indices.empty())
        LoadStagedParticipants(indices);
    else
        lvParticipants.ListItems().Clear();
    // Keeps the mark at the stage size from before this review's participants were staged, so
    // Cancel trims them.
    nStageSizeAtReviewStart = std::min(nStageSizeAtReviewStart, UpperBound(aParticipantStage));
    if (lvParticipants.ListItems().Count() > 0) {
        lvParticipants.SetSelectedItem(&lvParticipants.ListItems()(1));
        lvParticipants.ListItems()(1).SetSelected(true);
    }
    bool open = false;
    SetParticipantControls(open);
    ShowReviewValues();
    Focus(txtReviewDate);
}

// Writes the open review into its list row and its participants into the stage; nothing reaches
// the server until Save.
void frmTreatmentPlan::ReviewOK() {
    if (cmdOkPartcp.Visible()) {
        ShowError("Click OK or Cancel to continue!", this);
        ShowPage(2);
        Focus(cmdOkPartcp);
        return;
    }
    CollectPlanValues();
    CollectProgressSummary();
    if (!ValidateReview()) return;
    bReviewsChanged = true;
    std::string flag, iens;
    // An edited saved review keeps flag "E"; a re-dated row or a row with no IENS becomes "A".
    if (bEditingSavedReview && nReviewRow >= 1 && nReviewRow <= lvReviewDates.ListItems().Count()) {
        flag = "E";
        const std::string saved = lvReviewDates.ListItems()(nReviewRow).SubItem(kRevColIEN);
        if (!saved.empty() && GetPiece(saved, ",", 2) != aPlanValues[kRevDate]) {
            // Re-dated: filed anew under the new date, the old entry removed.
            AppendSpare(aReplacedReviewIENS, saved);
            flag = "A";
            iens = " ";
        } else if (saved.empty()) {
            flag = "A";
        }
    } else {
        // A new review whose date matches a queued removed entry takes that entry's IENS and flag
        // "E" and leaves the queue, so the stored entry is edited instead of removed. The loop
        // stops before the spare element.
        flag = "A";
        for (size_t i = 1; i + 1 < aReplacedReviewIENS.size(); ++i) {
            std::string &queued = aReplacedReviewIENS[i];
            if (queued.empty() || GetPiece(queued, ",", 2) != aPlanValues[kRevDate]) continue;
            iens = queued;
            queued.clear();
            flag = "E";
            break;
        }
        // The placeholder row is removed and the real columns come back.
        if (lvReviewDates.ListItems().Count() == 1 &&
            GetPiece(lvReviewDates.ListItems()(1).Text(), " ", 1) == "No") {
            lvReviewDates.ListItems().Clear();
            SetReviewColumns();
        }
        // Row 0 appends.
        nReviewRow = 0;
    }
    ReviewValuesToRow(iens, flag, nReviewRow);
    if (nReviewRow < 1 || nReviewRow > lvReviewDates.ListItems().Count()) return;
    zor::ListItem &row = lvReviewDates.ListItems()(nReviewRow);
    lvReviewDates.SetSelectedItem(&row);

    std::string indices = row.SubItem(kRevColIndices), deleted = row.SubItem(kRevColDeleted);
    // Each participant deleted in this review gets flag D in its stage text, keeping name,
    // relationship and IENS, and moves from the indices list to the deleted list. For example,
    // "3,4" with slot 4 deleted leaves indices "3" and deleted "4".
    for (size_t i = 1; i + 1 < aDeletedParticipantSlots.size(); ++i) {
        const int slot = int(rt::Val(aDeletedParticipantSlots[i]));
        if (slot < 1 || slot >= int(aParticipantStage.size())) continue;
        std::string &s = aParticipantStage[size_t(slot)];
        s = GetPiece(s, "^", 1, 3) + "^D";
        deleted = WithSlot(deleted, std::to_string(slot));
        indices = WithoutSlot(indices, std::to_string(slot));
    }
    // Every listed participant is staged again with its current values. A row without a slot gets
    // a new one, e.g. the spare at 6, and joins the indices list as "3,6".
    for (int r = 1; r <= lvParticipants.ListItems().Count(); ++r) {
        std::string partFlag;
        int slot = 0;
        ParticipantRowToValues(r, partFlag, slot);
        const std::string partIENS = gsWorkIEN;
        StageParticipant(partIENS, partFlag, slot);
        indices = WithSlot(indices, std::to_string(slot));
    }
    row.SetSubItem(kRevColIndices, indices);
    row.SetSubItem(kRevColDeleted, deleted);

    // ClearReview also drops the deletion queue just applied.
    ClearReview();
    ToggleReviewEditing();
    MarkSelected(lvReviewDates);
}

// Discards the edit and trims the stage back to its size when the review opened.
void frmTreatmentPlan::ReviewCancel() {
    ClearReview();
    ToggleReviewEditing();
    ResetSpare(aDeletedParticipantSlots);
    // Keeps mark + 1 elements: with a mark of 3, elements 0 to 3 stay and element 3 is cleared to
    // serve as the spare again. A mark of 0 keeps two elements.
    const size_t keep = size_t(std::max(nStageSizeAtReviewStart, 1)) + 1;
    if (aParticipantStage.size() > keep) aParticipantStage.resize(keep);
    if (!aParticipantStage.empty()) aParticipantStage.back().clear();
}

// A stored review (IENS piece 1 above 0) is queued for removal and marks the reviews as changed;
// an unsaved row is simply dropped.
void frmTreatmentPlan::ReviewDelete() {
    if (ListIsEmpty(lvReviewDates)) return;
    zor::ListItem *row = lvReviewDates.SelectedItem();
    if (!row) return;
    const std::string iens = row->SubItem(kRevColIEN);
    if (rt::Val(GetPiece(iens, ",", 1)) > 0) {
        AppendSpare(aReplacedReviewIENS, iens);
        bReviewsChanged = true;
    }
    lvReviewDates.ListItems().Remove(row->Index());
    EnableReviewFields(false);
    if (lvReviewDates.ListItems().Count() > 0) {
        lvReviewDates.SetEnabled(true);
        MarkSelected(lvReviewDates);
    } else {
        // With the last row gone, the page goes to browse with Edit and Delete off.
        ToggleReviewEditing(true);
    }
    ClearReview();
}

// After CheckOpenSubEdit, the selection returns to row nReviewRow. bInItemClick makes any
// ItemClick raised by that reselection only reselect and clear the flag.
void frmTreatmentPlan::ReviewItemClick() {
    auto reselect = [this] {
        if (nReviewRow >= 1 && nReviewRow <= lvReviewDates.ListItems().Count())
            lvReviewDates.SetSelectedItem(&lvReviewDates.ListItems()(nReviewRow));
    };
    if (bInItemClick) {
        reselect();
        bInItemClick = false;
        return;
    }
    if (!CheckOpenSubEdit()) return;
    bInItemClick = true;
    reselect();
    bInItemClick = false;
    if (cmdOK.Visible()) Focus(cmdOK);
}

// Opens the entry boxes for a new participant; they are enabled only while a review is being
// edited.
void frmTreatmentPlan::ParticipantAdd() {
    bEditingParticipant = false;
    bool open = true;
    SetParticipantControls(open);
    Focus(txtParticipant);
}

// Ignored while an entry is open or the list is empty.
void frmTreatmentPlan::ParticipantEdit() {
    if (cmdOkPartcp.Visible() || ListIsEmpty(lvParticipants)) return;
    zor::ListItem *row = lvParticipants.SelectedItem();
    if (!row) return;
    nParticipantRow = row->Index();
    bool open = true;
    SetParticipantControls(open);
    bEditingParticipant = true;
    ShowParticipantRow();
    Focus(txtParticipant);
}

// Writes the entry to the list only; staging happens in ReviewOK.
void frmTreatmentPlan::ParticipantOK() {
    CollectParticipantValues();
    if (!ValidateParticipant()) return;
    bool open = false;
    SetParticipantControls(open);
    if (bEditingParticipant && nParticipantRow >= 1 && nParticipantRow <= lvParticipants.ListItems().Count()) {
        zor::ListItem &row = lvParticipants.ListItems()(nParticipantRow);
        const int slot = int(rt::Val(row.SubItem(kPartColSlot)));
        const std::string iens = row.SubItem(kPartColIEN);
        // A row added in this review stays an addition.
        const std::string flag = iens.empty() ? "A" : "E";
        int at = nParticipantRow;
        // The slot stays the same, so ReviewOK restages the same entry.
        ParticipantValuesToRow(iens.empty() ? " " : iens, flag, at, slot);
        Focus(cmdEditPartcp);
    } else {
        int at = 0;
        // A new row gets a blank IEN, flag "A" and no slot; ReviewOK gives it one.
        ParticipantValuesToRow(" ", "A", at, 0);
        if (at >= 1) lvParticipants.SetSelectedItem(&lvParticipants.ListItems()(at));
        Focus(cmdAddPartcp);
    }
    open = false;
    SetParticipantControls(open);
    ClearParticipant();
    MarkSelected(lvParticipants);
}

// Focus returns to the button that opened the entry.
void frmTreatmentPlan::ParticipantCancel() {
    bool open = false;
    SetParticipantControls(open);
    ClearParticipant();
    Focus(bEditingParticipant ? cmdEditPartcp : cmdAddPartcp);
}

// Hides any open entry's OK and Cancel first. A staged row's slot is queued in
// aDeletedParticipantSlots for ReviewOK to apply; a row without a slot is simply removed.
void frmTreatmentPlan::ParticipantDelete() {
    cmdOkPartcp.SetVisible(false);
    cmdCancelPartcp.SetVisible(false);
    if (ListIsEmpty(lvParticipants)) return;
    zor::ListItem *row = lvParticipants.SelectedItem();
    if (!row) return;
    const int slot = int(rt::Val(row->SubItem(kPartColSlot)));
    if (slot > 0) AppendSpare(aDeletedParticipantSlots, std::to_string(slot));
    lvParticipants.ListItems().Remove(row->Index());
    bool open = false;
    SetParticipantControls(open);
    if (lvParticipants.ListItems().Count() > 0)
        MarkSelected(lvParticipants);
    else
        Focus(cmdAddPartcp);
    ClearParticipant();
}

// ---- the chart's opener -----------------------------------------------------------------

void ShowTreatmentPlan() { zor::DefaultForm<frmTreatmentPlan>().Show(zor::vbModal); }

// Registers ShowTreatmentPlan, which shows this form modally, as the chart's treatment plan
// opener.
void ConnectTreatmentPlan() { ChartOpeners().TreatmentPlan = ShowTreatmentPlan; }

} // namespace zorvane
