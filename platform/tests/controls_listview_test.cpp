// List view in report mode: columns in twips, rows with sub-items, Tag and
// key, sorting, hit test, find, selection and its events, driven headless.
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

class frmList : public Form {
  public:
    frmList() : Form("frmList") {
        Move(0, 0, 7200, 5400);
        lvItems.Move(120, 120, 6600, 4000);
        auto &h = lvItems.ColumnHeaders();
        h.Add(-1, "", "Name", 2000);
        h.Add(-1, "", "Date", 1500, lvwColumnCenter);
        h.Add(-1, "", "Count", 1000, lvwColumnRight);
        h.Add(-1, "", "IEN", 0);
        lvItems.ItemClick = [this](ListItem &it) { events.push_back("ItemClick:" + it.Text()); };
        lvItems.ColumnClick = [this](ColumnHeader &c) { events.push_back("ColumnClick:" + c.Text()); };
        lvItems.DblClick = [this] { events.push_back("DblClick"); };
    }
    ListView lvItems{*this, "lvItems"};
    std::vector<std::string> events;

    ListItem &row(const std::string &name, const std::string &date, const std::string &count, const std::string &ien) {
        ListItem &it = lvItems.ListItems().Add(-1, "", name);
        it.SetSubItem(1, date);
        it.SetSubItem(2, count);
        it.SetSubItem(3, ien);
        it.SetTag(ien);
        return it;
    }
};

class ListViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.row("Smith", "01/02/99", "10", "7");
        f.row("adams", "12/31/98", "9", "3");
        f.row("Jones", "06/15/00", "100", "12");
        f.Show();
        f.events.clear();
    }
    void TearDown() override { Robot::Get().CheckAllUsed(); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (int i = 1; i <= f.lvItems.ListItems().Count(); ++i) out.push_back(f.lvItems.ListItems()(i).Text());
        return out;
    }
    frmList f;
    Robot &r = Robot::Get();
};

TEST_F(ListViewTest, ColumnsTakeTheirWidthInTwipsAndZeroHidesOne) {
    QTreeWidget *t = f.lvItems.Tree();
    // The designed width is the data's; the desktop style's cell margin
    // comes each side.
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    EXPECT_EQ(t->columnWidth(0), 2000 / 15 + 2 * margin);
    EXPECT_EQ(t->columnWidth(2), 67 + 2 * margin); // rounded to whole pixels
    EXPECT_TRUE(t->isColumnHidden(3));
    EXPECT_FALSE(t->isColumnHidden(1));
    EXPECT_EQ(f.lvItems.ColumnHeaders()(3).Alignment(), lvwColumnRight);
    EXPECT_EQ(f.lvItems.ColumnHeaders()(2).SubItemIndex(), 1);
    // The hidden column still holds its values.
    EXPECT_EQ(f.lvItems.ListItems()(3).SubItem(3), "12");
    f.lvItems.ColumnHeaders()(4).SetWidth(600);
    EXPECT_FALSE(t->isColumnHidden(3));
}

// What a cell of a column shows of its text, in pixels: the column less the
// style's text margin each side.
int shownWidth(QTreeWidget *t, int column) {
    int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    return t->columnWidth(column) - 2 * margin;
}

