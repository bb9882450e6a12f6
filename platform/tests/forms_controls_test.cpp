// Intrinsic controls driven headless: events raised from code and from the
// robot's keys and clicks, focus and validation, default and cancel
// buttons, option groups, menus, twips geometry and the resizer.
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/resizer.h"
#include "platform/testing/layoutcheck.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <set>

using namespace zor;
using zor::robot::Robot;

namespace {

class frmEntry : public Form {
  public:
    frmEntry() : Form("frmEntry") {
        Move(0, 0, 6000, 4500);
        txtName.Move(120, 120, 2400, 285);
        txtNotes.Move(120, 480, 2400, 1200);
        cmbKind.Move(2700, 120, 1800, 315);
        chkActive.Move(2700, 480, 1800, 255);
        fraA.Move(120, 1800, 2400, 1000);
        optA1.Move(120, 240, 1500, 255);
        optA2.Move(120, 540, 1500, 255);
        fraB.Move(2700, 1800, 2400, 1000);
        optB1.Move(120, 240, 1500, 255);
        optB2.Move(120, 540, 1500, 255);
        cmdOK.Move(4680, 3000, 1095, 375);
        cmdCancel.Move(4680, 3480, 1095, 375);
        cmdOK.SetDefault(true);
        cmdCancel.SetCancel(true);
        cmdOK.Click = [this] { events.push_back("cmdOK.Click"); };
        cmdCancel.Click = [this] { events.push_back("cmdCancel.Click"); };
        txtName.Change = [this] { events.push_back("txtName.Change:" + txtName.Text()); };
        txtName.GotFocus = [this] { events.push_back("txtName.GotFocus"); };
        txtName.LostFocus = [this] { events.push_back("txtName.LostFocus"); };
        txtName.Validate = [this](bool &Cancel) {
            events.push_back("txtName.Validate");
            Cancel = refuseEmptyName && txtName.Text().empty();
        };
        txtName.KeyPress = [](int &KeyAscii) {
            // Upper-case letters, drop digits.
            if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
            if (KeyAscii >= '0' && KeyAscii <= '9') KeyAscii = 0;
        };
        txtNotes.GotFocus = [this] { events.push_back("txtNotes.GotFocus"); };
        cmbKind.Click = [this] { events.push_back("cmbKind.Click:" + std::to_string(cmbKind.ListIndex())); };
        chkActive.Click = [this] { events.push_back("chkActive.Click:" + std::to_string(chkActive.Value())); };
        for (auto *o : {&optA1, &optA2, &optB1, &optB2})
            o->Click = [this, o] { events.push_back(o->Name() + ".Click"); };
        mnuFileSave.Click = [this] { events.push_back("mnuFileSave.Click"); };
    }
    Menu mnuFile{*this, "mnuFile", "&File"};
    Menu mnuFileSave{mnuFile, "mnuFileSave", "&Save"};
    Menu mnuFileSep{mnuFile, "mnuFileSep", "-"};
    Menu mnuFileExit{mnuFile, "mnuFileExit", "E&xit"};
    TextBox txtName{*this, "txtName"};
    TextBox txtNotes{*this, "txtNotes", true};
    ComboBox cmbKind{*this, "cmbKind", vbComboDropdownList};
    CheckBox chkActive{*this, "chkActive", "&Active"};
    Frame fraA{*this, "fraA", "A"};
    OptionButton optA1{fraA, "optA1", "One"};
    OptionButton optA2{fraA, "optA2", "Two"};
    Frame fraB{*this, "fraB", "B"};
    OptionButton optB1{fraB, "optB1", "One"};
    OptionButton optB2{fraB, "optB2", "Two"};
    CommandButton cmdOK{*this, "cmdOK", "&OK"};
    CommandButton cmdCancel{*this, "cmdCancel", "Ca&ncel"};
    std::vector<std::string> events;
    bool refuseEmptyName = false;
};

class Controls : public ::testing::Test {
  protected:
    void SetUp() override { f.Show(); f.events.clear(); }
    void TearDown() override { Robot::Get().CheckAllUsed(); }
    frmEntry f;
    Robot &r = Robot::Get();
};

TEST_F(Controls, ValuesSetFromCodeRaiseTheirEventsOnlyOnChange) {
    f.txtName.SetText("abc");
    f.txtName.SetText("abc");
    f.chkActive.SetValue(vbChecked);
    f.chkActive.SetValue(vbChecked);
    f.chkActive.SetValue(vbUnchecked);
    f.cmbKind.AddItem("Primary");
    f.cmbKind.AddItem("Secondary");
    f.cmbKind.SetListIndex(1);
    f.cmbKind.SetListIndex(-1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"txtName.Change:abc", "chkActive.Click:1", "chkActive.Click:0",
                                                  "cmbKind.Click:1", "cmbKind.Click:-1"}));
}

TEST_F(Controls, OptionButtonsAreGroupedByTheirContainer) {
    f.optA1.SetValue(true);
    f.optB2.SetValue(true);
    EXPECT_TRUE(f.optA1.Value());
    EXPECT_TRUE(f.optB2.Value());
    r.Click(f.optA2);
    EXPECT_FALSE(f.optA1.Value());
    EXPECT_TRUE(f.optA2.Value());
    EXPECT_TRUE(f.optB2.Value()); // the other frame is untouched
    EXPECT_EQ(f.ActiveControl(), &f.optA2);
    EXPECT_EQ(f.events, (std::vector<std::string>{"optA1.Click", "optB2.Click", "txtName.Validate",
                                                  "txtName.LostFocus", "optA2.Click"}));
}

TEST_F(Controls, TypedKeysPassThroughKeyPressWhichCanChangeOrSwallowThem) {
    r.Type(f.txtName, "ab1c");
    EXPECT_EQ(f.txtName.Text(), "ABC");
    EXPECT_EQ(f.events, (std::vector<std::string>{"txtName.Change:A", "txtName.Change:AB", "txtName.Change:ABC"}));
}

