/*
 * Drives the server's two-connection handshake and its framed requests over bare POSIX sockets.
 * connect opens a loopback listener on a port the kernel picks and sends the one-byte-length
 * "TCPconnect" message on a first connection. It then accepts the server's call-back, keeps it as
 * fd_, and closes both the listener and the first connection. After that, requests leave through
 * frame and sendRequest with a two-byte length, and readReply reads up to the end byte 4, so call
 * and signOn only work after a successful connect. The static helpers take any descriptor, so a
 * caller can build an uncommon handshake itself.
 */
#include "varnix/server/raw_client.h"
#include "varnix/store/text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "vantor/scrambler.h"

namespace varnix {

namespace {

// poll is retried when a signal interrupts it; a time-out (0) or any other error both count as not
// readable.
bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

RawClient::~RawClient() {
    close();
}

void RawClient::closeFd(int fd) {
    if (fd >= 0) ::close(fd);
}

// host must be dotted IPv4 text, because inet_pton does no name lookup. TCP_NODELAY makes small
// handshake messages leave at once instead of being held back.
int RawClient::openFirst(const std::string &host, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// send may write only part of the buffer, so the loop resumes at `done`. MSG_NOSIGNAL turns a
// closed peer into an error instead of SIGPIPE. A zero-byte write counts as failure.
bool RawClient::sendBytes(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// The deadline is fixed on entry and the time left is worked out again each round, so repeated
// reads cannot stretch the wait. End of stream and a reset both count as the peer closing. Without
// `received`, the first byte that arrives means false; with it, bytes are collected and the wait
// goes on.
bool RawClient::waitForClose(int fd, int timeoutMs, std::string *received) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        end - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0 || !waitReadable(fd, left)) return false;
        char buf[256];
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r == 0 || (r < 0 && errno == ECONNRESET)) return true;
        if (r < 0) return false;
        if (received)
            received->append(buf, static_cast<size_t>(r));
        else
            return false;
    }
}

bool RawClient::connect(const std::string &host, int port, std::string *error,
                        const std::string &uci, const std::string &claimedAddress, int timeoutMs) {
    // Any earlier call-back connection is dropped first, so one RawClient can connect again.
    close();
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return false;
    };
    // Port 0 lets the kernel choose a free port; getsockname reads it back, and that number is the
    // call-back port the message names.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in la{};
    la.sin_family = AF_INET;
    la.sin_port = 0;
    ::inet_pton(AF_INET, "127.0.0.1", &la.sin_addr);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&la), sizeof la) != 0 ||
        ::listen(listener, 5) != 0) {
        closeFd(listener);
        return fail(std::string("listener: ") + std::strerror(errno));
    }
    socklen_t len = sizeof la;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&la), &len);
    const int listenPort = ntohs(la.sin_port);
    // The claimed address only goes into the messages; the listener stays bound to loopback
    // whatever is claimed.
    localAddress_ = claimedAddress.empty() ? "127.0.0.1" : claimedAddress;

    int first = openFirst(host, port);
    if (first < 0) {
        closeFd(listener);
        return fail("cannot connect to " + host + ":" + std::to_string(port));
    }
    // The pieces are address, listen port, a literal "XX" and the uci, joined by '^'; the server
    // takes the uci from the fifth piece.
    std::string text =
        "TCPconnect^" + localAddress_ + "^" + std::to_string(listenPort) + "^XX^" + uci;
    // Unlike request frames, this message has a single length byte.
    std::string msg(1, static_cast<char>(text.size()));
    msg += text;
    if (!sendBytes(first, msg)) {
        closeFd(first);
        closeFd(listener);
        return fail("TCPconnect not sent");
    }
    // The listener becomes readable when the server's call-back waits to be accepted.
    if (!waitReadable(listener, timeoutMs)) {
        closeFd(first);
        closeFd(listener);
        return fail("no call-back");
    }
    sockaddr_in peer{};
    len = sizeof peer;
    fd_ = ::accept4(listener, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
    // Only the call-back stays open; the first connection only carried the message.
    closeFd(listener);
    closeFd(first);
    if (fd_ < 0) return fail("accept failed");
    char addr[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, addr, sizeof addr);
    callbackPeer_ = addr;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// Example: a 300-byte text gives the bytes 44 and 1 (300 = 44 + 256), then the text.
std::string RawClient::frame(const std::string &text) {
    std::string out;
    out += static_cast<char>(text.size() % 256);
    out += static_cast<char>(text.size() / 256);
    out += text;
    return out;
}

bool RawClient::sendRequest(const std::string &text) {
    return sendRaw(frame(text));
}

bool RawClient::sendRaw(const std::string &bytes) {
    return fd_ >= 0 && sendBytes(fd_, bytes);
}

// One deadline covers the whole reply. Reading stops at the first byte 4 in a chunk, and the 4 is
// kept in the reply. Bytes after it in that chunk go to extra_, so a caller can see whether more
// than one reply arrived at once.
bool RawClient::readReply(std::string *reply, int timeoutMs) {
    reply->clear();
    extra_.clear();
    reads_ = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        end - std::chrono::steady_clock::now())
                                        .count());
        if (fd_ < 0 || left <= 0 || !waitReadable(fd_, left)) return false;
        char buf[4096];
        ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
        if (r <= 0) return false;
        ++reads_;
        std::string chunk(buf, static_cast<size_t>(r));
        size_t end4 = chunk.find('\x04');
        if (end4 == std::string::npos) {
            *reply += chunk;
            continue;
        }
        *reply += chunk.substr(0, end4 + 1);
        extra_ = chunk.substr(end4 + 1);
        return true;
    }
}

std::string RawClient::call(const std::string &text, int timeoutMs) {
    std::string reply;
    if (!sendRequest(text) || !readReply(&reply, timeoutMs)) return {};
    return reply;
}

// The fourth piece carries localAddress_, the address that was claimed at connect.
std::string RawClient::signOn(const std::string &accessCode, const std::string &verifyCode) {
    return call("WEX AVLOGON^" + vantor::ScrambleCode(UpperCase(accessCode)) + "^" +
                vantor::ScrambleCode(UpperCase(verifyCode)) + "^" + localAddress_ + "^^");
}

bool RawClient::serverClosed(int timeoutMs) {
    return fd_ >= 0 && waitForClose(fd_, timeoutMs);
}

// fd_ becomes -1, so calling close again does nothing.
void RawClient::close() {
    closeFd(fd_);
    fd_ = -1;
}

} // namespace varnix
