// The terminal control's about box.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

namespace wextn {

class frmAboutWexTN : public zor::Form {
public:
    frmAboutWexTN();
    zor::PictureBox picIcon{*this, "picIcon"};
    zor::Label lblVersion{*this, "lblVersion", "Qorvel TelNet Control  Version 1.0"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
};

// Shows the about box modally.
void ShowAboutBox();

} // namespace wextn
