// A client of plain sockets that speaks the wire protocol byte by byte, for
// tests and benchmarks of the stand-in server (independent of the client
// library, so each side checks the other).
#pragma once

#include <string>

namespace varnix {

class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    // First connection to host:port, a call-back listener on 127.0.0.1, the
    // "TCPconnect" message naming `claimedAddress` (the listener's real
    // address when empty), then the accepted call-back. False with a reason.
    bool connect(const std::string &host, int port, std::string *error, const std::string &uci = "",
                 const std::string &claimedAddress = "", int timeoutMs = 5000);

    // Sends "TCPconnect" bytes of the caller's own making on a new first
    // connection; returns that connection's descriptor (-1 on failure). Used
    // for bad-input tests; the caller closes it with closeFd.
    static int openFirst(const std::string &host, int port);
    static bool sendBytes(int fd, const std::string &bytes);
    static void closeFd(int fd);
    // True when the peer closes fd within the time (no byte arrives first).
    static bool waitForClose(int fd, int timeoutMs, std::string *received = nullptr);

    // The framed request: two length bytes, low byte first, then the text.
    static std::string frame(const std::string &text);
    bool sendRequest(const std::string &text);
    bool sendRaw(const std::string &bytes);
    // Reads up to and including byte 4. Bytes that came after it in the same
    // read are kept in extraBytes(). False on close or time-out.
    bool readReply(std::string *reply, int timeoutMs = 5000);
    // sendRequest + readReply; "" on failure.
    std::string call(const std::string &text, int timeoutMs = 5000);
    // "WEX AVLOGON" with the codes upper-cased and scrambled as the client
    // library does.
    std::string signOn(const std::string &accessCode, const std::string &verifyCode);

    const std::string &extraBytes() const { return extra_; }
    // Number of separate reads the last reply took.
    int lastReplyReads() const { return reads_; }
    std::string callbackPeer() const { return callbackPeer_; }
    std::string localAddress() const { return localAddress_; }
    int fd() const { return fd_; }
    bool serverClosed(int timeoutMs = 2000);
    void close();

private:
    int fd_ = -1;
    std::string extra_;
    std::string callbackPeer_;
    std::string localAddress_;
    int reads_ = 0;
};

} // namespace varnix
