/*
 * Exercises the socket wrapper over loopback: listening on a port the system picks, connecting,
 * accepting within a time bound, and receiving and sending, with failures reported as fixed error
 * numbers mapped from errno and resolver codes. Listener and Pair build the endpoints each test
 * starts from, and a Pair's listener is gone once the connection has been accepted. Several tests
 * show that the blocking waits keep the Qt event loop turning for timers while holding keyboard
 * input back until the wait returns. A reader or writer on its own thread simply blocks.
 */
#include "platform/net/socket.h"
#include "platform/testing/pace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <thread>

using namespace zor::net;

// Qt's entry for input that arrives from the window system, queued the way a
// real key press is queued (QTest delivers at once, which no wait can defer).
class QWindowSystemInterface {
public:
    // Only declared: it serves as the template argument that selects queued delivery in
    // handleKeyEvent.
    class AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString &text, bool autoRepeat, ushort count);
};

namespace {

// A listener on a free loopback port.
struct Listener {
    Socket socket;
    int port = 0;
    Listener() {
        // Port 0 lets the system choose a free port; LocalAddress reads back the one it chose.
        EXPECT_EQ(socket.Listen("127.0.0.1", 0), kOk);
        std::string address;
        EXPECT_EQ(socket.LocalAddress(address, port), kOk);
        EXPECT_EQ(address, "127.0.0.1");
    }
};

// A connected pair over loopback: `client` here, `server` the accepted end.
struct Pair {
    Socket client, server;
    std::string peer;
    int peerPort = 0;
    Pair() {
        // The listener is local to the constructor, so it is closed once the accept has produced
        // the server end.
        Listener l;
        EXPECT_EQ(client.Connect("127.0.0.1", l.port), kOk);
        EXPECT_EQ(l.socket.Accept(server, 5000, &peer, &peerPort), kOk);
    }
};

TEST(Socket, AcceptGivesThePeersAddress) {
    Listener l;
    Socket client;
    // Connecting by name checks that host names are resolved, here to the loopback address.
    ASSERT_EQ(client.Connect("localhost", l.port), kOk) << "host names resolve";
    Socket accepted;
    std::string peer;
    int peerPort = 0;
    ASSERT_EQ(l.socket.Accept(accepted, 5000, &peer, &peerPort), kOk);
    std::string local;
    int localPort = 0;
    ASSERT_EQ(client.LocalAddress(local, localPort), kOk);
    EXPECT_EQ(peer, "127.0.0.1");
    // The peer port that accept reports is the client's own local port, while the client sees the
    // listener's port as its peer.
    EXPECT_EQ(peerPort, localPort);
    std::string seen;
    int seenPort = 0;
    ASSERT_EQ(client.PeerAddress(seen, seenPort), kOk);
    EXPECT_EQ(seen, "127.0.0.1");
    EXPECT_EQ(seenPort, l.port);
}

TEST(Socket, AcceptGivesUpWithinItsBound) {
    Listener l;
    Socket accepted;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(l.socket.Accept(accepted, 200), kErrTimedOut);
    // At least 190 ms of the 200 ms bound must pass; the upper limit is given through Paced.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), zor::pace::Paced(2000));
    EXPECT_FALSE(accepted.IsOpen());
}

TEST(Socket, ConnectErrorsAreTheSocketLayersNumbers) {
    int closedPort = 0;
    {
        Listener l;
        closedPort = l.port;
    }
    Socket s;
    EXPECT_EQ(s.Connect("127.0.0.1", closedPort), kErrConnRefused);
    EXPECT_FALSE(s.IsOpen());
    long e = s.Connect("no-such-host.invalid", 8000);
    // Which resolver failure an invalid name produces depends on the system's resolver, so any of
    // the three is accepted.
    EXPECT_TRUE(e == kErrHostNotFound || e == kErrTryAgain || e == kErrNoData) << e;
    EXPECT_EQ(s.Connect("", 8000), kErrHostNotFound);
    EXPECT_EQ(s.Connect("127.0.0.1", 0), kErrAddrNotAvail);
    Listener busy;
    Socket second;
    EXPECT_EQ(second.Listen("127.0.0.1", busy.port), kErrAddrInUse);
    EXPECT_EQ(second.Listen("not an address", 0), kErrAddrNotAvail);

    // A default socket was never opened, so receive and send both report that it is not a socket.
    Socket closed;
    char buf[4];
    size_t got = 0;
    EXPECT_EQ(closed.Receive(buf, sizeof buf, got), kErrNotSocket);
    EXPECT_EQ(closed.SendAll("x"), kErrNotSocket);
}

TEST(Socket, ReceiveReportsCloseAndTimeLimit) {
    Pair p;
    char buf[16];
    // got starts at 99 so the test shows that a timeout sets it to 0.
    size_t got = 99;
    EXPECT_EQ(p.client.Receive(buf, sizeof buf, got, 100), kErrTimedOut);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(p.server.SendAll("abc"), kOk);
    // A receive takes at most the length given, so the third byte waits for the next call.
    ASSERT_EQ(p.client.Receive(buf, 2, got), kOk);
    EXPECT_EQ(std::string(buf, got), "ab");
    ASSERT_EQ(p.client.Receive(buf, sizeof buf, got), kOk);
    EXPECT_EQ(std::string(buf, got), "c");
    p.server.Close();
    // After the peer closes, receive succeeds with zero bytes.
    ASSERT_EQ(p.client.Receive(buf, sizeof buf, got), kOk);
    EXPECT_EQ(got, 0u) << "0 bytes: the peer closed";
    // Sending to a closed peer fails instead of killing the process.
    std::string big(1 << 20, 'x');
    long e = kOk;
    // The first 1 MiB sends may still fit in the system's buffers, so up to 20 are tried, stopping
    // at the first failure.
    for (int i = 0; i < 20 && e == kOk; ++i) e = p.client.SendAll(big);
    EXPECT_EQ(e, kErrConnReset);
}

TEST(Socket, SendAllDeliversALargeBufferToASlowReader) {
    Pair p;
    std::string data(8 << 20, '\0');
    // A position-dependent pattern makes a lost, repeated or reordered chunk show up in the final
    // compare.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 12));
    std::string received;
    // The reader runs on its own thread, where waits simply block.
    std::thread reader([&] {
        char buf[65536];
        size_t got = 0;
        int reads = 0;
        while (p.server.Receive(buf, sizeof buf, got, 10000) == kOk && got > 0) {
            received.append(buf, got);
            // A short pause every 16 reads keeps the reader slower than the writer, so the writer
            // runs ahead of it.
            if (++reads % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_EQ(p.client.SendAll(data), kOk);
    // Closing makes the reader's next receive return zero bytes, which ends its loop before the
    // join.
    p.client.Close();
    reader.join();
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

// While a reply is awaited, timers fire (windows paint) but user input waits.
TEST(Socket, WaitKeepsTimersFiringAndHoldsBackUserInput) {
    ASSERT_TRUE(QCoreApplication::instance());
    Pair p;
    QLineEdit edit;
    edit.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // On the third tick, about 30 ms in, a key press is queued the way the window system
        // delivers one, well inside the 400 ms wait.
        if (++ticks == 3) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                edit.windowHandle(), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", false, 1);
        }
    });
    timer.start(10);
    std::thread replier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        p.server.SendAll("reply\x04");
    });
    char buf[64];
    size_t got = 0;
    // No time limit is given, so this waits until the replier's bytes arrive after about 400 ms.
    long e = p.client.Receive(buf, sizeof buf, got);
    replier.join();
    ASSERT_EQ(e, kOk);
    EXPECT_EQ(std::string(buf, got), "reply\x04");
    // At a 10 ms interval a 400 ms wait allows about 40 ticks, and 10 is the required minimum.
    EXPECT_GE(ticks, 10) << "the timer kept firing during the wait";
    EXPECT_TRUE(edit.text().isEmpty()) << "a key typed during the wait was handled inside it";
    PumpEventsOnce();
    EXPECT_TRUE(edit.text().isEmpty()) << "the pump passes hold user input back too";
    timer.stop();
    // Once the wait is over, ordinary event processing delivers the held key, allowing up to 2 s
    // for it.
    QElapsedTimer clock;
    clock.start();
    while (edit.text().isEmpty() && clock.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "x") << "the key is handled once the wait is over";
}

TEST(Socket, AcceptAndConnectWaitsKeepTimersFiring) {
    Listener l;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Socket s;
        s.Connect("127.0.0.1", l.port);
        // The connecting thread keeps its socket open 100 ms longer before it is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    Socket accepted;
    EXPECT_EQ(l.socket.Accept(accepted, 5000), kOk);
    caller.join();
    // Accept waits about 300 ms, time for some 30 ticks at 10 ms, and 10 are required.
    EXPECT_GE(ticks, 10);
}

TEST(Socket, LocalHostAddressIsDottedIPv4) {
    std::string address;
    long e = LocalHostAddress(address);
    // Some hosts cannot resolve their own name, so the test is skipped there rather than failed.
    if (e != kOk) GTEST_SKIP() << "host name does not resolve here: " << e;
    int parts = 0;
    for (char c : address) parts += c == '.';
    EXPECT_EQ(parts, 3) << address;
    std::string resolved;
    // A numeric address resolves to itself.
    EXPECT_EQ(ResolveHost("10.1.2.3", resolved), kOk);
    EXPECT_EQ(resolved, "10.1.2.3");
}

TEST(Socket, ErrnoMapping) {
    // Each case pairs an errno with the number it must map to; ECONNRESET and EPIPE share one
    // number.
    struct Case {
        int error;
        long number;
    } cases[] = {{ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {EPIPE, 10054},
                 {EADDRINUSE, 10048}, {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EINTR, 10004}};
    for (const auto &c : cases) EXPECT_EQ(ErrorFromErrno(c.error), c.number) << c.error;
    // An errno that is not listed is offset from kErrOtherBase instead of being folded into a
    // listed number.
    EXPECT_EQ(ErrorFromErrno(EROFS), kErrOtherBase + EROFS) << "not mistaken for a listed failure";
    EXPECT_EQ(ErrorFromResolver(EAI_NONAME), 11001);
    EXPECT_EQ(ErrorFromResolver(EAI_AGAIN), 11002);
}

}  // namespace