TEST(ListViewMetrics, ColumnsDesignedInLettersShowTheirDataAndCaptionsWhole) {
    // Columns measured in the window's font, as the patient list is: a
    // nine-digit number in nine digits' width, two-digit ages in two X's.
    frmList f;
    int nine = f.TextWidth("9"), x = f.TextWidth("X");
    auto &h = f.lvItems.ColumnHeaders();
    h.Clear();
    h.Add(-1, "", "Patient Name", 26 * x);
    h.Add(-1, "", "SSN", 9 * nine);
    h.Add(-1, "", "DOB", 10 * nine, lvwColumnCenter);
    h.Add(-1, "", "Sex", 2 * x, lvwColumnCenter);
    h.Add(-1, "", "Age", 2 * x, lvwColumnRight);
    ListItem &it = f.lvItems.ListItems().Add(-1, "", "WIDEWORTH,MAXIMILIAN Q");
    it.SetSubItem(1, "929034817");
    it.SetSubItem(2, "12/28/1988");
    it.SetSubItem(3, "M");
    it.SetSubItem(4, "88");
    f.Show();
    QTreeWidget *t = f.lvItems.Tree();
    QFontMetrics fm(t->font());
    for (int c = 1; c <= 4; ++c) {
        QString text = t->topLevelItem(0)->text(c);
        EXPECT_GE(shownWidth(t, c), fm.horizontalAdvance(text)) << text.toStdString();
        QString caption = t->headerItem()->text(c);
        int headerMargin = t->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t->header());
        EXPECT_GE(t->header()->sectionSize(c) - 2 * headerMargin, QFontMetrics(t->header()->font()).horizontalAdvance(caption))
            << caption.toStdString();
    }
    // The list's font is the design's size whatever the display's dots.
    EXPECT_EQ(t->font().pixelSize(), 11);
    EXPECT_EQ(f.lvItems.ColumnHeaders()(2).Width(), 9 * nine); // the designed width stays
}

// Every cell shows whole in its column, whatever came before it in the
// list: many texts of one width (dates, entry numbers) and then a wider one
// of the same length, a text shown before set again in bold, letters that
// set close in pairs, and letters that are not plain ASCII (a tab, accented
// letters).
TEST(ListViewMetrics, EveryCellShowsWholeWhateverCameBeforeIt) {
    frmList f;
    auto &h = f.lvItems.ColumnHeaders();
    h.Clear();
    h.Add(-1, "", "A", 150);
    h.Add(-1, "", "B", 150);
    f.Show();
    struct Row {
        std::string text, sub;
        bool bold;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) {
        char date[16];
        snprintf(date, sizeof date, "12/%02d/26@09:%02d", i % 28 + 1, i % 60);
        rows.push_back({date, std::to_string(1000000 + i), false});
    }
    rows.push_back({"WW/WW/WW@WW:WW", "WWWWWWW", false});
    rows.push_back({"AVAVAVAVAVAVAVAVAVAV", "To Wa Yo LT Av", false});
    rows.push_back({"AVAVAVAVAVAVAVAVAVAV", "To Wa Yo LT Av", true});
    rows.push_back({"\xC6r\xF8sk\xF8" "bing \xC6r\xF8sk\xF8" "bing", "a\tb\tc\td\te\tf", false});
    QTreeWidget *t = f.lvItems.Tree();
    QFont bold = t->font();
    bold.setBold(true);
    auto fits = [&](const Row &row) {
        const QFontMetricsF fm(row.bold ? bold : t->font());
        for (int c = 0; c < 2; ++c) {
            const std::string &text = c == 0 ? row.text : row.sub;
            EXPECT_GE(shownWidth(t, c), fm.horizontalAdvance(QString::fromLatin1(text.c_str())))
                << "column " << c << ": " << text << (row.bold ? " (bold)" : "");
        }
    };
    for (const Row &row : rows) {
        ListItem &it = f.lvItems.ListItems().Add(-1, "", row.text);
        it.SetSubItem(1, row.sub);
        if (row.bold) it.SetBold(true);
        fits(row);
    }
    for (const Row &row : rows) fits(row);
}

TEST_F(ListViewTest, SortedByAKeyColumnInEitherOrderIgnoringCase) {
    f.lvItems.SetSortKey(0);
    f.lvItems.SetSorted(true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"adams", "Jones", "Smith"}));
    f.lvItems.SetSortOrder(lvwDescending);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Smith", "Jones", "adams"}));
    // Sorting compares text: "10" < "100" < "9".
    f.lvItems.SetSortOrder(lvwAscending);
    f.lvItems.SetSortKey(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Smith", "Jones", "adams"}));
    // A row added while sorted goes to its place; rows keep Tag and sub-items.
    f.lvItems.SetSortKey(0);
    f.row("Brown", "", "1", "20");
    EXPECT_EQ(texts(), (std::vector<std::string>{"adams", "Brown", "Jones", "Smith"}));
    EXPECT_EQ(f.lvItems.ListItems()(2).Tag(), "20");
    EXPECT_EQ(f.lvItems.ListItems()(4).SubItem(1), "01/02/99");
    EXPECT_EQ(f.lvItems.ListItems()(4).Index(), 4);
}

