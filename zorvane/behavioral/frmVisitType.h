// "Enter Visit Type": the type of a new behavioral-health visit, asked
// before the visit form opens. The result is gsVisitTypeCode: the type's
// one-letter code, or "-1" when no visit is to be entered (Cancel, the
// close box).
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <string>

namespace zorvane {

class frmVisitType : public zor::Form {
public:
    frmVisitType();

    zor::Label lblVisitType{*this, "lblVisitType", "Visit Type"};
    zor::ComboBox cmbVisitType{*this, "cmbVisitType", zor::vbComboDropdownList};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

    // The code of a visit type's text; "-1" for a text that is none.
    static std::string VisitTypeCode(const std::string &text);

protected:
    void Form_Load() override;
};

// Shows frmVisitType modally (the patient window's and the chart's VisitType
// opener).
void ShowVisitType();

} // namespace zorvane
