/*
 * Edits one problem row's narrative in a modal window. AlterPOVNarrative fills sCode and sText,
 * shows the form, and compares what comes back with what it sent. Form_Load puts sCode into the
 * bordered label and sText into the text box. OK checks the text and writes it back to sText;
 * Cancel writes kAlterPOVCancel instead, and Cancelled recognizes that value by its second piece.
 */
#include "zorvane/behavioral/frmAlterPOV.h"

#include "zorvane/common/formstate.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/separators.h"
#include "zorvane/common/validation.h"

namespace zorvane {

frmAlterPOV::frmAlterPOV() : Form("frmAlterPOV") {
    SetCaption("Alter POV Narrative");
    StartUpPosition = zor::StartUpCenterOwner;
    Move(0, 0, 7860, 2700);

    Frame1.Move(120, 60, 7515, 1620);
    lblDxCaption.Move(180, 300, 3375, 255);
    lblDx.Move(3600, 270, 1815, 315);
    lblDx.SetBorderStyle(1);
    lblDx.SetBackColor(zor::vbWindowBackground);
    lblNarr.Move(180, 840, 1095, 255);
    txtDXOut.Move(180, 1110, 7155, 345);

    cmdOK.Move(2505, 1830, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.Move(4035, 1830, 1215, 375);
    cmdCancel.SetCancel(true);
    cmdOriginal.Move(5520, 1830, 2115, 375);
    cmdOriginal.SetVisible(false);

    cmdOK.Click = [this] { OK(); };
    cmdCancel.Click = [this] {
        sText = kAlterPOVCancel;
        Unload();
    };
}

bool frmAlterPOV::Cancelled(const std::string &text) {
    // Splitting kAlterPOVCancel on character 30 gives "", "Cancel", "", so its second piece is
    // "Cancel".
    return GetPiece(text, "\x1e", 2) == "Cancel";
}

void frmAlterPOV::Form_Load() {
    SetFormWindowState(*this);
    lblDx.SetCaption(sCode);
    txtDXOut.SetText(sText);
}

void frmAlterPOV::Form_Resize() {
    SyncWindowState(*this);
}

void frmAlterPOV::OK() {
    const std::string text = txtDXOut.Text();
    // The narrative travels in a "^"-piece of the row record.
    if (!RequireValue(lblNarr.Caption(), text) || !CheckSeparators(lblNarr.Caption(), text)) {
        // On a failed check sText is left as handed in and the window stays open. Focus moves only
        // when the box can take it.
        if (txtDXOut.CanFocus()) txtDXOut.SetFocus();
        return;
    }
    sText = text;
    Unload();
}

bool AlterPOVNarrative(const std::string &code, std::string &text) {
    frmAlterPOV dlg;
    dlg.sCode = code;
    dlg.sText = text;
    dlg.Show(zor::vbModal);
    if (frmAlterPOV::Cancelled(dlg.sText)) return false;
    // The comparison runs before `text` is overwritten. OK with unchanged text, and a close-box
    // exit that leaves sText as handed in, both answer false.
    const bool changed = dlg.sText != text;
    text = dlg.sText;
    return changed;
}

} // namespace zorvane
