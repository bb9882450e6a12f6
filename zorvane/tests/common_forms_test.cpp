// Key gate, window state, control-state routines, tab paging and the
// patient banner on headless windows.
#include "testenv.h"

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/environment.h"
#include "platform/forms/hooks.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/testing/robot.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_forms_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// A window whose controls are bound to keys, beside controls whose Tags
// carry data.
class frmGated : public zor::Form {
  public:
    frmGated() : Form("frmGated") {
        cmdDelete.SetKeyTag("ZORBHDEL");
        // The constructor sets every key Tag before Load because Form_Load applies the keys.
        // cmdLower carries cmdDelete's key in lower case, cmdLab and mnuLab share one key, and
        // lvData and optYes get data Tags ("1", "Y") that the gate must leave alone.
        cmdDelete.SetEnabled(false); // the design disables it
        cmdLower.SetKeyTag("zorbhdel");
        cmdLab.SetKeyTag("ZORLILC");
        mnuLab.SetKeyTag("ZORLILC");
        lvData.SetTag("1");
        optYes.SetTag("Y");
        // cmdPlain has no Tag and starts disabled, so the tests can show that the gate leaves an
        // untagged control exactly as designed.
        cmdPlain.SetEnabled(false);
    }
    zor::Menu mnuFile{*this, "mnuFile", "&File"};
    // mnuLab is a child of mnuFile and is gated by the same key as cmdLab, so menus and buttons
    // are checked through one rule.
    zor::Menu mnuLab{mnuFile, "mnuLab", "&Labs"};
    zor::CommandButton cmdDelete{*this, "cmdDelete", "&Delete"};
    zor::CommandButton cmdLower{*this, "cmdLower", "Delete &2"};
    zor::CommandButton cmdLab{*this, "cmdLab", "&Labs"};
    zor::ListView lvData{*this, "lvData"};
    zor::OptionButton optYes{*this, "optYes", "Yes"};
    zor::CommandButton cmdPlain{*this, "cmdPlain", "Plain"};
    // linRule has no Tag; it is one of the controls walked through Controls() in the programmer
    // test.
    zor::Line linRule{*this, "linRule"};

  protected:
    // The gate runs inside Load, so each test must set the user's keys before it calls f.Load().
    void Form_Load() override { ApplyKeysToControls(*this); }
};

// Fixture for the key gate: the robot is reset and the environment is checked before each test;
// keys are set per test through env.SetUserKeys.
class KeyGateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
    }
    // With connect off, the environment starts without a server session; the signed-on test
    // connects on its own.
    testenv::Options Offline() {
        testenv::Options o;
        o.connect = false;
        return o;
    }
    // Built as a member, so Offline() runs before SetUp and SetUp can check env.Ok().
    testenv::TestEnv env{Offline()};
};

TEST_F(KeyGateTest, UserWithOneKey) {
    env.SetUserKeys({"ZORBHDEL"});
    frmGated f;
    f.Load();
    // The key the user holds overrides the designed disabled state.
    EXPECT_TRUE(f.cmdDelete.Enabled()); // held key enables what the design disabled
    EXPECT_TRUE(f.cmdLower.Enabled());  // compared in capitals
    // A key the user lacks disables both the button and the menu that carry it.
    EXPECT_FALSE(f.cmdLab.Enabled());
    EXPECT_FALSE(f.mnuLab.Enabled());
    // Tags that carry data and untagged controls are never touched.
    EXPECT_TRUE(f.lvData.Enabled());
    EXPECT_TRUE(f.optYes.Enabled());
    // The gate enables only key-tagged controls, so untagged cmdPlain stays disabled.
    EXPECT_FALSE(f.cmdPlain.Enabled());
    // HasControlKey is false only for a key Tag the user does not hold: lvData with a data Tag and
    // cmdPlain with none both count as passing.
    EXPECT_TRUE(HasControlKey(f.cmdDelete));
    EXPECT_FALSE(HasControlKey(f.cmdLab));
    EXPECT_TRUE(HasControlKey(f.lvData));
    EXPECT_TRUE(HasControlKey(f.cmdPlain));
    f.Unload();
}

