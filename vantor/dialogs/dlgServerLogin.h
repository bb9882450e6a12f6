// Server login: the server to use, the two codes and (through the Port
// menu) the listener and telnet ports.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"

#include <string>
#include <vector>

namespace vantor::dialogs {

class dlgServerLogin : public zor::Form {
public:
    dlgServerLogin();

    // In: the servers in list order, the ports, the codes typed before, and
    // whether this is a showing after a failed attempt. Out after OK.
    std::vector<std::string> Servers;
    int ServerPort = 8000;
    int TelnetPort = 23;
    std::string AccessCode;
    std::string VerifyCode;
    bool ShownAgain = false;
    std::string ServerText;
    bool OK = false;

    zor::Menu mnuPort{*this, "mnuPort", "&Port"};
    zor::Menu mnuListenerSocket{mnuPort, "mnuListenerSocket", "&Listener Socket"};
    zor::Menu mnuTelnetPort{mnuPort, "mnuTelnetPort", "&Telnet Port"};
    zor::Image imgLogo{*this, "imgLogo"};
    zor::Label lblServer{*this, "lblServer", "Choose &Server:"};
    zor::ComboBox cboServer{*this, "cboServer", zor::vbComboDropdown};
    zor::Label lblAccessCode{*this, "lblAccessCode", "&Access Code:"};
    zor::TextBox txtAccessCode{*this, "txtAccessCode"};
    zor::Label lblVerifyCode{*this, "lblVerifyCode", "&Verify Code:"};
    zor::TextBox txtVerifyCode{*this, "txtVerifyCode"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void cboServer_GotFocus();
    void cboServer_KeyPress(int &keyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();
    void AskPort(const std::string &caption, int &port);
    bool focusMoved_ = false;
    bool activated_ = false;
};

} // namespace vantor::dialogs
