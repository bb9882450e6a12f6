/*
 * Implements the blocking-style TCP calls of socket.h on non-blocking IPv4 descriptors. Each
 * operation tries the system call first. On EAGAIN, or on a connect still in progress, it waits in
 * WaitForSocket, which runs a Qt event loop on the QCoreApplication's thread and a plain poll()
 * anywhere else. A timeout becomes one deadline, and RemainingMs turns it into what is left for
 * each retry. Every failure passes through ErrorFromErrno or ErrorFromResolver, so callers see
 * only the numbers of socket.h.
 */
#include "platform/net/socket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zor::net {
namespace {

using Clock = std::chrono::steady_clock;

// Turns a deadline into a poll() timeout. A negative timeoutMs gives -1 (no limit) whatever the
// deadline. A passed deadline gives 0, never a negative number, so a retry after the time is up
// polls once and reports a timeout. Example: 30 ms left gives 30; 5 ms past gives 0.
int RemainingMs(Clock::time_point deadline, int timeoutMs) {
    if (timeoutMs < 0) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// False when no QCoreApplication exists, so without one every wait falls back to plain poll().
bool OnGuiThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Adds O_NONBLOCK to the existing flags so the other flags survive; false if either fcntl call
// fails.
bool SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Dotted(const sockaddr_in &a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

// Reads and clears the socket's pending error. After a non-blocking connect this is how the
// outcome is learned, because a failed attempt also makes the socket writable.
long SocketError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return ErrorFromErrno(errno);
    return err ? ErrorFromErrno(err) : kOk;
}

// Event-loop wait: a notifier wakes the loop when the socket is ready.
long WaitWithEventLoop(int fd, short events, int timeoutMs) {
    // A quick look first: most waits are already over.
    pollfd p{fd, events, 0};
    // A zero-timeout poll answers at once when the socket is already ready, skipping the notifiers
    // and timers; EINTR falls through to the real wait.
    int n = ::poll(&p, 1, 0);
    if (n > 0) return kOk;
    if (n < 0 && errno != EINTR) return ErrorFromErrno(errno);
    // A timeout of 0 means one look only, so not ready now counts as a timeout.
    if (timeoutMs == 0) return kErrTimedOut;

    QEventLoop loop;
    bool ready = false;
    // Both notifiers exist, but only the ones for the requested events are enabled, so a POLLIN
    // wait is not woken by writability.
    QSocketNotifier readNote(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QSocketNotifier writeNote(static_cast<qintptr>(fd), QSocketNotifier::Write);
    readNote.setEnabled((events & POLLIN) != 0);
    writeNote.setEnabled((events & POLLOUT) != 0);
    // Setting ready before quitting tells the loop below that the exit came from this wait and not
    // from an outside quit.
    auto wake = [&] {
        ready = true;
        loop.quit();
    };
    QObject::connect(&readNote, &QSocketNotifier::activated, &loop, wake);
    QObject::connect(&writeNote, &QSocketNotifier::activated, &loop, wake);
    // A safety net: check now and then in case a notification is missed
    // (another notifier on the same descriptor, a nested loop that ends ours).
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        pollfd q{fd, events, 0};
        if (::poll(&q, 1, 0) > 0) wake();
    });
    tick.start();
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire up to 5% early; a time limit must not.
    limit.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    // Only a positive timeout starts the limit timer: 0 has already returned, and a negative
    // timeout waits without limit.
    if (timeoutMs > 0) {
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        limit.start(timeoutMs);
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!ready) {
        // User input stays queued during the wait, so a click or key cannot start another request;
        // paints and timers still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (ready) break;
        pollfd q{fd, events, 0};
        // The loop may have been quit from elsewhere, so this poll catches readiness that the
        // notifiers had not yet reported.
        if (::poll(&q, 1, 0) > 0) break;
        // The clock check covers a loop that exits for another reason before the limit timer's
        // signal has been delivered.
        if (timedOut || (timeoutMs > 0 && RemainingMs(deadline, timeoutMs) == 0)) return kErrTimedOut;
        // The loop was ended from elsewhere (e.g. an application quit): keep waiting.
        if (QCoreApplication::closingDown()) break;
    }
    return kOk;
}

// Loops only to retry an interrupted poll, each time with what is left of the same deadline, so
// signals do not stretch the wait.
long WaitWithPoll(int fd, short events, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, RemainingMs(deadline, timeoutMs));
        if (n > 0) return kOk;
        if (n == 0) return kErrTimedOut;
        if (errno != EINTR) return ErrorFromErrno(errno);
    }
}

}  // namespace

