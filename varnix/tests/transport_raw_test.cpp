// The wire protocol of the stand-in server, byte for byte, against a client
// of plain sockets: call-back, framing, replies, the test hooks, and bad input
// that must end one session without harming the others.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/testing/pace.h"
#include "varnix/tests/signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace transport_raw_test_cases {

using namespace varnix;
using namespace varnix::testing;

// The reply's count is 2, then piece 2, then the length of the whole request text. For example,
// "ZZ ECHO^hello^" is 14 characters, so the reply is "2", "hello", "14", each followed by \x1e,
// and then \x04.
void registerEcho(Server &s) {
    // Echoes piece 2 and the request's length.
    s.registerProcedure("ZZ ECHO", [](Session &, const Request &r) {
        return CountedReply({r.piece(2), std::to_string(r.text.size())});
    });
}

// Asserts the exact sign-on reply: the name and DUZ 10, then division 1 EAST WING, then the end
// byte \x04.
void signedOn(RawClient &c, Server &s) {
    Connect(c, s);
    ASSERT_EQ(c.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
}

// A fresh session still signs on and gets answers: the server is serving.
void expectServing(Server &s) {
    RawClient c;
    signedOn(c, s);
    // "ZZ ECHO^still here" is 18 characters long, hence the "18".
    EXPECT_EQ(c.call("ZZ ECHO^still here"), "2\x1estill here\x1e"
                                            "18\x1e\x04");
}

// The session threads log on their own time.
bool waitForLog(Server &s, const std::string &part) {
    // Polls every 10 ms, up to Paced(300) times, which is about three seconds before pacing.
    for (int i = 0; i < zor::pace::Paced(300); ++i) {
        for (const auto &line : s.logLines())
            if (line.find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A full session on the wire: the call-back, a failed and then a good sign-on, two calls, and the
// goodbye.
TEST(TransportRaw, WholeExchangeByteForByte) {
    auto server = StartServer();
    registerEcho(*server);

    RawClient client;
    std::string err;
    ASSERT_TRUE(client.connect("127.0.0.1", server->port(), &err, "DEMO")) << err;
    EXPECT_EQ(client.callbackPeer(), "127.0.0.1");

    // A wrong verify code gets "0^^0^" and the connection stays open. The lower-case codes on the
    // next line then sign on, so the codes are matched regardless of case.
    EXPECT_EQ(client.signOn("ONE1234", "BAD!CODE1"), "0^^0^\x04");
    EXPECT_EQ(client.signOn("one1234", "one!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
    EXPECT_EQ(client.call("WEX CFAC^1"), "1\x1e\x04");
    EXPECT_EQ(client.call("ZZ ECHO^hello^"), "2\x1ehello\x1e"
                                             "14\x1e\x04");
    // Nothing follows the \x04 of the last reply, so no stray bytes are left in the stream.
    EXPECT_EQ(client.extraBytes(), "");
    // "#BYE#" gets no reply: the server closes the connection.
    ASSERT_TRUE(client.sendRequest("#BYE#"));
    EXPECT_TRUE(client.serverClosed());
}

TEST(TransportRaw, FramingUsesTwoLengthBytesLowByteFirst) {
    // 300 is 0x012C, so the low byte 0x2C comes first, then 0x01. "#BYE#" has length 5, which
    // gives "\x05\x00".
    EXPECT_EQ(RawClient::frame(std::string(300, 'x')).substr(0, 2), std::string("\x2c\x01", 2));
    EXPECT_EQ(RawClient::frame("#BYE#"), std::string("\x05\x00#BYE#", 7));

    auto server = StartServer();
    registerEcho(*server);
    RawClient client;
    signedOn(client, *server);
    // Each request is the 8 characters of "ZZ ECHO^" plus len-8 'a's, so its total length is len.
    // The values cross the one-byte boundary (255, 256) and reach the largest two-byte length,
    // 65535.
    for (size_t len : {size_t(255), size_t(256), size_t(300), size_t(65535)}) {
        std::string request = "ZZ ECHO^" + std::string(len - 8, 'a');
        std::string reply = client.call(request);
        EXPECT_EQ(reply,
                  "2\x1e" + std::string(len - 8, 'a') + "\x1e" + std::to_string(len) + "\x1e\x04")
            << len;
    }
    // Two requests in one write are answered one after the other.
    ASSERT_TRUE(client.sendRaw(RawClient::frame("ZZ ECHO^a") + RawClient::frame("ZZ ECHO^b")));
    std::string first, second;
    // Both replies may come in one read. extraBytes then holds the second one, and reading again
    // would wait for a reply that never comes.
    ASSERT_TRUE(client.readReply(&first));
    std::string rest = client.extraBytes();
    if (rest.empty())
        ASSERT_TRUE(client.readReply(&second));
    else
        second = rest;
    EXPECT_EQ(first, "2\x1e"
                     "a\x1e"
                     "9\x1e\x04");
    EXPECT_EQ(second, "2\x1e"
                      "b\x1e"
                      "9\x1e\x04");
}

TEST(TransportRaw, ErrorRepliesForUnknownOrMalformedRequests) {
    auto server = StartServer();
    registerEcho(*server);
    // A std::exception's what() text is put into the \x18-framed error. The int thrown below has
    // no text, so its error names only the procedure.
    server->registerProcedure("ZZ THROWS", [](Session &, const Request &) -> std::string {
        throw std::runtime_error("no such node");
    });
    server->registerProcedure("ZZ THROWS INT",
                              [](Session &, const Request &) -> std::string { throw 42; });
    server->registerProcedure("ZZ DIRTY", [](Session &, const Request &) {
        // The five bytes are 'a', NUL, 'b', \x04 and 'c'. The case below expects "abc", so NUL and
        // \x04 are removed from the reply.
        return CountedReply({std::string("a\0b\x04"
                                         "c",
                                         5)});
    });
    RawClient client;
    Connect(client, *server);
    // Before sign-on, every request gets this same reply, whether its procedure is registered,
    // unknown or empty.
    const std::string notSignedOn =
        "-1\x1eNot signed on: only the sign-on requests are answered before sign-on.\x1e\x04";
    EXPECT_EQ(client.call("ZZ ECHO^x"), notSignedOn);
    EXPECT_EQ(client.call("NO SUCH THING^"), notSignedOn);
    EXPECT_EQ(client.call(""), notSignedOn);
    ASSERT_EQ(client.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");

    struct Case {
        std::string request, reply;
    } cases[] = {
        {"NO SUCH THING^1^2",
         "-1\x1eRemote procedure \"NO SUCH THING\" doesn't exist on the server.\x1e\x04"},
        {"", "-1\x1eRemote procedure \"\" doesn't exist on the server.\x1e\x04"},
        {"zz echo^x", "-1\x1eRemote procedure \"zz echo\" doesn't exist on the server.\x1e\x04"},
        {"ZZ THROWS^", "\x18Server error in ZZ THROWS: no such node\x18\x04"},
        {"ZZ THROWS INT^", "\x18Server error in ZZ THROWS INT\x18\x04"},
        // NUL and end bytes never reach the wire inside a reply.
        {"ZZ DIRTY^", "1\x1e"
                      "abc\x1e\x04"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(client.call(c.request), c.reply) << c.request;
    // The errors above leave the session usable: a normal call still succeeds after them.
    EXPECT_EQ(client.call("ZZ ECHO^fine"), "2\x1e"
                                           "fine\x1e"
                                           "12\x1e\x04");
}

TEST(TransportRaw, ReplyInChunksArrivesWholeAndDelayed) {
    auto server = StartServer();
    registerEcho(*server);
    RawClient client;
    signedOn(client, *server);
    // Replies are written in pieces of 7 bytes. The full reply is 52 bytes, so it takes several
    // writes.
    server->setReplyChunkSize(7);
    EXPECT_EQ(client.call("ZZ ECHO^" + std::string(40, 'z')), "2\x1e" + std::string(40, 'z') +
                                                                  "\x1e"
                                                                  "48\x1e\x04");
    EXPECT_GT(client.lastReplyReads(), 1); // came in pieces (a slow reader may join some)
    // The chunk size is reset to 0 before the delay check that follows.
    server->setReplyChunkSize(0);

    server->setReplyDelay(std::chrono::milliseconds(300));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client.call("ZZ ECHO^slow"), "2\x1eslow\x1e"
                                           "12\x1e\x04");
    // 290 rather than 300 leaves room for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(290));
}

TEST(TransportRaw, DropHookClosesInsteadOfReplyingOnce) {
    auto server = StartServer();
    registerEcho(*server);
    RawClient client;
    signedOn(client, *server);
    // The next request is counted but gets no reply: the connection is closed and the client
    // receives zero bytes.
    server->dropNextRequest();
    ASSERT_TRUE(client.sendRequest("ZZ ECHO^lost"));
    std::string received;
    EXPECT_TRUE(RawClient::waitForClose(client.fd(), 3000, &received));
    EXPECT_EQ(received, "");
    // The dropped request is still counted in requestCount, so the count is 1 here and 2 after the
    // fresh session's call.
    EXPECT_EQ(server->requestCount("ZZ ECHO"), 1);
    // Only one request is dropped; a new connection is served.
    expectServing(*server);
    EXPECT_EQ(server->requestCount("ZZ ECHO"), 2);
}

TEST(TransportRaw, DropHookCanRunTheRequestBeforeClosing) {
    auto server = StartServer();
    std::atomic<int> runs{0};
    server->registerProcedure("ZZ COUNT", [&runs](Session &, const Request &) {
        ++runs;
        return CountedReply({std::to_string(runs.load())});
    });
    RawClient client;
    signedOn(client, *server);
    // Without running it: the request never reached the procedure.
    server->dropNextRequest();
    ASSERT_TRUE(client.sendRequest("ZZ COUNT^"));
    EXPECT_TRUE(client.serverClosed(3000));
    EXPECT_EQ(runs, 0);
    // Run first: the work is done, only the reply is lost.
    RawClient second;
    signedOn(second, *server);
    // With true, the procedure runs first and then the connection closes: runs becomes 1, and
    // requestCount counts both requests.
    server->dropNextRequest(true);
    ASSERT_TRUE(second.sendRequest("ZZ COUNT^"));
    EXPECT_TRUE(second.serverClosed(3000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(server->requestCount("ZZ COUNT"), 2);
}

// A server gone away, as a stopped process: the open session is closed and
// new connections are refused; back, it listens on the same port with the
// same store. A drop can take it away with it, after the request ran.
TEST(TransportRaw, AwayClosesAndRefusesAndComesBackOnTheSamePortAndStore) {
    auto server = StartServer();
    registerEcho(*server);
    std::atomic<int> runs{0};
    // Writes the run count to ^ZZ("RUNS") so that, after comeBack, the test can tell whether the
    // store kept this work.
    server->registerProcedure("ZZ COUNT", [&runs](Session &s, const Request &) {
        ++runs;
        s.server.globals().set("ZZ", {"RUNS"}, std::to_string(runs.load()));
        return CountedReply({std::to_string(runs.load())});
    });
    const int port = server->port();
    RawClient open;
    signedOn(open, *server);
    // The drop below runs the procedure and then takes the whole server away, not just this
    // connection.
    server->setAwayAtDrop(true);
    server->dropNextRequest(true);
    ASSERT_TRUE(open.sendRequest("ZZ COUNT^"));
    EXPECT_TRUE(open.serverClosed(3000));
    EXPECT_TRUE(server->isAway());
    // While away, the port takes no connection, so openFirst returns a negative value.
    const int refused = RawClient::openFirst("127.0.0.1", port);
    EXPECT_LT(refused, 0) << "a connection was taken while away";
    if (refused >= 0) RawClient::closeFd(refused);

    server->setAwayAtDrop(false);
    std::string err;
    ASSERT_TRUE(server->comeBack(&err)) << err;
    EXPECT_FALSE(server->isAway());
    EXPECT_EQ(server->port(), port);
    // The value written by the request that ran just before the server went away is still in the
    // store.
    EXPECT_EQ(server->globals().get("ZZ", {"RUNS"}), "1");
    expectServing(*server);
}

TEST(TransportRaw, RefusedCallBackClosesTheFirstConnection) {
    auto server = StartServer();
    registerEcho(*server);
    // With call-backs refused, the client's connect fails; the server is then set back and still
    // serves new sessions.
    server->setRefuseCallback(true);
    RawClient client;
    std::string err;
    EXPECT_FALSE(client.connect("127.0.0.1", server->port(), &err, "", "", 500));
    server->setRefuseCallback(false);
    expectServing(*server);
}

TEST(TransportRaw, CallBackGoesOnlyToTheConnectingHost) {
    auto server = StartServer();
    registerEcho(*server);
    RawClient client;
    std::string err;
    // The message names another host; the call-back still comes to us.
    ASSERT_TRUE(client.connect("127.0.0.1", server->port(), &err, "", "10.9.8.7")) << err;
    EXPECT_EQ(client.callbackPeer(), "127.0.0.1");
    bool logged = false;
    for (const auto &l : server->logLines())
        logged = logged ||
                 l.find("TCPconnect names 10.9.8.7, calling back 127.0.0.1") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(TransportRaw, BadFirstConnectionsEndOnlyThemselves) {
    ServerOptions o = TestSiteOptions();
    // A first connection that stops short is given up after this long.
    o.handshakeTimeout = std::chrono::milliseconds(300);
    auto server = StartServer(o);
    registerEcho(*server);
    // A session that is open all along keeps working.
    RawClient bystander;
    signedOn(bystander, *server);

    // One length byte, then the text. Every message here is shorter than 256 bytes, so a single
    // byte can hold its length.
    auto msg = [](const std::string &text) {
        return std::string(1, static_cast<char>(text.size())) + text;
    };
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"not TCPconnect", msg("HELLO^127.0.0.1^1234^XX^")},
        {"port not a number", msg("TCPconnect^127.0.0.1^abc^XX^")},
        {"port out of range", msg("TCPconnect^127.0.0.1^70000^XX^")},
        {"port zero", msg("TCPconnect^127.0.0.1^0^XX^")},
        {"too few pieces", msg("TCPconnect^127.0.0.1")},
        {"zero length", std::string(1, '\0')},
        {"shorter than its length", std::string(1, '\x40') + "TCPconnect^"},
        {"nobody listens at the port", msg("TCPconnect^127.0.0.1^1^XX^")},
        {"binary garbage, then silence", std::string("\xff\x01\x02\x03\x00\x1e\x04", 7)},
        {"nothing at all", ""},
    };
    for (const auto &c : cases) {
        int fd = RawClient::openFirst("127.0.0.1", server->port());
        ASSERT_GE(fd, 0);
        RawClient::sendBytes(fd, c.bytes);
        // The length byte promises 0x40 = 64 bytes and 11 come. Closing the write half lets the
        // server see the end of input instead of waiting out the timeout.
        if (std::string(c.name) == "shorter than its length") ::shutdown(fd, SHUT_WR);
        std::string received;
        // Every bad first connection is closed without a single byte sent back.
        EXPECT_TRUE(RawClient::waitForClose(fd, 3000, &received)) << c.name;
        EXPECT_EQ(received, "") << c.name;
        RawClient::closeFd(fd);
    }
    EXPECT_EQ(bystander.call("ZZ ECHO^ok"), "2\x1eok\x1e"
                                            "10\x1e\x04");
    expectServing(*server);
}

TEST(TransportRaw, BadSessionsEndWithoutHarmingOthers) {
    auto server = StartServer();
    registerEcho(*server);
    RawClient bystander;
    signedOn(bystander, *server);

    // Frame longer than its bytes, then the client closes.
    {
        RawClient c;
        signedOn(c, *server);
        // The frame promises 0x64 = 100 bytes but carries 13, which matches the "13 of 100" log
        // line checked at the end.
        ASSERT_TRUE(c.sendRaw(std::string("\x64\x00", 2) + "ZZ ECHO^short"));
        c.close();
    }
    // Closed in the middle of the two length bytes.
    {
        RawClient c;
        Connect(c, *server);
        // One length byte, and then the client closes before sending the second.
        ASSERT_TRUE(c.sendRaw(std::string(1, '\x05')));
        c.close();
    }
    // Garbage frames: each gets the error reply, the session goes on.
    {
        RawClient c;
        Connect(c, *server);
        std::string garbage = "\x01\xff\x1e\x04^^^\x18";
        // The garbage is framed by call and answered with an error reply, both before and after
        // sign-on, and the session carries on.
        EXPECT_EQ(c.call(garbage).substr(0, 3), "-1\x1e");
        ASSERT_EQ(c.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
        EXPECT_EQ(c.call(garbage).substr(0, 3), "-1\x1e");
        EXPECT_EQ(c.call("ZZ ECHO^after"), "2\x1e"
                                           "after\x1e"
                                           "13\x1e\x04");
    }
    EXPECT_EQ(bystander.call("ZZ ECHO^ok"), "2\x1eok\x1e"
                                            "10\x1e\x04");
    // The log line comes from the session thread on its own time, so it is polled for rather than
    // read once.
    EXPECT_TRUE(waitForLog(*server, "connection closed after 13 of 100 request bytes"));
}

TEST(TransportRaw, SessionsRunSideBySideWithTheirOwnState) {
    auto server = StartServer();
    server->registerProcedure("ZZ WHO", [](Session &s, const Request &r) {
        // Each reply carries that session's own duz, duz2 and request piece, so any mixing of
        // state between sessions shows up as a mismatch.
        return CountedReply({s.duz + "^" + s.duz2 + "^" + r.piece(2)});
    });
    struct User {
        const char *access, *verify, *duz, *div;
    } users[] = {{"ONE1234", "ONE!5678", "10", "1"},
                 {"TWO1234", "TWO!5678", "11", "2"},
                 {"ROOT1234", "ROOT!5678", "14", "1"},
                 {"NODIV123", "NODIV!456", "15", ""}};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Eight threads share four users, two per user. The user with no division expects an empty
    // division piece.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const User &u = users[t % 4];
            RawClient c;
            std::string err;
            if (!c.connect("127.0.0.1", server->port(), &err) ||
                c.signOn(u.access, u.verify).substr(0, 1) == "0") {
                ++failures;
                return;
            }
            for (int i = 0; i < 200; ++i) {
                // Each value t*1000+i is unique across all threads, so a reply that reached the
                // wrong session could not match.
                std::string want = std::string("1\x1e") + u.duz + "^" + u.div + "^" +
                                   std::to_string(t * 1000 + i) + "\x1e\x04";
                if (c.call("ZZ WHO^" + std::to_string(t * 1000 + i)) != want) ++failures;
            }
            // Ends the session with "#BYE#"; the reply to it is not checked.
            c.call("#BYE#", 200);
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
}

TEST(TransportRaw, TransactionRollsBackAFailedProcedure) {
    auto server = StartServer();
    ProcedureOptions tx;
    tx.transaction = true;
    // With transaction set, the node a procedure sets is kept only if the procedure returns a
    // normal reply.
    server->registerProcedure(
        "ZZ FILE",
        [](Session &s, const Request &r) {
            s.globals().set("ZZT", {r.piece(2)}, "filed");
            if (r.piece(3) == "fail") return ErrorReply("refused");
            if (r.piece(3) == "throw") throw std::runtime_error("broken");
            return CountedReply({"ok"});
        },
        tx);
    RawClient c;
    signedOn(c, *server);
    EXPECT_EQ(c.call("ZZ FILE^1^ok"), "1\x1eok\x1e\x04");
    EXPECT_EQ(c.call("ZZ FILE^2^fail"), "-1\x1erefused\x1e\x04");
    EXPECT_EQ(c.call("ZZ FILE^3^throw"), "\x18Server error in ZZ FILE: broken\x18\x04");
    // Only request 1's node is kept. The error reply and the throw both undo their nodes, so data
    // reports 0 for nodes 2 and 3.
    EXPECT_EQ(server->globals().get("ZZT", {"1"}), "filed");
    EXPECT_EQ(server->globals().data("ZZT", {"2"}), 0);
    EXPECT_EQ(server->globals().data("ZZT", {"3"}), 0);
}

TEST(TransportRaw, StopEndsOpenSessionsPromptly) {
    auto server = StartServer();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        Connect(*clients.back(), *server);
    }
    // One more first connection that never sends its message.
    int idle = RawClient::openFirst("127.0.0.1", server->port());
    auto t0 = std::chrono::steady_clock::now();
    server->stop();
    // The time is measured around stop alone and, like the other waits here, scaled by Paced.
    EXPECT_LT(std::chrono::steady_clock::now() - t0,
              zor::pace::Paced(std::chrono::milliseconds(2000)));
    for (auto &c : clients)
        EXPECT_TRUE(c->serverClosed());
    RawClient::closeFd(idle);
}

} // namespace transport_raw_test_cases
