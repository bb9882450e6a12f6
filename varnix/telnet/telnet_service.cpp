/*
 * Runs a telnet terminal service: an accept thread takes TCP connections and gives each one its
 * own thread running serve(). serve() first negotiates echo, character mode, terminal type and
 * window size. It then asks for access and verify codes and shows a menu drawn with cursor escape
 * sequences, whose options read patient data from the Globals store. TerminalSession does all the
 * reading and writing for one connection: it removes telnet commands from the byte stream and
 * records window size and terminal type in that connection's TelnetSessionInfo under the service's
 * mutex_. sessions() copies those records, and stop() shuts every socket so each thread can end.
 */
#include "varnix/telnet/telnet_service.h"

#include "vantor/scrambler.h"
#include "varnix/procedures/people.h"
#include "varnix/server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <random>

namespace varnix {

namespace {

// Telnet command bytes as they appear after IAC; a data byte of value 255 is sent doubled as IAC
// IAC.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char ECHO_OPT = 1, SGA = 3, TTYPE = 24, NAWS = 31;
constexpr char ESC = 27;
// kTries bounds the sign-on attempts; kReplyWaitMs bounds the wait for the rest of a telnet
// command and for a terminal's answer to a query.
constexpr int kTries = 3;
constexpr int kReplyWaitMs = 3000;

std::string Esc(const std::string &rest) {
    return std::string(1, ESC) + rest;
}
std::string At(int row, int column) {
    return Esc("[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}
// Field n (from 1) of a "^"-separated text: Piece("A^B^C", 2) gives "B"; when there are fewer
// fields than n the result is "".
std::string Piece(const std::string &text, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t at = text.find('^', start);
        if (at == std::string::npos) return {};
        start = at + 1;
    }
    return text.substr(start, text.find('^', start) - start);
}
// Cuts or right-pads with spaces to exactly width characters.
std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}
// YYYMMDD to mm/dd/yyyy.
std::string DisplayDate(const std::string &internal) {
    // Year is the first three digits plus 1700: "2650412" gives 265+1700 = 1965, shown as
    // "04/12/1965"; shorter texts are returned unchanged.
    if (internal.size() < 7) return internal;
    const int year = std::atoi(internal.substr(0, 3).c_str()) + 1700;
    return internal.substr(3, 2) + "/" + internal.substr(5, 2) + "/" + std::to_string(year);
}

} // namespace

// One terminal connection, served on its own thread.
struct TelnetService::Connection {
    // Set to -1 under the service mutex once serve() has closed the socket, so stop() no longer
    // shuts it.
    int fd = -1;
    std::thread thread;
    // Written by the serving thread and read by sessions(), so it is only touched while the
    // service mutex_ is held.
    TelnetSessionInfo info;
    // Set last by serve(); acceptLoop() joins only threads whose connection has this set.
    std::atomic<bool> done{false};
};

namespace {

// A key or a sequence the terminal sent.
struct Input {
    // Closed is the default, so an Input returned untouched means a timeout or a lost connection.
    enum Kind { Char, Up, Down, Sequence, Closed } kind = Closed;
    int ch = 0;
    std::string sequence; // after ESC: "[5;10R"
};

class TerminalSession {
public:
    // mutex and info belong to the service and its Connection; the session holds references, so
    // both must outlive it.
    TerminalSession(int fd, std::chrono::milliseconds idle, std::mutex &mutex,
                    TelnetSessionInfo &info)
        : fd_(fd), idle_(static_cast<int>(idle.count())), mutex_(mutex), info_(info) {}

