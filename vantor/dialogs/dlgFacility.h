// Chooses the division to work in when the user has several.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>
#include <vector>

namespace vantor::dialogs {

class dlgFacility : public zor::Form {
public:
    dlgFacility();

    std::vector<std::string> Names; // in, list order
    int Chosen = -1;                // out: index after OK, -1 when closed

    zor::Label lblFacility{*this, "lblFacility", "Facility:"};
    zor::ListBox lstFacility{*this, "lstFacility"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int &keyCode, int shift) override;

private:
    int selected_ = 0;
};

} // namespace vantor::dialogs
