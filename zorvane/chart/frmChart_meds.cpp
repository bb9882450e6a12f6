#include "zorvane/chart/frmChart_meds.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::MedsTab::Connect() {}

frmChart::MedsTab::MedsTab(frmChart &chart) : TabPart(chart) {
    f.lvMedications.Move(120, 540, 9450, 3840);
    f.frDateRange.Move(120, 4440, 4215, 1035);
    f.DTPickerMedStartDate.Move(120, 330, 1875, 315);
    f.DTPickerMedEndDate.Move(2160, 330, 1875, 315);
    for (zor::DatePicker *p : {&f.DTPickerMedStartDate, &f.DTPickerMedEndDate}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyy");
    }
    f.cmdMedRefresh.Move(4455, 4590, 1215, 375);
    f.cmdMedPrint.Move(5790, 4590, 1215, 375);
    f.cmdMedAllergy.Move(7125, 4590, 1215, 375);
    f.cmdMedProfile.Move(4455, 5100, 1455, 375);
    int left = 6030;
    for (zor::CommandButton *b : {&f.cmdNewRX, &f.cmdEditRX, &f.cmdRefillRX, &f.cmdCancelRX,
                                  &f.cmdReinstate, &f.cmdPolvanMeds}) {
        b->Move(left, 5100, 1095, 375);
        b->SetVisible(false);
        left += 600;
    }
}

void frmChart::GetPolvanMedData() {}
void frmChart::GetMedData() {}

} // namespace zorvane
