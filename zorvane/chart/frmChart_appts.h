// The "Appts" tab: appointments.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::ApptsTab : public frmChart::TabPart {
public:
    explicit ApptsTab(frmChart &chart);
};

} // namespace zorvane
