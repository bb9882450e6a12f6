// Journeys a user makes through the real program on a desktop: Xvfb with
// openbox, the mouse and keys coming through the X server, the demo clinic
// served by a stand-in of the test's own. Each journey checks what it filed
// on the server. The headless suite covers the windows case by case; these
// prove the way from a real mouse and keyboard to the server end to end.
//
// Places in the windows are the forms' own, in twips from a window's client
// area (15 to a pixel); rows of a list are counted in the pixels of the
// desktop's default font. A failed journey leaves a picture of the screen
// under build/Testing/desktop/.
#include "xdesktop.h"

#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/testing/layoutcheck.h"
#include "platform/testing/pace.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"
#include "zorvane/tests/testenv.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using desktop::Desktop;
using desktop::Font;
using desktop::Window;
using std::chrono::milliseconds;

// Bounds for a hang, at the pace of the run.
const milliseconds kShort = zor::pace::Paced(milliseconds(10000)),
                   kLong = zor::pace::Paced(milliseconds(60000));
constexpr const char *kOptions = "Qorvel Zorvane - Options";
constexpr const char *kChart = "Qorvel Zorvane - Chart";
constexpr const char *kLoading = "Qorvel Zorvane - Loading Data";

// A list's header and rows in the desktop's default font, in pixels.
constexpr int kListHeader = 17, kListRow = 13;

std::string BinDir() {
    const char *dir = std::getenv("ZOR_BIN_DIR");
    return dir ? dir : ".";
}

// A loopback port that nothing listens on.
int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

std::string Piece(const std::string &s, int n) {
    std::stringstream in(s);
    std::string p;
    for (int i = 0; i < n; ++i)
        if (!std::getline(in, p, '^')) return {};
    return p;
}

class DesktopJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (desktop::FindProgram("Xvfb").empty() || desktop::FindProgram("openbox").empty()) {
            if (std::getenv("CI"))
                FAIL() << "Xvfb and openbox must be installed (scripts/test installs them)";
            GTEST_SKIP() << "no Xvfb or openbox here";
        }
        const char *tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zordesk-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir.data())) << "cannot make " << dir;
        work = dir;

        std::string error;
        ASSERT_TRUE(screen.Start(work, &error)) << error;

        varnix::ServerOptions so;
        so.fixture = "demo";
        so.logToStderr = false;
        if (servesTerminals) so.telnetPort = 0;
        server = std::make_unique<varnix::Server>(so);
        ASSERT_TRUE(server->start(&error)) << error;
        for (const char *name : {"WEX GETDE", "WEX GENLIST"})
            tap.Tap(*server, name, server->procedure(name), {});

        // What the program reads at start: its classes and the server with
        // its ports, in the sign-on list as the demo writes them.
        for (const char *lib : {"libvantor.so", "libzorlib.so", "libwextn.so"})
            ASSERT_EQ(zor::com::RegisterLibrary(BinDir() + "/" + lib, &error), 0) << error;
        const int terminalPort = servesTerminals ? server->telnetPort() : ClosedLoopbackPort();
        ASSERT_EQ(zor::com::PutServerFirst("127.0.0.1", server->port(), &error, terminalPort), 0)
            << error;

        auto env = screen.Environment();
        env["QT_QPA_PLATFORM"] = "xcb";
        ASSERT_TRUE(program.Start({BinDir() + "/zorvane"}, env, work + "/zorvane.log", &error))
            << error;
        SignOn();
    }

    void TearDown() override {
        if (HasFailure() && !work.empty()) {
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string folder = BinDir() + "/../Testing/desktop";
            std::filesystem::create_directories(folder);
            const std::string shot =
                folder + "/" + info->test_suite_name() + "." + info->name() + ".png";
            if (screen.SaveShot(shot)) std::cerr << "The screen at the failure: " << shot << "\n";
            std::ifstream log(work + "/zorvane.log");
            std::cerr << "The program's output:\n" << log.rdbuf() << "\n";
        }
        program.Stop();
        screen.Stop();
        if (server) server->stop();
        if (!work.empty()) std::filesystem::remove_all(work);
    }

    // The window with this title, shown with the keyboard and drawn; the
    // journey stops when it does not come.
    Window Await(const std::string &title, milliseconds limit = kLong) {
        Window w = screen.WaitFor(title, limit);
        if (!w || !screen.WaitReady(w, limit)) {
            ADD_FAILURE() << "\"" << title << "\" did not come up; shown: " << Shown();
            return {};
        }
        return screen.Find(title);
    }
    // Waits until `area` of the screen shows `text` (see desktop::ShowsText):
    // the page, the list or the enabled button that the journey acts on
    // next; the journey stops when it does not show.
    bool AwaitText(const QRect &area, const std::string &text, Font font = Font::Controls) {
        if (Desktop::Poll([&] { return desktop::ShowsText(screen.Shot(area), text, font); }, kLong))
            return true;
        ADD_FAILURE() << "\"" << text << "\" did not show at (" << area.x() << ", " << area.y()
                      << ") " << area.width() << "x" << area.height() << "; shown: " << Shown();
        return false;
    }
    std::string Shown() {
        std::string out;
        for (const Window &w : screen.Windows())
            out += "\"" + w.title + "\" ";
        return out + (program.Running() ? "" : "(the program has ended)");
    }
    // A place in a window in twips, as the forms give it.
    static QPoint At(const Window &w, int x, int y) {
        return w.rect.topLeft() + QPoint(x / 15, y / 15);
    }
    // A control's place on the screen from its place and size in a window's
    // inside, in twips.
    static QRect Place(const Window &w, int x, int y, int width, int height) {
        return QRect(w.rect.topLeft() + QPoint(x / 15, y / 15), QSize(width / 15, height / 15));
    }
    // Clicks the middle of a place.
    void Click(const QRect &place) { screen.Click(place.center()); }
    // The rows of tabs beyond the first move the chart's pages down, and the
    // chart grows by them from its designed 6795 twips.
    static int Rows(const Window &chart) { return std::max(0, chart.rect.height() * 15 - 6795); }
    void Settle(const Window &w) { screen.WaitStill(w.rect, kShort); }
    // Presses `key` in `w` and waits for what it draws: a change, then a still
    // picture (a key that changes nothing waits out kShort).
    void KeyAndSettle(const Window &w, const std::string &key) {
        const QImage before = screen.Shot(w.rect);
        screen.Key(key);
        Desktop::Poll([&] { return screen.Shot(w.rect) != before; }, kShort);
        Settle(w);
    }

    void SignOn() {
        Window login = Await("Varnix Server Login");
        ASSERT_TRUE(login);
        screen.Type(codes + "\n");
        // The start-up window takes input once its loading window has been
        // and gone: keys before then would reach the loading window.
        ASSERT_TRUE(screen.WaitFor(kLoading, kLong)) << "no loading window; shown: " << Shown();
        ASSERT_TRUE(screen.WaitGone(kLoading, kLong)) << Shown();
        ASSERT_TRUE(Await(kOptions));
    }

    // Chooses the patient on the start-up window and waits for the chart,
    // filled: its top shows the patient's name.
    Window OpenChart(const std::string &patient) {
        if (!Await(kOptions)) return {};
        screen.Key("alt+s");
        if (!Await("Qorvel Zorvane - Choose Patient")) return {};
        screen.Type(patient + "\n");
        const Window chart = Await(kChart);
        if (!chart || !AwaitText(Place(chart, 0, 0, chart.rect.width() * 15, 450), patient))
            return {};
        return chart;
    }
    // Clicks the chart's tab captioned `tab`, then waits until its page
    // shows `text` in `area`.
    bool ChartTab(const Window &chart, const std::string &tab, const QRect &area,
                  const std::string &text) {
        // The rows of tabs of the tab control at (60, 405), each 360 twips high.
        const QRect tabs = Place(chart, 60, 405, 9750, Rows(chart) + 360);
        QRect caption;
        if (!Desktop::Poll(
                [&] {
                    caption = desktop::FindText(screen.Shot(tabs), tab, Font::Controls,
                                                desktop::kTabSlack);
                    return !caption.isEmpty();
                },
                kLong)) {
            ADD_FAILURE() << "no tab \"" << tab << "\" showed; shown: " << Shown();
            return false;
        }
        screen.Click(tabs.topLeft() + caption.center());
        return AwaitText(area, text);
    }
    // On the chart's Problems tab: its "Add Problem" and "Add Note", and
    // the band of its list's row `row` (from 1).
    static QRect AddProblem(const Window &chart) {
        return Place(chart, 60 + 120, 405 + Rows(chart) + 2790, 1500, 345);
    }
    static QRect AddNote(const Window &chart) {
        return Place(chart, 60 + 120, 405 + Rows(chart) + 5085, 1500, 345);
    }
    static QRect ProblemRow(const Window &chart, int row) {
        const QPoint middle = Row(chart, 300, 1125 + Rows(chart), 0, row);
        return QRect(middle.x() + 2, middle.y() - kListRow / 2, 9270 / 15 - 20, kListRow);
    }
    // The middle of row `row` (from 1) of a list whose top left corner is
    // at (x, y) twips, `dx` twips into it.
    static QPoint Row(const Window &w, int x, int y, int dx, int row) {
        return At(w, x + dx, y) + QPoint(0, kListHeader + (row - 1) * kListRow + kListRow / 2);
    }

    // ALDERWOOD,ADA's chart on its Problems tab, her HYPOTHYROIDISM clicked
    // and "Add Note" pressed: the note window, once it shows.
    Window AddNoteToHypothyroidism() {
        Window chart = OpenChart("ALDERWOOD,ADA");
        if (!chart || !ChartTab(chart, "Prob", AddProblem(chart), "Add Problem")) return {};
        // The tab's list stands at (240, 720) of the tab control at (60,
        // 405); her second problem is HYPOTHYROIDISM.
        if (!AwaitText(ProblemRow(chart, 2), "HYPOTHYROIDISM")) return {};
        screen.Click(Row(chart, 300, 1125 + Rows(chart), 1500, 2));
        // "Add Note" under the notes, enabled once a problem is chosen.
        if (!AwaitText(AddNote(chart), "Add Note")) return {};
        Click(AddNote(chart));
        return Await("Qorvel Zorvane - Add Note");
    }

    varnix::Globals &G() { return server->globals(); }
    std::vector<std::string> Entries(const std::string &global) {
        std::vector<std::string> out;
        for (std::string s = G().order(global, {""}); !s.empty(); s = G().order(global, {s}))
            if (s.find_first_not_of("0123456789") == std::string::npos) out.push_back(s);
        return out;
    }

    // Set by a journey's fixture before SetUp: whether the stand-in serves
    // terminals (else nothing listens on the terminal's port), and the
    // codes signed on with (access, Tab, verify).
    bool servesTerminals = false;
    std::string codes = "CLIN1234\tCLIN!5678";

    std::string work;
    Desktop screen;
    std::unique_ptr<varnix::Server> server;
    zorvane::testenv::ProcedureTap tap;
    desktop::Child program;
};

