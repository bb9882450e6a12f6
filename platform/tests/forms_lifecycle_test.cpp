// Window lifecycle: event order, modal nesting with Activate on return,
// closing during Load, unloading from a handler, QueryUnload, the Forms
// collection and the program's end.
#include "platform/forms/controlarray.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/lifetime.h"
#include "platform/forms/menu.h"
#include "platform/testing/robot.h"

#include <algorithm>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

// Shared log of the events the test forms record, each entry as "<form name>.<event>". SetUp
// clears it before every test, and many tests clear it again part-way through so that later
// expectations see only what follows.
std::vector<std::string> journal;

// A test form that writes each handled event into journal and lets each test add behaviour to
// Load, Activate and the OK button through std::function members. Each hook is checked for
// emptiness before it is called, so a hook that is not set does nothing.
class LoggedForm : public Form {
  public:
    // Sizes the form to 4800 by 3600 twips and places cmdOK. The Click handler logs before it runs
    // onOK, so the journal shows the click even when the hook then unloads the form or ends the
    // program.
    explicit LoggedForm(const std::string &name) : Form(name) {
        Move(0, 0, 4800, 3600);
        cmdOK.Move(120, 120, 1215, 375);
        cmdOK.Click = [this] {
            log("cmdOK.Click");
            if (onOK) onOK();
        };
    }
    CommandButton cmdOK{*this, "cmdOK", "&OK"};
    std::function<void()> onLoad, onActivate, onOK;
    // Form_QueryUnload copies this into Cancel. While it is nonzero, every unload attempt is
    // refused, whether it comes from the close box or from Unload.
    int cancelQuery = 0;
    std::string result; // a public member the opener reads after Unload

  protected:
    // Prefixing the form's name keeps entries from several forms apart in the one journal, so
    // only() can pick out "frmA.Load" without "frmB.Load".
    void log(const std::string &e) { journal.push_back(Name() + "." + e); }
    void Form_Initialize() override { log("Initialize"); }
    void Form_Load() override {
        log("Load");
        if (onLoad) onLoad();
    }
    void Form_Activate() override {
        log("Activate");
        if (onActivate) onActivate();
    }
    void Form_Deactivate() override { log("Deactivate"); }
    void Form_Resize() override { log("Resize"); }
    // Logs the mode exactly as given: the tests expect 1 when Unload is called from code and 0
    // when the close box is used.
    void Form_QueryUnload(int &Cancel, int UnloadMode) override {
        log("QueryUnload(" + std::to_string(UnloadMode) + ")");
        Cancel = cancelQuery;
    }
    void Form_Unload(int &) override { log("Unload"); }
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { journal.clear(); }
    void TearDown() override { Robot::Get().CheckAllUsed(); }
    // Returns the journal entries, in journal order, that start with any of the prefixes; rfind(p,
    // 0) == 0 is a starts-with test. For example, {"frmA.Activate"} keeps "frmA.Activate" and
    // drops "frmA.Deactivate".
    std::vector<std::string> only(const std::vector<std::string> &prefixes) {
        std::vector<std::string> out;
        for (auto &e : journal)
            for (auto &p : prefixes)
                if (e.rfind(p, 0) == 0) out.push_back(e);
        return out;
    }
};

TEST_F(Lifecycle, ModelessShowThenUnloadRunsEventsInOrderAndKeepsPublicMembers) {
    LoggedForm a("frmA");
    a.Show();
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_TRUE(a.Visible());
    ASSERT_EQ(Forms().size(), 1u);
    EXPECT_EQ(Forms()[0], &a);
    EXPECT_EQ(ActiveForm(), &a);
    // A modeless Show returns after running Initialize, Load, Resize and Activate, in that order.
    EXPECT_EQ(journal, (std::vector<std::string>{"frmA.Initialize", "frmA.Load", "frmA.Resize", "frmA.Activate"}));

    a.result = "chosen";
    journal.clear();
    EXPECT_TRUE(a.Unload());
    // Unload from code asks QueryUnload with mode 1 before Unload runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"frmA.QueryUnload(1)", "frmA.Unload"}));
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_TRUE(Forms().empty());
    // Unloading leaves the C++ object and its members intact, so an opener can still read result
    // afterwards.
    EXPECT_EQ(a.result, "chosen");

    // Showing it again loads it again; Initialize came once only.
    journal.clear();
    a.Show();
    // The journal begins with Load, not Initialize: showing the same object again reloads it
    // without initializing it a second time.
    EXPECT_EQ(journal.front(), "frmA.Load");
    a.Unload();
}

