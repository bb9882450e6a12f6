// List views: sorting by dates, numbers and text with continuation rows,
// copying, list text, and record deletion from a list against the stand-in.
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/listsort.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_lists_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class frmList : public zor::Form {
  public:
    frmList() : Form("frmList") {}
    zor::ListView lvItems{*this, "lvItems"};
    zor::ListView lvOther{*this, "lvOther"};
};

// Rows given as "text^sub1^sub2..." and read back the same way.
void Fill(zor::ListView &lv, int columns, const std::vector<std::string> &rows) {
    // Clears the columns, then adds one header per column, named Col1, Col2 and so on, each 1200
    // wide. All items are cleared too.
    lv.ColumnHeaders().Clear();
    for (int c = 1; c <= columns; ++c) lv.ColumnHeaders().Add(-1, "", "Col" + std::to_string(c), 1200);
    lv.ListItems().Clear();
    int n = 0;
    for (const std::string &row : rows) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            // Splits on '^' and keeps empty pieces: "r2^^d" gives an empty sub-item 1, and a row
            // with no '^' gives a single piece.
            size_t p = row.find('^', start);
            parts.push_back(row.substr(start, p == std::string::npos ? std::string::npos : p - start));
            if (p == std::string::npos) break;
            start = p + 1;
        }
        // The first piece becomes the item text and the rest become sub-items 1, 2 and so on. Tags
        // "t1", "t2" and on follow fill order, so a row can be traced after a sort.
        auto &item = lv.ListItems().Add(-1, "", parts[0]);
        for (size_t i = 1; i < parts.size(); ++i) item.SetSubItem(int(i), parts[i]);
        item.SetTag("t" + std::to_string(++n));
    }
}

std::vector<std::string> Rows(zor::ListView &lv) {
    // Reads back one sub-item for every column after the first. The header count, not the fill,
    // decides how many fields each row has.
    std::vector<std::string> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        auto &item = lv.ListItems()(i);
        std::string row = item.Text();
        for (int c = 2; c <= lv.ColumnHeaders().Count(); ++c) row += "^" + item.SubItem(c - 1);
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> Column(zor::ListView &lv, int column) {
    std::vector<std::string> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i)
        out.push_back(column == 1 ? lv.ListItems()(i).Text() : lv.ListItems()(i).SubItem(column - 1));
    return out;
}

using Strings = std::vector<std::string>;

class SortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Robot::Get().Reset();
        // The clock is fixed so two-digit years resolve to the same century every run; TearDown
        // restores the clock.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 6, 1, 9, 0));
        f.Load();
    }
    void TearDown() override {
        f.Unload();
        rt::ResetClock();
    }
    frmList f;
};

TEST_F(SortTest, DatesSortByYearAndClicksReverse) {
    Fill(f.lvItems, 2, {"a^12/01/1999", "b^3/2/2000", "c^1/15/98", "d^6/1/27"});
    // Both two-digit and four-digit years are sorted as full dates.
    SortListView(f.lvItems, 2);
    // The year 27 lies after 2026's two-digit year: 1927.
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"d", "c", "a", "b"}));
    // Passing the header object acts like a click on column 2; a second click on the same column
    // reverses the order.
    SortListView(f.lvItems, f.lvItems.ColumnHeaders()(2));
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"b", "a", "c", "d"}));
    // A third click sorts ascending again.
    SortListView(f.lvItems, 2);
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"d", "c", "a", "b"}));
}

TEST_F(SortTest, DatesWithTimesAndDashes) {
    // Times after '@' order two entries on the same day, and a date written with dashes sorts with
    // the rest.
    Fill(f.lvItems, 2, {"x^03/15/24@14:30", "y^03/15/24@09:05", "z^01-02-2024"});
    SortListView(f.lvItems, 2);
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"z", "y", "x"}));
}

