// The "Hlth Sum" tab: the health summary of the chosen type.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::HealthSumTab : public frmChart::TabPart {
public:
    explicit HealthSumTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
