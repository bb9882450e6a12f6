// The "Face" tab: the face sheet list and its print button.
#pragma once

#include "zorvane/chart/facesheet.h"
#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::FaceTab : public frmChart::TabPart {
public:
    explicit FaceTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // The sections of the chart window's own face-sheet members.
    FaceSheetSections Sections;
};

} // namespace zorvane
