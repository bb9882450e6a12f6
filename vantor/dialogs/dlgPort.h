// Asks for a port number from 1 to 9999; the caption names which port.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

namespace vantor::dialogs {

class dlgPort : public zor::Form {
public:
    dlgPort();

    int Port = 0;   // in and, after OK, out
    bool OK = false;

    zor::TextBox txtPort{*this, "txtPort"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

protected:
    void Form_Load() override;

private:
    void cmdOK_Click();
};

} // namespace vantor::dialogs
