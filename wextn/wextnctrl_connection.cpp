// The control's connection: Connect, Disconnect, sending, and the reset of
// the screen when the connection ends.
#include "wextn/wextnctrl.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>

namespace wextn {

bool CWexTNCtrl::Connect() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (Connected) return true;
    if (host_.empty() || port_ < 1) return false;
    Connected = telnet_.Connect(host_, port_, ConnectTimeoutMs);
    if (Connected && ended_) {
        ended_ = false;
        if (screen_.HasFocus) MakeCaret();
        Redraw();
    }
    return Connected;
}

bool CWexTNCtrl::Disconnect() {
    if (!Connected && !ended_) return true;
    telnet_.Disconnect();
    ResetScreen();
    return true;
}

// The host closed the connection or the socket failed: the control is no
// longer connected, so typing is refused, and it shows its last screen as
// ended, without a caret, until the next Disconnect.
void CWexTNCtrl::HostClosed() {
    if (!Connected) return;
    Connected = false;
    ended_ = true;
    picture_.CaretShown = false;
    Redraw();
}

void CWexTNCtrl::ResetScreen() {
    ended_ = false;
    picture_.Viewing = false;
    picture_.ClearArea(1, 1, screen_.Columns, screen_.Rows);
    Connected = false;
    screen_.ResetState();
    Selecting = false;
    telnet_.ResetNegotiation();
    picture_.Discard();
    ClearSelection();
    SetScrollBar(screen_.Lines);
    screen_.MoveCursor(1, 1);
    if (screen_.HasFocus) MakeCaret();
}

void CWexTNCtrl::SendString(const std::string &text) {
    SendToHost(text);
}

void CWexTNCtrl::SendToHost(std::string_view bytes) {
    if (!Connected || bytes.empty()) return;
    telnet_.SendData(bytes);
}

} // namespace wextn
