// The "POVs" tab: purposes of visit.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::POVsTab : public frmChart::TabPart {
public:
    explicit POVsTab(frmChart &chart);
};

} // namespace zorvane
