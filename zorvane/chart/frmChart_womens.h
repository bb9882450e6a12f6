// The "Women's Hlth" tab: the women's health display.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::WomensTab : public frmChart::TabPart {
public:
    explicit WomensTab(frmChart &chart);
};

} // namespace zorvane
