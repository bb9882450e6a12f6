// The outpatient or inpatient data of a referral: visits and the expected
// dates of service, or the expected admission date and the length of stay,
// by gnRefPatTypeIndex. OK writes them into the current referral; Cancel
// and the close box write nothing.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

namespace zorvane {

class frmPatType : public zor::Form {
public:
    frmPatType();

    zor::Frame frOutpatient{*this, "frOutpatient", " Outpatient Data "};
    zor::Label Label1{frOutpatient, "Label1", "Estimated # Of &Visits:"};
    zor::TextBox txtNoOfVisits{frOutpatient, "txtNoOfVisits"};
    zor::Label Label2{frOutpatient, "Label2", "Expected &Begin Date Of Service:"};
    zor::TextBox txtBegin{frOutpatient, "txtBegin"};
    zor::CommandButton cmdBegin{frOutpatient, "cmdBegin", "..."};
    zor::Label Label3{frOutpatient, "Label3", "Expected &End Date Of Service:"};
    zor::TextBox txtEnd{frOutpatient, "txtEnd"};
    zor::CommandButton cmdEnd{frOutpatient, "cmdEnd", "..."};
    zor::Frame frInPatient{*this, "frInPatient", " Inpatient Data "};
    zor::Label Label5{frInPatient, "Label5", "Expected &Admission Date:"};
    zor::TextBox txtAdmDate{frInPatient, "txtAdmDate"};
    zor::CommandButton cmdAdmDate{frInPatient, "cmdAdmDate", "..."};
    zor::Label Label6{frInPatient, "Label6", "Estimated &Length Of Stay:"};
    zor::TextBox txtLengthOfStay{frInPatient, "txtLengthOfStay"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};

protected:
    void Form_Load() override;

private:
    void OK();
    // The box made a date where it is one; false (message, focus) when it
    // is not empty and still no date.
    bool CheckDateBox(zor::TextBox &box, const std::string &message);
};

} // namespace zorvane
