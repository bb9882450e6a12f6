/*
 * Lays out the controls every behavioral-health record window shares and asks the shared closing
 * questions. The banner and data-view routines only place, label and format the controls they are
 * handed. MayCloseAfterSaveQuestion leaves the saving to the caller's `save`. TellPartlyFiled
 * turns a SaveParts into one message box.
 */
#include "zorvane/behavioral/bhwindows.h"

#include "platform/controls/datepicker.h"
#include "platform/forms/event.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "zorvane/common/filing.h"

namespace zorvane {

void LayOutBHBanner(zor::Label &title, zor::Label &facility, zor::Label &name, zor::Label &sex, zor::Label &dob,
                    zor::Label &age, zor::Label &ssn, zor::Label &chartNo, int width) {
    title.Move(120, 60, width, 300);
    title.SetAlignment(2);
    title.SetFontBold(true);
    // The facility's right edge meets the title's right edge at 120 + width; for a width of 10815
    // it starts at 7890.
    facility.Move(120 + width - 3045, 60, 3045, 255);
    facility.SetAlignment(1);
    name.Move(120, 390, 3600, 255);
    sex.Move(3840, 390, 600, 255);
    dob.Move(4560, 390, 1320, 255);
    age.Move(6000, 390, 900, 255);
    ssn.Move(7020, 390, 1320, 255);
    // The chart number fills the rest of the banner: for a width of 10815 it is 120 + 10815 - 8460
    // = 2475 twips wide.
    chartNo.Move(8460, 390, 120 + width - 8460, 255);
    for (zor::Label *l : {&name, &sex, &dob, &age, &ssn, &chartNo})
        l->SetBackColor(zor::vbYellow);
}

void LayOutDataViewFrame(zor::Label &startLabel, zor::DatePicker &start, zor::Label &endLabel, zor::DatePicker &end,
                         zor::CommandButton &display) {
    startLabel.Move(240, 345, 1215, 255);
    startLabel.SetToolTipText("Oldest Date");
    startLabel.SetKeyTag("ZORLILC");
    start.Move(1500, 300, 1815, 315);
    start.SetToolTipText("Enter Earliest  Date for Search");
    endLabel.Move(3600, 345, 1215, 255);
    endLabel.SetToolTipText("Most Recent Date");
    endLabel.SetKeyTag("ZOR");
    end.Move(4860, 300, 1815, 315);
    end.SetToolTipText("Enter Most Current Date for Search");
    for (zor::DatePicker *p : {&start, &end}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyyy");
    }
    display.Move(7560, 270, 1215, 375);
}

void SetChosenValueLook(zor::Label &label) {
    label.SetBorderStyle(1);
    label.SetBackColor(zor::vbWhite);
    label.SetForeColor(zor::vbBlue);
}

bool MayCloseAfterSaveQuestion(const std::function<bool()> &save) {
    const int answer = zor::MsgBox("Save Data before closing?", zor::vbYesNoCancel + zor::vbQuestion, "Save Dialog");
    // Cancel keeps the window open; No lets it close with nothing saved.
    if (answer == zor::vbCancel) return false;
    if (answer == zor::vbNo) return true;
    // A failed check or filing keeps the window with its entries.
    return save();
}

void TellPartlyFiled(const std::string &notSaved, const SaveParts &parts,
                     const std::string &caption) {
    // When no part is saved or in doubt, nothing is shown, since nothing of the window is on the
    // server.
    if (parts.saved.empty() && parts.unknown.empty()) return;
    zor::MsgBox(notSaved + "\r\n\r\n" + SavePartsStatement(parts),
                zor::vbOKOnly + zor::vbExclamation, caption);
}

} // namespace zorvane
