// The events each kind of control raises from real input, in order and with
// their arguments (button, shift, x and y in twips): mouse and keys reach Qt
// as the window system hands them over, and the run time turns them into
// the control's events (platform/forms/events.md has the whole table).
//
//   kind             mouse                                  keys
//   CommandButton    MouseDown; MouseUp, Click              Enter: KeyDown, KeyPress, Click, KeyUp;
//                                                           Space: KeyDown, KeyPress, KeyUp, Click
//   Label, Image     MouseDown; MouseUp, Click              (label's access key: focus to the next control)
//   Frame            as a label, beside its controls        (access key: as a label)
//   TextBox          MouseDown; MouseUp, Click              KeyDown, KeyPress, Change, KeyUp; MaxLength
//                                                           stops typing; KeyAscii 0 swallows the key
//   ComboBox 0/1/2   the arrow: DropDown; entry: Click      arrows: Click; typing (0, 1): Change;
//                                                           Alt+Down: KeyDown, DropDown
//   ListBox          MouseDown, Click; MouseUp              arrows: Click; style 1 Space: ItemCheck
//   CheckBox         MouseDown; MouseUp, Click              Space: KeyDown, KeyPress, KeyUp, Click
//   OptionButton     MouseDown; MouseUp, Click              arrows: next option GotFocus, Click
//   PictureBox       MouseDown; MouseUp, Click              KeyDown, KeyPress, KeyUp
//   ListView row     MouseDown, ItemClick; Click, MouseUp   arrows, Home, End: ItemClick
//   ListView header  ColumnClick (no mouse events)
//   ListView box     MouseDown; Click, MouseUp, ItemCheck   Space: ItemCheck
//   DTPicker         MouseDown; MouseUp; the calendar:     digits per part: Change; Up/Down: Change
//                    Change per day moved, CloseUp
//   MonthView        a day: DateClick, Click; DblClick      arrows: DateClick, Click
//   TabControl       a tab: MouseDown, TabClick(prev),      Right/Left, Ctrl+Tab, access key:
//                    Click; MouseUp                         TabClick, Click
//   MSFlexGrid       LeaveCell, EnterCell, RowColChange,    arrows: LeaveCell, EnterCell, RowColChange
//                    MouseDown; MouseUp, Click
//   Menu             title: Click; item: Click              Alt+letter, letter, shortcut: Click
//   Focus            a press or Tab: Validate of the control left, LostFocus, GotFocus of the next
//                    (Validate's Cancel keeps the focus and the press does nothing more)
// A control that takes the focus gets GotFocus before its first mouse event.
#include "platform/controls/datepicker.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/listview.h"
#include "platform/controls/monthview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

using Events = std::vector<std::string>;

std::string args(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }
std::string mouse(const char *what, int button, int shift, float x, float y) {
    return std::string(what) + "(" + std::to_string(button) + "," + std::to_string(shift) + "," +
           std::to_string(int(x)) + "," + std::to_string(int(y)) + ")";
}