TEST_F(Controls, PunctuationArrivesAsTypedNotAsTheNavigationKeySharingItsCode) {
    // Most of these share their character codes with Delete, End, Home, the
    // arrows, Insert, Page Up and Page Down; typed, they are text.
    struct Case {
        char ch;
        int keyCode, shift;
    } cases[] = {
        {'.', 190, 0},           {'#', '3', vbShiftMask}, {'$', '4', vbShiftMask},
        {'%', '5', vbShiftMask}, {'&', '7', vbShiftMask}, {'\'', 222, 0},
        {'(', '9', vbShiftMask}, {'-', 189, 0},           {'!', '1', vbShiftMask},
        {'"', 222, vbShiftMask}, {',', 188, 0},           {'/', 191, 0},
        {'{', 219, vbShiftMask}, {'~', 192, vbShiftMask}, {'p', 'P', 0},
        {'Q', 'Q', vbShiftMask}, {'7', '7', 0},
    };
    std::vector<int> pressed, down, up;
    std::vector<int> downShift;
    f.txtNotes.KeyDown = [&](int &k, int s) {
        down.push_back(k);
        downShift.push_back(s);
    };
    f.txtNotes.KeyPress = [&](int &k) { pressed.push_back(k); };
    f.txtNotes.KeyUp = [&](int &k, int) { up.push_back(k); };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.ch);
        f.txtNotes.SetText("ab");
        r.Focus(f.txtNotes);
        f.txtNotes.SetSelStart(1); // between a and b: Delete or an arrow would show
        f.txtNotes.SetSelLength(0);
        pressed.clear();
        down.clear();
        up.clear();
        downShift.clear();
        r.Type(f.txtNotes, std::string(1, c.ch));
        EXPECT_EQ(f.txtNotes.Text(), std::string("a") + c.ch + "b");
        EXPECT_EQ(pressed, std::vector<int>{(unsigned char)c.ch});
        EXPECT_EQ(down, std::vector<int>{c.keyCode});
        EXPECT_EQ(up, std::vector<int>{c.keyCode});
        EXPECT_EQ(downShift, std::vector<int>{c.shift});
    }
    // A whole entry through a box whose KeyPress upper-cases and drops digits.
    r.Type(f.txtName, "o'neil-smith, j.r. #5 (50%) & co $");
    EXPECT_EQ(f.txtName.Text(), "O'NEIL-SMITH, J.R. # (%) & CO $");
    // SendKeys types punctuation the same way.
    f.txtName.SetText("");
    SendKeys("a.b#c");
    EXPECT_EQ(f.txtName.Text(), "A.B#C");
}

TEST_F(Controls, MaxLengthLimitsTypingButNotCode) {
    f.txtName.SetMaxLength(3);
    r.Type(f.txtName, "ABCDE");
    EXPECT_EQ(f.txtName.Text(), "ABC");
    f.txtName.SetText("LONGER TEXT");
    EXPECT_EQ(f.txtName.Text(), "LONGER TEXT");
    f.txtNotes.SetMaxLength(4);
    r.Type(f.txtNotes, "WXYZQ");
    EXPECT_EQ(f.txtNotes.Text(), "WXYZ");
}

TEST_F(Controls, LockedTextBoxKeepsItsText) {
    f.txtName.SetText("KEEP");
    f.txtName.SetLocked(true);
    r.Type(f.txtName, "XY");
    EXPECT_EQ(f.txtName.Text(), "KEEP");
}

TEST_F(Controls, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    r.Type(f.txtName, "A\r");
    r.PressKey(f.txtName, vbKeyEscape);
    // The window showed with the focus in its first control; the keys
    // press the buttons without moving it.
    EXPECT_EQ(f.events, (std::vector<std::string>{"txtName.Change:A", "cmdOK.Click", "cmdCancel.Click"}));
    EXPECT_EQ(f.ActiveControl(), &f.txtName);
    // Enter on a focused button presses that button.
    f.events.clear();
    r.PressKey(f.cmdCancel, vbKeyReturn);
    EXPECT_EQ(f.events, (std::vector<std::string>{"txtName.Validate", "txtName.LostFocus", "cmdCancel.Click"}));
}

TEST_F(Controls, ValidateCancelKeepsTheFocus) {
    f.refuseEmptyName = true;
    r.Focus(f.txtName);
    f.events.clear();
    r.PressKey(f.txtName, vbKeyTab);
    EXPECT_EQ(f.ActiveControl(), &f.txtName);
    EXPECT_EQ(f.events, (std::vector<std::string>{"txtName.Validate"}));
    r.Type(f.txtName, "X\t");
    EXPECT_EQ(f.ActiveControl(), &f.txtNotes);
    EXPECT_EQ(Screen::ActiveControl(), &f.txtNotes);
}

TEST_F(Controls, WithoutTabStopsATabStaysInAMultiLineBox) {
    r.Focus(f.txtNotes);
    for (Control *c : f.Controls()) c->SetTabStop(false);
    r.Type(f.txtNotes, "a\tb");
    EXPECT_EQ(f.txtNotes.Text(), "a\tb");
    EXPECT_EQ(f.ActiveControl(), &f.txtNotes);
    f.txtNotes.SetTabStop(true);
    f.cmdOK.SetTabStop(true);
    r.PressKey(f.txtNotes, vbKeyTab);
    EXPECT_EQ(f.ActiveControl(), &f.cmdOK);
}

TEST_F(Controls, TabOrderFollowsTabIndexAndSkipsDisabledAndHidden) {
    r.Focus(f.txtName);
    r.PressKey(f.txtName, vbKeyTab);
    EXPECT_EQ(f.ActiveControl(), &f.txtNotes);
    f.cmbKind.SetEnabled(false);
    f.chkActive.SetVisible(false);
    f.txtNotes.SetTabStop(false);
    r.Focus(f.txtName);
    r.PressKey(f.txtName, vbKeyTab);
    EXPECT_EQ(f.ActiveControl(), &f.optA1);
    f.cmdOK.SetTabIndex(0);
    EXPECT_EQ(f.cmdOK.TabIndex(), 0);
    r.Focus(f.cmdCancel);
    r.PressKey(f.cmdCancel, vbKeyTab);
    EXPECT_EQ(f.ActiveControl(), &f.cmdOK); // wraps round to TabIndex 0
    r.PressKey(f.cmdOK, vbKeyTab, vbShiftMask);
    EXPECT_EQ(f.ActiveControl(), &f.cmdCancel);
}