TEST_F(Lifecycle, QueryUnloadCancelKeepsTheWindowAndTheCloseBoxPassesMode0) {
    LoggedForm a("frmA");
    a.Show();
    a.cancelQuery = 1;
    journal.clear();
    // The close box passes mode 0. With cancelQuery set, nothing follows QueryUnload and the
    // window stays loaded and visible.
    Robot::Get().CloseWindow(a);
    EXPECT_EQ(journal, (std::vector<std::string>{"frmA.QueryUnload(0)"}));
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_TRUE(a.Visible());
    // Unload returns false while QueryUnload cancels and true once it lets the window go.
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(a.IsLoaded());
    a.cancelQuery = 0;
    EXPECT_TRUE(a.Unload());
}

TEST_F(Lifecycle, FormsListsLoadedWindowsInLoadOrder) {
    LoggedForm a("frmA"), b("frmB"), c("frmC");
    // Forms follows the order of loading, not of showing or of declaration: b loads first without
    // being shown, then a is shown, then c loads.
    b.Load();
    a.Show();
    c.Load();
    auto f = Forms();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], &b);
    EXPECT_EQ(f[1], &a);
    EXPECT_EQ(f[2], &c);
    EXPECT_FALSE(b.Visible()); // loaded, not shown
    // Removing the middle window keeps the others in their order.
    a.Unload();
    f = Forms();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], &b);
    EXPECT_EQ(f[1], &c);
}

TEST_F(Lifecycle, ModalNestingReturnsInOrderAndReactivatesEachOpener) {
    LoggedForm a("frmA"), b("frmB"), c("frmC");
    // Each OK opens the next window modally. The journal push after Show runs only once that modal
    // Show has returned, so it marks when each nested loop ended.
    a.onOK = [&] {
        b.Show(vbModal);
        journal.push_back("frmA: modal B returned");
    };
    b.onOK = [&] {
        c.Show(vbModal);
        journal.push_back("frmB: modal C returned");
    };
    c.onOK = [&] { c.Unload(); };
    auto &r = Robot::Get();
    // A script registered by form name runs while that form is shown modally. Clicking OK in B
    // opens C, so C's script runs inside this one, and B unloads itself only after C's show has
    // returned.
    r.OnModal("frmB", [&](Form &f) {
        EXPECT_EQ(ActiveForm(), &f);
        r.Click(f, "cmdOK"); // opens C, whose script closes it
        EXPECT_EQ(ActiveForm(), &f);
        f.Unload();
    });
    r.OnModal("frmC", [&](Form &f) {
        // The windows below a modal window cannot be reached.
        {
            // The capture records the robot's failure instead of failing the test, so the refused
            // click on a window behind the modal one can be checked by its message.
            robot::FailureCapture cap;
            EXPECT_THROW(r.Click(a, "cmdOK"), robot::RobotError);
            EXPECT_TRUE(cap.Has("modal window"));
        }
        r.Click(f, "cmdOK");
    });
    a.Show();
    journal.clear();
    r.Click(a, "cmdOK");
    // Expected trace: A deactivates as B shows, and B deactivates as C shows. C's Unload
    // reactivates B before B's handler logs its marker, and B's Unload reactivates A before A's
    // marker.
    EXPECT_EQ(only({"frmA.Activate", "frmB.Activate", "frmC.Activate", "frmA: ", "frmB: ", "frmB.Unload",
                    "frmC.Unload", "frmA.Deactivate", "frmB.Deactivate"}),
              (std::vector<std::string>{"frmA.Deactivate", "frmB.Activate", "frmB.Deactivate", "frmC.Activate",
                                        "frmC.Unload", "frmB.Activate", "frmB: modal C returned", "frmB.Unload",
                                        "frmA.Activate", "frmA: modal B returned"}));
    // The robot recorded exactly two modal shows, B then C.
    EXPECT_EQ(r.ModalShows(), (std::vector<std::string>{"frmB", "frmC"}));
    EXPECT_EQ(ActiveForm(), &a);
    EXPECT_FALSE(b.IsLoaded());
    EXPECT_FALSE(c.IsLoaded());
}