TEST_F(SortTest, NumbersAndText) {
    struct Case {
        Strings cells;
        Strings sorted;
    };
    // A column sorts by number only when every cell reads as one: adding "abc" makes the whole
    // column text. Empty cells count as 0 and leading numbers count. Text ignores case, a blank
    // cell does not decide, and values past the 64-bit range still sort by size.
    const Case cases[] = {
        {{"10", "9", "100"}, {"9", "10", "100"}},
        {{"10", "9", "100", "abc"}, {"10", "100", "9", "abc"}},
        {{"5", "", "3"}, {"", "3", "5"}},               // empty cells count 0
        {{"5 mg", "12 mg", "2 mg"}, {"2 mg", "5 mg", "12 mg"}}, // leading numbers
        {{"pear", "Apple", "banana"}, {"Apple", "banana", "pear"}},
        {{"20", " ", "3"}, {" ", "3", "20"}},           // a blank does not decide
        {{"40000000000", "7", "99999999999999999999"}, {"7", "40000000000", "99999999999999999999"}},
    };
    for (const Case &c : cases) {
        Strings rows;
        for (const std::string &cell : c.cells) rows.push_back("r^" + cell);
        Fill(f.lvItems, 2, rows);
        SortListView(f.lvItems, 2);
        // The first two cells name the failing case.
        EXPECT_EQ(Column(f.lvItems, 2), c.sorted) << c.cells[0] << "," << c.cells[1];
    }
}

TEST_F(SortTest, ContinuationRowsStayWithTheirParent) {
    // Rows whose text is a blank continue the row above them.
    Fill(f.lvItems, 2, {"B^b1", " ^b1 more", "C^c1", "A^a1", " ^a1 more", " ^a1 last"});
    f.lvItems.ColumnHeaders()(1).SetTag("1");
    SortListView(f.lvItems, 1);
    EXPECT_EQ(Rows(f.lvItems),
              (Strings{"A^a1", " ^a1 more", " ^a1 last", "B^b1", " ^b1 more", "C^c1"}));
    // Tags travel with the rows.
    EXPECT_EQ(f.lvItems.ListItems()(1).Tag(), "t4");
    EXPECT_EQ(f.lvItems.ListItems()(3).Tag(), "t6");
    // The second click reverses whole rows: continuation rows stay behind
    // their parent.
    SortListView(f.lvItems, 1);
    EXPECT_EQ(Rows(f.lvItems),
              (Strings{"C^c1", "B^b1", " ^b1 more", "A^a1", " ^a1 more", " ^a1 last"}));
    // A third click sorts ascending again, with the blocks intact.
    SortListView(f.lvItems, 1);
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"A", " ", " ", "B", " ", "C"}));
}

TEST_F(SortTest, ContinuationRowSortedApartShowsItsParent) {
    Fill(f.lvItems, 2, {"B^b5", " ^a0", "A^a3", " ^a4"});
    // Sorting by column 2 orders continuation rows on their own. A continuation row that lands
    // away from its parent takes the parent's text (B for a0); a4, which still follows A, keeps
    // its blank.
    SortListView(f.lvItems, 2);
    // a0 belongs to B and now stands first; a4 follows its own parent A.
    EXPECT_EQ(Rows(f.lvItems), (Strings{"B^a0", "A^a3", " ^a4", "B^b5"}));
}

TEST_F(SortTest, SmallListsAndEqualKeys) {
    Fill(f.lvItems, 2, {"only^1"});
    // One row and an empty list both come through unchanged.
    SortListView(f.lvItems, 2);
    EXPECT_EQ(Rows(f.lvItems), (Strings{"only^1"}));
    Fill(f.lvItems, 2, {});
    SortListView(f.lvItems, 1);
    EXPECT_EQ(f.lvItems.ListItems().Count(), 0);
    // All keys equal: each click reverses.
    Fill(f.lvItems, 2, {"a^x", "b^x", "c^x"});
    // With all keys equal, every click simply reverses, so the first click already inverts fill
    // order.
    SortListView(f.lvItems, 2);
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"c", "b", "a"}));
    SortListView(f.lvItems, 2);
    EXPECT_EQ(Column(f.lvItems, 1), (Strings{"a", "b", "c"}));
}

