// The telnet window and the host box against the stand-in's telnet
// service: where the terminal connects, when, and what each menu item does.
#include "telnet_env.h"
#include "testenv.h"

#include "platform/com/com.h"
#include "platform/forms/defaultform.h"
#include "platform/testing/robot.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmQuestion.h"
#include "zorvane/startup/frmTelnet.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_telnet_test_cases {

using namespace zorvane;
using namespace telnet_env;
using zor::robot::Robot;

// Each test gets a fresh fixture and so a fresh `env`. The robot, the default telnet window and
// `gsTelnetHost` are shared across tests, so SetUp and TearDown reset them.
class TelnetWindow : public ::testing::Test {
protected:
    // The default frmTelnet is discarded here so that the first Open of each test loads the window
    // anew and runs its connecting Load, rather than reusing a window left by an earlier test.
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        ASSERT_GT(env.Server().telnetPort(), 0);
        zor::DiscardDefaultForm<frmTelnet>();
    }
    // Every form is discarded before the default telnet form, and the host global is cleared,
    // because tests both set `gsTelnetHost` and check what Load writes into it. CheckAllUsed runs
    // last, after all windows are gone.
    void TearDown() override {
        for (zor::Form *f : zor::Forms())
            f->Discard();
        zor::DiscardDefaultForm<frmTelnet>();
        gsTelnetHost.clear();
        Robot::Get().CheckAllUsed();
    }
    // The port is narrowed to int32_t. Every value these tests pass (a closed port, 40000) fits.
    void SetTelnetPort(long port) { goServer->put_TelnetPort(static_cast<int32_t>(port)); }
    // Open always returns the same default instance. Tests keep the reference from their first
    // Open and use it again after mnuClose and a second Open.
    frmTelnet &Open() {
        ShowTelnet();
        return zor::DefaultForm<frmTelnet>();
    }
    // Answers the host box: Retype then OK, or Cancel when `text` is null.
    void AnswerHostBox(const char *text, std::string *shownText = nullptr) {
        // The handler must be registered before the click that opens the box. The text it shows is
        // read before Retype, so `shownText` holds what the box offered, not what was typed.
        Robot::Get().OnModal("frmQuestion", [text, shownText](zor::Form &f) {
            auto &q = dynamic_cast<frmQuestion &>(f);
            EXPECT_EQ(q.Caption(), "Enter Host Name Or Address");
            if (shownText) *shownText = q.txtEntry.Text();
            if (!text) {
                Robot::Get().Click(q, "cmdCancel");
                return;
            }
            Robot::Get().Retype(q.txtEntry, text);
            Robot::Get().Click(q, "cmdOK");
        });
    }
    varnix::Server &Service() { return env.Server(); }

    testenv::TestEnv env;
};