TEST_F(KeyGateTest, UserWithoutKeys) {
    // An empty key list: every key-tagged control is disabled, whatever its case or type.
    env.SetUserKeys({});
    frmGated f;
    f.Load();
    // The casts put a menu and buttons into one initializer list of base pointers.
    for (zor::Control *c : {static_cast<zor::Control *>(&f.cmdDelete), static_cast<zor::Control *>(&f.cmdLower),
                            static_cast<zor::Control *>(&f.cmdLab), static_cast<zor::Control *>(&f.mnuLab)}) {
        // Streaming Name() labels a failure with the control that caused it.
        EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_FALSE(HasControlKey(*c)) << c->Name();
    }
    EXPECT_TRUE(f.lvData.Enabled());
    EXPECT_TRUE(f.optYes.Enabled());
    f.Unload();
}

TEST_F(KeyGateTest, ProgrammerKeepsTheDesign) {
    // The second argument marks the user as a programmer. The design is then left unchanged, and
    // every key counts as held.
    env.SetUserKeys({}, true);
    frmGated f;
    f.Load();
    // The gate does not enable controls for a programmer: cmdDelete keeps its designed disabled
    // state even though all keys pass.
    EXPECT_FALSE(f.cmdDelete.Enabled()); // as designed
    EXPECT_TRUE(f.cmdLab.Enabled());
    EXPECT_FALSE(f.cmdPlain.Enabled());
    // Every control passes HasControlKey for a programmer, including those with data Tags or no
    // Tag.
    for (zor::Control *c : f.Controls()) EXPECT_TRUE(HasControlKey(*c)) << c->Name();
    EXPECT_TRUE(UserHasKey("ANYTHING"));
    f.Unload();
}

TEST_F(KeyGateTest, GateAgainstTheKeysOfASignedOnUser) {
    // The keys as the server holds them for the clinician.
    ASSERT_TRUE(env.Connect("CLIN1234", "CLIN!5678")) << env.Error();
    env.SetUserKeys({"ZORVANE", "ZORBHDEL", "ZORLILC"});
    frmGated f;
    f.Load();
    EXPECT_TRUE(f.cmdDelete.Enabled());
    EXPECT_TRUE(f.cmdLab.Enabled());
    // A lower-case query still matches the upper-case key held.
    EXPECT_TRUE(UserHasKey("zorlilc"));
    // A key not in the user's list is refused.
    EXPECT_FALSE(UserHasKey("ZORDIVALL"));
    f.Unload();
}

// ---- window state --------------------------------------------------------

class frmStated : public zor::Form {
  public:
    explicit frmStated(const std::string &name) : Form(name) {}
    // Counts Form_Resize calls on this window.
    int resizes = 0;

  protected:
    // On load, the window takes the common state held in gnWindowState.
    void Form_Load() override { SetFormWindowState(*this); }
    void Form_Resize() override {
        ++resizes;
        // Each resize passes this window's new state on to the other windows.
        SyncWindowState(*this);
    }
};

// gnWindowState is reset to 0 on both sides of each test because it is shared by every window and
// by later tests. The show-desktop handler only counts its calls.
class WindowStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Robot::Get().Reset();
        gnWindowState = 0;
        SetShowDesktopHandler([this] { ++desktopShown; });
    }
    void TearDown() override {
        // The handler captures this, so it is removed before the fixture goes away.
        SetShowDesktopHandler(nullptr);
        gnWindowState = 0;
    }
    int desktopShown = 0;
};

TEST_F(WindowStateTest, WindowOpensInTheCommonState) {
    // A common state of 2 opens the window maximised, as the expectation below shows.
    gnWindowState = 2;
    frmStated f("frmOne");
    f.Show();
    EXPECT_EQ(f.WindowState(), zor::vbMaximized);
    f.Unload();
}

