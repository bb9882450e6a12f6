// The "BH" tab: behavioral health on tabBHV (patient information,
// visits, case status, treatment plans, suicide forms).
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::BHTab : public frmChart::TabPart {
public:
    explicit BHTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
