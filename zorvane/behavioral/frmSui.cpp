/*
 * Lists suicide forms in a date range a page at a time and sends the buttons on to other windows.
 * The constructor hands lvSuicide and the Next and Previous buttons to a ListPager whose page
 * reader is ReadPage. ReadPage asks LoadSuicideFormList for one page after the key the pager gives
 * it and reports whether more entries remain. Form_Load clears the list and seeds the pickers and
 * msStartDate/msEndDate from the global data-view range, and the pickers' Change events keep the
 * two members current. Add, Edit and Print set globals and then call an opener, and nothing
 * happens if that opener is unset. Delete goes through DeleteRecord with deletions_.
 */
#include "zorvane/behavioral/frmSui.h"

#include "platform/forms/defaultform.h"
#include "platform/runtime/runtime.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

namespace {

// File name that DeleteRecord deletes from.
constexpr const char *kSuiFile = "KELVO SUICIDE FORMS";
// One key name serves as the button's tag and as the gate checked again in DeleteForm.
constexpr const char *kSuiDeleteKey = "ZORBHDEL";

void SetSuiPicker(zor::DatePicker &picker, const std::string &date) {
    // An empty or unreadable date leaves the picker as it was.
    if (auto d = rt::CDate(date); d && !date.empty()) picker.SetValue(d->Serial());
}

} // namespace

void ShowSui() { zor::DefaultForm<frmSui>().Show(zor::vbModal); }

frmSui::frmSui()
    : Form("frmSui"), pager(lvSuicide, cmdNext, cmdPrevious,
                            [this](std::string &start, std::string &finish, const std::string &key,
                                   std::string &lastDate, std::string &lastIEN) {
                                return ReadPage(start, finish, key, lastDate, lastIEN);
                            }) {
    // Every way of closing asks first about a filing in doubt.
    deletions_.ShowsIn(chartplace::kSuicideForms);
    deletions_.GuardClose(*this);
    SetCaption("Suicide Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 11880, 6750);

    lblTitle.Move(120, 120, 11535, 375);
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, true});

    frDataView.Move(120, 600, 11535, 765);
    LayOutDataViewFrame(lblVisitDateRange1, DTPickerDataViewStart, lblVisitDateRange2, DTPickerDataViewEnd,
                        cmdDisplay);

    lvSuicide.Move(120, 1470, 11535, 4080);
    lvSuicide.SetView(zor::lvwReport);
    lvSuicide.SetHideSelection(false);

    zor::CommandButton *buttons[] = {&cmdNext, &cmdPrevious, &cmdAdd, &cmdEdit, &cmdDelete, &cmdPrint, &cmdClose};
    // Seven buttons 1650 apart from 120: the last starts at 10020 and ends at 11355, inside the
    // form.
    for (int k = 0; k < 7; ++k)
        buttons[k]->Move(120 + k * 1650, 5700, 1335, 375);
    // Both stay disabled until the pager has pages to go to.
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    cmdDelete.SetTag(kSuiDeleteKey);
    cmdDelete.SetKeyTag(kSuiDeleteKey);

    // The members follow the pickers, so Display reads the range that is on screen.
    DTPickerDataViewStart.Change = [this] { msStartDate = GetControlDate(DTPickerDataViewStart, true); };
    DTPickerDataViewEnd.Change = [this] { msEndDate = GetControlDate(DTPickerDataViewEnd, true); };
    cmdDisplay.Click = [this] {
        // A click while a page is still loading is ignored, so no second read overlaps the first.
        if (pager.Loading()) return;
        // A list read whole shows what became of the deletions kept here.
        if (ReadWhole([this] { pager.Display(msStartDate, msEndDate); })) deletions_.SettleShown();
        if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
    };
    cmdNext.Click = [this] { pager.Next(); };
    cmdPrevious.Click = [this] { pager.Previous(); };
    cmdAdd.Click = [this] { AddForm(); };
    cmdEdit.Click = [this] { EditForm(); };
    lvSuicide.DblClick = [this] { EditForm(); };
    lvSuicide.KeyPress = [this](int &keyAscii) {
        // Only Enter (13) opens the chosen form; it is zeroed so the list does not also act on it.
        if (keyAscii != 13) return;
        keyAscii = 0;
        EditForm();
    };
    lvSuicide.ColumnClick = [this](zor::ColumnHeader &header) {
        SortKeepingChoice(lvSuicide, header);
    };
    cmdDelete.Click = [this] { DeleteForm(); };
    cmdPrint.Click = [this] { PrintForm(); };
    cmdClose.Click = [this] { Unload(); };
    chosen_.FollowInput();
}

