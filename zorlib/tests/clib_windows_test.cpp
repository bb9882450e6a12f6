// Message boxes, key filters, list and window routines of CLib, on real
// windows driven headless, with WexLib's list exports beside them.
#include "zorlib/tests/clib_fixture.h"

#include "platform/com/com.h"
#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

namespace {

using zor::robot::Robot;
using zorlib::kFalse;
using zorlib::kTrue;

// A form with one control of each kind CLib works on. The list view, combo box and list box get
// the same three items Abc, Def and Ghi in that order, so a find gives 0, 1 or 2, or -1 for a
// miss.
class frmLists : public zor::Form {
public:
    frmLists() : Form("frmLists") {
        Move(0, 0, 6000, 4500);
        txtAmount.Move(120, 120, 2000, 300);
        txtNotes.Move(120, 480, 4000, 1200);
        cmbKind.Move(120, 1800, 2000, 300);
        lstNames.Move(2400, 1800, 2000, 900);
        lvItems.Move(120, 2400, 5000, 1500);
        lvItems.ColumnHeaders().Add(-1, "", "Name", 2000);
        for (const char *t : {"Abc", "Def", "Ghi"}) {
            lvItems.ListItems().Add(-1, "", t);
            cmbKind.AddItem(t);
            lstNames.AddItem(t);
        }
    }
    // These members are built before the constructor body runs, so the moves and adds above find
    // them ready. txtNotes, given true, is the box used as multi-line below.
    zor::TextBox txtAmount{*this, "txtAmount"};
    zor::TextBox txtNotes{*this, "txtNotes", true};
    zor::ComboBox cmbKind{*this, "cmbKind"};
    zor::ListBox lstNames{*this, "lstNames"};
    zor::ListView lvItems{*this, "lvItems"};
};

class CLibWindows : public CLibTest {
protected:
    void SetUp() override {
        CLibTest::SetUp();
        form = std::make_unique<frmLists>();
        form->Show();
    }
    void TearDown() override {
        // The robot's check of its queued answers runs while the form still exists. The form is
        // then discarded before the base resets the clock.
        Robot::Get().CheckAllUsed();
        form->Discard();
        CLibTest::TearDown();
    }
    std::unique_ptr<frmLists> form;
};

TEST_F(CLibWindows, MessageBoxesCarryTheirCaptionsIconsAndDefaults) {
    Robot &r = Robot::Get();
    // Answers are queued in the order the boxes appear, so each call below is answered by the next
    // entry, and GetYesOrNo gets Yes, then No.
    r.ExpectMsgBox("Enter a date for Visit Date!", zor::vbOK);
    r.ExpectMsgBox("Record saved.", zor::vbOK);
    r.ExpectMsgBox("Are you sure?", zor::vbYes);
    r.ExpectMsgBox("Are you sure?", zor::vbNo);
    ASSERT_EQ(lib->ErrMsg("Enter a date for Visit Date!"), 0);
    ASSERT_EQ(lib->InfoMsg("Record saved."), 0);
    int16_t yes = 0, no = 0;
    ASSERT_EQ(lib->GetYesOrNo("Are you sure?", yes), 0);
    ASSERT_EQ(lib->GetYesOrNo("Are you sure?", no), 0);
    // The answers come back as 6 for Yes and 7 for No.
    EXPECT_EQ(yes, 6);
    EXPECT_EQ(no, 7);

    // The robot records every box shown, in order, with its caption, buttons, icon and default
    // answer.
    const auto &boxes = r.MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    const struct {
        const char *caption;
        int buttons, icon, defaultAnswer;
    } want[] = {
        {"Error", zor::vbOKOnly, zor::vbCritical, zor::vbOK},
        {"Information", zor::vbOKOnly, zor::vbInformation, zor::vbOK},
        // Enter at once answers No: the second button is the default.
        {"Confirm", zor::vbYesNo, zor::vbQuestion, zor::vbNo},
        {"Confirm", zor::vbYesNo, zor::vbQuestion, zor::vbNo},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i].Caption, want[i].caption) << i;
        EXPECT_EQ(boxes[i].Buttons, want[i].buttons) << i;
        EXPECT_EQ(boxes[i].Icon, want[i].icon) << i;
        EXPECT_EQ(boxes[i].DefaultAnswer, want[i].defaultAnswer) << i;
    }
}