TEST_F(WindowStateTest, AllWindowsFollowOne) {
    // The hidden window is loaded but not shown, yet it must still follow the others.
    frmStated a("frmA"), b("frmB"), hidden("frmHidden");
    a.Show();
    b.Show();
    hidden.Load(); // loaded, never shown
    a.SetWindowState(zor::vbMaximized);
    EXPECT_EQ(b.WindowState(), zor::vbMaximized);
    EXPECT_EQ(hidden.WindowState(), zor::vbMaximized);
    b.SetWindowState(zor::vbNormal);
    EXPECT_EQ(a.WindowState(), zor::vbNormal);
    EXPECT_EQ(hidden.WindowState(), zor::vbNormal);
    // Switching between maximised and normal never shows the desktop.
    EXPECT_EQ(desktopShown, 0);
    hidden.Unload();
    b.Unload();
    a.Unload();
}

TEST_F(WindowStateTest, MinimisedWindowReturnsAndTheDesktopShows) {
    // Starts with the common state maximised, so both windows open maximised.
    gnWindowState = 2;
    frmStated a("frmA"), b("frmB");
    a.Show();
    b.Show();
    // Minimising a window shows the desktop once and then brings the window back to the common
    // state, maximised here; the other window keeps that state.
    a.SetWindowState(zor::vbMinimized);
    EXPECT_EQ(desktopShown, 1);
    EXPECT_EQ(a.WindowState(), zor::vbMaximized);
    EXPECT_EQ(b.WindowState(), zor::vbMaximized);
    b.Unload();
    a.Unload();
}

// The desktop shown while the start-up window is minimised leaves the common
// state minimised: a window that loads then opens normal all the same.
TEST_F(WindowStateTest, AWindowThatLoadsNeverOpensMinimised) {
    // Each case gives the common state before load and the state the window must open in.
    struct Case {
        int common, opens;
    };
    const Case cases[] = {{zor::vbNormal, zor::vbNormal},
                          {zor::vbMinimized, zor::vbNormal},
                          {zor::vbMaximized, zor::vbMaximized}};
    for (const Case &c : cases) {
        // Labels failures with the common state under test.
        SCOPED_TRACE(c.common);
        gnWindowState = c.common;
        frmStated f("frmOne");
        f.Show();
        EXPECT_EQ(f.WindowState(), c.opens);
        f.Unload();
    }
    // Loading alone never shows the desktop, even with the common state minimised.
    EXPECT_EQ(desktopShown, 0);
}

// Restoring one window of the shown desktop restores them all.
TEST_F(WindowStateTest, RestoringOneWindowBringsTheOthersBack) {
    auto &r = Robot::Get();
    // This handler imitates a real desktop: it minimises every shown window. That lets the test
    // check the way back from the desktop.
    SetShowDesktopHandler([&] {
        ++desktopShown;
        for (zor::Form *f : zor::Forms())
            if (f->IsShown()) r.MinimizeWindow(*f);
    });
    frmStated a("frmA"), b("frmB");
    a.Show();
    b.Show();
    // One minimise shows the desktop once, and the handler then minimises both windows.
    r.MinimizeWindow(a);
    EXPECT_EQ(desktopShown, 1);
    EXPECT_EQ(a.WindowState(), zor::vbMinimized);
    EXPECT_EQ(b.WindowState(), zor::vbMinimized);
    // Restoring b brings a back to normal as well.
    r.RestoreWindow(b);
    EXPECT_EQ(a.WindowState(), zor::vbNormal);
    EXPECT_EQ(b.WindowState(), zor::vbNormal);
    b.Unload();
    a.Unload();
}