TEST_F(Controls, ControlsCollectionInCreationOrderWithMenus) {
    std::vector<std::string> names;
    for (Control *c : f.Controls()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"mnuFile", "mnuFileSave", "mnuFileSep", "mnuFileExit", "txtName",
                                               "txtNotes", "cmbKind", "chkActive", "fraA", "optA1", "optA2", "fraB",
                                               "optB1", "optB2", "cmdOK", "cmdCancel"}));
    EXPECT_EQ(f.optA1.Container(), &f.fraA);
    EXPECT_EQ(f.txtName.Container(), nullptr);
    EXPECT_EQ(f.mnuFileSave.ParentMenu(), &f.mnuFile);
    EXPECT_EQ(f.FindControl("optB2"), &f.optB2);
    EXPECT_EQ(f.FindControl("nothing"), nullptr);
    EXPECT_EQ(f.txtName.TypeName(), "TextBox");
    EXPECT_EQ(f.mnuFileSave.CaptionProperty().value_or("?"), "&Save");
    EXPECT_FALSE(f.mnuFileSave.HasToolTip());
    EXPECT_FALSE(f.txtName.CaptionProperty().has_value());
}

TEST_F(Controls, MenusRunWhenEnabledAndVisibleOnly) {
    r.ClickMenu(f, "mnuFileSave");
    f.mnuFileSave.SetChecked(true);
    EXPECT_TRUE(f.mnuFileSave.Checked());
    f.mnuFile.SetEnabled(false);
    {
        robot::FailureCapture cap;
        EXPECT_THROW(r.ClickMenu(f, "mnuFileSave"), robot::RobotError);
        EXPECT_TRUE(cap.Has("disabled"));
    }
    EXPECT_EQ(f.events, (std::vector<std::string>{"mnuFileSave.Click"}));
    EXPECT_TRUE(f.mnuFileSep.IsSeparator());
}

TEST_F(Controls, MenuShortcutsRunTheirItem) {
    f.mnuFileSave.SetShortcut("^S");
    f.mnuFileExit.SetShortcut("{F4}");
    int exits = 0;
    f.mnuFileExit.Click = [&] { ++exits; };
    r.PressKey(f.txtName, 'S', vbCtrlMask);
    r.PressKey(f.txtName, vbKeyF1 + 3);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"mnuFileSave.Click"}));
    EXPECT_TRUE(f.txtName.Text().empty()); // the key went to the menu only
    f.mnuFileSave.SetEnabled(false);
    r.PressKey(f.txtName, 'S', vbCtrlMask);
    EXPECT_EQ(f.events.size(), 1u);
}

TEST_F(Controls, RobotRefusesDisabledHiddenAndUnknownControls) {
    robot::FailureCapture cap;
    f.cmdOK.SetEnabled(false);
    EXPECT_THROW(r.Click(f, "cmdOK"), robot::RobotError);
    f.fraA.SetVisible(false);
    EXPECT_THROW(r.Click(f, "optA1"), robot::RobotError);
    EXPECT_THROW(r.Click(f, "cmdNoSuch"), robot::RobotError);
    EXPECT_THROW(r.FindForm("frmNoSuch"), robot::RobotError);
    EXPECT_THROW(r.Get<ListBox>(f, "txtName"), robot::RobotError);
    EXPECT_TRUE(cap.Has("frmEntry.cmdOK: it is disabled") || cap.Has("cmdOK"));
    EXPECT_TRUE(cap.Has("has no control cmdNoSuch"));
    EXPECT_TRUE(cap.Has("no loaded window named frmNoSuch"));
    EXPECT_TRUE(cap.Has("is a TextBox"));
    EXPECT_TRUE(f.events.empty());
}

TEST_F(Controls, GeometryIsInTwipsAndTheResizerScalesInProportion) {
    EXPECT_EQ(f.txtNotes.Widget()->geometry(), QRect(8, 32, 160, 80));
    EXPECT_EQ(f.txtName.Left(), 120);
    ElasticResizer rs(f);
    // Switched on through its property with dispatch id 2, as windows do.
    std::vector<com::Variant> on{com::Variant(true)}, none;
    com::Variant out;
    EXPECT_EQ(rs.Invoke(2, com::InvokeKind::PropertyPut, on, out), com::kOk);
    EXPECT_EQ(rs.Invoke(2, com::InvokeKind::PropertyGet, none, out), com::kOk);
    EXPECT_TRUE(out.ToBool());
    EXPECT_EQ(rs.Invoke(7, com::InvokeKind::PropertyGet, none, out), com::kErrMemberNotFound);
    int w0 = f.ScaleWidth(), h0 = f.ScaleHeight();
    f.Move(0, 0, f.Width() + w0, f.Height() + h0); // inside doubles
    EXPECT_EQ(f.ScaleWidth(), 2 * w0);
    EXPECT_EQ(f.ScaleHeight(), 2 * h0);
    EXPECT_EQ(f.txtNotes.Left(), 240);
    EXPECT_EQ(f.txtNotes.Top(), 960);
    EXPECT_EQ(f.txtNotes.Width(), 4800);
    EXPECT_EQ(f.txtNotes.Height(), 2400);
    // Controls inside a frame keep their place relative to it, scaled too.
    EXPECT_EQ(f.optA2.Top(), 1080);
    // A combo box moves and widens but stays as high as its font makes it.
    EXPECT_EQ(f.cmbKind.Left(), 5400);
    EXPECT_EQ(f.cmbKind.Widget()->width(), 240);
    EXPECT_LE(f.cmbKind.Widget()->height(), f.cmbKind.Widget()->sizeHint().height());
    EXPECT_LT(f.cmbKind.Widget()->height(), 40);
    // Back to the first size: every control is where it was designed.
    f.Move(0, 0, 6000, 4500);
    EXPECT_EQ(f.txtNotes.Left(), 120);
    EXPECT_EQ(f.txtNotes.Width(), 2400);
    EXPECT_EQ(f.optA2.Top(), 540);
    // Sizes that do not divide evenly do not drift over many resizes.
    for (int i = 0; i < 20; ++i) {
        f.Move(0, 0, 6000 + 97 * (i % 7), 4500 + 53 * (i % 5));
    }
    f.Move(0, 0, 6000, 4500);
    EXPECT_EQ(f.txtNotes.Top(), 480);
    EXPECT_EQ(f.txtNotes.Height(), 1200);
    // A control that code moved keeps its new place in proportion.
    f.cmdOK.Move(1000, 3000, 1000, 375);
    f.Move(0, 0, f.Width() + w0, f.Height());
    EXPECT_EQ(f.cmdOK.Left(), 2000);
    EXPECT_EQ(f.cmdOK.Width(), 2000);
    rs.SetActive(false);
    f.Move(0, 0, 6000, 4500);
    EXPECT_EQ(f.cmdOK.Width(), 2000);
}

