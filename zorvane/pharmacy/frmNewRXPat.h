// The new pharmacy patient: the current patient's "PHARMACY PATIENT"
// record, made before a first prescription is written. The record takes
// the patient's entry number; the user chooses the safety cap, the patient
// status and a narrative.
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/unsettled.h"

#include <cstdint>

namespace zorvane {

class frmNewRXPat : public zor::Form {
public:
    frmNewRXPat();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Frame frCap{*this, "frCap", " Cap "};
    zor::ControlArray<zor::OptionButton> optCap{"optCap"};
    zor::Label lblPatStatus{*this, "lblPatStatus"};
    zor::ComboBox cbStatus{*this, "cbStatus", zor::vbComboDropdownList};
    zor::Label lblNarrative{*this, "lblNarrative"};
    zor::TextBox txtNarrative{*this, "txtNarrative", true};
    zor::CommandButton cmdContinue{*this, "cmdContinue", "C&ontinue"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};

    int16_t nCap = 0;

    // Files the record; the dialog closes when the server took it.
    void Continue();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void RecordFiled();
    // The statuses in the list, the site's default chosen.
    void ListStatuses();
    // The record's filing whose reply was lost, until a Continue finds it
    // or files it again.
    UnsettledFilings unsettled_;
};

// Shows the dialog modally, as the chart's hidden " New RX" button does for
// a patient without a pharmacy record.
void ShowNewRXPat();

} // namespace zorvane
