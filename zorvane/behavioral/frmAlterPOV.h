// "Alter POV Narrative": the narrative of one problem (POV) row, edited.
// The caller sets sCode and sText, shows the window modally and reads
// sText back: the new narrative after OK, kAlterPOVCancel after Cancel, and
// the text as handed in when the window was closed through its close box.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace zorvane {

// What sText holds after Cancel: character 30, "Cancel", character 30.
inline const std::string kAlterPOVCancel = "\x1e" "Cancel" "\x1e";

class frmAlterPOV : public zor::Form {
public:
    frmAlterPOV();

    zor::Frame Frame1{*this, "Frame1", "POV"};
    zor::Label lblDxCaption{Frame1, "lblDxCaption", "POV Code or DSM   Diagnosis (AXIS I, II)"};
    zor::Label lblDx{Frame1, "lblDx"};
    zor::Label lblNarr{Frame1, "lblNarr", "Narrative"};
    zor::TextBox txtDXOut{Frame1, "txtDXOut"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};
    // Never shown and without a handler.
    zor::CommandButton cmdOriginal{*this, "cmdOriginal", "Get Original Narrative"};

    // In: the code shown. Not changed by the window.
    std::string sCode;
    // In: the narrative; out: see above.
    std::string sText;

    // Whether sText, as read back, says that the user cancelled.
    static bool Cancelled(const std::string &text);

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void OK();
};

// Shows frmAlterPOV for the code and narrative; true when OK handed back a
// narrative other than `text`, which then holds it. Cancel, the close box
// and OK with the same text leave `text` as it was and answer false.
bool AlterPOVNarrative(const std::string &code, std::string &text);

} // namespace zorvane