TEST_F(ListViewTest, SortByACallersComparison) {
    f.lvItems.SortBy([](const ListItem &a, const ListItem &b) { return std::stoi(a.SubItem(2)) < std::stoi(b.SubItem(2)); });
    EXPECT_EQ(texts(), (std::vector<std::string>{"adams", "Smith", "Jones"}));
    // The widget shows the same order.
    EXPECT_EQ(f.lvItems.Tree()->topLevelItem(0)->text(0).toStdString(), "adams");
    EXPECT_EQ(f.lvItems.Tree()->topLevelItem(2)->text(2).toStdString(), "100");
}

TEST_F(ListViewTest, HitTestFindsTheRowUnderAPointInTheFirstColumn) {
    ListView &lv = f.lvItems;
    int h = lv.RowHeight();
    ASSERT_GT(h, 0);
    float x = float(lv.ColumnLeft(1) + 150);
    float y2 = float(lv.RowTop(2) + h / 2);
    ASSERT_NE(lv.HitTest(x, y2), nullptr);
    EXPECT_EQ(lv.HitTest(x, y2)->Text(), "adams");
    EXPECT_EQ(lv.HitTest(x, float(lv.RowTop(1) + 1))->Text(), "Smith");
    // Below the last row and on the header there is no row.
    EXPECT_EQ(lv.HitTest(x, float(lv.RowTop(3) + h + 2 * h)), nullptr);
    EXPECT_EQ(lv.HitTest(x, 15.f), nullptr);
    // Right of the first column: no row unless whole rows are selectable.
    float x2 = float(lv.ColumnLeft(2) + 150);
    EXPECT_EQ(lv.HitTest(x2, y2), nullptr);
    lv.SetFullRowSelect(true);
    ASSERT_NE(lv.HitTest(x2, y2), nullptr);
    EXPECT_EQ(lv.HitTest(x2, y2)->Text(), "adams");
}

TEST_F(ListViewTest, APressRightOfTheFirstColumnIsHitTestedAgainFromTheLeft) {
    // The pattern the chart's lists use: a press that misses the first
    // column is hit-tested again along the same line from the left edge.
    ListView &lv = f.lvItems;
    ListItem *hit = nullptr;
    lv.MouseDown = [&](int, int, float x, float y) {
        hit = lv.HitTest(x, y);
        for (float px = 15; !hit && px <= x; px += 15) hit = lv.HitTest(px, y);
    };
    r.ClickAt(lv, float(lv.ColumnLeft(3) + 100), float(lv.RowTop(3) + lv.RowHeight() / 2));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Text(), "Jones");
    // The press alone chose no row there, as the list shows it.
    EXPECT_TRUE(f.events.empty());
    r.ClickAt(lv, float(lv.ColumnLeft(1) + 100), float(lv.RowTop(1) + lv.RowHeight() / 2));
    EXPECT_EQ(f.events, (std::vector<std::string>{"ItemClick:Smith"}));
}

TEST_F(ListViewTest, FindItemByTextSubItemOrTag) {
    ListView &lv = f.lvItems;
    struct Case {
        std::string text;
        int where, start, match;
        std::string expect; // "" none
    } cases[] = {
        {"JONES", lvwText, 1, lvwWholeWord, "Jones"},
        {"jon", lvwText, 1, lvwWholeWord, ""},
        {"jon", lvwText, 1, lvwPartial, "Jones"},
        {"Smith", lvwText, 2, lvwWholeWord, ""},
        {"06/15/00", lvwSubItem, 1, lvwWholeWord, "Jones"},
        {"3", lvwTag, 1, lvwWholeWord, "adams"},
        {"", lvwText, 1, lvwWholeWord, ""},
    };
    for (auto &c : cases) {
        ListItem *it = lv.FindItem(c.text, c.where, c.start, c.match);
        EXPECT_EQ(it ? it->Text() : std::string(), c.expect) << c.text << " where " << c.where;
    }
    EXPECT_EQ(lv.FindExactText("ADAMS"), 1);
    EXPECT_EQ(lv.FindExactText("nobody"), -1);
}

