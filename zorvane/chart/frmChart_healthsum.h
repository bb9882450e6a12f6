// The "Hlth Sum" tab: the health summary of the chosen type.
#pragma once

#include "zorvane/chart/frmChart.h"

#include <string>

namespace zorvane {

class frmChart::HealthSumTab : public frmChart::TabPart {
public:
    explicit HealthSumTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // The request "Display" sends for the current patient and type.
    static std::string HealthSummaryRequest();

private:
    friend class frmChart;
    // "...": the type chooser; whatever the user does, the list is emptied.
    void ChooseType();
};

} // namespace zorvane