    void Send(const std::string &bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; a partial send loops on the
            // rest, and any failure other than EINTR marks the session closed, so later reads
            // return -1.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                closed_ = true;
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

    // Negotiates as a host and waits a moment for the terminal's answers.
    void Negotiate() {
        // Offers to echo and to suppress go-ahead (character-at-a-time input, echoed by this side)
        // and asks the terminal for its type and window size.
        Send(std::string{char(IAC), char(WILL), char(ECHO_OPT), char(IAC), char(WILL), char(SGA),
                         char(IAC), char(DO), char(TTYPE), char(IAC), char(DO), char(NAWS)});
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        // Waits at most 1.5 s, returning early once both a terminal type and a width have arrived;
        // keys typed meanwhile go to pending_ so ReadInput still sees them.
        while (!closed_ && std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!info_.terminalType.empty() && info_.columns > 0) return;
            }
            const int b = DataByte(50);
            if (b >= 0) pending_.push_back(b);
        }
    }

    // The next key of the terminal; Closed when it went away or stayed idle.
    Input ReadInput(int timeoutMs) {
        Input in;
        const int b = DataByte(timeoutMs);
        if (b < 0) return in;
        if (b != ESC) {
            in.kind = Input::Char;
            in.ch = b;
            return in;
        }
        // An ESC followed within 300 ms by '[' or 'O' starts a sequence; otherwise it is a bare
        // ESC key, and any byte read after it is pushed back to the front of pending_ so it is
        // read next.
        const int next = DataByte(300);
        if (next != '[' && next != 'O') {
            if (next >= 0) pending_.push_front(next);
            in.kind = Input::Char;
            in.ch = ESC;
            return in;
        }
        in.sequence.assign(1, static_cast<char>(next));
        // Reads up to 32 more bytes, stopping at a final byte in '@'..'~': ESC [ 5 ; 1 0 R gives
        // sequence "[5;10R".
        for (int i = 0; i < 32; ++i) {
            const int c = DataByte(300);
            if (c < 0) break;
            in.sequence += static_cast<char>(c);
            if (c >= '@' && c <= '~') break;
        }
        in.kind = in.sequence == "[A" || in.sequence == "OA"   ? Input::Up
                  : in.sequence == "[B" || in.sequence == "OB" ? Input::Down
                                                               : Input::Sequence;
        return in;
    }

    // A line of input ended by Enter; echoed when asked (codes never are).
    std::optional<std::string> ReadLine(bool echo, size_t maxLength = 40) {
        std::string text;
        for (;;) {
            const Input in = ReadInput(idle_);
            if (in.kind == Input::Closed) return std::nullopt;
            // Arrows and other sequences are ignored, as are bytes below 32 such as the LF or NUL
            // a telnet client sends after CR, so only CR ends a line.
            if (in.kind != Input::Char) continue;
            if (in.ch == '\r') return text;
            if (in.ch == '\b' || in.ch == 127) {
                if (!text.empty()) {
                    text.pop_back();
                    if (echo) Send("\b \b");
                }
            } else if (in.ch >= 32 && in.ch < 127 && text.size() < maxLength) {
                text += static_cast<char>(in.ch);
                if (echo) Send(std::string(1, static_cast<char>(in.ch)));
            }
        }
    }

    // The terminal's answer to a question sent by escape sequence, without
    // its "ESC [" ("5;10R", "?1;0c").
    std::string ReadReply(char final) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
        // Keys and sequences with another final byte are read and discarded for up to
        // kReplyWaitMs; the result keeps the leading '[' or 'O' off but keeps the final byte.
        while (!closed_ && std::chrono::steady_clock::now() < end) {
            const Input in = ReadInput(100);
            if (in.kind == Input::Sequence && !in.sequence.empty() && in.sequence.back() == final)
                return in.sequence.substr(1);
        }
        return "(no answer)";
    }

