// The lab trend window: the patient's trended tests (the chart's "TREND"
// records) on the left; a chosen test's results from gaLabResults in the
// shared trend table and graph on the right, printed as a report or
// exported to a workbook that opens in the desktop's spreadsheet program.
#pragma once

#include "zorvane/lab/trendwindow.h"

#include <string>

namespace zorvane {

class frmTrend : public TrendWindow {
public:
    frmTrend();

    zor::Frame frLabTrendsFrame1{*this, "frLabTrendsFrame1", " Choose Test: "};
    zor::ListView lvLabTestTrend{frLabTrendsFrame1, "lvLabTestTrend"};
    zor::CommandButton cmdExport{frResults, "cmdExport", "Export"};
    zor::ListView &lvLabTrendResults = lvResults;

    std::string sTestName;

    void GetTrendTests();
    void ShowTrendResults();
    // The export of the result table to a new workbook; false when nothing
    // was shown (the user was told why).
    bool ExportTable();

protected:
    void Form_Load() override;
    void ItemChosen(const std::string &item) override;
    void RunResults() override { ShowTrendResults(); }
};

// Shows the lab trend window modally, as the chart's "Graph" button does.
void ShowTrend();

} // namespace zorvane