// Several errno values share one number: EACCES and EPERM, EMFILE and ENFILE, ECONNRESET and
// EPIPE, ENOBUFS and ENOMEM. Any unlisted value is offset by kErrOtherBase, so errno 5 becomes
// 20005.
long ErrorFromErrno(int error) {
    switch (error) {
    case 0: return kOk;
    case EINTR: return kErrInterrupted;
    case EBADF: return kErrBadFile;
    case EACCES:
    case EPERM: return kErrAccess;
    case EFAULT: return kErrFault;
    case EINVAL: return kErrInvalid;
    case EMFILE:
    case ENFILE: return kErrTooManyFiles;
    case EAGAIN: return kErrWouldBlock;
    case EINPROGRESS: return kErrInProgress;
    case EALREADY: return kErrAlready;
    case ENOTSOCK: return kErrNotSocket;
    case EDESTADDRREQ: return kErrDestAddrRequired;
    case EMSGSIZE: return kErrMessageSize;
    case EPROTOTYPE: return kErrProtoType;
    case ENOPROTOOPT: return kErrNoProtoOpt;
    case EPROTONOSUPPORT: return kErrProtoNoSupport;
    case ESOCKTNOSUPPORT: return kErrSockTypeNoSupport;
    case EOPNOTSUPP: return kErrOpNotSupported;
    case EPFNOSUPPORT: return kErrPfNoSupport;
    case EAFNOSUPPORT: return kErrAfNoSupport;
    case EADDRINUSE: return kErrAddrInUse;
    case EADDRNOTAVAIL: return kErrAddrNotAvail;
    case ENETDOWN: return kErrNetDown;
    case ENETUNREACH: return kErrNetUnreach;
    case ENETRESET: return kErrNetReset;
    case ECONNABORTED: return kErrConnAborted;
    case ECONNRESET:
    case EPIPE: return kErrConnReset;
    case ENOBUFS:
    case ENOMEM: return kErrNoBufs;
    case EISCONN: return kErrIsConn;
    case ENOTCONN: return kErrNotConn;
    case ESHUTDOWN: return kErrShutdown;
    case ETIMEDOUT: return kErrTimedOut;
    case ECONNREFUSED: return kErrConnRefused;
    case ELOOP: return kErrLoop;
    case ENAMETOOLONG: return kErrNameTooLong;
    case EHOSTDOWN: return kErrHostDown;
    case EHOSTUNREACH: return kErrHostUnreach;
    default: return kErrOtherBase + error;
    }
}

// EAI_SYSTEM means the real cause is in errno, so errno is read right here. Unknown codes count as
// unrecoverable.
long ErrorFromResolver(int error) {
    switch (error) {
    case 0: return kOk;
    case EAI_NONAME: return kErrHostNotFound;
#ifdef EAI_NODATA
    case EAI_NODATA: return kErrNoData;
#endif
    case EAI_AGAIN: return kErrTryAgain;
    case EAI_FAIL: return kErrNoRecovery;
    case EAI_ADDRFAMILY: return kErrNoData;
    case EAI_MEMORY: return kErrNoBufs;
    case EAI_SYSTEM: return ErrorFromErrno(errno);
    default: return kErrNoRecovery;
    }
}

