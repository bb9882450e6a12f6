// The pharmacy's medication profile of the current patient: one row per
// prescription of "PRESCRIPTION" issued in the range of the two pickers,
// read through "SC:RXMED|ZORSC1" whenever the window opens or Refresh is
// pressed, with the "Active Only" filter, column sorts and a printed
// profile. The rows are the window's own: the shared prescription arrays,
// their count and their loaded flag are never touched.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "platform/runtime/runtime.h"

#include <string>
#include <vector>

namespace zorvane {

// The status text of a status code (field 100): the code read as a number
// and rounded; codes without a text, and those outside 0 to 13, give "".
std::string PrescriptionStatusText(const std::string &code);

class frmMedProf : public zor::Form {
public:
    frmMedProf();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Frame frMedProfileFrame{*this, "frMedProfileFrame", " Medication Profile "};
    zor::Label lblMedProStart{frMedProfileFrame, "lblMedProStart", "&Starting Date:"};
    zor::DatePicker DTPickerMedProStartDate{frMedProfileFrame, "DTPickerMedProStartDate"};
    zor::Label lblMedProEnd{frMedProfileFrame, "lblMedProEnd", "&Ending Date:"};
    zor::DatePicker DTPickerMedProEndDate{frMedProfileFrame, "DTPickerMedProEndDate"};
    zor::CheckBox ckActiveOnly{frMedProfileFrame, "ckActiveOnly", "&Active Only"};
    zor::CommandButton cmdRefresh{frMedProfileFrame, "cmdRefresh", "&Refresh"};
    zor::CommandButton cmdPrint{frMedProfileFrame, "cmdPrint", "&Print"};
    zor::ListView lvMedications{frMedProfileFrame, "lvMedications"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The rows read: eleven "^"-pieces each (number, drug, SIG, status,
    // quantity, issued, last fill, remarks, days, refills, entry number),
    // in the server's order.
    const std::vector<std::string> &Rows() const { return rows_; }

    void PrintMedicationProfile();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int &cancel) override;

private:
    void cmdRefresh_Click();
    void cmdPrint_Click();
    void lvMedications_ColumnClick(zor::ColumnHeader &header);
    void LoadMedicationProfile();
    void ShowPrescriptions();
    void PrintMedicationProfileHeading();

    std::vector<std::string> rows_;
    // The issue day of each row (nothing when it has none).
    std::vector<std::optional<rt::DateTime>> issued_;
    // The range of the last load, both days whole.
    rt::DateTime start_, end_;
    bool loaded_ = false;
    // False when the last read failed: then no row stands for "none found".
    bool readOk_ = false;
};

// Shows the profile modally, as the chart's "Med Profile" button does.
void ShowMedProf();

} // namespace zorvane
