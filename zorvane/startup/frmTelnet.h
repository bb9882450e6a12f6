// The telnet window: a terminal on the server's host, connected on the
// server's telnet port when it first becomes active. The start-up window
// opens it beside itself (not modal); the user may reconnect or connect to
// another host.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/olecontrol.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

// The terminal control's program identifier, and the members the terminal
// windows use, by dispatch id.
inline constexpr const char *kTerminalProgId = "WexTN.WexTNCtrl.1";
namespace terminal {
inline constexpr long DispidHost = 1;
inline constexpr long DispidPort = 2;
inline constexpr long DispidConnect = 16;
inline constexpr long DispidDisconnect = 17;

// False when the control refused the value (or could not be made).
bool PutHost(zor::OleControl &control, const std::string &host);
bool PutPort(zor::OleControl &control, long port);
// True when the connection is open or under way.
bool Connect(zor::OleControl &control);
void Disconnect(zor::OleControl &control);
} // namespace terminal

// The server's host address (the server text without its options) and
// telnet port ("" and 0 without a Server object).
std::string ServerHostAddress();
long ServerTelnetPort();

class frmTelnet : public zor::Form {
public:
    frmTelnet();

    zor::OleControl Telnet{*this, "Telnet", kTerminalProgId};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};
    zor::Menu mnuClose{*this, "mnuClose", "&Close"};
    zor::Menu mnuOptions{*this, "mnuOptions", "&Options"};
    zor::Menu mnuReconnect{mnuOptions, "mnuReconnect", "&Reconnect"};
    zor::Menu mnuNewHost{mnuOptions, "mnuNewHost", "&New Host..."};

    // (Re)connects the terminal to gsTelnetHost.
    void ConnectTelnet();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    void mnuNewHost_Click();

    bool bConnectPending = false;
    // The control kept its earlier port: connecting would reach the wrong one.
    bool bPortRefused = false;
};

// Opens the telnet window (once; a window already open comes to the front).
void ShowTelnet();

} // namespace zorvane
