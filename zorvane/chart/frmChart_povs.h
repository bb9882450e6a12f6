// The "POVs" tab: purposes of visit.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::POVsTab : public frmChart::TabPart {
public:
    explicit POVsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // Fills lvPOVs from gaChartRecords, every row with its date.
    void ShowPOVList();
};

} // namespace zorvane
