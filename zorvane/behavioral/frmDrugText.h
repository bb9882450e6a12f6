// "Other Drug Text": the free text of an "OTHER" substance or method of the
// suicide form. The caller sets the captions, sCode and sText, shows the
// window modally and reads sText back: the text after OK, kDrugTextCancel
// after Cancel, and the text as handed in when the close box closed it.
#pragma once

#include "zorvane/behavioral/frmSuicide.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace zorvane {

class frmDrugText : public zor::Form {
public:
    frmDrugText();

    zor::Frame frSubstance{*this, "frSubstance", "Substance Involved"};
    zor::Label lblSubstnce{frSubstance, "lblSubstnce", "Substance"};
    zor::Label lblSubstance{frSubstance, "lblSubstance"};
    zor::Label lblText{frSubstance, "lblText", "Text"};
    zor::TextBox txtText{frSubstance, "txtText"};
    zor::CommandButton cmdOk{*this, "cmdOk", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

    // In: the chosen entry's name, shown. Not changed by the window.
    std::string sCode;
    // In: the text so far; out: see above.
    std::string sText;

protected:
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void OK();
};

// The suicide form's opener of the dialog: shows it with the request's
// captions and values and answers sText as it came back.
std::string ShowDrugText(const DrugTextRequest &request);

} // namespace zorvane
