#include "zorvane/chart/frmChart_healthsum.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::HealthSumTab::Connect() {}

frmChart::HealthSumTab::HealthSumTab(frmChart &chart) : TabPart(chart) {
    f.lblHSType.Move(120, 585, 5175, 285);
    f.lblHSType.SetBorderStyle(1);
    f.cmdHSType.Move(5355, 540, 375, 375);
    f.cmdHSDisplay.Move(5850, 540, 1215, 375);
    f.lvHealthSum.Move(120, 1020, 9450, 3960);
    f.cmdPrintHealthSum.Move(120, 5100, 1455, 375);
}

void frmChart::DisplayHSData() {}

} // namespace zorvane
