/*
 * Runs the TCP server. An accept thread takes first connections and gives each one its own thread.
 * That thread reads the one-byte-length "TCPconnect" message, calls the client back and serves
 * framed requests on the call-back connection. Each request is split into '^'-pieces and checked,
 * in order, against sign-on state, the gate table and the procedure's own key; it runs inside a
 * database transaction when its options ask for one, and its reply goes back with byte 4 appended.
 * recordMutex_ guards the log, records, counts and named drop, sessionsMutex_ guards the session
 * list, and proceduresMutex_ lets dispatches read the table while registration writes to it.
 */
#include "varnix/server/server.h"
#include "varnix/server/gates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/people.h"
#include "varnix/server/fixture.h"

namespace varnix {

namespace {

// Reads exactly n bytes; false on end of stream, error or time-out. *got
// tells how many arrived (to tell a clean close from a cut frame).
bool readExact(int fd, char *buf, size_t n, size_t *got = nullptr) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::recv(fd, buf + done, n - done, 0);
        // A signal that interrupts recv makes it retry. A time-out set with SO_RCVTIMEO comes back
        // as r < 0 with errno EAGAIN, and callers read that errno after false.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (got) *got = done;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    if (got) *got = done;
    return true;
}

// Partial writes are resumed; MSG_NOSIGNAL turns a closed peer into a false return instead of
// SIGPIPE.
bool writeAll(int fd, const char *data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Empty when the socket has no peer or the peer is not IPv4; runConnection closes a connection
// whose peer is empty.
std::string peerAddressOf(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 ||
        addr.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return text;
}

// Connects to addr:port, giving up after the time limit. -1 on failure.
int connectWithTimeout(const std::string &addr, int port, std::chrono::milliseconds limit,
                       std::string *why) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, addr.c_str(), &sa.sin_addr) != 1) {
        *why = "bad address " + addr;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    // The socket is non-blocking only for the connect, so that poll can bound the wait; the old
    // flags come back at the end, so later reads and writes block.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    if (rc != 0 && errno != EINPROGRESS) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // The connect is still in progress. The socket becoming writable means it has finished, and
    // SO_ERROR tells whether it succeeded.
    if (rc != 0) {
        pollfd p{fd, POLLOUT, 0};
        int pr;
        do
            pr = ::poll(&p, 1, static_cast<int>(limit.count()));
        while (pr < 0 && errno == EINTR);
        int err = 0;
        socklen_t len = sizeof err;
        if (pr <= 0) {
            *why = "timed out";
            ::close(fd);
            return -1;
        }
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            *why = std::strerror(err);
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Only digits, at most five, so stoi can neither throw nor overflow. "0" and values above 65535
// are rejected: "70000" passes the length test but fails the range test.
bool parsePort(const std::string &s, int *port) {
    if (s.empty() || s.size() > 5 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int p = std::stoi(s);
    if (p < 1 || p > 65535) return false;
    *port = p;
    return true;
}

} // namespace

// ---------------------------------------------------------------- Request

std::string Request::piece(size_t n) const {
    // Pieces count from 1, and piece 1 is the procedure name. 0, or a number past the end, gives
    // "".
    if (n == 0 || n > pieces.size()) return {};
    return pieces[n - 1];
}

// SplitPieces always returns at least one piece, so pieces[0] exists; an empty text has the name
// "".
Request Request::parse(const std::string &text) {
    Request r;
    r.text = text;
    r.pieces = SplitPieces(text, '^');
    r.name = r.pieces[0];
    return r;
}

// Needs at least a name, an address and a valid port. The fourth piece is skipped and the uci is
// the fifth, empty when absent. When the message is rejected, `out` is left untouched.
bool ConnectMessage::parse(const std::string &text, ConnectMessage &out) {
    auto parts = SplitPieces(text, '^');
    int port = 0;
    if (parts.size() < 3 || parts[0] != "TCPconnect" || !parsePort(parts[2], &port)) return false;
    out.address = parts[1];
    out.port = port;
    out.uci = parts.size() > 4 ? parts[4] : std::string();
    return true;
}

// ---------------------------------------------------------------- Session

Globals &Session::globals() {
    return server.globals();
}
const Dictionary &Session::dictionary() {
    return server.dictionary();
}

// No key is held before sign-on; once signed on, a programmer holds every key.
bool Session::hasKey(const std::string &key) {
    if (!signedOn) return false;
    return isProgrammer() || UserHoldsKey(globals(), duz, key);
}

bool Session::isProgrammer() {
    return signedOn && UserIsProgrammer(globals(), duz);
}

// ---------------------------------------------------------------- Server

struct Server::SessionSlot {
    // Guards firstFd and callbackFd, so the session thread's closes cannot race with stop or
    // goAway shutting the sockets down from another thread.
    std::mutex mutex;
    int firstFd = -1;
    int callbackFd = -1;
    int id = 0;
    std::thread thread;
    // Set by the session thread as its last act; the accept loop joins and removes slots marked
    // done.
    std::atomic<bool> done{false};

    void closeFd(int &fd) {
        std::lock_guard<std::mutex> lock(mutex);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // shutdown wakes a blocked read in the session thread without releasing the descriptor number;
    // the thread closes its own sockets afterwards.
    void shutdownAll() {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstFd >= 0) ::shutdown(firstFd, SHUT_RDWR);
        if (callbackFd >= 0) ::shutdown(callbackFd, SHUT_RDWR);
    }
};

// A value that holds a '/' is used as a path as it stands; a bare name is looked for in the
// fixture directory built into the program.
std::string FixturePath(const std::string &nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos) return nameOrPath;
    return std::string(VARNIX_FIXTURE_DIR) + "/" + nameOrPath;
}

Server::Server(ServerOptions options) : options_(std::move(options)) {
    RegisterBuiltinProcedures(*this);
}

Server::~Server() {
    stop();
}

// At 2000 lines the oldest 1000 are dropped before the new line is added, so at most 2000 are
// held.
void Server::log(const std::string &line) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    if (logLines_.size() >= 2000) logLines_.erase(logLines_.begin(), logLines_.begin() + 1000);
    logLines_.push_back(line);
    if (options_.logToStderr) std::fprintf(stderr, "varnixd: %s\n", line.c_str());
}