void PumpEventsOnce() {
    if (OnGuiThread()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A negative descriptor is refused before any wait, so a closed Socket returns at once.
long WaitForSocket(int fd, short events, int timeoutMs) {
    if (fd < 0) return kErrNotSocket;
    return OnGuiThread() ? WaitWithEventLoop(fd, events, timeoutMs) : WaitWithPoll(fd, events, timeoutMs);
}

Socket::~Socket() { Close(); }

// The moved-from socket is left at -1, so only one destructor closes the descriptor.
Socket::Socket(Socket &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Socket &Socket::operator=(Socket &&other) noexcept {
    if (this != &other) {
        // The descriptor held before is closed first. Without the self check, a self-move would
        // close the very descriptor it keeps.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Adopted descriptors are made non-blocking because Accept, SendAll and Receive rely on EAGAIN to
// reach WaitForSocket. A blocking one would stall inside the system call with no events pumped.
Socket Socket::Adopt(int fd) {
    Socket s;
    s.fd_ = fd;
    if (fd >= 0) SetNonBlocking(fd);
    return s;
}

void Socket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

long ResolveHost(const std::string &host, std::string &address) {
    if (host.empty()) return kErrHostNotFound;
    in_addr direct{};
    // Dotted IPv4 text is returned as given, with no name lookup.
    if (::inet_pton(AF_INET, host.c_str(), &direct) == 1) {
        address = host;
        return kOk;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return ErrorFromResolver(rc);
    long result = kErrNoData;
    // The first IPv4 entry wins. kErrNoData remains if there is none, and the list is freed on
    // both paths.
    for (addrinfo *a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            address = Dotted(*reinterpret_cast<sockaddr_in *>(a->ai_addr));
            result = kOk;
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

std::string HostName() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
    // cut short.
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

long LocalHostAddress(std::string &address) {
    std::string name = HostName();
    if (name.empty()) return ErrorFromErrno(errno);
    return ResolveHost(name, address);
}

long Socket::Connect(const std::string &host, int port, int timeoutMs) {
    // Any earlier connection is closed first, so on every failure path the object ends up closed;
    // fd_ is set only after success.
    Close();
    if (port <= 0 || port > 65535) return kErrAddrNotAvail;
    std::string address;
    if (long e = ResolveHost(host, address)) return e;
    // A non-blocking socket makes connect() return EINPROGRESS instead of blocking, so the timeout
    // and event pumping apply.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ErrorFromErrno(errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            long e = ErrorFromErrno(errno);
            ::close(fd);
            return e;
        }
        // Writability means the attempt has finished either way; SO_ERROR then tells a refused
        // connection (kErrConnRefused) from a good one. The local descriptor is closed on each
        // failure.
        if (long e = WaitForSocket(fd, POLLOUT, timeoutMs)) {
            ::close(fd);
            return e;
        }
        if (long e = SocketError(fd)) {
            ::close(fd);
            return e;
        }
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    return kOk;
}

long Socket::Listen(const std::string &address, int port, int backlog) {
    Close();
    if (port < 0 || port > 65535) return kErrAddrNotAvail;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (address.empty()) {
        at.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        return kErrAddrNotAvail;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ErrorFromErrno(errno);
    // SO_REUSEADDR lets the port be bound again while old connections on it are still in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The errno of whichever call failed, bind or listen, is mapped before close can change it.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(fd, backlog) != 0) {
        long e = ErrorFromErrno(errno);
        ::close(fd);
        return e;
    }
    fd_ = fd;
    return kOk;
}

long Socket::Accept(Socket &connection, int timeoutMs, std::string *peerAddress, int *peerPort) {
    if (fd_ < 0) return kErrNotSocket;
    // One deadline covers every retry of this call; a negative timeout never runs out.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        int fd = ::accept4(fd_, reinterpret_cast<sockaddr *>(&from), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connection = Adopt(fd);
            if (peerAddress) *peerAddress = Dotted(from);
            if (peerPort) *peerPort = ntohs(from.sin_port);
            return kOk;
        }
        // An interrupted call, or a peer that gave up before being accepted, is retried at once
        // and not reported.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorFromErrno(errno);
        // WaitForSocket may run the event loop, so other code can close this socket before the
        // retry; fd_ is checked again afterwards.
        if (long e = WaitForSocket(fd_, POLLIN, RemainingMs(deadline, timeoutMs))) return e;
        if (fd_ < 0) return kErrNotSocket;  // closed while we waited
    }
}

// MSG_NOSIGNAL makes a closed peer give EPIPE instead of a signal that would end the process.
long Socket::SendAll(const void *data, size_t length) {
    if (fd_ < 0) return kErrNotSocket;
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::send(fd_, p + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full send buffer waits without limit for room, then sends the rest.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (long e = WaitForSocket(fd_, POLLOUT, -1)) return e;
            if (fd_ < 0) return kErrNotSocket;
            continue;
        }
        // send() returning 0 is treated as a broken connection and maps like EPIPE, to
        // kErrConnReset.
        return ErrorFromErrno(n < 0 ? errno : EPIPE);
    }
    return kOk;
}

long Socket::Receive(void *buffer, size_t capacity, size_t &received, int timeoutMs) {
    received = 0;
    if (fd_ < 0) return kErrNotSocket;
    // Returns before recv with received 0; here 0 does not mean the peer closed.
    if (capacity == 0) return kOk;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        // One recv only: it may return fewer bytes than capacity, and 0 is passed up as end of
        // stream.
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n >= 0) {
            received = static_cast<size_t>(n);
            return kOk;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorFromErrno(errno);
        // Each retry waits only for what is left of the deadline, so a 1000 ms timeout still ends
        // about 1000 ms after the call began.
        if (long e = WaitForSocket(fd_, POLLIN, RemainingMs(deadline, timeoutMs))) return e;
        if (fd_ < 0) return kErrNotSocket;
    }
}

// A listener on every address reads back as 0.0.0.0.
long Socket::LocalAddress(std::string &address, int &port) const {
    if (fd_ < 0) return kErrNotSocket;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0) return ErrorFromErrno(errno);
    address = Dotted(a);
    port = ntohs(a.sin_port);
    return kOk;
}

long Socket::PeerAddress(std::string &address, int &port) const {
    if (fd_ < 0) return kErrNotSocket;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getpeername(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0) return ErrorFromErrno(errno);
    address = Dotted(a);
    port = ntohs(a.sin_port);
    return kOk;
}

}  // namespace zor::net
