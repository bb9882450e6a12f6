// The connection at the byte level: frames, the "TCPconnect" message, reply
// assembly, server-text options, and a real Server against a raw peer.
#include "connection_peer.h"

#include "platform/registry/registry.h"
#include "platform/testing/robot.h"
#include "vantor/scrambler.h"
#include "vantor/server.h"
#include "vantor/testsupport.h"
#include "vantor/wire.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QTimer>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace vantor;
using vantor::connection_peer::Call;
using vantor::connection_peer::Peer;

namespace {

// Builds a string from byte values so that length prefixes can be written as numbers. Values above
// 127 keep their bit pattern in the char.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(WireFrame, LengthGoesLowByteFirst) {
    std::string text300(300, 'x');
    // 300 = 1 * 256 + 44, so the two-byte length goes out as 44 and then 1, low byte first.
    EXPECT_EQ(FrameRequest(text300), Bytes({44, 1}) + text300);
    EXPECT_EQ(FrameRequest("HELLO"), Bytes({5, 0}) + "HELLO");
    EXPECT_EQ(FrameRequest(""), Bytes({0, 0}));
    std::string longest(65535, 'y');
    // 65535 is the largest length two bytes can carry, so both bytes are 255.
    EXPECT_EQ(FrameRequest(longest).substr(0, 2), Bytes({255, 255}));
    // One byte more cannot be framed: nothing rather than a wrong length.
    EXPECT_EQ(FrameRequest(std::string(65536, 'z')), "");
}

TEST(WireFrame, ConnectMessage) {
    std::string text = "TCPconnect^10.1.2.3^1050^XX^";
    // The connect message carries a single length byte; this text is 28 bytes, and 31 once "TST"
    // is appended.
    ASSERT_EQ(text.size(), 28u);
    EXPECT_EQ(ConnectMessage("10.1.2.3", 1050, ""), Bytes({28}) + text);
    EXPECT_EQ(ConnectMessage("10.1.2.3", 1050, "TST"), Bytes({31}) + text + "TST");
    // A 300-character UCI makes the text longer than one length byte can state, so nothing is
    // produced.
    EXPECT_EQ(ConnectMessage("10.1.2.3", 1050, std::string(300, 'U')), "");
}

TEST(WireReply, ChunksAreJoinedWithoutTheirNuls) {
    struct Case {
        std::vector<std::string> chunks;
        std::string want;
        bool complete;
    };
    // The cases show the rules. NULs opening a chunk are skipped, and a NUL after text ends that
    // chunk. The reply is complete once an end byte \x04 has been kept, even with text after it.
    const Case cases[] = {
        {{"AB", "CD\x04"}, "ABCD\x04", true},
        {{std::string("\0\0AB", 4), std::string("\0CD\x04", 4)}, "ABCD\x04", true},
        // Text after a NUL inside a chunk is dropped with the NUL.
        {{std::string("AB\0XY", 5), "C\x04"}, "ABC\x04", true},
        {{"AB\x04" "CD"}, "AB\x04" "CD", true},
        {{"\x04"}, "\x04", true},
        {{std::string("\0\0", 2)}, "", false},
        {{"AB"}, "AB", false},
        // An end byte behind a NUL is dropped with it.
        {{std::string("AB\0\x04", 4)}, "AB", false},
    };
    for (const Case &c : cases) {
        ReplyAssembler reply;
        // Each chunk is passed with its size, so embedded NULs reach Add instead of ending the
        // string.
        for (const std::string &chunk : c.chunks) reply.Add(chunk.data(), chunk.size());
        EXPECT_EQ(reply.Text(), c.want);
        EXPECT_EQ(reply.Complete(), c.complete) << c.want;
    }
}

