/*
 * Shows either the current referral or the face sheet as Item and Data rows in one list, chosen
 * once at load by gnRefDisplayMode. For a referral, ShowReferralRows reads the gsRef variables and
 * section arrays and gives every row a block number in its Tag. A column click then moves whole
 * blocks, so a section's rows stay together. Face-sheet mode splits gsFaceSheetReply into
 * sections_ and leaves filling and sorting to shared helpers. FitColumns widens the columns after
 * filling, and printing uses a heading chosen by mode_.
 */
#include "zorvane/referral/frmDispRef.h"

#include "platform/forms/textmeasure.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmEmpty.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reports.h"
#include "zorvane/referral/currentreferral.h"

#include <algorithm>

namespace zorvane {

namespace {

// What the chart stores in a display-mode referral for a value the server
// left empty: a row shown only "when set" is left out while it holds this.
const std::string kFiller(15, '-');
// Fills the Data cell of a section's caption row, and closes the service-category section.
const std::string kAsterisks(90, '*');

bool IsSet(const std::string &value) {
    // Only the exact 15-hyphen filler counts as unset. An empty value, as stored outside modes 2
    // and 4, counts as set and its row is shown.
    return value != kFiller;
}

// The two kinds of list print by their own heading and first line.
constexpr int16_t kReferralMode = 11;
constexpr int16_t kFaceSheetMode = 12;

} // namespace

void ShowDispRef() {
    frmDispRef window;
    window.Show(zor::vbModal);
}

frmDispRef::frmDispRef() : Form("frmDispRef") {
    SetCaption("Display Referral");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 10200, 7560);

    lblName.Move(120, 120, 3120, 255);
    lblSex.Move(3300, 120, 720, 255);
    lblDOB.Move(4080, 120, 1380, 255);
    lblAge.Move(5520, 120, 1320, 255);
    lblSSN.Move(6900, 120, 1500, 255);
    lblChartNo.Move(8460, 120, 1560, 255);
    for (zor::Label *l : {&lblName, &lblSex, &lblDOB, &lblAge, &lblSSN, &lblChartNo})
        l->SetFontBold(true);
    lblTitle.Move(120, 480, 9900, 255);
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetFontBold(true);

    frRefRecFrame1.Move(120, 840, 9900, 5580);
    lvReferralRec.Move(120, 270, 9660, 5190);
    lvReferralRec.SetView(zor::lvwReport);
    lvReferralRec.SetFullRowSelect(true);
    lvReferralRec.SetHideSelection(false);
    lvReferralRec.SetFontName("Courier New");
    lvReferralRec.SetFontSize(8);

    cmdPrint.Move(7380, 6600, 1215, 375);
    cmdExit.Move(8805, 6600, 1215, 375);
    cmdExit.SetCancel(true);

    cmdPrint.Click = [this] { cmdPrint_Click(); };
    cmdExit.Click = [this] { Unload(); };
    lvReferralRec.ColumnClick = [this](zor::ColumnHeader &header) {
        // Referral rows sort by block, keeping sections intact; any other mode uses the plain list
        // sort on the clicked header.
        if (mode_ == kReferralMode)
            SortReferralRows(header.Index());
        else
            SortListView(lvReferralRec, header);
    };
}

// ---- loading ----------------------------------------------------------------

void frmDispRef::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    // Sizes the columns by characters: 20 and 70 widths of "X" in the form's font.
    const int x = TextWidth("X");
    lvReferralRec.ColumnHeaders().Clear();
    lvReferralRec.ColumnHeaders().Add(-1, "", "Item", 20 * x);
    lvReferralRec.ColumnHeaders().Add(-1, "", "Data", 70 * x);
    ShowPatientBanner(*this);

    // A mode other than 11 or 12 fills no rows, though the columns are still fitted.
    mode_ = gnRefDisplayMode;
    if (mode_ == kReferralMode) {
        SetCaption("Display Referral");
        frRefRecFrame1.SetCaption(" Referral Data ");
        lblTitle.SetVisible(false);
        ShowReferralRows();
    } else if (mode_ == kFaceSheetMode) {
        SetCaption("Display Face Sheet");
        frRefRecFrame1.SetCaption(" Ambulatory Care Record Brief ");
        lblTitle.SetVisible(UserHasKey("ZORVANE") || gbProgrammer);
        // Clearing the flags first keeps sections of an earlier split from showing in this one.
        sections_.ClearFlags();
        SplitFaceSheetReply();
        ShowFaceSheetRows();
    }
    FitColumns();
}

