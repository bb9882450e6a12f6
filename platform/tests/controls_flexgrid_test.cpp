// Flex grid: sizes and cells, the current cell and its events, keys over
// fixed rows and hidden columns, cell geometry and the mouse, driven headless.
#include "platform/controls/flexgrid.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"

#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

class frmGrid : public Form {
public:
    frmGrid() : Form("frmGrid") {
        Move(0, 0, 7200, 5400);
        txtOther.Move(120, 120, 1500, 315);
        grdItems.Move(120, 600, 4500, 1500);
        grdItems.LeaveCell = [this] { log("Leave"); };
        grdItems.EnterCell = [this] { log("Enter"); };
        grdItems.RowColChange = [this] { log("Change"); };
        grdItems.GotFocus = [this] { events.push_back("GotFocus"); };
        grdItems.KeyPress = [this](int &k) { events.push_back("KeyPress:" + std::to_string(k)); };
        grdItems.KeyDown = [this](int &k, int) {
            events.push_back("KeyDown:" + std::to_string(k));
            if (k == swallow) k = 0;
        };
    }
    TextBox txtOther{*this, "txtOther"};
    FlexGrid grdItems{*this, "grdItems"};
    std::vector<std::string> events;
    int swallow = -1;

    // Four columns (the last two of width 0), a header row and `rows` rows.
    void fill(int rows) {
        grdItems.SetCols(4);
        grdItems.SetFixedCols(0);
        grdItems.SetRows(1);
        grdItems.SetTextMatrix(0, 0, "Name");
        grdItems.SetTextMatrix(0, 1, "Kind");
        grdItems.SetColWidth(0, 1900);
        grdItems.SetColWidth(1, 1000);
        grdItems.SetColWidth(2, 0);
        grdItems.SetColWidth(3, 0);
        for (int i = 1; i <= rows; ++i)
            grdItems.AddItem("N" + std::to_string(i) + "\tK" + std::to_string(i) + "\t" +
                             std::to_string(i));
    }

private:
    void log(const char *what) {
        events.push_back(std::string(what) + ":" + std::to_string(grdItems.Row()) + "," +
                         std::to_string(grdItems.Col()));
    }
};

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        r.Reset();
        f.Show();
    }
    void TearDown() override {
        f.Unload();
        r.CheckAllUsed();
    }
    frmGrid f;
    FlexGrid &g = f.grdItems;
    Robot &r = Robot::Get();
};

TEST_F(FlexGridTest, SizesKeepTheirCellsAndRowsComeFromTabbedItems) {
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);

    g.SetTextMatrix(1, 1, "kept");
    g.SetCols(3);
    g.SetRows(4);
    EXPECT_EQ(g.TextMatrix(1, 1), "kept");
    g.SetRows(1);
    g.SetRows(2);
    EXPECT_EQ(g.TextMatrix(1, 1), "") << "a row taken away loses its texts";

    // Cells outside the grid read empty and are never written.
    g.SetTextMatrix(9, 0, "x");
    g.SetTextMatrix(0, -1, "x");
    EXPECT_EQ(g.TextMatrix(9, 0), "");
    EXPECT_EQ(g.Rows(), 2);

    // Fewer rows than fixed ones are refused.
    g.SetRows(0);
    EXPECT_EQ(g.Rows(), 2);

    g.AddItem("a\tb\tc\textra");
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), "a");
    EXPECT_EQ(g.TextMatrix(2, 2), "c");
    g.AddItem("first", 1);
    EXPECT_EQ(g.TextMatrix(1, 0), "first");
    EXPECT_EQ(g.TextMatrix(3, 0), "a");
    g.AddItem("only");
    EXPECT_EQ(g.TextMatrix(4, 0), "only");
    EXPECT_EQ(g.TextMatrix(4, 1), "");

    g.RemoveItem(0);
    EXPECT_EQ(g.TextMatrix(0, 0), "") << "a fixed row stays";
    EXPECT_EQ(g.Rows(), 5);
    g.RemoveItem(1);
    EXPECT_EQ(g.TextMatrix(1, 0), "");
    EXPECT_EQ(g.TextMatrix(2, 0), "a");
}

TEST_F(FlexGridTest, TheCurrentCellMovesWithLeaveWhileTheOldCellIsCurrent) {
    f.fill(3);
    // Rows were added below the header: the first participant row is current.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    f.events.clear();

    g.SetRow(3);
    g.SetCol(2); // a column of width 0 can be made current by code
    g.SetRow(3); // no change, no events
    g.SetRow(4); // outside: refused
    g.SetCol(-1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"Leave:1,0", "Enter:3,0", "Change:3,0",
                                                  "Leave:3,0", "Enter:3,2", "Change:3,2"}));
    EXPECT_EQ(g.Text(), "3");
    g.SetText("changed");
    EXPECT_EQ(g.TextMatrix(3, 2), "changed");

    // Back to only the header row and rows added again: the first one is current.
    g.SetRows(1);
    EXPECT_EQ(g.Row(), 0);
    g.AddItem("again");
    EXPECT_EQ(g.Row(), 1);
}