TEST_F(CLibWindows, KeyFiltersWriteTheirResultBack) {
    // key, text, text required -> NumberOnly, MakeUpper
    const struct {
        int16_t key;
        const char *text;
        int16_t required;
        int16_t number, upper;
    } cases[] = {
        {65, "", 0, 13, 65},  {13, "", 0, 0, 0},      {13, "", -1, 13, 13}, {13, "12", -1, 0, 0},
        {48, "", 0, 48, 48},  {57, "", 0, 57, 57},    {8, "", 0, 8, 8},     {97, "", 0, 13, 65},
        {122, "", 0, 13, 90}, {49, "", 0, 49, 49},    {46, "", 0, 13, 46},  {45, "", 0, 13, 45},
        {233, "", 0, 13, 233}, {13, "", 1, 13, 13},
    };
    // A rejected key comes back as 13 in both the key and the result; NumberOnly takes only digits
    // and backspace (8). Enter (13) comes back as 0, unless text is required (by any nonzero
    // value) and the text is empty, in which case it stays 13. MakeUpper lets every key through
    // and raises a to z to A to Z, so 97 gives 65 while 233 is left as it is.
    for (const auto &c : cases) {
        int16_t key = c.key, result = -99;
        ASSERT_EQ(lib->NumberOnly(c.text, key, c.required, result), 0);
        EXPECT_EQ(result, c.number) << "NumberOnly " << c.key;
        EXPECT_EQ(key, c.number) << "NumberOnly " << c.key;
        key = c.key;
        zor::com::Variant v;
        ASSERT_EQ(lib->MakeUpper(c.text, key, c.required, v), 0);
        EXPECT_EQ(v.ToLong(), c.upper) << "MakeUpper " << c.key;
        EXPECT_EQ(key, c.upper) << "MakeUpper " << c.key;
    }
}

TEST_F(CLibWindows, FloatOnlyLooksAtTheBoxAndItsSelection) {
    // FloatOnly reads the text and selection from the box itself, reached through its window
    // handle narrowed to 32 bits as CLib takes it.
    const int32_t h = static_cast<int32_t>(form->txtAmount.hWnd());
    // text, selection start and length, key, decimals, text required -> result
    const struct {
        const char *text;
        int selStart, selLength;
        int16_t key, places;
        zorlib::VBool required;
        int16_t out;
    } cases[] = {
        {"1.2", 3, 0, 51, 2, 0, 51},   // a digit at the end passes
        {"1.23", 4, 0, 51, 2, 0, 13},  // the decimals are full
        {"1.23", 0, 0, 51, 2, 0, 13},  // wherever the caret stands
        {"1.23", 3, 0, 46, 2, 0, 13},  // a second point
        {"1.23", 0, 4, 46, 2, 0, 46},  // the whole text selected: a point passes
        {"1.23", 2, 2, 55, 2, 0, 55},  // the selected decimals will be replaced
        {"12", 2, 0, 53, 0, 0, 13},    // no decimals allowed: no digit at all
        {"", 0, 0, 53, 2, 0, 53},
        {"", 0, 0, 13, 2, -1, 13},     // Enter refused while the box is empty
        {"5", 1, 0, 13, 2, -1, 0},     // and taken when it holds something
        {"5", 1, 0, 8, 2, 0, 8},
        {"5", 1, 0, 45, 2, 0, 13},     // no minus sign
        {"5", 1, 0, 65, 2, 0, 13},
    };
    for (const auto &c : cases) {
        // Text and selection are set before each call because FloatOnly judges the key against the
        // text outside the selection. A refused key comes back as 13, and an accepted Enter as 0.
        form->txtAmount.SetText(c.text);
        form->txtAmount.SetSelStart(c.selStart);
        form->txtAmount.SetSelLength(c.selLength);
        int16_t key = c.key;
        zor::com::Variant v;
        ASSERT_EQ(lib->FloatOnly(h, key, c.places, c.required, v), 0);
        EXPECT_EQ(key, c.out) << c.text << " key " << c.key;
        EXPECT_EQ(v.ToLong(), c.out) << c.text << " key " << c.key;
    }
}

