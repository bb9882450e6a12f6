// The field-spec engine: field lists, sizing and clearing the arrays, values
// read from and written to a plan file of the stand-in (single fields, a
// pointer, a word-processing text and a multiple with a pointer), and rows
// of a real list view.
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/testing/robot.h"
#include "vantor/imfile.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/globals.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_fieldspec_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// 1 date, 2 program (codes), 3 problem, 4 therapist (pointer), 5 Axis I
// (text), 6 a field only defined, 7 review date, 8 reviewer (pointer),
// 9 progress.
const std::string kSpec =
    "DATE ESTABLISHED,.01\\PROGRAM,.02\\PROBLEM,.03\\THERAPIST,.04,P\\AXISI,6!.01,W\\"
    "KEPT,.05,X\\REVIEW DATE,41!.01\\REVIEWER,41!.02,P\\PROGRESS,41!.03";
// Index lists name spec entries by their 1-based position in kSpec: entries 1 to 6 for the plan
// record itself and entries 7 to 9 for a review.
const std::string kPlanFields = "1,2,3,4,5,6";
const std::string kReviewFields = "7,8,9";

// A field list of `n` plain entries, "P" where listed.
std::string PlainSpec(int n, std::vector<int> pointers = {}) {
    // Worked example: PlainSpec(3, {3}) builds "F1,1\F2,2\F3,3,P", with each label numbered and
    // each path equal to its index.
    std::string spec;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) spec += "\\";
        spec += "F" + std::to_string(i) + "," + std::to_string(i);
        if (std::find(pointers.begin(), pointers.end(), i) != pointers.end()) spec += ",P";
    }
    return spec;
}

// Arrays 1..n filled with "<prefix><i>".
SpecArray Filled(int n, const std::string &prefix) {
    // Element 0 is left empty so that element i lines up with entry i. Filled(2, "v") gives {"",
    // "v1", "v2"}.
    SpecArray a(size_t(n) + 1);
    for (int i = 1; i <= n; ++i)
        a[size_t(i)] = prefix + std::to_string(i);
    return a;
}

