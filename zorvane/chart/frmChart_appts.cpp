#include "zorvane/chart/frmChart_appts.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::ApptsTab::Connect() {
    ChartLoaders().GetAppointmentData = GetAppointmentData;
}

frmChart::ApptsTab::ApptsTab(frmChart &chart)
    : TabPart(chart), lblSDApptLabel(chart.tabChart.Page(TabAppts), "lblSDApptLabel") {
    lblSDApptLabel.SetCaption("Appointments");
    lblSDApptLabel.Move(120, 480, 9450, 375);
    lblSDApptLabel.SetAlignment(zor::vbCenter);
    lblSDApptLabel.SetFontSize(13.5);
    lblSDApptLabel.SetForeColor(zor::vbBlue);
    f.lvSDAppt.Move(120, 900, 9450, 4080);
    f.cmdPrintSDAppt.SetCaption("Print");
    f.cmdPrintSDAppt.Move(120, 5100, 1455, 375);
}

} // namespace zorvane
