/*
 * Lays out the other-drug-text dialog and returns its answer through sText. ShowDrugText sets the
 * captions, sCode and sText, shows the window modally and hands back sText. OK replaces it with
 * the box's text, and Cancel replaces it with kDrugTextCancel.
 */
#include "zorvane/behavioral/frmDrugText.h"

#include "zorvane/common/formstate.h"
#include "zorvane/common/validation.h"

namespace zorvane {

frmDrugText::frmDrugText() : Form("frmDrugText") {
    SetCaption("Other Drug Text");
    StartUpPosition = zor::StartUpCenterOwner;
    Move(0, 0, 6840, 2580);

    frSubstance.Move(120, 60, 6495, 1500);
    lblSubstnce.Move(180, 330, 1095, 255);
    lblSubstance.Move(1320, 300, 4995, 315);
    lblSubstance.SetBorderStyle(1);
    lblSubstance.SetBackColor(zor::vbWindowBackground);
    lblText.Move(180, 870, 1095, 255);
    txtText.Move(1320, 840, 4995, 345);

    cmdOk.Move(1995, 1710, 1215, 375);
    cmdOk.SetDefault(true);
    cmdCancel.Move(3525, 1710, 1215, 375);
    cmdCancel.SetCancel(true);

    cmdOk.Click = [this] { OK(); };
    // Cancel leaves the marker rather than an empty text, so the caller can tell it apart from a
    // close-box close, which returns sText untouched.
    cmdCancel.Click = [this] {
        sText = kDrugTextCancel;
        Unload();
    };
}

// The controls are filled on activation because ShowDrugText sets sCode and sText after the
// constructor has run.
void frmDrugText::Form_Activate() {
    lblSubstance.SetCaption(sCode);
    txtText.SetText(sText);
}

void frmDrugText::Form_Resize() { SyncWindowState(*this); }

void frmDrugText::OK() {
    // Blanks are a text; only an empty box is refused.
    const std::string text = txtText.Text();
    if (!RequireValue(lblSubstnce.Caption(), text)) {
        // A refused entry keeps the window open with the focus back in the box, but only when the
        // box can take the focus.
        if (txtText.CanFocus()) txtText.SetFocus();
        return;
    }
    sText = text;
    Unload();
}

std::string ShowDrugText(const DrugTextRequest &request) {
    frmDrugText dlg;
    // An empty caption in the request keeps the constructor's default.
    if (!request.caption.empty()) dlg.SetCaption(request.caption);
    if (!request.frameCaption.empty()) dlg.frSubstance.SetCaption(request.frameCaption);
    if (!request.labelCaption.empty()) dlg.lblSubstnce.SetCaption(request.labelCaption);
    dlg.sCode = request.sCode;
    dlg.sText = request.sText;
    dlg.Show(zor::vbModal);
    return dlg.sText;
}

} // namespace zorvane
