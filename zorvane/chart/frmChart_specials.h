// The "Specials" tab: the diabetes summary, referred care, allergy
// tracking and suicide-form views in one list.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::SpecialsTab : public frmChart::TabPart {
public:
    explicit SpecialsTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
};

} // namespace zorvane
