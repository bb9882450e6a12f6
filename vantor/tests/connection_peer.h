#pragma once
// A server peer at the byte level for connection tests: it listens on a free
// loopback port, takes the "TCPconnect" message, connects back to the
// client's listener and then runs a script on its own thread, reading
// framed requests and writing replies exactly as the script says.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantor::connection_peer {

class Peer;

// The call-back side as the script sees it.
class Call {
public:
    // The next framed request's text; `raw` receives the bytes with the
    // length prefix. Empty with `ok` false when the client closed.
    std::string ReadRequest(std::string *raw = nullptr, bool *ok = nullptr);
    // Writes bytes as they are.
    void Send(const std::string &bytes);
    // Answers the sign-on and division requests: "WEX AVLOGON" with
    // `signOnReply`, "WEX CFAC" with "1^" and byte 4.
    void AcceptSignOn(const std::string &signOnReply = "DOE,JANE&42^^^1;MAIN CLINIC&500^");
    void Close();
    ~Call();

    std::vector<std::string> requests; // every request read, in order
    int fd = -1;
};

class Peer {
public:
    // Listens on `address` (loopback unless given).
    explicit Peer(const std::string &address = "127.0.0.1");
    ~Peer();
    int Port() const { return port_; }

    // Runs `script` for each connection the client makes (the first run
    // for the first connection, and so on; the last script repeats).
    void OnConnection(std::function<void(Call &)> script);
    // Waits for every script to finish.
    void Join();

    // The "TCPconnect" messages, length byte included.
    std::vector<std::string> ConnectMessages();
    int Connections();
    // Stops connecting back (the client's wait for the call-back runs out).
    bool noCallback = false;

private:
    void Serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::function<void(Call &)>> scripts_;
    std::vector<std::string> connectMessages_;
    std::vector<std::thread> calls_;
    int connections_ = 0;
    bool stop_ = false;
};

// Reads exactly n bytes; false when the connection closed first.
bool ReadExactly(int fd, char *buffer, size_t n);

} // namespace vantor::connection_peer