void frmDispRef::Form_Resize() {
    SyncWindowState(*this);
}

zor::ListItem &frmDispRef::AddRow(const std::string &item) {
    zor::ListItem &row = lvReferralRec.ListItems().Add(-1, "", item);
    // Each row outside a section opens its own block, while rows added between BeginSection and
    // EndSection share the caption's number. Two plain rows get 1 and 2, a section caption and its
    // rows all get 3, and the next plain row gets 4.
    if (!inSection_) ++block_;
    row.SetTag(std::to_string(block_));
    return row;
}

void frmDispRef::Row(const std::string &item, const std::string &data) {
    AddRow(item).SetSubItem(1, data);
}

void frmDispRef::BeginSection(const std::string &caption) {
    // Cleared first so the caption row opens a new block, then set so the rows that follow join
    // it.
    inSection_ = false;
    Row(caption, kAsterisks);
    inSection_ = true;
}

void frmDispRef::EndSection() {
    inSection_ = false;
}

void frmDispRef::Blank() {
    AddRow(" ");
}

void frmDispRef::Continuation(const std::string &data) {
    Row(" ", data);
}

void frmDispRef::ShowReferralRows() {
    lvReferralRec.ListItems().Clear();
    // Resetting the counter and the section state makes each fill number its blocks from 1.
    block_ = 0;
    inSection_ = false;
    Row("Date Initiated", gsRefDateInitiated);
    Row("Referral #", gsRefNumber);
    Row("Status", gsRefStatus);
    Row("Referral Type", gsRefType);
    // The type decides the destination row. Any set type other than the three named here shows the
    // facility row, and an unset type shows none.
    if (IsSet(gsRefType)) {
        if (gsRefType == "OTHER" || gsRefType == "DUNMO") {
            if (IsSet(gsRefVendor)) Row("To Primary Vendor", gsRefVendor);
            if (IsSet(gsRefOtherProvider)) Row("To Other Provider", gsRefOtherProvider);
        } else if (gsRefType == "IN-HOUSE") {
            if (IsSet(gsRefToClinic)) Row("To In-House Clinic", gsRefToClinic);
        } else if (IsSet(gsRefToFacility)) {
            Row("To Qorvel Facility", gsRefToFacility);
        }
    }
    Row("Requesting Facility", gsRefFromFacility);
    Row("Requesting Provider", gsChosenProvider);
    Row("Primary Payor", gsRefPrimaryPayor);
    if (gbRefUseCategories) {
        Row("ICD Diagnostic Category", gsRefICDCategory);
        Row("CPT Service Category", gsRefCPTCategory);
    }
    if (gbRefHasServiceCategories) AddServiceCategoryRows();

    Row("Patient Type", gsRefPatientType);
    // One actual date alone does not count: the stay is shown as expected.
    const bool actual = IsSet(gsRefBeginDOS) && IsSet(gsRefEndDOS);
    // A patient type that is neither of these, filler or empty, shows no date or stay rows.
    if (gsRefPatientType == "INPATIENT") {
        if (actual) {
            Row("Actual Begin DOS", gsRefBeginDOS);
            Row("Actual End DOS", gsRefEndDOS);
            Row("Actual Length Of Stay", gsRefLOS);
        } else {
            Row("Expected Begin DOS", gsRefExpBeginDOS);
            Row("Expected End DOS", gsRefExpEndDOS);
            Row("Estimated Length Of Stay", gsRefEstLOS);
        }
    } else if (gsRefPatientType == "OUTPATIENT") {
        Row("Estimated Number Of Visits", gsRefVisits);
        if (actual) {
            Row("Actual Begin DOS", gsRefBeginDOS);
            Row("Actual End DOS", gsRefEndDOS);
        } else {
            Row("Expected Begin DOS", gsRefExpBeginDOS);
            Row("Expected End DOS", gsRefExpEndDOS);
        }
    }

    Row("Created By", gsRefCreatedBy);
    Row("Date Created", gsRefDateCreated);
    Row("Date Last Modified", gsRefDateModified);
    Row("Priority", gsPriority);
    if (IsSet(gsRefScheduleWithin)) Row("Schedule Within # Of Days", gsRefScheduleWithin);
    if (IsSet(gsRefSendMedInfo)) Row("Send Additional Medical Info?", gsRefSendMedInfo);
    Row("Purpose Of Referral", gsRefPurpose);
    if (IsSet(gsRefSchedulerNotes)) Row("Notes To Scheduler", gsRefSchedulerNotes);
    if (IsSet(gsRefDRG)) Row("Provisional DRG", gsRefDRG);
    if (gbRefHasComments) AddHistoryRows();
    if (gbRefHasDiagnoses) AddDiagnosisRows();
    if (gbRefHasProcedures) AddProcedureRows();
}