TEST_F(Lifecycle, HidingAModalWindowEndsItsShowButKeepsItLoaded) {
    LoggedForm a("frmA"), b("frmB");
    a.Show();
    // Hide inside the script ends the modal show: Show returns with b still loaded but hidden, and
    // a is active again.
    Robot::Get().OnModal("frmB", [](Form &f) { f.Hide(); });
    b.Show(vbModal);
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(ActiveForm(), &a);
    b.Unload();
}

TEST_F(Lifecycle, UnloadDuringLoadShowsNothingAndShowReturns) {
    LoggedForm a("frmA"), b("frmB");
    a.Show();
    // Unload called inside Load abandons the show, so no OnModal script is needed and the journal
    // has no Resize or Activate.
    b.onLoad = [&] { b.Unload(); };
    journal.clear();
    b.Show(vbModal); // no script needed: the window never shows
    EXPECT_EQ(journal, (std::vector<std::string>{"frmB.Initialize", "frmB.Load", "frmB.QueryUnload(1)", "frmB.Unload"}));
    EXPECT_FALSE(b.IsLoaded());
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(Forms(), (std::vector<Form *>{&a}));
    EXPECT_EQ(ActiveForm(), &a);
}

TEST_F(Lifecycle, CancelledUnloadDuringLoadStillShows) {
    LoggedForm b("frmB");
    b.cancelQuery = 1;
    // QueryUnload refuses, so the Unload inside Load has no effect and Show goes on to load and
    // show the window. cancelQuery is reset afterwards so the final Unload succeeds.
    b.onLoad = [&] { b.Unload(); };
    b.Show();
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_TRUE(b.Visible());
    b.cancelQuery = 0;
    b.Unload();
}

TEST_F(Lifecycle, UnloadFromActivateEndsAModalShowAtOnce) {
    // A dialog that finishes its work as soon as it shows (one match found).
    LoggedForm a("frmA"), b("frmB");
    a.Show();
    // Unload inside Activate ends the modal Show before any script is needed, so none is
    // registered and ModalShows stays empty.
    b.onActivate = [&] { b.Unload(); };
    b.result = "";
    b.onOK = nullptr;
    b.Show(vbModal);
    EXPECT_FALSE(b.IsLoaded());
    EXPECT_TRUE(Robot::Get().ModalShows().empty());
    EXPECT_EQ(ActiveForm(), &a);
}

TEST_F(Lifecycle, UnloadFromOwnButtonHandlerReturnsTheModalShow) {
    LoggedForm b("frmB");
    // The handler keeps running after Unload. The test checks that result reached the opener and
    // that the handler's own entry is the last in the journal.
    b.onOK = [&] {
        b.result = "ok";
        b.Unload();
        // The handler goes on after Unload, as on the platform.
        journal.push_back("after unload");
    };
    Robot::Get().OnModal("frmB", [](Form &f) { Robot::Get().Click(f, "cmdOK"); });
    b.Show(vbModal);
    EXPECT_EQ(b.result, "ok");
    EXPECT_FALSE(b.IsLoaded());
    EXPECT_EQ(journal.back(), "after unload");
}

TEST_F(Lifecycle, FocusGivenDuringLoadIsKeptWhenTheWindowShows) {
    // A local form with a second text box. SetFocus called during Load, before the window is
    // visible, must still hold once Show makes it visible, both for the form's ActiveControl and
    // for Screen::ActiveControl.
    struct frmFocus : LoggedForm {
        frmFocus() : LoggedForm("frmFocus") {
            txtSecond.Move(120, 600, 1200, 285);
            onLoad = [this] { txtSecond.SetFocus(); };
        }
        TextBox txtSecond{*this, "txtSecond"};
    } f;
    f.Show();
    EXPECT_EQ(f.ActiveControl(), &f.txtSecond);
    EXPECT_EQ(Screen::ActiveControl(), &f.txtSecond);
    f.Unload();
}

TEST_F(Lifecycle, ActivateIsNotRepeatedWhileAWindowStaysActive) {
    LoggedForm a("frmA");
    a.Show();
    // A second Show and a SetFocus on the window that is already active add no Activate entry; the
    // count covers the whole journal since SetUp.
    a.Show();
    a.SetFocus();
    EXPECT_EQ(only({"frmA.Activate"}).size(), 1u);
    a.Unload();
}