    bool Closed() const { return closed_; }
    int Idle() const { return idle_; }

private:
    // A data byte, the terminal's telnet commands taken out; -1 when
    // nothing came in time or the connection closed.
    int DataByte(int timeoutMs) {
        // Bytes pushed back by Negotiate or ReadInput are always served before new input.
        if (!pending_.empty()) {
            const int b = pending_.front();
            pending_.pop_front();
            return b;
        }
        for (;;) {
            const int b = RawByte(timeoutMs);
            // A byte other than IAC, including -1 for timeout or close, is returned as it is.
            if (b != IAC) return b;
            const int c = RawByte(kReplyWaitMs);
            if (c < 0) return -1;
            if (c == IAC) return IAC;
            // Option commands are consumed and answered only for WILL TTYPE, with a request (SB
            // TTYPE 1 IAC SE) that the terminal send its type; other two-byte commands such as NOP
            // are silently dropped by the loop.
            if (c == WILL || c == WONT || c == DO || c == DONT) {
                const int option = RawByte(kReplyWaitMs);
                if (c == WILL && option == TTYPE)
                    Send(std::string{char(IAC), char(SB), char(TTYPE), 1, char(IAC), char(SE)});
                continue;
            }
            if (c == SB) {
                std::string body;
                for (;;) {
                    const int x = RawByte(kReplyWaitMs);
                    if (x < 0) return -1;
                    // Inside a subnegotiation IAC IAC stands for one 255 byte in the body; IAC SE
                    // or a timeout ends the body.
                    if (x == IAC) {
                        const int y = RawByte(kReplyWaitMs);
                        if (y == SE || y < 0) break;
                        body += static_cast<char>(y);
                    } else {
                        body += static_cast<char>(x);
                    }
                }
                Subnegotiation(body);
            }
        }
    }

    void Subnegotiation(const std::string &body) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A TTYPE reply is TTYPE, 0 (meaning "is"), then the name, kept to at most 40 characters.
        if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == TTYPE && body[1] == 0)
            info_.terminalType = body.substr(2, 40);
        // NAWS carries width and height as two-byte big-endian numbers: body bytes 31,0,80,0,24
        // give 80 columns and 24 rows.
        if (body.size() >= 5 && static_cast<unsigned char>(body[0]) == NAWS) {
            auto u = [&](size_t i) { return static_cast<unsigned char>(body[i]); };
            info_.columns = u(1) * 256 + u(2);
            info_.rows = u(3) * 256 + u(4);
        }
    }

    int RawByte(int timeoutMs) {
        // Serves from the last received chunk first; recv fills at most 1024 bytes at a time.
        if (at_ < buffer_.size()) return static_cast<unsigned char>(buffer_[at_++]);
        if (closed_) return -1;
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, timeoutMs);
        // A poll timeout returns -1 without closing, so callers can wait again; only a recv of 0
        // or an error marks the session closed.
        if (n <= 0) return -1;
        char chunk[1024];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed_ = true;
            return -1;
        }
        buffer_.assign(chunk, static_cast<size_t>(got));
        at_ = 0;
        return static_cast<unsigned char>(buffer_[at_++]);
    }

    int fd_;
    int idle_;
    std::mutex &mutex_;
    TelnetSessionInfo &info_;
    std::string buffer_;
    size_t at_ = 0;
    bool closed_ = false;
    // Pushed-back data bytes; front insertions are read before older ones.
    std::deque<int> pending_;
};

} // namespace

TelnetService::TelnetService(Server &server, std::string address, int port,
                             std::chrono::milliseconds idleTimeout)
    : server_(server), address_(std::move(address)), port_(port), idleTimeout_(idleTimeout) {}

TelnetService::~TelnetService() {
    stop();
}