// One assembler serves reply after reply in the room of the largest: each
// reply comes out whole and alone.
TEST(WireReply, EachReplyComesOutAloneFromTheRoomOfTheLast) {
    ReplyAssembler reply;
    const std::string large = std::string(300000, 'x') + "\x04";
    // The large reply is fed in slices of at most 255 bytes, the same size ChunkReader hands out
    // below.
    for (size_t at = 0; at < large.size(); at += 255)
        reply.Add(large.data() + at, std::min<size_t>(255, large.size() - at));
    // The out string is preset so the check proves CopyOut replaces its contents rather than
    // appending.
    std::string out = "held before";
    reply.CopyOut(out);
    EXPECT_EQ(out, large);
    // After CopyOut the assembler is empty and not complete, ready for the next reply.
    EXPECT_FALSE(reply.Complete());
    EXPECT_EQ(reply.Text(), "");
    reply.Add("AB", 2);
    EXPECT_FALSE(reply.Complete());
    reply.Add("\x04", 1);
    reply.CopyOut(out);
    EXPECT_EQ(out, "AB\x04");
    // A reply too large to keep room for leaves none behind.
    const std::string huge(ReplyAssembler::kKeptRoom + 1, 'y');
    reply.Add(huge.data(), huge.size());
    reply.CopyOut(out);
    EXPECT_EQ(out.size(), huge.size());
    EXPECT_EQ(reply.Text().capacity() <= ReplyAssembler::kKeptRoom, true);
}

TEST(WireReply, ChunksOf255ComeFromOneReceivedBlock) {
    // What the socket delivers per receive call: 600 bytes, then 10, then
    // the connection closes; an error number after that.
    std::vector<std::string> arrivals = {std::string(600, 'a'), std::string(10, 'b'), ""};
    int calls = 0;
    long error = 0;
    // This fake receive takes the next arrival. An empty arrival reports zero bytes, which the
    // loop treats as a closed connection, and a nonzero `error` is returned before anything is
    // taken.
    auto receive = [&](char *block, size_t capacity, size_t &got) -> long {
        ++calls;
        got = 0;
        if (error) return error;
        std::string next = arrivals.front();
        arrivals.erase(arrivals.begin());
        // Every receive asks for a whole block, not for the 255 bytes the caller wants.
        EXPECT_EQ(capacity, ChunkReader::kBlockSize);
        std::copy(next.begin(), next.end(), block);
        got = next.size();
        return 0;
    };
    ChunkReader reader;
    char buffer[256];
    std::vector<size_t> sizes;
    for (;;) {
        size_t received = 0;
        // Read hands out at most 255 bytes per call, drawn from the block it holds, and receives a
        // new block only once the held bytes are gone.
        ASSERT_EQ(reader.Read(receive, buffer, 255, received), 0);
        if (received == 0) break;
        sizes.push_back(received);
    }
    // 600 bytes split into 255 + 255 + 90 (600 - 510), then the 10-byte block whole.
    EXPECT_EQ(sizes, (std::vector<size_t>{255, 255, 90, 10}));
    EXPECT_EQ(calls, 3); // one receive per block, not per chunk
    error = 10054;
    // `received` is preset to 7 so the check shows Read sets it to zero when it returns an error.
    size_t received = 7;
    EXPECT_EQ(reader.Read(receive, buffer, 255, received), 10054);
    EXPECT_EQ(received, 0u);

    // Bytes held from a connection that is gone are not read from the next.
    error = 0;
    arrivals = {std::string(300, 'c'), std::string(5, 'd')};
    ASSERT_EQ(reader.Read(receive, buffer, 255, received), 0);
    // The 300-byte block gave 255 bytes, so 300 - 255 = 45 bytes are still held.
    EXPECT_EQ(reader.Held(), 45u);
    // Clear drops the 45 held bytes, so the next Read starts from the new block of five 'd's.
    reader.Clear();
    ASSERT_EQ(reader.Read(receive, buffer, 255, received), 0);
    EXPECT_EQ(std::string(buffer, received), "ddddd");
}