// SplitFieldSpec replaces the whole array with an empty element 0 followed by one element per
// backslash piece. n separators therefore give n+1 entries, and none of the five "old" elements
// survive.
TEST(FieldSpecText, EntriesAreTheBackslashPiecesUnchanged) {
    struct Case {
        const char *spec;
        std::vector<std::string> entries;
    } const cases[] = {
        {"a,.01\\b,.02,P", {"a,.01", "b,.02,P"}},
        {"a\\b\\", {"a", "b", ""}}, // a separator, not a terminator
        {"", {""}},
        {"\\", {"", ""}},
        {"Axis 4 Narrative,F9002012.9:9!.01~\"0\":.02",
         {"Axis 4 Narrative,F9002012.9:9!.01~\"0\":.02"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        SpecArray entries = {"old", "old", "old", "old", "old"};
        SplitFieldSpec(c.spec, entries);
        // The size check also proves that the earlier contents are gone, because every case ends
        // with a size other than five.
        ASSERT_EQ(entries.size(), c.entries.size() + 1);
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(entries[i + 1], c.entries[i]);
    }
}

TEST(FieldSpecClear, AnEmptyIndexListSizesTheArraysAndAListEmptiesOnlyItsEntries) {
    SpecArray entries, values, externals;

    // Without pointers only the values are sized; the externals stay as they were.
    SplitFieldSpec(PlainSpec(3), entries);
    // With an empty list, ClearSpecValues resizes the values to one more element than there are
    // entries, all empty.
    ClearSpecValues(values, externals, entries, "");
    EXPECT_EQ(values, SpecArray(4));
    EXPECT_TRUE(externals.empty());
    // The externals array is left as it was, size and contents, when no entry carries the P flag.
    externals = {"", "kept"};
    values = Filled(3, "v");
    ClearSpecValues(values, externals, entries, "");
    EXPECT_EQ(values, SpecArray(4));
    EXPECT_EQ(externals, (SpecArray{"", "kept"}));

    // A pointer anywhere sizes the externals too.
    SplitFieldSpec(PlainSpec(3, {3}), entries);
    externals.clear();
    ClearSpecValues(values, externals, entries, "");
    // One P entry is enough for the externals to be sized like the values.
    EXPECT_EQ(externals, SpecArray(4));

    // "24,25" empties those values, and the external text of the pointer 25.
    SplitFieldSpec(PlainSpec(26, {20, 25}), entries);
    values = Filled(26, "v");
    externals = Filled(26, "x");
    // A blank after the comma is accepted. Only entry 25 has its external text cleared, because it
    // is listed and is a pointer; pointer 20 is not listed and keeps its text.
    ClearSpecValues(values, externals, entries, "24, 25");
    for (int i = 1; i <= 26; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[size_t(i)], i == 24 || i == 25 ? "" : "v" + std::to_string(i));
        EXPECT_EQ(externals[size_t(i)], i == 25 ? "" : "x" + std::to_string(i));
    }

    // A list naming what is not there changes nothing at all.
    for (const char *bad : {"3,27", "0", "1,,2", "a", "-1", "2.5"}) {
        SCOPED_TRACE(bad);
        SpecArray v = Filled(26, "v"), x = Filled(26, "x");
        ClearSpecValues(v, x, entries, bad);
        EXPECT_EQ(v, Filled(26, "v"));
        EXPECT_EQ(x, Filled(26, "x"));
    }
    // Nor does a pointer whose externals were never sized.
    SpecArray v = Filled(26, "v"), none;
    // The list is valid, but entry 25 is a pointer and its externals array is empty, so nothing is
    // cleared at all, not even value 1.
    ClearSpecValues(v, none, entries, "1,25");
    EXPECT_EQ(v, Filled(26, "v"));
    EXPECT_TRUE(none.empty());
}

// A report-style list with three visible columns and two zero-width ones. SpecValuesToList writes
// the row tag into the first hidden column and the mark into the second.
class frmReviews : public zor::Form {
public:
    frmReviews() : Form("frmReviews") {
        lvReviews.SetView(zor::lvwReport);
        auto &h = lvReviews.ColumnHeaders();
        for (const char *c : {"Date", "Reviewer", "Progress"})
            h.Add(-1, "", c, 1200);
        h.Add(-1, "", "IENS", 0);
        h.Add(-1, "", "Mark", 0);
    }
    zor::ListView lvReviews{*this, "lvReviews"};
};

// Rows are compared as whole records, so a failing check prints the item text and its subitems
// joined by "|".
struct Row {
    std::string text;
    std::vector<std::string> subItems;
    bool operator==(const Row &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Row &r) {
    os << r.text;
    for (auto &s : r.subItems)
        os << "|" << s;
    return os;
}

// List items and their subitems are both numbered from 1. Rows(lv, 0) returns only the item texts.
std::vector<Row> Rows(zor::ListView &lv, int subItems) {
    std::vector<Row> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        Row r{lv.ListItems()(i).Text(), {}};
        for (int s = 1; s <= subItems; ++s)
            r.subItems.push_back(lv.ListItems()(i).SubItem(s));
        out.push_back(r);
    }
    return out;
}

class FieldSpecListTest : public ::testing::Test {
protected:
    // Every test starts with 27-element arrays: values v1..v26 and externals x1..x26, with element
    // 0 empty.
    void SetUp() override {
        Robot::Get().Reset();
        values = Filled(26, "v");
        externals = Filled(26, "x");
    }
    void TearDown() override { Robot::Get().CheckAllUsed(); }
    frmReviews f;
    zor::ListView &lv = f.lvReviews;
    SpecArray values, externals;
};

TEST_F(FieldSpecListTest, RowsAreAppendedOrRewrittenWithTheirTagAndMark) {
    int32_t row = 0;
    for (int i = 1; i <= 4; ++i) {
        // Row 0 asks SpecValuesToList to append a new item, and the function sets row to that
        // item's position.
        row = 0;
        values[1] = "d" + std::to_string(i);
        // Each column number indexes the entry list "1,2,3", and "-E" means the entry's external
        // text. Row 2 therefore becomes "d2", x2, v3, then the tag "1,2" and an empty mark.
        SpecValuesToList(lv, values, externals, "1,2,3", "1,2-E,3", "1," + std::to_string(i), row,
                         "");
        EXPECT_EQ(row, i) << "an added row hands back its position";
    }
    EXPECT_EQ(Rows(lv, 4)[1], (Row{"d2", {"x2", "v3", "1,2", ""}}));

    // Row 3 rewritten; the others stay.
    values[1] = "new";
    row = 3;
    // A nonzero row is rewritten in place, with columns reordered to value 1, value 3, external 2.
    // The tag subitem keeps "1,3", which row 3 got in the loop above.
    SpecValuesToList(lv, values, externals, "1,2,3", "1,3,2-E", "", row, "E");
    EXPECT_EQ(row, 3);
    const std::vector<Row> rows = Rows(lv, 4);
    EXPECT_EQ(rows[2], (Row{"new", {"v3", "x2", "1,3", "E"}})) << "an empty tag leaves the tag";
    EXPECT_EQ(rows[1], (Row{"d2", {"x2", "v3", "1,2", ""}}));
    EXPECT_EQ(rows[3], (Row{"d4", {"x2", "v3", "1,4", ""}}));

    // A blank tag empties it; the mark is always written, empty or not.
    SpecValuesToList(lv, values, externals, "1,2,3", "1,2-E,3", " ", row, "");
    EXPECT_EQ(Rows(lv, 4)[2], (Row{"new", {"x2", "v3", "", ""}}));

    // Column list "1,2" over entries "15,26": value 15, value 26, tag, mark.
    row = 0;
    // The column numbers index the entry list, not the arrays: column 1 is entry 15 and column 2
    // is entry 26. The appended item is the fifth row.
    SpecValuesToList(lv, values, externals, "15,26", "1,2", "7,1", row, "A");
    EXPECT_EQ(row, 5);
    EXPECT_EQ(Rows(lv, 3)[4], (Row{"v15", {"v26", "7,1", "A"}}));
}

TEST_F(FieldSpecListTest, ARowReadBackGivesTheSameValuesTagAndMark) {
    struct Case {
        const char *entries, *columns, *tag, *mark;
    } const cases[] = {
        {"19,20,21,22,23", "1,3-E,4-E,5,2", "5,+1", "A"},
        {"15,26", "1,2", "7,2", ""},
        {"4,4", "1-E,2", "1,9", "D"}, // one entry shown twice
        {"3", "1-X", "2", "E"},       // another suffix shows the value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        values = Filled(26, "v");
        externals = Filled(26, "x");
        int32_t row = 0;
        // Each case appends its row. ListToSpecValues then reads that row back into fresh arrays
        // and sets the tag and mark. Only the elements that were filled are compared, because the
        // read fills just the entries its columns name.
        SpecValuesToList(lv, values, externals, c.entries, c.columns, c.tag, row, c.mark);
        SpecArray v2(27), x2(27);
        std::string tag = "?", mark = "?";
        ListToSpecValues(lv, v2, x2, c.entries, c.columns, tag, row, mark);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(mark, c.mark);
        for (int i = 1; i <= 26; ++i) {
            if (!v2[size_t(i)].empty()) {
                EXPECT_EQ(v2[size_t(i)], values[size_t(i)]) << i;
            }
            if (!x2[size_t(i)].empty()) {
                EXPECT_EQ(x2[size_t(i)], externals[size_t(i)]) << i;
            }
        }
    }
    // The first case's row is still item 1. Its text is column 1, entry 19, which gives v19; its
    // first subitem is "3-E", the external text of entry 21, which gives x21.
    EXPECT_EQ(Rows(lv, 0).front().text, "v19");
    EXPECT_EQ(lv.ListItems()(1).SubItem(1), "x21");
}

TEST_F(FieldSpecListTest, WhatIsNotThereLeavesTheListAndTheArraysAsTheyWere) {
    int32_t row = 0;
    // The single row written here is the reference that every refused case below must leave
    // untouched.
    SpecValuesToList(lv, values, externals, "1,2", "1,2", "t", row, "m");
    ASSERT_EQ(row, 1);
    const std::vector<Row> before = Rows(lv, 3);
    SpecArray noExternals;
    struct Case {
        const char *why, *entries, *columns;
        int32_t row;
        bool withExternals;
    } const cases[] = {
        {"an entry beyond the arrays", "1,27", "1,2", 0, true},
        {"a column beyond the entry list", "1,2", "1,3", 0, true},
        {"a column naming nothing", "1,2", "1,", 0, true},
        {"no entry list", "", "1", 0, true},
        {"a row that does not exist", "1,2", "1,2", 2, true},
        {"an external text without the externals", "1,2", "1,2-E", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        int32_t r = c.row;
        // A refused write must also leave row at its input value, so 0 does not turn into a new
        // position.
        SpecValuesToList(lv, values, c.withExternals ? externals : noExternals, c.entries,
                         c.columns, "T", r, "M");
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(Rows(lv, 3), before);
        SpecArray v = values, x = c.withExternals ? externals : noExternals;
        std::string tag = "kept", mark = "kept";
        // Row 0 cannot be read back, so those cases read row 1 instead. In every case the arrays,
        // tag and mark must stay as they were.
        ListToSpecValues(lv, v, x, c.entries, c.columns, tag, c.row == 0 ? 1 : c.row, mark);
        EXPECT_EQ(v, values);
        EXPECT_EQ(tag, "kept");
        EXPECT_EQ(mark, "kept");
    }
}

class FieldSpecServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        // A failed environment stops the test here with the environment's error, before any record
        // is opened.
        ASSERT_TRUE(env.Ok()) << env.Error();
        SplitFieldSpec(kSpec, entries);
        // The spec is split and the arrays are sized once per test, so every helper below works on
        // the nine kSpec entries.
        ClearSpecValues(values, externals, entries, "");
    }
    void TearDown() override { Robot::Get().CheckAllUsed(); }

    // Creates a record object on "ZOR TEST PLAN" and defines each spec entry as a field under its
    // label. The later lookups and writes rely on those definitions.
    std::shared_ptr<vantor::IMFile> NewFile() {
        std::shared_ptr<zor::com::Object> object;
        goServer->CreateFileObject(object);
        auto file = zor::com::QueryInterface<vantor::IMFile>(object);
        file->put_File("ZOR TEST PLAN");
        DefineSpecFields(*file, entries);
        return file;
    }
    // The plan record set opened on one plan (or on none, to add one).
    std::shared_ptr<vantor::IMFile> OpenPlan(const std::string &ien) {
        auto file = NewFile();
        if (ien.empty())
            file->put_XRef("NONE");
        else
            file->put_IEN(ien);
        int16_t ok = 0;
        // OpenFile reports success through ok. The check does not stop the test, so the object is
        // returned even when the open failed.
        file->OpenFile(ok);
        EXPECT_TRUE(ok);
        return file;
    }
    // Returns the server's last error after Update. It is empty when the update succeeded, and the
    // tests assert either empty or not empty.
    std::string Update(vantor::IMFile &file) {
        file.Update();
        std::string error;
        file.get_LastError(error);
        return error;
    }
    // The review entries' IENS of the current record.
    std::vector<std::string> ReviewIENS(vantor::IMFile &file) {
        // CreateFieldSet on the review date's label sets n to the number of reviews. Each review's
        // IENS is then read by its 1-based position.
        int32_t n = 0;
        file.CreateFieldSet("REVIEW DATE", n);
        std::vector<std::string> out;
        for (int32_t i = 1; i <= n; ++i) {
            std::string iens;
            file.get_FieldSetIENs(i, iens);
            out.push_back(iens);
        }
        return out;
    }
    // Reads a node of the ZORTP global straight from the server, to see what Update stored without
    // going through a record object.
    std::string Global(std::vector<std::string> subs) {
        return env.Server().globals().get("ZORTP", subs);
    }

    testenv::TestEnv env{[] {
        testenv::Options o;
        o.fixture = "tests/fieldspec";
        return o;
    }()};
    SpecArray entries, values, externals;
};

