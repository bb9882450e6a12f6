/*
 * Lists the group entries of a date range, a page of kPageSize at a time, and hands the chosen one
 * to the group encounter window, the deletion routine or the visit browser. LoadGroupList is the
 * only reader. Each call builds a fresh record set over a cross-reference, fills the rows through
 * AddGroupRow and leaves the last row's date and entry number in msLastDate and msLastIEN. Display
 * starts at page 1, and NextPage reads on from those two values and records them in maPageKeys, so
 * PreviousPage can read an earlier page again with the arguments it was first read with. mbLoading
 * keeps a second read from starting while one runs.
 */
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/bhlists.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmGroupEncounter.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"

#include <algorithm>
#include <cstdlib>

namespace zorvane {

namespace {

// The page read: the group's own fields, the primary provider (88888) and
// the first topic (99999) the server supplies, and the activity's text.
constexpr const char *kGroupListMap =
    "sGroupDate,.01\\sGrpProgram,.02\\sGroupName,.03\\sGrpActivityCode,.07\\sGrpTypeOfContact,.08\\"
    "sGrpActivityTime,.11\\sGrpWhoEnteredRecord,.12\\sGrpClinic,.14\\sUserLastModified,.15\\"
    "sGrpProvider,F200:88888~\"0\":.01\\sGrpPOVPTR,F9002012.2:99999~\"0\":.01\\"
    "sGrpPOV,F9002012.2:99999~\"0\":.02\\sGrpActivity,F9002012:.07~\"0\":.02";

// The picker keeps its own value when the text is empty or does not parse as a date.
void SetGroupPicker(zor::DatePicker &picker, const std::string &date) {
    if (auto d = rt::CDate(date); d && !date.empty()) picker.SetValue(d->Serial());
}

// The answer starts empty, so it stays empty when get_Value writes nothing into it.
std::string GroupListValue(vantor::IMFile &file, const std::string &alias) {
    std::string v;
    file.get_Value(alias, "0", v);
    return v;
}

} // namespace

void ShowGroup() {
    frmGroup window;
    window.Show(zor::vbModal);
}

void ConnectGroup() { BHOpeners().Group = ShowGroup; }

frmGroup::frmGroup() : Form("frmGroup") {
    // Every way of closing asks first about a filing in doubt, which the
    // user looks for in this list.
    deletions_.ShowsIn(chartplace::kGroupEntries);
    deletions_.GuardClose(*this);
    SetCaption("Group Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 10680, 6390);

    fraTitle.Move(120, 60, 10335, 555);
    lblTitle.Move(120, 165, 10095, 330);
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, false});

    frDataView.Move(120, 690, 10335, 765);
    lblDateRange1.Move(240, 345, 1215, 255);
    lblDateRange1.SetToolTipText("Oldest Date");
    DTPickerDataViewStart.Move(1500, 300, 1815, 315);
    DTPickerDataViewStart.SetToolTipText("Enter Earliest  Date for Search");
    lblDateRange2.Move(3600, 345, 1215, 255);
    lblDateRange2.SetToolTipText("Most Recent Date");
    DTPickerDataViewEnd.Move(4860, 300, 1815, 315);
    DTPickerDataViewEnd.SetToolTipText("Enter Most Current Date for Search");
    for (zor::DatePicker *p : {&DTPickerDataViewStart, &DTPickerDataViewEnd}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyy");
    }
    cmdDisplay.Move(8880, 270, 1215, 375);

    lvGroup.Move(120, 1560, 10335, 3840);
    lvGroup.SetView(zor::lvwReport);
    lvGroup.SetHideSelection(false);

    zor::CommandButton *buttons[] = {&cmdNext, &cmdPrevious, &cmdAdd,   &cmdView,
                                     &cmdDuplicate, &cmdDelete, &cmdPrint, &cmdClose};
    // Eight buttons in one row, 1300 units apart from x=120: the last, cmdClose, starts at 9220
    // and ends at 10435, inside the 10680-wide window.
    for (int k = 0; k < 8; ++k)
        buttons[k]->Move(120 + k * 1300, 5520, 1215, 375);
    // Paging stays off until Display has read a first page.
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    cmdDelete.SetTag("ZORBHDEL");
    cmdDelete.SetKeyTag("ZORBHDEL");