TEST(WireServerText, OptionsAfterABlank) {
    struct Case {
        const char *text;
        int port; // -1: not given
        const char *uci; // nullptr: not given
        const char *host;
    };
    // Options follow the first blank. Keys match in any case, and the UCI is uppercased. NAMESPACE
    // wins over UCI in either order. A port that is not a number or overflows is present as 0.
    // Quotes around an option are removed. The host is the text before the blank.
    const Case cases[] = {
        {"10.0.0.5 PORT=9300 UCI=TST", 9300, "TST", "10.0.0.5"},
        {"10.0.0.5 port=9300 uci=tst", 9300, "TST", "10.0.0.5"},
        {"server.example UCI=TST PORT=9300", 9300, "TST", "server.example"},
        {"host NAMESPACE=ABC UCI=TST", -1, "ABC", "host"},
        {"host UCI=TST NAMESPACE=ABC", -1, "ABC", "host"},
        {"host PORT=abc", 0, nullptr, "host"},
        {"host PORT=99999999999", 0, nullptr, "host"},
        {"host \"PORT=8100\"", 8100, nullptr, "host"},
        {"host", -1, nullptr, "host"},
    };
    for (const Case &c : cases) {
        ServerOptions o = ParseServerOptions(c.text);
        EXPECT_EQ(o.port.value_or(-1), c.port) << c.text;
        EXPECT_EQ(o.uci.has_value(), c.uci != nullptr) << c.text;
        if (c.uci && o.uci) {
            EXPECT_EQ(*o.uci, c.uci) << c.text;
        }
        EXPECT_EQ(ServerHost(c.text), c.host);
    }
    // Without a blank there are no options, whatever the text holds.
    EXPECT_FALSE(ParseServerOptions("PORT=9300").port.has_value());
}

