// Chart data loading: the load sequence the loading window runs in chart
// mode, the chart-data request and its records, and the three lists built
// from those records without asking the server again.
#pragma once

#include "zorvane/common/chartrecords.h"

#include <string>

namespace zorvane {

class frmChart;

// The thirteen steps of a chart load for the current patient, each for the
// holders of its key; then the prescription flags are cleared. Nothing
// happens without a current patient.
void LoadChartData();

// The pages of the chart's "Educ" tab the user may see.
void SetEducationTabsByKey();

// Sends "ZOR CHARTDATA" for the current patient and data view and keeps
// its records in gaChartRecords and gaLabResults. False when the server
// could not be reached: the records are kept and the lists named unread.
bool LoadLabData();
// The request LoadLabData sends.
std::string ChartDataRequest();
// ParseChartData, which checks gsChartDataReply and rebuilds the arrays
// from it, is in common/chartrecords.h.

// The three lists of the chart built from gaChartRecords.
void ShowLabVisits(frmChart &chart);
void ShowMeasurements(frmChart &chart);
void ShowPOVs(frmChart &chart);
// The title of frLabVisits for `count` visits listed.
std::string LabVisitsCaption(int count);

} // namespace zorvane