TEST_F(FieldSpecServerTest, FieldsAreDefinedUnderTheirLabelsWhateverTheirFlag) {
    auto file = NewFile();
    for (auto [label, path] :
         std::vector<std::pair<std::string, std::string>>{{"DATE ESTABLISHED", ".01"},
                                                          {"THERAPIST", ".04"},
                                                          {"AXISI", "6!.01"},
                                                          {"KEPT", ".05"},
                                                          {"REVIEWER", "41!.02"}}) {
        std::string defined;
        // The stored path comes back the same whether the entry had the P, W or X flag or no flag.
        file->get_Field(label, defined);
        EXPECT_EQ(defined, path) << label;
    }
    // A trailing separator adds an empty entry, defined as an empty label.
    SpecArray trailing;
    SplitFieldSpec(kSpec + "\\", trailing);
    // Nine entries, one empty piece after the trailing separator, and element 0 make 11 elements.
    ASSERT_EQ(trailing.size(), 11u);
    EXPECT_EQ(trailing[10], "");
    auto other = NewFile();
    DefineSpecFields(*other, trailing);
    other->put_IEN("1");
    int16_t ok = 0;
    other->OpenFile(ok);
    // The record still opens even though an entry with an empty label was defined.
    EXPECT_TRUE(ok);
}

