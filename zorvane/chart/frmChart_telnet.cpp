#include "zorvane/chart/frmChart_telnet.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::TelnetTab::Connect() {}

frmChart::TelnetTab::TelnetTab(frmChart &chart) : TabPart(chart) {
    int left = 120;
    for (zor::CommandButton *b :
         {&f.cmdConnect, &f.cmdDisconnect, &f.cmdReconnect, &f.cmdNewHost}) {
        b->Move(left, 5100, 1335, 375);
        left += 1455;
    }
}

void frmChart::TelnetTab::FocusTerminal() {}
void frmChart::TelnetTab::Disconnect() {}

} // namespace zorvane