// Sign on, open a patient, click a problem on the Problems tab and add a
// note to it: the note is filed for that problem.
TEST_F(DesktopJourney, ANoteAddedToAProblemClickedOnTheProblemsTab) {
    const std::string note = "CHECKED ON A DESKTOP";
    ASSERT_TRUE(AddNoteToHypothyroidism());
    screen.Type(note);
    screen.Key("alt+s");

    // Filed under the patient's HYPOTHYROIDISM and no other problem.
    std::vector<std::string> filedUnder;
    desktop::Desktop::Poll(
        [&] {
            filedUnder.clear();
            for (const std::string &p : Entries("KEMRAPROB")) {
                const std::string problem = G().get("KEMRAPROB", {p, "0"});
                if (Piece(problem, 2) != "1") continue;
                for (std::string n = G().order("KEMRAPROB", {p, "11", ""}); !n.empty();
                     n = G().order("KEMRAPROB", {p, "11", n}))
                    if (Piece(G().get("KEMRAPROB", {p, "11", n, "0"}), 3) == note)
                        filedUnder.push_back(Piece(problem, 5));
            }
            return !filedUnder.empty();
        },
        kShort);
    EXPECT_EQ(filedUnder, std::vector<std::string>{"HYPOTHYROIDISM"}) << Shown();
}

