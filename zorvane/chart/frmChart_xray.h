// The "XRay" tab: radiology exams.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::XRayTab : public frmChart::TabPart {
public:
    explicit XRayTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