TEST_F(ListViewTest, ChoosingARowAndClickingAColumnRaiseTheirEvents) {
    r.ChooseRow(f.lvItems, 2);
    EXPECT_EQ(f.lvItems.SelectedItem(), &f.lvItems.ListItems()(2));
    EXPECT_TRUE(f.lvItems.ListItems()(2).Selected());
    r.ClickColumn(f.lvItems, 2);
    // A double click on the chosen row: its first click chooses it again.
    r.DblClick(f.lvItems);
    EXPECT_EQ(f.events,
              (std::vector<std::string>{"ItemClick:adams", "ColumnClick:Date", "ItemClick:adams", "DblClick"}));
    robot::FailureCapture cap;
    EXPECT_THROW(r.ChooseRow(f.lvItems, 9), robot::RobotError);
    EXPECT_TRUE(cap.Has("has no row 9 (it has 3)"));
}

// A window's Click may build the rows again (a list read again) before the
// press ends: what it then chooses stands, and the row that moved under the
// pointer is never chosen by the release, whether the row pressed was
// chosen before or not.
TEST_F(ListViewTest, ARowBuiltUnderThePointerByClickIsNotChosenByTheRelease) {
    struct Case {
        const char *what;
        bool chosenBefore;
        // What Click does with the rows (the row pressed is "adams").
        std::function<void(frmList &)> click;
        const char *chosen; // after the click; "" for none
    };
    auto rebuild = [](frmList &f, bool withAdams) {
        f.lvItems.ListItems().Clear();
        f.row("Smith", "01/02/99", "10", "7");
        if (withAdams) f.row("adams", "12/31/98", "9", "3");
        f.row("Jones", "06/15/00", "100", "12");
    };
    const Case cases[] = {
        {"built again without it", true, [&](frmList &f) { rebuild(f, false); }, ""},
        {"built again without it", false, [&](frmList &f) { rebuild(f, false); }, ""},
        {"built again, its entry chosen by the window", true,
         [&](frmList &f) {
             rebuild(f, true);
             f.lvItems.SetSelectedItem(f.lvItems.FindItem("adams", lvwText, 1, lvwWholeWord));
         },
         "adams"},
        {"built again, nothing chosen by the window", true, [&](frmList &f) { rebuild(f, true); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.chosenBefore ? ", the row chosen before" : ""));
        rebuild(f, true);
        f.lvItems.ClearSelection();
        if (c.chosenBefore) r.ChooseRow(f.lvItems, 2);
        f.lvItems.Click = [&] { c.click(f); };
        r.ChooseRow(f.lvItems, 2);
        f.lvItems.Click = nullptr;
        ListItem *chosen = f.lvItems.SelectedItem();
        EXPECT_EQ(chosen ? chosen->Text() : std::string(), c.chosen);
    }
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndRaiseItemClick) {
    r.ChooseRow(f.lvItems, 1);
    f.events.clear();
    r.PressKey(f.lvItems, vbKeyDown);
    EXPECT_EQ(f.lvItems.SelectedItem()->Text(), "adams");
    EXPECT_EQ(f.events, (std::vector<std::string>{"ItemClick:adams"}));
}

