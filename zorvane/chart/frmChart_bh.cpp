#include "zorvane/chart/frmChart_bh.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::BHTab::Connect() {}

frmChart::BHTab::BHTab(frmChart &chart) : TabPart(chart) {
    f.tabBHV.Move(120, 540, 9450, 4935);
    f.lvPersonalHistory.Move(120, 1920, 9150, 2880);
    int top = 480;
    for (zor::Label *l : {&f.lblProviderMH, &f.lblProviderSS, &f.lblProviderCD}) {
        l->Move(120, top, 4455, 255);
        top += 300;
    }
    f.lblProviderOthr1.Move(4695, 480, 4455, 255);
    f.lblProviderOthr2.Move(4695, 780, 4455, 255);
    f.lblPatientFlag.Move(4695, 1080, 4455, 255);
    f.lblPatientFlagNarr.Move(120, 1440, 9150, 375);
    f.lvVisit.Move(120, 480, 9150, 3720);
    f.lvPolvanWellNess.Move(120, 480, 2000, 1000);
    f.lvPolvanWellNess.SetVisible(false);
    f.cmdVisitDelete.Move(120, 4320, 1215, 375);
    f.lvCase.Move(120, 480, 9150, 3720);
    f.cmdCaseDelete.Move(120, 4320, 1215, 375);
    f.lvTreatPlan.Move(120, 480, 9150, 3720);
    f.cmdTreatPlanDelete.Move(120, 4320, 1215, 375);
    f.lvSuicide.Move(120, 480, 9150, 3720);
    f.cmdSuicideDelete.Move(120, 4320, 1215, 375);
    f.tabBHV.GotFocus = [this] { f.oActiveTabControl = &f.tabBHV; };
}

void frmChart::GetBHData() {}

} // namespace zorvane
