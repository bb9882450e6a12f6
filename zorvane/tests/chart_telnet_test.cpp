// The chart's Telnet tab against the stand-in's telnet service: the four
// buttons, their states, the host box and the terminal's focus.
#include "chart_env.h"
#include "telnet_env.h"

#include "zorvane/chart/frmChart_telnet.h"
#include "zorvane/startup/frmQuestion.h"
#include "zorvane/startup/frmTelnet.h"

#include "platform/com/com.h"

#include <cstdlib>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_telnet_test_cases {

using namespace zorvane;
using namespace chart_env;
using namespace telnet_env;

// In this fixture ZORNTNH is among the keys, and that key decides whether New Host is enabled, as
// NewHostFollowsItsKeyAndProgrammersKeepIt shows.
class ChartTelnet : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        env->SetUserKeys({"ZORTCV", "ZORTTN", "ZORNTNH"});
    }
    varnix::Server &Service() { return env->Server(); }
    zor::OleControl &Terminal(frmChart &c) { return c.TelnetPart().Telnet; }

    // Connect, Disconnect, Reconnect, New Host enabled?
    static std::vector<bool> States(frmChart &c) {
        // The order matches AtLoad and Connected, so a single vector comparison checks all four
        // buttons at once.
        return {c.cmdConnect.Enabled(), c.cmdDisconnect.Enabled(), c.cmdReconnect.Enabled(),
                c.cmdNewHost.Enabled()};
    }
    static const std::vector<bool> &AtLoad() {
        // Before connecting, only Connect and New Host are enabled.
        static const std::vector<bool> s{true, false, false, true};
        return s;
    }
    static const std::vector<bool> &Connected() {
        // After Connect, whether or not it reached the host, Connect is disabled and the other
        // three are enabled.
        static const std::vector<bool> s{false, true, true, true};
        return s;
    }
    void AnswerHostBox(const char *text) {
        // The handler is installed before the click that opens the host box. A null text cancels;
        // any other text is retyped into the entry and confirmed.
        Robot::Get().OnModal("frmQuestion", [text](zor::Form &f) {
            auto &q = dynamic_cast<frmQuestion &>(f);
            EXPECT_EQ(q.Caption(), "Enter Host Name Or Address");
            if (!text) return Robot::Get().Click(q, "cmdCancel");
            Robot::Get().Retype(q.txtEntry, text);
            Robot::Get().Click(q, "cmdOK");
        });
    }
    void Settle() {
        // The predicate never holds, so this waits out the full 150 timeout, giving the terminal
        // time to open a session it should not open.
        WaitFor([] { return false; }, 150);
    }
};

TEST_F(ChartTelnet, ButtonsFollowConnectReconnectAndDisconnect) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        zor::OleControl &tn = Terminal(c);
        EXPECT_EQ(States(c), AtLoad());
        // Nothing connects until the user asks.
        Settle();
        // No session was opened after the settle, which shows that the chart load does not
        // connect.
        EXPECT_EQ(Opened(Service()), 0u);

        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        EXPECT_TRUE(tn.HasFocus());

        r.Click(c, "cmdConnect");
        EXPECT_EQ(States(c), Connected());
        EXPECT_TRUE(tn.HasFocus());
        // Connect aims the terminal at the server's address and telnet port.
        EXPECT_EQ(Host(tn), "127.0.0.1");
        EXPECT_EQ(Port(tn), Service().telnetPort());
        ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
        EXPECT_TRUE(Shows(tn, "ACCESS CODE:"));

        r.Click(c, "cmdReconnect");
        EXPECT_EQ(States(c), Connected());
        // Reconnect opens a second session and closes the first, so two sessions were opened but
        // only one is still open.
        ASSERT_TRUE(WaitFor([&] { return Opened(Service()) == 2 && StillOpen(Service()) == 1; }));
        EXPECT_TRUE(Service().telnetSessions()[0].closed);

        r.Click(c, "cmdDisconnect");
        EXPECT_EQ(States(c), AtLoad());
        EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));

        // Switching away and back gives the terminal the focus again.
        r.ClickTab(c.tabChart, frmChart::TabCover);
        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        EXPECT_TRUE(tn.HasFocus());
        EXPECT_TRUE(r.MessageBoxes().empty());
    });
}