    // A picker change only rewrites the range used by the next Display; the page already shown is
    // not read again.
    DTPickerDataViewStart.Change = [this] { msStartDate = GetControlDate(DTPickerDataViewStart, true); };
    DTPickerDataViewEnd.Change = [this] { msEndDate = GetControlDate(DTPickerDataViewEnd, true); };
    cmdDisplay.Click = [this] { Display(); };
    cmdNext.Click = [this] { NextPage(); };
    cmdPrevious.Click = [this] { PreviousPage(); };
    cmdAdd.Click = [this] { AddGroup(); };
    cmdView.Click = [this] { OpenGroup("R"); };
    cmdDuplicate.Click = [this] { OpenGroup("DUP"); };
    // A double-click or Enter opens the row in gsGroupEntryMode, falling back to "R" when it is
    // empty, as Form_Load and OpenGroup leave it.
    lvGroup.DblClick = [this] { OpenGroup(gsGroupEntryMode.empty() ? "R" : gsGroupEntryMode); };
    lvGroup.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        // Zeroing the key code swallows the Enter so it goes no further.
        keyAscii = 0;
        OpenGroup(gsGroupEntryMode.empty() ? "R" : gsGroupEntryMode);
    };
    lvGroup.ColumnClick = [this](zor::ColumnHeader &header) { SortKeepingChoice(lvGroup, header); };
    // The key is checked again at the server.
    cmdDelete.Click = [this] {
        // With no row chosen the click does nothing; the entry to delete is told by the kIENColumn
        // sub-item.
        if (!lvGroup.SelectedItem()) return;
        DeleteRecord(kGroupFile, lvGroup, kIENColumn, false, false, &deletions_, "the deletion of the group entry", "", "",
                     {0, 1, 5}); // date, group, provider
    };
    cmdPrint.Click = [this] { PrintGroup(); };
    cmdClose.Click = [this] { Unload(); };
    chosen_.FollowInput();
}

void frmGroup::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    SetGroupPicker(DTPickerDataViewStart, gsDataViewStart);
    SetGroupPicker(DTPickerDataViewEnd, gsDataViewEnd);
    // The range for the first Display is the global text itself, even when SetGroupPicker left a
    // picker unchanged because that text did not parse.
    msStartDate = gsDataViewStart;
    msEndDate = gsDataViewEnd;
    gsGroupEntryMode.clear();
    // Deleting a group needs the key, as in the other behavioral-health lists.
    ApplyKeysToControls(*this);
    chosen_.Follow();
    SetUpGroupColumns();
}

void frmGroup::Form_Activate() {
    if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
}

void frmGroup::Form_Resize() { SyncWindowState(*this); }

// Closing leaves one empty key, the state the member starts in.
void frmGroup::Form_Unload(int &) { maPageKeys.assign(1, ""); }

void frmGroup::SetUpGroupColumns() {
    // Column widths scale with the font: a number of "X" widths per column, and ten digit widths
    // for Provider.
    const int x = TextWidth("X"), nine = TextWidth("9");
    lvGroup.ListItems().Clear();
    auto &h = lvGroup.ColumnHeaders();
    h.Clear();
    // The order matches AddGroupRow's sub-items, with index 8 as kIENColumn. IEN and Time have
    // width 0, so they hold values for opening, deleting and printing without being seen.
    const std::pair<const char *, int> columns[] = {
        {"Date", 5 * x},        {"Group Name", 14 * x},  {"Activity", 9 * x}, {"Program", 5 * x},
        {"Clinic", 4 * x},      {"Provider", 10 * nine}, {"Contact Type", 8 * x}, {"POV", 10 * x},
        {"IEN", 0},             {"Time", 0}};
    for (const auto &[caption, width] : columns) h.Add(-1, "", caption, width);
    SetFullRowSelect(lvGroup);
}

void frmGroup::MapGroupListFields() {
    SpecArray entries;
    // The alias,field pairs of kGroupListMap become fields of moListFile. The file must already be
    // set, and this must run before it is opened.
    SplitFieldSpec(kGroupListMap, entries);
    DefineSpecFields(*moListFile, entries);
}