// The server stops right after it filed a note: the program cannot connect
// again and says the note may have been saved, keeping the typed text. Once
// the server is back on the same store, Save again in the same window
// connects by itself and files no second note.
TEST_F(DesktopJourney, ANoteSavedAsTheServerStopsIsFinishedOnceItIsBack) {
    const std::string note = "SAVED AS THE SERVER STOPPED";
    Window add = AddNoteToHypothyroidism();
    ASSERT_TRUE(add);
    screen.Type(note);
    auto notes = [&] {
        int n = 0;
        for (const std::string &p : Entries("KEMRAPROB"))
            for (std::string k = G().order("KEMRAPROB", {p, "11", ""}); !k.empty();
                 k = G().order("KEMRAPROB", {p, "11", k}))
                if (Piece(G().get("KEMRAPROB", {p, "11", k, "0"}), 3) == note) ++n;
        return n;
    };
    server->setAwayAtDrop(true);
    server->dropRequestNamed("ZOR EDITNOTE", true);
    screen.Key("alt+s");
    // The library's box, then the window's.
    Window box = Await("Vantor");
    ASSERT_TRUE(box);
    EXPECT_TRUE(AwaitText(box.rect, "Couldn't connect to 127.0.0.1", Font::Desktop));
    screen.Key("Return");
    box = Await("Error");
    ASSERT_TRUE(box);
    EXPECT_TRUE(AwaitText(box.rect, "May have been saved:", Font::Desktop));
    screen.Key("Return");
    ASSERT_TRUE(screen.WaitGone("Error", kShort));
    EXPECT_EQ(notes(), 1);

    std::string error;
    ASSERT_TRUE(server->comeBack(&error)) << error;
    add = Await("Qorvel Zorvane - Add Note");
    ASSERT_TRUE(add);
    const int looked = server->requestCount("ZOR GETPROBLEMS");
    screen.Key("alt+s");
    // Found on the server: the window goes on as after a save, and nothing
    // else is shown.
    EXPECT_TRUE(desktop::Desktop::Poll([&] { return server->requestCount("ZOR GETPROBLEMS") > looked; }, kShort))
        << "the note was not looked for; shown: " << Shown();
    Settle(add);
    EXPECT_FALSE(screen.Find("Error")) << Shown();
    EXPECT_FALSE(screen.Find("Vantor")) << Shown();
    EXPECT_EQ(server->requestCount("ZOR EDITNOTE"), 1);
    EXPECT_EQ(notes(), 1);
}

// The terminal's port closed: opening the telnet window tries once and
// says so once.
TEST_F(DesktopJourney, TheTelnetWindowSaysOnceThatItCannotConnect) {
    screen.Key("alt+t");
    std::vector<bool> said; // each box shows "Unable To Connect!"
    for (Window box = Await("Information"); box && said.size() < 3;) {
        said.push_back(desktop::ShowsText(screen.Shot(box.rect), "Unable To Connect!"));
        screen.Key("Return");
        ASSERT_TRUE(desktop::Desktop::Poll(
            [&] {
                for (const Window &w : screen.Windows())
                    if (w.id == box.id) return false;
                return true;
            },
            kShort));
        // Another box would come at once, before the window settles.
        ASSERT_TRUE(screen.WaitFor("Telnet Session", kShort)) << Shown();
        box = screen.WaitFor("Information", zor::pace::Paced(milliseconds(1000)));
        if (box) screen.WaitReady(box, kShort);
    }
    EXPECT_EQ(said, std::vector<bool>{true})
        << "the boxes shown, each true when it said \"Unable To Connect!\"";
    EXPECT_TRUE(Await("Telnet Session"));
}

// On the Labs tab "+" enlarges the results and "-" brings the tab back:
// its buttons show and answer again.
TEST_F(DesktopJourney, TheLabsTabComesBackAfterPlusAndMinus) {
    Window chart = OpenChart("ALDERWOOD,ADA");
    ASSERT_TRUE(chart);
    // The buttons at the foot of the tab, "Microbiology" the second and
    // "Interim Labs" the fifth.
    auto button = [&](int n) {
        return Place(chart, 60 + 120 + (n - 1) * 1335, 405 + Rows(chart) + 5100, 1275, 375);
    };
    ASSERT_TRUE(ChartTab(chart, "Labs", button(2), "Micro&biology"));
    // "+" at the top right of the results' frame at (120, 2280); the frame
    // then fills the tab control, "-" in the same corner.
    const QRect plus = Place(chart, 60 + 120 + 8955, 405 + Rows(chart) + 2280, 375, 255);
    ASSERT_TRUE(AwaitText(plus, "+", Font::ControlsBold));
    Click(plus);
    const QRect minus = Place(chart, 60 + 8955, 405 + 2 * Rows(chart), 375, 255);
    ASSERT_TRUE(AwaitText(minus, "-", Font::ControlsBold));
    Click(minus);
    auto askedForMicrobiology = [&] {
        for (const char *name : {"WEX GETDE", "WEX GENLIST"})
            for (const std::string &r : tap.Requests(name))
                if (r.find("V MICROBIOLOGY") != std::string::npos) return true;
        return false;
    };
    ASSERT_FALSE(askedForMicrobiology());
    ASSERT_TRUE(AwaitText(button(2), "Micro&biology")) << "the tab's buttons did not come back";
    Click(button(2));
    EXPECT_TRUE(desktop::Desktop::Poll(askedForMicrobiology, kShort))
        << "Microbiology did not answer";
    // Her microbiology shown (she has none) in the results' frame.
    ASSERT_TRUE(AwaitText(Place(chart, 60 + 120, 405 + Rows(chart) + 2280, 9450, 2600),
                          "No Microbiology Data Found"));
    ASSERT_TRUE(AwaitText(button(5), "Interim Labs"));
    Click(button(5));
    EXPECT_TRUE(Await("Interim Labs")) << "Interim Labs did not answer";
}