// A modal dialog never waits out of sight: it opens normal with the common
// state minimised; minimised itself it comes back without showing the
// desktop; when the desktop is shown from its owner, it comes back in front
// and its owner with it.
TEST_F(WindowStateTest, AMinimisedModalDialogComesBackInFrontOfItsOwner) {
    auto &r = Robot::Get();
    // Same desktop handler as above: every shown window is minimised when the desktop shows.
    SetShowDesktopHandler([&] {
        ++desktopShown;
        for (zor::Form *f : zor::Forms())
            if (f->IsShown()) r.MinimizeWindow(*f);
    });
    // With the common state minimised, the owner still opens normal, as the earlier case table
    // shows.
    gnWindowState = zor::vbMinimized;
    frmStated owner("frmOwner");
    owner.Show();
    bool checked = false;
    // OnModal runs the callback when frmDialog is shown modally. Show(vbModal) does not return
    // until the dialog closes, so all checks on the open dialog happen in here.
    r.OnModal("frmDialog", [&](zor::Form &d) {
        EXPECT_EQ(d.WindowState(), zor::vbNormal);
        // Minimising the dialog itself leaves it normal and active, without showing the desktop.
        r.MinimizeWindow(d);
        EXPECT_EQ(d.WindowState(), zor::vbNormal);
        EXPECT_EQ(zor::ActiveForm(), &d);
        EXPECT_EQ(desktopShown, 0);

        // Minimising the owner shows the desktop once, and the handler minimises every shown
        // window; both windows still end normal, with the dialog in front.
        r.MinimizeWindow(owner);
        EXPECT_EQ(desktopShown, 1);
        EXPECT_EQ(d.WindowState(), zor::vbNormal);
        EXPECT_EQ(owner.WindowState(), zor::vbNormal);
        EXPECT_EQ(zor::ActiveForm(), &d);
        checked = true;
        // Closing the dialog from the callback ends the modal Show.
        r.CloseWindow(d);
    });
    frmStated dialog("frmDialog");
    dialog.Show(zor::vbModal);
    // Confirms that the callback ran at all, so its checks were not skipped.
    EXPECT_TRUE(checked);
    // Once the dialog has closed, the owner is active again.
    EXPECT_EQ(zor::ActiveForm(), &owner);
    owner.Unload();
}

// ---- control states -----------------------------------------------------

class frmEntry : public zor::Form {
  public:
    // txtWide, txtLimited and txtNarrow are built with the true flag, and txtSingle without it.
    // txtWide and txtLimited are 30000 wide, past the width limit; txtLimited also has a
    // MaxLength; txtNarrow is only 600 wide.
    frmEntry() : Form("frmEntry") {
        cmbProgram.AddItem("ONE");
        cmbProgram.SetListIndex(0);
        txtNote.SetText("note");
        txtNote.Move(0, 1500, 2400, 300);
        txtWide.Move(0, 0, 30000, 1200);
        txtLimited.Move(0, 0, 30000, 1200);
        txtLimited.SetMaxLength(200);
        txtSingle.Move(0, 0, 30000, 300);
        txtNarrow.Move(0, 0, 600, 1200);
    }
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::ComboBox cmbProgram{*this, "cmbProgram"};
    zor::DatePicker dtpEncounterDate{*this, "dtpEncounterDate"};
    zor::TextBox txtNote{*this, "txtNote"};
    zor::Label lblName{*this, "lblName", "Name"};
    zor::CheckBox chkFlag{*this, "chkFlag", "Flag"};
    zor::OptionButton optA{*this, "optA", "A"};
    zor::CommandButton md{*this, "md", "x"};
    zor::Frame frBox{*this, "frBox", "Box"};
    zor::TextBox txtWide{*this, "txtWide", true};
    zor::TextBox txtLimited{*this, "txtLimited", true};
    zor::TextBox txtSingle{*this, "txtSingle"};
    zor::TextBox txtNarrow{*this, "txtNarrow", true};
};

