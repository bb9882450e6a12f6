/*
 * Lists visits between two picked dates, at most fifty rows a page, and opens, adds, deletes or
 * prints the selected one. Display reads the first page. Next and Previous read again from keys
 * kept in asPageKeys, where each page number holds the "date^IEN" key its page starts at; the
 * sLastDate and sLastIEN left by a read start the following page. bBusy keeps a page read from
 * starting while another is running. Opening, adding and printing set shared globals and call
 * other windows' openers, each only when it is set.
 */
#include "zorvane/behavioral/frmVisit.h"

#include "platform/runtime/runtime.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

namespace {

// Rows read per page; a full page means there may be more, so Next is enabled.
constexpr int16_t kPageSize = 50;
// Column of a row that holds its record IEN, read for opening, printing and deleting.
constexpr int kIENColumn = 9; // all-patient mode

// The picker is left as it is when the date is empty or does not parse.
void SetPicker(zor::DatePicker &picker, const std::string &date) {
    if (auto d = rt::CDate(date); d && !date.empty()) picker.SetValue(d->Serial());
}

} // namespace

void ShowVisit() {
    frmVisit window;
    window.Show(zor::vbModal);
}

frmVisit::frmVisit() : Form("frmVisit") {
    SetCaption("Visit Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9360, 6390);

    fraTitle.Move(120, 60, 9015, 555);
    lblTitle.Move(120, 165, 8775, 330);
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, false});

    frDataView.Move(120, 690, 9015, 765);
    LayOutDataViewFrame(lblVisitDateRange1, DTPickerDataViewStart, lblVisitDateRange2, DTPickerDataViewEnd,
                        cmdDisplay);

    lvVisit.Move(120, 1560, 9015, 3840);
    lvVisit.SetView(zor::lvwReport);
    lvVisit.SetHideSelection(false);

    zor::CommandButton *buttons[] = {&cmdNext, &cmdPrevious, &cmdAdd,  &cmdEdit,
                                     &cmdDelete, &cmdPrint,  &cmdClose};
    for (int k = 0; k < 7; ++k)
        buttons[k]->Move(120 + k * 1300, 5520, 1215, 375);
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    cmdDelete.SetTag("ZORBHDEL");
    cmdDelete.SetKeyTag("ZORBHDEL");

    // The pickers keep sStartDate and sEndDate current; nothing is read until Display is clicked.
    DTPickerDataViewStart.Change = [this] {
        sStartDate = GetControlDate(DTPickerDataViewStart, true);
    };
    DTPickerDataViewEnd.Change = [this] { sEndDate = GetControlDate(DTPickerDataViewEnd, true); };
    cmdDisplay.Click = [this] {
        if (bBusy) return;
        InitialDisplay();
        cmdDisplay.SetFocus();
    };
    cmdNext.Click = [this] { NextPage(); };
    cmdPrevious.Click = [this] { PreviousPage(); };
    cmdEdit.Click = [this] { OpenVisit(); };
    lvVisit.DblClick = [this] { OpenVisit(); };
    lvVisit.KeyPress = [this](int &keyAscii) {
        // Enter (13) is swallowed and opens the visit, as a double-click does.
        if (keyAscii != 13) return;
        keyAscii = 0;
        OpenVisit();
    };
    lvVisit.ColumnClick = [this](zor::ColumnHeader &header) { SortKeepingChoice(lvVisit, header); };
    cmdAdd.Click = [this] { AddVisit(); };
    cmdDelete.Click = [this] {
        DeleteRecord("ZORBH DELETE RECORD", lvVisit, kIENColumn, true, false, &deletions_, "the deletion of the visit",
                     "KELVO RECORD", "", {0, 1, 5, 8}); // date, patient, activity, provider
    };
    // A deletion still in doubt is looked for before the window closes.
    deletions_.ShowsIn(chartplace::kBHVisits);
    deletions_.GuardClose(*this);
    cmdPrint.Click = [this] { PrintVisit(); };
    cmdClose.Click = [this] { Unload(); };
    chosen_.FollowInput();
}

void frmVisit::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    SetPicker(DTPickerDataViewStart, gsDataViewStart);
    SetPicker(DTPickerDataViewEnd, gsDataViewEnd);
    sStartDate = gsDataViewStart;
    sEndDate = gsDataViewEnd;
    gbChartMode = kFalse;
    ApplyKeysToControls(*this);
    chosen_.Follow();
    SetFullRowSelect(lvVisit);
    // A patient chosen from here goes on to visit entry.
    gnSelectFor = 1;
}