TEST_F(ListViewTest, MultiSelectKeepsSeveralRows) {
    f.lvItems.SetMultiSelect(true);
    r.ChooseRow(f.lvItems, 1);
    r.ChooseRow(f.lvItems, 3, vbCtrlMask);
    auto sel = f.lvItems.SelectedItems();
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(sel[0]->Text(), "Smith");
    EXPECT_EQ(sel[1]->Text(), "Jones");
    f.lvItems.ClearSelection();
    EXPECT_TRUE(f.lvItems.SelectedItems().empty());
    // The row that kept the focus mark is not a chosen row.
    EXPECT_EQ(f.lvItems.SelectedItem(), nullptr);
}

TEST_F(ListViewTest, KeysAreUniqueAndRemovingRenumbers) {
    ListView &lv = f.lvItems;
    lv.ListItems().Add(-1, "k1", "Keyed");
    EXPECT_THROW(lv.ListItems().Add(-1, "k1", "Again"), std::invalid_argument);
    EXPECT_EQ(lv.ListItems().ByKey("k1")->Text(), "Keyed");
    lv.ListItems().Remove(1);
    EXPECT_EQ(lv.ListItems()(1).Text(), "adams");
    EXPECT_EQ(lv.ListItems().ByKey("k1")->Index(), 3);
    EXPECT_THROW(lv.ListItems()(9), std::out_of_range);
    lv.ListItems().Clear();
    EXPECT_EQ(lv.ListItems().Count(), 0);
    EXPECT_EQ(lv.SelectedItem(), nullptr);
    // Headers can be cleared and rebuilt while rows keep their texts.
    lv.ListItems().Add(-1, "", "one").SetSubItem(1, "x");
    lv.ColumnHeaders().Clear();
    lv.ColumnHeaders().Add(-1, "", "Most Recently Used", 3000);
    EXPECT_EQ(lv.ColumnHeaders().Count(), 1);
    EXPECT_EQ(lv.ListItems()(1).SubItem(1), "x");
}

// A column widens to show its widest cell whole, and goes back to its
// designed width when the list is emptied. The first row stands for a list
// nothing was chosen in, though it is not chosen.
TEST_F(ListViewTest, AColumnWidensToItsWidestCellAndTheFirstRowIsCurrent) {
    QTreeWidget *t = f.lvItems.Tree();
    const int designed = t->columnWidth(0);
    EXPECT_EQ(f.lvItems.CurrentItem(), &f.lvItems.ListItems()(1));
    EXPECT_EQ(f.lvItems.SelectedItem(), nullptr);
    ListItem &wide = f.row("WIDDERSHINS-FOTHERGILL,MAXIMILIAN QUENTIN", "01/02/03", "1", "44");
    EXPECT_GE(shownWidth(t, 0),
              t->fontMetrics().horizontalAdvance(QString::fromLatin1(wide.Text().c_str())));
    EXPECT_EQ(f.lvItems.ColumnHeaders()(1).Width(), 2000); // the designed width stays
    f.lvItems.ListItems().Clear();
    EXPECT_EQ(t->columnWidth(0), designed);
    EXPECT_EQ(f.lvItems.CurrentItem(), nullptr);
    f.row("Brown", "01/02/03", "1", "45");
    EXPECT_EQ(f.lvItems.CurrentItem(), &f.lvItems.ListItems()(1));
}