TEST_F(FlexGridTest, ArrowKeysStayBelowTheFixedRowsAndStepOverHiddenColumns) {
    f.fill(3);
    struct Step {
        int key;
        int row, col;
    } const steps[] = {
        {vbKeyUp, 1, 0}, // the header row is never reached by keys
        {vbKeyDown, 2, 0},  {vbKeyDown, 3, 0},   {vbKeyDown, 3, 0}, // the last row holds
        {vbKeyRight, 3, 1}, {vbKeyRight, 3, 1}, // columns of width 0 are stepped over
        {vbKeyLeft, 3, 0},  {vbKeyLeft, 3, 0},   {vbKeyEnd, 3, 1},
        {vbKeyHome, 3, 0},  {vbKeyPageUp, 1, 0}, {vbKeyPageDown, 3, 0},
    };
    for (const Step &s : steps) {
        r.PressKey(g, s.key);
        EXPECT_EQ(g.Row(), s.row) << "key " << s.key;
        EXPECT_EQ(g.Col(), s.col) << "key " << s.key;
    }
    // From a hidden column the arrows find the shown ones.
    g.SetCol(3);
    r.PressKey(g, vbKeyLeft);
    EXPECT_EQ(g.Col(), 1);
    g.SetCol(2);
    r.PressKey(g, vbKeyRight);
    EXPECT_EQ(g.Col(), 2) << "no shown column to the right";
}

TEST_F(FlexGridTest, TheWindowSeesKeysFirstAndTypedCharactersOnlyAsKeyPress) {
    f.fill(3);
    r.Focus(f.txtOther);
    f.events.clear();
    r.Type(g, "a");
    EXPECT_EQ(f.events, (std::vector<std::string>{"GotFocus", "KeyDown:65", "KeyPress:97"}));
    EXPECT_EQ(g.TextMatrix(1, 0), "N1") << "the grid edits nothing itself";

    // A swallowed arrow does not move; Delete is a key without a character.
    f.events.clear();
    f.swallow = vbKeyDown;
    r.PressKey(g, vbKeyDown);
    EXPECT_EQ(g.Row(), 1);
    r.PressKey(g, vbKeyDelete);
    r.PressKey(g, vbKeyReturn);
    EXPECT_EQ(f.events,
              (std::vector<std::string>{"KeyDown:40", "KeyDown:46", "KeyDown:13", "KeyPress:13"}));
}

TEST_F(FlexGridTest, CellGeometryFollowsWidthsHeightsAndScrolling) {
    f.fill(20);
    const int frame = g.CellLeft(); // column 0 starts at the inner edge
    EXPECT_GT(frame, 0);
    EXPECT_EQ(g.CellTop(), frame + g.RowHeight(0));
    EXPECT_EQ(g.CellWidth(), 1900);
    EXPECT_EQ(g.CellHeight(), g.RowHeight(1));

    g.SetCol(1);
    EXPECT_EQ(g.CellLeft(), frame + 1900);
    g.SetCol(3);
    EXPECT_EQ(g.CellLeft(), frame + 2900);
    EXPECT_EQ(g.CellWidth(), 0);

    g.SetRowHeight(2, 480);
    g.SetRow(3);
    g.SetCol(0);
    EXPECT_EQ(g.CellTop(), frame + g.RowHeight(0) + g.RowHeight(1) + 480);

    // The last row made current scrolls into view under the header.
    g.SetRow(20);
    EXPECT_GT(g.TopRow(), 1);
    EXPECT_LE(g.CellTop() + g.CellHeight(), g.Height());
    EXPECT_GE(g.CellTop(), frame + g.RowHeight(0));
    int row = 0, col = 0;
    ASSERT_TRUE(g.HitTest(float(g.CellLeft() + 10), float(g.CellTop() + 10), row, col));
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 0);
    // The header stays where it was.
    ASSERT_TRUE(g.HitTest(float(frame + 10), float(frame + 10), row, col));
    EXPECT_EQ(row, 0);
}

TEST_F(FlexGridTest, APressOnACellMakesItCurrentButNotOnTheHeader) {
    f.fill(3);
    g.SetRow(1);
    const int frame = g.CellLeft();
    const float y3 = float(frame + g.RowHeight(0) + 2 * g.RowHeight(1) + 20);
    f.events.clear();
    r.ClickAt(g, float(frame + 1900 + 100), y3);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(f.events.front(), "GotFocus") << "the grid takes the focus before the cell changes";
    r.ClickAt(g, float(frame + 100), float(frame + 20));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
}

} // namespace
