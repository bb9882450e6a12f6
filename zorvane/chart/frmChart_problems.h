// The "Prob" tab: problems, their notes and the problem and note
// buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::ProblemsTab : public frmChart::TabPart {
public:
    explicit ProblemsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