// LockFormControls disables command buttons, combo boxes, date pickers and the short-named md.
// Text boxes are locked but stay enabled, and labels get the button-face colour. Check boxes,
// option buttons and frames are left as they were.
TEST(ControlState, LockFormControls) {
    Robot::Get().Reset();
    frmEntry f;
    f.Load();
    LockFormControls(f);
    EXPECT_FALSE(f.cmdSave.Enabled());
    EXPECT_FALSE(f.cmbProgram.Enabled());
    EXPECT_FALSE(f.dtpEncounterDate.Enabled());
    EXPECT_FALSE(f.md.Enabled()); // a short name found in the list
    EXPECT_TRUE(f.txtNote.Locked());
    EXPECT_TRUE(f.txtNote.Enabled());
    EXPECT_EQ(f.lblName.BackColor(), zor::vbButtonFace);
    EXPECT_TRUE(f.chkFlag.Enabled());
    EXPECT_TRUE(f.optA.Enabled());
    EXPECT_TRUE(f.frBox.Enabled());
    f.Unload();
}

TEST(ControlState, LimitMultiLineTextBoxWidth) {
    Robot::Get().Reset();
    frmEntry f;
    f.Load();
    // The limit is 88 widths of "X" in the form's font. The assertion makes sure the 30000-wide
    // boxes are really past it, so the width check below means something.
    const int limit = f.TextWidth("X") * 88;
    ASSERT_LT(limit, 30000);
    LimitMultiLineTextBoxWidth(f);
    EXPECT_EQ(f.txtWide.Width(), limit);
    // Only txtWide is cut. txtLimited keeps its width because it has a MaxLength, txtSingle
    // because it lacks the true flag, and txtNarrow because it is already under the limit.
    EXPECT_EQ(f.txtLimited.Width(), 30000);
    EXPECT_EQ(f.txtSingle.Width(), 30000);
    EXPECT_EQ(f.txtNarrow.Width(), 600);
    f.Unload();
}

TEST(ControlState, RequiredLookAndTextBoxState) {
    Robot::Get().Reset();
    frmEntry f;
    f.Load();
    // kFalse on a combo box greys it and disables it, but keeps its text.
    SetRequiredLook(f.cmbProgram, kFalse);
    EXPECT_EQ(f.cmbProgram.BackColor(), zor::vbButtonFace);
    EXPECT_FALSE(f.cmbProgram.Enabled());
    EXPECT_EQ(f.cmbProgram.Text(), "ONE");
    // On a label, the false look clears the caption.
    SetRequiredLook(f.lblName, kFalse);
    EXPECT_EQ(f.lblName.Caption(), "");
    // The frame's colour is saved first to show that SetRequiredLook disables a Frame without
    // recolouring it.
    const long frameColour = f.frBox.BackColor();
    SetRequiredLook(f.frBox, kFalse);
    EXPECT_FALSE(f.frBox.Enabled());
    EXPECT_EQ(f.frBox.BackColor(), frameColour);
    // kTrue gives a white, enabled text box with its text kept.
    SetRequiredLook(f.txtNote, kTrue);
    EXPECT_EQ(f.txtNote.BackColor(), zor::vbWhite);
    EXPECT_TRUE(f.txtNote.Enabled());
    EXPECT_EQ(f.txtNote.Text(), "note");
    // Only -1 is True for the look; Enabled takes any non-zero value.
    SetRequiredLook(f.txtNote, 1);
    // A value of 1 gets the false look (grey, text cleared) while Enabled still reads it as true.
    EXPECT_EQ(f.txtNote.BackColor(), zor::vbButtonFace);
    EXPECT_EQ(f.txtNote.Text(), "");
    EXPECT_TRUE(f.txtNote.Enabled());

    // SetTextBoxState also hides or shows the box, along with its colour and Enabled.
    SetTextBoxState(f.txtSingle, kFalse);
    EXPECT_EQ(f.txtSingle.BackColor(), zor::vbButtonFace);
    EXPECT_FALSE(f.txtSingle.Enabled());
    EXPECT_FALSE(f.txtSingle.Visible());
    SetTextBoxState(f.txtSingle, kTrue);
    EXPECT_EQ(f.txtSingle.BackColor(), zor::vbWhite);
    EXPECT_TRUE(f.txtSingle.Enabled());
    EXPECT_TRUE(f.txtSingle.Visible());

    // EnableAllControls reaches every control, while ShowAllFrames hides only frames.
    EnableAllControls(f, false);
    for (zor::Control *c : f.Controls()) EXPECT_FALSE(c->Enabled()) << c->Name();
    ShowAllFrames(f, false);
    EXPECT_FALSE(f.frBox.Visible());
    EXPECT_TRUE(f.txtNote.Visible());
    f.Unload();
}