// From the focused terminal, connected or not, Tab and Shift+Tab stay in it
// while Ctrl+T and Ctrl+Shift+T step the chart's tabs and the tab's access
// keys press its buttons.
TEST_F(ChartTelnet, TheChartsKeysReachTheTabFromTheTerminalAndTabStaysInIt) {
    // ZORTHS adds the Hlth Sum tab, which the test expects to come next after Telnet among the
    // visible tabs.
    env->SetUserKeys({"ZORTCV", "ZORTTN", "ZORNTNH", "ZORTHS"});
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        zor::OleControl &tn = Terminal(c);
        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        ASSERT_TRUE(tn.HasFocus());
        auto tabStays = [&](const char *when) {
            // Both plain Tab and Shift+Tab are checked, and focus and the current tab must both
            // stay where they were.
            for (int shift : {0, int(zor::vbShiftMask)}) {
                r.PressKey(c, zor::vbKeyTab, shift);
                EXPECT_TRUE(tn.HasFocus()) << when << (shift ? ", Shift+Tab" : ", Tab");
                EXPECT_EQ(c.tabChart.Tab(), frmChart::TabTelnet) << when;
            }
        };
        tabStays("not connected");

        // Forward to "Hlth Sum", back to the terminal, back again to "Cover".
        r.PressKey(c, 'T', zor::vbCtrlMask);
        EXPECT_EQ(c.tabChart.Tab(), frmChart::TabHlthSum);
        // Ctrl+Shift+T steps back. Two steps back from Hlth Sum pass Telnet and reach Cover.
        r.PressKey(c, 'T', zor::vbCtrlMask | zor::vbShiftMask);
        EXPECT_EQ(c.tabChart.Tab(), frmChart::TabTelnet);
        EXPECT_TRUE(tn.HasFocus());
        r.PressKey(c, 'T', zor::vbCtrlMask | zor::vbShiftMask);
        EXPECT_EQ(c.tabChart.Tab(), frmChart::TabCover);
        r.PressKey(c, 'T', zor::vbCtrlMask);
        // Returning to Telnet by key must hand the focus back to the terminal before the
        // access-key checks.
        ASSERT_EQ(c.tabChart.Tab(), frmChart::TabTelnet);
        ASSERT_TRUE(tn.HasFocus());

        // Alt+C: "&Connect", and the terminal has the keys again.
        r.PressKey(c, 'C', zor::vbAltMask);
        EXPECT_EQ(States(c), Connected());
        ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
        EXPECT_TRUE(Shows(tn, "ACCESS CODE:"));
        ASSERT_TRUE(tn.HasFocus());
        tabStays("connected");
        // Alt+D presses Disconnect and returns the buttons to their load states.
        r.PressKey(c, 'D', zor::vbAltMask);
        EXPECT_EQ(States(c), AtLoad());
        EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));
        EXPECT_TRUE(r.MessageBoxes().empty());
    });
}

// A port where nothing connects makes Connect fail with a box, yet the buttons switch as if
// connected.
TEST_F(ChartTelnet, UnableToConnectStillShowsTheConnectedButtons) {
    const int closed = ClosedPort();
    goServer->put_TelnetPort(closed);
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        r.ExpectMsgBox("Unable To Connect!");
        r.Click(c, "cmdConnect");
        EXPECT_EQ(States(c), Connected());
        // Reconnect tries the same host and port again.
        r.ExpectMsgBox("Unable To Connect!");
        // Reconnect retries the same host and port and fails the same way, which makes two boxes
        // in all.
        r.Click(c, "cmdReconnect");
        EXPECT_EQ(Host(Terminal(c)), "127.0.0.1");
        EXPECT_EQ(Port(Terminal(c)), closed);
        EXPECT_EQ(r.MessageBoxes().size(), 2u);
        // Disconnect with nothing open only switches the buttons.
        r.Click(c, "cmdDisconnect");
        EXPECT_EQ(States(c), AtLoad());
        EXPECT_EQ(Opened(Service()), 0u);

        // A port above what the terminal keeps never reaches its earlier one.
        goServer->put_TelnetPort(Service().telnetPort());
        r.Click(c, "cmdConnect");
        ASSERT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
        // With a session open, the port is changed to 40000. Reconnecting then closes the open
        // session and raises the box without opening a new one, so one session was ever opened and
        // none stays open.
        goServer->put_TelnetPort(40000);
        r.ExpectMsgBox("Unable To Connect!");
        r.Click(c, "cmdReconnect");
        Settle();
        EXPECT_EQ(Opened(Service()), 1u);
        EXPECT_EQ(StillOpen(Service()), 0u);
    });
}

