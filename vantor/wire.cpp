/*
 * Builds and takes apart the bytes of the server conversation without touching a socket. Outgoing
 * requests get a two-byte length frame, and the connect message gets a one-byte one.
 * ReplyAssembler gathers the chunks of a reply until the end byte arrives, and Take or CopyOut
 * hand the reply over and reset it for the next one. ParseServerOptions and ServerHost split a
 * server text into its host and its options, and CallbackPeerAllowed vets the address of the
 * call-back connection.
 */
#include "vantor/wire.h"

#include "vantor/pieces.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace vantor {

std::string FrameRequest(const std::string &text) {
    if (text.size() > kMaxRequestLength) return {};
    std::string frame;
    frame.reserve(text.size() + 2);
    // Low byte, then high byte. A 300-byte text gives 44 and then 1, and 65535 gives 255 twice.
    frame.push_back(static_cast<char>(text.size() % 256));
    frame.push_back(static_cast<char>(text.size() / 256));
    frame += text;
    return frame;
}

std::string ConnectMessage(const std::string &localAddress, int listenerPort,
                           const std::string &uci) {
    std::string text = "TCPconnect^" + localAddress + "^" + std::to_string(listenerPort) +
                       "^XX^" + uci;
    // The single length byte caps the message at 255 bytes of text.
    if (text.size() > kMaxConnectMessageLength) return {};
    return std::string(1, static_cast<char>(text.size())) + text;
}

void ReplyAssembler::Add(const char *data, std::size_t size) {
    std::size_t begin = 0;
    while (begin < size && data[begin] == '\0') ++begin;
    const void *nul = std::memchr(data + begin, '\0', size - begin);
    const std::size_t end =
        nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - data) : size;
    // A chunk that is empty or all NULs changes nothing, not even completeness.
    if (end == begin) return;
    text_.append(data + begin, end - begin);
    // Once set, the flag stays set until Take or CopyOut. Bytes after the end byte in the same
    // chunk are appended too.
    if (!complete_ && std::memchr(data + begin, kReplyEnd, end - begin)) complete_ = true;
}

std::string ReplyAssembler::Take() {
    std::string out;
    // Swapping hands over the reply's buffer whole, and text_ starts again with no room held.
    out.swap(text_);
    complete_ = false;
    return out;
}

void ReplyAssembler::CopyOut(std::string &out) {
    // Assigning copies into out's own room, so a caller that reuses out avoids a new allocation
    // per reply.
    out.assign(text_);
    text_.clear();
    // Room above kKeptRoom (16 MiB) is released, so one huge reply does not pin its memory for
    // good.
    if (text_.capacity() > kKeptRoom) std::string().swap(text_);
    complete_ = false;
}

namespace {

// Text after the first occurrence of key, cut before the first of the stops.
std::string OptionValue(const std::string &text, const std::string &key,
                        std::initializer_list<const char *> stops) {
    // The key must be present: every caller checks for it first, because a missing key would make
    // the substr start invalid.
    std::size_t at = text.find(key);
    std::string rest = text.substr(at + key.size());
    std::size_t cut = rest.size();
    for (const char *stop : stops) cut = std::min(cut, rest.find(stop));
    return rest.substr(0, cut);
}

} // namespace

ServerOptions ParseServerOptions(const std::string &serverText) {
    ServerOptions options;
    // Without a blank there can be no options, so both fields stay empty.
    if (serverText.find(' ') == std::string::npos) return options;
    std::string text;
    // Quotes and blanks are removed, and the rest is upper-cased. So host "PORT=9300 UCI=tst"
    // becomes "HOSTPORT=9300UCI=TST", which gives port 9300 and uci "TST".
    for (char c : serverText)
        if (c != '"' && c != ' ') text.push_back(c);
    text = UpperCase(text);
    if (text.find("PORT=") != std::string::npos) {
        std::string value = OptionValue(text, "PORT=", {"UCI=", "NAMESPACE="});
        long port = 0;
        for (char c : value) {
            // Digits are read until the first non-digit, so "93A0" gives 93. A value with no
            // digits still sets port, to 0.
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            port = port * 10 + (c - '0');
            if (port > 65535) { port = 0; break; } // no such port: refuse, don't wrap
        }
        options.port = static_cast<int>(port);
    }
    if (text.find("UCI=") != std::string::npos)
        options.uci = OptionValue(text, "UCI=", {"PORT=", "NAMESPACE="});
    // NAMESPACE= is read into uci too and comes last, so when both appear its value is the one
    // kept.
    if (text.find("NAMESPACE=") != std::string::npos)
        options.uci = OptionValue(text, "NAMESPACE=", {"UCI=", "PORT="});
    return options;
}

std::string ServerHost(const std::string &serverText) {
    // With no blank, find gives npos and the whole text is the host.
    return serverText.substr(0, serverText.find(' '));
}

bool CallbackPeerAllowed(const std::string &peer, const std::string &serverAddress,
                         const std::string &firstLocal, const std::string &localAddress) {
    if (peer.empty()) return false;
    if (peer == serverAddress) return true;
    auto ofThisHost = [&](const std::string &a) {
        return a.rfind("127.", 0) == 0 || a == localAddress || a == firstLocal;
    };
    return ofThisHost(serverAddress) && ofThisHost(peer);
}

std::string SocketErrorText(int number) {
    // Built once on first call. Numbers not listed fall back to the generic text below.
    static const std::map<int, const char *> texts = {
        {1000, "Connection Not Authenticated"},
        {1001, "This Port is Already Connected."},
        {1002, "This Connection is Already Authenticated."},
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permission denied"},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Operation would block"},
        {10036, "Operation now in progress"},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on non-socket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Protocol wrong type for socket"},
        {10042, "Protocol not available"},
        {10043, "Protocol not supported"},
        {10044, "Socket type not supported"},
        {10045, "Operation not supported on socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported by protocol family"},
        {10048, "Address already in use"},
        {10049, "Can't assign requested address"},
        {10050, "Network is down"},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection on reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after socket shutdown"},
        {10059, "Too many references: can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name too long"},
        {10064, "Host is down"},
        {10065, "No route to host"},
        {10066, "Directory not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disc quota exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network sub-system is unusable"},
        {10092, "WinSock DLL cannot support this application"},
        {10093, "WinSock not initialized"},
        {10101, "Disconnect"},
        {11001, "Host not found"},
        {11002, "Non-authoritative host not found"},
        {11003, "Non-recoverable error"},
        {11004, "Valid name, no data record of requested type"},
    };
    auto it = texts.find(number);
    return it == texts.end() ? "Unknown Socket Error." : it->second;
}

} // namespace vantor