TEST_F(Lifecycle, ModalWindowWithoutScriptFailsTheTestAndIsClosed) {
    LoggedForm b("frmB");
    {
        robot::FailureCapture cap;
        // No OnModal script is registered for frmB. The robot reports a failure that names the
        // form, captured here, and the window ends up unloaded.
        b.Show(vbModal);
        EXPECT_TRUE(cap.Has("frmB was shown modally without a script"));
    }
    EXPECT_FALSE(b.IsLoaded());
}

TEST_F(Lifecycle, UnloadingEveryOtherWindowFromTheLastToTheFirst) {
    LoggedForm main("frmMain"), x("frmX"), y("frmY");
    main.Show();
    x.Show();
    y.Show();
    journal.clear();
    // A copy of Forms is taken before unloading, so each Unload does not change the list being
    // walked. Walking from the back unloads frmY before frmX.
    auto all = Forms();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it != &main) (*it)->Unload();
    EXPECT_EQ(only({"frmX.Unload", "frmY.Unload"}), (std::vector<std::string>{"frmY.Unload", "frmX.Unload"}));
    EXPECT_EQ(Forms(), (std::vector<Form *>{&main}));
}

TEST_F(Lifecycle, EndingTheProgramInsideNestedModalWindowsLeavesEveryLoop) {
    LoggedForm a("frmA"), b("frmB"), c("frmC");
    a.onOK = [&] {
        b.Show(vbModal);
        journal.push_back("A resumed");
    };
    b.onOK = [&] {
        c.Show(vbModal);
        journal.push_back("B resumed");
    };
    // EndProgram is called inside the innermost modal show. B's and A's handlers still resume, but
    // no Unload or Activate entry may follow the click.
    c.onOK = [&] { EndProgram(0); };
    auto &r = Robot::Get();
    r.OnModal("frmB", [&](Form &f) { r.Click(f, "cmdOK"); });
    r.OnModal("frmC", [&](Form &f) { r.Click(f, "cmdOK"); });
    a.Show();
    journal.clear();
    r.Click(a, "cmdOK");
    EXPECT_TRUE(r.ProgramEnded());
    EXPECT_TRUE(Forms().empty());
    // After the end no window got its unload events, and none was
    // activated again.
    auto end = std::find(journal.begin(), journal.end(), "frmC.cmdOK.Click");
    ASSERT_NE(end, journal.end());
    // After C's click, the journal holds only the two resume markers, innermost first.
    EXPECT_EQ(std::vector<std::string>(end + 1, journal.end()), (std::vector<std::string>{"B resumed", "A resumed"}));
}

TEST_F(Lifecycle, WindowStateAndResize) {
    LoggedForm a("frmA");
    a.Show();
    journal.clear();
    // Maximising fires Resize, and going back to normal restores the designed 4800 by 3600 twips.
    a.SetWindowState(vbMaximized);
    EXPECT_EQ(a.WindowState(), vbMaximized);
    EXPECT_FALSE(only({"frmA.Resize"}).empty());
    a.SetWindowState(vbNormal);
    EXPECT_EQ(a.WindowState(), vbNormal);
    EXPECT_EQ(a.Width(), 4800);
    EXPECT_EQ(a.Height(), 3600);
    a.Unload();
}

// A window manager may report the old state once more before it answers a
// maximise (openbox does), with the maximised size: neither is taken for
// the window's normal state and size.
TEST_F(Lifecycle, AStateAskedForStandsWhileTheWindowSystemPassesThroughTheOldOne) {
    LoggedForm a("frmA");
    a.Show();
    a.SetWindowState(vbMaximized);
    QWidget *top = a.ClientWidget()->window();
    // Acts as the window manager reporting the old state with a 1000 by 700 size. The form stays
    // maximised, and the later restore gives 4800 by 3600 twips, which at 15 twips per pixel is
    // 320 by 240 pixels.
    top->setWindowState(Qt::WindowNoState);
    top->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(a.WindowState(), vbMaximized);
    a.SetWindowState(vbNormal);
    EXPECT_EQ(a.Width(), 4800);
    EXPECT_EQ(a.Height(), 3600);
    EXPECT_EQ(top->size(), QSize(320, 240));
    a.Unload();
}

