// Records of the chart-data reply that more than one window reads.
#pragma once

#include <string>

namespace zorvane {

// A lab result as the chart keeps it: the "LAB" record without its type
// piece (piece 1, then pieces 3 to 99).
std::string LabResultFromRecord(const std::string &labRecord);

// Checks gsChartDataReply and rebuilds gaChartRecords and gaLabResults from
// it; false (arrays kept) when the reply carries no records.
bool ParseChartData();

} // namespace zorvane
