/*
 * Sign-on dialog for a known server: Form_Load puts the stored AccessCode and VerifyCode into
 * their masked boxes, OK copies the boxes back and sets OK, and Cancel leaves OK false.
 */
#include "vantor/dialogs/dlgLogin.h"

#include "vantor/dialogs/dialogunits.h"

namespace vantor::dialogs {

dlgLogin::dlgLogin() : Form("dlgLogin") {
    SetCaption("Varnix Server Login");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, DluX(296), DluY(71));
    imgLogo.Move(DluX(13), DluY(11), DluX(55), DluY(50));
    imgLogo.LoadPicture(":/vantor/server.png");
    lblAccessCode.Move(DluX(91), DluY(9), DluX(112), DluY(8));
    txtAccessCode.Move(DluX(90), DluY(18), DluX(115), DluY(14));
    lblVerifyCode.Move(DluX(93), DluY(32), DluX(112), DluY(8));
    txtVerifyCode.Move(DluX(90), DluY(41), DluX(115), DluY(14));
    cmdOK.Move(DluX(239), DluY(6), DluX(50), DluY(14));
    cmdCancel.Move(DluX(239), DluY(24), DluX(50), DluY(14));
    for (zor::TextBox *box : {&txtAccessCode, &txtVerifyCode}) {
        box->SetPasswordChar("*");
        box->SetMaxLength(20);
        // Each box takes at most 20 characters, shown as '*', and any lowercase letter, typed or
        // pasted, is turned to a capital with the caret left where it was.
        KeepCapitals(*box);
    }
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.Click = [this] {
        AccessCode = txtAccessCode.Text();
        VerifyCode = txtVerifyCode.Text();
        OK = true;
        Unload();
    };
    cmdCancel.Click = [this] {
        OK = false;
        Unload();
    };
}

void dlgLogin::Form_Load() {
    OK = false;
    txtAccessCode.SetText(AccessCode);
    txtVerifyCode.SetText(VerifyCode);
}

void dlgLogin::Form_Activate() {
    // The form is brought to the front before the access-code box takes the focus.
    ZOrder(0);
    txtAccessCode.SetFocus();
}

} // namespace vantor::dialogs
