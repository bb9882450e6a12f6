// The "XRay" tab: radiology exams.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::XRayTab : public frmChart::TabPart {
public:
    explicit XRayTab(frmChart &chart);
};

} // namespace zorvane
