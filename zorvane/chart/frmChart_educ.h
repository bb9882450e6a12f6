// The "Educ" tab: immunizations and patient education on tabPolvan.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::EducTab : public frmChart::TabPart {
public:
    explicit EducTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    void Unload() override;
};

} // namespace zorvane