TEST(ControlState, TabStopsClearedAndRestored) {
    Robot::Get().Reset();
    frmEntry f;
    f.Load();
    // txtNote is saved with TabStop off, so the restore must keep a false value as well as true
    // ones.
    f.txtNote.SetTabStop(false);
    std::vector<bool> saved = SaveTabStops(f);
    // The saved vector is one shorter than the control list. This checks that RestoreTabStops
    // leaves controls past the vector's end alone.
    saved.pop_back(); // the last control lies outside the saved values
    ClearTabStops(f);
    for (zor::Control *c : f.Controls()) EXPECT_FALSE(c->TabStop()) << c->Name();
    // The last control is set true by hand; a restore that wrote past the saved values would
    // change it.
    f.Controls().back()->SetTabStop(true);
    RestoreTabStops(f, saved);
    EXPECT_TRUE(f.cmdSave.TabStop());
    EXPECT_FALSE(f.txtNote.TabStop());
    EXPECT_TRUE(f.Controls().back()->TabStop()); // kept its own
    f.Unload();
}

TEST(ControlState, EnterActsAsTab) {
    Robot::Get().Reset();
    frmEntry f;
    // The handler takes the key by reference, so EnterToTab can swallow Return before the text box
    // sees it.
    f.txtNote.KeyPress = [](int &key) { EnterToTab(key); };
    f.Show();
    auto &r = Robot::Get();
    // An ordinary key passes through to the text, and the focus stays put.
    r.Type(f.txtNote, "A");
    EXPECT_EQ(f.txtNote.Text(), "noteA");
    EXPECT_EQ(zor::Screen::ActiveControl(), &f.txtNote);
    // Return is not typed into the box; it moves the focus on, as Tab would.
    r.PressKey(f, zor::vbKeyReturn);
    EXPECT_EQ(f.txtNote.Text(), "noteA");
    EXPECT_NE(zor::Screen::ActiveControl(), &f.txtNote);
    f.Unload();
}

// ---- tab pages ----------------------------------------------------------

class frmTabs : public zor::Form {
  public:
    // tabMain has five pages, numbered 0 to 4.
    frmTabs() : Form("frmTabs") { tabMain.Move(0, 0, 6000, 3000); }
    zor::TabControl tabMain{*this, "tabMain", 5};
};

TEST(TabPages, NextUsablePageInBothDirections) {
    Robot::Get().Reset();
    frmTabs f;
    f.Show();
    auto &r = Robot::Get();
    // Page 1 is hidden and page 2 disabled; the walk must skip both.
    f.tabMain.SetTabVisible(1, false);
    f.tabMain.SetTabEnabled(2, false);
    struct Case {
        int from;
        bool backward;
        int to;
    };
    // Forward from 0 skips 1 and 2 to reach 3, and from 4 wraps to 0. Backward from 0 wraps to 4,
    // and from 3 skips 2 and 1 to reach 0.
    const Case cases[] = {
        {0, false, 3}, {3, false, 4}, {4, false, 0}, // wraps to page 0
        {0, true, 4},  {3, true, 0},  {4, true, 3},
    };
    for (const Case &c : cases) {
        r.ClickTab(f.tabMain, c.from);
        NextTabPage(f.tabMain, c.backward);
        EXPECT_EQ(f.tabMain.Tab(), c.to) << c.from << (c.backward ? " back" : " forward");
    }
    // Page 0 hidden too: from the last page forward goes to page 3.
    f.tabMain.SetTabVisible(0, false);
    r.ClickTab(f.tabMain, 4);
    // With pages 0, 1 and 2 all unusable, the forward wrap from 4 ends at 3.
    NextTabPage(f.tabMain, false);
    EXPECT_EQ(f.tabMain.Tab(), 3);
    f.Unload();
}

