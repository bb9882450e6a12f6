// The measurement trend window: the patient's measurement types from
// gaMeasurements (blood pressure split into its systolic and diastolic
// parts) with the number of values of each; a chosen type's values, newest
// first, in the shared trend table and graph, printed as a report.
#pragma once

#include "zorvane/lab/trendwindow.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorvane {

class frmMeasTrends : public TrendWindow {
public:
    frmMeasTrends();

    zor::Frame frMeasTrendChoose{*this, "frMeasTrendChoose", " Choose Measurement: "};
    zor::ListView lvMeasTrend{frMeasTrendChoose, "lvMeasTrend"};
    zor::ListView &lvMeasResults = lvResults;

    std::string sMeasType;

    void GetMeasTypes();
    // Counts one value of a type and keeps its record: the entry unchanged,
    // or with its value replaced by `part` when `replace` (the two parts of
    // a blood pressure).
    void AddMeasItem(const std::string &type, const std::string &part, size_t entry, bool replace);
    void ShowMeasResults();
    // The number of values counted for a type (0 when it has none).
    int MeasCount(const std::string &type) const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void ItemChosen(const std::string &item) override;
    void RunResults() override { ShowMeasResults(); }

private:
    // Types in the order of their first value, with their counts; each
    // value's record by type and number.
    std::vector<std::pair<std::string, int>> counts_;
    std::map<std::pair<std::string, int>, std::string> values_;
};

// Shows the measurement trend window modally, as the chart's "Graph
// Measurements" button does.
void ShowMeasTrends();

} // namespace zorvane
