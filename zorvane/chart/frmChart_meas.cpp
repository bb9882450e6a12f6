#include "zorvane/chart/frmChart_meas.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::MeasTab::Connect() {}

frmChart::MeasTab::MeasTab(frmChart &chart) : TabPart(chart) {
    f.lvMeasurements.Move(120, 540, 9450, 4440);
    f.cmdAddMeas.Move(120, 5100, 1815, 375);
    f.cmdEditMeas.Move(2055, 5100, 1815, 375);
    f.cmdGraphMeas.Move(3990, 5100, 1455, 375);
}

void frmChart::LoadMeasurementArray() {}
void frmChart::SortByDate() {}
void frmChart::SortByMeasurement() {}
void frmChart::GetOtherData() {}

} // namespace zorvane