TEST_F(Controls, ComboAndListBoxKeepItemDataAndSortedOrder) {
    ComboBox cmb(f, "cmbSorted", vbComboDropdown);
    cmb.SetSorted(true);
    for (auto s : {"pear", "Apple", "fig"}) {
        cmb.AddItem(s);
        cmb.SetItemData(cmb.NewIndex(), long(std::string(s).size()));
    }
    EXPECT_EQ(cmb.List(0), "Apple");
    EXPECT_EQ(cmb.List(1), "fig");
    EXPECT_EQ(cmb.List(2), "pear");
    EXPECT_EQ(cmb.ItemData(2), 4);
    EXPECT_EQ(cmb.ListIndex(), -1);
    r.Choose(cmb, "fig");
    EXPECT_EQ(cmb.ListIndex(), 1);
    EXPECT_EQ(cmb.Text(), "fig");
    // Typing into an editable combo leaves no entry chosen.
    r.Retype(cmb, "fi");
    EXPECT_EQ(cmb.Text(), "fi");
    EXPECT_EQ(cmb.ListIndex(), -1);

    ListBox lst(f, "lstItems");
    lst.AddItem("b");
    lst.AddItem("a", 0);
    lst.SetItemData(0, 7);
    int clicks = 0;
    lst.Click = [&] { ++clicks; };
    r.Choose(lst, "b");
    EXPECT_EQ(lst.ListIndex(), 1);
    EXPECT_EQ(lst.Text(), "b");
    EXPECT_EQ(lst.ItemData(0), 7);
    EXPECT_EQ(clicks, 1);
    {
        robot::FailureCapture cap;
        EXPECT_THROW(r.Choose(lst, "zzz"), robot::RobotError);
    }
}

TEST_F(Controls, MultiLineTextBoxReportsItsWrappedLines) {
    f.txtNotes.SetText("one two three four five six seven eight nine ten eleven twelve\r\nlast");
    auto lines = f.txtNotes.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "last");
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i) joined += lines[i];
    EXPECT_EQ(joined, "one two three four five six seven eight nine ten eleven twelve");
    EXPECT_EQ(f.txtNotes.LineCount(), int(lines.size()));
    EXPECT_EQ(f.txtNotes.Text().find("\r\nlast") != std::string::npos, true);
    // Selection counts the CR LF of each line break.
    f.txtNotes.SetSelStart(int(f.txtNotes.Text().size()) - 4);
    f.txtNotes.SetSelLength(4);
    EXPECT_EQ(f.txtNotes.SelText(), "last");
}

TEST_F(Controls, TabControlPagesShiftHiddenControlsAndRaiseClick) {
    TabControl tab(f, "tabMain", 3);
    tab.Move(120, 120, 4000, 3000);
    TextBox txtOnPage1(tab.Page(1), "txtOnPage1");
    txtOnPage1.Move(200, 500, 1000, 285);
    std::vector<int> prev;
    tab.TabClick = [&](int p) { prev.push_back(p); };
    EXPECT_EQ(tab.Tab(), 0);
    EXPECT_LT(txtOnPage1.Left(), 0);
    EXPECT_FALSE(txtOnPage1.CanFocus());
    tab.SetTab(1);
    EXPECT_EQ(txtOnPage1.Left(), 200);
    EXPECT_EQ(txtOnPage1.Container(), &tab);
    EXPECT_TRUE(txtOnPage1.CanFocus());
    tab.SetTabVisible(2, false);
    tab.SetTabEnabled(0, false);
    {
        robot::FailureCapture cap;
        EXPECT_THROW(r.ClickTab(tab, 2), robot::RobotError);
    }
    tab.SetTabEnabled(0, true);
    r.ClickTab(tab, 0);
    EXPECT_EQ(prev, (std::vector<int>{0, 1}));
    tab.SetTabCaption(1, "&Notes");
    EXPECT_EQ(tab.TabCaption(1), "&Notes");
    EXPECT_EQ(tab.Tabs(), 3);
}

// Tabs that do not fit one row take more rows: every tab shows its caption
// whole inside the control, and a press on it chooses its page. The rows
// beyond the first move the pages down, so that a page's controls keep
// their places below the tabs; the current tab's row is the one next to the
// page; a control wide enough takes one row again.
TEST_F(Controls, TabsThatDoNotFitOneRowTakeMoreRowsAndEachCanBeClicked) {
    const char *captions[] = {"Cover", "Face",         "Prob",     "Meds",   "Labs",
                              "POVs",  "Meas",         "Specials", "Telnet", "Hlth Sum",
                              "XRay",  "Women's Hlth", "Appts",    "Educ",   "BH"};
    TabControl tab(f, "tabMany", 15);
    for (int i = 0; i < 15; ++i)
        tab.SetTabCaption(i, captions[i]);
    tab.Move(0, 0, 5400, 3600);
    Label onPage(tab.Page(0), "lblOnPage", "below the tabs");
    onPage.Move(120, tab.ClientTop() + 60, 2000, 255);
    const QRect whole = tab.Widget()->rect();
    const QFontMetrics fm(tab.Widget()->font());
    std::set<int> rowTops;
    int lowest = 0;
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(captions[i]);
        const QRect r = tab.TabRect(i);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(whole.contains(r));
        EXPECT_GT(r.width(), fm.horizontalAdvance(QString::fromLatin1(captions[i])));
        for (int k = 0; k < i; ++k)
            EXPECT_FALSE(r.intersects(tab.TabRect(k))) << captions[k];
        rowTops.insert(r.top());
        lowest = std::max(lowest, r.bottom());
    }
    ASSERT_GE(rowTops.size(), 2u);
    EXPECT_EQ(tab.ExtraRowsHeight(),
              PixelsToTwips(int(rowTops.size() - 1) * tab.TabRect(0).height()));
    // The page's control stands below the last row, where one row would
    // have put it.
    EXPECT_GT(onPage.Widget()->mapTo(tab.Widget(), QPoint(0, 0)).y(), lowest);

    // A press on a tab, the mouse's own, chooses its page.
    for (int i = 14; i >= 0; --i) {
        r.ClickTab(tab, i);
        EXPECT_EQ(tab.Tab(), i) << captions[i];
        // Its row comes down next to the page.
        EXPECT_EQ(tab.TabRect(i).bottom(), lowest) << captions[i];
    }

    // Hidden tabs leave their room to the others; wide enough, one row.
    for (int i = 5; i < 15; ++i)
        tab.SetTabVisible(i, false);
    EXPECT_EQ(tab.ExtraRowsHeight(), 0);
    EXPECT_TRUE(tab.TabRect(7).isEmpty());
    for (int i = 5; i < 15; ++i)
        tab.SetTabVisible(i, true);
    EXPECT_GT(tab.ExtraRowsHeight(), 0);
    tab.SetWidth(30000);
    EXPECT_EQ(tab.ExtraRowsHeight(), 0);
    EXPECT_EQ(tab.TabRect(14).top(), tab.TabRect(0).top());
}

