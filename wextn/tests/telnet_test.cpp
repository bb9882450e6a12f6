// The control's telnet side against a scripted peer on loopback: the
// answers to the host's negotiation byte by byte, data around commands,
// connecting, disconnecting and the host going away.
#include "control_support.h"
#include "screen_support.h"
#include "telnet_support.h"

#include "platform/testing/robot.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

namespace {

using namespace wextn;
using namespace wextn::testing;

// Each int is cast to char, so 255 becomes the byte "\xff".
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Telnet command bytes; the steps below give the option numbers inline.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// peer is declared first, so its listener exists before SetUp reads its port, and it is destroyed
// last, after the control has disconnected in TearDown.
class Telnet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterWexTN());
        window = std::make_unique<TerminalWindow>();
        window->Show();
        Settle();
        tn = &window->Control();
        tn->SetHost("127.0.0.1");
        // The cast keeps the value, because ListenOnLoopback only picks ports below 32768.
        tn->SetPort(static_cast<int16_t>(peer.Port()));
    }
    void TearDown() override {
        tn->Disconnect();
        window->Discard();
    }
    void ConnectToPeer() {
        ASSERT_TRUE(tn->Connect());
        // Connect returning true is not enough; the test also waits until the peer's thread has
        // accepted the connection.
        ASSERT_TRUE(WaitFor([&] { return peer.Accepted(); }));
    }
    // Sends the host's bytes and returns what the control answered: a
    // marker command whose answer is known tells when the answers are in.
    std::string Exchange(const std::string &bytes) {
        // Exchange works like this. It sends the host's bytes followed by IAC WILL 200. The
        // control refuses that unknown option with IAC DONT 200, and answers go out in order, so
        // everything received after `before` and ahead of that refusal answers `bytes`. For
        // example, sending IAC DO 24 yields IAC WILL 24 IAC DONT 200 and returns IAC WILL 24.
        const size_t before = peer.ReceivedSize();
        const std::string marker = B({WONT, 200});
        peer.Send(bytes + B({IAC, WILL, 200}));
        const std::string answerToMarker = B({IAC, DONT, 200});
        EXPECT_TRUE(WaitFor([&] {
            const std::string r = peer.Received();
            // Requiring at least three new bytes keeps the previous exchange's marker answer,
            // which ends the data before `before`, from being taken as this one's.
            return r.size() >= before + 3 && r.compare(r.size() - 3, 3, answerToMarker) == 0;
        })) << "no answer";
        const std::string r = peer.Received();
        return r.substr(before, r.size() - before - 3);
    }
    ScriptedPeer peer;
    std::unique_ptr<TerminalWindow> window;
    CWexTNCtrl *tn = nullptr;
};