// The window manager minimises and restores: Resize both ways, as the size
// stays. A modal window that it minimises comes back at once in front, the
// active window; a modeless one stays minimised.
TEST_F(Lifecycle, MinimisedByTheWindowManagerAModalWindowComesBack) {
    auto &r = Robot::Get();
    LoggedForm a("frmA"), b("frmB");
    a.Show();
    journal.clear();
    // A minimise and a restore by the window manager each fire Resize, giving two entries.
    r.MinimizeWindow(a);
    EXPECT_EQ(a.WindowState(), vbMinimized);
    r.RestoreWindow(a);
    EXPECT_EQ(a.WindowState(), vbNormal);
    EXPECT_EQ(only({"frmA.Resize"}).size(), 2u);

    bool checked = false;
    r.OnModal("frmB", [&](Form &f) {
        journal.clear();
        // Minimising the modal window itself brings it straight back to normal and active, with at
        // least one Resize.
        r.MinimizeWindow(f);
        EXPECT_EQ(f.WindowState(), vbNormal);
        EXPECT_EQ(ActiveForm(), &f);
        EXPECT_FALSE(only({"frmB.Resize"}).empty());
        // Its opener minimised, it stays in sight.
        r.MinimizeWindow(a);
        EXPECT_EQ(f.WindowState(), vbNormal);
        EXPECT_EQ(ActiveForm(), &f);
        checked = true;
        r.Click(f, "cmdOK");
    });
    b.onOK = [&] { b.Unload(); };
    b.Show(vbModal);
    EXPECT_TRUE(checked);
    EXPECT_EQ(a.WindowState(), vbMinimized);
    a.Unload();
}

TEST_F(Lifecycle, HandlesNameWindowsAndControlsUntilTheyAreGone) {
    // The handles are taken inside the block. Once the form is destroyed at the end of the block,
    // neither handle finds anything and the control's handle is no longer a window handle.
    long fh, ch;
    {
        LoggedForm a("frmA");
        fh = a.hWnd();
        ch = a.cmdOK.hWnd();
        EXPECT_EQ(FormFromHandle(fh), &a);
        EXPECT_EQ(ControlFromHandle(ch), &a.cmdOK);
        EXPECT_EQ(ControlFromHandle(fh), nullptr);
        EXPECT_NE(fh, ch);
    }
    EXPECT_EQ(FormFromHandle(fh), nullptr);
    EXPECT_EQ(ControlFromHandle(ch), nullptr);
    EXPECT_FALSE(IsWindowHandle(ch));
}

} // namespace

