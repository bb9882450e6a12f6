// The pharmacy's allergy list of the current patient: the reply of
// "ZOR RXALLERGY DATA" that the chart keeps (gsRXAllergyData), fetched on
// the first opening for a patient and again on every Refresh.
//
// The reply: records by character 30. Record 1 begins with a number L:
//   -1  record 2 is an error text, shown whole; the list stays as it was
//    1  record 2's first "^"-piece is the list's only row (a message)
//   2+  records 2 to L are allergies (empty ones skipped, later ones unread)
//   0, empty or no number: no row
// An allergy: cause, type, status, reaction, mechanism, type of reaction,
// mechanism of reaction, signs and symptoms ("^"-pieces 1 to 8); the list
// shows the signs and symptoms fourth.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

namespace zorvane {


// Fills `list` from gsRXAllergyData, its columns measured in `form`'s font.
// Shared by the allergy list and the prescription entry window.
void LoadRXAllergies(zor::ListView &list, const zor::Form &form);

class frmRXAllergy : public zor::Form {
public:
    frmRXAllergy();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdRXAllergyExit{*this, "cmdRXAllergyExit", "&Close"};
    zor::Frame fraRXAllergyFrame{*this, "fraRXAllergyFrame", "Medication Allergy View"};
    zor::CommandButton cmdRXAllergyRefresh{fraRXAllergyFrame, "cmdRXAllergyRefresh", "&Refresh"};
    zor::CommandButton cmdRXAllergyPrint{fraRXAllergyFrame, "cmdRXAllergyPrint", "&Print"};
    zor::ListView lvRXAllergy{fraRXAllergyFrame, "lvRXAllergy"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

protected:
    void Form_Load() override;
    void Form_Resize() override;
};

// Shows the allergy list modally, as the chart's "Allergies" button does.
void ShowRXAllergy();

} // namespace zorvane