// A list scrolled sideways stays where the user left it when a row is
// clicked (the click would otherwise bring its first column back into
// sight); emptied, it starts at its left edge again.
TEST_F(ListViewTest, AClickNeverScrollsTheListSideways) {
    f.lvItems.ListItems().Clear();
    for (int i = 0; i < 40; ++i)
        f.row("A NAME LONG ENOUGH TO RUN PAST THE RIGHT EDGE OF THE LIST " + std::to_string(i),
              "01/02/03", "1", std::to_string(i));
    QTreeWidget *t = f.lvItems.Tree();
    QApplication::processEvents();
    ASSERT_GT(t->horizontalScrollBar()->maximum(), 0);
    // The wheel turned sideways, as a user scrolls to the right.
    const QPoint inside = t->viewport()->rect().center();
    for (int i = 0; i < 10; ++i) {
        QWheelEvent wheel(inside, t->viewport()->mapToGlobal(inside), QPoint(), QPoint(-120, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t->viewport(), &wheel);
    }
    const int across = t->horizontalScrollBar()->value();
    ASSERT_GT(across, 0);
    // A press and release on a row's first column, well down the list.
    const int firstEnds = t->header()->sectionViewportPosition(0) + t->header()->sectionSize(0);
    ASSERT_GT(firstEnds, 10);
    const QPoint at(std::min(t->viewport()->width(), firstEnds) - 10,
                    t->visualItemRect(t->topLevelItem(5)).center().y());
    const QPoint inList = t->viewport()->mapTo(t, at);
    r.ClickAt(f.lvItems, float(PixelsToTwips(inList.x())), float(PixelsToTwips(inList.y())));
    ASSERT_NE(f.lvItems.SelectedItem(), nullptr);
    EXPECT_EQ(f.lvItems.SelectedItem()->Index(), 6);
    EXPECT_EQ(t->horizontalScrollBar()->value(), across);
    f.lvItems.ListItems().Clear();
    f.row("Brown", "01/02/03", "1", "45");
    EXPECT_EQ(t->horizontalScrollBar()->value(), 0);
}

// A list sorted after it was filled shows its top, and its first row in
// the new order stands for it.
TEST_F(ListViewTest, AListSortedAfterItsFillShowsItsTop) {
    ListView &lv = f.lvItems;
    lv.ListItems().Clear();
    for (int i = 40; i > 0; --i) {
        char name[8];
        snprintf(name, sizeof name, "N%02d", i);
        f.row(name, "01/02/03", "1", std::to_string(i));
    }
    QApplication::processEvents();
    lv.SetSortKey(0);
    lv.SetSorted(true);
    EXPECT_EQ(lv.ListItems()(1).Text(), "N01");
    EXPECT_EQ(lv.CurrentItem()->Text(), "N01");
    EXPECT_EQ(lv.Tree()->verticalScrollBar()->value(), 0);
}

TEST_F(ListViewTest, ALongSortedListFillsInOrder) {
    ListView &lv = f.lvItems;
    lv.ListItems().Clear();
    lv.SetSortKey(2);
    lv.SetSorted(true);
    for (int i = 0; i < 5000; ++i) {
        int k = (i * 7919) % 5000;
        char key[8];
        snprintf(key, sizeof key, "%05d", k);
        ListItem &it = lv.ListItems().Add(-1, "", "row");
        it.SetSubItem(2, key); // the sort key is set after the row is placed
    }
    lv.SetSortKey(2); // re-sorts by the keys now set
    ASSERT_EQ(lv.ListItems().Count(), 5000);
    for (int i = 1; i < 5000; ++i) ASSERT_LE(lv.ListItems()(i).SubItem(2), lv.ListItems()(i + 1).SubItem(2)) << i;
    EXPECT_EQ(lv.Tree()->topLevelItem(4999)->text(2).toStdString(), "04999");
}

TEST_F(ListViewTest, DropHighlightMarksOneRowAndGoesWithIt) {
    ListView &lv = f.lvItems;
    lv.SetDropHighlight(&lv.ListItems()(2));
    EXPECT_EQ(lv.DropHighlight(), &lv.ListItems()(2));
    lv.SetDropHighlight(nullptr);
    EXPECT_EQ(lv.DropHighlight(), nullptr);
    lv.SetDropHighlight(&lv.ListItems()(3));
    lv.ListItems().Remove(3);
    EXPECT_EQ(lv.DropHighlight(), nullptr);
}

// The rows as the widget shows them: each row's cells joined by "|".
std::vector<std::string> Shown(ListView &lv) {
    std::vector<std::string> out;
    QTreeWidget *t = lv.Tree();
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < 3; ++c) row += (c ? "|" : "") + t->topLevelItem(i)->text(c).toStdString();
        out.push_back(row);
    }
    return out;
}