TEST_F(FieldSpecServerTest, ReadingFillsValuesAndPointerTextsByFlag) {
    // Entry 6 carries the X flag. Reading leaves both of its slots as they were, even though
    // kPlanFields lists it.
    externals[6] = "untouched";
    values[6] = "untouched";
    auto file = OpenPlan("1");
    ReadSpecValues(*file, values, externals, entries, kPlanFields);
    // Pointer entry 4 reads as the entry number "1" in the values and as its name in the
    // externals. The W text comes back with CRLF between its lines.
    EXPECT_EQ(values, (SpecArray{"", "3050102", "M", "DEPRESSION", "1", "first line\r\nsecond line",
                                 "untouched", "", "", ""}));
    EXPECT_EQ(externals,
              (SpecArray{"", "", "", "", "THERAPIST,TESS", "", "untouched", "", "", ""}));

    // Each review into the arrays, then into a row of the list.
    frmReviews f;
    const std::vector<std::string> reviews = ReviewIENS(*file);
    ASSERT_EQ(reviews, (std::vector<std::string>{"1,1", "1,2"}));
    for (const std::string &iens : reviews) {
        ReadSpecValuesAt(*file, values, externals, entries, kReviewFields, iens);
        int32_t row = 0;
        // Each review becomes one row: value 7, the external name of pointer 8, then value 9, with
        // the review's IENS as the tag.
        SpecValuesToList(f.lvReviews, values, externals, kReviewFields, "1,2-E,3", iens, row, "");
    }
    EXPECT_EQ(Rows(f.lvReviews, 4),
              (std::vector<Row>{{"3050301", {"PHYSICIAN,PHIL", "BETTER", "1,1", ""}},
                                {"3050601", {"COUNSELOR,CLEO", "STEADY", "1,2", ""}}}));
    // After the loop the arrays hold the last review read, so value 8 is that reviewer's entry
    // number.
    EXPECT_EQ(values[8], "3") << "the pointer's entry number";

    // An index list naming an entry beyond the list reads nothing.
    SpecArray before = values;
    // Entry 10 is past the nine entries, so the whole list is refused and not even entry 1 is read
    // again.
    ReadSpecValues(*file, values, externals, entries, "1,10");
    EXPECT_EQ(values, before);
}

