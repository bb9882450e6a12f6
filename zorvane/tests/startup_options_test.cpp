// The start-up window against the stand-in: sign-on, the key gate, the
// option buttons each user's keys allow, the visit and diagnosis defaults in
// the registry, reconnecting, and every way the program ends.
#include "startup_env.h"

#include "platform/forms/hooks.h"
#include "platform/runtime/runtime.h"
#include "zorvane/startup/frmAboutLab.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/startup.h"

#include <filesystem>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_options_test_cases {

using namespace zorvane;
using startup_env::Options;
using zor::robot::Robot;
namespace reg = zor::registry;

// Exercises frmOptions, the program's first window, against a server started by StartStandIn. It
// covers sign-on through the library's dialogs, the ZORVANE key gate, which option buttons show
// and where, the visit and diagnosis defaults kept under kDefaults in the current user's registry,
// reconnecting, and each way of exiting. StartAs starts the server, signs on a fixture user and
// shows the window. The window's Show runs sign-on, loading and layout before it returns, so the
// checks look at its state right afterwards. Robot answers modal dialogs and records message
// boxes, help requests and the program's end, and Sent searches the server's log for what the
// program sent.
constexpr const char *kDefaults = "Software\\Qorvel\\Zorvane\\Defaults";
// This is the box text when the signed-on user lacks the program key, checked both at first
// sign-on and after reconnecting.
const char *kNoKey = "You do not hold the ZORVANE security key. Please see your system manager.";

std::string Stored(const std::string &name) {
    // "<missing>" tells an absent value apart from one stored empty:
    // FirstStartStoresTheVisitDefaults expects StartDate to be "" because it is written empty.
    std::string v = "<missing>";
    reg::GetValue(reg::Hive::CurrentUser, kDefaults, name, v);
    return v;
}

void Store(const std::string &name, const std::string &value) {
    // SetValue returns 0 on success. The ASSERT ends only this helper.
    ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, kDefaults, name, value), 0);
}

// Place holds the index of a cmdOption button and the Left and Top it should have.
struct Place {
    int index;
    int left, top;
};

