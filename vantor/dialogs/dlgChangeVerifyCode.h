// Asks for the old verify code and the new one twice.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace vantor::dialogs {

class dlgChangeVerifyCode : public zor::Form {
public:
    dlgChangeVerifyCode();

    // In: the previous attempt's entries; out after OK.
    std::string OldCode;
    std::string NewCode;
    std::string NewCodeAgain;
    bool OK = false;

    zor::Label lblOldCode{*this, "lblOldCode", "Old VerifyCode"};
    zor::TextBox txtOldCode{*this, "txtOldCode"};
    zor::Label lblNewCode{*this, "lblNewCode", "New VerifyCode"};
    zor::TextBox txtNewCode{*this, "txtNewCode"};
    zor::Label lblNewCodeAgain{*this, "lblNewCodeAgain", "Retype NewCode"};
    zor::TextBox txtNewCodeAgain{*this, "txtNewCodeAgain"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

} // namespace vantor::dialogs
