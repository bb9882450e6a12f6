/*
 * Lets the user pick one of Names from a list: clicks keep the list index in selected_, and OK
 * turns it into Chosen, or -1 when it falls outside Names; Escape also leaves -1.
 */
#include "vantor/dialogs/dlgFacility.h"

#include "vantor/dialogs/dialogunits.h"

namespace vantor::dialogs {

dlgFacility::dlgFacility() : Form("dlgFacility") {
    SetCaption("Select Varnix Facility");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    KeyPreview = true; // Escape closes the dialog as Cancel
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, DluX(186), DluY(95));
    lblFacility.Move(DluX(14), DluY(13), DluX(72), DluY(8));
    lstFacility.Move(DluX(13), DluY(22), DluX(160), DluY(64));
    cmdOK.Move(DluX(129), DluY(7), DluX(50), DluY(14));
    cmdOK.SetDefault(true);
    lstFacility.Click = [this] { selected_ = lstFacility.ListIndex(); };
    cmdOK.Click = [this] {
        Chosen = selected_ >= 0 && selected_ < static_cast<int>(Names.size()) ? selected_ : -1;
        Unload();
    };
}

void dlgFacility::Form_Load() {
    Chosen = -1;
    lstFacility.Clear();
    for (const std::string &name : Names) lstFacility.AddItem(name);
    // Starts at the first entry, so OK without a click picks index 0; with Names empty, 0 fails
    // the range check and Chosen stays -1.
    selected_ = 0;
    if (lstFacility.ListCount() > 0) lstFacility.SetListIndex(0);
}

void dlgFacility::Form_Activate() {
    ZOrder(0);
    lstFacility.SetFocus();
}

void dlgFacility::Form_KeyDown(int &keyCode, int) {
    if (keyCode == zor::vbKeyEscape) {
        // Escape is consumed here and reads as closing without a choice.
        keyCode = 0;
        Chosen = -1;
        Unload();
    }
}

} // namespace vantor::dialogs
