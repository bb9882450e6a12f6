// The stand-in Varnix server: listener, call-back sessions, the registry of
// remote procedures and the test hooks.
//
// In-process use (tests):
//
//   varnix::ServerOptions o;
//   o.fixture = "demo";                      // or a folder path; or leave empty
//   o.dictionaryText = "...";                // extra .dd text, optional
//   o.globalsText = "^DPT(1,0)=\"DOE,JANE^F\"";  // extra .glo text, optional
//   o.siteText = "division 1 \"MAIN\"\n"
//                "user 1 \"DOE,JOHN\" access=AB12 verify=CD34!EF divisions=1 keys=ZORVANE";
//   varnix::Server server(o);
//   std::string err;
//   ASSERT_TRUE(server.start(&err)) << err;  // listens on 127.0.0.1, a free port
//   int port = server.port();
//   server.registerProcedure("ZOR ECHO", [](varnix::Session &s, const varnix::Request &r) {
//       return varnix::CountedReply({r.piece(2)});
//   });
//   ... run the client against 127.0.0.1:port ...
//   server.recorded("mail");                 // what procedures recorded
//   server.stop();                           // also done by the destructor
//
// The site statements (divisions, packages, users) are described in
// varnix/procedures/people.h; fixture = "demo" with fixtureDictionaryOnly
// takes the demo's dictionary without its data. varnix/server/raw_client.h
// is a plain-socket client for tests that check the wire byte by byte.
//
// A procedure handler returns the reply text without the end byte; the
// transport removes any NUL or byte 4 inside it (logging that) and appends
// byte 4. Use the reply helpers of varnix/server/reply.h so that the last
// record always ends with a separator.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "varnix/server/reply.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/telnet/telnet_service.h"

namespace varnix {

class Server;

// One request as it came off the wire: "NAME^piece2^piece3...".
struct Request {
    std::string text;                // the whole request text
    std::string name;                // piece 1
    std::vector<std::string> pieces; // all "^"-pieces, pieces[0] is the name

    // "^"-piece n counted from 1 (1 is the name); "" past the end.
    std::string piece(size_t n) const;
    size_t pieceCount() const { return pieces.size(); }
    static Request parse(const std::string &text);
};

// The message a first connection opens with: "TCPconnect^address^port^XX^uci"
// (the client's address, its call-back listener's port, the namespace).
struct ConnectMessage {
    std::string address;
    int port = 0;
    std::string uci;
    // False when the text is not such a message or names no usable port.
    static bool parse(const std::string &text, ConnectMessage &out);
};

// State of one client session (one call-back connection). Handlers of one
// session run on that session's thread only, so the fields need no lock.
struct Session {
    Server &server;
    int id = 0;
    std::string peerAddress; // address the client connected from
    std::string uci;         // namespace named in "TCPconnect"

    bool signedOn = false;
    std::string duz;              // signed-on user's number
    std::string duz2;             // current division's number
    std::string pendingChangeDuz; // user whose verify code expired, awaiting a change

    // Free per-session storage for procedure families (record-set walks...).
    std::map<std::string, std::any> data;

    explicit Session(Server &s) : server(s) {}

    Globals &globals();
    const Dictionary &dictionary();
    // The signed-on user holds the security key (programmers hold every key).
    bool hasKey(const std::string &key);
    // The signed-on user's access string holds "@".
    bool isProgrammer();
};

using Procedure = std::function<std::string(Session &, const Request &)>;

struct ProcedureOptions {
    bool beforeSignOn = false; // answered before sign-on (sign-on requests only)
    // The user must hold this key, else the error reply (for procedures a
    // test adds; the stand-in's own keys are in varnix/server/gates.h).
    std::string requiredKey;
    bool transaction = false;  // run inside one store transaction
};

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 0; // 0: a free port
    // Fixture: "demo" (the demo clinic), another name under the fixture
    // folder, or a folder path. Empty: only the shared dictionary.
    std::string fixture;
    std::string dictionaryText;         // more dictionary text (after the fixture's)
    std::string globalsText;            // more global data
    std::string siteText;               // more divisions, packages and users (*.site form)
    bool fixtureDictionaryOnly = false; // take only the fixture's dictionary
    // Database file; empty keeps the data in memory. A file that already
    // holds data is used as it is (the fixture is loaded only into an empty
    // database, so changes survive a restart).
    std::string dbPath;
    bool logToStderr = true;
    // Session timing: how long a first connection may take to send its
    // "TCPconnect" message, and the call-back connect's time limit.
    std::chrono::milliseconds handshakeTimeout{10000};
    std::chrono::milliseconds callbackTimeout{5000};
    // The terminal (telnet) service: -1 off, 0 a free port below 32768.
    // It listens on listenAddress; a terminal left idle this long is closed.
    int telnetPort = -1;
    std::chrono::milliseconds telnetIdleTimeout{600000};
    // Connections served at once (first connections waiting for their
    // "TCPconnect" included); one more is refused with an error reply on its
    // first connection and closed. A session that sends no request for
    // `idleTimeout` is closed (the client connects again when it next asks).
    int maxSessions = 100;
    std::chrono::milliseconds idleTimeout{std::chrono::hours(2)};
};

// Folder of a named fixture ("demo" -> .../varnix/fixtures/demo).
std::string FixturePath(const std::string &nameOrPath);

