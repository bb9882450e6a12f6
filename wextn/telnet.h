// The telnet side of the terminal: the connection to the host, the
// commands taken out of the received stream, and the answers to the host's
// option negotiation. The terminal never starts a negotiation; it only
// answers. Plain data goes on through onData, in the order received.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QTcpSocket;

namespace wextn {

class TelnetConnection {
public:
    TelnetConnection();
    ~TelnetConnection();
    TelnetConnection(const TelnetConnection &) = delete;
    TelnetConnection &operator=(const TelnetConnection &) = delete;

    // Plain data between commands; the host closing or the socket failing.
    std::function<void(std::string_view)> onData;
    std::function<void()> onClosed;
    // The window size sent for NAWS: columns and rows.
    std::function<void(int &, int &)> windowSize;
    // Every byte that leaves, for tests and tracing.
    std::function<void(std::string_view)> onSent;

    // Connects and waits for the outcome (windows keep painting, input
    // waits); false when refused, timed out or the host is unknown.
    bool Connect(const std::string &host, int port, int timeoutMs = 5000);
    // Stops sending, drops what has arrived and closes.
    void Disconnect();
    bool IsOpen() const;

    // Data for the host: a byte 255 goes out doubled, so it is never a command.
    void SendData(std::string_view bytes);
    // A command as it stands.
    void SendCommand(std::string_view bytes);

    // One received block: data handed on, commands answered. A command cut
    // by the end of the block waits for the next.
    void ScanTelnet(std::string_view block);
    // Back to the state of a new connection.
    void ResetNegotiation();

    const std::string TerminalType = "vt100";
    bool RemoteEcho = true;
    bool RemoteSuppressGoAhead = false;
    bool RemoteBinary = false;
    bool LocalBinary = false;
    bool LocalSuppressGoAhead = false;
    bool LocalTerminalType = false;

private:
    void AnswerWill(unsigned char option);
    void AnswerWont(unsigned char option);
    void AnswerDo(unsigned char option);
    void Receive();
    void Write(std::string_view bytes);
    void Close();

    QTcpSocket *socket_ = nullptr;
    std::string pending_;
};

} // namespace wextn