TEST_F(Controls, ControlArraysAreIndexedAsDesigned) {
    ControlArray<CommandButton> cmdOption("cmdOption");
    cmdOption.Add(0, f, "&Select");
    cmdOption.Add(5, f, "&Telnet");
    std::vector<int> clicked;
    for (auto &b : cmdOption) b.Click = [&clicked, &b] { clicked.push_back(b.Index()); };
    r.Click(f, "cmdOption", 5);
    EXPECT_EQ(clicked, (std::vector<int>{5}));
    EXPECT_EQ(cmdOption.UBound(), 5);
    EXPECT_EQ(cmdOption.Count(), 2);
    EXPECT_FALSE(cmdOption.Exists(3));
    robot::FailureCapture cap;
    EXPECT_THROW(r.Click(f, "cmdOption"), robot::RobotError);
    EXPECT_TRUE(cap.Has("control array"));
}

TEST_F(Controls, KeyPreviewSeesKeysBeforeTheControl) {
    class frmKeys : public Form {
      public:
        frmKeys() : Form("frmKeys") {
            KeyPreview = true;
            txt.Move(0, 0, 1000, 285);
        }
        TextBox txt{*this, "txt"};
        int ctrlT = 0;

      protected:
        void Form_KeyDown(int &KeyCode, int Shift) override {
            if (KeyCode == vbKeyT && Shift == vbCtrlMask) {
                ++ctrlT;
                KeyCode = 0;
            }
        }
    } k;
    k.Show();
    r.PressKey(k.txt, vbKeyT, vbCtrlMask);
    r.Type(k.txt, "t");
    EXPECT_EQ(k.ctrlT, 1);
    EXPECT_EQ(k.txt.Text(), "t");
    k.Unload();
}

TEST_F(Controls, TagAndKeyTagAreSeparate) {
    f.cmdOK.SetTag("42");
    f.cmdOK.SetKeyTag("ZORMNPO");
    EXPECT_EQ(f.cmdOK.Tag(), "42");
    EXPECT_EQ(f.cmdOK.KeyTag(), "ZORMNPO");
    EXPECT_TRUE(f.txtName.KeyTag().empty());
}

TEST_F(Controls, BoxesThatShowCapitalsUpperCaseWhatIsTyped) {
    f.txtName.SetUpperCase(true);
    f.txtName.KeyPress = nullptr;
    r.Type(f.txtName, "ab1");
    EXPECT_EQ(f.txtName.Text(), "AB1");
    ComboBox cmbServer(f, "cmbServer", vbComboDropdown);
    cmbServer.SetUpperCase(true);
    cmbServer.SetMaxLength(5);
    r.Type(cmbServer, "host:9200");
    EXPECT_EQ(cmbServer.Text(), "HOST:");
}

TEST_F(Controls, DialogUnitsConvertAsInAnEightPointDialog) {
    EXPECT_EQ(DialogUnitsToTwipsX(4), 90);  // one average character, 6 pixels
    EXPECT_EQ(DialogUnitsToTwipsY(8), 195); // one line, 13 pixels
    EXPECT_EQ(TwipsToPixels(DialogUnitsToTwipsX(50)), 75);
}

TEST_F(Controls, AltAndTheUnderlinedLetterPressOrFocus) {
    Label lblNotes(f, "lblNotes", "&Notes:");
    lblNotes.SetTabIndex(f.txtNotes.TabIndex());    // just before txtNotes
    r.Focus(f.txtName);
    f.events.clear();
    r.PressKey(f.txtName, 'A', vbAltMask); // "&Active"
    EXPECT_EQ(f.chkActive.Value(), vbChecked);
    // Two captions share the letter: the control created first wins.
    r.PressKey(f.chkActive, 'N', vbAltMask);
    EXPECT_EQ(f.events.back(), "cmdCancel.Click");
    EXPECT_EQ(f.ActiveControl(), &f.cmdCancel);
    // The label sits just before txtNotes in tab order, so its letter sends
    // the focus there.
    f.cmdCancel.SetCaption("Cancel");
    r.PressKey(f.cmdCancel, 'N', vbAltMask);
    EXPECT_EQ(f.ActiveControl()->Name(), "txtNotes");
}

TEST_F(Controls, NestedTabControlsHideTheControlsOfPagesNotShown) {
    TabControl outer(f, "tabChart", 3);
    outer.Move(0, 0, 5000, 4000);
    TabControl inner(outer.Page(2), "tabBHV", 2);
    inner.Move(100, 400, 4000, 3000);
    CommandButton cmdOnInner(inner.Page(1), "cmdOnInner", "&Go");
    cmdOnInner.Move(100, 500, 1000, 375);
    EXPECT_LT(inner.Left(), 0);
    EXPECT_LT(cmdOnInner.Left(), 0);
    EXPECT_FALSE(cmdOnInner.EffectivelyVisible());
    outer.SetTab(2);
    EXPECT_EQ(inner.Left(), 100);
    EXPECT_FALSE(cmdOnInner.EffectivelyVisible());
    inner.SetTab(1);
    EXPECT_TRUE(cmdOnInner.EffectivelyVisible());
    EXPECT_EQ(cmdOnInner.Container(), &inner);
    EXPECT_EQ(inner.Container(), &outer);
    // Arrow keys on a focused tab control step through its usable pages.
    outer.SetTabVisible(0, false);
    r.Focus(outer);
    r.PressKey(outer, vbKeyRight);
    EXPECT_EQ(outer.Tab(), 1); // wrapped past the hidden page 0
    r.PressKey(outer, vbKeyLeft);
    EXPECT_EQ(outer.Tab(), 2);
}

TEST_F(Controls, AButtonReadsPressedOnlyWhileAPressRunsItsClick) {
    std::vector<bool> seen;
    f.cmdOK.Click = [&] { seen.push_back(f.cmdOK.Value()); };
    r.Click(f.cmdOK);             // the user
    f.cmdOK.SetValue(true);       // code pressing it
    r.PressKey(f.txtName, vbKeyReturn); // the default button's key
    f.cmdOK.Click();              // code calling the handler itself
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(f.cmdOK.Value());
}

