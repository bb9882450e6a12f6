/*
 * Registers the radiology loader with the chart's loaders and places the exam list, with its print
 * button below it, on the tab.
 */
#include "zorvane/chart/frmChart_xray.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::XRayTab::Connect() {
    ChartLoaders().GetRadiologyData = GetRadiologyData;
}

frmChart::XRayTab::XRayTab(frmChart &chart) : TabPart(chart) {
    f.lvXRAY.Move(120, 540, 9450, 4440);
    f.cmdPrintRadiology.Move(120, 5100, 1455, 375);
}

} // namespace zorvane