namespace {

// Entries 1 to the end of an array counted from 1.
template <typename F>
void EachEntry(const std::vector<std::string> &array, F &&f) {
    // Starts at 1 to skip the unused entry 0; an empty array or one of size 1 makes no calls.
    for (size_t i = 1; i < array.size(); ++i)
        f(i);
}

const std::string &At(const std::vector<std::string> &array, size_t i) {
    static const std::string empty;
    // Guards reads from a parallel array that may be shorter than the one being walked, returning
    // "" past its end.
    return i < array.size() ? array[i] : empty;
}

} // namespace

void frmDispRef::AddServiceCategoryRows() {
    BeginSection("Local Service Categories");
    EachEntry(gaRefServiceCategories, [&](size_t i) {
        if (!gaRefServiceCategories[i].empty()) Continuation(gaRefServiceCategories[i]);
    });
    // Only this section ends with a row of asterisks, and that row stays inside the section's
    // block.
    Continuation(kAsterisks);
    EndSection();
}

void frmDispRef::AddHistoryRows() {
    BeginSection("Pertinent Med HX,Lab");
    EachEntry(gaRefComments, [&](size_t i) {
        if (!gaRefComments[i].empty()) Continuation(gaRefComments[i]);
    });
    EndSection();
}

void frmDispRef::AddDiagnosisRows() {
    BeginSection("Sivra DXs");
    EachEntry(gaRefDxCode, [&](size_t i) {
        // Entries with no code are skipped, such as ones left empty when fewer rows came than the
        // count announced.
        if (gaRefDxCode[i].empty()) return;
        Blank();
        Row("Diagnosis", gaRefDxCode[i]);
        Row("ICD Description", At(gaRefDxText, i));
        Row("Type", At(gaRefDxStatus, i));
        Row("Diagnosis Narrative", At(gaRefDxNarrative, i));
        Blank();
    });
    EndSection();
}

void frmDispRef::AddProcedureRows() {
    BeginSection("Sivra Procedures");
    EachEntry(gaRefPxCode, [&](size_t i) {
        if (gaRefPxCode[i].empty()) return;
        Blank();
        Row("Procedure", gaRefPxCode[i]);
        Row("CPT Description", At(gaRefPxText, i));
        Row("Type", At(gaRefPxStatus, i));
        Row("Procedure Narrative", At(gaRefPxNarrative, i));
        Blank();
    });
    EndSection();
}

// ---- sorting and column widths -------------------------------------------------

