// The "Labs" tab: visits with lab results, the results of all visits or
// one, microbiology, trends and the lab windows. The specimen frame and
// cmdVisitClear are kept hidden.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::LabsTab : public frmChart::TabPart {
public:
    explicit LabsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    // "Change View": the data-view dialog, then the chart loads again.
    void ChangeView();
};

} // namespace zorvane