TEST_F(FieldSpecServerTest, ARecordAndTwoReviewsRoundTripThroughTheServer) {
    values = {"", "3060315", "S", "ANXIETY", "2", "one\r\ntwo\r\nthree", "", "", "", ""};
    auto file = OpenPlan("");
    file->AddNew();
    // WriteSpecValues takes the record's IENS as its last argument. Here it is "+1" for the record
    // being added, where the other tests give "1".
    WriteSpecValues(*file, values, entries, kPlanFields, "+1");

    // Two reviews typed into the list, then written from its rows.
    frmReviews f;
    const SpecArray reviews[] = {{"", "", "", "", "", "", "", "3060401", "1", "FIRST"},
                                 {"", "", "", "", "", "", "", "3060501", "3", "SECOND"}};
    for (int i = 0; i < 2; ++i) {
        SpecArray v = reviews[i], x(10);
        int32_t row = 0;
        // The tags "+1,+2" and "+1,+3" later become the IENS that each review is written at. x is
        // empty because no column uses "-E".
        SpecValuesToList(f.lvReviews, v, x, kReviewFields, "1,2,3", "+1,+" + std::to_string(i + 2),
                         row, "A");
    }
    for (int32_t row = 1; row <= 2; ++row) {
        std::string iens, mark;
        // Reading a row back sets iens from the row's tag and refills values 7 to 9 before each
        // write.
        ListToSpecValues(f.lvReviews, values, externals, kReviewFields, "1,2,3", iens, row, mark);
        EXPECT_EQ(mark, "A");
        WriteSpecValuesAt(*file, values, entries, kReviewFields, iens);
    }
    ASSERT_EQ(Update(*file), "");
    std::string ien;
    file->get_Value("IEN", "0", ien);
    ASSERT_FALSE(ien.empty());
    // The record's 0 node holds entries 1 to 4 joined by "^".
    EXPECT_EQ(Global({ien, "0"}), "3060315^S^ANXIETY^2");
    EXPECT_EQ(Global({ien, "6", "3", "0"}), "three");

    // Read back into fresh arrays.
    SpecArray v, x;
    ClearSpecValues(v, x, entries, "");
    auto again = OpenPlan(ien);
    ReadSpecValues(*again, v, x, entries, kPlanFields);
    EXPECT_EQ(
        v, (SpecArray{"", "3060315", "S", "ANXIETY", "2", "one\r\ntwo\r\nthree", "", "", "", ""}));
    EXPECT_EQ(x[4], "PHYSICIAN,PHIL");
    const std::vector<std::string> stored = ReviewIENS(*again);
    ASSERT_EQ(stored.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ReadSpecValuesAt(*again, v, x, entries, kReviewFields, stored[i]);
        EXPECT_EQ(v[7], reviews[i][7]);
        EXPECT_EQ(v[8], reviews[i][8]);
        EXPECT_EQ(v[9], reviews[i][9]);
    }
    // After the loop the externals hold the second review's reviewer, whose entry number is "3".
    EXPECT_EQ(x[8], "COUNSELOR,CLEO");
}