TEST_F(CLibWindows, EditBoxLinesAndSelection) {
    const int32_t one = static_cast<int32_t>(form->txtAmount.hWnd());
    const int32_t multi = static_cast<int32_t>(form->txtNotes.hWnd());
    form->txtAmount.SetText("12.5");
    form->txtNotes.SetText("first line\r\nsecond line\r\n" + std::string(300, 'x'));
    int32_t count = 0;
    // Only a floor of 3 is checked here; the exact figure comes from the box's own count.
    ASSERT_EQ(lib->LineCount(multi, count), 0);
    EXPECT_EQ(count, form->txtNotes.LineCount());
    EXPECT_GE(count, 3);
    std::string line = "unset";
    // Lines are numbered from 1 and come back without their line break.
    ASSERT_EQ(lib->GetLine(multi, 1, line), 0);
    EXPECT_EQ(line, "first line");
    ASSERT_EQ(lib->GetLine(multi, 2, line), 0);
    EXPECT_EQ(line, "second line");
    ASSERT_EQ(lib->GetLine(multi, 0, line), 0);
    EXPECT_EQ(line, "");
    ASSERT_EQ(lib->GetLine(multi, 99, line), 0);
    EXPECT_EQ(line, "");
    // A single-line box gives its text for any line number.
    ASSERT_EQ(lib->GetLine(one, 5, line), 0);
    EXPECT_EQ(line, "12.5");
    // Text read by GetLine is cut to 255 characters.
    form->txtAmount.SetText(std::string(300, 'y'));
    ASSERT_EQ(lib->GetLine(one, 1, line), 0);
    EXPECT_EQ(line.size(), 255u);
    // An empty multi-line box still counts one line.
    form->txtNotes.SetText("");
    ASSERT_EQ(lib->LineCount(multi, count), 0);
    EXPECT_EQ(count, 1);

    form->txtAmount.SetText("abc");
    form->txtAmount.SetSelStart(1);
    // SelectText selects the whole text from position 0, wherever the caret stood.
    ASSERT_EQ(lib->SelectText(one), 0);
    EXPECT_EQ(form->txtAmount.SelStart(), 0);
    EXPECT_EQ(form->txtAmount.SelLength(), 3);
    EXPECT_EQ(form->txtAmount.SelText(), "abc");
}

TEST_F(CLibWindows, ListRoutinesThroughWexLib) {
    const int32_t lv = static_cast<int32_t>(form->lvItems.hWnd());
    const int32_t cmb = static_cast<int32_t>(form->cmbKind.hWnd());
    const int32_t lst = static_cast<int32_t>(form->lstNames.hWnd());
    const int32_t txt = static_cast<int32_t>(form->txtAmount.hWnd());
    const struct {
        const char *text;
        int16_t combo;
        int32_t list, view;
    } finds[] = {
        {"Abc", 0, 0, 0}, {"abc", -1, -1, 0}, {"GHI", -1, -1, 2}, {"Ghi", 2, 2, 2}, {"Ab", -1, -1, -1}, {"", -1, -1, -1},
    };
    // Outputs are preset to 9 so a missed write shows. InCombo and InList need an exact,
    // case-sensitive match, while InLV matches whole text regardless of case. So "GHI" finds row 2
    // in the list view but nothing in the others, and "Ab" or "" finds nothing anywhere.
    for (const auto &c : finds) {
        int16_t combo = 9;
        int32_t list = 9, view = 9;
        ASSERT_EQ(lib->InCombo(cmb, c.text, combo), 0);
        ASSERT_EQ(lib->InList(lst, c.text, list), 0);
        ASSERT_EQ(lib->InLV(lv, c.text, view), 0);
        EXPECT_EQ(combo, c.combo) << c.text;
        EXPECT_EQ(list, c.list) << c.text;
        EXPECT_EQ(view, c.view) << c.text;
    }
    // A handle of another kind finds nothing.
    int32_t found = 0;
    ASSERT_EQ(lib->InLV(txt, "Abc", found), 0);
    EXPECT_EQ(found, -1);

    // Selection: none, then the second and third rows.
    form->lvItems.SetMultiSelect(true);
    form->lvItems.ClearSelection();
    int32_t sel = 0;
    zorlib::VBool any = kTrue;
    ASSERT_EQ(lib->GetLVSelItem(lv, sel), 0);
    ASSERT_EQ(lib->LVItemSelected(lv, any), 0);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(any, kFalse);
    form->lvItems.ListItems()(3).SetSelected(true);
    form->lvItems.ListItems()(2).SetSelected(true);
    // GetLVSelItem gives the lowest selected row, counted from 0, so with rows 2 and 3 selected it
    // gives 1.
    ASSERT_EQ(lib->GetLVSelItem(lv, sel), 0);
    ASSERT_EQ(lib->LVItemSelected(lv, any), 0);
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(any, kTrue);
    // ClearListView deselects every row.
    ASSERT_EQ(lib->ClearListView(lv), 0);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(form->lvItems.ListItems()(i).Selected()) << i;

    // Focus to item 1 without selecting it; other selections stay.
    form->lvItems.ListItems()(3).SetSelected(true);
    // SetLViewItemFocus counts rows from 1, so 1 makes the first tree item current.
    ASSERT_EQ(lib->SetLViewItemFocus(lv, 1), 0);
    EXPECT_EQ(form->lvItems.Tree()->currentItem(), form->lvItems.Tree()->topLevelItem(0));
    EXPECT_FALSE(form->lvItems.ListItems()(1).Selected());
    EXPECT_TRUE(form->lvItems.ListItems()(3).Selected());
    // A row past the end is accepted without an error.
    ASSERT_EQ(lib->SetLViewItemFocus(lv, 99), 0);

    ASSERT_EQ(lib->SetFullRowSelect(lv), 0);
    EXPECT_TRUE(form->lvItems.FullRowSelect());

    // WexLib's own answers for the same calls.
    auto *setFocus = zor::com::ResolveExportAs<int32_t(int32_t, int32_t)>("wexlib", "SetLVItemFocus");
    auto *clear = zor::com::ResolveExportAs<int32_t(int32_t)>("wexlib", "ClearLVBox");
    ASSERT_TRUE(setFocus && clear);
    // WexLib's exports return 1 here, even for a text box handle.
    EXPECT_EQ(setFocus(lv, 2), 1);
    EXPECT_EQ(clear(lv), 1);
    EXPECT_EQ(clear(txt), 1);
}

