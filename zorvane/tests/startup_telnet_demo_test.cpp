// The terminal in the demo clinic, end to end: "&Telnet" on the start-up
// window and the chart's Telnet tab reach the stand-in's terminal service,
// where the user signs on with the demo codes and looks a patient up.
#include "startup_env.h"
#include "telnet_env.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_telnet.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/frmTelnet.h"
#include "zorvane/startup/startup.h"

#include "platform/com/zorreg/serverlist.h"
#include "platform/forms/defaultform.h"

#include <sstream>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_telnet_demo_test_cases {

using namespace zorvane;
using namespace telnet_env;
using zor::robot::Robot;

class DemoTerminal : public startup_env::StartupTest {
protected:
    void StartDemo(const std::string &access, const std::string &verify) {
        varnix::ServerOptions so;
        so.logToStderr = false;
        so.fixture = "demo";
        so.telnetPort = 0;
        standIn = std::make_unique<varnix::Server>(so);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;
        // The connection's ports as the demo stores them.
        ASSERT_EQ(
            zor::com::PutServerFirst("127.0.0.1", standIn->port(), nullptr, standIn->telnetPort()),
            0);
        SignOnAs(access, verify);
        // The server text as the demo's sign-on list holds it.
        goServer->put_Server("127.0.0.1 PORT=" + std::to_string(standIn->port()));
        goServer->put_TelnetPort(standIn->telnetPort());
        Openers().ChoosePatient = ShowChoosePatient;
        Openers().Telnet = ShowTelnet;
        ConnectChart();
        zor::DiscardDefaultForm<frmTelnet>();
        w = std::make_unique<frmOptions>();
        w->Show();
    }
    void TearDown() override {
        Openers() = StartupOpeners{};
        PatientOpeners() = {};
        w.reset();
        zor::DiscardDefaultForm<frmTelnet>();
        StartupTest::TearDown();
    }

    // At the menu: "Patient Inquiry" with the arrows, a name prefix, the
    // patient picked by name from the matches.
    void LookUp(zor::OleControl &tn, const std::string &prefix, const std::string &name) {
        Key(tn, Qt::Key_Down);
        Key(tn, Qt::Key_Down);
        Type(tn, "\r");
        ASSERT_TRUE(Shows(tn, "Select PATIENT NAME:"));
        Type(tn, prefix + "\r");
        ASSERT_TRUE(Shows(tn, "CHOOSE 1-"));
        std::istringstream lines(ScreenText(tn));
        std::string line, number;
        while (std::getline(lines, line))
            if (line.find(name) != std::string::npos) {
                std::istringstream(line) >> number;
                break;
            }
        ASSERT_FALSE(number.empty()) << ScreenText(tn);
        Type(tn, number + "\r");
    }
    void ExpectPatientScreen(zor::OleControl &tn) {
        ASSERT_TRUE(Shows(tn, "Press RETURN to continue"));
        const std::string screen = ScreenText(tn);
        EXPECT_NE(screen.find("DUNMORROW,BRUNO D"), std::string::npos) << screen;
        EXPECT_NE(screen.find("903-21-1411"), std::string::npos) << screen;
        EXPECT_NE(screen.find("1004"), std::string::npos) << screen;
        EXPECT_NE(screen.find("RIVERBEND HEALTH CENTER"), std::string::npos) << screen;
        EXPECT_NE(screen.find("2004"), std::string::npos) << screen;
        EXPECT_NE(screen.find("Latest visits"), std::string::npos) << screen;
        // Back to the menu.
        Type(tn, "\r");
        EXPECT_TRUE(Shows(tn, "Select option:"));
    }

    // The clinician's "&Telnet" on the start-up window: the terminal window
    // (none when the demo could not start).
    frmTelnet *OpenTerminalWindow() {
        StartDemo("CLIN1234", "CLIN!5678");
        if (HasFatalFailure() || !ServerOpen()) return nullptr;
        Robot::Get().Click(*w, "cmdOption", 5);
        if (!Robot::Get().IsLoaded("frmTelnet")) return nullptr;
        return &zor::DefaultForm<frmTelnet>();
    }

    std::unique_ptr<frmOptions> w;
};