TEST_F(FieldSpecServerTest, AnEmptyValueIsDeletedThroughTheRecordButWrittenEmptyAtAnEntry) {
    auto file = OpenPlan("1");
    ReadSpecValues(*file, values, externals, entries, kPlanFields);

    // The record's own problem emptied: "@" deletes it; the other flag is never written.
    values[3].clear();
    values[6] = "NOT WRITTEN";
    file->Edit();
    WriteSpecValues(*file, values, entries, "3,6", "1");
    ASSERT_EQ(Update(*file), "");
    // The problem piece is now empty and the fifth piece, which is not in the spec, is kept. Entry
    // 6's text is not written anywhere.
    EXPECT_EQ(Global({"1", "0"}), "3050102^M^^1^KEEP ME");

    // At an entry the empty value goes as it is: an entry's .01 cannot be
    // emptied that way, while "@" would have removed the review.
    file = OpenPlan("1");
    ReadSpecValuesAt(*file, values, externals, entries, kReviewFields, "1,1");
    values[7].clear();
    file->Edit();
    WriteSpecValuesAt(*file, values, entries, "7", "1,1");
    // The update must fail, and the node still shows the review's date.
    EXPECT_NE(Update(*file), "");
    EXPECT_EQ(Global({"1", "41", "1", "0"}), "3050301^2^BETTER");

    file = OpenPlan("1");
    values[9].clear();
    file->Edit();
    WriteSpecValuesAt(*file, values, entries, "9", "1,2");
    ASSERT_EQ(Update(*file), "");
    // Review 2's progress is gone from its node, which now ends after the reviewer.
    EXPECT_EQ(Global({"1", "41", "2", "0"}), "3050601^3");

    // The same empty date through the record removes the whole plan.
    file = OpenPlan("1");
    values[1].clear();
    file->Edit();
    WriteSpecValues(*file, values, entries, "1", "1");
    ASSERT_EQ(Update(*file), "");
    // An emptied .01 sent through the record deletes the plan's 0 node.
    EXPECT_EQ(Global({"1", "0"}), "");
}

TEST_F(FieldSpecServerTest, AWriteNamingAnEntryBeyondTheSpecSendsNothing) {
    auto file = OpenPlan("1");
    ReadSpecValues(*file, values, externals, entries, kPlanFields);
    values[3] = "CHANGED";
    file->Edit();
    // Entry 12 is past the nine entries and entry 0 is not valid, so both writes send nothing and
    // "CHANGED" never reaches the stored problem.
    WriteSpecValues(*file, values, entries, "3,12", "1");
    WriteSpecValuesAt(*file, values, entries, "3,0", "1");
    Update(*file);
    EXPECT_EQ(Global({"1", "0"}), "3050102^M^DEPRESSION^1^KEEP ME");
}

} // namespace behavioral_fieldspec_test_cases