TEST_F(Controls, LabelCaptionChangeAndAutoSize) {
    Label lbl(f, "lblActivity", "Short");
    lbl.Move(120, 3000, 600, 255);
    int changes = 0;
    lbl.Change = [&] { ++changes; };
    lbl.SetAutoSize(true);
    int w1 = lbl.Width();
    lbl.SetCaption("A much longer caption than before");
    EXPECT_GT(lbl.Width(), w1);
    lbl.SetCaption("A much longer caption than before");
    EXPECT_EQ(changes, 1);
}

namespace {
void mouseClick(QWidget *w, QPoint at) {
    QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
} // namespace

TEST_F(Controls, AMouseClickOnALabelIsTheLabelsNotTheWindows) {
    struct frmSurface : Form {
        frmSurface() : Form("frmSurface") {
            lbl.Move(120, 120, 1500, 255);
            lbl.Click = [this] { events.push_back("lbl.Click"); };
            lbl.MouseDown = [this](int, int, float x, float) { events.push_back("lbl.MouseDown:" + std::to_string(int(x))); };
        }
        Label lbl{*this, "lbl", "Caption"};
        std::vector<std::string> events;

      protected:
        void Form_Click() override { events.push_back("Form_Click"); }
    } s;
    s.Show();
    mouseClick(s.lbl.Widget(), QPoint(10, 5));
    EXPECT_EQ(s.events, (std::vector<std::string>{"lbl.MouseDown:150", "lbl.Click"}));
    s.events.clear();
    mouseClick(s.ClientWidget(), QPoint(200, 200));
    EXPECT_EQ(s.events, (std::vector<std::string>{"Form_Click"}));
    s.Unload();
}

TEST_F(Controls, PicturesSizeTheirControlOnlyWhenAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string png = dir.filePath("logo.png").toStdString();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    const std::string missing = dir.filePath("none.png").toStdString();

    Image img(f, "imgLogo");
    img.Move(120, 3000, 300, 300);
    EXPECT_FALSE(img.LoadPicture(missing));
    EXPECT_EQ(img.Picture(), "");
    EXPECT_TRUE(img.LoadPicture(png));
    EXPECT_EQ(img.Picture(), png);
    EXPECT_EQ(img.Width(), 40 * TwipsPerPixel); // an image takes its picture's size
    EXPECT_EQ(img.Height(), 20 * TwipsPerPixel);
    img.SetStretch(true);
    img.Move(120, 3000, 300, 300);
    EXPECT_TRUE(img.LoadPicture(png));
    EXPECT_EQ(img.Width(), 300); // a stretched image keeps its own
    EXPECT_TRUE(img.LoadPicture(""));
    EXPECT_EQ(img.Picture(), "");
    EXPECT_EQ(img.Width(), 300);

    PictureBox pic(f, "picLogo");
    pic.Move(600, 3000, 300, 300);
    EXPECT_TRUE(pic.LoadPicture(png));
    EXPECT_EQ(pic.Width(), 300); // not AutoSize: the box keeps its size
    pic.SetAutoSize(true);
    EXPECT_TRUE(pic.LoadPicture(png));
    EXPECT_EQ(pic.Width(), 40 * TwipsPerPixel);
    EXPECT_EQ(pic.Height(), 20 * TwipsPerPixel);
    EXPECT_FALSE(pic.LoadPicture(missing));
    EXPECT_EQ(pic.Picture(), png); // a failed load keeps the picture shown
}

TEST_F(Controls, SendKeysTabMovesTheFocus) {
    r.Focus(f.txtName);
    SendKeys("{TAB}");
    EXPECT_EQ(Screen::ActiveControl(), &f.txtNotes);
}

} // namespace

namespace {
// Whether a widget, painted, shows a pixel of about this colour.
bool Shows(QWidget *w, QColor c) {
    QImage img = w->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}
} // namespace

TEST_F(Controls, AFramesTextColourColoursItsCaptionOnly) {
    const QColor darkRed(128, 0, 0);
    Label lblInside(f.fraA, "lblInside", "Enter Clinic:");
    lblInside.Move(120, 780, 1500, 200);
    f.fraA.SetForeColor(RGB(128, 0, 0));
    EXPECT_EQ(f.fraA.ForeColor(), RGB(128, 0, 0));
    EXPECT_TRUE(Shows(f.fraA.Widget(), darkRed));
    for (Control *c : std::initializer_list<Control *>{&lblInside, &f.optA1}) {
        SCOPED_TRACE(c->Name());
        EXPECT_FALSE(Shows(c->Widget(), darkRed));
        EXPECT_EQ(c->Widget()->palette().color(QPalette::WindowText),
                  f.fraB.Widget()->palette().color(QPalette::WindowText));
    }
    // A control's own colour inside the frame still shows.
    lblInside.SetForeColor(vbBlue);
    EXPECT_TRUE(Shows(lblInside.Widget(), QColor(0, 0, 255)));
}

TEST_F(Controls, AccessKeysShowUnderlinedAndSeparatorsAsTheirLineAlone) {
    struct Case {
        const char *caption, *shownText;
        bool underlined;
    } const cases[] = {
        {"&Starting Date:", "Starting Date:", true},
        {"Fish && Chips", "Fish & Chips", false},
        {"Type <Name> && E&nter", "Type <Name> & Enter", true},
        {"No key", "No key", false},
    };
    Label lbl(f, "lblKey", "");
    lbl.Move(120, 3000, 3000, 255);
    auto *q = static_cast<QLabel *>(lbl.Widget());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        lbl.SetCaption(c.caption);
        EXPECT_EQ(lbl.Caption(), c.caption);
        QTextDocument doc;
        if (q->textFormat() == Qt::RichText) doc.setHtml(q->text());
        else doc.setPlainText(q->text());
        EXPECT_EQ(doc.toPlainText().toStdString(), c.shownText);
        EXPECT_EQ(q->text().contains("<u>"), c.underlined);
    }
    // The menu separator's "-" is not shown beside its line.
    EXPECT_TRUE(f.mnuFileSep.Action()->isSeparator());
    EXPECT_TRUE(f.mnuFileSep.Action()->text().isEmpty());
    EXPECT_EQ(f.mnuFileSep.Caption(), "-");
}

