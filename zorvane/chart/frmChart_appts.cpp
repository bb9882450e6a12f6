/*
 * Sets up the appointments tab: Connect registers the chart's appointment loader once, and the
 * constructor places the appointment list and its print button.
 */
#include "zorvane/chart/frmChart_appts.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::ApptsTab::Connect() {
    ChartLoaders().GetAppointmentData = GetAppointmentData;
}

frmChart::ApptsTab::ApptsTab(frmChart &chart) : TabPart(chart) {
    f.lvSDAppt.Move(120, 540, 9450, 4440);
    f.cmdPrintSDAppt.Move(120, 5100, 1455, 375);
}

} // namespace zorvane
