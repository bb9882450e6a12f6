// The "Cover" tab: the chart's title page. Its alerts frame and the
// facility label are kept hidden.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::CoverTab : public frmChart::TabPart {
public:
    explicit CoverTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    std::unique_ptr<zor::Label> lblCover;
};

} // namespace zorvane
