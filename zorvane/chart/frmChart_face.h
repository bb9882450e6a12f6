// The "Face" tab: the face sheet list and its print button.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::FaceTab : public frmChart::TabPart {
public:
    explicit FaceTab(frmChart &chart);
};

} // namespace zorvane