namespace {

TEST_F(Lifecycle, AFixedDialogKeepsItsSizeYetCanBeMaximized) {
    LoggedForm d("frmDialog");
    // Even with a fixed-dialog border, maximising widens the scale area past 4440 twips, and
    // returning to normal gives back the designed 4440 by 1650.
    d.BorderStyle = vbFixedDialog;
    d.Move(0, 0, 4440, 1650);
    d.Show();
    EXPECT_EQ(d.Width(), 4440);
    d.SetWindowState(vbMaximized);
    EXPECT_EQ(d.WindowState(), vbMaximized);
    EXPECT_GT(d.ScaleWidth(), 4440);
    d.SetWindowState(vbNormal);
    EXPECT_EQ(d.Width(), 4440);
    EXPECT_EQ(d.Height(), 1650);
    d.Unload();
}

// A fixed dialog is a dialog window with its close box alone, whatever its
// minimise and maximise settings; a sizable window has all three.
TEST_F(Lifecycle, AFixedDialogShowsNoMinimiseOrMaximise) {
    LoggedForm d("frmDialog"), w("frmWindow");
    d.BorderStyle = vbFixedDialog;
    d.Show();
    w.Show();
    // The type is compared through WindowType_Mask because Qt::Dialog includes the bit of
    // Qt::Window, so a plain & test could not tell the two apart.
    const Qt::WindowFlags dialog = d.ClientWidget()->window()->windowFlags();
    EXPECT_EQ(dialog & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(dialog & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog & Qt::WindowCloseButtonHint);
    const Qt::WindowFlags window = w.ClientWidget()->window()->windowFlags();
    EXPECT_EQ(window & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(window & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window & Qt::WindowMaximizeButtonHint);
    d.Unload();
    w.Unload();
}

TEST_F(Lifecycle, CentredWindowsSitInTheMiddleOfTheScreen) {
    LoggedForm a("frmA");
    a.StartUpPosition = StartUpCenterScreen;
    a.Move(0, 0, 6000, 3000);
    a.Show();
    // The horizontal centre must land within 30 twips, two pixels at 15 twips each, of the
    // screen's centre.
    EXPECT_NEAR(a.Left() + a.Width() / 2, Screen::Width() / 2, 30);
    EXPECT_NEAR(a.Top() + a.Height() / 2, Screen::Height() / 2, 600); // the task bar may take room
    a.Unload();
}

} // namespace

namespace {

TEST_F(Lifecycle, TextWidthInTheDesignFontIsCloseToTheDesignsMeasure) {
    // Column widths are designed as multiples of the width of "X" in
    // 8-point sans serif, about 6 to 7 pixels.
    LoggedForm a("frmA");
    // TextWidth is in twips; the range 5*15 to 8*15 is 5 to 8 pixels. The two-line TextHeight must
    // be exactly twice one line.
    int x = a.TextWidth("X");
    EXPECT_GE(x, 5 * 15);
    EXPECT_LE(x, 8 * 15);
    EXPECT_NEAR(a.TextWidth("XX"), 2 * x, 1);
    EXPECT_GT(a.TextHeight("X"), 0);
    EXPECT_EQ(a.TextHeight("a\nb"), 2 * a.TextHeight("X"));
}

} // namespace

namespace {

TEST_F(Lifecycle, ClosingAModelessWindowReactivatesTheOneBeforeIt) {
    // Unloading the active window activates main once, and hiding it does the same. Loading and
    // unloading a window that never became active adds no Activate.
    LoggedForm main("frmMain"), telnet("frmTelnet");
    main.Show();
    telnet.Show();
    EXPECT_EQ(ActiveForm(), &telnet);
    journal.clear();
    telnet.Unload();
    EXPECT_EQ(ActiveForm(), &main);
    EXPECT_EQ(only({"frmMain.Activate"}).size(), 1u);
    // Hiding works the same way; unloading a window that is not active
    // changes nothing.
    telnet.Show();
    journal.clear();
    telnet.Hide();
    EXPECT_EQ(only({"frmMain.Activate"}).size(), 1u);
    LoggedForm other("frmOther");
    other.Load();
    other.Unload();
    EXPECT_EQ(only({"frmMain.Activate"}).size(), 1u);
}

} // namespace

namespace {

TEST_F(Lifecycle, ControlsMayOutliveTheContainerThatHeldThem) {
    // A control array declared before the frame its members sit on is
    // destroyed after the frame.
    struct frmOrder : Form {
        frmOrder() : Form("frmOrder") {
            optView.Add(0, fraView, "One");
            optView.Add(1, fraView, "Two");
        }
        ControlArray<OptionButton> optView{"optView"};
        Frame fraView{*this, "fraView", "View"};
    };
    for (int i = 0; i < 3; ++i) {
        {
            frmOrder f;
            f.Show();
            // Setting the second option clears the first one in the same frame.
            f.optView[1].SetValue(true);
            EXPECT_TRUE(f.optView[1].Value());
            EXPECT_FALSE(f.optView[0].Value());
        }
        EXPECT_FALSE(Robot::Get().IsLoaded("frmOrder"));
    }
}

} // namespace

namespace {

struct frmDefault : LoggedForm {
    frmDefault() : LoggedForm("frmDefault") {}
    std::string sValue;
};

TEST_F(Lifecycle, DefaultInstancesKeepTheirMembersUntilDiscarded) {
    // DefaultForm gives one instance per type, and that instance keeps its members after Unload.
    // DiscardDefaultForm unloads and destroys it, so the next call makes a fresh object with an
    // empty sValue.
    auto &d = DefaultForm<frmDefault>();
    d.sValue = "CLINIC";
    Robot::Get().OnModal("frmDefault", [](Form &f) { f.Unload(); });
    d.Show(vbModal);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(DefaultForm<frmDefault>().sValue, "CLINIC");
    EXPECT_EQ(&DefaultForm<frmDefault>(), &d);
    d.Show();
    DiscardDefaultForm<frmDefault>();
    EXPECT_FALSE(DefaultFormExists<frmDefault>());
    EXPECT_TRUE(Forms().empty());
    EXPECT_EQ(DefaultForm<frmDefault>().sValue, ""); // a fresh window
}

// Windows kept for reuse whose release makes the next: the first, released,
// makes and shows the second; the second, released, keeps a third.
struct frmThird : LoggedForm {
    frmThird() : LoggedForm("frmThird") {}
};
struct frmSecond : LoggedForm {
    frmSecond() : LoggedForm("frmSecond") {}
    // Destroying a frmSecond creates the frmThird default, and destroying frmFirst shows
    // frmSecond. Ending windows must therefore go on until these chained instances are gone as
    // well.
    ~frmSecond() override { DefaultForm<frmThird>(); }
};
struct frmFirst : LoggedForm {
    frmFirst() : LoggedForm("frmFirst") {}
    ~frmFirst() override { DefaultForm<frmSecond>().Show(); }
};

TEST_F(Lifecycle, TheEndEndsWindowsThatReleasingOthersMade) {
    DefaultForm<frmFirst>(); // kept, never shown: nothing is loaded at the end
    ASSERT_TRUE(Forms().empty());
    // EndWindows returns what it left behind. Every default instance made during the ending must
    // also be gone, and StillRegistered must be empty.
    const std::vector<std::string> left = EndWindows();
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(DefaultFormExists<frmFirst>());
    EXPECT_FALSE(DefaultFormExists<frmSecond>());
    EXPECT_FALSE(DefaultFormExists<frmThird>());
    EXPECT_TRUE(Forms().empty());
    EXPECT_TRUE(StillRegistered().empty());
}

} // namespace

namespace {

// A window laid out as the chooser is: controls up to 105 twips from its
// designed edges, some in a frame, a menu bar on top.
class frmEdges : public Form {
  public:
    // Right and bottom edges come to 105 twips from the 6000 design: cmdOK ends at 4800+1095=5895,
    // cmdExit at 5520+375=5895, and cmdMore's bottom at 5715 sits inside the frame's 5775 height.
    frmEdges() : Form("frmEdges") {
        StartUpPosition = StartUpCenterScreen;
        Move(0, 0, 6000, 6000);
        frBox.Move(120, 120, 4575, 5775);
        cmdMore.Move(1845, 5340, 855, 375);
        cmdOK.Move(4800, 240, 1095, 375);
        cmdExit.Move(4800, 5520, 1095, 375);
    }
    Menu mnuFile{*this, "mnuFile", "&File"};
    Menu mnuExit{mnuFile, "mnuExit", "E&xit"};
    Frame frBox{*this, "frBox", " Box "};
    CommandButton cmdMore{frBox, "cmdMore", "&More"};
    CommandButton cmdOK{*this, "cmdOK", "&OK"};
    CommandButton cmdExit{*this, "cmdExit", "Ca&ncel"};
};

TEST_F(Lifecycle, TheDesignedSizeIsTheInsideSoControlsNearItsEdgesShowWhole) {
    // For both border styles, Width, Height and the scale sizes all equal the 6000 design, and the
    // client widget is 400 by 400 pixels at 15 twips per pixel. The menu bar and the frame lie
    // outside it.
    for (int border : {vbSizable, vbFixedDialog}) {
        SCOPED_TRACE(border);
        frmEdges f;
        f.BorderStyle = border;
        f.Show();
        // The menu bar and the window manager's frame come on top.
        EXPECT_EQ(f.Width(), 6000);
        EXPECT_EQ(f.Height(), 6000);
        EXPECT_EQ(f.ScaleWidth(), 6000);
        EXPECT_EQ(f.ScaleHeight(), 6000);
        EXPECT_EQ(f.ClientWidget()->size(), QSize(400, 400));
        EXPECT_EQ(robot::ControlsNotWhole(f), std::vector<std::string>{});
        f.SetWindowState(vbMaximized);
        EXPECT_EQ(robot::ControlsNotWhole(f), std::vector<std::string>{});
        f.SetWindowState(vbNormal);
        EXPECT_EQ(f.ScaleHeight(), 6000);

        // What lies past an edge, of the window or of its frame, is named.
        f.cmdOK.Move(4800, 240, 1215, 375);
        f.cmdMore.Move(1845, 5500, 855, 375);
        std::vector<std::string> cut = robot::ControlsNotWhole(f);
        ASSERT_EQ(cut.size(), 2u);
        EXPECT_EQ(cut[0].rfind("cmdMore at", 0), 0u) << cut[0];
        EXPECT_NE(cut[0].find("holder"), std::string::npos) << cut[0];
        EXPECT_EQ(cut[1].rfind("cmdOK at", 0), 0u) << cut[1];
        EXPECT_EQ(robot::ControlsNotWhole(f, {"cmdOK", "cmdMore"}), std::vector<std::string>{});
        f.Unload();
    }
}

} // namespace