// All steps share one connection, so answers depend on earlier steps. A repeated DO TERMINAL-TYPE
// goes unanswered once WILL has been sent, while SEND and DO NAWS are answered every time.
TEST_F(Telnet, AnswersTheNegotiation) {
    struct Step {
        const char *what;
        std::string host, answer;
    };
    // The reply to SEND is IS (0) followed by the terminal name.
    const std::string vt100 = B({IAC, SB, 24, 0}) + "vt100" + B({IAC, SE});
    // Width 80 and height 24 go out as two-byte big-endian values.
    const std::string naws = B({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE});
    // The first WILL ECHO gets no reply, but after WONT ECHO has been answered with DONT, a new
    // WILL ECHO is a change and gets DO. Unknown options 5, 44 and 45 are refused.
    const std::vector<Step> steps = {
        {"DO TERMINAL-TYPE", B({IAC, DO, 24}), B({IAC, WILL, 24})},
        {"DO TERMINAL-TYPE again", B({IAC, DO, 24}), ""},
        {"SEND terminal type", B({IAC, SB, 24, 1, IAC, SE}), vt100},
        {"SEND terminal type again", B({IAC, SB, 24, 1, IAC, SE}), vt100},
        {"DO NAWS", B({IAC, DO, 31}), naws},
        {"DO NAWS again", B({IAC, DO, 31}), naws},
        {"DO ECHO", B({IAC, DO, 1}), B({IAC, WONT, 1})},
        {"the first WILL ECHO", B({IAC, WILL, 1}), ""},
        {"WONT ECHO", B({IAC, WONT, 1}), B({IAC, DONT, 1})},
        {"WILL ECHO after WONT ECHO", B({IAC, WILL, 1}), B({IAC, DO, 1})},
        {"WILL 5", B({IAC, WILL, 5}), B({IAC, DONT, 5})},
        {"WONT BINARY", B({IAC, WONT, 0}), B({IAC, DONT, 0})},
        {"DONT SUPPRESS-GO-AHEAD", B({IAC, DONT, 3}), ""},
        {"WILL BINARY", B({IAC, WILL, 0}), B({IAC, DO, 0})},
        {"WILL BINARY again", B({IAC, WILL, 0}), ""},
        {"WILL SUPPRESS-GO-AHEAD", B({IAC, WILL, 3}), B({IAC, DO, 3})},
        {"DO BINARY, DO SUPPRESS-GO-AHEAD", B({IAC, DO, 0, IAC, DO, 3}),
         B({IAC, WILL, 0, IAC, WILL, 3})},
        {"a command cut after IAC", B({IAC}), ""},
        {"... completed by the next block", B({DO, 44}), B({IAC, WONT, 44})},
        {"CR NUL before a command", std::string("\r\0", 2) + B({IAC, DO, 45}), B({IAC, WONT, 45})},
    };
    ConnectToPeer();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // This step gets no marker, because the marker's bytes would complete the cut command;
        // processEvents lets the control read the lone IAC, and the next step's DO 44 completes
        // it.
        if (s.what == std::string("a command cut after IAC")) {
            // A block of its own, without a marker after it.
            peer.Send(s.host);
            QApplication::processEvents();
            continue;
        }
        EXPECT_EQ(Exchange(s.host), s.answer);
    }
}

TEST_F(Telnet, WindowSizeAsSixteenBitValuesWithByte255Doubled) {
    // AutoSize is turned off so the set sizes are the ones reported. 511 is 1 * 256 + 255, giving
    // bytes 1, 255; 255 gives 0, 255. Every data byte of 255 inside the subnegotiation is doubled.
    tn->SetAutoSize(false);
    tn->SetColumns(511);
    tn->SetRows(255);
    ConnectToPeer();
    EXPECT_EQ(Exchange(B({IAC, DO, 31})),
              B({IAC, WILL, 31, IAC, SB, 31, 1, 255, 255, 0, 255, 255, IAC, SE}));
}

// ScanTelnet is fed blocks directly with no socket; onData receives runs of data and onSent
// receives replies, in the order they arise in the input.
TEST(TelnetScan, DataAroundCommandsKeepsItsOrder) {
    TelnetConnection telnet;
    std::vector<std::string> events;
    telnet.onData = [&](std::string_view d) { events.push_back("data " + std::string(d)); };
    telnet.onSent = [&](std::string_view d) {
        std::string s = "sent";
        for (unsigned char b : d)
            s += " " + std::to_string(b);
        events.push_back(s);
    };
    telnet.ScanTelnet("ab" + B({IAC, DO, 1}) + "cd");
    // DO ECHO is refused with 255 252 1 (IAC WONT ECHO), placed between the two data runs.
    EXPECT_EQ(events, (std::vector<std::string>{"data ab", "sent 255 252 1", "data cd"}));

    events.clear();
    // The doubled IAC ends one data run; no event is expected for the pair itself.
    telnet.ScanTelnet("abc" + B({IAC, IAC}) + "def");
    EXPECT_EQ(events, (std::vector<std::string>{"data abc", "data def"}));

    // A command split over three blocks is answered once it is whole.
    events.clear();
    telnet.ScanTelnet("x" + B({IAC}));
    telnet.ScanTelnet(B({SB}));
    telnet.ScanTelnet(B({24, 1, IAC, SE}) + "y");
    // The reply is IAC SB 24 IS, then "vt100" as 118 116 49 48 48, then IAC SE. "x" is delivered
    // before the cut IAC is held back, and "y" after the reply.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "data x", "sent 255 250 24 0 118 116 49 48 48 255 240", "data y"}));
}

TEST_F(Telnet, DataByte255GoesOutDoubled) {
    ConnectToPeer();
    // The literal is split so that "\xff" is not read together with the following b as one longer
    // hex escape.
    tn->SendString(std::string("a\xff"
                               "b"));
    tn->SendString("");
    // Four bytes are expected: a, 255 doubled to 255 255, then b. The exact match also shows that
    // the empty send added nothing.
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedSize() >= 4; }));
    EXPECT_EQ(peer.Received(), std::string("a\xff\xff"
                                           "b"));
}

