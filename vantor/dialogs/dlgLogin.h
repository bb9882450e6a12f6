// Asks for the two codes when the server is already known.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace vantor::dialogs {

class dlgLogin : public zor::Form {
public:
    dlgLogin();

    std::string AccessCode; // in and, after OK, out
    std::string VerifyCode;
    bool OK = false;

    zor::Image imgLogo{*this, "imgLogo"};
    zor::Label lblAccessCode{*this, "lblAccessCode", "&Access Code:"};
    zor::TextBox txtAccessCode{*this, "txtAccessCode"};
    zor::Label lblVerifyCode{*this, "lblVerifyCode", "&Verify Code:"};
    zor::TextBox txtVerifyCode{*this, "txtVerifyCode"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

} // namespace vantor::dialogs
