#pragma once
// TCP stream sockets (IPv4) for the server connection and the terminal.
//
// Every wait (connect, accept, receive, a send that cannot go on) keeps the
// program's windows alive: on the thread of the QCoreApplication it runs the
// Qt event loop with user input excluded, so windows paint and timers fire
// but no click or key starts a second request in the middle of one. Without
// a QCoreApplication, or on another thread, a wait simply blocks.
//
// Errors come back as the socket layer's error numbers (10061 connection
// refused, 10060 timed out, 11001 host not found ...), the numbers the
// connection code turns into its error texts. 0 is success.

#include <cstddef>
#include <string>
#include <string_view>

namespace zor::net {

// Error numbers.
constexpr long kOk = 0;
constexpr long kErrInterrupted = 10004;
constexpr long kErrBadFile = 10009;
constexpr long kErrAccess = 10013;
constexpr long kErrFault = 10014;
constexpr long kErrInvalid = 10022;
constexpr long kErrTooManyFiles = 10024;
constexpr long kErrWouldBlock = 10035;
constexpr long kErrInProgress = 10036;
constexpr long kErrAlready = 10037;
constexpr long kErrNotSocket = 10038;
constexpr long kErrDestAddrRequired = 10039;
constexpr long kErrMessageSize = 10040;
constexpr long kErrProtoType = 10041;
constexpr long kErrNoProtoOpt = 10042;
constexpr long kErrProtoNoSupport = 10043;
constexpr long kErrSockTypeNoSupport = 10044;
constexpr long kErrOpNotSupported = 10045;
constexpr long kErrPfNoSupport = 10046;
constexpr long kErrAfNoSupport = 10047;
constexpr long kErrAddrInUse = 10048;
constexpr long kErrAddrNotAvail = 10049;
constexpr long kErrNetDown = 10050;
constexpr long kErrNetUnreach = 10051;
constexpr long kErrNetReset = 10052;
constexpr long kErrConnAborted = 10053;
constexpr long kErrConnReset = 10054;
constexpr long kErrNoBufs = 10055;
constexpr long kErrIsConn = 10056;
constexpr long kErrNotConn = 10057;
constexpr long kErrShutdown = 10058;
constexpr long kErrTimedOut = 10060;
constexpr long kErrConnRefused = 10061;
constexpr long kErrLoop = 10062;
constexpr long kErrNameTooLong = 10063;
constexpr long kErrHostDown = 10064;
constexpr long kErrHostUnreach = 10065;
constexpr long kErrHostNotFound = 11001;
constexpr long kErrTryAgain = 11002;
constexpr long kErrNoRecovery = 11003;
constexpr long kErrNoData = 11004;
// Any other failure: this base plus the system's errno value.
constexpr long kErrOtherBase = 20000;

// Maps an errno value, or a getaddrinfo() result, to an error number above.
long ErrorFromErrno(int error);
long ErrorFromResolver(int error);

// Timeouts are in milliseconds; a negative timeout waits without limit.
class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket &&other) noexcept;
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

    // Connects to a dotted IPv4 address or a host name.
    long Connect(const std::string &host, int port, int timeoutMs = -1);

    // Listens on `address` (empty or "0.0.0.0": every address) and `port`
    // (0: a free port chosen by the system; read it back with LocalAddress).
    long Listen(const std::string &address = std::string(), int port = 0, int backlog = 5);

    // Accepts one connection into `connection`. Gives kErrTimedOut when no
    // peer came within the time. `peerAddress`/`peerPort` receive the peer's.
    long Accept(Socket &connection, int timeoutMs = -1, std::string *peerAddress = nullptr,
                int *peerPort = nullptr);

    // Sends every byte, waiting while the peer is slow.
    long SendAll(const void *data, size_t length);
    long SendAll(std::string_view data) { return SendAll(data.data(), data.size()); }

    // Receives up to `capacity` bytes into `buffer`; `received` 0 means the
    // peer closed the connection. Gives kErrTimedOut when nothing came.
    long Receive(void *buffer, size_t capacity, size_t &received, int timeoutMs = -1);

    long LocalAddress(std::string &address, int &port) const;
    long PeerAddress(std::string &address, int &port) const;

    // Closes the socket; safe to call twice.
    void Close();

    // Takes over an open descriptor (e.g. one end of a socketpair).
    static Socket Adopt(int fd);

private:
    int fd_ = -1;
};

// The host's name.
std::string HostName();
// The first IPv4 address of the host's name, dotted. 0, or an error number.
long LocalHostAddress(std::string &address);
// Resolves a dotted address or host name to the first IPv4 address, dotted.
long ResolveHost(const std::string &host, std::string &address);

// Waits until `fd` is ready for `events` (poll() events). Runs the event
// loop (user input excluded) while it waits on the GUI thread. 0 when ready,
// kErrTimedOut, or an error number.
long WaitForSocket(int fd, short events, int timeoutMs);

// One pass of the event pump: dispatches every waiting event except user
// input, so windows paint while a caller waits on its own terms. Does
// nothing without a QCoreApplication or off its thread.
void PumpEventsOnce();

}  // namespace zor::net