TEST(TabPages, NoUsablePageEndsTheWalk) {
    Robot::Get().Reset();
    frmTabs f;
    f.Show();
    Robot::Get().ClickTab(f.tabMain, 2);
    for (int i = 0; i < 5; ++i)
        if (i != 2) f.tabMain.SetTabEnabled(i, false);
    // Only the current page is usable, so the walk returns to it.
    NextTabPage(f.tabMain, false); // only the current page is usable
    EXPECT_EQ(f.tabMain.Tab(), 2);
    f.tabMain.SetTabEnabled(2, false);
    // No page is usable: the walk stops on page 2 instead of looping forever.
    NextTabPage(f.tabMain, true); // none at all: no endless walk
    EXPECT_EQ(f.tabMain.Tab(), 2);
    // With no pages at all, the call only has to return.
    f.tabMain.SetTabs(0);
    NextTabPage(f.tabMain, false);
    f.Unload();
}

class frmPaged : public zor::Form {
  public:
    frmPaged() : Form("frmPaged") {
        txtLast.Move(100, 100, 1200, 300);
        // txtAway, frAway, and txtInFrame inside frAway all lie off the shown page.
        txtAway.Move(-6000, 100, 1200, 300); // where a page not shown keeps it
        frAway.Move(-6000, 600, 2000, 900);
        txtInFrame.Move(100, 200, 1200, 300);
    }
    zor::TabControl tabMain{*this, "tabMain", 3};
    zor::TextBox txtLast{*this, "txtLast"};
    zor::TextBox txtAway{*this, "txtAway"};
    zor::Frame frAway{*this, "frAway", "Away"};
    zor::TextBox txtInFrame{frAway, "txtInFrame"};
};

TEST(TabPages, FocusOnAPageNotShownTurnsThePage) {
    Robot::Get().Reset();
    frmPaged f;
    f.Show();
    // The boxes away from the shown page are reached with Tab.
    auto &r = Robot::Get();
    r.Focus(f.txtLast);
    // The active control is on the shown page, so the page does not turn.
    NextTabPageFromControl(f.txtLast, f.tabMain, false);
    EXPECT_EQ(f.tabMain.Tab(), 0); // the focus stays on the shown page
    r.TabTo(f.txtAway);
    ASSERT_EQ(zor::Screen::ActiveControl(), &f.txtAway);
    // The focus is now on txtAway, off the shown page, so the forward call turns to page 1.
    NextTabPageFromControl(f.txtLast, f.tabMain, false);
    EXPECT_EQ(f.tabMain.Tab(), 1);
    r.TabTo(f.txtInFrame);
    ASSERT_EQ(zor::Screen::ActiveControl(), &f.txtInFrame);
    // txtInFrame is off the page through its frame; the backward call turns from 1 to 0.
    NextTabPageFromControl(f.txtAway, f.tabMain, true);
    EXPECT_EQ(f.tabMain.Tab(), 0);
    f.Unload();
}

// ---- banner and error box ------------------------------------------------

class frmBanner : public zor::Form {
  public:
    // One label for each banner field, plus lblProvider, which is used only for FitLabelCaption.
    frmBanner() : Form("frmBanner") {}
    zor::Label lblName{*this, "lblName"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblProvider{*this, "lblProvider"};
};

class frmSmallBanner : public zor::Form {
  public:
    // Has only two banner labels; ShowPatientBanner must fill these and skip the rest.
    frmSmallBanner() : Form("frmSmallBanner") {}
    zor::Label lblName{*this, "lblName"};
    zor::Label lblAge{*this, "lblAge"};
};

class BannerTest : public ::testing::Test {
  protected:
    // SetUp fills the current-patient globals that ShowPatientBanner reads.
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        gsPatientName = "DOE,JANE";
        gsPatientDOB = "04/12/65";
        gsPatientAge = "61";
        gsPatientChartNo = "100234";
        gsPatientSex = "F";
        gsPatientSSN = "900-12-3456";
    }
    void TearDown() override {
        // TearDown clears the patient for later tests. CheckAllUsed checks that no expected robot
        // message went unused.
        ClearCurrentPatient();
        Robot::Get().CheckAllUsed();
    }
    testenv::TestEnv env;
};

