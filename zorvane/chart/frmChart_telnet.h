// The "Telnet" tab: the terminal control and its connection buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::TelnetTab : public frmChart::TabPart {
public:
    explicit TelnetTab(frmChart &chart);
    // The terminal takes the focus (the tab was chosen).
    void FocusTerminal();
    // The terminal's Disconnect, whether or not it is connected (unload).
    void Disconnect();
};

} // namespace zorvane
