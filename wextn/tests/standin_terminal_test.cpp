// The terminal control signed on to the stand-in's terminal service over a
// real connection, used with keyboard and mouse as a person uses it.
#include "control_support.h"
#include "telnet_support.h"

#include "varnix/server/server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>

namespace {

using namespace wextn;
using namespace wextn::testing;

// Each test starts a varnix server on the "demo" fixture with a system-chosen telnet port, opens a
// terminal window and points its control at that server through dispatch calls, so SetUp ends with
// the control connected and holding focus.
class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterWexTN());
        varnix::ServerOptions options;
        options.fixture = "demo";
        options.logToStderr = false;
        options.telnetPort = 0;
        server = std::make_unique<varnix::Server>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        ASSERT_GT(server->telnetPort(), 0);
        // The control keeps its port in a signed 16-bit value, so a port of 32768 or more could
        // not be handed to it.
        ASSERT_LT(server->telnetPort(), 32768);
        window = std::make_unique<TerminalWindow>();
        window->Show();
        Settle();
        tn = &window->Control();
        // As the program's windows drive it: by dispatch id.
        ASSERT_EQ(Put(window->tnTelnet, DispidHost, "127.0.0.1"), 0);
        ASSERT_EQ(Put(window->tnTelnet, DispidPort, static_cast<long>(server->telnetPort())), 0);
        // Room for the whole patient list in scroll-back.
        ASSERT_EQ(Put(window->tnTelnet, DispidLines, 3000), 0);
        zor::com::Variant connected;
        std::vector<zor::com::Variant> none;
        ASSERT_EQ(
            window->tnTelnet.Invoke(DispidConnect, zor::com::InvokeKind::Method, none, connected),
            0);
        // Invoke returning 0 only says the dispatch went through; the Variant result says whether
        // the connection was made.
        ASSERT_TRUE(connected.ToBool());
        tn->Window()->setFocus();
    }
    void TearDown() override {
        // Each step is guarded because a failed ASSERT in SetUp can leave later members unset; the
        // control disconnects before its window is discarded and before the server stops.
        if (tn) tn->Disconnect();
        if (window) window->Discard();
        if (server) server->stop();
    }
    void Type(const std::string &text) {
        for (char ch : text) {
            // Only carriage return is given a real key code; every other character goes as
            // Key_unknown with its text, so the control must act on the event's text.
            const int key = ch == '\r' ? Qt::Key_Return : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
            QApplication::sendEvent(tn->Window(), &press);
        }
    }
    void Key(int qtKey) {
        // No text is attached, so these events stand for arrows, paging and function keys alone.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(tn->Window(), &press);
    }
    bool Shows(const std::string &text, int ms = 5000) {
        // ScreenText covers only the visible rows, not scroll-back, and WaitFor keeps the event
        // loop running between checks.
        return WaitFor([&] { return tn->ScreenText().find(text) != std::string::npos; }, ms);
    }
    void SignOn() {
        // Each prompt is awaited before typing, so no keystrokes reach the host ahead of the
        // question they answer.
        ASSERT_TRUE(Shows("ACCESS CODE:"));
        Type("clin1234\r");
        ASSERT_TRUE(Shows("VERIFY CODE:"));
        Type("CLIN!5678\r");
        ASSERT_TRUE(Shows("Select option:"));
    }
    std::unique_ptr<varnix::Server> server;
    std::unique_ptr<TerminalWindow> window;
    CWexTNCtrl *tn = nullptr;
};

TEST_F(StandIn, ThreeWrongPairsEndTheConnection) {
    // Round i waits until i + 1 "ACCESS CODE:" prompts are on screen, meaning the host has asked
    // again after the previous wrong pair, and only then types the next pair.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitFor([&] {
            const std::string s = tn->ScreenText();
            size_t count = 0;
            // The search resumes one past each hit, so every prompt is counted exactly once.
            for (size_t at = s.find("ACCESS CODE:"); at != std::string::npos;
                 at = s.find("ACCESS CODE:", at + 1))
                ++count;
            return count == static_cast<size_t>(i + 1);
        }));
        Type("NOBODY1\rWRONG!1\r");
    }
    ASSERT_TRUE(WaitFor([&] { return !tn->Connected; }));
    EXPECT_NE(tn->ScreenText().find("Not a valid ACCESS CODE/VERIFY CODE pair."),
              std::string::npos);
    EXPECT_NE(tn->ScreenText().find("Goodbye."), std::string::npos);
    // Codes are never echoed.
    EXPECT_EQ(tn->BufferText().find("NOBODY1"), std::string::npos);
}