// "11:30P" typed into a behavioural-health visit's arrival time files 23:30.
TEST_F(DesktopJourney, AnArrivalTimeTypedWithPIsFiledAsTheEvening) {
    // The patient's visits as filed: date and time of each.
    auto visits = [&] {
        std::map<std::string, std::string> out;
        for (const std::string &v : Entries("KELVOREC")) {
            const std::string zero = G().get("KELVOREC", {v, "0"});
            if (Piece(zero, 8) == "1") out[v] = Piece(zero, 1);
        }
        return out;
    };
    const auto before = visits();
    Window chart = OpenChart("ALDERWOOD,ADA");
    ASSERT_TRUE(chart);
    // The "BH" tab, on its visits: their list at (120, 420) of the
    // pages at (120, 540) of the tab control, "Edit" the second button
    // under it.
    const int pages = 405 + Rows(chart) + 540;
    const QRect list = Place(chart, 60 + 120 + 120, pages + 420, 8500, 3400);
    const QRect edit = Place(chart, 60 + 120 + 120 + 1335, pages + 4395, 1215, 375);
    ASSERT_TRUE(ChartTab(chart, "BH", list, "GENERAL INTERNAL MEDICINE"));
    screen.Click(Row(chart, 60 + 120 + 120, pages + 420, 1500, 1));
    ASSERT_TRUE(AwaitText(edit, "Edit"));
    Click(edit);
    Window visit = Await("Behavioral Health - Edit Regular Visit");
    ASSERT_TRUE(visit);
    // The arrival time's box under its label at (4455, 960).
    ASSERT_TRUE(AwaitText(Place(visit, 4455, 960, 1000, 240), "Arrival Time"));
    screen.Click(At(visit, 4455 + 450, 960 + 240 + 157));
    screen.Key("ctrl+a");
    screen.Type("11:30P");
    screen.Key("alt+s");

    std::map<std::string, std::string> changed;
    desktop::Desktop::Poll(
        [&] {
            changed.clear();
            for (const auto &[v, when] : visits())
                if (before.count(v) && before.at(v) != when) changed[v] = when;
            return !changed.empty();
        },
        kShort);
    ASSERT_EQ(changed.size(), 1u) << Shown();
    const auto &[entry, when] = *changed.begin();
    const std::string &was = before.at(entry);
    EXPECT_EQ(when, was.substr(0, was.find('.')) + ".233") << "visit " << entry << " was " << was;
}

// The terminal's user (the chart's Telnet tab is hers), the stand-in
// serving terminals on the port the sign-on list's connection names.
class DesktopTerminal : public DesktopJourney {
protected:
    DesktopTerminal() {
        servesTerminals = true;
        codes = "TERM1234\tTERM!5678";
    }
    // Waits until the window shows the terminal's sign-on (or another text
    // of the terminal).
    bool ShowsSignOn(const std::string &title, const std::string &text = "ACCESS CODE:") {
        return desktop::Desktop::Poll(
            [&] {
                const Window w = screen.Find(title);
                return w && desktop::ShowsTerminalText(screen.Shot(w.rect), text);
            },
            kShort);
    }
};

// The server chosen from the sign-on list carries its port in its text; the
// terminal takes the host alone and reaches the stand-in, whose sign-on it
// shows: Telnet on the start-up window, and Connect on the chart's tab.
TEST_F(DesktopTerminal, TheTerminalShowsTheStandInsSignOnFromTheStartUpWindowAndTheChart) {
    screen.Key("alt+t");
    ASSERT_TRUE(Await("Telnet Session"));
    EXPECT_TRUE(ShowsSignOn("Telnet Session")) << Shown();
    EXPECT_FALSE(screen.Find("Information")) << "a box came up";
    EXPECT_EQ(server->telnetSessions().size(), 1u);
    screen.Key("alt+c"); // "&Close"
    ASSERT_TRUE(screen.WaitGone("Telnet Session", kShort)) << Shown();

    Window chart = OpenChart("ALDERWOOD,ADA");
    ASSERT_TRUE(chart);
    ASSERT_TRUE(ChartTab(chart, "Telnet", chart.rect, "&Connect"));
    screen.Key("alt+c");
    EXPECT_TRUE(ShowsSignOn(kChart)) << Shown();
    EXPECT_FALSE(screen.Find("Information")) << "a box came up";
    EXPECT_EQ(server->telnetSessions().size(), 2u);
}