// The host is set to "elsewhere" so that the later check proves Load replaced it with the server's
// address.
TEST_F(TelnetWindow, LoadTakesTheServersHostAndPortAndOnlyTheFirstActivationConnects) {
    gsTelnetHost = "elsewhere";
    frmTelnet &w = Open();
    EXPECT_EQ(w.Caption(), "Telnet Session");
    EXPECT_EQ(gsTelnetHost, "127.0.0.1");
    EXPECT_EQ(Port(w.Telnet), env.Server().telnetPort());
    EXPECT_EQ(Host(w.Telnet), "127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
    EXPECT_TRUE(Shows(w.Telnet, "ACCESS CODE:"));

    // Another window active and back again: no second connection.
    zor::Form other("frmOther");
    other.Show();
    w.SetFocus();
    other.SetFocus();
    w.SetFocus();
    // The predicate is never true, so this just lets events run for 200 ms. A stray second
    // connection from the activations would have time to reach the server before the counts are
    // read.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(Opened(Service()), 1u);
    EXPECT_EQ(StillOpen(Service()), 1u);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

// A server chosen from the sign-on list keeps its options in its text
// ("127.0.0.1 PORT=9300"): the terminal and the host box take the host alone.
TEST_F(TelnetWindow, AServerTextWithOptionsGivesTheTerminalItsHostAlone) {
    goServer->put_Server("127.0.0.1 PORT=" + std::to_string(env.Server().port()) + " UCI=VAH");
    frmTelnet &w = Open();
    EXPECT_EQ(gsTelnetHost, "127.0.0.1");
    EXPECT_EQ(Host(w.Telnet), "127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
    EXPECT_TRUE(Shows(w.Telnet, "ACCESS CODE:"));
    std::string shown;
    // Cancel leaves the connection alone. The box is answered only to capture the host it shows.
    AnswerHostBox(nullptr, &shown);
    Robot::Get().ClickMenu(w, "mnuNewHost");
    EXPECT_EQ(shown, "127.0.0.1");
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(TelnetWindow, AClosedPortSaysUnableToConnectAndReconnectTriesTheSamePort) {
    const int closed = ClosedPort();
    SetTelnetPort(closed);
    // The message box appears inside Open, so it is scripted first. The window still loads, and
    // exactly one box is shown.
    Robot::Get().ExpectMsgBox("Unable To Connect!");
    frmTelnet &w = Open();
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);

    Robot::Get().ExpectMsgBox("Unable To Connect!");
    Robot::Get().ClickMenu(w, "mnuReconnect");
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 2u);
    EXPECT_EQ(Host(w.Telnet), "127.0.0.1");
    EXPECT_EQ(Port(w.Telnet), closed);
    EXPECT_TRUE(w.IsLoaded());
    // No connection reaches the service: the closed port is not the service's port.
    EXPECT_EQ(Opened(Service()), 0u);
}

// Connecting lets waiting events run; an activation among them (the window
// system activating another window and this one again) finds the first
// connection already under way: one attempt, one "Unable To Connect!".
TEST_F(TelnetWindow, AnActivationWhileItConnectsDoesNotConnectAgain) {
    SetTelnetPort(ClosedPort());
    zor::Form other("frmOther");
    other.Show();
    bool duringTheFirstConnect = false;
    // A zero-delay timer fires only when the connect lets queued events run. At that moment the
    // window is loaded but no box has been shown yet, which proves the activation lands
    // mid-connect.
    QTimer::singleShot(0, [&] {
        duringTheFirstConnect = zor::DefaultForm<frmTelnet>().IsLoaded() &&
                                Robot::Get().MessageBoxes().empty();
        other.SetFocus();
        zor::DefaultForm<frmTelnet>().SetFocus();
    });
    Robot::Get().ExpectMsgBox("Unable To Connect!");
    frmTelnet &w = Open();
    EXPECT_TRUE(duringTheFirstConnect);
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);
    // Later activations connect nothing either.
    other.SetFocus();
    w.SetFocus();
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);
}

// After the first connection is closed, the window is reopened on port 40000. Both the open and a
// reconnect must fail there.
TEST_F(TelnetWindow, APortTheTerminalRefusesNeverReachesItsEarlierPort) {
    frmTelnet &w = Open();
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
    Robot::Get().ClickMenu(w, "mnuClose");
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));

    // Above what the terminal keeps; the window opens all the same.
    SetTelnetPort(40000);
    Robot::Get().ExpectMsgBox("Unable To Connect!");
    Open();
    EXPECT_TRUE(w.IsLoaded());
    Robot::Get().ExpectMsgBox("Unable To Connect!");
    Robot::Get().ClickMenu(w, "mnuReconnect");
    WaitFor([] { return false; }, 200);
    // Opened stays at 1, the very first connection. Neither the failed open nor the reconnect fell
    // back to the service's port.
    EXPECT_EQ(Opened(Service()), 1u);
}