TEST_F(BannerTest, FullBannerFromTheCurrentPatient) {
    frmBanner f;
    f.Load();
    ShowPatientBanner(f);
    EXPECT_EQ(f.lblName.Caption(), "DOE,JANE");
    EXPECT_EQ(f.lblDOB.Caption(), "04/12/65");
    EXPECT_EQ(f.lblAge.Caption(), "61");
    EXPECT_EQ(f.lblChartNo.Caption(), "100234");
    EXPECT_EQ(f.lblSex.Caption(), "F");
    EXPECT_EQ(f.lblSSN.Caption(), "900-12-3456");
    // The facility is not among the globals SetUp sets; it comes from the environment.
    EXPECT_EQ(f.lblFacility.Caption(), "NORTHSIDE CLINIC");
    // Explicit values replace the patient fields, and the third argument lands in lblAge; the
    // facility caption is left as it was.
    ShowPatientBannerValues(f, "ROE,RICHARD", "01/02/03", "M14", "7", "M", "900-00-0001");
    EXPECT_EQ(f.lblName.Caption(), "ROE,RICHARD");
    EXPECT_EQ(f.lblAge.Caption(), "M14");
    EXPECT_EQ(f.lblFacility.Caption(), "NORTHSIDE CLINIC");
    f.Unload();
}

TEST_F(BannerTest, WindowWithSomeLabels) {
    frmSmallBanner f;
    f.Load();
    ShowPatientBanner(f);
    EXPECT_EQ(f.lblName.Caption(), "DOE,JANE");
    EXPECT_EQ(f.lblAge.Caption(), "61");
    f.Unload();
}

TEST_F(BannerTest, FitLabelCaption) {
    frmBanner f;
    f.Load();
    // The label is ten "M"s wide. The short name fits unchanged, and the long one must be cut.
    f.lblProvider.SetWidth(f.TextWidth("MMMMMMMMMM"));
    FitLabelCaption(f, f.lblProvider, "SMITH,A");
    EXPECT_EQ(f.lblProvider.Caption(), "SMITH,A");
    const std::string longName = "WASHINGTON-BARTHOLOMEW,ALEXANDRIA MAXIMILIANA";
    FitLabelCaption(f, f.lblProvider, longName);
    const std::string shown = f.lblProvider.Caption();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // rfind at position 0 returns 0 only when the shown text minus "..." is a prefix of the full
    // name.
    EXPECT_EQ(longName.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    EXPECT_LT(f.TextWidth(shown), f.lblProvider.Width());
    f.Unload();
}

TEST_F(BannerTest, ErrorBoxDisablesAnEnabledWindowWhileItShows) {
    frmBanner f;
    f.Show();
    bool enabledDuring = true;
    // The msgBox hook is saved and put back at the end, so later tests get the original.
    auto saved = zor::Hooks().msgBox;
    zor::MsgBoxRequest seen;
    zor::Hooks().msgBox = [&](const zor::MsgBoxRequest &r) {
        enabledDuring = f.Enabled();
        seen = r;
        return zor::vbOK;
    };
    ShowErrorBox("No Item Data Was Entered!", &f);
    // The window is disabled during the box and enabled again afterwards.
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(f.Enabled());
    EXPECT_EQ(seen.Prompt, "No Item Data Was Entered!");
    EXPECT_EQ(seen.Title, "Error");
    EXPECT_EQ(seen.Icon, zor::vbCritical);
    // A window that was already disabled must stay disabled after ShowError.
    f.SetEnabled(false);
    ShowError("Click OK or Cancel to continue!", &f);
    EXPECT_FALSE(f.Enabled());
    zor::Hooks().msgBox = saved;
    f.Unload();
}

} // namespace common_forms_test_cases
