// The "Appts" tab: appointments.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::ApptsTab : public frmChart::TabPart {
public:
    explicit ApptsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