bool frmGroup::LoadGroupList(const std::string &start, const std::string &finish) {
    // Each page gets a new record set; on failure gsLastError is set and the rows already shown
    // are left alone.
    moListFile = NewRecordSet();
    if (!moListFile) {
        gsLastError = FileObjectFailed(kGroupFile, false);
        return false;
    }
    vantor::IMFile &file = *moListFile;
    file.put_File(kGroupFile);
    file.put_XRef("SC:MHGRP|ZORBHSC");
    file.put_Start(start);
    file.put_Finish(finish);
    // At most kPageSize records come back, which is why the callers take a full page to mean more
    // may follow.
    file.put_Max(kPageSize);
    file.put_Direction("B");
    file.put_FieldAttributes(kTrue);
    MapGroupListFields();
    // The page shown stays when this one could not be read.
    if (!OpenToRead(moListFile, "the group entries")) return false;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // The group chosen stays chosen while it is listed; with none chosen
    // the first is.
    KeptChoices kept{&lvGroup};
    lvGroup.ListItems().Clear();
    int16_t eof = 0;
    // After the loop msLastDate and msLastIEN hold the last row read, which NextPage reads on
    // from. An empty page leaves the values of the page before.
    for (file.get_EOF(eof); !eof; file.get_EOF(eof)) {
        AddGroupRow();
        msLastDate = GroupListValue(file, "sGroupDate");
        msLastIEN = GroupListValue(file, "IEN");
        file.MoveNext();
    }
    CloseRecordSet(file);
    // Dropping the record set ends AddGroupRow's use of it, so AddGroupRow is valid only inside
    // the loop above.
    moListFile.reset();
    if (lvGroup.ListItems().Count() > 0) lvGroup.SetSelectedItem(&lvGroup.ListItems().Item(1));
    zor::Screen::SetMousePointer(zor::vbDefault);
    return true;
}

void frmGroup::AddGroupRow() {
    vantor::IMFile &file = *moListFile;
    const std::string when = GroupListValue(file, "sGroupDate");
    std::string ien;
    ien = GroupListValue(file, "IEN");
    // The date column shows the converted text; the raw value goes into the tag for
    // SortNewestFirst.
    zor::ListItem &row = lvGroup.ListItems().Add(-1, "", ConvertDateText(when, true));
    row.SetSubItem(1, GroupListValue(file, "sGroupName"));
    row.SetSubItem(2, GroupListValue(file, "sGrpActivity"));
    row.SetSubItem(3, GroupListValue(file, "sGrpProgram"));
    row.SetSubItem(4, GroupListValue(file, "sGrpClinic"));
    row.SetSubItem(5, GroupListValue(file, "sGrpProvider"));
    row.SetSubItem(6, GroupListValue(file, "sGrpTypeOfContact"));
    row.SetSubItem(7, GroupListValue(file, "sGrpPOV"));
    row.SetSubItem(8, ien);
    row.SetSubItem(9, GroupListValue(file, "sGrpActivityTime"));
    // The date and time the rows are ordered by.
    row.SetTag(when);
}

void frmGroup::SortNewestFirst() {
    lvGroup.SortBy([](const zor::ListItem &a, const zor::ListItem &b) {
        // Tags compare as numbers and entry numbers as integers, so for equal dates IEN 12 sorts
        // ahead of 9, where a text comparison would put 9 first. A tag that does not parse counts
        // as 0 and falls after any positive date.
        const double da = std::atof(a.Tag().c_str()), db = std::atof(b.Tag().c_str());
        if (da != db) return da > db;
        return std::atoll(a.SubItem(kIENColumn).c_str()) > std::atoll(b.SubItem(kIENColumn).c_str());
    });
}

// A page that cannot be read shows why and leaves the window as it was.
void frmGroup::Display() {
    // A click while a read runs is ignored.
    if (mbLoading) return;
    mbLoading = true;
    cmdPrevious.SetEnabled(false);
    // Paging restarts. Page 1's key is the end date with entry number 0, and PreviousPage reads
    // page 1 again from that key.
    maPageKeys.assign(2, "");
    maPageKeys[1] = msEndDate + "^0";
    mnPage = 1;
    bool read = false;
    // A list read whole shows what became of the deletions kept here.
    if (ReadWhole([&] { read = LoadGroupList(msStartDate + "`0", msEndDate); }) && read)
        deletions_.SettleShown();
    // Next is offered only after a full page, and only then is msStartDateInternal, the start that
    // Next and Previous read from, set.
    if (read && lvGroup.ListItems().Count() >= kPageSize) {
        msStartDateInternal = VADT(msStartDate);
        cmdNext.SetEnabled(true);
        cmdDisplay.SetFocus();
    } else {
        cmdNext.SetEnabled(false);
    }
    mbLoading = false;
}