namespace {

// A window of two pages: the last control of the first page, a control in
// a frame of the second, and a button below the tab control.
class frmPages : public Form {
  public:
    frmPages() : Form("frmPages") {
        Move(0, 0, 6000, 4500);
        tab.Move(120, 120, 5000, 3000);
        txtFirst.Move(120, 500, 1200, 285);
        txtLast.Move(120, 900, 1200, 285);
        fraSecond.Move(120, 500, 3000, 1500);
        txtSecond.Move(120, 300, 1200, 285);
        txtThird.Move(120, 500, 1200, 285);
        cmdOK.Move(4000, 3600, 1095, 375);
    }
    TabControl tab{*this, "tab", 3};
    TextBox txtFirst{tab.Page(0), "txtFirst"};
    TextBox txtLast{tab.Page(0), "txtLast"};
    Frame fraSecond{tab.Page(1), "fraSecond", "Second"};
    TextBox txtSecond{fraSecond, "txtSecond"};
    TextBox txtThird{tab.Page(2), "txtThird"};
    CommandButton cmdOK{*this, "cmdOK", "OK"};
};

TEST_F(Controls, AControlPlacedBesideOneOfAPageNotShownStandsOnThatPage) {
    frmPages p;
    p.Show();
    ASSERT_EQ(p.tab.Tab(), 0);
    EXPECT_EQ(p.txtThird.Left(), 120 - 75000);
    TextBox box{p.tab.Page(2), "box"};
    box.Move(p.txtThird.Left(), p.txtThird.Top(), 600, 285);
    p.tab.SetTab(2);
    EXPECT_EQ(box.Left(), 120);
    EXPECT_EQ(p.txtThird.Left(), 120);
}

TEST_F(Controls, TabPassesThroughPagesNotShownSoTheControlLeftCanTurnThePage) {
    frmPages p;
    p.Show();
    EXPECT_EQ(p.tab.PageOf(p.txtSecond), 1); // in a frame of page 1
    EXPECT_EQ(p.tab.PageOf(p.cmdOK), -1);
    // The control left sees the control of the page not shown as the one
    // receiving the focus, with its container far to the left.
    std::vector<std::string> seen;
    p.txtLast.LostFocus = [&] {
        Control *to = Screen::ActiveControl();
        seen.push_back(to ? to->Name() : "");
        if (to && to->Container() && to->Container()->Left() < 0) p.tab.SetTab(p.tab.PageOf(*to));
    };
    int gotSecond = 0;
    p.txtSecond.GotFocus = [&] { ++gotSecond; };
    r.Focus(p.txtLast);
    r.PressKey(p.txtLast, vbKeyTab);
    EXPECT_EQ(seen, (std::vector<std::string>{"txtSecond"}));
    EXPECT_EQ(p.tab.Tab(), 1);
    EXPECT_EQ(p.ActiveControl(), &p.txtSecond);
    EXPECT_EQ(gotSecond, 1);
    // Not turned: the focus goes on to the next control that can take it,
    // past the pages not shown, and the control left hears of it once.
    p.tab.SetTab(0);
    p.txtLast.LostFocus = [&] { seen.push_back("left"); };
    r.Focus(p.txtLast);
    r.PressKey(p.txtLast, vbKeyTab);
    EXPECT_EQ(p.tab.Tab(), 0);
    EXPECT_EQ(p.ActiveControl(), &p.cmdOK);
    EXPECT_EQ(seen.back(), "left");
    EXPECT_EQ(gotSecond, 1);
    // Backward from the button: the last control of a page not shown first.
    p.cmdOK.LostFocus = [&] {
        Control *to = Screen::ActiveControl();
        seen.push_back(to ? to->Name() : "");
    };
    r.PressKey(p.cmdOK, vbKeyTab, vbShiftMask);
    EXPECT_EQ(seen.back(), "txtThird");
    EXPECT_EQ(p.ActiveControl(), &p.txtLast);
    p.Unload();
}

TEST_F(Controls, LostFocusCanAskWhereTheFocusWentAndMoveIt) {
    std::string to;
    f.txtName.LostFocus = [&] {
        to = Screen::ActiveControl() ? Screen::ActiveControl()->Name() : "";
        f.cmdOK.SetFocus();
    };
    int notesGot = 0;
    f.txtNotes.GotFocus = [&] { ++notesGot; };
    r.Focus(f.txtName);
    r.Focus(f.txtNotes);
    EXPECT_EQ(to, "txtNotes");
    EXPECT_EQ(f.ActiveControl(), &f.cmdOK);
    EXPECT_EQ(notesGot, 0);
}

TEST_F(Controls, PagesSetFromCodeRaiseClickOncePerChange) {
    TabControl tab(f, "tabMain", 3);
    int clicks = 0;
    tab.Click = [&] { ++clicks; };
    tab.SetTab(2);
    tab.SetTab(2); // already shown
    EXPECT_EQ(clicks, 1);
    // A handler that sets another page is raised again for it.
    tab.Click = [&] {
        ++clicks;
        if (tab.Tab() == 1) tab.SetTab(0);
    };
    tab.SetTab(1);
    EXPECT_EQ(tab.Tab(), 0);
    EXPECT_EQ(clicks, 3);
}

} // namespace

namespace {

class frmKeys : public Form {
  public:
    frmKeys() : Form("frmKeys") {
        Move(0, 0, 6000, 4800);
        txtStart.Move(120, 120, 2400, 285);
        cmdGo.Move(120, 540, 1095, 375);
        chkDone.Move(120, 1020, 1800, 255);
        optOne.Move(120, 1380, 1800, 255);
        cboKind.Move(120, 1740, 1800, 315);
        lvRows.Move(120, 2220, 1800, 1500);
        lvChosen.Move(2040, 2220, 1800, 1500);
        lvEmpty.Move(3960, 2220, 1800, 1500);
        tabPages.Move(120, 3840, 4000, 700);
        cboKind.AddItem("ONE");
        cboKind.AddItem("TWO");
        cboKind.SetListIndex(0);
        for (ListView *lv : {&lvRows, &lvChosen, &lvEmpty})
            lv->ColumnHeaders().Add(-1, "", "Name", 1500);
        for (ListView *lv : {&lvRows, &lvChosen}) {
            lv->ListItems().Add(-1, "", "FIRST");
            lv->ListItems().Add(-1, "", "SECOND");
        }
        tabPages.SetTabCaption(0, "First");
        tabPages.SetTabCaption(1, "Second");
    }
    TextBox txtStart{*this, "txtStart"};
    CommandButton cmdGo{*this, "cmdGo", "&Go"};
    CheckBox chkDone{*this, "chkDone", "&Done"};
    OptionButton optOne{*this, "optOne", "&One"};
    ComboBox cboKind{*this, "cboKind", vbComboDropdownList};
    ListView lvRows{*this, "lvRows"};
    ListView lvChosen{*this, "lvChosen"};
    ListView lvEmpty{*this, "lvEmpty"};
    TabControl tabPages{*this, "tabPages", 2};
};

// What the widget's style is told when it paints the control.
QStyle::State PaintedState(Control &c) {
    QStyleOption option;
    option.initFrom(c.Widget());
    return option.state;
}

} // namespace

