// The stand-in's bounds on connections: a cap on sessions served at once,
// with a refusal one can read, and an idle limit that frees the sessions of
// clients that went quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "platform/testing/pace.h"
#include "signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace transport_limits_test_cases {

using namespace varnix;
using namespace varnix::testing;

bool WaitFor(const std::function<bool()> &condition, int ms = 3000) {
    for (int waited = 0; waited < zor::pace::Paced(ms); waited += 20) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

bool Logged(Server &s, const std::string &part) {
    auto lines = s.logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

TEST(TransportLimits, OneConnectionPastTheCapIsRefusedUntilASessionCloses) {
    ServerOptions o = TestSiteOptions();
    o.maxSessions = 2;
    auto server = StartServer(o);
    RawClient a, b;
    Connect(a, *server);
    Connect(b, *server);
    ASSERT_EQ(a.signOn("ONE1234", "ONE!5678").substr(0, 13), "TESTER,ONE&10");

    // The third gets the refusal on its first connection, and no call-back.
    int third = RawClient::openFirst("127.0.0.1", server->port());
    ASSERT_GE(third, 0);
    const std::string text = "TCPconnect^127.0.0.1^1^XX^";
    std::string message(1, static_cast<char>(text.size()));
    message += text;
    ASSERT_TRUE(RawClient::sendBytes(third, message));
    std::string received;
    EXPECT_TRUE(RawClient::waitForClose(third, 3000, &received));
    RawClient::closeFd(third);
    const std::string refusal =
        "The server is serving its limit of 2 sessions. Please try again later.";
    std::string expected = "-1\x1e";
    expected += refusal;
    expected += "\x1e\x04";
    EXPECT_EQ(received, expected);
    EXPECT_EQ(server->sessionCount(), 2);
    // The sessions served go on.
    EXPECT_EQ(a.call("WEX GETDE^VA PATIENT^.01").substr(0, 2), "1" + RS());

    b.close();
    ASSERT_TRUE(WaitFor([&] { return server->sessionCount() == 1; }));
    RawClient c;
    Connect(c, *server);
    EXPECT_EQ(c.signOn("TWO1234", "TWO!5678").substr(0, 11), "TESTER,TWO&");
}

TEST(TransportLimits, QuietSessionsAndCutFramesAreClosedAfterTheIdleLimit) {
    ServerOptions o = TestSiteOptions();
    o.idleTimeout = std::chrono::milliseconds(400);
    auto server = StartServer(o);

    RawClient busy, quiet, cut;
    Connect(busy, *server);
    Connect(quiet, *server);
    Connect(cut, *server);
    ASSERT_EQ(busy.signOn("ONE1234", "ONE!5678").substr(0, 13), "TESTER,ONE&10");
    // Half a request: the length says ten bytes, three come.
    ASSERT_TRUE(cut.sendRaw(std::string("\x0a\x00", 2) + "WEX"));

    // A session that keeps asking is never idle, though it outlives the limit.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(busy.call("WEX GETDE^VA PATIENT^.01").substr(0, 2), "1" + RS()) << i;
    }
    EXPECT_TRUE(quiet.serverClosed(2000));
    EXPECT_TRUE(cut.serverClosed(2000));
    EXPECT_TRUE(WaitFor([&] { return server->sessionCount() == 1; }));
    EXPECT_TRUE(Logged(*server, "no request for 400 ms; session closed"));
    EXPECT_TRUE(Logged(*server, "connection closed after 3 of 10 request bytes"));
}

} // namespace transport_limits_test_cases