TEST_F(SortTest, CopyingHeadersAndRows) {
    Fill(f.lvItems, 3, {"r1^a^b", "r2^c^d"});
    f.lvItems.ColumnHeaders()(2).SetAlignment(zor::lvwColumnRight);
    f.lvItems.ColumnHeaders()(3).SetWidth(0);
    // lvOther starts with a row of its own, which the copy must replace.
    Fill(f.lvOther, 1, {"old"});
    CopyListItems(f.lvItems, f.lvOther); // as many sub-items as the source has columns
    // Row tags travel with the copied rows.
    EXPECT_EQ(f.lvOther.ListItems()(2).SubItem(2), "d");
    EXPECT_EQ(f.lvOther.ListItems()(2).Tag(), "t2");
    // Alignment and width are copied with the header text, including a zero width.
    CopyColumnHeaders(f.lvItems, f.lvOther);
    ASSERT_EQ(f.lvOther.ColumnHeaders().Count(), 3);
    EXPECT_EQ(f.lvOther.ColumnHeaders()(2).Text(), "Col2");
    EXPECT_EQ(f.lvOther.ColumnHeaders()(2).Alignment(), zor::lvwColumnRight);
    EXPECT_EQ(f.lvOther.ColumnHeaders()(3).Width(), 0);
    EXPECT_EQ(Rows(f.lvOther), (Strings{"r1^a^b", "r2^c^d"}));
}

TEST_F(SortTest, FullRowSelectByHandle) {
    EXPECT_FALSE(f.lvItems.FullRowSelect());
    // SetFullRowSelect is given only the window handle, not the control.
    SetFullRowSelect(f.lvItems.hWnd());
    EXPECT_TRUE(f.lvItems.FullRowSelect());
}

TEST(SortArrayByDate, OrdersAndCarriesPositions) {
    Strings dates{"3/1/2005", "not a date", "1/1/2005", "2/1/2005"};
    std::vector<int32_t> positions{1, 2, 3, 4};
    // The positions array is permuted in step with the dates. A value that is not a date sorts
    // first ascending and last descending.
    SortArrayByDate(dates, positions, false);
    EXPECT_EQ(dates, (Strings{"not a date", "1/1/2005", "2/1/2005", "3/1/2005"}));
    EXPECT_EQ(positions, (std::vector<int32_t>{2, 3, 4, 1}));
    SortArrayByDate(dates, positions, true);
    EXPECT_EQ(dates, (Strings{"3/1/2005", "2/1/2005", "1/1/2005", "not a date"}));
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 4, 3, 2}));
    // A single entry leaves its position untouched.
    Strings one{"5/5/2005"};
    std::vector<int32_t> p1{7};
    SortArrayByDate(one, p1, true);
    EXPECT_EQ(p1, (std::vector<int32_t>{7}));
}

TEST(ListText, RowsToTextAndBack) {
    Robot::Get().Reset();
    frmList f;
    f.Load();
    Fill(f.lvItems, 3, {"r1^a^b", "r2^^d"});
    // Fields are joined with '^' and rows with one separator character. The empty sub-item
    // survives, so the text reads back to the same rows.
    const std::string text = ListItemsToText(f.lvItems);
    EXPECT_EQ(text, "r1^a^b\x1er2^^d");
    Fill(f.lvOther, 3, {});
    TextToListItems(f.lvOther, text);
    EXPECT_EQ(Rows(f.lvOther), (Strings{"r1^a^b", "r2^^d"}));
    // Empty text gives an empty list, and an empty list gives empty text.
    TextToListItems(f.lvOther, "");
    EXPECT_EQ(f.lvOther.ListItems().Count(), 0);
    EXPECT_EQ(ListItemsToText(f.lvOther), "");
    f.Unload();
}

TEST(SmallRoutines, InArrayAndNewEntries) {
    const Strings entries{"12^SMITH", "7^JONES", "BROWN"};
    // The last argument picks the '^' piece to compare; 2 is the second piece, and the match is
    // case-sensitive.
    EXPECT_TRUE(InArray(entries, "JONES", "^", 2));
    EXPECT_FALSE(InArray(entries, "jones", "^", 2));
    // Piece 0 compares the whole entry, so "JONES" alone does not match.
    EXPECT_FALSE(InArray(entries, "JONES", "^", 0));
    EXPECT_TRUE(InArray(entries, "7^JONES", "^", 0));
    // An entry with no '^' has the whole text as piece 1.
    EXPECT_TRUE(InArray(entries, "BROWN", "^", 1));

    int16_t counter = 0;
    // Each call advances the counter and returns "+n", with "parent," in front when a parent is
    // given.
    EXPECT_EQ(NewEntryIENS(counter, ""), "+1");
    EXPECT_EQ(counter, 1);
    counter = 0;
    EXPECT_EQ(NewEntryIENS(counter, "17"), "17,+1");
    EXPECT_EQ(NewEntryIENS(counter, "17"), "17,+2");
    // At INT16_MAX the call returns an empty string and leaves the counter as it is, instead of
    // wrapping.
    counter = INT16_MAX;
    EXPECT_EQ(NewEntryIENS(counter, "17"), "");
    EXPECT_EQ(counter, INT16_MAX);
}

