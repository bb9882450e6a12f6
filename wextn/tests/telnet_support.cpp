/*
 * A loopback telnet peer for tests, and a wait that keeps the Qt event loop running. ScriptedPeer
 * binds a listening socket in its constructor and starts a thread that polls that socket and the
 * single accepted connection every 20 ms. The thread appends received bytes under a mutex while
 * the test thread calls Send, Close and Received, with the connection's descriptor held in an
 * atomic shared by both threads. The destructor stops and joins the thread before it closes the
 * sockets.
 */
#include "telnet_support.h"
#include "platform/testing/pace.h"

#include <QApplication>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace wextn::testing {

namespace {

// A free port below 32768: the control keeps its port in 16 signed bits.
int ListenOnLoopback(int *port) {
    // One generator is shared by all calls and seeded once, so repeated calls try different ports.
    static std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Candidates run from 20000 to 31999, all below 32768.
        const int candidate = 20000 + static_cast<int>(random() % 12000);
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(candidate));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
            ::listen(fd, 4) == 0) {
            *port = candidate;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

} // namespace

ScriptedPeer::ScriptedPeer() {
    listenFd_ = ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer() {
    stop_ = true;
    thread_.join();
    Close();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void ScriptedPeer::Run() {
    while (!stop_) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {fd_.load(), POLLIN, 0}};
        const int n = ::poll(p, fd_ >= 0 ? 2 : 1, 20);
        // A timeout or error just loops again, so stop_ is seen within about 20 ms.
        if (n <= 0) continue;
        if (p[0].revents & POLLIN) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                // The count also rises when a second connection is turned away, so Connections
                // reveals extra attempts.
                ++connections_;
                if (fd_ >= 0)
                    ::close(fd); // one connection at a time
                else
                    fd_ = fd;
            }
        }
        // POLLHUP is watched so a close by the control is noticed: recv then returns 0, fd_ goes
        // back to -1 and Accepted turns false, freeing the slot for a new connection.
        if (fd_ >= 0 && (p[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, static_cast<size_t>(got));
            } else {
                // The exchange ensures that only one of this thread and Close closes a given
                // descriptor.
                int fd = fd_.exchange(-1);
                if (fd >= 0) ::close(fd);
            }
        }
    }
}

void ScriptedPeer::Send(const std::string &bytes) {
    const int fd = fd_;
    // MSG_NOSIGNAL makes a send to a connection the control has closed fail with an error instead
    // of raising SIGPIPE.
    if (fd >= 0) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void ScriptedPeer::Close() {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

std::string ScriptedPeer::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

size_t ScriptedPeer::ReceivedSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

bool WaitFor(const std::function<bool()> &done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(zor::pace::Paced(milliseconds));
    // The condition is checked before the clock, so a condition that already holds returns true
    // without running the loop.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Qt events are handled for up to 10 ms between checks, which lets the control's socket
        // code run on this thread.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int ClosedPort() {
    int port = 0;
    // The port was free a moment ago, and closing its only listener leaves nothing accepting
    // there.
    const int fd = ListenOnLoopback(&port);
    ::close(fd);
    return port;
}

} // namespace wextn::testing