TEST(WireCallback, OnlyTheServerMayCallBack) {
    struct Case {
        const char *peer, *server, *firstLocal, *local;
        bool allowed;
    };
    // The fields are peer, server, first local address and local address. A call-back is allowed
    // from the server's own address. When the server is this host, it is allowed from either of
    // the host's addresses. A foreign peer, the host's own address facing a remote server, and
    // empty text are all refused.
    const Case cases[] = {
        {"10.0.0.9", "10.0.0.9", "10.0.0.2", "10.0.0.2", true},
        {"10.0.0.66", "10.0.0.9", "10.0.0.2", "10.0.0.2", false},
        {"127.0.0.1", "10.0.0.9", "10.0.0.2", "10.0.0.2", false},
        {"10.0.0.2", "10.0.0.9", "10.0.0.2", "10.0.0.2", false},
        // A server on this host may answer from any of the host's addresses.
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1", true},
        {"10.0.0.2", "127.0.0.1", "127.0.0.1", "10.0.0.2", true},
        {"127.0.0.1", "10.0.0.2", "10.0.0.2", "127.0.0.1", true},
        {"10.0.0.66", "127.0.0.1", "127.0.0.1", "10.0.0.2", false},
        {"", "", "", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CallbackPeerAllowed(c.peer, c.server, c.firstLocal, c.local), c.allowed)
            << c.peer << " for " << c.server;
}

TEST(WireSocketErrors, Texts) {
    // Known socket error numbers map to fixed texts. Negative or unlisted numbers fall back to the
    // same unknown text.
    EXPECT_EQ(SocketErrorText(10061), "Connection refused");
    EXPECT_EQ(SocketErrorText(11001), "Host not found");
    EXPECT_EQ(SocketErrorText(1000), "Connection Not Authenticated");
    EXPECT_EQ(SocketErrorText(-1), "Unknown Socket Error.");
    EXPECT_EQ(SocketErrorText(12345), "Unknown Socket Error.");
}

// ---- a real Server against a raw peer ------------------------------------

class WireRawPeerTest : public ::testing::Test {
protected:
    // The "Software" key is deleted so each test starts with no stored connection record or server
    // list.
    void SetUp() override {
        zor::registry::DeleteKey(zor::registry::Hive::CurrentUser, "Software");
        // These shorten the wait before each reply. The last two tests show that ResetWaits brings
        // back the full wait, with at least 1000 pump passes and at least 100 ms.
        testsupport::SetReplyWait(0);
        testsupport::SetPumpUntilIdle(true);
        testsupport::SetCallbackWait(5000);
        // Expected message boxes set by a test are cleared here and checked at TearDown.
        zor::robot::Robot::Get().Reset();
    }
    void TearDown() override {
        testsupport::ResetWaits();
        zor::robot::Robot::Get().CheckAllUsed();
    }

    // A server object pointed at the peer with codes already given, so
    // no dialog shows.
    std::unique_ptr<Server> MakeServer(Peer &peer) {
        auto server = std::make_unique<Server>();
        server->put_Server("127.0.0.1");
        server->put_ServerPort(peer.Port());
        // The codes are given in lower case; the sign-on test shows they are sent uppercased and
        // scrambled.
        server->put_AccessCode("doe1234");
        server->put_VerifyCode("secret.99");
        return server;
    }

    // Connect reports success as -1 in its out-parameter.
    static bool Connect(Server &server) {
        int16_t ok = 0;
        server.Connect(ok);
        return ok == -1;
    }
    static std::string Execute(Server &server, const std::string &request) {
        std::string reply;
        server.Execute(request, reply);
        return reply;
    }
    // Reading LastError empties it, as the never-calls-back test shows, so each test reads it at
    // most once per check.
    static std::string LastError(Server &server) {
        std::string text;
        server.get_LastError(text);
        return text;
    }
};

TEST_F(WireRawPeerTest, SignOnSendsScrambledCapitalsAndTheDivision) {
    Peer peer;
    std::vector<std::string> seen;
    std::mutex m;
    // The handler runs on the peer's own thread. `seen` is written under the mutex and read only
    // after peer.Join.
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn();
        std::lock_guard<std::mutex> lock(m);
        seen = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    std::string local, name, duz, duz2, facility;
    // The local address is the one the client chose for itself. The expected sign-on request and
    // connect message are built from it.
    server->get_LocalAddress(local);
    server->get_UserName(name);
    server->get_DUZ(duz);
    server->get_DUZ2(duz2);
    server->get_Facility(facility);
    // These values come from the reply the peer's AcceptSignOn sends.
    EXPECT_EQ(name, "DOE,JANE");
    EXPECT_EQ(duz, "42");
    EXPECT_EQ(duz2, "500");
    EXPECT_EQ(facility, "MAIN CLINIC");
    int16_t open = 0;
    server->get_IsOpen(open);
    EXPECT_EQ(open, -1);
    int32_t connectedPort = 0;
    server->get_ConnectedPort(connectedPort);
    EXPECT_GT(connectedPort, 0);

    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    ASSERT_EQ(seen.size(), 2u);
    // The sign-on request carries the scrambled uppercase access and verify codes, then the local
    // address, then two empty fields.
    EXPECT_EQ(seen[0], "WEX AVLOGON^" + ScrambleCode("DOE1234") + "^" + ScrambleCode("SECRET.99") +
                           "^" + local + "^^");
    // The division from the sign-on reply, 500, is chosen with a CFAC request.
    EXPECT_EQ(seen[1], "WEX CFAC^500");

    auto messages = peer.ConnectMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The connect message is one length byte followed by text naming the local address and the
    // port the client reported as connected.
    std::string text = "TCPconnect^" + local + "^" + std::to_string(connectedPort) + "^XX^";
    EXPECT_EQ(messages[0], std::string(1, static_cast<char>(text.size())) + text);
}

// This host's first IPv4 address that is not loopback, or "".
std::string OutsideAddress() {
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    // Stops at the first IPv4 address whose text does not begin with "127.". Entries without an
    // address or of other families are skipped.
    for (struct ifaddrs *it = list; it && found.empty(); it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        auto *in = reinterpret_cast<sockaddr_in *>(it->ifa_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

// The address sent for the call-back is one the server can reach, even on
// a host whose name stands for a loopback address.
TEST_F(WireRawPeerTest, CallbackAddressReachableFromTheServer) {
    std::string outside = OutsideAddress();
    if (outside.empty()) GTEST_SKIP() << "no address other than loopback";
    Peer peer(outside);
    peer.OnConnection([](Call &call) { call.AcceptSignOn(); });
    auto server = MakeServer(peer);
    // Pointing the server at the outside address makes loopback the wrong answer for the local
    // address sent.
    server->put_Server(outside);
    ASSERT_TRUE(Connect(*server));
    std::string local;
    server->get_LocalAddress(local);
    EXPECT_NE(local.rfind("127.", 0), 0u) << local;
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    auto messages = peer.ConnectMessages();
    ASSERT_EQ(messages.size(), 1u);
    // substr(1, ...) skips the length byte. 12 is the 11 characters of "TCPconnect^" plus the "^"
    // after the address.
    EXPECT_EQ(messages[0].substr(1, 12 + local.size()), "TCPconnect^" + local + "^");
}

TEST_F(WireRawPeerTest, RequestsAndRepliesAtTheByteLevel) {
    Peer peer;
    std::vector<std::string> raws;
    std::mutex m;
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn();
        std::string raw;
        // 1: a 300-byte request, answered in chunks opening with NULs.
        call.ReadRequest(&raw);
        {
            std::lock_guard<std::mutex> lock(m);
            raws.push_back(raw);
        }
        // The reply arrives in two sends, each opening with NULs and 60 ms apart. The client must
        // join them and drop the NULs.
        call.Send(std::string("\0\0FIRST ", 8));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        call.Send(std::string("\0PART\x04", 6));
        // 2: bytes after the end byte stay in the reply.
        call.ReadRequest(&raw);
        // The text after the end byte stays in the reply, as ReplyAssembler keeps it.
        call.Send("DATA\x04TAIL");
        // 3: a reply of only the end byte.
        call.ReadRequest(&raw);
        call.Send("\x04");
        // 4: "#BYE#" on Disconnect.
        call.ReadRequest(&raw);
        std::lock_guard<std::mutex> lock(m);
        raws.push_back(raw);
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // "ZOR ECHO^" is 9 bytes, so 291 more make 300, a length needing both prefix bytes.
    std::string request = "ZOR ECHO^" + std::string(291, 'x');
    ASSERT_EQ(request.size(), 300u);
    EXPECT_EQ(Execute(*server, request), "FIRST PART\x04");
    EXPECT_EQ(Execute(*server, "ZOR TWO^"), "DATA\x04TAIL");
    EXPECT_EQ(Execute(*server, "ZOR THREE^"), "\x04");
    EXPECT_EQ(peer.Connections(), 1); // a lone end byte is a reply, not a loss
    int16_t done = 0;
    server->Disconnect(done);
    EXPECT_EQ(done, -1);
    peer.Join();
    ASSERT_EQ(raws.size(), 2u);
    // 300 framed as 44, 1; "#BYE#" below is 5 bytes, framed as 5, 0.
    EXPECT_EQ(raws[0], Bytes({44, 1}) + request);
    EXPECT_EQ(raws[1], Bytes({5, 0}) + "#BYE#");
}

TEST_F(WireRawPeerTest, NoDivisionStillSetsOne) {
    Peer peer;
    std::vector<std::string> seen;
    std::mutex m;
    peer.OnConnection([&](Call &call) {
        // This sign-on reply gives no division. Both members are preset to "x" to show they are
        // set to empty.
        call.AcceptSignOn("DOE,JANE&42^^^0;^");
        std::lock_guard<std::mutex> lock(m);
        seen = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    std::string duz2 = "x", facility = "x";
    server->get_DUZ2(duz2);
    server->get_Facility(facility);
    EXPECT_EQ(duz2, "");
    EXPECT_EQ(facility, "");
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    ASSERT_EQ(seen.size(), 2u);
    // CFAC is still sent, with an empty division.
    EXPECT_EQ(seen[1], "WEX CFAC^");
}

TEST_F(WireRawPeerTest, ClosedServerSendsNothing) {
    Server server;
    // A server never connected gives an empty reply with no message box.
    EXPECT_EQ(Execute(server, "ZOR ANY^"), "");
    // Marked open with no connection behind it: nothing can be sent.
    server.put_IsOpen(-1);
    zor::robot::Robot::Get().ExpectMsgBox("There Is No Connection. String Not Sent.", zor::vbOK);
    EXPECT_EQ(Execute(server, "ZOR ANY^"), "");
    // Set back to closed so Disconnect takes the closed path.
    server.put_IsOpen(0);
    // Disconnect while closed still empties the members and answers true.
    server.put_Server("somewhere");
    server.put_UCI("TST");
    int16_t done = 0;
    server.Disconnect(done);
    EXPECT_EQ(done, -1);
    std::string text, uci;
    server.get_Server(text);
    server.get_UCI(uci);
    EXPECT_EQ(text, "");
    // Disconnect empties Server but keeps UCI.
    EXPECT_EQ(uci, "TST");
}

TEST_F(WireRawPeerTest, LostReadIsSentAgainOnANewConnection) {
    Peer peer;
    std::vector<std::string> second;
    std::mutex m;
    // The first connection reads the request and drops it. Peer.Connections() reaching 2 shows the
    // second handler served the reconnection.
    peer.OnConnection([](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        call.Close(); // dropped before replying
    });
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn("DOE,JANE&42^^^1;MAIN CLINIC&500^");
        std::string again = call.ReadRequest();
        call.Send("1^ROW^\x04");
        call.ReadRequest(); // "#BYE#"
        std::lock_guard<std::mutex> lock(m);
        second = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // The GENLIST request lost with the first connection is sent again after the new sign-on, and
    // its reply is returned.
    EXPECT_EQ(Execute(*server, "WEX GENLIST^200^^^^^^^^^^ID1^^"), "1^ROW^\x04");
    int16_t open = 0;
    server->get_IsOpen(open);
    EXPECT_EQ(open, -1);
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    EXPECT_EQ(peer.Connections(), 2);
    // On the second connection: sign-on, CFAC, the resent GENLIST, then "#BYE#".
    ASSERT_EQ(second.size(), 4u);
    // The held codes go as they are: scrambled once, not twice.
    EXPECT_EQ(second[0].substr(0, second[0].find('^', 13)),
              "WEX AVLOGON^" + ScrambleCode("DOE1234"));
    EXPECT_EQ(second[1], "WEX CFAC^500");
    EXPECT_EQ(second[2], "WEX GENLIST^200^^^^^^^^^^ID1^^");
    EXPECT_EQ(second[3], "#BYE#");
}

TEST_F(WireRawPeerTest, LostWriteIsNotSentAgain) {
    Peer peer;
    std::vector<std::string> second;
    std::mutex m;
    peer.OnConnection([](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        call.Close();
    });
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest(); // "#BYE#"
        std::lock_guard<std::mutex> lock(m);
        second = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // The FILER request lost with the connection gets an empty reply and is not resent. The second
    // connection sees only sign-on, CFAC and "#BYE#".
    EXPECT_EQ(Execute(*server, "WEX FILER^9000001^.01\x19+1^NEW^"), "");
    // The connection is back for the next request.
    int16_t open = 0;
    server->get_IsOpen(open);
    EXPECT_EQ(open, -1);
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1], "WEX CFAC^500");
    EXPECT_EQ(second[2], "#BYE#");
}

TEST_F(WireRawPeerTest, RequestTooLongForAFrameIsNotSent) {
    Peer peer;
    std::vector<std::string> seen;
    std::mutex m;
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        call.Send("OK^\x04");
        call.ReadRequest(); // "#BYE#"
        std::lock_guard<std::mutex> lock(m);
        seen = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // 70000 bytes exceed the 65535 a frame can state, so the request is refused before any byte is
    // written.
    EXPECT_EQ(Execute(*server, "ZOR BIG^" + std::string(70000, 'x')), "");
    EXPECT_NE(LastError(*server), "");
    // The stream is intact: the next request gets its own reply.
    EXPECT_EQ(Execute(*server, "ZOR SMALL^"), "OK^\x04");
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    // The peer saw sign-on, CFAC, the small request and "#BYE#", never the large one.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], "ZOR SMALL^");
}

// A request started from a timer while another waits for its reply gets
// nothing at once instead of mixing its frames with the waiting one's.
TEST_F(WireRawPeerTest, NoSecondRequestDuringAWait) {
    Peer peer;
    std::vector<std::string> seen;
    std::mutex m;
    peer.OnConnection([&](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        // The reply is held 300 ms so the 50 ms timer fires while the outer request waits and the
        // pump runs timers.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        call.Send("SLOW^\x04");
        call.ReadRequest(); // "#BYE#"
        std::lock_guard<std::mutex> lock(m);
        seen = call.requests;
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    std::string inner = "unset";
    QTimer::singleShot(50, [&] { inner = Execute(*server, "ZOR INNER^"); });
    EXPECT_EQ(Execute(*server, "ZOR OUTER^"), "SLOW^\x04");
    // The inner request got the empty reply at once, and the peer's list below holds no "ZOR
    // INNER^".
    EXPECT_EQ(inner, "");
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], "ZOR OUTER^");
}

// A server that keeps dropping the line: a bounded number of new
// connections, then the empty reply, and the shared record is released.
TEST_F(WireRawPeerTest, ServerThatKeepsDropping) {
    Peer peer;
    peer.OnConnection([](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        call.Close();
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // Every connection drops the request. The client makes the first connection plus two more,
    // then returns empty and marks itself closed.
    EXPECT_EQ(Execute(*server, "WEX GETDE^200^.01^"), "");
    // Preset to -1 so the check shows get_IsOpen writes 0.
    int16_t open = -1;
    server->get_IsOpen(open);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(peer.Connections(), 3);
    std::string count;
    zor::registry::GetValue(zor::registry::Hive::CurrentUser, "Software^Qorvel^Connection", "RefCount", count);
    // The record's RefCount stays at 1 after the failed request and drops to 0 only at Disconnect.
    EXPECT_EQ(count, "1");
    int16_t done = 0;
    server->Disconnect(done);
    zor::registry::GetValue(zor::registry::Hive::CurrentUser, "Software^Qorvel^Connection", "RefCount", count);
    EXPECT_EQ(count, "0");
    peer.Join();
}

TEST_F(WireRawPeerTest, ServerThatNeverCallsBack) {
    Peer peer;
    // The peer accepts but never calls back. A 300 ms call-back wait keeps the failure quick.
    peer.noCallback = true;
    testsupport::SetCallbackWait(300);
    auto server = MakeServer(peer);
    zor::robot::Robot::Get().ExpectMsgBox("Couldn't connect to 127.0.0.1", zor::vbOK);
    EXPECT_FALSE(Connect(*server));
    // A call-back that never comes is reported as this text, not as a socket error.
    EXPECT_EQ(LastError(*server), "Listen Socket Failed!");
    EXPECT_EQ(LastError(*server), ""); // reading empties it
    int16_t open = 0;
    server->get_IsOpen(open);
    EXPECT_EQ(open, 0);
}

TEST_F(WireRawPeerTest, NoServerListening) {
    int port;
    {
        // The peer's destructor releases the port, so nothing listens on it.
        Peer closed; // take a free port, then let it go
        port = closed.Port();
    }
    Server server;
    server.put_Server("127.0.0.1");
    server.put_ServerPort(port);
    zor::robot::Robot::Get().ExpectMsgBox("Couldn't connect to 127.0.0.1", zor::vbOK);
    int16_t ok = 0;
    server.Connect(ok);
    EXPECT_EQ(ok, 0);
    // The text matches SocketErrorText(10061), the refused-connection number.
    EXPECT_EQ(LastError(server), "Connection refused");
}

TEST_F(WireRawPeerTest, ConnectWhileOpenLeavesTheConnection) {
    Peer peer;
    peer.OnConnection([](Call &call) { call.AcceptSignOn(); });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    // A second Connect while open shows this box and fails, and the first connection stays open.
    zor::robot::Robot::Get().ExpectMsgBox("Port Still Connected!", zor::vbOK);
    EXPECT_FALSE(Connect(*server));
    int16_t open = 0;
    server->get_IsOpen(open);
    EXPECT_EQ(open, -1);
    // Settings that only count at Connect keep their values while open.
    server->put_AutoConnect(0);
    server->put_DeveloperMode(-1);
    int16_t autoConnect = 0, developer = 0;
    server->get_AutoConnect(autoConnect);
    server->get_DeveloperMode(developer);
    // Both reads give the earlier values, so the writes made while open had no effect.
    EXPECT_EQ(autoConnect, -1);
    EXPECT_EQ(developer, 0);
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
}

TEST_F(WireRawPeerTest, TheTestsPumpStopsWhenIdleAndStillRunsWhatWaits) {
    // Each pass of the pump wakes the dispatcher once: the program runs 1,000
    // passes before each reply; the tests' pump stops at the first idle pass,
    // after a chain of posted calls (each posting the next) has run.
    Peer peer;
    peer.OnConnection([](Call &call) {
        call.AcceptSignOn();
        for (int i = 0; i < 2; ++i) {
            call.ReadRequest();
            call.Send("1^\x04");
        }
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    QObject context;
    std::vector<int> ran;
    // Each queued call posts the next until 3, so the chain needs three passes of the event loop.
    std::function<void(int)> post = [&](int n) {
        QMetaObject::invokeMethod(&context, [&, n] {
            ran.push_back(n);
            if (n < 3) post(n + 1);
        }, Qt::QueuedConnection);
    };
    int passes = 0;
    // Counts each time the event dispatcher wakes, one count per pump pass.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &context,
                     [&] { ++passes; });
    post(1);
    EXPECT_EQ(Execute(*server, "ZOR PING^"), "1^\x04");
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The tests' pump ran all three posted calls and then stopped at an idle pass, well under 20
    // passes.
    EXPECT_LT(passes, 20);

    // Back to the program's own wait, which the count shows is at least 1000 passes before the
    // reply.
    testsupport::ResetWaits();
    passes = 0;
    EXPECT_EQ(Execute(*server, "ZOR PING^"), "1^\x04");
    EXPECT_GE(passes, 1000);
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
}

TEST_F(WireRawPeerTest, TheWaitBeforeEachReplyIsReal) {
    testsupport::ResetWaits();
    Peer peer;
    peer.OnConnection([](Call &call) {
        call.AcceptSignOn();
        call.ReadRequest();
        call.Send("1^\x04");
    });
    auto server = MakeServer(peer);
    ASSERT_TRUE(Connect(*server));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Execute(*server, "ZOR PING^"), "1^\x04");
    auto elapsed = std::chrono::steady_clock::now() - start;
    // With the tests' waits reset, the reply takes at least 100 ms even though the peer answers at
    // once.
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    int16_t done = 0;
    server->Disconnect(done);
    peer.Join();
}

} // namespace