void frmVisit::Form_Activate() {
    if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
}

void frmVisit::Form_Resize() { SyncWindowState(*this); }

// Clears the page keys so a later showing starts without them.
void frmVisit::Form_Unload(int &) { asPageKeys.assign(2, ""); }

// Local copies are passed to the list call; the sLastDate and sLastIEN it fills start the next
// page.
bool frmVisit::ReadPage(std::string start, std::string end, const std::string &key) {
    VBool chart = gbChartMode;
    int16_t maximum = kPageSize;
    std::string startKey = key, direction = "B";
    return LoadBHVisitList(lvVisit, chart, start, end, maximum, startKey, sLastDate, sLastIEN, direction);
}

void frmVisit::InitialDisplay() {
    bBusy = true;
    cmdPrevious.SetEnabled(false);
    nPageNo = 1;
    asPageKeys.assign(2, "");
    // Page 1 starts at the end date with IEN 0.
    asPageKeys[1] = sEndDate + "^0";
    bool read = false;
    // A list read whole shows what became of the deletions kept here.
    if (ReadWhole([&] { read = ReadPage(sStartDate, sEndDate, "0"); }) && read)
        deletions_.SettleShown();
    cmdDisplay.SetEnabled(true);
    if (lvVisit.ListItems().Count() >= kPageSize) {
        // The start date in internal form is set only when a full page suggests more; later pages
        // are read with it.
        sStartInternal = VADT(sStartDate);
        cmdNext.SetEnabled(true);
    } else {
        cmdNext.SetEnabled(false);
    }
    bBusy = false;
}

void frmVisit::NextPage() {
    if (bBusy) return;
    bBusy = true;
    cmdPrevious.SetEnabled(true);
    ++nPageNo;
    // Each page number keeps the key it starts at, so PreviousPage can read that page again.
    asPageKeys.resize(nPageNo + 1);
    asPageKeys[nPageNo] = sLastDate + "^" + sLastIEN;
    if (!ReadPage(sStartInternal, sLastDate, sLastIEN)) {
        // Not read: the page shown stays the page counted.
        --nPageNo;
        asPageKeys.resize(nPageNo + 1);
        cmdPrevious.SetEnabled(nPageNo > 1);
        bBusy = false;
        return;
    }
    if (lvVisit.ListItems().Count() >= kPageSize)
        cmdNext.SetFocus();
    else
        cmdNext.SetEnabled(false);
    bBusy = false;
}

void frmVisit::PreviousPage() {
    if (bBusy || nPageNo <= 1) return;
    bBusy = true;
    --nPageNo;
    cmdNext.SetEnabled(true);
    const std::string &pageKey = asPageKeys[nPageNo];
    // A key without "^" is read from IEN "0".
    const size_t caret = pageKey.find('^');
    if (!ReadPage(sStartInternal, pageKey.substr(0, caret),
                  caret == std::string::npos ? "0" : pageKey.substr(caret + 1))) {
        // Not read: the page shown stays the page counted.
        ++nPageNo;
        bBusy = false;
        return;
    }
    if (nPageNo == 1)
        cmdPrevious.SetEnabled(false);
    else
        cmdPrevious.SetFocus();
    bBusy = false;
}

void frmVisit::OpenVisit() {
    zor::ListItem *row = lvVisit.SelectedItem();
    if (!row) return;
    gbEditMode = kTrue;
    // Shared globals carry the record to the visit window, which is opened only when its opener is
    // set.
    gsBHRecordIEN = row->SubItem(kIENColumn);
    gbChartMode = kFalse;
    if (PatientOpeners().VisitReg) PatientOpeners().VisitReg();
}

void frmVisit::AddVisit() {
    gbEditMode = kFalse;
    if (Openers().ChoosePatient) Openers().ChoosePatient();
}

void frmVisit::PrintVisit() {
    zor::ListItem *row = lvVisit.SelectedItem();
    if (!row) return;
    VisitBrowseMembers &browse = VisitBrowseRequest();
    // The request is reset to its defaults before the report and key are set.
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "ENCOUNTER";
    browse.gsKey = row->SubItem(kIENColumn);
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

} // namespace zorvane
