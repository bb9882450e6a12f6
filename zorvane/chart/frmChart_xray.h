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

    // The tab's title and the frame around the list and its Print button.
    zor::Label lblRad;
    zor::Frame frXRays;
};

} // namespace zorvane