TEST_F(StandIn, SignedOnTheMenuIsUsedByKeyboardAndHaltCloses) {
    ASSERT_TRUE(Shows("ACCESS CODE:"));
    // A correct access code with a wrong verify code must still be refused, so the pair is judged
    // as a whole.
    Type("clin1234\rWRONG!99\r");
    ASSERT_TRUE(Shows("Not a valid ACCESS CODE/VERIFY CODE pair."));
    SignOn();
    // The title bar names the facility and the user; the box is drawn.
    const std::string screen = tn->ScreenText();
    EXPECT_NE(screen.find("NORTHSIDE CLINIC"), std::string::npos);
    EXPECT_NE(screen.find("CLINICIAN,CASEY"), std::string::npos);
    EXPECT_NE(screen.find("| 2  Terminal Check"), std::string::npos);
    // BufferText includes scroll-back, so the code is checked even on lines that have scrolled off
    // the visible screen.
    EXPECT_EQ(tn->BufferText().find("CLIN1234"), std::string::npos);
    EXPECT_EQ(tn->BufferText().find("clin1234"), std::string::npos);

    // The terminal told the host what it is.
    ASSERT_EQ(server->telnetSessions().size(), 1u);
    // The size check above makes index 0 valid; the record is copied so later server activity
    // cannot change it.
    const varnix::TelnetSessionInfo info = server->telnetSessions()[0];
    EXPECT_EQ(info.terminalType, "vt100");
    EXPECT_EQ(info.columns, 80);
    EXPECT_EQ(info.rows, 24);
    EXPECT_EQ(info.signedOnDuz, "2");

    // "Terminal Check" chosen with the arrows and Enter.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    Type("\r");
    ASSERT_TRUE(Shows("Press RETURN to continue"));
    const std::string check = tn->ScreenText();
    EXPECT_NE(check.find("Cursor position reported: 5;10"), std::string::npos);
    EXPECT_NE(check.find("Device attributes: ?1;0c"), std::string::npos);
    EXPECT_NE(check.find("Window size: 80 x 24"), std::string::npos);
    EXPECT_NE(check.find("Terminal type: vt100"), std::string::npos);
    EXPECT_NE(check.find("Text after an ignored sequence"), std::string::npos);
    EXPECT_NE(check.find("Progress 100%"), std::string::npos);
    // The final progress value must be visible, and the earlier 45% must no longer be on screen.
    EXPECT_EQ(check.find("Progress 45%"), std::string::npos);

    // "Patient List" by its number: the list runs into scroll-back.
    Type("\r");
    ASSERT_TRUE(Shows("Select option:"));
    Type("1\r");
    ASSERT_TRUE(Shows("patients."));
    EXPECT_EQ(tn->ScreenText().find("ALDERWOOD,ADA"), std::string::npos);
    // F11 puts the model into scroll-back viewing; SetUp's 3000 lines leave room for the whole
    // list to be kept.
    Key(Qt::Key_F11);
    EXPECT_TRUE(tn->Model().Viewing);
    // At most 100 PageUp presses; the loop stops as soon as the first patient shows.
    for (int i = 0; i < 100 && tn->ScreenText().find("ALDERWOOD,ADA") == std::string::npos; ++i)
        Key(Qt::Key_PageUp);
    EXPECT_NE(tn->ScreenText().find("ALDERWOOD,ADA"), std::string::npos);
    // End leaves scroll-back and returns to the live screen.
    Key(Qt::Key_End);
    EXPECT_FALSE(tn->Model().Viewing);

    // "Halt": a goodbye, then the host closes and the control notices.
    Type("\r");
    ASSERT_TRUE(Shows("Select option:"));
    Type("4\r");
    ASSERT_TRUE(WaitFor([&] { return !tn->Connected; }));
    EXPECT_NE(tn->ScreenText().find("Goodbye."), std::string::npos);

    // Codes are neither logged nor shown.
    for (const std::string &line : server->logLines()) {
        EXPECT_EQ(line.find("CLIN1234"), std::string::npos) << line;
        EXPECT_EQ(line.find("CLIN!5678"), std::string::npos) << line;
    }
}

} // namespace