TEST_F(TelnetWindow, NewHostReconnectsOnlyForAnotherHostOnTheSamePort) {
    frmTelnet &w = Open();
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));

    struct Case {
        const char *answer; // null: Cancel
        bool reconnects;
    };
    const Case cases[] = {{nullptr, false}, {"127.0.0.1", false}, {"localhost", true}};
    // This starts at 1 because Open's own connection is already counted.
    size_t opened = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "Cancel");
        const std::string before = gsTelnetHost;
        std::string shown;
        AnswerHostBox(c.answer, &shown);
        Robot::Get().ClickMenu(w, "mnuNewHost");
        EXPECT_EQ(shown, before);
        if (c.reconnects) ++opened;
        // The server sees the old connection close a moment after the new one opens.
        WaitFor([&] { return Opened(Service()) == opened && StillOpen(Service()) == 1; },
                c.reconnects ? 5000 : 200);
        EXPECT_EQ(Opened(Service()), opened);
        EXPECT_EQ(StillOpen(Service()), 1u);
    }
    // The old connection was closed for the new one, typed as it was.
    EXPECT_TRUE(Service().telnetSessions()[0].closed);
    EXPECT_EQ(gsTelnetHost, "localhost");
    EXPECT_EQ(Host(w.Telnet), "localhost");
    EXPECT_EQ(Port(w.Telnet), env.Server().telnetPort());
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(TelnetWindow, HostBoxKeepsLowerCaseAndRefusesAnEmptyHost) {
    gsTelnetHost = "127.0.0.1";
    gnQuestionMode = 0;
    bool checked = false;
    Robot::Get().OnModal("frmQuestion", [&](zor::Form &f) {
        auto &q = dynamic_cast<frmQuestion &>(f);
        auto &r = Robot::Get();
        EXPECT_TRUE(q.cmdOK.Enabled());
        // Emptying the entry disables OK, and Enter is then ignored, so the box stays loaded.
        r.Retype(q.txtEntry, "");
        EXPECT_FALSE(q.cmdOK.Enabled());
        // Enter does nothing while the box is empty.
        r.PressKey(q.txtEntry, zor::vbKeyReturn);
        EXPECT_TRUE(q.IsLoaded());
        r.Type(q.txtEntry, "MyHost.clinic.local ");
        EXPECT_TRUE(q.cmdOK.Enabled());
        r.PressKey(q.txtEntry, zor::vbKeyReturn);
        EXPECT_FALSE(q.IsLoaded());
        checked = true;
    });
    frmQuestion q;
    q.Show(zor::vbModal);
    EXPECT_TRUE(checked);
    EXPECT_EQ(gsTelnetHost, "MyHost.clinic.local ");

    Robot::Get().OnModal("frmQuestion", [](zor::Form &f) {
        auto &box = dynamic_cast<frmQuestion &>(f);
        EXPECT_EQ(box.txtEntry.Text(), "MyHost.clinic.local ");
        Robot::Get().Retype(box.txtEntry, "other");
        // Escape discards the retyped "other", so the host keeps its earlier value.
        Robot::Get().PressKey(box.txtEntry, zor::vbKeyEscape);
    });
    frmQuestion again;
    again.Show(zor::vbModal);
    EXPECT_EQ(gsTelnetHost, "MyHost.clinic.local ");
}

TEST_F(TelnetWindow, CloseDisconnectsAndReopeningTakesTheServersAddressAgain) {
    frmTelnet &w = Open();
    ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
    AnswerHostBox("localhost");
    Robot::Get().ClickMenu(w, "mnuNewHost");
    ASSERT_TRUE(WaitFor([&] { return Opened(Service()) == 2; }));

    // mnuClose unloads the window and drops the connection. The earlier "localhost" choice must
    // not outlive the window.
    Robot::Get().ClickMenu(w, "mnuClose");
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));

    Open();
    EXPECT_EQ(gsTelnetHost, "127.0.0.1");
    EXPECT_EQ(Host(w.Telnet), "127.0.0.1");
    // Three connections in all: the first Open, "localhost", and the reopen back on the server's
    // address.
    EXPECT_TRUE(WaitFor([&] { return Opened(Service()) == 3 && StillOpen(Service()) == 1; }));
}

TEST_F(TelnetWindow, WithoutTheTerminalTheWindowOpensAndEveryConnectionIsRefused) {
    ASSERT_EQ(zor::com::UnregisterClass(kTerminalProgId), zor::com::kOk);
    auto &r = Robot::Get();
    // Both boxes are scripted in the order they appear during Open: the load failure, then the
    // failed connect.
    r.ExpectMsgBox("could not be loaded");
    r.ExpectMsgBox("Unable To Connect!");
    frmTelnet &w = Open();
    EXPECT_TRUE(w.IsLoaded());
    r.ExpectMsgBox("Unable To Connect!");
    r.ClickMenu(w, "mnuReconnect");
    r.ExpectMsgBox("Unable To Connect!");
    // Even a new host connects to nothing without the terminal. Close still unloads the window.
    AnswerHostBox("localhost");
    r.ClickMenu(w, "mnuNewHost");
    r.ClickMenu(w, "mnuClose");
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Opened(Service()), 0u);
    // The library is registered again so later tests have the terminal. Without ZOR_BIN_DIR it is
    // looked up in the working directory.
    const char *bin = std::getenv("ZOR_BIN_DIR");
    ASSERT_EQ(zor::com::RegisterLibrary(std::string(bin ? bin : ".") + "/libwextn.so"),
              zor::com::kOk);
}

} // namespace startup_telnet_test_cases
