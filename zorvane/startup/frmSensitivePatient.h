// The warning shown before the record of a sensitive patient opens. The
// opener fills the banner and the warning text, hides Cancel when it asks
// for no confirmation, shows the window modally and then reads
// bAccessPatient.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

namespace zorvane {

class frmSensitivePatient : public zor::Form {
public:
    frmSensitivePatient();

    zor::Label lblTitle{*this, "lblTitle", "Sensitive Patient Warning"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblSenPatWarning{*this, "lblSenPatWarning"};
    zor::CommandButton cmdOK{*this, "cmdOK", "OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // True when the user left the window through OK.
    bool bAccessPatient = false;

protected:
    void Form_Load() override;
    void Form_Resize() override;
};

} // namespace zorvane
