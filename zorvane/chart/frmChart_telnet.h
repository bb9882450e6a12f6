// The "Telnet" tab: the terminal control and its connection buttons.
#pragma once

#include "platform/forms/olecontrol.h"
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
    // Connects the terminal to gsTelnetHost on the server's telnet port.
    void ConnectTelnet();

    zor::OleControl Telnet;

private:
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdReconnect_Click();
    void cmdNewHost_Click();
    // Connect disabled, Disconnect and Reconnect enabled, or the reverse.
    void ShowConnected(bool connected);
};

} // namespace zorvane
