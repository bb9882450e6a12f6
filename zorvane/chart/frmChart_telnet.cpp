/*
 * Lays out the Telnet tab's terminal control with a column of four buttons beside it, and wires
 * each button's Click to its handler. Connect, Reconnect and a changed host all go through
 * ConnectTelnet, which drops any current session before setting the host and port, and shows a
 * message when either step fails. ShowConnected keeps Connect opposite to Disconnect and
 * Reconnect. The host is read from gsTelnetHost, which the question window may change.
 */
#include "zorvane/chart/frmChart_telnet.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/frmQuestion.h"
#include "zorvane/startup/frmTelnet.h"

namespace zorvane {

void frmChart::TelnetTab::Connect() {}

frmChart::TelnetTab::TelnetTab(frmChart &chart)
    : TabPart(chart), Telnet(chart.tabChart.Page(TabTelnet), "Telnet", kTerminalProgId) {
    // The terminal sizes itself to its 80 by 24 screen, which fills the
    // page's height; the buttons stand in a column beside it.
    Telnet.Move(60, 420, 8700, 5055);
    // Each button is 375 high and the next starts 435 lower, a 60 gap, so the tops fall at 480,
    // 915, 1350 and 1785.
    int top = 480;
    for (zor::CommandButton *b :
         {&f.cmdConnect, &f.cmdDisconnect, &f.cmdReconnect, &f.cmdNewHost}) {
        b->Move(8790, top, 900, 375);
        top += 435;
    }
    // The load states; New Host follows its key.
    ShowConnected(false);

    f.cmdConnect.Click = [this] { cmdConnect_Click(); };
    f.cmdDisconnect.Click = [this] { cmdDisconnect_Click(); };
    f.cmdReconnect.Click = [this] { cmdReconnect_Click(); };
    f.cmdNewHost.Click = [this] { cmdNewHost_Click(); };
}

void frmChart::TelnetTab::ShowConnected(bool connected) {
    f.cmdConnect.SetEnabled(!connected);
    f.cmdDisconnect.SetEnabled(connected);
    f.cmdReconnect.SetEnabled(connected);
}

void frmChart::TelnetTab::ConnectTelnet() {
    // Dropping the session first makes Reconnect and a new host start over rather than keep the
    // old link.
    terminal::Disconnect(Telnet);
    terminal::PutHost(Telnet, gsTelnetHost);
    // A port the control refuses would leave it on its earlier one.
    const bool portTaken = terminal::PutPort(Telnet, ServerTelnetPort());
    // When the port is refused, Connect is never tried and the same message shows.
    if (!portTaken || !terminal::Connect(Telnet)) InfoMsg("Unable To Connect!");
}

void frmChart::TelnetTab::cmdConnect_Click() {
    ConnectTelnet();
    ShowConnected(true);
    FocusTerminal();
}

void frmChart::TelnetTab::cmdDisconnect_Click() {
    terminal::Disconnect(Telnet);
    ShowConnected(false);
}

void frmChart::TelnetTab::cmdReconnect_Click() {
    ConnectTelnet();
    FocusTerminal();
}

void frmChart::TelnetTab::cmdNewHost_Click() {
    const std::string before = gsTelnetHost;
    gnQuestionMode = 0;
    {
        frmQuestion question;
        question.Show(zor::vbModal);
    }
    // Only a changed host reconnects; an unchanged one leaves the session and buttons as they
    // were.
    if (gsTelnetHost != before) {
        ConnectTelnet();
        ShowConnected(true);
    }
    FocusTerminal();
}

void frmChart::TelnetTab::FocusTerminal() {
    Telnet.SetFocus();
}
void frmChart::TelnetTab::Disconnect() {
    terminal::Disconnect(Telnet);
}

} // namespace zorvane