bool TelnetService::start(std::string *error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Only a numeric IPv4 address is accepted; host names fail here.
    if (::inet_pton(AF_INET, address_.c_str(), &sa.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + address_;
        return false;
    }
    std::mt19937 random(std::random_device{}());
    // Port 0 asks for a random port in 20000..32699, trying up to 200 of them; a set port gets one
    // attempt.
    for (int attempt = 0; attempt < (port_ == 0 ? 200 : 1); ++attempt) {
        const int port = port_ != 0 ? port_ : 20000 + static_cast<int>(random() % 12700);
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 &&
            ::listen(fd, 16) == 0) {
            listenFd_ = fd;
            port_ = port;
            break;
        }
        ::close(fd);
    }
    if (listenFd_ < 0) {
        // errno here comes from the last failed bind or listen of the loop.
        if (error)
            *error = "cannot listen for terminals on " + address_ + ":" + std::to_string(port_) +
                     ": " + std::strerror(errno);
        return false;
    }
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void TelnetService::stop() {
    // Returns at once when the service never started or has already been stopped.
    if (listenFd_ < 0 && !acceptThread_.joinable()) return;
    stopping_ = true;
    // Shutting the listening socket makes a blocked accept4 return with an error, so acceptLoop
    // sees stopping_ and ends before the join.
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutting each client socket makes its recv return 0, which ends that session's reads and
        // so its serve(); the joins happen outside the lock because serve() takes mutex_ on its
        // way out.
        all = connections_;
        for (auto &c : all)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
    for (auto &c : all)
        if (c->thread.joinable()) c->thread.join();
}

// Returns copies, including records of connections that have already closed.
std::vector<TelnetSessionInfo> TelnetService::sessions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TelnetSessionInfo> out;
    for (const auto &c : connections_)
        out.push_back(c->info);
    return out;
}

void TelnetService::acceptLoop() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) break;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Other accept errors are retried after 50 ms instead of in a tight loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // The lock covers the joins, the push and the thread assignment, so stop() copying the
        // list under it sees each connection with its thread set.
        std::lock_guard<std::mutex> lock(mutex_);
        // Threads of finished connections are joined; their records stay.
        for (auto &c : connections_)
            if (c->done && c->thread.joinable()) c->thread.join();
        connections_.push_back(connection);
        connection->thread = std::thread([this, connection] { serve(connection); });
    }
}