// A window minimised out of the way: a modal dialog comes straight back in
// front of the window it blocks, and a dialog opened while the start-up
// window is minimised opens in sight.
TEST_F(DesktopTerminal, ADialogOpenedOrMinimisedAfterAMinimiseStaysInSight) {
    // "Change Data View" from the start-up window's Defaults menu, once
    // the menu shows.
    screen.Key("alt+d");
    ASSERT_TRUE(AwaitText(screen.Find(kOptions).rect, "&Zorvane Visit Defaults...", Font::Desktop));
    screen.Key("z");
    Window view = Await("Change Data View");
    ASSERT_TRUE(view);
    screen.Minimise(view);
    EXPECT_TRUE(Await("Change Data View"));
    EXPECT_EQ(screen.Windows().back().title, "Change Data View") << "in front: " << Shown();
    EXPECT_TRUE(screen.Find(kOptions)) << "the start-up window went: " << Shown();
    screen.Key("Escape");
    ASSERT_TRUE(screen.WaitGone("Change Data View", kShort)) << Shown();

    // The terminal window beside the start-up window, which is minimised.
    ASSERT_TRUE(Await(kOptions));
    screen.Key("alt+t");
    ASSERT_TRUE(Await("Telnet Session"));
    screen.Minimise(screen.Find(kOptions));
    ASSERT_TRUE(screen.WaitGone(kOptions, kShort)) << Shown();
    ASSERT_TRUE(Await("Telnet Session"));
    // Options, New Host: the host box.
    screen.Key("alt+o");
    ASSERT_TRUE(AwaitText(screen.Find("Telnet Session").rect, "&New Host...", Font::Desktop));
    screen.Key("n");
    Window host = Await("Enter Host Name Or Address");
    ASSERT_TRUE(host) << "the host box did not come up in sight";
    screen.Minimise(host);
    EXPECT_TRUE(Await("Enter Host Name Or Address"));
    EXPECT_EQ(screen.Windows().back().title, "Enter Host Name Or Address") << Shown();
    screen.Key("Escape");
    EXPECT_TRUE(screen.WaitGone("Enter Host Name Or Address", kShort)) << Shown();
    EXPECT_TRUE(Await("Telnet Session"));
}

// ---- what a keyboard user reads and sees ------------------------------------

// The gaps, in pixels, between the runs of ink (text darker than middle
// grey) across a band of the screen, left to right.
std::vector<int> InkGaps(const QImage &band) {
    std::vector<int> gaps;
    int lastInk = -1;
    for (int x = 0; x < band.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < band.height() && !ink; ++y)
            ink = qGray(band.pixel(x, y)) < 128;
        if (!ink) continue;
        if (lastInk >= 0 && x > lastInk + 1) gaps.push_back(x - lastInk - 1);
        lastInk = x;
    }
    return gaps;
}

// How the focus is marked round a control, from two pictures of the screen,
// with and without the focus on it: at the middle of each side, the
// outermost pixel the focus changed (looked for from two pixels outside the
// control's place to four inside it) against the pixel outside it and the
// first unchanged pixel inside it. The lowest contrast of the four sides;
// 0 when a side shows no change.
double FocusMarkContrast(const QImage &focused, const QImage &unfocused, const QRect &control) {
    const QPoint middle = control.center();
    struct Side {
        QPoint outside; // two pixels outside the control
        QPoint inward;  // a step towards its inside
    } sides[] = {{{control.left() - 2, middle.y()}, {1, 0}},
                 {{control.right() + 2, middle.y()}, {-1, 0}},
                 {{middle.x(), control.top() - 2}, {0, 1}},
                 {{middle.x(), control.bottom() + 2}, {0, -1}}};
    double lowest = 21;
    for (const Side &side : sides) {
        auto changed = [&](QPoint p) { return focused.pixel(p) != unfocused.pixel(p); };
        QPoint mark = side.outside;
        for (int step = 0; step < 6 && !changed(mark); ++step)
            mark += side.inward;
        if (!changed(mark)) return 0;
        QPoint inside = mark + side.inward;
        for (int step = 0; step < 4 && changed(inside); ++step)
            inside += side.inward;
        const QColor colour = focused.pixelColor(mark);
        lowest = std::min(
            {lowest, zor::layout::ContrastRatio(colour, focused.pixelColor(mark - side.inward)),
             zor::layout::ContrastRatio(colour, focused.pixelColor(inside))});
    }
    return lowest;
}