std::vector<std::string> Server::logLines() const {
    std::lock_guard<std::mutex> lock(recordMutex_);
    return logLines_;
}

void Server::record(const std::string &kind, const std::string &text) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    records_[kind].push_back(text);
}

void Server::forgetRecords() {
    std::lock_guard<std::mutex> lock(recordMutex_);
    records_.clear();
    logLines_.clear();
}

std::vector<std::string> Server::recorded(const std::string &kind) const {
    std::lock_guard<std::mutex> lock(recordMutex_);
    auto it = records_.find(kind);
    return it == records_.end() ? std::vector<std::string>{} : it->second;
}

void Server::setReplyChunkSize(size_t bytes) {
    chunkSize_ = bytes;
}
void Server::setReplyDelay(std::chrono::milliseconds d) {
    replyDelayMs_ = d.count();
}
void Server::dropNextRequest(bool runItFirst) {
    dropRequestAt(1, runItFirst);
}
// Mode 2 runs the request before dropping the connection; mode 1 drops it unrun. If n is below 1,
// dropAt_ becomes 0 and counting is off. Example: with n = 3, two requests are answered and the
// third is dropped, counted across all sessions.
void Server::dropRequestAt(int n, bool runItFirst) {
    dropMode_ = runItFirst ? 2 : 1;
    dropAt_ = n < 1 ? 0 : n;
}
void Server::dropRequestNamed(const std::string &name, bool runItFirst) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    dropMode_ = runItFirst ? 2 : 1;
    dropName_ = name;
    dropNamed_ = !name.empty();
}
// The named drop fires once: the first request with that name clears it, and later ones are
// answered.
bool Server::takeNamedDrop(const std::string &name) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    if (!dropNamed_ || name != dropName_) return false;
    dropNamed_ = false;
    dropName_.clear();
    return true;
}

// Names are cut to 60 characters. Once 10000 different names are held, new names go uncounted,
// though names already held keep counting. The request log also stops at 10000 entries.
void Server::countRequest(const std::string &name) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    // Names a client made up are not kept without bound.
    auto it = requestCounts_.find(name.substr(0, 60));
    if (it != requestCounts_.end())
        ++it->second;
    else if (requestCounts_.size() < 10000)
        requestCounts_[name.substr(0, 60)] = 1;
    if (requestLogOn_ && requestLog_.size() < 10000) requestLog_.push_back(name.substr(0, 60));
}

void Server::setRequestLog(bool on) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    requestLogOn_ = on;
    requestLog_.clear();
}

// The swap hands the whole log to the caller and leaves it empty; logging stays on.
std::vector<std::string> Server::takeRequestLog() {
    std::lock_guard<std::mutex> lock(recordMutex_);
    std::vector<std::string> out;
    out.swap(requestLog_);
    return out;
}