void frmDispRef::SortReferralRows(int column) {
    struct Cells {
        // hasData records whether a row had a Data cell, so blank rows are rebuilt without one.
        std::string item, data, tag;
        bool hasData;
    };
    // The blocks in their present order: rows of one Tag stand together.
    std::vector<std::vector<Cells>> blocks;
    zor::ListItemList &rows = lvReferralRec.ListItems();
    for (int r = 1; r <= rows.Count(); ++r) {
        zor::ListItem &row = rows(r);
        // A new block starts whenever the Tag differs from the previous row's, which relies on a
        // block's rows being next to each other.
        if (blocks.empty() || blocks.back().front().tag != row.Tag()) blocks.emplace_back();
        blocks.back().push_back({row.Text(), row.SubItem(1), row.Tag(), row.SubItemCount() > 0});
    }
    // With fewer than two blocks there is nothing to reorder.
    if (blocks.size() < 2) return;
    // Each block sorts by its first row, as the list's sort would sort it.
    zor::ListView &heads = EmptyForm().ListView;
    // Another form's list view is used as scratch: it gets the same columns and one row per block,
    // taken from each block's first row.
    CopyColumnHeaders(lvReferralRec, heads);
    heads.ListItems().Clear();
    for (const auto &block : blocks)
        heads.ListItems().Add(-1, "", block.front().item).SetSubItem(1, block.front().data);
    std::vector<std::string> entries;
    bool continuation = false;
    BuildSortKeys(heads, entries, column, continuation);
    heads.ListItems().Clear();
    std::vector<size_t> order;
    for (const std::string &entry : entries)
        order.push_back(static_cast<size_t>(std::stoi(entry.substr(entry.rfind('\x1e') + 1))) - 1);
    // Already in this order: the second click reverses it.
    bool changed = false;
    // If the sort leaves every block where it was, the order is reversed instead, so repeated
    // clicks switch between ascending and descending.
    for (size_t i = 0; i < order.size(); ++i)
        changed = changed || order[i] != i;
    if (!changed) std::reverse(order.begin(), order.end());

    // Rows are rebuilt with their old tags, so the next sort finds the same blocks.
    rows.Clear();
    for (size_t b : order)
        for (const Cells &c : blocks[b]) {
            zor::ListItem &row = rows.Add(-1, "", c.item);
            if (c.hasData) row.SetSubItem(1, c.data);
            row.SetTag(c.tag);
        }
}

void frmDispRef::FitColumns() {
    zor::ColumnHeaderList &columns = lvReferralRec.ColumnHeaders();
    zor::ListItemList &rows = lvReferralRec.ListItems();
    for (int c = 1; c <= columns.Count(); ++c) {
        // Starts from the current width, so a column only grows. Column 1 measures the item text,
        // and later columns measure the subitem one place to their left.
        int widest = columns(c).Width();
        for (int r = 1; r <= rows.Count(); ++r) {
            const std::string text = c == 1 ? rows(r).Text() : rows(r).SubItem(c - 1);
            widest = std::max(widest, zor::TextWidthInFont(lvReferralRec.Font(), text));
        }
        columns(c).SetWidth(widest);
    }
}

// ---- the face sheet: the split and rows the chart's face sheet uses -----------

void frmDispRef::SplitFaceSheetReply() {
    SplitFaceSheet(gsFaceSheetReply, sections_);
}

void frmDispRef::ShowFaceSheetRows() {
    zorvane::ShowFaceSheetRows(sections_, lvReferralRec);
}

// ---- printing -----------------------------------------------------------------

void frmDispRef::cmdPrint_Click() {
    cdlPrint.SetCancelError(true);
    cdlPrint.SetFlags(zor::cdlPDHidePrintToFile | zor::cdlPDNoSelection);
    // If ShowPrinter returns false, nothing is printed.
    if (!cdlPrint.ShowPrinter()) return;
    PrintDisplayList();
}

bool frmDispRef::PrintDisplayList() {
    // The rows start on the line below the heading's second rule.
    const int firstLine = mode_ == kReferralMode ? 8 : 10;
    return report::PrintListRows(lvReferralRec, true, [this] { PrintDisplayHeading(); }, firstLine);
}

// The face sheet (and a window of no known mode) prints under the chart's
// face-sheet heading; a referral under its own title line.
void frmDispRef::PrintDisplayHeading() {
    if (mode_ == kReferralMode)
        report::PrintCentredHeading({"Sivra Referral"}, report::ItemDataCaptions());
    else
        report::PrintFaceSheetHeading();
}

} // namespace zorvane
