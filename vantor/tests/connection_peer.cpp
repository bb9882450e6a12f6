/*
 * A server for connection tests that works at the level of bytes. The constructor binds a
 * listening socket to a free port and starts Serve on its own thread. Serve accepts each
 * connection, records its length-prefixed first message, picks a script by connection count,
 * connects back to the address and port named in that message, and runs the script on a further
 * thread through a Call that owns the back socket. scripts_, connectMessages_, connections_ and
 * stop_ are shared with the test thread under mutex_. Join or the destructor stops Serve first and
 * then waits for the call threads.
 */
#include "connection_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace vantor::connection_peer {

// recv may return fewer bytes than asked, so it loops; a return of 0 (closed) or -1 gives false,
// with the buffer only partly filled.
bool ReadExactly(int fd, char *buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, buffer + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

std::string Call::ReadRequest(std::string *raw, bool *ok) {
    unsigned char len[2];
    if (!ReadExactly(fd, reinterpret_cast<char *>(len), 2)) {
        if (ok) *ok = false;
        return {};
    }
    // The length comes low byte first: bytes 44 and 1 give 44 + 256 = 300 characters, so a frame
    // holds at most 65535.
    size_t n = len[0] + 256u * len[1];
    std::string text(n, '\0');
    if (n && !ReadExactly(fd, text.data(), n)) {
        if (ok) *ok = false;
        return {};
    }
    if (raw) *raw = std::string(reinterpret_cast<char *>(len), 2) + text;
    if (ok) *ok = true;
    requests.push_back(text);
    return text;
}

void Call::Send(const std::string &bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may write only part of the buffer, so it loops; MSG_NOSIGNAL turns a closed peer
        // into an error return instead of SIGPIPE, and on failure the rest is dropped silently.
        ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) return;
        sent += static_cast<size_t>(w);
    }
}

void Call::AcceptSignOn(const std::string &signOnReply) {
    // Only the order matters here: the two requests are recorded in requests but their text is not
    // checked.
    ReadRequest();
    Send(signOnReply + "\x04");
    ReadRequest();
    Send("1^\x04");
}

void Call::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Call::~Call() { Close(); }

Peer::Peer(const std::string &address) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    // Port 0 lets the system choose a free port, which getsockname reads back into port_; a failed
    // bind aborts the whole test process.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) std::abort();
    ::listen(listenFd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

Peer::~Peer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // Serve is joined before calls_ is walked, so no thread is added during the walk; each call
    // thread ends only when the client closes its side.
    if (thread_.joinable()) thread_.join();
    for (auto &t : calls_)
        if (t.joinable()) t.join();
    ::close(listenFd_);
}

void Peer::OnConnection(std::function<void(Call &)> script) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Connection n (counted from 0) runs scripts_[min(n, size - 1)]: with two scripts, connections
    // 0, 1 and 2 run the first, the second and the second.
    scripts_.push_back(std::move(script));
}

void Peer::Join() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    for (auto &t : calls_)
        if (t.joinable()) t.join();
}

std::vector<std::string> Peer::ConnectMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connectMessages_;
}

int Peer::Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void Peer::Serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout bounds how long Serve takes to notice stop_ when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int first = ::accept(listenFd_, nullptr, nullptr);
        if (first < 0) continue;
        unsigned char len = 0;
        std::string message;
        if (ReadExactly(first, reinterpret_cast<char *>(&len), 1)) {
            message.assign(len, '\0');
            ReadExactly(first, message.data(), len);
        }
        std::function<void(Call &)> script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connectMessages_.push_back(std::string(1, static_cast<char>(len)) + message);
            if (!scripts_.empty())
                script = scripts_[std::min<size_t>(static_cast<size_t>(connections_),
                                                   scripts_.size() - 1)];
            // The count rises before the connect-back, so a connection whose call-back fails still
            // moves the script choice on.
            ++connections_;
        }
        if (noCallback) {
            // Keep the first connection until the client gives up on it.
            calls_.emplace_back([first] {
                char b;
                while (::recv(first, &b, 1, 0) > 0) {
                }
                ::close(first);
            });
            continue;
        }
        // "TCPconnect^addr^port^XX^uci": connect back to addr:port.
        std::string rest = message.substr(message.find('^') + 1);
        std::string address = rest.substr(0, rest.find('^'));
        rest = rest.substr(rest.find('^') + 1);
        int port = std::atoi(rest.substr(0, rest.find('^')).c_str());
        int back = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        if (::connect(back, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(back);
            ::close(first);
            continue;
        }
        // The script is captured by value so that it outlives the lock; first is closed only after
        // the client ends the back line.
        calls_.emplace_back([first, back, script] {
            Call call;
            call.fd = back;
            if (script) script(call);
            // Hold the line until the client closes it.
            char b;
            while (call.fd >= 0 && ::recv(call.fd, &b, 1, 0) > 0) {
            }
            ::close(first);
        });
    }
}

} // namespace vantor::connection_peer