int Server::requestCount(const std::string &name) const {
    std::lock_guard<std::mutex> lock(recordMutex_);
    auto it = requestCounts_.find(name);
    return it == requestCounts_.end() ? 0 : it->second;
}
void Server::setRefuseCallback(bool refuse) {
    refuseCallback_ = refuse;
}

// Only slots whose thread has not finished are counted; finished slots stay in the list until the
// next accept, comeBack or stop removes them.
int Server::sessionCount() const {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    return static_cast<int>(
        std::count_if(sessions_.begin(), sessions_.end(), [](const auto &s) { return !s->done; }));
}

void Server::registerProcedure(const std::string &name, Procedure handler,
                               ProcedureOptions options) {
    std::unique_lock<std::shared_mutex> lock(proceduresMutex_);
    // Registering a name again replaces the earlier entry.
    procedures_[name] = Entry{std::move(handler), std::move(options)};
}

void Server::removeProcedure(const std::string &name) {
    std::unique_lock<std::shared_mutex> lock(proceduresMutex_);
    procedures_.erase(name);
}

// Returns an empty Procedure when the name is unknown.
Procedure Server::procedure(const std::string &name) const {
    std::shared_lock<std::shared_mutex> lock(proceduresMutex_);
    auto it = procedures_.find(name);
    return it == procedures_.end() ? Procedure() : it->second.handler;
}

bool Server::loadData(std::string *error) {
    globals_ = Globals::Open(options_.dbPath.empty() ? ":memory:" : options_.dbPath, error);
    if (!globals_) return false;
    FixtureSources sources;
    // An empty fixture name stays empty and is not passed to FixturePath.
    sources.fixture = options_.fixture.empty() ? std::string() : FixturePath(options_.fixture);
    sources.dictionaryText = options_.dictionaryText;
    sources.globalsText = options_.globalsText;
    sources.siteText = options_.siteText;
    sources.dictionaryOnly = options_.fixtureDictionaryOnly;
    // A database that already holds data keeps it: only the dictionary loads.
    sources.loadData = globals_->globalNames().empty();
    if (!sources.loadData)
        log("database " + options_.dbPath + " holds data; fixture data not loaded again");
    return LoadFixture(*globals_, dictionary_, sources, error);
}

// Port 0 binds a free port, and port_ is read back so callers can learn it. SO_REUSEADDR lets the
// port be bound again right after a stop or goAway. stopping_ is cleared before the accept thread
// starts, because stop sets it.
bool Server::listenOn(int port, std::string *error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, options_.listenAddress.c_str(), &sa.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + options_.listenAddress;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        if (error)
            *error = std::string("cannot listen on ") + options_.listenAddress + ":" +
                     std::to_string(port) + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Data loads before the listener opens, so sessions never find an empty database. If the telnet
// service fails, stop closes the listener that was already started.
bool Server::start(std::string *error) {
    std::string err;
    if (!loadData(&err)) {
        if (error) *error = "fixture: " + err;
        return false;
    }
    if (!listenOn(options_.port, error)) return false;
    if (options_.telnetPort >= 0) {
        telnet_ = std::make_unique<TelnetService>(*this, options_.listenAddress, options_.telnetPort,
                                                  options_.telnetIdleTimeout);
        if (!telnet_->start(error)) {
            stop();
            return false;
        }
    }
    return true;
}

// A second call, or a call when nothing is listening, does nothing.
void Server::goAway() {
    std::lock_guard<std::mutex> guard(awayMutex_);
    if (away_ || listenFd_ < 0) return;
    away_ = true;
    // The listener stops at once; a socket bound to the port but not
    // listening keeps it for the return and refuses every connection.
    ::shutdown(listenFd_, SHUT_RDWR);
    // The failed accept makes acceptLoop leave, because away_ is already set.
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listenFd_);
    listenFd_ = -1;
    // If this bind fails, the port is not held while away.
    reserveFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (reserveFd_ >= 0) {
        int one = 1;
        ::setsockopt(reserveFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port_));
        ::inet_pton(AF_INET, options_.listenAddress.c_str(), &sa.sin_addr);
        if (::bind(reserveFd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            ::close(reserveFd_);
            reserveFd_ = -1;
        }
    }
    // Open sessions are shut down as well, so their clients also lose their connections. Their
    // threads end on their own, and comeBack joins them.
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    for (auto &s : sessions_)
        s->shutdownAll();
    log("gone away (test hook)");
}

