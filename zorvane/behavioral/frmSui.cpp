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
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

namespace {

constexpr int16_t kSuiPageSize = 50;
constexpr const char *kSuiFile = "KELVO SUICIDE FORMS";
constexpr const char *kSuiDeleteKey = "ZORBHDEL";

void SetSuiPicker(zor::DatePicker &picker, const std::string &date) {
    if (auto d = rt::CDate(date); d && !date.empty()) picker.SetValue(d->Serial());
}

} // namespace

void ShowSui() { zor::DefaultForm<frmSui>().Show(zor::vbModal); }

frmSui::frmSui() : Form("frmSui") {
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
    for (int k = 0; k < 7; ++k)
        buttons[k]->Move(120 + k * 1650, 5700, 1335, 375);
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    cmdDelete.SetTag(kSuiDeleteKey);
    cmdDelete.SetKeyTag(kSuiDeleteKey);

    DTPickerDataViewStart.Change = [this] { msStartDate = GetControlDate(DTPickerDataViewStart, true); };
    DTPickerDataViewEnd.Change = [this] { msEndDate = GetControlDate(DTPickerDataViewEnd, true); };
    cmdDisplay.Click = [this] {
        if (mbLoading) return;
        DisplayFirstPage();
        if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
    };
    cmdNext.Click = [this] { NextPage(); };
    cmdPrevious.Click = [this] { PreviousPage(); };
    cmdAdd.Click = [this] { AddForm(); };
    cmdEdit.Click = [this] { EditForm(); };
    lvSuicide.DblClick = [this] { EditForm(); };
    lvSuicide.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        EditForm();
    };
    lvSuicide.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvSuicide, header); };
    cmdDelete.Click = [this] { DeleteForm(); };
    cmdPrint.Click = [this] { PrintForm(); };
    cmdClose.Click = [this] { Unload(); };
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
    gbChartMode = kFalse;
    ApplyKeysToControls(*this);
    SetFullRowSelect(lvSuicide);
    // A patient chosen from here goes on to a new suicide form.
    gnSelectFor = 2;
}

void frmSui::Form_Activate() {
    if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
}

void frmSui::Form_Resize() { SyncWindowState(*this); }

void frmSui::Form_Unload(int &) {
    maPageKeys.assign(2, "");
    mbMore = false;
}

void frmSui::ReadPage(const std::string &start, const std::string &finish, const std::string &key) {
    VBool chart = kFalse;
    std::string from = start, to = finish, after = key, direction = "B";
    int16_t maximum = kSuiPageSize;
    LoadSuicideFormList(lvSuicide, chart, from, to, maximum, after, msLastDate, msLastIEN, direction, &mbMore);
    FitShownColumns(lvSuicide);
}

bool frmSui::FullPageWithMore() const {
    // A page that ends on the last form of the range offers no Next onto
    // an empty page.
    return lvSuicide.ListItems().Count() >= kSuiPageSize && mbMore;
}

void frmSui::DisplayFirstPage() {
    mbLoading = true;
    cmdPrevious.SetEnabled(false);
    // Empty dates are the data view's.
    if (msStartDate.empty()) msStartDate = gsDataViewStart;
    if (msEndDate.empty()) msEndDate = gsDataViewEnd;
    maPageKeys.assign(2, "");
    maPageKeys[1] = msEndDate + "^0";
    mnPage = 1;
    ReadPage(msStartDate, msEndDate, "0");
    if (FullPageWithMore()) {
        msStartDateInternal = VADT(msStartDate);
        cmdNext.SetEnabled(true);
    } else {
        cmdNext.SetEnabled(false);
    }
    mbLoading = false;
}

void frmSui::NextPage() {
    if (mbLoading) return;
    mbLoading = true;
    cmdPrevious.SetEnabled(true);
    ++mnPage;
    maPageKeys.resize(mnPage + 1);
    // The next page goes on after the last form shown: forms sharing its
    // date are neither repeated nor lost.
    maPageKeys[mnPage] = msLastDate + "^" + msLastIEN;
    const std::string finish = msLastDate, after = msLastIEN;
    ReadPage(msStartDateInternal, finish, after);
    if (FullPageWithMore())
        cmdNext.SetFocus();
    else
        cmdNext.SetEnabled(false);
    mbLoading = false;
}

void frmSui::PreviousPage() {
    if (mbLoading || mnPage <= 1) return;
    mbLoading = true;
    --mnPage;
    cmdNext.SetEnabled(true);
    const std::string key = maPageKeys[mnPage];
    const size_t caret = key.find('^');
    ReadPage(msStartDateInternal, key.substr(0, caret), caret == std::string::npos ? "0" : key.substr(caret + 1));
    if (mnPage == 1)
        cmdPrevious.SetEnabled(false);
    else
        cmdPrevious.SetFocus();
    mbLoading = false;
}

void frmSui::EditForm() {
    zor::ListItem *row = lvSuicide.SelectedItem();
    if (!row) return;
    gbEditMode = kTrue;
    gsBHRecordIEN = row->SubItem(kIENColumn);
    gbChartMode = kFalse;
    if (PatientOpeners().Suicide) PatientOpeners().Suicide();
}

void frmSui::AddForm() {
    gbEditMode = kFalse;
    if (Openers().ChoosePatient) Openers().ChoosePatient();
}

void frmSui::DeleteForm() {
    // The key gates the deletion itself, whatever reached it.
    if (!UserHasKey(kSuiDeleteKey)) return;
    if (!lvSuicide.SelectedItem()) return;
    DeleteRecord(kSuiFile, lvSuicide, kIENColumn, false, false);
}

void frmSui::PrintForm() {
    zor::ListItem *row = lvSuicide.SelectedItem();
    if (!row) return;
    VisitBrowseMembers &browse = VisitBrowseRequest();
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "SUICIDE";
    browse.gsKey = row->SubItem(kIENColumn);
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

} // namespace zorvane