TEST_F(Telnet, HostDataReachesTheScreenAndRepliesGoBack) {
    ConnectToPeer();
    // The cursor moves to row 5, column 12; "hello" advances it to column 17; ESC [ 6 n then asks
    // for its position, and the 7-byte reply ESC [ 5 ; 17 R is expected back.
    peer.Send("\x1b[5;12Hhello\x1b[6n");
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedSize() >= 7; }));
    EXPECT_EQ(peer.Received(), "\x1b[5;17R");
    // Rows are numbered from 1 and string indexes from 0, so column 12 is index 11.
    EXPECT_EQ(tn->Model().LineText(5).substr(11, 5), "hello");
}

TEST_F(Telnet, ConnectRefusals) {
    // Refusals in turn: port 0, an empty host, a port where nothing listens, and a name in the
    // reserved .invalid domain that cannot resolve.
    tn->SetPort(0);
    EXPECT_FALSE(tn->Connect());
    tn->SetPort(static_cast<int16_t>(peer.Port()));
    tn->SetHost("");
    EXPECT_FALSE(tn->Connect());
    tn->SetHost("127.0.0.1");
    tn->SetPort(static_cast<int16_t>(ClosedPort()));
    EXPECT_FALSE(tn->Connect());
    EXPECT_FALSE(tn->Connected);
    tn->SetHost("no-such-host.invalid");
    EXPECT_FALSE(tn->Connect());
    EXPECT_FALSE(tn->Connected);

    // A failed attempt leaves nothing in the way of the next.
    tn->SetHost("127.0.0.1");
    tn->SetPort(static_cast<int16_t>(peer.Port()));
    ConnectToPeer();
    // A Connect while already connected returns true without opening anything; the peer's count of
    // 1 shows no second attempt arrived.
    EXPECT_TRUE(tn->Connect()); // while connected: nothing new
    QApplication::processEvents();
    EXPECT_EQ(peer.Connections(), 1);
    // Dispatch as the program calls it.
    zor::com::Variant result;
    std::vector<zor::com::Variant> none;
    EXPECT_EQ(window->tnTelnet.Invoke(DispidConnect, zor::com::InvokeKind::Method, none, result),
              0);
    EXPECT_TRUE(result.ToBool());
}

TEST_F(Telnet, DisconnectResetsOnceAndPutsWaitForIt) {
    int unselects = 0;
    tn->OnUnSelect = [&] { ++unselects; };
    ConnectToPeer();
    // ESC [ 1 ; 7 m turns on bold and reverse, CR LF makes two lines, and ESC [ 2 ; 3 r sets a
    // scroll region; Disconnect must undo all of these.
    peer.Send("\x1b[1;7mline one\r\nline two\x1b[2;3r");
    ASSERT_TRUE(WaitFor([&] { return tn->Model().LineCount == 2; }));
    // While connected, a Put of Port reports success but leaves the port unchanged; after the
    // disconnect the same Put takes effect.
    EXPECT_EQ(Put(window->tnTelnet, DispidPort, 2323), 0);
    EXPECT_EQ(tn->Port(), peer.Port());
    tn->SetBoldColor(0x0000FF);
    EXPECT_EQ(tn->BoldColor(), 0x0000FF);
    // A selection on the screen.
    const TerminalPicture &p = tn->Picture();
    // The drag runs from inside cell 1,1 to three cells right and one row down, in pixels taken
    // from the picture's cell size.
    DragOnScreen(*window, QPoint(1, 1), QPoint(3 * p.CellWidth + 1, p.CellHeight + 1));
    ASSERT_TRUE(tn->IsTextSelected());

    // Disconnect must clear the selection exactly once, home the cursor to 1,1, turn attributes
    // off, restore the scroll bottom to 24, empty the lines and drop the screen bitmap.
    EXPECT_TRUE(tn->Disconnect());
    EXPECT_FALSE(tn->Connected);
    EXPECT_EQ(unselects, 1);
    EXPECT_FALSE(tn->IsTextSelected());
    EXPECT_EQ(tn->Model().LineCount, 0);
    EXPECT_EQ(tn->Model().CursorColumn, 1);
    EXPECT_EQ(tn->Model().CursorRow, 1);
    EXPECT_FALSE(tn->Model().Bold);
    EXPECT_FALSE(tn->Model().ReverseVideo);
    EXPECT_EQ(tn->Model().ScrollBottom, 24);
    EXPECT_EQ(tn->ScreenText(), "");
    EXPECT_EQ(tn->Picture().ScreenBitmap(), nullptr);
    // A second Disconnect still returns true but causes no further unselect.
    EXPECT_TRUE(tn->Disconnect());
    EXPECT_EQ(unselects, 1);
    EXPECT_EQ(Put(window->tnTelnet, DispidPort, 2323), 0);
    EXPECT_EQ(tn->Port(), 2323);
}