// ---- deletion against the stand-in ---------------------------------------

class DeleteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        zor::App::SetTitle("Zorvane");
        // The test procedure records piece 2 of each request, refuses "999" with an error, and
        // answers one count for anything else.
        env.Server().registerProcedure("ZOR TEST DELETE", [](varnix::Session &s, const varnix::Request &r) {
            s.server.record("deleted", r.piece(2));
            if (r.piece(2) == "999") return varnix::ErrorReply("Record is locked");
            return varnix::CountedReply({"1"});
        });
        // The app title is set first so the confirmation caption can be checked. gsLastError is
        // cleared so each test sees only its own error.
        f.Load();
        gsLastError.clear();
    }
    void TearDown() override {
        f.Unload();
        Robot::Get().CheckAllUsed();
    }
    // True while the server's ZORCD global still holds data for this entry.
    bool CaseDateStored(const std::string &ien) { return env.Server().globals().data("ZORCD", {ien}) != 0; }
    // The test procedure's deletion, and the file it would be looked for
    // in after a lost answer.
    static constexpr const char *kPart = "the deletion of the record";
    static constexpr const char *kDeletesFrom = "ZOR TEST CASE DATES";

    testenv::TestEnv env;
    frmList f;
};

TEST_F(DeleteTest, ThroughAProcedureAfterConfirmation) {
    // Column 2 names sub-item 2, where the entry number sits: the first row sends "41".
    Fill(f.lvItems, 3, {"01/02/05^x^41", "02/03/05^y^42"});
    f.lvItems.ListItems()(1).SetSelected(true);
    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
    EXPECT_TRUE(DeleteRecord("ZOR TEST DELETE", f.lvItems, 2, true, false, nullptr, kPart, kDeletesFrom));
    EXPECT_EQ(env.Server().recorded("deleted"), (Strings{"41"}));
    // gsWorkIEN keeps the entry number that was deleted.
    EXPECT_EQ(gsWorkIEN, "41");
    EXPECT_EQ(Rows(f.lvItems), (Strings{"02/03/05^y^42"}));
    // The confirmation uses the app title as its caption, with Yes/No buttons, Yes as the default,
    // and no icon.
    const auto &box = Robot::Get().MessageBoxes().back();
    EXPECT_EQ(box.Caption, "Zorvane");
    EXPECT_EQ(box.Buttons, zor::vbYesNo);
    EXPECT_EQ(box.DefaultAnswer, zor::vbYes);
    EXPECT_EQ(box.Icon, 0);
}

TEST_F(DeleteTest, NothingHappensWithoutSelectionOrOnNo) {
    Fill(f.lvItems, 3, {"a^x^41"});
    f.lvItems.ClearSelection();
    // With no row selected, the call returns false without asking anything.
    EXPECT_FALSE(DeleteRecord("ZOR TEST DELETE", f.lvItems, 2, true, false, nullptr, kPart, kDeletesFrom));
    f.lvItems.ListItems()(1).SetSelected(true);
    Robot::Get().ExpectMsgBox("Are you sure", zor::vbNo);
    // Answering No sends nothing and keeps the row.
    EXPECT_FALSE(DeleteRecord("ZOR TEST DELETE", f.lvItems, 2, true, false, nullptr, kPart, kDeletesFrom));
    EXPECT_TRUE(env.Server().recorded("deleted").empty());
    EXPECT_EQ(f.lvItems.ListItems().Count(), 1);
}