// The group of the Thursday recovery meeting, opened by the keys from the
// start-up window: the texts of its members' Age, DOB and Chart # columns
// stand apart by the cells' margins (3 pixels each side of a text).
TEST_F(DesktopJourney, AGroupsPatientsReadAsColumns) {
    screen.Key("alt+b"); // "&BH Options"
    ASSERT_TRUE(Await("Behavioral Health Options"));
    screen.Key("alt+g"); // "&Group Entry"
    ASSERT_TRUE(Await("Group Entry"));
    // "Display" has the focus: the meetings of the data view, the latest
    // (the Thursday group's) chosen once they show.
    screen.Key("Return");
    const Window entry = screen.Find("Group Entry");
    const QRect meetings = Place(entry, 120, 1560, 10335, 3840);
    ASSERT_TRUE(desktop::Desktop::Poll(
        [&] {
            const QImage first = screen.Shot(QRect(
                meetings.left() + 2, meetings.top() + kListHeader, meetings.width() - 4, kListRow));
            return first.pixel(4, kListRow / 2) != qRgb(255, 255, 255);
        },
        kLong))
        << "no meetings listed";
    ASSERT_TRUE(AwaitText(entry.rect, "&View"));
    screen.Key("alt+v");
    // Each member with a restricted record is shown first: "OK" has the focus.
    while (!screen.Find("Group Encounter") && screen.WaitFor("Sensitive Patient", kShort)) {
        ASSERT_TRUE(Await("Sensitive Patient"));
        screen.Key("Return");
        ASSERT_TRUE(screen.WaitGone("Sensitive Patient", kShort));
    }
    Window group = Await("Group Encounter");
    ASSERT_TRUE(group);
    screen.Key("ctrl+t"); // the "Patients" page
    // The list at (120, 240) of the frame at (120, 480) of the pages at
    // (120, 2790); its first member's texts hold no blank: "JUNIPERO,ELLIOT",
    // sex, age, date of birth and chart number, five texts and four gaps.
    const QRect list = Place(group, 360, 3510, 9480, 3960);
    ASSERT_TRUE(AwaitText(list, "JUNIPERO,ELLIOT"));
    Settle(group);
    const QImage row =
        screen.Shot(QRect(list.left() + 2, list.top() + kListHeader, list.width() - 4, kListRow));
    std::vector<int> gaps = InkGaps(row);
    std::sort(gaps.rbegin(), gaps.rend());
    ASSERT_GE(gaps.size(), 4u);
    gaps.resize(4);
    for (int gap : gaps)
        EXPECT_GE(gap, 6) << "the widest gaps between the first member's texts, in pixels: "
                          << ::testing::PrintToString(gaps);
}

// The focus on a one-line box, a list and a multi-line box, reached by the
// keys, is marked at 3:1 or more against what is round the mark.
TEST_F(DesktopJourney, TheFocusIsMarkedAtThreeToOneOnBoxesAndLists) {
    auto measure = [&](const Window &w, const QRect &control, const QImage &focused,
                       const QImage &unfocused, const char *what) {
        const double contrast =
            FocusMarkContrast(focused, unfocused, control.translated(-w.rect.topLeft()));
        EXPECT_GE(contrast, 3.0) << what;
    };
    // The patient's search box has the focus as its window opens; Tab
    // takes it on.
    screen.Key("alt+s");
    Window choose = Await("Qorvel Zorvane - Choose Patient");
    ASSERT_TRUE(choose);
    const QImage searching = screen.Shot(choose.rect);
    KeyAndSettle(choose, "Tab");
    measure(choose, Place(choose, 120, 405, 4695, 315), searching, screen.Shot(choose.rect),
            "the search box");
    KeyAndSettle(choose, "shift+Tab");
    screen.Type("ALDERWOOD,ADA\n");
    Window chart = Await(kChart);
    ASSERT_TRUE(chart);

    // The problem list on the third tab, reached by Tab: the first press
    // that changes its edges brings the focus to it.
    ASSERT_TRUE(AwaitText(Place(chart, 0, 0, chart.rect.width() * 15, 450), "ALDERWOOD,ADA"));
    screen.Key("ctrl+t");
    ASSERT_TRUE(AwaitText(chart.rect, "Primary Name")); // the Face tab's sheet
    screen.Key("ctrl+t");
    ASSERT_TRUE(AwaitText(AddProblem(chart), "Add Problem"));
    Settle(chart);
    const QRect problems = Place(chart, 300, 1125 + Rows(chart), 9270, 1890);
    const QImage before = screen.Shot(chart.rect);
    QImage focused;
    for (int presses = 0; presses < 40 && focused.isNull(); ++presses) {
        KeyAndSettle(chart, "Tab");
        const QImage now = screen.Shot(chart.rect);
        if (FocusMarkContrast(now, before, problems.translated(-chart.rect.topLeft())) > 0)
            focused = now;
    }
    ASSERT_FALSE(focused.isNull()) << "no Tab marked the problem list";
    measure(chart, problems, focused, before, "the problem list");

    // A note added to the first problem, chosen by the arrow: the note box
    // has the focus as its window opens.
    screen.Key("Down");
    ASSERT_TRUE(AwaitText(AddNote(chart), "Add Note"));
    Click(AddNote(chart));
    Window note = Await("Qorvel Zorvane - Add Note");
    ASSERT_TRUE(note);
    const QImage writing = screen.Shot(note.rect);
    KeyAndSettle(note, "Tab");
    measure(note, Place(note, 1920, 1290, 7335, 810), writing, screen.Shot(note.rect),
            "the note box");
}