// Reached by Tab (or Shift+Tab) each control is drawn with the keyboard's
// focus, as the style marks it: another picture than without the focus.
TEST(FocusByKeys, TheControlTabbedToIsDrawnWithTheKeyboardFocus) {
    auto &r = Robot::Get();
    r.Reset();
    frmKeys f;
    f.Show();
    // A list shows the focus on its chosen row, else round its first row,
    // or its inside while it has none.
    r.ChooseRow(f.lvChosen, 2);
    r.Focus(f.txtStart);
    const std::vector<Control *> controls{&f.cmdGo,  &f.chkDone,  &f.optOne,  &f.cboKind,
                                         &f.lvRows, &f.lvChosen, &f.lvEmpty, &f.tabPages};
    for (Control *c : controls) {
        SCOPED_TRACE(c->Name());
        const QImage before = c->Widget()->grab().toImage();
        EXPECT_FALSE(PaintedState(*c) & QStyle::State_HasFocus);
        r.TabTo(*c);
        ASSERT_TRUE(c->HasFocus());
        const QStyle::State state = PaintedState(*c);
        EXPECT_TRUE(state & QStyle::State_HasFocus);
        EXPECT_TRUE(state & QStyle::State_KeyboardFocusChange);
        EXPECT_NE(c->Widget()->grab().toImage(), before);
    }
    f.Unload();

    // An access key moves the focus by the keys as well.
    frmKeys g;
    g.Show();
    r.Focus(g.txtStart);
    r.PressKey(g, 'D', vbAltMask);
    ASSERT_TRUE(g.chkDone.HasFocus());
    EXPECT_TRUE(PaintedState(g.chkDone) & QStyle::State_KeyboardFocusChange);
    g.Unload();
}

// The current tab of a tab control reached by Tab is framed round its
// caption by a mark that stands at least 3:1 off the tab's face it is drawn
// on and off the window's grey (the desktop's style frames it faintly).
TEST(FocusByKeys, ATabControlReachedByTabFramesItsCurrentTabAtThreeToOne) {
    auto &r = Robot::Get();
    r.Reset();
    frmKeys f;
    f.Show();
    r.Focus(f.txtStart);
    QWidget *w = f.tabPages.Widget();
    const QImage before = w->grab().toImage();
    r.TabTo(f.tabPages);
    ASSERT_TRUE(f.tabPages.HasFocus());
    const QImage focused = w->grab().toImage();
    const QColor window = w->palette().color(QPalette::Window);
    QRect mark;
    double lowest = 21;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == before.pixel(x, y)) continue;
            mark |= QRect(x, y, 1, 1);
            const QColor colour = focused.pixelColor(x, y);
            lowest = std::min({lowest, zor::layout::ContrastRatio(colour, before.pixelColor(x, y)),
                               zor::layout::ContrastRatio(colour, window)});
        }
    ASSERT_FALSE(mark.isEmpty()) << "the focus shows nowhere";
    EXPECT_TRUE(f.tabPages.TabRect(f.tabPages.Tab()).contains(mark)) << "the mark is off the tab";
    EXPECT_GE(lowest, 3.0);
    f.Unload();
}

namespace {

class frmBoxes : public Form {
  public:
    frmBoxes() : Form("frmBoxes") {
        Move(0, 0, 6000, 4200);
        txtStart.Move(120, 120, 2400, 285);
        lvRows.Move(120, 540, 2400, 1500);
        lstNames.Move(2640, 540, 2400, 1500);
        txtNote.Move(120, 2160, 4920, 1500);
        lvRows.ColumnHeaders().Add(-1, "", "Name", 1500);
        lvRows.ListItems().Add(-1, "", "FIRST");
        lvRows.ListItems().Add(-1, "", "SECOND");
        lstNames.AddItem("ALDERWOOD,ADA");
        lstNames.AddItem("BRIARLY,BEN");
    }
    TextBox txtStart{*this, "txtStart"};
    ListView lvRows{*this, "lvRows"};
    ListBox lstNames{*this, "lstNames"};
    TextBox txtNote{*this, "txtNote", true};
};

// The colour of a box's frame, half way down its left edge.
QColor FrameColour(Control &c) {
    const QImage shown = c.Widget()->grab().toImage();
    return shown.pixelColor(0, shown.height() / 2);
}

} // namespace

// A box reached by Tab shows the focus with a mark that stands at least 3:1
// off the window's grey round it and the box's white inside: the frame of a
// one-line box, of a list, a list box and a multi-line box (which else show
// the focus only by a faint outline or a caret), and round the row of a list
// that the first arrow chooses.
TEST(FocusByKeys, AFocusedBoxIsMarkedRoundAtThreeToOneAgainstWhatIsAroundIt) {
    auto &r = Robot::Get();
    r.Reset();
    frmBoxes f;
    f.Show();
    const QPalette palette = f.txtStart.Widget()->palette();
    const QColor window = palette.color(QPalette::Window), base = palette.color(QPalette::Base);
    for (Control *c : std::vector<Control *>{&f.lvRows, &f.lstNames, &f.txtNote, &f.txtStart}) {
        SCOPED_TRACE(c->Name());
        if (c != &f.txtStart)
            EXPECT_LT(zor::layout::ContrastRatio(FrameColour(*c), window), 3)
                << "a mark before the focus";
        r.TabTo(*c);
        ASSERT_TRUE(c->HasFocus());
        const QColor mark = FrameColour(*c);
        EXPECT_GE(zor::layout::ContrastRatio(mark, window), 3);
        EXPECT_GE(zor::layout::ContrastRatio(mark, base), 3);
        if (c == &f.lvRows) {
            QTreeWidget *t = f.lvRows.Tree();
            const QRect first = t->visualRect(t->model()->index(0, 0));
            const QColor row =
                t->viewport()->grab().toImage().pixelColor(first.left(), first.center().y());
            EXPECT_GE(zor::layout::ContrastRatio(row, base), 3) << "round the first row";
        }
    }
    f.Unload();
}
