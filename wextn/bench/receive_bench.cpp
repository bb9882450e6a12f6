// 10,000 listing lines received from a host over loopback, taken through
// the telnet scanner and the interpreter, and painted into the control's
// picture; prints lines per second.
#include "wextn/wextnctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    constexpr int kLines = 10000;
    std::string listing;
    for (int i = 1; i <= kLines; ++i)
        listing += "  " + std::to_string(i) + "  PATIENT,NUMBER " + std::to_string(i) +
                   "     F  03/14/1961  NORTHSIDE CLINIC\r\n";
    listing += "END";

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    // The program tries ports from 23000 up and keeps the first one that binds. The bind results
    // after the loop are not checked.
    for (port = 23000; port < 32000; ++port) {
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) break;
    }
    ::listen(listener, 1);
    // The thread stands in for the host. It sends the whole listing, then blocks in recv until the
    // terminal disconnects and the socket reads end or error.
    std::thread host([&] {
        int fd = ::accept(listener, nullptr, nullptr);
        ::send(fd, listing.data(), listing.size(), MSG_NOSIGNAL);
        char c;
        ::recv(fd, &c, 1, 0); // until the terminal goes
        ::close(fd);
    });

    wextn::CWexTNCtrl control;
    // The control gets a shown window so that the received text is painted as well as interpreted.
    QWidget *window = control.CreateControlWindow(nullptr);
    window->show();
    QApplication::processEvents();
    control.SetHost("127.0.0.1");
    control.SetPort(static_cast<int16_t>(port));
    QElapsedTimer timer;
    // The timer starts before Connect, so the figure includes setting up the connection.
    timer.start();
    if (!control.Connect()) return 1;
    // "END" has no line ending, so it stays on the bottom row once everything before it has
    // scrolled. This makes the loop end only after the whole listing has been processed.
    while (control.Model().LineText(control.Model().ScreenBottom).compare(0, 3, "END") != 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d lines in %.3f s: %.0f lines per second\n", kLines, seconds, kLines / seconds);
    // Disconnecting ends the host thread's recv, so join can return.
    control.Disconnect();
    host.join();
    ::close(listener);
    return 0;
}
