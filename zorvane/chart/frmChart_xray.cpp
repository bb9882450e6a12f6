#include "zorvane/chart/frmChart_xray.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::XRayTab::Connect() {
    ChartLoaders().GetRadiologyData = GetRadiologyData;
}

frmChart::XRayTab::XRayTab(frmChart &chart)
    : TabPart(chart), lblRad(chart.tabChart.Page(TabXRay), "lblRad"),
      frXRays(chart.tabChart.Page(TabXRay), "frXRays", "X Rays") {
    lblRad.SetCaption("Radiology");
    lblRad.Move(120, 480, 9450, 375);
    lblRad.SetAlignment(zor::vbCenter);
    lblRad.SetFontSize(13.5);
    lblRad.SetForeColor(zor::vbBlue);
    frXRays.Move(120, 900, 9510, 4560);
    frXRays.ZOrder(1);
    f.lvXRAY.Move(240, 1140, 9270, 3720);
    f.cmdPrintRadiology.SetCaption("Print");
    f.cmdPrintRadiology.Move(240, 4980, 1455, 375);
}

} // namespace zorvane
