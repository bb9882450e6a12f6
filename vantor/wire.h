// Byte-level pieces of the server conversation: request frames, the
// "TCPconnect" message, reply assembly, server-text options and socket
// error texts. Pure functions, so they can be checked without a socket.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace vantor {

constexpr char kReplyEnd = '\x04';
constexpr const char *kByeMessage = "#BYE#";
constexpr std::size_t kMaxRequestLength = 65535;
constexpr std::size_t kMaxConnectMessageLength = 255;

// Two length bytes, low byte first, then the text. Empty when the text is
// longer than a frame can describe (the caller refuses to send it).
std::string FrameRequest(const std::string &text);

// One length byte then "TCPconnect^addr^port^XX^uci". Empty when too long.
std::string ConnectMessage(const std::string &localAddress, int listenerPort,
                           const std::string &uci);

// Collects a reply chunk by chunk until it holds the end byte. Each chunk
// loses its leading NUL bytes and everything from a later NUL on.
class ReplyAssembler {
public:
    // Room kept for the next reply after a large one: up to this much, a
    // reply lands in memory that is already in place.
    static constexpr std::size_t kKeptRoom = 16 << 20;

    void Add(const char *data, std::size_t size);
    bool Complete() const { return complete_; }
    const std::string &Text() const { return text_; }
    std::string Take();
    // Copies the reply into `out` (into the room `out` has) and starts the
    // next one in this reply's room.
    void CopyOut(std::string &out);

private:
    std::string text_;
    bool complete_ = false;
};

// Hands received bytes out a chunk at a time (the reply loop takes 255 bytes
// per read) from a block that one receive call fills with everything that
// has arrived, up to the block's size. A large reply so costs a copy per
// chunk rather than a trip through the kernel; bytes past a reply's end
// stay here for the next read, as they would stay in the socket.
class ChunkReader {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // `receive(data, capacity, received)` fills the block: 0 and the count
    // (0 when the peer closed), or an error number, which is passed on.
    template <class Receive>
    long Read(Receive &&receive, char *buffer, std::size_t capacity, std::size_t &received) {
        received = 0;
        if (begin_ == end_) {
            if (!block_) block_ = std::make_unique<char[]>(kBlockSize);
            begin_ = end_ = 0;
            std::size_t got = 0;
            long rc = receive(block_.get(), kBlockSize, got);
            if (rc != 0 || got == 0) return rc;
            end_ = got;
        }
        received = std::min(capacity, end_ - begin_);
        std::memcpy(buffer, block_.get() + begin_, received);
        begin_ += received;
        return 0;
    }
    // Drops what is held (the connection it came from is gone).
    void Clear() { begin_ = end_ = 0; }
    std::size_t Held() const { return end_ - begin_; }

private:
    std::unique_ptr<char[]> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Options that may follow the host after a blank: "PORT=9300 UCI=TST".
struct ServerOptions {
    std::optional<int> port;
    std::optional<std::string> uci;
};
ServerOptions ParseServerOptions(const std::string &serverText);

// The host part of a server text: everything before the first blank.
std::string ServerHost(const std::string &serverText);

// Whether a call-back connection from `peer` may be the server's: it must
// come from the address the first connection reached, or, when that is an
// address of this host (loopback, `localAddress` or the first connection's
// own end `firstLocal`), from any address of this host.
bool CallbackPeerAllowed(const std::string &peer, const std::string &serverAddress,
                         const std::string &firstLocal, const std::string &localAddress);

// Text of a socket error number as the connection failures report it.
std::string SocketErrorText(int number);

} // namespace vantor
