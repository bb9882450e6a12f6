// The "Women's Hlth" tab: the women's health display.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::WomensTab : public frmChart::TabPart {
public:
    explicit WomensTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