// Pages go on after the last group shown: its date and time and its entry
// number, so groups of one date are neither listed twice nor passed over.
void frmGroup::NextPage() {
    if (mbLoading || !cmdNext.Enabled()) return;
    mbLoading = true;
    // The key is built before LoadGroupList, which overwrites msLastDate and msLastIEN. Example:
    // page 1 ends with IEN 412 dated D. Page 2 is then read with finish D and start
    // msStartDateInternal`412, and maPageKeys[2] becomes "D^412".
    const std::string key = msLastDate + "^" + msLastIEN;
    // On a failed read the page number, keys and buttons stay as they were.
    if (LoadGroupList(msStartDateInternal + "`" + msLastIEN, msLastDate)) {
        cmdPrevious.SetEnabled(true);
        ++mnPage;
        maPageKeys.resize(mnPage + 1);
        maPageKeys[mnPage] = key;
        if (lvGroup.ListItems().Count() >= kPageSize)
            cmdNext.SetFocus();
        else
            cmdNext.SetEnabled(false);
    }
    mbLoading = false;
}

void frmGroup::PreviousPage() {
    if (mbLoading || mnPage <= 1) return;
    mbLoading = true;
    // maPageKeys[n] holds what page n was read with, so page n-1 is read from its own key. Page 1
    // takes msStartDate`0, as Display did.
    const std::string &pageKey = maPageKeys[mnPage - 1];
    const std::string finish = GetPiece(pageKey, "^", 1), after = GetPiece(pageKey, "^", 2);
    if (LoadGroupList(mnPage - 1 == 1 ? msStartDate + "`0" : msStartDateInternal + "`" + after, finish)) {
        --mnPage;
        cmdNext.SetEnabled(true);
        if (mnPage == 1)
            cmdPrevious.SetEnabled(false);
        else
            cmdPrevious.SetFocus();
    }
    mbLoading = false;
}

void frmGroup::OpenGroup(const std::string &mode) {
    zor::ListItem *row = lvGroup.SelectedItem();
    if (!row) return;
    // The mode is set only for the call into the encounter window and is cleared after it; the
    // list is not read again afterwards.
    gsGroupEntryMode = mode;
    ShowGroupEncounter(row->SubItem(kIENColumn));
    gsGroupEntryMode.clear();
}

void frmGroup::AddGroup() {
    gsGroupEntryMode = "A";
    // An empty entry number with mode "A" starts a new group.
    ShowGroupEncounter("");
    gsGroupEntryMode.clear();
}

// The encounter forms of every visit of the group.
void frmGroup::PrintGroup() {
    zor::ListItem *row = lvGroup.SelectedItem();
    if (!row) return;
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kGroupFile, false);
        return;
    }
    file->put_File(kGroupFile);
    SetFields(*file, {{".01", ".01"}, {"sGrpVisit", "6101!.01"}});
    if (!OpenFileByIEN(file, row->SubItem(kIENColumn))) return;
    std::string visits;
    int32_t count = 0;
    file->CreateFieldSet("sGrpVisit", count);
    for (int32_t k = 1; k <= count; ++k) {
        std::string iens, visit;
        file->get_FieldSetIENs(k, iens);
        file->get_Value("sGrpVisit-P", iens, visit);
        // Visits with an empty pointer are skipped, so the entries 101, empty and 205 give
        // "101,205".
        if (visit.empty()) continue;
        visits += (visits.empty() ? "" : ",") + visit;
    }
    CloseRecordSet(*file);
    VisitBrowseMembers &browse = VisitBrowseRequest();
    // The shared request is reset to its defaults first, so nothing from an earlier browse carries
    // over.
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "GROUP";
    browse.gsKey = visits;
    // The browser opens only when its opener is set; with no visits gsKey is empty.
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

} // namespace zorvane
