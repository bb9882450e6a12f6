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

// Lets the message loop run while a loader walks its records, so that the
// windows keep painting. The loaders call it for every record; it passes
// the call on at most every few milliseconds, since each pass is a trip
// through the event dispatcher and a long chart has tens of thousands of
// records.
void LetMessagesRun();

} // namespace zorvane