namespace {

struct InquiryMatch {
    std::string ien;
    std::string zero; // ^DPT(ien,0)
};

// Patients whose name starts with the typed text (letters in either case).
std::vector<InquiryMatch> PatientsNamed(Globals &g, const std::string &typed) {
    std::string prefix;
    for (char ch : typed)
        prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::vector<InquiryMatch> out;
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    // The name typed whole is itself a match.
    std::string name = prefix;
    // Starts at the typed name itself when ^DPT("B",name) has entries, otherwise at the next name
    // after it: "doe" becomes "DOE", and with no "DOE" entry $O gives e.g. "DOE,JANE".
    if (g.order("DPT", {"B", name, ""}).empty()) name = g.order("DPT", {"B", name});
    // Walks the "B" names while they still begin with the prefix; collation order makes all such
    // names consecutive, so the first that doesn't ends the walk.
    for (; !name.empty() && name.compare(0, prefix.size(), prefix) == 0;
         name = g.order("DPT", {"B", name})) {
        // Each patient number filed under the name is taken with its zero node; the store's lock
        // is held for the whole walk so the cross-reference does not change between order() calls.
        for (std::string ien = g.order("DPT", {"B", name, ""}); !ien.empty();
             ien = g.order("DPT", {"B", name, ien}))
            out.push_back({ien, g.get("DPT", {ien, "0"})});
    }
    return out;
}

std::string SSNText(const std::string &ssn) {
    // Only a nine-character SSN is split, "123456789" giving "123-45-6789"; anything else is shown
    // as stored.
    if (ssn.size() != 9) return ssn;
    return ssn.substr(0, 3) + "-" + ssn.substr(3, 2) + "-" + ssn.substr(5);
}

// One screen of the patient's data: identity, chart numbers by division
// and the latest visits.
std::string PatientScreen(Globals &g, const InquiryMatch &p) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    auto divisionName = [&](const std::string &number) {
        // A division's name is piece 1 of ^DIC(4,number,0); when absent the number is shown as
        // "DIVISION number".
        const std::string name = Piece(g.get("DIC", {"4", number, "0"}), 1);
        return name.empty() ? "DIVISION " + number : name;
    };
    std::string text = Esc("[r") + Esc("[H") + Esc("[2J") + "Patient Inquiry\r\n\r\n";
    // Zero-node pieces used here: 1 name, 2 sex, 3 date of birth and 9 SSN.
    text += "Name: " + Padded(Piece(p.zero, 1), 34) + "Sex: " + Piece(p.zero, 2) + "\r\n";
    text += "Date of birth: " + Padded(DisplayDate(Piece(p.zero, 3)), 25) +
            "SSN: " + SSNText(Piece(p.zero, 9)) + "\r\n\r\nChart numbers\r\n";
    int charts = 0;
    // Canonical-number subscripts collate first, so the walk stops at the first non-numeric
    // subscript under 41; a row's piece 1 is the division and piece 2 the chart number, and rows
    // without a chart number are skipped.
    for (std::string i = g.order("KEMRAPAT", {p.ien, "41", "0"}); !i.empty() && IsCanonicalNumber(i);
         i = g.order("KEMRAPAT", {p.ien, "41", i})) {
        const std::string row = g.get("KEMRAPAT", {p.ien, "41", i, "0"});
        if (Piece(row, 2).empty()) continue;
        text += "  " + Padded(divisionName(Piece(row, 1)), 32) + Piece(row, 2) + "\r\n";
        ++charts;
    }
    if (charts == 0) text += "  (none)\r\n";
    std::vector<std::pair<std::string, std::string>> visits; // date, zero node
    // The visits come from the "C" cross-reference by patient; each visit's date is piece 1 of its
    // zero node.
    for (std::string v = g.order("KEMRAVSIT", {"C", p.ien, ""}); !v.empty();
         v = g.order("KEMRAVSIT", {"C", p.ien, v})) {
        const std::string zero = g.get("KEMRAVSIT", {v, "0"});
        visits.emplace_back(Piece(zero, 1), zero);
    }
    // Sorted newest first by numeric date value, of which at most five are shown.
    std::sort(visits.begin(), visits.end(), [](const auto &a, const auto &b) {
        return std::atof(a.first.c_str()) > std::atof(b.first.c_str());
    });
    text += "\r\nLatest visits\r\n";
    if (visits.empty()) text += "  (none)\r\n";
    for (size_t i = 0; i < visits.size() && i < 5; ++i) {
        const std::string &zero = visits[i].second;
        const std::string place = Piece(zero, 6);
        // Only the first seven characters, the day, are shown: "3240105.1430" is shown as
        // 01/05/2024; piece 6 names the division of the visit.
        text += "  " + Padded(DisplayDate(Piece(zero, 1).substr(0, 7)), 13) +
                (place.empty() ? std::string() : divisionName(place)) + "\r\n";
    }
    return text;
}

// "Patient Inquiry": a name prefix, a pick from several matches, then one
// screen of the patient. False when the terminal went away.
bool PatientInquiry(TerminalSession &s, Globals &g) {
    s.Send(Esc("[r") + Esc("[H") + Esc("[2J") + "Patient Inquiry\r\n\r\n");
    s.Send("Select PATIENT NAME: ");
    auto typed = s.ReadLine(true, 30);
    if (!typed) return false;
    s.Send("\r\n");
    // An empty name returns to the menu without searching.
    if (typed->empty()) return true;
    const std::vector<InquiryMatch> matches = PatientsNamed(g, *typed);
    const InquiryMatch *chosen = nullptr;
    if (matches.empty()) {
        s.Send("No patient's name starts with that.\r\n");
    } else if (matches.size() == 1) {
        chosen = &matches[0];
    } else {
        for (size_t i = 0; i < matches.size(); ++i) {
            std::string number = std::to_string(i + 1);
            if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
            s.Send(Padded(number + "  " + Piece(matches[i].zero, 1), 38) +
                   Padded(Piece(matches[i].zero, 2), 5) + DisplayDate(Piece(matches[i].zero, 3)) +
                   "\r\n");
        }
        s.Send("CHOOSE 1-" + std::to_string(matches.size()) + ": ");
        auto pick = s.ReadLine(true, 6);
        if (!pick) return false;
        s.Send("\r\n");
        // Only up to five digits are converted, so atol cannot overflow; an out-of-range number
        // gives "No such choice", and an empty answer shows nothing.
        const bool digits = !pick->empty() && std::all_of(pick->begin(), pick->end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        const long n = digits && pick->size() < 6 ? std::atol(pick->c_str()) : 0;
        if (n >= 1 && n <= static_cast<long>(matches.size()))
            chosen = &matches[static_cast<size_t>(n - 1)];
        else if (!pick->empty())
            s.Send("No such choice.\r\n");
    }
    if (chosen) s.Send(PatientScreen(g, *chosen));
    s.Send("\r\nPress RETURN to continue: ");
    for (;;) {
        const Input in = s.ReadInput(s.Idle());
        if (in.kind == Input::Closed) return false;
        if (in.kind == Input::Char && in.ch == '\r') return true;
    }
}

} // namespace