// listenOn clears stopping_ and starts a new accept thread. When it fails, away_ stays set, so
// comeBack can be tried again.
bool Server::comeBack(std::string *error) {
    std::lock_guard<std::mutex> guard(awayMutex_);
    if (!away_) return true;
    // Sessions closed while away are reaped before the new listener.
    std::vector<std::shared_ptr<SessionSlot>> slots;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex_);
        slots.swap(sessions_);
    }
    for (auto &s : slots)
        if (s->thread.joinable()) s->thread.join();
    const bool ok = listenOn(port_, error);
    if (reserveFd_ >= 0) ::close(reserveFd_);
    reserveFd_ = -1;
    away_ = !ok;
    if (ok) log("back (test hook)");
    return ok;
}

std::vector<TelnetSessionInfo> Server::telnetSessions() const {
    return telnet_ ? telnet_->sessions() : std::vector<TelnetSessionInfo>{};
}

// Telnet stops first. Then any away state is cleared, so a server stopped while away still closes
// its reserve socket. The method returns early when nothing listens and no accept thread is left.
void Server::stop() {
    if (telnet_) telnet_->stop();
    {
        std::lock_guard<std::mutex> guard(awayMutex_);
        if (reserveFd_ >= 0) ::close(reserveFd_);
        reserveFd_ = -1;
        away_ = false;
    }
    if (listenFd_ < 0 && !acceptThread_.joinable()) return;
    // stopping_ is set before the shutdown, so the accept loop, woken by the failed accept, leaves
    // instead of retrying.
    stopping_ = true;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    // The list is taken out under the lock and joined outside it, because a session thread can
    // call goAway, which takes sessionsMutex_ itself.
    std::vector<std::shared_ptr<SessionSlot>> slots;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex_);
        slots.swap(sessions_);
    }
    for (auto &s : slots)
        s->shutdownAll();
    for (auto &s : slots)
        if (s->thread.joinable()) s->thread.join();
}

