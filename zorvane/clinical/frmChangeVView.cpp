/*
 * Edits the date range held in the globals gsDataViewStart and gsDataViewEnd. On activation both
 * date pickers show the stored dates. OK writes both dates back in display and internal form, sets
 * gnViewNumber and gnViewOption, and sets gbDialogOK. Cancel only sets gbDialogOK to false.
 */
#include "zorvane/clinical/frmChangeVView.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

namespace {

// A stored date that is empty or does not parse leaves the picker at its current value.
void ShowDate(zor::DatePicker &picker, const std::string &text) {
    if (auto d = rt::CDate(text); d && !text.empty()) picker.SetValue(d->Serial());
}

// The picker's date as patient selection writes it, with its internal form.
void TakeDate(const zor::DatePicker &picker, std::string &display, std::string &internal) {
    // Always two-digit-year mm/dd/yy, whatever the picker showed. VADT then derives the internal
    // form from that text.
    display = rt::Format(rt::DateTime::FromSerial(picker.Value()), "mm/dd/yy");
    internal = VADT(display);
}

} // namespace

void ShowChangeView() {
    frmChangeVView dialog;
    dialog.Show(zor::vbModal);
}

frmChangeVView::frmChangeVView() : Form("frmChangeVView") {
    SetCaption("Change Data View");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    StartUpPosition = zor::StartUpCenterScreen;
    // Wide enough for the title bar to show the caption whole; the dates
    // and buttons stay centred.
    Move(0, 0, 3360, 2910);

    frChgVView.Move(120, 60, 3030, 1755);
    frChgVView.SetForeColor(zor::RGB(128, 0, 0));
    lblStartDate.Move(330, 1020, 1095, 255);
    DTPickerStartDate.Move(330, 1290, 1155, 315);
    lblEndDate.Move(1530, 1020, 1095, 255);
    DTPickerEndDate.Move(1530, 1290, 1155, 315);
    for (zor::DatePicker *p : {&DTPickerStartDate, &DTPickerEndDate}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yy");
    }
    cmdOK.Move(450, 1980, 1095, 375);
    cmdOK.SetDefault(true);
    cmdCancel.Move(1710, 1980, 1095, 375);
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] { OK_Click(); };
    cmdCancel.Click = [this] { Cancel_Click(); };
}

void frmChangeVView::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
}

void frmChangeVView::Form_Activate() {
    // Set on every activation, so gnViewNumber is 9999 after the dialog opens even when it is
    // cancelled.
    gnViewNumber = 9999;
    ShowDate(DTPickerStartDate, gsDataViewStart);
    ShowDate(DTPickerEndDate, gsDataViewEnd);
}

void frmChangeVView::Form_Resize() {
    SyncWindowState(*this);
}

void frmChangeVView::OK_Click() {
    // A start after the end is passed on as it is: the server answers it.
    TakeDate(DTPickerStartDate, gsDataViewStart, gsDataViewStartFM);
    // Both display and internal forms are written together, so the globals never disagree for one
    // end of the range.
    TakeDate(DTPickerEndDate, gsDataViewEnd, gsDataViewEndFM);
    gnViewNumber = 9999;
    gnViewOption = 2;
    // Set last, after the globals, because openers act on the dates once they see it.
    gbDialogOK = kTrue;
    Unload();
}

void frmChangeVView::Cancel_Click() {
    // Nothing else changes, so the previous range stays in effect.
    gbDialogOK = kFalse;
    Unload();
}

} // namespace zorvane