TEST_F(ListViewTest, AFillShowsItsRowsTogetherInOrderWithTheirCells) {
    ListView &lv = f.lvItems;
    lv.ListItems().Clear();
    {
        ListFill fill(lv);
        f.row("Brown", "03/04/01", "5", "21");
        f.row("Avery", "", "7", "22");
        // The items are there at once; the widget gets them when the fill ends.
        EXPECT_EQ(texts(), (std::vector<std::string>{"Brown", "Avery"}));
        EXPECT_EQ(lv.ListItems()(2).SubItem(2), "7");
        EXPECT_TRUE(Shown(lv).empty());
    }
    EXPECT_EQ(Shown(lv), (std::vector<std::string>{"Brown|03/04/01|5", "Avery||7"}));
    QTreeWidgetItem *avery = lv.Tree()->topLevelItem(1);
    EXPECT_EQ(avery->textAlignment(1), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(avery->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));
    r.ChooseRow(lv, 2);
    EXPECT_EQ(f.events, (std::vector<std::string>{"ItemClick:Avery"}));
    EXPECT_EQ(lv.SelectedItem()->Tag(), "22");
}

TEST_F(ListViewTest, WhatNeedsARowOnScreenDuringAFillPlacesTheRowsFirst) {
    ListView &lv = f.lvItems;
    {
        ListFill fill(lv);
        f.row("Baker", "01/01/01", "1", "30");
        lv.ListItems()(4).SetSelected(true);
        EXPECT_EQ(lv.SelectedItem()->Text(), "Baker");
        f.row("Cole", "02/02/02", "2", "31");
        lv.ListItems().Remove(1); // Smith
        f.row("Dunn", "03/03/03", "3", "32");
        lv.ListItems().Add(1, "", "First"); // a place of its own
        EXPECT_NE(lv.HitTest(60, float(lv.RowTop(5) + 30)), nullptr);
    }
    EXPECT_EQ(texts(), (std::vector<std::string>{"First", "adams", "Jones", "Baker", "Cole", "Dunn"}));
    EXPECT_EQ(Shown(lv), (std::vector<std::string>{"First||", "adams|12/31/98|9", "Jones|06/15/00|100",
                                                   "Baker|01/01/01|1", "Cole|02/02/02|2", "Dunn|03/03/03|3"}));
    // A list emptied during a fill shows only what came after.
    {
        ListFill fill(lv);
        f.row("Gone", "", "", "40");
        lv.ListItems().Clear();
        f.row("Kept", "", "", "41");
    }
    EXPECT_EQ(Shown(lv), (std::vector<std::string>{"Kept||"}));
    // A sorted list takes each row at its place, fill or not.
    lv.SetSorted(true);
    {
        ListFill fill(lv);
        lv.ListItems().Add(-1, "", "Zed");
        lv.ListItems().Add(-1, "", "Abel");
    }
    EXPECT_EQ(Shown(lv), (std::vector<std::string>{"Abel||", "Kept||", "Zed||"}));
}

TEST_F(ListViewTest, ARowsLookFollowsItsBoldAndItsColumns) {
    ListView &lv = f.lvItems;
    ListItem &smith = lv.ListItems()(1);
    QTreeWidgetItem *row = lv.Tree()->topLevelItem(0);
    smith.SetBold(true);
    EXPECT_TRUE(row->font(0).bold());
    smith.SetBold(false);
    EXPECT_FALSE(row->font(0).bold());
    EXPECT_EQ(row->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));
    lv.ColumnHeaders()(3).SetAlignment(lvwColumnLeft);
    EXPECT_EQ(row->textAlignment(2) & Qt::AlignRight, 0);
    // A new row takes the columns' look too.
    EXPECT_EQ(f.row("New", "", "4", "50").Text(), "New");
    EXPECT_EQ(lv.Tree()->topLevelItem(3)->textAlignment(1), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

TEST_F(ListViewTest, InsertAtAPosition) {
    f.lvItems.ListItems().Add(1, "", "First");
    f.lvItems.ListItems().Add(3, "", "Third");
    EXPECT_EQ(texts(), (std::vector<std::string>{"First", "Smith", "Third", "adams", "Jones"}));
}

} // namespace
