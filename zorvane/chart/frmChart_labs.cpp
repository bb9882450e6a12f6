#include "zorvane/chart/frmChart_labs.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

void frmChart::LabsTab::Connect() {}

frmChart::LabsTab::LabsTab(frmChart &chart) : TabPart(chart) {
    zor::TabPage &page = f.tabChart.Page(TabLabs);
    f.frLabVisits.Move(120, 480, 9450, 1740);
    f.lvLabVisit.Move(120, 255, 9210, 1365);
    f.frLabResults.Move(120, 2280, 9450, 2700);
    f.lvLabResults.Move(120, 255, 9210, 2325);
    int left = 120;
    for (zor::CommandButton *b : {&f.cmdLabs, &f.cmdMicro, &f.cmdTrends, &f.cmdOrderLabs,
                                  &f.cmdIntLabs, &f.cmdChangeVView, &f.cmdPrintLabs}) {
        b->Move(left, 5100, 1275, 375);
        left += 1335;
    }
    f.Frame11.Move(120, 4500, 6375, 555);
    const char *specimens[] = {"&Blood", "&Urine", "&CSF", "&Other"};
    for (int i = 0; i <= 3; ++i) {
        zor::CheckBox &box = f.ckbLabSpec.Add(i, f.Frame11, specimens[i]);
        box.Move(120 + i * 1095, 225, 1035, 255);
    }
    f.cmdSpecAll.Move(4560, 180, 735, 315);
    f.cmdRedispTests.Move(5355, 180, 915, 315);
    f.Frame11.SetVisible(false);
    f.cmdVisitClear.Move(8100, 4500, 1215, 375);
    f.cmdVisitClear.SetVisible(false);
    (void)page;
    f.cmdChangeVView.Click = [this] { ChangeView(); };
}

void frmChart::LabsTab::ChangeView() {
    gbDialogOK = kFalse;
    if (Openers().ChangeView) Openers().ChangeView();
    if (!gbDialogOK) return;
    gnLoaderMode = 1;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    {
        frmMessage loading;
        loading.Show(zor::vbModal);
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmChart::GetLabResults() {}
void frmChart::GetVisitData() {}
void frmChart::GetVisitResults() {}
void frmChart::GetTypes() {}
std::string frmChart::GetTypeString() {
    return "";
}

} // namespace zorvane