class StartupOptions : public startup_env::StartupTest {
protected:
    // Starts the program's first window for a user of the fixture.
    void StartAs(const std::string &access, const std::string &verify, const Options &o = {}) {
        StartStandIn(o);
        SignOnAs(access, verify);
        // A new window is made on each call, and its Show runs the sign-on dialog, the loading and
        // the key gate.
        w = std::make_unique<frmOptions>();
        w->Show();
    }
    void TearDown() override {
        // The window goes before the base teardown runs.
        w.reset();
        StartupTest::TearDown();
    }
    // The library asks for the server and the codes again after a disconnection.
    void AnswerServerDialog(const std::string &access = "CLERK123",
                            const std::string &verify = "CLERK!456") {
        const std::string text = "127.0.0.1 PORT=" + std::to_string(standIn->port());
        // The handler is registered before the menu click, because the dialog appears during that
        // click.
        Robot::Get().OnModal("dlgServerLogin", [text, access, verify](zor::Form &f) {
            auto &r = Robot::Get();
            r.Retype(f, "cboServer", text);
            r.Retype(f, "txtAccessCode", access);
            r.Retype(f, "txtVerifyCode", verify);
            r.Click(f, "cmdOK");
        });
    }
    bool Sent(const std::string &part) {
        // Each logged line is searched for the part as a substring.
        for (const std::string &line : standIn->logLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // The shown buttons are exactly `places` (Exit among them).
    void ExpectButtons(const std::vector<Place> &places) {
        // A hidden panel means the gate was not passed, so the button checks stop here.
        ASSERT_TRUE(w->ssPanel1.Visible());
        // All eight buttons are checked: those left out of places must be hidden, and those listed
        // must sit exactly where stated.
        for (int i = 0; i <= 7; ++i) {
            SCOPED_TRACE("cmdOption(" + std::to_string(i) + ") " + w->cmdOption[i].Caption());
            auto it = std::find_if(places.begin(), places.end(),
                                   [&](const Place &p) { return p.index == i; });
            EXPECT_EQ(w->cmdOption[i].Visible(), it != places.end());
            if (it == places.end()) continue;
            EXPECT_EQ(w->cmdOption[i].Left(), it->left);
            EXPECT_EQ(w->cmdOption[i].Top(), it->top);
        }
    }
    std::unique_ptr<frmOptions> w;
};

// Rows of the first column and the top of the second, as designed.
constexpr int kCol1 = 2295, kCol2 = 2295 + 1995;
// Rows are 600 apart, starting at 1275: Row(1) is 1275, Row(3) is 2475 and Row(5) is 3675.
constexpr int Row(int r) {
    return 1275 + (r - 1) * 600;
}

TEST_F(StartupOptions, ProgrammerWithoutKeysSeesEveryButtonInTwoColumns) {
    StartAs("PROG1234", "PROG!5678");
    EXPECT_FALSE(zor::ProgramEnding());
    EXPECT_EQ(gbProgrammer, kTrue);
    EXPECT_TRUE(w->BHOptions());
    // Buttons 0, 2, 5 and 6 fill the first column, 7 heads the second, and Exit (3) follows the
    // last shown button in the first column.
    ExpectButtons({{0, kCol1, Row(1)},
                   {2, kCol1, Row(2)},
                   {5, kCol1, Row(3)},
                   {6, kCol1, Row(4)},
                   {7, kCol2, Row(1)},
                   {3, kCol1, Row(5)}});
    EXPECT_EQ(w->panStatus.Caption(), "PROGRAMMER,PAT in NORTHSIDE CLINIC");
    EXPECT_EQ(gsUserName, "PROGRAMMER,PAT");
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

TEST_F(StartupOptions, PatientsAndTelnetKeysOnly) {
    StartAs("CLERK123", "CLERK!456");
    EXPECT_FALSE(w->BHOptions());
    // With fewer buttons shown, Exit moves up to row 3, right after button 5.
    ExpectButtons({{0, kCol1, Row(1)}, {5, kCol1, Row(2)}, {3, kCol1, Row(3)}});
    EXPECT_EQ(w->panStatus.Caption(), "CLERK,CORA in NORTHSIDE CLINIC");
}

TEST_F(StartupOptions, ProgramKeyAloneLeavesExitInTheFirstRow) {
    StartAs("ONLY1234", "ONLY!5678");
    // With only the program key, Exit alone takes the first row.
    ExpectButtons({{3, kCol1, Row(1)}});
}

TEST_F(StartupOptions, EveryKeyFillsTheSecondColumn) {
    StartAs("CLIN1234", "CLIN!5678");
    EXPECT_TRUE(w->BHOptions()) << "ZORBHV";
    ExpectButtons({{0, kCol1, Row(1)},
                   {2, kCol1, Row(2)},
                   {5, kCol1, Row(3)},
                   {6, kCol1, Row(4)},
                   {7, kCol2, Row(1)},
                   {3, kCol1, Row(5)}});
    // Two buttons stay hidden for the whole run.
    EXPECT_FALSE(w->cmdOption[1].Visible());
    EXPECT_FALSE(w->cmdOption[4].Visible());
    EXPECT_FALSE(w->mnuUserOptions.Visible());
}

TEST_F(StartupOptions, WithoutTheProgramKeyTheUserIsToldAndSignedOff) {
    // The box is expected before StartAs, because it appears during Show.
    Robot::Get().ExpectMsgBox(kNoKey);
    StartAs("NOKEY123", "NOKEY!456");
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 1u);
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Information");
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_FALSE(w->ssPanel1.Visible());
    // Failing the gate also closes the connection and leaves no session open on the server.
    EXPECT_FALSE(ServerOpen());
    EXPECT_TRUE(WaitForNoSessions());
    EXPECT_TRUE(Sent("#BYE#")) << "the program never ends with its connection open";
}

TEST_F(StartupOptions, CancelledSignOnEndsWithoutAnyBox) {
    StartStandIn();
    auto server = goServer.Get();
    server->put_Server("127.0.0.1");
    server->put_ServerPort(standIn->port());
    // Server and port are set directly, so only the code dialog appears; cancelling it ends the
    // program with no box.
    Robot::Get().OnModal("dlgLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    w = std::make_unique<frmOptions>();
    w->Show();
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
    EXPECT_FALSE(w->ssPanel1.Visible());
}

TEST_F(StartupOptions, ResizingBeforeAndAfterTheKeyGate) {
    StartStandIn();
    auto server = goServer.Get();
    server->put_Server("127.0.0.1");
    server->put_ServerPort(standIn->port());
    w = std::make_unique<frmOptions>();
    std::vector<std::pair<int, int>> designed;
    // The designed positions are recorded before Show changes anything.
    for (int i = 0; i <= 7; ++i)
        designed.push_back({w->cmdOption[i].Left(), w->cmdOption[i].Top()});
    bool checked = false;
    // While the code dialog shows, the key gate has not been passed yet.
    Robot::Get().OnModal("dlgLogin", [&](zor::Form &f) {
        // The window is doubled while the code dialog still holds the sign-on, so the layout after
        // the gate has not run yet.
        w->Move(w->Left(), w->Top(), w->Width() * 2, w->Height() * 2);
        EXPECT_FALSE(w->ssPanel1.Visible());
        // The resizer scales the design; the layout moves nothing.
        const double sx = w->ssPanel1.Width() / 6768.0, sy = w->ssPanel1.Height() / 5325.0;
        EXPECT_GT(sx, 1.5);
        for (int i = 0; i <= 7; ++i) {
            SCOPED_TRACE(i);
            // A tolerance of 30 allows for rounding in the resizer.
            EXPECT_NEAR(w->cmdOption[i].Left(), designed[i].first * sx, 30);
            EXPECT_NEAR(w->cmdOption[i].Top(), designed[i].second * sy, 30);
        }
        checked = true;
        auto &r = Robot::Get();
        r.Retype(f, "txtAccessCode", "CLERK123");
        r.Retype(f, "txtVerifyCode", "CLERK!456");
        r.Click(f, "cmdOK");
    });
    w->Show();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(w->ssPanel1.Visible());
    // After the gate the buttons are placed from the resized geometry of
    // buttons 0 and 1.
    auto expectPlaced = [&] {
        const int x0 = w->cmdOption[0].Left(), y0 = w->cmdOption[0].Top();
        // Button 1 is hidden, but its top still carries the resized geometry, so its gap from
        // button 0 gives the row spacing. For this clerk, buttons 0, 5 and 3 then take rows 1 to
        // 3.
        const int s = w->cmdOption[1].Top() - y0;
        EXPECT_EQ(w->cmdOption[5].Left(), x0);
        EXPECT_EQ(w->cmdOption[5].Top(), y0 + s);
        EXPECT_EQ(w->cmdOption[3].Top(), y0 + 2 * s);
        EXPECT_FALSE(w->cmdOption[2].Visible());
        return s;
    };
    int s1 = expectPlaced();
    w->Move(w->Left(), w->Top(), w->Width() / 2, w->Height() / 2);
    int s2 = expectPlaced();
    // At double size the spacing is near 1200; after halving the window it comes back near the
    // designed 600.
    EXPECT_GT(s1, 1000);
    EXPECT_NEAR(s2, 600, 30);
}

TEST_F(StartupOptions, FirstStartStoresTheVisitDefaults) {
    // The clock is fixed at 1 March 2026, 09:30, so the derived dates are known in advance.
    rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 1, 9, 30));
    StartAs("CLERK123", "CLERK!456");
    rt::ResetClock();
    // Numbers are stored as text with a leading space, such as " 2" and " 10". The dates are
    // stored empty.
    EXPECT_EQ(Stored("ViewOption"), " 2");
    EXPECT_EQ(Stored("ViewNumber"), " 10");
    EXPECT_EQ(Stored("StartDate"), "");
    EXPECT_EQ(Stored("EndDate"), "");
    EXPECT_EQ(Stored("Diagnosis"), "0");
    EXPECT_EQ(gnViewOption, 2);
    EXPECT_EQ(gnViewNumber, 10);
    // The end date is today and the start is one year earlier: 03/01/26 and 03/01/25.
    EXPECT_EQ(gsDataViewEnd, "03/01/26");
    EXPECT_EQ(gsDataViewStart, "03/01/25");
    EXPECT_EQ(gsDataViewEndFM, "3260301");
    EXPECT_EQ(gsDataViewStartFM, "3250301");
}

TEST_F(StartupOptions, StoredDefaultsKeepOnlyTheNumberOfVisits) {
    Store("ViewOption", " 1");
    Store("ViewNumber", " 9999");
    Store("StartDate", "01/01/20");
    Store("EndDate", "12/31/20");
    rt::SetFixedNow(*rt::MakeDateTime(2024, 2, 29, 9, 30));
    StartAs("CLERK123", "CLERK!456");
    rt::ResetClock();
    // The stored ViewOption " 1" is not taken and the stored dates are ignored; only ViewNumber
    // 9999 is kept.
    EXPECT_EQ(gnViewOption, 2);
    EXPECT_EQ(gnViewNumber, 9999);
    EXPECT_EQ(gsDataViewEnd, "02/29/24");
    // A year before 29 February 2024 lands on 1 March 2023.
    EXPECT_EQ(gsDataViewStart, "03/01/23");
    // Nothing is written back over them.
    EXPECT_EQ(Stored("ViewOption"), " 1");
    EXPECT_EQ(Stored("StartDate"), "01/01/20");
}

TEST_F(StartupOptions, DiagnosisMenuFlipsAndIsStored) {
    // The window as the user has it, signed on.
    StartAs("CLIN1234", "CLIN!5678");
    frmOptions &f = *w;
    EXPECT_EQ(Stored("Diagnosis"), "0");
    // The stored "0" leaves the unknown-diagnosis item checked.
    EXPECT_TRUE(f.mnuUnkDX.Checked());
    EXPECT_FALSE(f.mnuChooseDX.Checked());
    auto &r = Robot::Get();
    r.ClickMenu(f, "mnuChooseDX");
    EXPECT_EQ(gnDxOption, 1);
    // The menu writes " 1" and " 0" with a leading space, unlike the "0" written at the first
    // start.
    EXPECT_EQ(Stored("Diagnosis"), " 1");
    EXPECT_TRUE(f.mnuChooseDX.Checked());
    EXPECT_FALSE(f.mnuUnkDX.Checked());
    r.ClickMenu(f, "mnuChooseDX");
    EXPECT_EQ(gnDxOption, 0);
    EXPECT_EQ(Stored("Diagnosis"), " 0");
    EXPECT_TRUE(f.mnuUnkDX.Checked());
    r.ClickMenu(f, "mnuUnkDX");
    EXPECT_EQ(gnDxOption, 1);
    EXPECT_TRUE(f.mnuChooseDX.Checked());
    f.Discard();

    // A stored choice is taken at the next start.
    frmOptions g;
    // The last click stored 1, so the new window's Load reads it back and checks the matching
    // item.
    g.Load();
    EXPECT_EQ(gnDxOption, 1);
    EXPECT_TRUE(g.mnuChooseDX.Checked());
    EXPECT_FALSE(g.mnuUnkDX.Checked());
    g.Discard();
}

TEST_F(StartupOptions, SeparatorsAndDataViewAtLoad) {
    // The globals are blanked and preset, so every value checked below must come from Load itself.
    gsRecordSep = gsLineSep = gsTextMark = gsMailLineSep = "";
    gnViewNumber = 77;
    gsDataViewStart = "01/01/20";
    frmOptions f;
    f.Load();
    // Load sets the four separators to fixed characters; the record and line separators get the
    // same one.
    EXPECT_EQ(gsRecordSep, "\x1e");
    EXPECT_EQ(gsLineSep, "\x1e");
    EXPECT_EQ(gsTextMark, "\x1a");
    EXPECT_EQ(gsMailLineSep, "\xaf");
    EXPECT_EQ(gnViewOption, 2);
    EXPECT_EQ(gnViewNumber, 10);
    EXPECT_EQ(gsDataViewStart, "");
    // Load alone never passes the gate, so the panel stays hidden.
    EXPECT_FALSE(f.ssPanel1.Visible());
    f.Discard();
}

TEST_F(StartupOptions, ReconnectSignsOnAgainWithTheKeysAlreadyLoaded) {
    StartAs("CLERK123", "CLERK!456");
    // A second window is shown to see whether reconnecting unloads the others.
    zor::Form other("frmOther");
    other.Show();
    // The count is taken before reconnecting, to show afterwards that no keys were requested
    // again.
    const int lists = standIn->requestCount("WEX GENLIST");
    // The library asks for the server and codes again after disconnecting, so the answer is set up
    // before the click.
    AnswerServerDialog();
    Robot::Get().ClickMenu(*w, "mnuReconnect");
    EXPECT_FALSE(zor::ProgramEnding());
    EXPECT_TRUE(ServerOpen());
    // The old connection is signed off with #BYE# before the new sign-on.
    EXPECT_TRUE(Sent("#BYE#"));
    EXPECT_FALSE(other.IsLoaded()) << "other windows are unloaded first";
    EXPECT_TRUE(w->ssPanel1.Visible());
    EXPECT_EQ(w->panStatus.Caption(), "CLERK,CORA in NORTHSIDE CLINIC");
    EXPECT_EQ(standIn->requestCount("WEX GENLIST"), lists) << "keys are not loaded again";
    EXPECT_EQ(w->mnuReconnect.Shortcut(), "Ctrl+R");
}

TEST_F(StartupOptions, ClearConnectionCountLoadsVersionsAndKeysAgain) {
    StartAs("CLERK123", "CLERK!456");
    zor::Form other("frmOther");
    other.Show();
    const int lists = standIn->requestCount("WEX GENLIST");
    AnswerServerDialog();
    Robot::Get().ClickMenu(*w, "mnuClearConnectionCount");
    EXPECT_FALSE(zor::ProgramEnding());
    EXPECT_TRUE(ServerOpen());
    EXPECT_TRUE(Sent("#BYE#"));
    // Unlike Reconnect, this path leaves other windows loaded and reads versions and keys again,
    // so the count rises.
    EXPECT_TRUE(other.IsLoaded()) << "other windows stay";
    EXPECT_GT(standIn->requestCount("WEX GENLIST"), lists);
    EXPECT_TRUE(HasKey("ZORVANE"));
    EXPECT_TRUE(w->ssPanel1.Visible());
    other.Discard();
}

// Reconnect and Clear Connection Count, each through the same cases.
class StartupReconnect : public StartupOptions,
                         public ::testing::WithParamInterface<const char *> {};

// Each TEST_P below runs once for each of the two menu names.
INSTANTIATE_TEST_SUITE_P(Menus, StartupReconnect,
                         ::testing::Values("mnuReconnect", "mnuClearConnectionCount"));

// A sign-on that fails after reconnecting ends the program without a box;
// the connection is closed by then.
TEST_P(StartupReconnect, FailedSignOnEndsQuietly) {
    StartAs("CLERK123", "CLERK!456");
    // Cancelling the server dialog is the failed sign-on.
    Robot::Get().OnModal("dlgServerLogin",
                         [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    Robot::Get().ClickMenu(*w, GetParam());
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
    EXPECT_FALSE(w->ssPanel1.Visible());
    EXPECT_FALSE(ServerOpen());
    EXPECT_TRUE(WaitForNoSessions());
    EXPECT_TRUE(Sent("#BYE#"));
}

// Another user signing on again works with that user's own keys, never
// with the earlier user's.
TEST_P(StartupReconnect, AnotherUserGetsTheirOwnKeysAndButtons) {
    StartAs("CLERK123", "CLERK!456");
    // The answer signs on a different user from the one who started.
    AnswerServerDialog("CLIN1234", "CLIN!5678");
    Robot::Get().ClickMenu(*w, GetParam());
    EXPECT_FALSE(zor::ProgramEnding());
    EXPECT_TRUE(HasKey("ZORSUI"));
    EXPECT_EQ(w->panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
    EXPECT_TRUE(w->BHOptions());
    ExpectButtons({{0, kCol1, Row(1)},
                   {2, kCol1, Row(2)},
                   {5, kCol1, Row(3)},
                   {6, kCol1, Row(4)},
                   {7, kCol2, Row(1)},
                   {3, kCol1, Row(5)}});
    // Then a user with fewer keys.
    AnswerServerDialog("ONLY1234", "ONLY!5678");
    Robot::Get().ClickMenu(*w, GetParam());
    EXPECT_FALSE(HasKey("ZORSUI"));
    EXPECT_FALSE(w->BHOptions());
    ExpectButtons({{3, kCol1, Row(1)}});
}

TEST_P(StartupReconnect, AnotherUserWithoutTheProgramKeyIsSignedOff) {
    StartAs("CLERK123", "CLERK!456");
    AnswerServerDialog("NOKEY123", "NOKEY!456");
    Robot::Get().ExpectMsgBox(kNoKey);
    Robot::Get().ClickMenu(*w, GetParam());
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    // The key list is the new user's, so ZORVANE is absent even though the first user held it.
    EXPECT_FALSE(HasKey("ZORVANE"));
    EXPECT_FALSE(w->ssPanel1.Visible());
    EXPECT_FALSE(ServerOpen());
    EXPECT_TRUE(WaitForNoSessions());
}

TEST_F(StartupOptions, ExitButtonUnloadsEveryWindowLastFirstAndSignsOff) {
    StartAs("CLERK123", "CLERK!456");
    std::vector<std::string> unloaded;
    // Each window records its own name into the shared list when it unloads.
    struct Other : zor::Form {
        Other(const char *name, std::vector<std::string> &log) : Form(name), log(log) {}
        std::vector<std::string> &log;
        void Form_Unload(int &) override { log.push_back(Name()); }
    } first("frmFirst", unloaded), second("frmSecond", unloaded), third("frmThird", unloaded);
    first.Show();
    second.Show();
    third.Show();
    Robot::Get().Click(*w, "cmdOption", 3);
    // Windows unload in reverse of the order they were shown.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"frmThird", "frmSecond", "frmFirst"}));
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_FALSE(ServerOpen());
    EXPECT_TRUE(WaitForNoSessions());
    EXPECT_TRUE(Sent("#BYE#"));
}

TEST_F(StartupOptions, CloseBoxUnloadsLikeTheExitButton) {
    StartAs("CLERK123", "CLERK!456");
    Robot::Get().CloseWindow(*w);
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_TRUE(WaitForNoSessions());
    EXPECT_TRUE(Sent("#BYE#"));
}

TEST_F(StartupOptions, FileExitEndsAtOnceButSignsOffFirst) {
    StartAs("CLERK123", "CLERK!456");
    struct Other : zor::Form {
        using Form::Form;
        // unloads counts Form_Unload calls. The File Exit path is expected to end without making
        // any.
        int unloads = 0;
        void Form_Unload(int &) override { ++unloads; }
    } other("frmOther");
    other.Show();
    Robot::Get().ClickMenu(*w, "mnuExit");
    EXPECT_TRUE(Robot::Get().ProgramEnded());
    EXPECT_EQ(other.unloads, 0) << "no window passes through its unload";
    EXPECT_FALSE(ServerOpen());
    EXPECT_TRUE(WaitForNoSessions());
    EXPECT_TRUE(Sent("#BYE#"));
}

TEST_F(StartupOptions, ButtonsOpenTheirWindowsOnceAtATime) {
    StartAs("CLIN1234", "CLIN!5678");
    int patients = 0, labs = 0, telnet = 0, bh = 0, suicide = 0;
    // Chart mode starts off, so the observer can see the patient button set it on.
    gbChartMode = kFalse;
    Openers().ChoosePatient = [&] {
        ++patients;
        EXPECT_EQ(gbChartMode, kTrue);
        // A second click while the first is handled does nothing.
        if (patients == 1) Robot::Get().Click(w->cmdOption[0]);
    };
    Openers().MyLabs = [&] { ++labs; };
    Openers().Telnet = [&] { ++telnet; };
    Openers().BHOptions = [&] { ++bh; };
    Openers().SuicideEntry = [&] { ++suicide; };
    auto &r = Robot::Get();
    r.Click(*w, "cmdOption", 0);
    r.Click(*w, "cmdOption", 2);
    r.Click(*w, "cmdOption", 5);
    r.Click(*w, "cmdOption", 6);
    r.Click(*w, "cmdOption", 7);
    EXPECT_EQ(telnet, 1);
    // Escape presses the cancel button, which is Telnet, so telnet reaches 2.
    r.PressKey(*w, zor::vbKeyEscape); // Telnet is the cancel button
    EXPECT_EQ(telnet, 2);
    // Chart mode is turned off again so the menu path has to set it on as well.
    gbChartMode = kFalse;
    r.ClickMenu(*w, "mnuPatientChart");
    r.ClickMenu(*w, "mnuMyLabs");
    // The openers are reset here, because the lambdas refer to locals of this test.
    Openers() = StartupOpeners{};
    // Each count is the button plus the menu where both exist: patients 2, labs 2, and telnet 2
    // from the click plus Escape.
    EXPECT_EQ(patients, 2);
    EXPECT_EQ(labs, 2);
    EXPECT_EQ(telnet, 2);
    EXPECT_EQ(bh, 1);
    EXPECT_EQ(suicide, 1);
}

TEST_F(StartupOptions, VisitDefaultsAreStoredOnlyWhenTheDialogSaysOK) {
    StartAs("CLERK123", "CLERK!456");
    // With gbDialogOK false nothing is written, so ViewNumber keeps its first-start " 10".
    Openers().ChangeView = [] {
        gnViewNumber = 25;
        gbDialogOK = kFalse;
    };
    Robot::Get().ClickMenu(*w, "mnuDefVisits");
    EXPECT_EQ(Stored("ViewNumber"), " 10");
    Openers().ChangeView = [] {
        gnViewNumber = 9999;
        gsDataViewStart = "01/01/25";
        gbDialogOK = kTrue;
    };
    Robot::Get().ClickMenu(*w, "mnuDefVisits");
    Openers() = StartupOpeners{};
    // After OK the number is stored with a leading space and the start date as given.
    EXPECT_EQ(Stored("ViewNumber"), " 9999");
    EXPECT_EQ(Stored("StartDate"), "01/01/25");
}

TEST_F(StartupOptions, HelpOpensTheProgramsGuide) {
    // The window as the user has it, signed on.
    StartAs("CLIN1234", "CLIN!5678");
    frmOptions &f = *w;
    Robot::Get().ClickMenu(f, "mnuPatChtHelp");
    ASSERT_EQ(Robot::Get().HelpShown().size(), 1u);
    const auto &help = Robot::Get().HelpShown()[0];
    // The help call uses command 3 and the .hlp path under App::Path, joined with a backslash.
    EXPECT_EQ(help.Command, 3);
    EXPECT_EQ(help.HelpFile, zor::App::Path() + "\\Help\\zor_015h.hlp");
    // The guide stands beside the program.
    EXPECT_TRUE(std::filesystem::exists(startup_env::BinDir() + "/Help/zor_015h.html"));
    f.Discard();
}

TEST_F(StartupOptions, HelpThatCannotBeOpenedSaysSo) {
    // No help viewer stands in, and the desktop has no program for the guide.
    auto &hooks = zor::Hooks();
    // Restore puts both hooks back when the test leaves scope, even if an ASSERT ends it early.
    struct Restore {
        decltype(hooks.help) help;
        decltype(hooks.openDocument) open;
        ~Restore() {
            zor::Hooks().help = help;
            zor::Hooks().openDocument = open;
        }
    } restore{hooks.help, hooks.openDocument};
    std::vector<std::string> tried;
    // With no help hook, the program falls back to opening the HTML guide, and that open is made
    // to fail.
    hooks.help = nullptr;
    hooks.openDocument = [&](const std::string &path) {
        tried.push_back(path);
        return false;
    };
    // The window as the user has it, signed on.
    StartAs("CLIN1234", "CLIN!5678");
    frmOptions &f = *w;
    Robot::Get().ExpectMsgBox("could not be opened");
    Robot::Get().ClickMenu(f, "mnuPatChtHelp");
    ASSERT_EQ(tried.size(), 1u);
    // The fallback path uses a forward slash and the .html guide, unlike the .hlp path given to
    // the help hook.
    EXPECT_EQ(tried[0], zor::App::Path() + "/Help/zor_015h.html");
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 1u);
    // The box names the path that could not be opened.
    EXPECT_NE(Robot::Get().MessageBoxes()[0].Text.find(tried[0]), std::string::npos);
    f.Discard();
}

TEST_F(StartupOptions, AboutBoxFromTheHelpMenu) {
    StartAs("CLERK123", "CLERK!456");
    bool shown = false;
    // The handler checks the program label and closes the box with OK.
    Robot::Get().OnModal("frmAboutLab", [&](zor::Form &f) {
        auto &about = static_cast<frmAboutLab &>(f);
        EXPECT_EQ(about.lblProgram.Caption(), "Qorvel Zorvane");
        shown = true;
        Robot::Get().Click(f, "cmdOK");
    });
    Robot::Get().ClickMenu(*w, "mnuAbout");
    EXPECT_TRUE(shown);
}

TEST_F(StartupOptions, FailedConnectionShowsTheLibrarysErrorAndEnds) {
    StartStandIn();
    const int port = standIn->port();
    // The port is kept but the server is stopped, so the connect is refused.
    standIn->stop();
    auto server = goServer.Get();
    server->put_Server("127.0.0.1");
    server->put_ServerPort(port);
    // The codes are preset, so the failure comes from the connect rather than from a sign-on
    // dialog.
    server->put_AccessCode("CLERK123");
    server->put_VerifyCode("CLERK!456");
    auto &r = Robot::Get();
    // The boxes arrive in this order: the library's connect message, then the server dialog, which
    // is cancelled, then the program's error box carrying the library's last error.
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
    r.OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    // The library's last error, in the program's error box.
    r.ExpectMsgBox("Connection refused");
    w = std::make_unique<frmOptions>();
    w->Show();
    EXPECT_TRUE(r.ProgramEnded());
    EXPECT_FALSE(w->ssPanel1.Visible());
    ASSERT_EQ(r.MessageBoxes().size(), 2u);
    // The second box is the program's own, with the caption Error.
    EXPECT_EQ(r.MessageBoxes()[1].Caption, "Error");
}

} // namespace startup_options_test_cases
