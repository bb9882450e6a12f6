/*
 * A modal calendar dialog that passes one day in and out through gdPickedDate and gbDialogOK. The
 * opener sets gdPickedDate and clears gbDialogOK before showing it, as PickDateIntoBox does.
 * Form_Load puts that day on the calendar, and OK writes the chosen day back.
 */
#include "zorvane/referral/frmDate.h"

#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"

namespace zorvane {

frmDate::frmDate() : Form("frmDate") {
    SetCaption("Choose Date");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 4200, 3840);
    Calendar1.Move(120, 120, 3960, 3000);
    cmdOK.Move(1500, 3300, 1215, 375);
    cmdCancel.Move(2865, 3300, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] { OK(); };
    // Double-clicking a day accepts it the same way as the OK button.
    Calendar1.DblClick = [this] { OK(); };
    cmdCancel.Click = [this] {
        // Cancel leaves gdPickedDate as the opener set it.
        gbDialogOK = kFalse;
        Unload();
    };
}

void frmDate::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    // Written as a day and read back: any time of day is dropped.
    const auto day = rt::CDate(rt::Format(gdPickedDate, "mm/dd/yyyy"));
    // When the text cannot be read back as a date, the calendar opens on today.
    Calendar1.SetValue(static_cast<double>(day ? day->days : rt::Date().days));
}

void frmDate::Form_Resize() {
    SyncWindowState(*this);
}

void frmDate::OK() {
    gbDialogOK = kTrue;
    // The time part is set to 0, so only the day comes back.
    gdPickedDate = rt::DateTime{static_cast<int64_t>(Calendar1.Value()), 0};
    Unload();
}

bool PickDateIntoBox(zor::TextBox &box, const std::string &format) {
    // The box is normalized first, so the text tested below is the one DT produced.
    box.SetText(DT(box.Text(), format));
    const std::string text = box.Text();
    std::optional<rt::DateTime> day;
    // An empty or invalid box opens the dialog on today; DateValue drops any time of day from a
    // valid one.
    if (!text.empty() && DateOK(text)) day = rt::CDate(text);
    gdPickedDate = day ? rt::DateValue(*day) : rt::Date();
    gbDialogOK = kFalse;
    frmDate dialog;
    dialog.Show(zor::vbModal);
    if (!gbDialogOK) return false;
    box.SetText(rt::Format(gdPickedDate, format));
    return true;
}

} // namespace zorvane