// The host ending the session: the control is no longer connected; its last
// screen stays, faded and without a caret; typing is refused. A new
// connection brings the caret and typing back.
TEST_F(Telnet, AHostClosingEndsTheSessionVisiblyAndRefusesTyping) {
    // The robot drives the window as user input does, rather than sending events straight to the
    // widget.
    auto &robot = zor::robot::Robot::Get();
    ConnectToPeer();
    robot.Focus(window->tnTelnet);
    peer.Send("goodbye");
    ASSERT_TRUE(WaitFor([&] { return tn->Model().LineCount == 1; }));
    Settle();
    const TerminalPicture &p = tn->Picture();
    const QColor blue(0, 0, 255), white(255, 255, 255);
    EXPECT_TRUE(p.CaretShown);
    // While connected, cell 1,1 is expected to show blue.
    EXPECT_TRUE(CellHasColour(tn->Window()->grab().toImage(), p, 1, 1, blue));

    peer.Close();
    ASSERT_TRUE(WaitFor([&] { return !tn->Connected; }));
    Settle();
    EXPECT_TRUE(tn->SessionEnded());
    EXPECT_FALSE(p.CaretShown);
    EXPECT_EQ(tn->ScreenText().substr(0, 7), "goodbye");
    // The text still shows, in a faded colour.
    const QImage ended = tn->Window()->grab().toImage();
    // Each of the seven cells of "goodbye" must lose its blue yet keep some non-white pixel,
    // meaning the text is still drawn in another colour.
    for (int column = 1; column <= 7; ++column) {
        EXPECT_FALSE(CellHasColour(ended, p, column, 1, blue)) << column;
        bool shows = false;
        for (int y = 0; y < p.CellHeight; ++y)
            for (int x = 0; x < p.CellWidth; ++x)
                shows = shows || CellBackground(ended, p, column, 1, QPoint(x, y)) != white;
        EXPECT_TRUE(shows) << column;
    }
    // Typed keys go nowhere, now or later; the focus brings no caret.
    robot.Type(window->tnTelnet, "lost");
    robot.PressKey(window->tnTelnet, zor::vbKeyUp);
    robot.Focus(window->tnTelnet);
    EXPECT_FALSE(p.CaretShown);

    // Connecting again, as the windows reconnect: Disconnect, then Connect.
    EXPECT_TRUE(tn->Disconnect());
    EXPECT_EQ(tn->ScreenText(), "");
    EXPECT_FALSE(tn->SessionEnded());
    // Only bytes after this point are compared, so the exact "ok" also shows that "lost" and the
    // Up key were never sent.
    const size_t before = peer.ReceivedSize();
    ConnectToPeer();
    Settle();
    EXPECT_TRUE(p.CaretShown);
    robot.Type(window->tnTelnet, "ok");
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedSize() >= before + 2; }));
    EXPECT_EQ(peer.Received().substr(before), "ok");

    // A host that closes again, then a Connect without a Disconnect: the
    // session is live again on the kept screen.
    peer.Send("second");
    ASSERT_TRUE(WaitFor([&] { return tn->ScreenText().substr(0, 6) == "second"; }));
    peer.Close();
    ASSERT_TRUE(WaitFor([&] { return tn->SessionEnded(); }));
    // Connect without a Disconnect keeps the last screen and makes the session live again.
    ConnectToPeer();
    EXPECT_FALSE(tn->SessionEnded());
    EXPECT_EQ(tn->ScreenText().substr(0, 6), "second");
}

} // namespace