class frmKinds : public Form {
  public:
    frmKinds() : Form("frmKinds") {
        Move(0, 0, 11400, 8400);
        txtOther.Move(120, 120, 1500, 315);
        cmdGo.Move(1800, 120, 1200, 375);
        lblName.Move(3150, 120, 1200, 255);
        txtName.Move(4500, 120, 1800, 315);
        txtName.SetMaxLength(5);
        cmbDrop.Move(120, 600, 1800, 315);
        cmbSimple.Move(2100, 600, 1800, 315);
        cmbList.Move(4080, 600, 1800, 315);
        for (ComboBox *c : {&cmbDrop, &cmbSimple, &cmbList})
            for (auto s : {"Alpha", "Beta", "Gamma"}) c->AddItem(s);
        lstPlain.Move(120, 1080, 1800, 900);
        lstChecks.Move(2100, 1080, 1800, 900);
        lstChecks.SetStyle(1);
        for (ListBox *l : {&lstPlain, &lstChecks})
            for (auto s : {"One", "Two", "Three"}) l->AddItem(s);
        chkDone.Move(4080, 1080, 1800, 255);
        fraOpts.Move(4080, 1440, 2000, 1100);
        optA.Move(120, 240, 1500, 255);
        optB.Move(120, 600, 1500, 255);
        picBox.Move(6300, 600, 1200, 900);
        imgLogo.Move(7650, 600, 900, 900);
        lvRows.Move(120, 2700, 4500, 1500);
        lvRows.ColumnHeaders().Add(-1, "", "Name", 1500);
        lvRows.ColumnHeaders().Add(-1, "", "Date", 1500);
        for (auto s : {"Smith", "Adams", "Jones"}) lvRows.ListItems().Add(-1, "", s).SetSubItem(1, "01/02/03");
        lvChecks.Move(4800, 2700, 2400, 1500);
        lvChecks.SetCheckboxes(true);
        lvChecks.ColumnHeaders().Add(-1, "", "Test", 2000);
        for (auto s : {"CBC", "LIPIDS"}) lvChecks.ListItems().Add(-1, "", s);
        dtpWhen.Move(7500, 2700, 1800, 315);
        dtpNone.Move(7500, 3150, 2100, 315);
        dtpNone.SetCheckBox(true);
        dtpNone.SetChecked(false);
        mvDay.Move(120, 4350, 3600, 2700);
        tabPages.Move(3900, 4350, 3600, 1500);
        tabPages.SetTabCaption(0, "&One");
        tabPages.SetTabCaption(1, "&Second");
        tabPages.SetTabCaption(2, "&Third");
        grdCells.Move(3900, 6000, 3600, 1500);
        grdCells.SetCols(3);
        grdCells.SetRows(5);
        grdCells.SetFixedCols(0);
        for (Control *c : Controls()) record(*c);
    }
    Menu mnuFile{*this, "mnuFile", "&File"};
    Menu mnuFileSave{mnuFile, "mnuFileSave", "&Save"};
    Menu mnuFileExit{mnuFile, "mnuFileExit", "E&xit"};
    TextBox txtOther{*this, "txtOther"};
    CommandButton cmdGo{*this, "cmdGo", "&Go"};
    Label lblName{*this, "lblName", "Name"};
    TextBox txtName{*this, "txtName"};
    ComboBox cmbDrop{*this, "cmbDrop", vbComboDropdown};
    ComboBox cmbSimple{*this, "cmbSimple", vbComboSimple};
    ComboBox cmbList{*this, "cmbList", vbComboDropdownList};
    ListBox lstPlain{*this, "lstPlain"};
    ListBox lstChecks{*this, "lstChecks"};
    CheckBox chkDone{*this, "chkDone", "&Done"};
    Frame fraOpts{*this, "fraOpts", "Options"};
    OptionButton optA{fraOpts, "optA", "A"};
    OptionButton optB{fraOpts, "optB", "B"};
    PictureBox picBox{*this, "picBox"};
    Image imgLogo{*this, "imgLogo"};
    ListView lvRows{*this, "lvRows"};
    ListView lvChecks{*this, "lvChecks"};
    DatePicker dtpWhen{*this, "dtpWhen"};
    DatePicker dtpNone{*this, "dtpNone"};
    MonthView mvDay{*this, "mvDay"};
    TabControl tabPages{*this, "tabPages", 3};
    FlexGrid grdCells{*this, "grdCells"};

    Events events;
    // Controls whose every event is recorded with its name (others: only
    // the kind's own events).
    bool named = false;