// The question names the record chosen as its row shows it; a row with a
// blank text continues the row above it, whose date stands for it.
TEST_F(DeleteTest, TheQuestionNamesTheRowChosen) {
    const std::string question = "Are you sure you want to delete this record?";
    struct Case {
        int row;
        std::string asked;
    };
    // The last argument picks columns 0 and 1 for the question. Row 1 reads "01/02/05: x". Row 2
    // has a blank text, so it borrows the date above: "01/02/05: y". Row 3 has an empty column 1,
    // so nothing follows the date.
    for (const Case &c : {Case{1, question + "\r\n\r\nThe record of 01/02/05: x"},
                          Case{2, question + "\r\n\r\nThe record of 01/02/05: y"},
                          Case{3, question + "\r\n\r\nThe record of 02/03/05"}}) {
        Fill(f.lvItems, 3, {"01/02/05^x^41", " ^y^42", "02/03/05^^43"});
        f.lvItems.ListItems()(c.row).SetSelected(true);
        Robot::Get().ExpectMsgBox(question, zor::vbNo);
        EXPECT_FALSE(DeleteRecord("ZOR TEST DELETE", f.lvItems, 2, true, false, nullptr, kPart,
                                  kDeletesFrom, "", {0, 1}));
        EXPECT_EQ(Robot::Get().MessageBoxes().back().Text, c.asked);
    }
    EXPECT_TRUE(env.Server().recorded("deleted").empty());
}

TEST_F(DeleteTest, RefusedByTheProcedureKeepsTheRow) {
    Fill(f.lvItems, 3, {"a^x^999"});
    f.lvItems.ListItems()(1).SetSelected(true);
    Robot::Get().ExpectMsgBox("Record is locked");
    // The procedure refuses "999": its error is shown and kept in gsLastError, and the row stays.
    EXPECT_FALSE(DeleteRecord("ZOR TEST DELETE", f.lvItems, 2, true, true, nullptr, kPart, kDeletesFrom));
    EXPECT_EQ(gsLastError, "Record is locked");
    EXPECT_EQ(f.lvItems.ListItems().Count(), 1);
}

TEST_F(DeleteTest, ThroughARecordSetWithTheRowText) {
    Fill(f.lvItems, 2, {"1^OPEN", "2^CLOSED", " ^more on 2", "3^OPEN"});
    f.lvItems.ListItems()(2).SetSelected(true);
    ASSERT_TRUE(CaseDateStored("2"));
    // Column 0 is the item text, so the selected row sends entry "2". The name given is a file,
    // not a procedure, and no question or box appears.
    EXPECT_TRUE(DeleteRecord("ZOR TEST CASE DATES", f.lvItems, 0, false, true));
    EXPECT_FALSE(CaseDateStored("2"));
    EXPECT_TRUE(CaseDateStored("1"));
    // The continuation row keeps the deleted row's heading.
    EXPECT_EQ(Rows(f.lvItems), (Strings{"1^OPEN", "2^more on 2", "3^OPEN"}));
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DeleteTest, RecordThatCannotBeReadKeepsTheRow) {
    Fill(f.lvItems, 2, {"77^GONE"});
    f.lvItems.ListItems()(1).SetSelected(true);
    // Entry 77 has no stored data, so the box says the file is not open and the row stays.
    Robot::Get().ExpectMsgBox("ZOR TEST CASE DATES is not open!");
    EXPECT_FALSE(DeleteRecord("ZOR TEST CASE DATES", f.lvItems, 0, false, true));
    EXPECT_EQ(f.lvItems.ListItems().Count(), 1);
    EXPECT_NE(gsLastError, "");
}

TEST_F(DeleteTest, RefusedByTheServerKeepsTheRowAndSaysSo) {
    Fill(f.lvItems, 2, {"3^OPEN"});
    f.lvItems.ListItems()(1).SetSelected(true);
    // Replacing the filer procedure makes the server refuse the update.
    env.Server().registerProcedure("WEX FILER", [](varnix::Session &, const varnix::Request &) {
        return varnix::ErrorReply("Entry is in use");
    });
    // The message is the file name, "File Update failed! - ", and then the server's error text.
    const std::string message = "ZOR TEST CASE DATES File Update failed! - Entry is in use";
    Robot::Get().ExpectMsgBox(message);
    EXPECT_FALSE(DeleteRecord("ZOR TEST CASE DATES", f.lvItems, 0, false, true));
    EXPECT_EQ(gsLastError, message);
    EXPECT_EQ(Rows(f.lvItems), (Strings{"3^OPEN"}));
    // After the refusal, the stored data is still there.
    EXPECT_TRUE(CaseDateStored("3"));
}

} // namespace common_lists_test_cases
