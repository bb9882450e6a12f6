// The "Prob" tab: problems, their notes and the problem and note
// buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::ProblemsTab : public frmChart::TabPart {
public:
    explicit ProblemsTab(frmChart &chart);
};

} // namespace zorvane
