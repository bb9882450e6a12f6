// What the terminal windows' tests share: the terminal read back and typed
// at by dispatch id and key presses, waits on the stand-in's telnet
// service, and a port where nothing listens.
#pragma once

#include "platform/forms/olecontrol.h"
#include "platform/testing/pace.h"
#include "varnix/server/server.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace telnet_env {

// `milliseconds` bounds a hang: it is taken at the pace of the run.
inline bool WaitFor(const std::function<bool()> &done, int milliseconds = 5000) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(zor::pace::Paced(milliseconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A loopback port nobody listens on, below 32768 as the terminal's ports are.
inline int ClosedPort() {
    static int next = 20000 + static_cast<int>(::getpid() % 10000);
    for (int tries = 0; tries < 2000; ++tries) {
        const int port = next++;
        if (next > 32000) next = 20000;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

inline zor::com::Variant Get(zor::OleControl &terminal, long dispid) {
    std::vector<zor::com::Variant> none;
    zor::com::Variant result;
    terminal.Invoke(dispid, zor::com::InvokeKind::PropertyGet, none, result);
    return result;
}
inline std::string Host(zor::OleControl &terminal) {
    return Get(terminal, 1).ToString();
}
inline long Port(zor::OleControl &terminal) {
    return Get(terminal, 2).ToLong();
}
inline std::string ScreenText(zor::OleControl &terminal) {
    return Get(terminal, 12).ToString();
}
inline std::string BufferText(zor::OleControl &terminal) {
    return Get(terminal, 13).ToString();
}

inline bool Shows(zor::OleControl &terminal, const std::string &text, int ms = 5000) {
    return WaitFor([&] { return ScreenText(terminal).find(text) != std::string::npos; }, ms);
}

// Keys pressed on the terminal itself, as a user types them.
inline QWidget *KeyTarget(zor::OleControl &terminal) {
    QWidget *w = terminal.Widget();
    return w && w->focusProxy() ? w->focusProxy() : w;
}
inline void Type(zor::OleControl &terminal, const std::string &text) {
    for (char ch : text) {
        const int key = ch == '\r' ? Qt::Key_Return : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(KeyTarget(terminal), &press);
    }
}
inline void Key(zor::OleControl &terminal, int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(KeyTarget(terminal), &press);
}

// Pixels of the terminal painted in its text colour (blue): text of a live
// session shows in it, the faded text of an ended one does not.
inline int TextColourPixels(zor::OleControl &terminal) {
    const QImage image = terminal.Widget()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == qRgb(0, 0, 255);
    return n;
}

// The lines of a terminal text.
inline std::vector<std::string> TextLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Signs on at the terminal's sign-on screen with these codes.
inline bool SignOn(zor::OleControl &terminal, const std::string &access,
                   const std::string &verify) {
    if (!Shows(terminal, "ACCESS CODE:")) return false;
    Type(terminal, access + "\r");
    if (!Shows(terminal, "VERIFY CODE:")) return false;
    Type(terminal, verify + "\r");
    return Shows(terminal, "Select option:");
}

// Connections the service has seen, and those still open.
inline size_t Opened(varnix::Server &s) {
    return s.telnetSessions().size();
}
inline size_t StillOpen(varnix::Server &s) {
    size_t n = 0;
    for (const auto &info : s.telnetSessions())
        if (!info.closed) ++n;
    return n;
}

} // namespace telnet_env