TEST_F(CLibWindows, WindowSizesAndCentring) {
    const int32_t h = static_cast<int32_t>(form->hWnd());
    int16_t height = 0, width = 0;
    ASSERT_EQ(lib->ClientHeight(h, height), 0);
    ASSERT_EQ(lib->ClientWidth(h, width), 0);
    // Client sizes equal the form's scale sizes; a handle that names no window gives -1.
    EXPECT_EQ(height, form->ScaleHeight());
    EXPECT_EQ(width, form->ScaleWidth());
    ASSERT_EQ(lib->ClientHeight(987654, height), 0);
    EXPECT_EQ(height, -1);

    ASSERT_EQ(lib->FormCenter(h), 0);
    const int tpp = zor::Screen::TwipsPerPixelX();
    // Centring works in whole pixels. For example, with 15 units per pixel, a 1920-pixel screen
    // and a form 6000 wide, (1920 - 400) / 2 = 760 pixels, so Left becomes 11400.
    const int expectLeft = ((zor::Screen::Width() / tpp - form->Width() / tpp) / 2) * tpp;
    EXPECT_EQ(form->Left(), expectLeft);

    form->SetWindowState(zor::vbMaximized);
    const int left = form->Left(), top = form->Top();
    // A maximised form is left where it is.
    ASSERT_EQ(lib->FormCenter(h), 0);
    EXPECT_EQ(form->Left(), left);
    EXPECT_EQ(form->Top(), top);
    form->SetWindowState(zor::vbMinimized);
    // A minimised form reports a client height of -1.
    ASSERT_EQ(lib->ClientHeight(h, height), 0);
    EXPECT_EQ(height, -1);
    form->SetWindowState(zor::vbNormal);

    // Sizes beyond 32767 twips fail with the overflow error.
    form->Move(0, 0, 40000, 3000);
    // Confirms that the move went past the 16-bit limit, so the error comes from that size.
    ASSERT_GT(form->ScaleWidth(), 32767);
    EXPECT_EQ(zorlib::RunTimeErrorNumber(lib->ClientWidth(h, width)), zorlib::kErrOverflow);
}

TEST_F(CLibWindows, WaitLetsEventsRun) {
    int fired = 0;
    // singleShot(0) queues the increment on the event loop, so it runs only when events are
    // processed.
    QTimer::singleShot(0, [&] { ++fired; });
    ASSERT_EQ(lib->Wait(0), 0);
    EXPECT_EQ(fired, 0);  // returns at once without letting events run
    QElapsedTimer t;
    t.start();
    // Wait(50) lasts at least 50 ms and lets the queued timer fire once.
    ASSERT_EQ(lib->Wait(50), 0);
    EXPECT_GE(t.elapsed(), 50);
    EXPECT_EQ(fired, 1);
}

}  // namespace
