/*
 * Dialog that collects the old verify code and the new one twice: the caller fills OldCode,
 * NewCode and NewCodeAgain, shows the form, and once it closes reads OK and, when it is true, the
 * three fields copied back from the boxes.
 */
#include "vantor/dialogs/dlgChangeVerifyCode.h"

#include "vantor/dialogs/dialogunits.h"

namespace vantor::dialogs {

dlgChangeVerifyCode::dlgChangeVerifyCode() : Form("dlgChangeVerifyCode") {
    SetCaption("Change Verify Code");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    // Sizes are dialog units turned into twips, e.g. a width of DluX(187) is 187 * 45 / 2 = 4207
    // twips.
    Move(0, 0, DluX(187), DluY(111));
    lblOldCode.Move(DluX(16), DluY(16), DluX(62), DluY(8));
    txtOldCode.Move(DluX(78), DluY(14), DluX(78), DluY(14));
    lblNewCode.Move(DluX(16), DluY(42), DluX(62), DluY(8));
    txtNewCode.Move(DluX(78), DluY(40), DluX(78), DluY(14));
    lblNewCodeAgain.Move(DluX(16), DluY(66), DluX(62), DluY(8));
    txtNewCodeAgain.Move(DluX(78), DluY(64), DluX(78), DluY(14));
    cmdOK.Move(DluX(25), DluY(84), DluX(50), DluY(14));
    cmdCancel.Move(DluX(108), DluY(84), DluX(50), DluY(14));
    for (zor::TextBox *box : {&txtOldCode, &txtNewCode, &txtNewCodeAgain}) {
        box->SetPasswordChar("*");
        box->SetMaxLength(20);
    }
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.Click = [this] {
        OldCode = txtOldCode.Text();
        NewCode = txtNewCode.Text();
        NewCodeAgain = txtNewCodeAgain.Text();
        // OK turns true only after all three codes are copied, so a caller that sees it always has
        // this attempt's entries.
        OK = true;
        Unload();
    };
    cmdCancel.Click = [this] {
        OK = false;
        Unload();
    };
}

void dlgChangeVerifyCode::Form_Load() {
    // Reset on each load, so the previous showing's result never carries over.
    OK = false;
    txtOldCode.SetText(OldCode);
    txtNewCode.SetText(NewCode);
    txtNewCodeAgain.SetText(NewCodeAgain);
}

void dlgChangeVerifyCode::Form_Activate() {
    ZOrder(0);
    txtOldCode.SetFocus();
}

} // namespace vantor::dialogs