// New Host reconnects only when the entered text differs from the current host, and case alone
// counts as a difference. Cancel and the same address do nothing.
TEST_F(ChartTelnet, NewHostReconnectsForAnyOtherTextEvenInCaseOnly) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        zor::OleControl &tn = Terminal(c);
        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        struct Case {
            const char *answer; // null: Cancel
            bool reconnects;
        };
        const Case cases[] = {
            {nullptr, false}, {"127.0.0.1", false}, {"localhost", true}, {"LOCALHOST", true}};
        // This counts the sessions the cases expect to be opened, and it rises only on a
        // reconnecting case.
        size_t opened = 0;
        for (const Case &k : cases) {
            SCOPED_TRACE(k.answer ? k.answer : "Cancel");
            // The focus is put on New Host first. After the box closes, the terminal must have the
            // focus again.
            r.Focus(c.cmdNewHost);
            AnswerHostBox(k.answer);
            r.Click(c, "cmdNewHost");
            EXPECT_TRUE(tn.HasFocus());
            if (k.reconnects) ++opened;
            // The wait is long when a session should open and short when none should, and the
            // count is checked either way.
            WaitFor([&] { return Opened(Service()) == opened; }, k.reconnects ? 5000 : 150);
            EXPECT_EQ(Opened(Service()), opened);
            // Until the first reconnect nothing has been opened, so the buttons stay at their load
            // states.
            EXPECT_EQ(States(c), opened ? Connected() : AtLoad());
        }
        // The last entered text is kept as typed, upper case included.
        EXPECT_EQ(gsTelnetHost, "LOCALHOST");
        EXPECT_EQ(Host(tn), "LOCALHOST");
        EXPECT_EQ(Port(tn), Service().telnetPort());
        EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
    });
    // Closing the chart disconnects; the next chart starts from the server's address.
    EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));
    // A new chart takes the host back from the server's address, not from the host last entered.
    InChart([&](frmChart &) { EXPECT_EQ(gsTelnetHost, "127.0.0.1"); });
}

TEST_F(ChartTelnet, NewHostFollowsItsKeyAndProgrammersKeepIt) {
    struct Case {
        std::vector<std::string> keys;
        bool programmer;
        bool newHost;
    };
    // Without ZORNTNH, New Host is disabled. A programmer with no keys has it enabled.
    const Case cases[] = {{{"ZORTCV", "ZORTTN"}, false, false}, {{}, true, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.programmer ? "programmer" : "without ZORNTNH");
        env->SetUserKeys(k.keys, k.programmer);
        InChart([&](frmChart &c) {
            EXPECT_TRUE(c.tabChart.TabVisible(frmChart::TabTelnet));
            EXPECT_EQ(c.cmdNewHost.Enabled(), k.newHost);
            // Connect works on the server's address all the same.
            Robot::Get().ClickTab(c.tabChart, frmChart::TabTelnet);
            Robot::Get().Click(c, "cmdConnect");
            EXPECT_EQ(Host(Terminal(c)), "127.0.0.1");
            EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 1; }));
        });
        EXPECT_TRUE(WaitFor([&] { return StillOpen(Service()) == 0; }));
    }
}

TEST_F(ChartTelnet, WithoutTheTerminalTheChartOpensAndConnectingIsRefused) {
    // Unregistering the terminal class makes its load fail when the chart opens, and that raises
    // the expected box.
    ASSERT_EQ(zor::com::UnregisterClass(kTerminalProgId), zor::com::kOk);
    Robot::Get().ExpectMsgBox("could not be loaded");
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabTelnet);
        r.ExpectMsgBox("Unable To Connect!");
        r.Click(c, "cmdConnect");
        // Connect still switches the buttons, although each attempt raises the box.
        EXPECT_EQ(States(c), Connected());
        r.ExpectMsgBox("Unable To Connect!");
        r.Click(c, "cmdReconnect");
        r.Click(c, "cmdDisconnect");
        EXPECT_EQ(States(c), AtLoad());
    });
    // No session reached the server.
    EXPECT_EQ(Opened(Service()), 0u);
    // The library is registered again from ZOR_BIN_DIR, or from the current directory when that
    // variable is unset, to bring the terminal back for later tests.
    const char *bin = std::getenv("ZOR_BIN_DIR");
    ASSERT_EQ(zor::com::RegisterLibrary(std::string(bin ? bin : ".") + "/libwextn.so"),
              zor::com::kOk);
}

} // namespace chart_telnet_test_cases
