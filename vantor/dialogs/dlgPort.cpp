/*
 * Asks for one port number: the caller sets the caption and Port, shows the form, and reads Port
 * back only when OK is true.
 */
#include "vantor/dialogs/dlgPort.h"

#include "platform/forms/msgbox.h"
#include "vantor/dialogs/dialogunits.h"

namespace vantor::dialogs {

dlgPort::dlgPort() : Form("dlgPort") {
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, DluX(186), DluY(52));
    txtPort.Move(DluX(14), DluY(12), DluX(26), DluY(12));
    cmdOK.Move(DluX(129), DluY(7), DluX(50), DluY(14));
    cmdCancel.Move(DluX(129), DluY(24), DluX(50), DluY(14));
    txtPort.SetMaxLength(4);
    txtPort.KeyPress = [](int &k) {
        // Printable keys other than digits are dropped; control keys below 32, such as Backspace,
        // pass.
        if (k >= 32 && (k < '0' || k > '9')) k = 0;
    };
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] {
        OK = false;
        Unload();
    };
}

void dlgPort::Form_Load() {
    OK = false;
    txtPort.SetText(std::to_string(Port));
}

void dlgPort::cmdOK_Click() {
    std::string text = txtPort.Text();
    long value = 0;
    // Checked again here, since text can reach the box without passing the key filter; e.g. "0080"
    // gives 80 and is accepted, while "0" gives 0 and is refused.
    bool digits = !text.empty() && text.size() <= 4;
    for (char c : text) {
        if (c < '0' || c > '9') digits = false;
        else value = value * 10 + (c - '0');
    }
    if (!digits || value < 1 || value > 9999) {
        // A refused entry keeps the dialog open with OK false and the focus back in the box.
        zor::MsgBox("Please enter an integer between 1 and 9999.", zor::vbOKOnly | zor::vbExclamation);
        txtPort.SetFocus();
        return;
    }
    Port = static_cast<int>(value);
    OK = true;
    Unload();
}

} // namespace vantor::dialogs
