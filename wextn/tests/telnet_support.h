// A scripted telnet peer on a loopback port: it accepts one connection,
// keeps every byte it receives, and sends what a test gives it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace wextn::testing {

class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();
    int Port() const { return port_; }
    bool Accepted() const { return fd_ >= 0; }
    void Send(const std::string &bytes);
    // Closes the connection (the host going away).
    void Close();
    std::string Received() const;
    size_t ReceivedSize() const;
    int Connections() const { return connections_; }

private:
    void Run();
    int listenFd_ = -1;
    std::atomic<int> fd_{-1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// Runs the event loop until `done` holds or the time is up; the result of `done`.
bool WaitFor(const std::function<bool()> &done, int milliseconds = 3000);

// A port on loopback where nothing listens.
int ClosedPort();

} // namespace wextn::testing