  private:
    void log(Control &c, const std::string &what) { events.push_back(named ? c.Name() + "." + what : what); }
    void record(Control &c) {
        if (&c == &txtOther) return;
        c.Click = [this, &c] { log(c, "Click"); };
        c.DblClick = [this, &c] { log(c, "DblClick"); };
        c.GotFocus = [this, &c] { log(c, "GotFocus"); };
        c.KeyDown = [this, &c](int &k, int s) { log(c, "KeyDown" + args(k, s)); };
        c.KeyPress = [this, &c](int &k) {
            log(c, "KeyPress(" + std::to_string(k) + ")");
            // The name box refuses an "x".
            if (&c == &txtName && k == 'x') k = 0;
        };
        c.KeyUp = [this, &c](int &k, int s) { log(c, "KeyUp" + args(k, s)); };
        c.MouseDown = [this, &c](int b, int s, float x, float y) { log(c, mouse("MouseDown", b, s, x, y)); };
        c.MouseUp = [this, &c](int b, int s, float x, float y) { log(c, mouse("MouseUp", b, s, x, y)); };
        if (auto *t = dynamic_cast<TextBox *>(&c)) t->Change = [this, t] { log(*t, "Change:" + t->Text()); };
        if (auto *b = dynamic_cast<ComboBox *>(&c)) {
            b->Change = [this, b] { log(*b, "Change:" + b->Text()); };
            b->DropDown = [this, b] { log(*b, "DropDown"); };
            b->Click = [this, b] { log(*b, "Click:" + std::to_string(b->ListIndex())); };
        }
        if (auto *l = dynamic_cast<ListBox *>(&c)) {
            l->Click = [this, l] { log(*l, "Click:" + std::to_string(l->ListIndex())); };
            l->ItemCheck = [this, l](int i) { log(*l, "ItemCheck:" + std::to_string(i)); };
        }
        if (auto *k = dynamic_cast<CheckBox *>(&c)) k->Click = [this, k] { log(*k, "Click:" + std::to_string(k->Value())); };
        if (auto *v = dynamic_cast<ListView *>(&c)) {
            v->ItemClick = [this, v](ListItem &it) { log(*v, "ItemClick:" + it.Text()); };
            v->ColumnClick = [this, v](ColumnHeader &h) { log(*v, "ColumnClick:" + h.Text()); };
            v->ItemCheck = [this, v](ListItem &it) {
                log(*v, "ItemCheck:" + it.Text() + (it.Checked() ? "+" : "-"));
            };
        }
        if (auto *d = dynamic_cast<DatePicker *>(&c)) {
            d->Change = [this, d] { log(*d, "Change"); };
            d->CloseUp = [this, d] { log(*d, "CloseUp"); };
        }
        if (auto *m = dynamic_cast<MonthView *>(&c)) m->DateClick = [this, m] { log(*m, "DateClick"); };
        if (auto *t = dynamic_cast<TabControl *>(&c)) t->TabClick = [this, t](int prev) { log(*t, "TabClick:" + std::to_string(prev)); };
        if (auto *g = dynamic_cast<FlexGrid *>(&c)) {
            g->LeaveCell = [this, g] { log(*g, "LeaveCell" + args(g->Row(), g->Col())); };
            g->EnterCell = [this, g] { log(*g, "EnterCell" + args(g->Row(), g->Col())); };
            g->RowColChange = [this, g] { log(*g, "RowColChange"); };
        }
    }
};

class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override { f.Show(); }
    void TearDown() override { r.CheckAllUsed(); }
    // The focus starts in the neutral box and the record is empty.
    void start() {
        r.Focus(f.txtOther);
        f.events.clear();
    }
    frmKinds f;
    Robot &r = Robot::Get();
};