void frmSui::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    // Each showing starts with an empty list and no pages to go to.
    lvSuicide.ListItems().Clear();
    lvSuicide.ColumnHeaders().Clear();
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    SetSuiPicker(DTPickerDataViewStart, gsDataViewStart);
    SetSuiPicker(DTPickerDataViewEnd, gsDataViewEnd);
    msStartDate = gsDataViewStart;
    msEndDate = gsDataViewEnd;
    // EditForm clears chart mode again before opening a form.
    gbChartMode = kFalse;
    ApplyKeysToControls(*this);
    chosen_.Follow();
    SetFullRowSelect(lvSuicide);
    // A patient chosen from here goes on to a new suicide form.
    gnSelectFor = 2;
}

void frmSui::Form_Activate() {
    if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
}

void frmSui::Form_Resize() { SyncWindowState(*this); }

// The pager's state is dropped with the window; Form_Load also clears the list and disables paging
// at each showing.
void frmSui::Form_Unload(int &) { pager.Reset(); }

bool frmSui::ReadPage(std::string &start, std::string &finish, const std::string &key, std::string &lastDate,
                      std::string &lastIEN) {
    VBool chart = kFalse;
    // The key is const here, so the copy in after is what is passed on, and the pager's own key is
    // left unchanged.
    std::string after = key, direction = "B";
    // One page holds at most the pager's page size; more comes back true when entries remain past
    // it.
    int16_t maximum = ListPager::kPageSize;
    bool more = false;
    LoadSuicideFormList(lvSuicide, chart, start, finish, maximum, after, lastDate, lastIEN,
                        direction, &more);
    return more;
}

void frmSui::EditForm() {
    zor::ListItem *row = lvSuicide.SelectedItem();
    // Without a chosen row nothing is opened and no global is changed.
    if (!row) return;
    gbEditMode = kTrue;
    // The form's entry number is read from hidden column 5 for the suicide form to open.
    gsBHRecordIEN = row->SubItem(kIENColumn);
    gbChartMode = kFalse;
    // The opener is only called when one has been set.
    if (PatientOpeners().Suicide) PatientOpeners().Suicide();
}

void frmSui::AddForm() {
    gbEditMode = kFalse;
    if (Openers().ChoosePatient) Openers().ChoosePatient();
}

void frmSui::DeleteForm() {
    // The key gates the deletion itself, whatever reached it.
    if (!UserHasKey(kSuiDeleteKey)) return;
    // With no chosen row there is nothing to delete.
    if (!lvSuicide.SelectedItem()) return;
    DeleteRecord(kSuiFile, lvSuicide, kIENColumn, false, false, &deletions_, "the deletion of the suicide form", "", "",
                 {0, 1, 2, 4}); // date, patient, case, act
}

void frmSui::PrintForm() {
    zor::ListItem *row = lvSuicide.SelectedItem();
    if (!row) return;
    VisitBrowseMembers &browse = VisitBrowseRequest();
    // The shared request is reset first so fields from an earlier request do not carry over.
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "SUICIDE";
    browse.gsKey = row->SubItem(kIENColumn);
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

} // namespace zorvane
