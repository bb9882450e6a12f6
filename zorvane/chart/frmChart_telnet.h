// The "Telnet" tab: the terminal control and its connection buttons.
#pragma once

#include "zorvane/chart/frmChart.h"

namespace zorvane {

class frmChart::TelnetTab : public frmChart::TabPart {
public:
    explicit TelnetTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();
    // The terminal takes the focus (the tab was chosen).
    void FocusTerminal();
    // The terminal's Disconnect, whether or not it is connected (unload).
    void Disconnect();
};

} // namespace zorvane
