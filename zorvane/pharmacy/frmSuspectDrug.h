// The suspect drugs of an adverse reaction to a drug agent: the patient's
// prescriptions from the shared prescription arrays, the last entry first
// (drug, SIG, the status's first letter, last fill), each row's Tag its
// entry number. The arrays are loaded when they are not current. The
// detail boxes below the list carry nothing and nothing is stored.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

namespace zorvane {

class frmSuspectDrug : public zor::Form {
public:
    frmSuspectDrug();

    zor::Frame frRXHistFrame1{*this, "frRXHistFrame1", " &RX History "};
    zor::ListView lvRXs{frRXHistFrame1, "lvRXs"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::Label Label2{*this, "Label2", "Suspected &Agent"};
    zor::Label lblCausativeAgent{*this, "lblCausativeAgent"};
    zor::CommandButton cmdCausativeAgent{*this, "cmdCausativeAgent", "..."};
    zor::Label Label1{*this, "Label1", "Daily &Dose"};
    zor::TextBox txtDailyDose{*this, "txtDailyDose"};
    zor::Label Label3{*this, "Label3", "Ro&ute Of Administration"};
    zor::TextBox txtRoute{*this, "txtRoute"};
    zor::Label Label4{*this, "Label4", "&Indications For Use"};
    zor::TextBox txtIndications{*this, "txtIndications"};
    zor::Label Label5{*this, "Label5", "Admin &Start Date"};
    zor::TextBox txtStartDate{*this, "txtStartDate"};
    zor::Label Label6{*this, "Label6", "Admin &End Date"};
    zor::TextBox txtEndDate{*this, "txtEndDate"};
    zor::Label Label7{*this, "Label7", "&Manufacturer"};
    zor::TextBox txtManufacturer{*this, "txtManufacturer"};
    zor::Label Label8{*this, "Label8", "&Lot No."};
    zor::TextBox txtLotNo{*this, "txtLotNo"};
    zor::Label Label9{*this, "Label9", "Prev &No."};
    zor::TextBox Text1{*this, "Text1"};
    zor::Label Label10{*this, "Label10", "Last &Fill Date"};
    zor::TextBox txtLastFill{*this, "txtLastFill"};
    zor::Label Label11{*this, "Label11", "Expira&tion Date"};
    zor::TextBox txtExpirationDate{*this, "txtExpirationDate"};
    zor::Label Label12{*this, "Label12", "ND&C No."};
    zor::TextBox Text2{*this, "Text2"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    void LoadSuspectDrugList();

protected:
    void Form_Load() override;
    void Form_Resize() override;
};

void ShowSuspectDrug();

} // namespace zorvane