void TelnetService::serve(std::shared_ptr<Connection> connection) {
    TerminalSession s(connection->fd, idleTimeout_, mutex_, connection->info);
    server_.log("telnet: a terminal connected");
    s.Negotiate();
    int columns = 80, rows = 24;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sizes from the terminal are capped at 200 columns and 100 rows; without an answer the
        // menu assumes 80 x 24.
        if (connection->info.columns > 0) columns = std::min(connection->info.columns, 200);
        if (connection->info.rows > 0) rows = std::min(connection->info.rows, 100);
    }
    Globals &g = server_.globals();

    // Sign-on: the codes are never echoed nor logged.
    std::string duz;
    s.Send(Esc("[r") + Esc("[H") + Esc("[2J") + "Varnix stand-in terminal service\r\n\r\n");
    for (int attempt = 1; attempt <= kTries && duz.empty() && !s.Closed(); ++attempt) {
        s.Send("ACCESS CODE: ");
        auto access = s.ReadLine(false, 20);
        if (!access) break;
        s.Send("\r\nVERIFY CODE: ");
        auto verify = s.ReadLine(false, 20);
        if (!verify) break;
        s.Send("\r\n");
        // Codes are upper-cased and then scrambled; the lookup compares scrambled forms, under the
        // store's lock.
        for (auto *code : {&*access, &*verify})
            for (char &ch : *code)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        SignOnUser user;
        bool found = false;
        {
            std::lock_guard<std::recursive_mutex> lock(g.mutex());
            found = !access->empty() && !verify->empty() &&
                    FindUserByCodes(g, vantor::ScrambleCode(*access), vantor::ScrambleCode(*verify),
                                    &user);
        }
        // The plain codes are overwritten with spaces right after the lookup.
        access->assign(access->size(), ' ');
        verify->assign(verify->size(), ' ');
        if (!found) {
            s.Send("Not a valid ACCESS CODE/VERIFY CODE pair.\r\n\r\n");
        } else if (user.disabled) {
            s.Send("This user may not sign on.\r\n\r\n");
        } else if (user.verifyExpired) {
            // An expired verify code refuses sign-on here and counts as a used attempt.
            s.Send(
                "Your verify code has expired; change it when you sign on in the program.\r\n\r\n");
        } else {
            duz = user.duz;
        }
    }
    if (duz.empty()) {
        server_.log("telnet: sign-on refused");
        if (!s.Closed()) s.Send("Goodbye.\r\n");
        ::shutdown(connection->fd, SHUT_RDWR);
        ::close(connection->fd);
        std::lock_guard<std::mutex> lock(mutex_);
        connection->fd = -1;
        connection->info.closed = true;
        connection->done = true;
        return;
    }
    std::string userName, facility;
    {
        std::lock_guard<std::recursive_mutex> lock(g.mutex());
        userName = UserName(g, duz);
        const std::string division = UserDefaultDivision(g, duz);
        // facility stays empty when the user's default division is not among the user's divisions.
        for (const auto &[number, name] : UserDivisions(g, duz))
            if (number == division) facility = name;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connection->info.signedOnDuz = duz;
    }
    server_.log("telnet: user " + duz + " signed on");

    const std::vector<std::string> options = {"Patient List", "Terminal Check", "Patient Inquiry",
                                              "Halt"};
    // Halt is the last option, number 4; menu numbers run from 1 while option indexes run from 0.
    const int haltOption = static_cast<int>(options.size());
    const int boxTop = 3, boxLeft = 10, boxWidth = 30;
    auto drawOption = [&](int i, bool highlighted) {
        std::string text = " " + std::to_string(i + 1) + "  " + options[static_cast<size_t>(i)];
        // The highlighted option is drawn in reverse video (ESC[7m), and ESC[0m resets attributes
        // after each row.
        s.Send(At(boxTop + 1 + i, boxLeft + 1) + (highlighted ? Esc("[7m") : "") +
               Padded(text, boxWidth) + Esc("[0m"));
    };
    auto drawMenu = [&](int selected) {
        std::string title = " " + facility;
        const std::string right = userName + " ";
        // Facility goes left and user name right, with spaces between to fill the width: a
        // 5-character title and a 6-character right part on 80 columns get 69 spaces.
        if (title.size() + right.size() < static_cast<size_t>(columns))
            title += std::string(static_cast<size_t>(columns) - title.size() - right.size(), ' ');
        title = Padded(title + right, static_cast<size_t>(columns));
        s.Send(Esc("[r") + Esc("[H") + Esc("[2J") + At(1, 1) + Esc("[7m") + title + Esc("[0m"));
        // ESC(0 selects the line-drawing character set, in which l, k, m and j are corners, q a
        // horizontal and x a vertical line; ESC(B returns to ordinary text.
        s.Send(At(boxTop, boxLeft) + Esc("(0") + "l" + std::string(boxWidth, 'q') + "k" +
               Esc("(B"));
        for (int i = 0; i < static_cast<int>(options.size()); ++i) {
            s.Send(At(boxTop + 1 + i, boxLeft) + Esc("(0") + "x" + Esc("(B") +
                   At(boxTop + 1 + i, boxLeft + boxWidth + 1) + Esc("(0") + "x" + Esc("(B"));
            drawOption(i, i + 1 == selected);
        }
        const int bottom = boxTop + 1 + static_cast<int>(options.size());
        s.Send(At(bottom, boxLeft) + Esc("(0") + "m" + std::string(boxWidth, 'q') + "j" +
               Esc("(B"));
        // Notes scroll in a region of their own below the box.
        s.Send(Esc("[" + std::to_string(bottom + 2) + ";" + std::to_string(rows - 2) + "r") +
               At(bottom + 2, 1) + "Choose an option by its number, or with Up, Down and Enter.");
        // "Select option: " is 15 characters, so column 16 is where a typed digit is echoed and
        // where the cursor returns.
        s.Send(At(rows, 1) + "Select option: " + Esc("[K"));
    };
    auto waitForReturn = [&]() -> bool {
        s.Send("\r\nPress RETURN to continue: ");
        for (;;) {
            const Input in = s.ReadInput(s.Idle());
            if (in.kind == Input::Closed) return false;
            if (in.kind == Input::Char && in.ch == '\r') return true;
        }
    };

    int selected = 1;
    drawMenu(selected);
    std::string typed;
    for (;;) {
        const Input in = s.ReadInput(s.Idle());
        if (in.kind == Input::Closed) {
            if (!s.Closed()) s.Send("\r\nTimed out.\r\n");
            break;
        }
        int previous = selected;
        // Up and Down stop at the first and last options rather than wrapping.
        if (in.kind == Input::Up) selected = std::max(1, selected - 1);
        if (in.kind == Input::Down)
            selected = std::min(static_cast<int>(options.size()), selected + 1);
        if (in.kind == Input::Char && in.ch >= '1' &&
            in.ch <= '0' + static_cast<int>(options.size())) {
            selected = in.ch - '0';
            s.Send(At(rows, 16) + std::string(1, static_cast<char>(in.ch)) + Esc("[K"));
        }
        // Only the two rows whose highlight changed are redrawn, then the cursor goes back to the
        // prompt.
        if (selected != previous) {
            drawOption(previous - 1, false);
            drawOption(selected - 1, true);
            s.Send(At(rows, 16));
        }
        // Nothing runs until Enter; a digit only moves the highlight.
        if (!(in.kind == Input::Char && in.ch == '\r')) continue;

        if (selected == haltOption) {
            s.Send(Esc("[r") + At(rows, 1) + "\r\nGoodbye.\r\n");
            break;
        }
        if (selected == 3) {
            // Patient Inquiry waits for RETURN itself, so the menu is redrawn directly afterwards.
            if (!PatientInquiry(s, g)) break;
            selected = 1;
            drawMenu(selected);
            continue;
        }
        if (selected == 1) {
            s.Send(Esc("[r") + Esc("[H") + Esc("[2J") + "Patient List\r\n\r\n" +
                   Padded("  IEN  NAME", 38) + "SEX  DATE OF BIRTH\r\n");
            std::vector<std::string> lines;
            {
                std::lock_guard<std::recursive_mutex> lock(g.mutex());
                // Patient numbers are the canonical-number subscripts of ^DPT, which collate
                // before "B", so the walk ends at the first other subscript; the lines are built
                // under the store's lock and sent after it is released, so a slow terminal does
                // not hold the store.
                for (std::string ien = g.order("DPT", {""}); !ien.empty() && IsCanonicalNumber(ien);
                     ien = g.order("DPT", {ien})) {
                    const std::string zero = g.get("DPT", {ien, "0"});
                    std::string number = ien;
                    if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
                    lines.push_back(Padded(number + "  " + Piece(zero, 1), 38) +
                                    Padded(Piece(zero, 2), 5) + DisplayDate(Piece(zero, 3)));
                }
            }
            for (const std::string &line : lines)
                s.Send(line + "\r\n");
            s.Send(std::to_string(lines.size()) + " patients.\r\n");
        } else {
            // ESC[6n asks the terminal where the cursor is, having just moved it to row 5, column
            // 10.
            s.Send(Esc("[r") + Esc("[H") + Esc("[2J") + "Terminal Check" + At(5, 10) + Esc("[6n"));
            std::string position = s.ReadReply('R');
            // The reply "[5;10R" has lost its '[' in ReadReply, and dropping the final 'R' here
            // leaves "5;10".
            if (!position.empty() && position.back() == 'R') position.pop_back();
            // ESC[c asks for the device attributes, answered with a sequence ending in 'c'.
            s.Send(Esc("[c"));
            const std::string attributes = s.ReadReply('c');
            std::string type;
            int w = 0, h = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                type = connection->info.terminalType;
                w = connection->info.columns;
                h = connection->info.rows;
            }
            s.Send(At(7, 1) + "Cursor position reported: " + position + "\r\n" +
                   "Device attributes: " + attributes + "\r\n" +
                   "Window size: " + std::to_string(w) + " x " + std::to_string(h) + "\r\n" +
                   "Terminal type: " + (type.empty() ? "(none)" : type) + "\r\n" +
                   "Bold: " + Esc("[1m") + "bold text" + Esc("[0m") + "   Reverse: " + Esc("[7m") +
                   "reverse text" + Esc("[0m") + "\r\n" + Esc("[2X") +
                   "Text after an ignored sequence\r\n" +
                   "Progress 10%\rProgress 45%\rProgress 100%\r\n");
        }
        if (!waitForReturn()) break;
        selected = 1;
        drawMenu(selected);
    }
    server_.log("telnet: user " + duz + " left");
    ::shutdown(connection->fd, SHUT_RDWR);
    ::close(connection->fd);
    // As on refusal, the record is marked closed and done under the lock, so acceptLoop can join
    // this thread while sessions() still reports it.
    std::lock_guard<std::mutex> lock(mutex_);
    connection->fd = -1;
    connection->info.closed = true;
    connection->done = true;
}

} // namespace varnix