// A press on most controls: MouseDown, then MouseUp and Click as the button
// is let go; a control that takes the focus gets it first. Coordinates are
// twips from the control's corner; the button and Shift, Ctrl and Alt come
// with them.
TEST_F(EventsTest, APressIsMouseDownThenMouseUpAndClick) {
    struct Case {
        const char *name;
        Control *c;
        int button, shift;
        Events want;
    } cases[] = {
        {"button", &f.cmdGo, vbLeftButton, 0,
         {"GotFocus", "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click"}},
        {"button, Shift held", &f.cmdGo, vbLeftButton, vbShiftMask,
         {"GotFocus", "MouseDown(1,1,300,150)", "MouseUp(1,1,300,150)", "Click"}},
        {"button, right button", &f.cmdGo, vbRightButton, vbCtrlMask,
         {"GotFocus", "MouseDown(2,2,300,150)", "MouseUp(2,2,300,150)"}},
        {"label", &f.lblName, vbLeftButton, 0, {"MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click"}},
        {"label, right button", &f.lblName, vbRightButton, 0, {"MouseDown(2,0,300,150)", "MouseUp(2,0,300,150)"}},
        {"text box", &f.txtName, vbLeftButton, 0,
         {"GotFocus", "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click"}},
        {"check box", &f.chkDone, vbLeftButton, 0,
         {"GotFocus", "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click:1"}},
        {"option button", &f.optB, vbLeftButton, 0,
         {"GotFocus", "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click"}},
        {"frame, beside its options", &f.fraOpts, vbLeftButton, 0,
         {"MouseDown(1,0,1800,900)", "MouseUp(1,0,1800,900)", "Click"}},
        {"picture box", &f.picBox, vbLeftButton, vbAltMask,
         {"GotFocus", "MouseDown(1,4,300,150)", "MouseUp(1,4,300,150)", "Click"}},
        {"image", &f.imgLogo, vbLeftButton, 0, {"MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const float x = c.c == &f.fraOpts ? 1800 : 300, y = c.c == &f.fraOpts ? 900 : 150;
        r.ClickAt(*c.c, x, y, c.button, c.shift);
        EXPECT_EQ(f.events, c.want);
    }
    // A second click on a chosen option is a Click too; the box clears.
    start();
    r.ClickAt(f.optB, 300, 150);
    r.ClickAt(f.chkDone, 300, 150);
    EXPECT_EQ(f.events, (Events{"GotFocus", "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click", "GotFocus",
                                "MouseDown(1,0,300,150)", "MouseUp(1,0,300,150)", "Click:0"}));
    EXPECT_TRUE(f.optB.Value());
    EXPECT_FALSE(f.optA.Value());
}

// A double click: the first click whole, DblClick on the second press, and
// MouseUp alone as it is let go.
TEST_F(EventsTest, ADoubleClickIsAClickThenDblClickAndMouseUp) {
    for (Control *c : {static_cast<Control *>(&f.lblName), static_cast<Control *>(&f.imgLogo),
                       static_cast<Control *>(&f.txtName)}) {
        SCOPED_TRACE(c->Name());
        start();
        r.DblClick(*c);
        Events got;
        for (auto &e : f.events)
            if (e != "GotFocus") got.push_back(e.substr(0, e.find('(')));
        EXPECT_EQ(got, (Events{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"}));
    }
}

// Keys on a focused control: KeyDown, KeyPress for a character, the
// control's own response, KeyUp.
TEST_F(EventsTest, KeysOnButtonsBoxesAndOptions) {
    struct Case {
        const char *name;
        Control *focus;
        std::function<void()> keys;
        Events want;
    } cases[] = {
        {"Enter on a button", &f.cmdGo, [&] { r.PressKey(f.cmdGo, vbKeyReturn); },
         {"KeyDown(13,0)", "KeyPress(13)", "Click", "KeyUp(13,0)"}},
        {"Space on a button", &f.cmdGo, [&] { r.PressKey(f.cmdGo, vbKeySpace); },
         {"KeyDown(32,0)", "KeyPress(32)", "KeyUp(32,0)", "Click"}},
        // The focus goes to the button and its Click runs; the key's release
        // reaches the button.
        {"its access key", &f.txtOther, [&] { r.PressKey(f.txtOther, 'G', vbAltMask); },
         {"GotFocus", "Click", "KeyUp(71,4)"}},
        {"Space on a check box", &f.chkDone, [&] { r.PressKey(f.chkDone, vbKeySpace); },
         {"KeyDown(32,0)", "KeyPress(32)", "KeyUp(32,0)", "Click:1"}},
        {"a check box's access key", &f.txtOther, [&] { r.PressKey(f.txtOther, 'D', vbAltMask); },
         {"GotFocus", "Click:0", "KeyUp(68,4)"}},
        {"an arrow on an option", &f.optA, [&] {
             f.named = true;
             r.PressKey(f.optA, vbKeyDown);
         },
         {"optA.KeyDown(40,0)", "optB.GotFocus", "optB.Click", "optB.KeyUp(40,0)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        r.Focus(*c.focus);
        f.events.clear();
        c.keys();
        f.named = false;
        EXPECT_EQ(f.events, c.want);
    }
}

// Focus moves by a press or Tab: Validate of the control left, LostFocus,
// GotFocus of the next; Validate's Cancel keeps the focus and the press does
// nothing more. A label's or a frame's access key sends the focus to the
// control after it; Alt+Down opens a combo's list; a picture box takes keys
// as every control.
TEST_F(EventsTest, FocusAccessKeysAndKeysOfOtherKinds) {
    bool refuse = true;
    f.txtName.Validate = [&](bool &cancel) {
        f.events.push_back("txtName.Validate");
        cancel = refuse;
    };
    f.txtName.LostFocus = [&] { f.events.push_back("txtName.LostFocus"); };
    start();
    f.named = true;
    r.Focus(f.txtName);
    f.events.clear();
    r.ClickAt(f.cmdGo, 300, 150);
    EXPECT_EQ(f.events, (Events{"txtName.Validate"}));
    EXPECT_EQ(f.ActiveControl(), &f.txtName);
    refuse = false;
    f.events.clear();
    r.PressKey(f.txtName, vbKeyTab);
    EXPECT_EQ(f.events, (Events{"txtName.KeyDown(9,0)", "txtName.Validate", "txtName.LostFocus", "cmbDrop.GotFocus",
                                "cmbDrop.KeyUp(9,0)"}));

    struct Case {
        const char *name;
        Control *from;
        int letter;
        Control *to;
    } keys[] = {{"a label's", &f.txtOther, 'N', &f.txtName}, {"a frame's", &f.txtOther, 'P', &f.optA}};
    f.lblName.SetCaption("&Name");
    f.fraOpts.SetCaption("O&ptions");
    for (const Case &k : keys) {
        SCOPED_TRACE(k.name);
        r.Focus(*k.from);
        r.PressKey(*k.from, k.letter, vbAltMask);
        EXPECT_EQ(f.ActiveControl(), k.to);
    }

    r.Focus(f.cmbList);
    f.events.clear();
    r.PressKey(f.cmbList, vbKeyDown, vbAltMask);
    // The key's release reaches the list that opened.
    EXPECT_EQ(f.events, (Events{"cmbList.KeyDown(40,4)", "cmbList.DropDown"}));
    EXPECT_TRUE(QApplication::activePopupWidget());

    r.Focus(f.picBox);
    f.events.clear();
    r.PressKey(f.picBox, 'A');
    EXPECT_EQ(f.events, (Events{"picBox.KeyDown(65,0)", "picBox.KeyPress(97)", "picBox.KeyUp(65,0)"}));
    f.named = false;
}

// Typed text: each key is KeyDown, KeyPress and KeyUp, with Change as the
// text changes; KeyAscii 0 swallows the key and MaxLength stops typing.
TEST_F(EventsTest, TypingIntoATextBoxRaisesChangeForEachChange) {
    start();
    r.Type(f.txtName, "aB");
    EXPECT_EQ(f.events, (Events{"GotFocus", "MouseDown(1,0,1725,150)", "MouseUp(1,0,1725,150)", "Click",
                                "KeyDown(65,0)", "KeyPress(97)", "Change:a", "KeyUp(65,0)", "KeyDown(66,1)",
                                "KeyPress(66)", "Change:aB", "KeyUp(66,1)"}));
    start();
    r.Retype(f.txtName, "1x2345678");
    Events changes;
    for (auto &e : f.events)
        if (e.rfind("Change:", 0) == 0) changes.push_back(e);
    // Emptied (Home, Shift+End, Delete), then the typing: the "x" is
    // swallowed and the box takes five characters.
    EXPECT_EQ(changes, (Events{"Change:", "Change:1", "Change:12", "Change:123", "Change:1234", "Change:12345"}));
    EXPECT_EQ(f.txtName.Text(), "12345");
    // A Backspace takes the last one back.
    f.events.clear();
    r.Type(f.txtName, "\b");
    EXPECT_EQ(f.events, (Events{"KeyDown(8,0)", "KeyPress(8)", "Change:1234", "KeyUp(8,0)"}));
}

// Combo boxes of each style: the list opens (DropDown) and the entry chosen
// is a Click; an editable one's typing raises Change; a list-style one
// steps its entries with the arrows. None raises mouse events.
TEST_F(EventsTest, CombosOfEachStyle) {
    for (ComboBox *c : {&f.cmbDrop, &f.cmbSimple, &f.cmbList}) {
        SCOPED_TRACE(c->Name());
        start();
        r.Choose(*c, "Beta");
        EXPECT_EQ(f.events, (Events{"GotFocus", "DropDown", "Click:1"}));
        EXPECT_EQ(c->Text(), "Beta");
        f.events.clear();
        r.PressKey(*c, vbKeyDown);
        EXPECT_EQ(f.events, (Events{"KeyDown(40,0)", "Click:2", "KeyUp(40,0)"}));
        EXPECT_EQ(c->Text(), "Gamma");
    }
    start();
    r.Retype(f.cmbDrop, "Be");
    Events changes;
    for (auto &e : f.events)
        if (e.rfind("Change:", 0) == 0) changes.push_back(e);
    EXPECT_EQ(changes, (Events{"Change:", "Change:B", "Change:Be"}));
    EXPECT_EQ(f.cmbDrop.ListIndex(), -1);
}

// List boxes: a press chooses the row at once (Click between MouseDown and
// MouseUp); in a list with check boxes a press on a box ticks it first; keys
// step the rows, Space ticks.
TEST_F(EventsTest, ListBoxesPlainAndWithCheckBoxes) {
    start();
    r.Choose(f.lstPlain, "Two");
    ASSERT_EQ(f.events.size(), 4u);
    EXPECT_EQ(f.events[0], "GotFocus");
    EXPECT_EQ(f.events[1].substr(0, 14), "MouseDown(1,0,");
    EXPECT_EQ(f.events[2], "Click:1");
    EXPECT_EQ(f.events[3].substr(0, 12), "MouseUp(1,0,");
    f.events.clear();
    r.PressKey(f.lstPlain, vbKeyDown);
    EXPECT_EQ(f.events, (Events{"KeyDown(40,0)", "Click:2", "KeyUp(40,0)"}));

    start();
    r.Choose(f.lstChecks, "Three");
    EXPECT_EQ(f.events.size(), 5u);
    EXPECT_EQ(f.events[2], "ItemCheck:2");
    EXPECT_EQ(f.events[3], "Click:2");
    EXPECT_TRUE(f.lstChecks.Selected(2));
    f.events.clear();
    r.PressKey(f.lstChecks, vbKeySpace);
    EXPECT_EQ(f.events, (Events{"KeyDown(32,0)", "KeyPress(32)", "ItemCheck:2", "KeyUp(32,0)"}));
    EXPECT_FALSE(f.lstChecks.Selected(2));
}

// List view rows: MouseDown, ItemClick and Click, MouseUp; a press beside
// the first column chooses no row; the keys choose rows with ItemClick; a
// header is ColumnClick alone; a row's check box is ItemCheck.
TEST_F(EventsTest, ListViewRowsHeadersAndCheckBoxes) {
    ListView &lv = f.lvRows;
    // The middle of row 2, as the pixel the mouse is on.
    const float y2 = float(PixelsToTwips((lv.RowTop(2) + lv.RowHeight() / 2) / TwipsPerPixel));
    const float y3 = y2 + float(lv.RowHeight());
    start();
    r.ClickAt(lv, 150, y2);
    EXPECT_EQ(f.events, (Events{"GotFocus", mouse("MouseDown", 1, 0, 150, y2), "ItemClick:Adams", "Click",
                                mouse("MouseUp", 1, 0, 150, y2)}));
    start();
    const float x = float(lv.ColumnLeft(2) + 150);
    r.ClickAt(lv, x, y3, vbLeftButton, vbShiftMask);
    EXPECT_EQ(f.events, (Events{"GotFocus", mouse("MouseDown", 1, 1, x, y3), "Click", mouse("MouseUp", 1, 1, x, y3)}));
    EXPECT_EQ(lv.SelectedItem()->Text(), "Adams");
    struct Case {
        int key;
        Events want;
    } keys[] = {
        {vbKeyDown, {"KeyDown(40,0)", "ItemClick:Jones", "KeyUp(40,0)"}},
        {vbKeyHome, {"KeyDown(36,0)", "ItemClick:Smith", "KeyUp(36,0)"}},
        {vbKeyEnd, {"KeyDown(35,0)", "ItemClick:Jones", "KeyUp(35,0)"}},
        {vbKeyUp, {"KeyDown(38,0)", "ItemClick:Adams", "KeyUp(38,0)"}},
    };
    for (const Case &k : keys) {
        SCOPED_TRACE(k.key);
        f.events.clear();
        r.PressKey(lv, k.key);
        EXPECT_EQ(f.events, k.want);
    }
    f.events.clear();
    r.ClickColumn(lv, 2);
    EXPECT_EQ(f.events, (Events{"ColumnClick:Date"}));

    // The check box of the second row, clicked: it ticks and chooses no
    // row; then Space on the row chosen.
    QTreeWidget *t = f.lvChecks.Tree();
    QStyleOptionViewItem opt;
    opt.initFrom(t->viewport());
    opt.rect = t->visualItemRect(t->topLevelItem(1));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t);
    const QPoint at = t->viewport()->mapTo(t, box.center());
    start();
    r.ClickAt(f.lvChecks, float(PixelsToTwips(at.x())), float(PixelsToTwips(at.y())));
    Events own;
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    EXPECT_EQ(own, (Events{"GotFocus", "Click", "ItemCheck:LIPIDS+"}));
    EXPECT_EQ(f.lvChecks.SelectedItem(), nullptr);
    r.ChooseRow(f.lvChecks, 2);
    f.events.clear();
    r.PressKey(f.lvChecks, vbKeySpace);
    EXPECT_EQ(f.events, (Events{"KeyDown(32,0)", "KeyPress(32)", "ItemCheck:LIPIDS-", "KeyUp(32,0)"}));
}

// A date picker is typed part by part: digits fill the part and move on
// when no other digit fits, a separator moves on, the arrows step the part;
// each change of the date is a Change. Its "no date" box is Change and Click.
TEST_F(EventsTest, DatePickerTypingAndItsNoDateBox) {
    f.dtpWhen.SetValue(DateSerialOf(2000, 1, 1));
    start();
    r.Type(f.dtpWhen, "3/15/2024");
    EXPECT_EQ(f.dtpWhen.Value(), DateSerialOf(2024, 3, 15));
    Events own;
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    // March; day 1, then 15; the year once its four digits are in.
    EXPECT_EQ(own, (Events{"GotFocus", "Change", "Change", "Change", "Change"}));
    struct Case {
        const char *typed;
        int y, m, d;
    } cases[] = {
        {"12252023", 2023, 12, 25}, // no separators: each part fills
        {"7-4-99", 1999, 7, 4},     // two digits of a year through the window
        {"4/31/2024", 2024, 4, 30}, // a day past the month's end is its last
        {"10/5/24", 2024, 10, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        r.Type(f.dtpWhen, c.typed);
        EXPECT_EQ(f.dtpWhen.Value(), DateSerialOf(c.y, c.m, c.d));
    }
    f.events.clear();
    r.PressKey(f.dtpWhen, vbKeyUp); // the year, where the typing ended
    EXPECT_EQ(f.dtpWhen.Value(), DateSerialOf(2025, 10, 5));
    EXPECT_EQ(f.events, (Events{"KeyDown(38,0)", "Change", "KeyUp(38,0)"}));
    // A day picked in the calendar its arrow opens: Change for each day the
    // keys move it to, then CloseUp as Enter takes it.
    f.events.clear();
    r.PickDate(f.dtpWhen, DateSerialOf(2025, 11, 20));
    EXPECT_EQ(f.dtpWhen.Value(), DateSerialOf(2025, 11, 20));
    own.clear();
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(own.back(), "CloseUp");
    EXPECT_EQ(std::count(own.begin(), own.end(), "Change"), long(own.size() - 1));

    // The "no date" box: ticked, the date can be typed.
    EXPECT_TRUE(f.dtpNone.IsNull());
    start();
    r.ClickAt(f.dtpNone, 105, 150);
    own.clear();
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    EXPECT_EQ(own, (Events{"GotFocus", "Change", "Click"}));
    EXPECT_FALSE(f.dtpNone.IsNull());
}

// A month view: a day clicked is DateClick and Click; the arrows move the
// day with the same; a double click is DblClick.
TEST_F(EventsTest, MonthViewDaysByMouseAndKeys) {
    f.mvDay.SetValue(DateSerialOf(2024, 5, 15));
    start();
    r.Focus(f.mvDay);
    f.events.clear();
    r.PressKey(f.mvDay, vbKeyRight);
    EXPECT_EQ(f.mvDay.Value(), DateSerialOf(2024, 5, 16));
    EXPECT_EQ(f.events, (Events{"KeyDown(39,0)", "DateClick", "Click", "KeyUp(39,0)"}));
    f.events.clear();
    r.DblClick(f.mvDay);
    Events own;
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    EXPECT_EQ(own.front(), "DateClick");
    EXPECT_NE(std::find(own.begin(), own.end(), "DblClick"), own.end());
    EXPECT_EQ(f.mvDay.Value(), DateSerialOf(2024, 5, 16));
}

// A tab control: a press on a tab turns the page (Click with the page left);
// Ctrl+Tab, the arrows and a page's access key do the same.
TEST_F(EventsTest, TabControlPagesByMouseAndKeys) {
    start();
    r.ClickTab(f.tabPages, 1);
    Events own;
    for (auto &e : f.events)
        if (e.find('(') == std::string::npos) own.push_back(e);
    EXPECT_EQ(own, (Events{"GotFocus", "TabClick:0", "Click"}));
    EXPECT_EQ(f.tabPages.Tab(), 1);
    f.events.clear();
    r.PressKey(f.tabPages, vbKeyRight);
    EXPECT_EQ(f.events, (Events{"KeyDown(39,0)", "TabClick:1", "Click", "KeyUp(39,0)"}));
    f.events.clear();
    r.PressKey(f.tabPages, vbKeyTab, vbCtrlMask);
    EXPECT_EQ(f.tabPages.Tab(), 0);
    start();
    r.PressKey(f.txtOther, 'S', vbAltMask);
    EXPECT_EQ(f.events, (Events{"TabClick:0", "Click"}));
    EXPECT_EQ(f.tabPages.Tab(), 1);
}

// A flex grid: a press makes the cell under it current (LeaveCell while the
// old one is), then MouseDown, MouseUp and Click; the arrows move the cell;
// a typed character is the window's KeyPress alone.
TEST_F(EventsTest, FlexGridCellsByMouseAndKeys) {
    FlexGrid &g = f.grdCells;
    start();
    r.ClickAt(g, float(g.ColWidth(0) + 150), float(g.RowHeight(0) * 2 + 60));
    Events own;
    for (auto &e : f.events)
        if (e.rfind("Mouse", 0) != 0) own.push_back(e);
    EXPECT_EQ(own, (Events{"GotFocus", "LeaveCell(1,0)", "EnterCell(2,1)", "RowColChange", "Click"}));
    EXPECT_EQ(f.events[4].substr(0, 9), "MouseDown");
    f.events.clear();
    r.PressKey(g, vbKeyDown);
    EXPECT_EQ(f.events, (Events{"KeyDown(40,0)", "LeaveCell(2,1)", "EnterCell(3,1)", "RowColChange", "KeyUp(40,0)"}));
    f.events.clear();
    r.Type(g, "a");
    EXPECT_EQ(f.events, (Events{"KeyDown(65,0)", "KeyPress(97)", "KeyUp(65,0)"}));
}

// Menus: the title clicked opens its list (the title's Click), the item
// clicked there is its Click; Alt and the title's letter, then the item's
// letter, do the same; a shortcut runs the item at once.
TEST_F(EventsTest, MenusByMouseAccessKeysAndShortcuts) {
    Events got;
    f.mnuFile.Click = [&] { got.push_back("mnuFile.Click"); };
    f.mnuFileSave.Click = [&] { got.push_back("mnuFileSave.Click"); };
    r.ClickMenu(f, "mnuFileSave");
    EXPECT_EQ(got, (Events{"mnuFile.Click", "mnuFileSave.Click"}));
    got.clear();
    start();
    r.PressKey(f.txtOther, 'F', vbAltMask);
    r.PressKey(f, 'S');
    EXPECT_EQ(got, (Events{"mnuFile.Click", "mnuFileSave.Click"}));
    got.clear();
    f.mnuFileSave.SetShortcut("^S");
    r.PressKey(f.txtOther, 'S', vbCtrlMask);
    EXPECT_EQ(got, (Events{"mnuFileSave.Click"}));
    EXPECT_EQ(f.txtOther.Text(), "");
}

} // namespace
