#include "zorvane/chart/frmChart_povs.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::POVsTab::Connect() {}

frmChart::POVsTab::POVsTab(frmChart &chart) : TabPart(chart) {
    f.lvPOVs.Move(120, 540, 9450, 4440);
    f.cmdPOVPrint.Move(120, 5100, 1455, 375);
}

} // namespace zorvane
