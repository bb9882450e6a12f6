// The data-view dialog: the date range of the visits the chart asks the
// server for. The chart's "Change View" and the start-up window's visit
// defaults open it modally and act when it closes with gbDialogOK true.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

namespace zorvane {

class frmChangeVView : public zor::Form {
public:
    frmChangeVView();

    zor::Frame frChgVView{*this, "frChgVView", " View Options "};
    zor::Label lblStartDate{frChgVView, "lblStartDate", "Starting Date"};
    zor::DatePicker DTPickerStartDate{frChgVView, "DTPickerStartDate"};
    zor::Label lblEndDate{frChgVView, "lblEndDate", "Ending Date"};
    zor::DatePicker DTPickerEndDate{frChgVView, "DTPickerEndDate"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void OK_Click();
    void Cancel_Click();
};

// Shows the dialog modally: Openers().ChangeView.
void ShowChangeView();

} // namespace zorvane