TEST_F(DemoTerminal, TelnetButtonOpensTheTerminalWhereAPatientIsLookedUp) {
    frmTelnet *opened = OpenTerminalWindow();
    ASSERT_TRUE(opened);
    auto &r = Robot::Get();
    auto &t = *opened;
    // Not modal: the start-up window stays usable beside it.
    EXPECT_FALSE(t.IsModal());
    EXPECT_TRUE(w->Enabled());
    ASSERT_TRUE(SignOn(t.Telnet, "clin1234", "CLIN!5678"));
    EXPECT_NE(ScreenText(t.Telnet).find("CLINICIAN,CASEY"), std::string::npos);
    LookUp(t.Telnet, "dun", "DUNMORROW,BRUNO D");
    ExpectPatientScreen(t.Telnet);

    // A name that matches nobody, and one that matches one patient only.
    struct Case {
        const char *typed;
        const char *shows;
    };
    const Case cases[] = {{"zzz", "No patient's name starts with that."},
                          {"alderwood,ada", "Chart numbers"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Type(t.Telnet, "3\r");
        ASSERT_TRUE(Shows(t.Telnet, "Select PATIENT NAME:"));
        Type(t.Telnet, std::string(c.typed) + "\r");
        ASSERT_TRUE(Shows(t.Telnet, "Press RETURN to continue"));
        EXPECT_NE(ScreenText(t.Telnet).find(c.shows), std::string::npos);
        EXPECT_EQ(ScreenText(t.Telnet).find("CHOOSE"), std::string::npos);
        Type(t.Telnet, "\r");
        ASSERT_TRUE(Shows(t.Telnet, "Select option:"));
    }

    // Closing the start-up window unloads the terminal, which disconnects.
    r.CloseWindow(*w);
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_TRUE(WaitFor([&] { return Opened(*standIn) == 1 && StillOpen(*standIn) == 0; }));
}

// The patient list runs far past the screen: the terminal keeps as many
// lines as its capacity and drops only the oldest, so the whole list can be
// scrolled back to. Halt ends the session: the window shows it ended, and
// Reconnect starts a new one.
TEST_F(DemoTerminal, TheWholePatientListStaysInScrollBackAndHaltEndsTheSession) {
    frmTelnet *opened = OpenTerminalWindow();
    ASSERT_TRUE(opened);
    auto &r = Robot::Get();
    auto &t = *opened;
    ASSERT_TRUE(SignOn(t.Telnet, "clin1234", "CLIN!5678"));
    r.Type(t.Telnet, "1\r");
    ASSERT_TRUE(Shows(t.Telnet, "Press RETURN to continue"));

    const std::vector<std::string> buffer = TextLines(BufferText(t.Telnet));
    EXPECT_EQ(Get(t.Telnet, 15).ToLong(), 500); // LineCount: the capacity
    EXPECT_EQ(buffer.size(), 500u);
    size_t header = 0, total = 0;
    long patients = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i].rfind("  IEN  NAME", 0) == 0) header = i;
        if (buffer[i].find(" patients.") != std::string::npos) {
            total = i;
            patients = std::atol(buffer[i].c_str());
        }
    }
    ASSERT_GT(header, 0u);
    EXPECT_GT(patients, 400);
    EXPECT_EQ(static_cast<long>(total - header - 1), patients);

    // By keys back to the oldest line kept (F11 enters the view, Home goes
    // to its top), and End back to the live screen.
    r.PressKey(t.Telnet, zor::vbKeyF1 + 10);
    r.PressKey(t.Telnet, zor::vbKeyHome);
    const std::vector<std::string> viewed = TextLines(ScreenText(t.Telnet));
    EXPECT_EQ(viewed, std::vector<std::string>(buffer.begin(), buffer.begin() + 24));
    r.PressKey(t.Telnet, zor::vbKeyEnd);
    EXPECT_NE(ScreenText(t.Telnet).find("Press RETURN to continue"), std::string::npos);
    EXPECT_GT(TextColourPixels(t.Telnet), 0);

    r.Type(t.Telnet, "\r");
    ASSERT_TRUE(Shows(t.Telnet, "Select option:"));
    r.Type(t.Telnet, "4\r");
    ASSERT_TRUE(Shows(t.Telnet, "Goodbye."));
    ASSERT_TRUE(WaitFor([&] { return StillOpen(*standIn) == 0; }));
    // The last screen stays, faded; typing goes nowhere.
    EXPECT_TRUE(WaitFor([&] { return TextColourPixels(t.Telnet) == 0; }));
    EXPECT_NE(ScreenText(t.Telnet).find("Goodbye."), std::string::npos);
    r.Type(t.Telnet, "1\r");
    EXPECT_EQ(TextColourPixels(t.Telnet), 0);

    r.ClickMenu(t, "mnuReconnect");
    ASSERT_TRUE(Shows(t.Telnet, "ACCESS CODE:"));
    EXPECT_EQ(Opened(*standIn), 2u);
    EXPECT_GT(TextColourPixels(t.Telnet), 0);
    EXPECT_TRUE(r.MessageBoxes().empty());
}

TEST_F(DemoTerminal, ChartTelnetTabConnectsAndLooksAPatientUp) {
    StartDemo("TERM1234", "TERM!5678");
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    bool shown = false;
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        r.OnModal("frmChart", [&](zor::Form &cf) {
            auto &c = dynamic_cast<frmChart &>(cf);
            shown = true;
            ASSERT_TRUE(c.tabChart.TabVisible(frmChart::TabTelnet));
            r.ClickTab(c.tabChart, frmChart::TabTelnet);
            // This user may not point the terminal elsewhere.
            EXPECT_FALSE(c.cmdNewHost.Enabled());
            r.Click(c, "cmdConnect");
            zor::OleControl &tn = c.TelnetPart().Telnet;
            EXPECT_TRUE(tn.HasFocus());
            ASSERT_TRUE(SignOn(tn, "TERM1234", "TERM!5678"));
            LookUp(tn, "Dun", "DUNMORROW,BRUNO D");
            ExpectPatientScreen(tn);
            r.Click(c, "cmdMain");
        });
        auto &p = dynamic_cast<frmChoosePat &>(f);
        r.Retype(p.txtEntry, "dunmorrow");
        r.Click(p, "cmdDisplay");
    });
    r.Click(*w, "cmdOption", 0);
    EXPECT_TRUE(shown);
    // The chart's unload disconnected the terminal.
    EXPECT_TRUE(WaitFor([&] { return Opened(*standIn) == 1 && StillOpen(*standIn) == 0; }));
}

} // namespace startup_telnet_demo_test_cases
