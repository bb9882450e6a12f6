// The "Meds" tab: visit medications over a date range and the
// prescription buttons (the prescription buttons stay hidden).
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::MedsTab : public frmChart::TabPart {
public:
    explicit MedsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
