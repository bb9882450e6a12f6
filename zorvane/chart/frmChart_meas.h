// The "Meas" tab: measurements, their entry and graph.
#pragma once

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"

namespace zorvane {

class frmChart::MeasTab : public frmChart::TabPart {
public:
    explicit MeasTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // Rebuilds lvMeasurements from gaMeasurements, newest first (or by
    // type while nMeasurementOrder is 2).
    void DisplayMeasurements();

private:
    void FillMeasurements();
    void AddMeas_Click();
    void EditMeas_Click();
    void GraphMeas_Click();
    // The measurement chosen (its entry number in sub-item 3) and Edit.
    EntryChoice chosen_;
};

} // namespace zorvane