class Server {
public:
    explicit Server(ServerOptions options = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Loads the data and starts listening. False with a reason on failure.
    bool start(std::string *error = nullptr);
    int port() const { return port_; }
    const std::string &address() const { return options_.listenAddress; }
    // Closes the listener and every session, and waits for their threads.
    void stop();
    // The terminal service's port (0 when it is off), and what each of its
    // connections learned of its terminal.
    int telnetPort() const { return telnet_ ? telnet_->port() : 0; }
    std::vector<TelnetSessionInfo> telnetSessions() const;

    // Registers (or replaces) a remote procedure by its name.
    void registerProcedure(const std::string &name, Procedure handler,
                           ProcedureOptions options = {});
    // Takes the procedure away, so that a test can stand for a server that
    // does not offer it.
    void removeProcedure(const std::string &name);
    // The handler registered under the name (empty when there is none), so
    // a test can stand in front of it.
    Procedure procedure(const std::string &name) const;

    Globals &globals() { return *globals_; }
    Dictionary &dictionary() { return dictionary_; }

    // Things procedures record for tests to read ("mail", "bulletin" ...).
    void record(const std::string &kind, const std::string &text);
    std::vector<std::string> recorded(const std::string &kind) const;
    // Forgets what was recorded and logged, so that a run of many requests
    // against one server keeps nothing of each.
    void forgetRecords();

    // Server log lines (also written to stderr unless switched off).
    void log(const std::string &line);
    std::vector<std::string> logLines() const;

    // Test hooks, all off by default.
    void setReplyChunkSize(size_t bytes);            // send replies in pieces of N bytes (0: whole)
    void setReplyDelay(std::chrono::milliseconds d); // wait before every reply
    // Close the connection instead of replying to the next request; the
    // request is first run when `runItFirst` (a reply lost on the way back).
    void dropNextRequest(bool runItFirst = false);
    // The same for the n-th request from now (1 is the next), counting the
    // requests of every session; once.
    void dropRequestAt(int n, bool runItFirst = false);
    // The same for the next request named `name` (a procedure's name), from
    // now; once.
    void dropRequestNamed(const std::string &name, bool runItFirst = false);
    // Whether a drop asked for is still to come.
    bool dropPending() const { return dropAt_ > 0 || dropNamed_; }
    void setRefuseCallback(bool refuse); // never connect back
    // The server gone as a stopped process is gone, then back on the same
    // port and store: while away every session is closed and connections
    // are refused (the terminal service stays). goAway may be called from a
    // session's thread.
    void goAway();
    bool comeBack(std::string *error = nullptr);
    bool isAway() const { return away_; }
    // The drops asked for also take the server away (after the request ran,
    // when it is run first).
    void setAwayAtDrop(bool away) { awayAtDrop_ = away; }
    int sessionCount() const;            // sessions now open
    // Requests received by procedure name (dropped ones included), so tests
    // can tell whether a request was sent again.
    int requestCount(const std::string &name) const;
    // The names of the requests received since the last call, in order
    // (kept only while asked for, at most 10,000).
    void setRequestLog(bool on);
    std::vector<std::string> takeRequestLog();

    // Answers one request of a session (what the transport does per frame);
    // public so benchmarks and tests can reach the dispatch directly.
    std::string dispatch(Session &session, const std::string &requestText, bool count = true);

private:
    struct SessionSlot;
    void acceptLoop();
    void refuseConnection(int fd);
    void runConnection(std::shared_ptr<SessionSlot> slot);
    void serveSession(SessionSlot &slot, int fd, const std::string &uci);
    bool sendReply(int fd, const std::string &body);
    bool loadData(std::string *error);
    bool listenOn(int port, std::string *error);
    void countRequest(const std::string &name);

    ServerOptions options_;
    std::unique_ptr<Globals> globals_;
    Dictionary dictionary_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> nextSessionId_{1};

    mutable std::mutex sessionsMutex_;
    std::vector<std::shared_ptr<SessionSlot>> sessions_;

    struct Entry {
        Procedure handler;
        ProcedureOptions options;
    };
    mutable std::shared_mutex proceduresMutex_;
    std::map<std::string, Entry> procedures_;

    mutable std::mutex recordMutex_;
    std::map<std::string, std::vector<std::string>> records_;
    std::vector<std::string> logLines_;

    std::atomic<size_t> chunkSize_{0};
    std::atomic<long long> replyDelayMs_{0};
    std::atomic<int> dropAt_{0};   // requests left until the drop (0: none)
    std::atomic<int> dropMode_{0}; // 1 drop, 2 run then drop
    std::atomic<bool> dropNamed_{false}; // a drop by name is to come
    std::string dropName_;               // under recordMutex_
    // Whether the request named `name` is the one to drop (taking the drop).
    bool takeNamedDrop(const std::string &name);
    std::map<std::string, int> requestCounts_;
    bool requestLogOn_ = false; // under recordMutex_
    std::vector<std::string> requestLog_;
    std::atomic<bool> refuseCallback_{false};
    std::mutex awayMutex_;
    std::atomic<bool> away_{false};
    std::atomic<bool> awayAtDrop_{false};
    int reserveFd_ = -1; // holds the port while away
    std::unique_ptr<TelnetService> telnet_;
};

} // namespace varnix