// Each accepted connection gets a slot with a new id. Finished slots are removed under the lock
// before the cap is checked, so ended sessions give up their place.
void Server::acceptLoop() {
    while (!stopping_) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_ || away_) break;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            log(std::string("accept failed: ") + std::strerror(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        auto slot = std::make_shared<SessionSlot>();
        slot->firstFd = fd;
        slot->id = nextSessionId_++;
        std::unique_lock<std::mutex> lock(sessionsMutex_);
        // Reap sessions that have ended.
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if ((*it)->done) {
                if ((*it)->thread.joinable()) (*it)->thread.join();
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
        if (stopping_) {
            ::close(fd);
            break;
        }
        // At the cap, the connection is refused on this thread and no session thread is started.
        if (static_cast<int>(sessions_.size()) >= options_.maxSessions) {
            lock.unlock();
            refuseConnection(fd);
            continue;
        }
        // std::thread throws when no thread can be started; the connection is then closed and the
        // loop goes on.
        try {
            slot->thread = std::thread([this, slot] {
                // Nothing a session meets may end the server.
                try {
                    runConnection(slot);
                } catch (const std::exception &e) {
                    log("session " + std::to_string(slot->id) + ": ended by an error: " + e.what());
                } catch (...) {
                    log("session " + std::to_string(slot->id) + ": ended by an error");
                }
                // However the session ended, its connections close here.
                slot->closeFd(slot->callbackFd);
                slot->closeFd(slot->firstFd);
                slot->done = true;
            });
        } catch (const std::exception &e) {
            log(std::string("no thread for a new session: ") + e.what());
            ::close(fd);
            continue;
        }
        sessions_.push_back(slot);
    }
}

// Past the session cap: no thread is spent. The refusal goes out on the
// first connection in the error form, after the client's "TCPconnect" has
// been read (closing over unread bytes would reset the connection and lose
// the text), and the connection closes.
void Server::refuseConnection(int fd) {
    const std::string text = "The server is serving its limit of " +
                             std::to_string(options_.maxSessions) +
                             " sessions. Please try again later.";
    log("connection from " + peerAddressOf(fd) + " refused: " + text);
    // Waits at most 50 ms for the client's message, then reads whatever is queued without
    // blocking.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
        char drain[512];
        while (::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
    }
    // The text goes out without blocking, and shutdown(SHUT_WR) then marks the end of the stream
    // after it.
    const std::string reply = ErrorReply(text) + kEndByte;
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// SO_RCVTIMEO limits the handshake read to handshakeTimeout, so a connection that never sends its
// message ends.
void Server::runConnection(std::shared_ptr<SessionSlot> slot) {
    const std::string tag = "session " + std::to_string(slot->id) + ": ";
    const int first = slot->firstFd;
    const std::string peer = peerAddressOf(first);

    timeval tv{};
    tv.tv_sec = options_.handshakeTimeout.count() / 1000;
    tv.tv_usec = (options_.handshakeTimeout.count() % 1000) * 1000;
    ::setsockopt(first, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    // A length byte of zero counts as no message.
    unsigned char lenByte = 0;
    std::string text;
    bool ok = readExact(first, reinterpret_cast<char *>(&lenByte), 1);
    if (ok) {
        text.resize(lenByte);
        ok = lenByte > 0 && readExact(first, text.data(), lenByte);
    }
    if (!ok) {
        log(tag + "connection from " + peer + " sent no complete TCPconnect message; closed");
        return;
    }
    ConnectMessage message;
    // An empty peer means the source address is unknown, so there is nowhere to call back.
    if (!ConnectMessage::parse(text, message) || peer.empty()) {
        log(tag + "connection from " + peer + " sent a message that is not TCPconnect; closed");
        return;
    }
    // The call-back goes only to the host the first connection came from,
    // whatever address the message names.
    if (message.address != peer)
        log(tag + "TCPconnect names " + message.address + ", calling back " + peer + " instead");
    if (refuseCallback_) {
        log(tag + "call-back refused (test hook)");
        return;
    }
    std::string why;
    const int port = message.port;
    // The call-back uses the port from the message but the address of the first connection, and it
    // is limited by callbackTimeout.
    int cb = connectWithTimeout(peer, port, options_.callbackTimeout, &why);
    if (cb < 0) {
        log(tag + "call-back to " + peer + ":" + std::to_string(port) + " failed: " + why);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->callbackFd = cb;
    }
    // If a stop began meanwhile, no request is served; the thread's wrapper in acceptLoop closes
    // the call-back socket.
    if (stopping_) return;
    // The first connection closes as soon as the call-back is open; requests are served only on
    // the call-back.
    slot->closeFd(slot->firstFd);

    serveSession(*slot, cb, message.uci);
}

// The Session lives on this thread's stack for the whole conversation and keeps the sign-on state
// from one request to the next.
void Server::serveSession(SessionSlot &slot, int fd, const std::string &uci) {
    const std::string tag = "session " + std::to_string(slot.id) + ": ";
    Session session(*this);
    session.id = slot.id;
    session.peerAddress = peerAddressOf(fd);
    session.uci = uci;
    // A session waits this long for a request (and for the rest of a frame)
    // before it is closed, so idle connections cannot hold the server's
    // sessions for ever.
    const long long idleMs = std::max<long long>(1, options_.idleTimeout.count());
    timeval idle{};
    idle.tv_sec = idleMs / 1000;
    idle.tv_usec = (idleMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    std::string frame;
    for (;;) {
        unsigned char head[2];
        size_t got = 0;
        // errno is cleared so a time-out (EAGAIN) can be told apart from a plain close, which
        // leaves errno untouched.
        errno = 0;
        if (!readExact(fd, reinterpret_cast<char *>(head), 2, &got)) {
            const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
            if (got != 0)
                log(tag + "connection closed inside a frame header");
            else if (timedOut && !stopping_)
                log(tag + "no request for " + std::to_string(idleMs) + " ms; session closed");
            else if (!stopping_)
                log(tag + "connection closed by the client");
            return;
        }
        // The length comes low byte first: 44 and 1 give 300. A zero length is a valid empty
        // request and is dispatched like any other.
        const size_t len = head[0] + 256u * head[1];
        frame.resize(len);
        if (len > 0 && !readExact(fd, frame.data(), len, &got)) {
            log(tag + "connection closed after " + std::to_string(got) + " of " +
                std::to_string(len) + " request bytes");
            return;
        }
        // "#BYE#" ends the session without a reply.
        if (frame == "#BYE#") {
            log(tag + "#BYE#");
            return;
        }
        // The numbered drop counts down across every session, and the named drop is checked only
        // when the numbered one does not fire. A dropped request is still counted once; in mode 2
        // it also runs, with counting off, before the connection closes without a reply.
        bool drop = dropAt_ > 0 && --dropAt_ == 0;
        if (!drop && dropNamed_) drop = takeNamedDrop(Request::parse(frame).name);
        if (drop) {
            countRequest(Request::parse(frame).name);
            if (dropMode_ == 2) dispatch(session, frame, false);
            log(tag + "dropping the connection instead of replying (test hook)");
            // When awayAtDrop_ is set, the drop also takes the whole server away.
            if (awayAtDrop_) goAway();
            return;
        }
        std::string reply = dispatch(session, frame);
        if (long long ms = replyDelayMs_; ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (!sendReply(fd, reply)) {
            log(tag + "reply could not be sent; session ended");
            return;
        }
    }
}

// NUL and byte 4 are removed from the body, because byte 4 ends the reply on the wire; one byte 4
// is then appended. When chunkSize_ is set, the reply goes out in pieces of that size with a 15 ms
// pause between them: 10 bytes in chunks of 4 go out as 4, 4 and 2.
bool Server::sendReply(int fd, const std::string &body) {
    std::string out;
    out.reserve(body.size() + 1);
    size_t removed = 0;
    for (char c : body) {
        if (c == '\0' || c == kEndByte)
            ++removed;
        else
            out += c;
    }
    if (removed) log("reply held " + std::to_string(removed) + " NUL or end bytes; removed");
    out += kEndByte;
    const size_t chunk = chunkSize_;
    if (chunk == 0) return writeAll(fd, out.data(), out.size());
    for (size_t at = 0; at < out.size(); at += chunk) {
        if (!writeAll(fd, out.data() + at, std::min(chunk, out.size() - at))) return false;
        // Lets the client see the pieces as separate reads.
        if (at + chunk < out.size()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return true;
}

// Checks run in this order: sign-on, whether the procedure exists, the gate table, the procedure's
// own key, then the handler. The entry is copied out under the shared lock, so the handler runs
// without holding it.
std::string Server::dispatch(Session &session, const std::string &requestText, bool count) {
    Request request = Request::parse(requestText);
    if (count) countRequest(request.name);
    Entry entry;
    bool found;
    {
        std::shared_lock<std::shared_mutex> lock(proceduresMutex_);
        auto it = procedures_.find(request.name);
        found = it != procedures_.end();
        if (found) entry = it->second;
    }
    const std::string tag = "session " + std::to_string(session.id) + ": ";
    // Before sign-on, only procedures marked beforeSignOn run. An unknown name also gets this
    // refusal, not the missing-procedure one.
    if (!session.signedOn && !(found && entry.options.beforeSignOn)) {
        log(tag + "\"" + request.name.substr(0, 60) + "\" refused before sign-on");
        return ErrorReply("Not signed on: only the sign-on requests are answered before sign-on.");
    }
    if (!found) {
        log(tag + "no remote procedure \"" + request.name.substr(0, 60) + "\"");
        return ErrorReply("Remote procedure \"" + request.name.substr(0, 60) +
                          "\" doesn't exist on the server.");
    }
    const std::string refusal =
        ProcedureRefusal(request, [&session](const std::string &key) { return session.hasKey(key); });
    if (!refusal.empty()) {
        log(tag + "\"" + request.name + "\" refused: " + refusal);
        return ErrorReply(refusal);
    }
    if (!entry.options.requiredKey.empty() && !session.hasKey(entry.options.requiredKey)) {
        log(tag + "\"" + request.name + "\" refused: key " + entry.options.requiredKey +
            " not held");
        return ErrorReply("You do not hold the security key " + entry.options.requiredKey +
                          " that \"" + request.name + "\" needs.");
    }
    try {
        if (!entry.options.transaction) return entry.handler(session, request);
        Globals::Transaction tx(*globals_);
        std::string reply = entry.handler(session, request);
        // A reply that starts with "-1" (the error form) or with the error mark rolls back what
        // the handler wrote. Any other reply is committed, and a failed commit turns it into a
        // server error.
        bool failed = reply.rfind("-1", 0) == 0 || (!reply.empty() && reply[0] == kServerErrorMark);
        if (failed)
            tx.rollback();
        else if (!tx.commit())
            return ServerErrorReply("The data could not be saved: " + globals_->lastError());
        return reply;
    } catch (const std::exception &e) {
        log(tag + "\"" + request.name + "\" failed: " + e.what());
        return ServerErrorReply(std::string("Server error in ") + request.name + ": " + e.what());
    } catch (...) {
        log(tag + "\"" + request.name + "\" failed");
        return ServerErrorReply(std::string("Server error in ") + request.name);
    }
}

} // namespace varnix
