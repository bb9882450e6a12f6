// The stand-in's telnet service: the terminal the clinic's staff reach with
// the client's terminal control. Each connection negotiates as a host,
// signs the user on with the fixture's access and verify codes, and shows a
// small menu drawn with escape sequences. Plain telnet, as the server
// speaks it: nothing on the connection is encrypted, so it listens on
// loopback unless told otherwise. What the user types is only data.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnix {

class Server;

// What a connection learned of its terminal, kept for tests.
struct TelnetSessionInfo {
    std::string terminalType;
    int columns = 0;
    int rows = 0;
    std::string signedOnDuz; // empty until a user signed on
    bool closed = false;
};

class TelnetService {
public:
    TelnetService(Server &server, std::string address, int port,
                  std::chrono::milliseconds idleTimeout);
    ~TelnetService();
    TelnetService(const TelnetService &) = delete;
    TelnetService &operator=(const TelnetService &) = delete;

    // Port 0 picks a free port below 32768 (terminals keep it in 16 signed bits).
    bool start(std::string *error);
    void stop();
    int port() const { return port_; }
    std::vector<TelnetSessionInfo> sessions() const;

private:
    struct Connection;
    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);

    Server &server_;
    std::string address_;
    int port_;
    std::chrono::milliseconds idleTimeout_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

} // namespace varnix
