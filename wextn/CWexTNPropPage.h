// The terminal control's property page "General": host, port, columns,
// rows, lines and automatic sizing, applied through the control's puts.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <cstdint>
#include <string>

namespace wextn {

class CWexTNCtrl;

class CWexTNPropPage : public zor::Form {
public:
    explicit CWexTNPropPage(CWexTNCtrl &control);

    // The page's values, exchanged with the control.
    std::string host;
    int16_t port = 0;
    int16_t rows = 0;
    int16_t columns = 0;
    int16_t lines = 0;
    bool autoSize = false;

    zor::Frame fraGeneral{*this, "fraGeneral", "General"};
    zor::Label lblHost{fraGeneral, "lblHost", "Host:"};
    zor::TextBox txtHost{fraGeneral, "txtHost"};
    zor::Label lblPort{fraGeneral, "lblPort", "Port:"};
    zor::TextBox txtPort{fraGeneral, "txtPort"};
    zor::Label lblColumns{fraGeneral, "lblColumns", "Columns:"};
    zor::TextBox txtColumns{fraGeneral, "txtColumns"};
    zor::Label lblRows{fraGeneral, "lblRows", "Rows:"};
    zor::TextBox txtRows{fraGeneral, "txtRows"};
    zor::Label lblLines{fraGeneral, "lblLines", "Lines:"};
    zor::TextBox txtLines{fraGeneral, "txtLines"};
    zor::CheckBox chkAutoSize{fraGeneral, "chkAutoSize", "AutoSize Control"};
    // The font and the colours, through the platform's choosers.
    zor::CommandButton cmdFont{*this, "cmdFont", "&Font..."};
    zor::ComboBox cboColor{*this, "cboColor", zor::vbComboDropdownList};
    zor::CommandButton cmdColor{*this, "cmdColor", "&Color..."};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};
    zor::CommandButton cmdApply{*this, "cmdApply", "&Apply"};

    // Takes the fields into the page's values and checks them; a value out
    // of range is reported and keeps the page open. True when all are good.
    bool TakeFields();
    // The control's properties into the page, and the page into the control.
    void Load();
    void Apply();

    // The colour property chosen in cboColor (0 ForeColor ... 5 RVBoldColor) and its puts.
    long ColourOfChoice() const;
    void SetColourOfChoice(long colour);

protected:
    void Form_Load() override;

private:
    CWexTNCtrl &control_;
};

// Shows the property page of the control modally.
void ShowPropertyPage(CWexTNCtrl &control);

} // namespace wextn