// The chart's tabs, reached by Tab after "Print List" on the Problems tab:
// the current tab is marked at 3:1 or more against what is round the mark.
TEST_F(DesktopJourney, TheFocusIsMarkedAtThreeToOneOnTheChartsTabs) {
    Window chart = OpenChart("ALDERWOOD,ADA");
    ASSERT_TRUE(chart);
    screen.Key("ctrl+t");
    ASSERT_TRUE(AwaitText(chart.rect, "Primary Name")); // the Face tab's sheet
    screen.Key("ctrl+t");
    ASSERT_TRUE(AwaitText(AddProblem(chart), "Add Problem"));
    Settle(chart);
    // The rows of tabs of the tab control at (60, 405), a row 360 twips
    // high, above its pages.
    const QRect tabs =
        Place(chart, 60, 405, 9750, Rows(chart) + 360).translated(-chart.rect.topLeft());
    const QImage before = screen.Shot(chart.rect);
    // The mark: what a press of Tab changed among the tabs.
    auto changed = [&](const QImage &now) {
        QRect mark;
        for (int y = tabs.top(); y <= tabs.bottom(); ++y)
            for (int x = tabs.left(); x <= tabs.right(); ++x)
                if (now.pixel(x, y) != before.pixel(x, y)) mark |= QRect(x, y, 1, 1);
        return mark;
    };
    QRect mark;
    QImage focused;
    for (int presses = 0; presses < 40 && mark.isEmpty(); ++presses) {
        KeyAndSettle(chart, "Tab");
        focused = screen.Shot(chart.rect);
        mark = changed(focused);
    }
    ASSERT_FALSE(mark.isEmpty()) << "no Tab marked the tabs";
    EXPECT_GE(FocusMarkContrast(focused, before, mark), 3.0) << "round the current tab's caption";
}

// From the chart's terminal the keys reach the chart: Ctrl+Shift+T steps
// back from the first tab to her last, "Telnet", and gives the terminal the
// keys; Alt+C presses "&Connect" there; Ctrl+T leaves the tab and
// Ctrl+Shift+T comes back to the terminal, which takes the codes typed next.
TEST_F(DesktopTerminal, TheKeysLeaveTheChartsTerminalAndComeBack) {
    Window chart = OpenChart("ALDERWOOD,ADA");
    ASSERT_TRUE(chart);
    screen.Key("ctrl+shift+t");
    ASSERT_TRUE(AwaitText(chart.rect, "&Connect"));
    screen.Key("alt+c");
    ASSERT_TRUE(ShowsSignOn(kChart)) << "Alt+C did not connect; shown: " << Shown();
    screen.Key("ctrl+t");
    ASSERT_TRUE(desktop::Desktop::Poll(
        [&] {
            return !desktop::ShowsTerminalText(screen.Shot(screen.Find(kChart).rect),
                                               "ACCESS CODE:");
        },
        kShort))
        << "Ctrl+T stayed; shown: " << Shown();
    Settle(chart); // the next tab drawn
    screen.Key("ctrl+shift+t");
    ASSERT_TRUE(ShowsSignOn(kChart)) << "Ctrl+Shift+T did not come back; shown: " << Shown();
    screen.Type("TERM1234\n");
    EXPECT_TRUE(ShowsSignOn(kChart, "VERIFY CODE:")) << "the terminal did not take the keys again";
    EXPECT_EQ(server->telnetSessions().size(), 1u);
}

} // namespace
