// Today's labs: the window opened as its opener would (mode in
// gnOptionMode, the reply in gsChartDataReply, shown modally), its rows in
// both modes, the reply's failures, sorting, and the per-patient report
// read back from the printer's record and from a real PDF.
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reports.h"
#include "zorvane/lab/frmTodays.h"
#include "zorvane/startup/frmChoosePat.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_todays_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// Builds today's-labs replies from accessions and their tests, then drives frmTodays through the
// fixture. The fixture's Open sets gnOptionMode and gsChartDataReply, shows the window modally and
// runs each check inside the robot's modal callback. Checks cover the list rows, the captions, the
// tags and the sorting, plus the replies that leave no rows. The printed report is read back from
// the printer's Document record (pages of text runs and lines) and, in one case, from a real PDF
// passed through pdftotext. Record builders, row readers and the Exactly helper are shared by all
// tests, and each test depends on the fixture's fixed clock and printer reset.
struct Test {
    std::string name, result, flag, low, high, units, specimen;
};
// One NAME record followed by its TEST records; date and detail defaults are shared by every
// accession built here, so the report's second header line is the same for each patient.
struct Accession {
    std::string patient, chart, location, number, collected;
    std::vector<Test> tests;
    std::string date = "3260309"; // Mar 09 2026
    std::string detail = "F 64";
};

// Fields follow "1^NAME^" in a fixed order: patient, chart, location, accession number, collection
// time, date, detail. Tests compare stored records to this exact string, so the order must not
// change.
std::string NameRecord(const Accession &a) {
    return "1^NAME^" + a.patient + "^" + a.chart + "^" + a.location + "^" + a.number + "^" +
           a.collected + "^" + a.date + "^" + a.detail;
}
// kGlucoseHigh gives "1^TEST^GLUCOSE^212^H^70^110^mg/dL^SERUM"; an empty field still keeps its
// separators.
std::string TestRecord(const Test &t) {
    return "1^TEST^" + t.name + "^" + t.result + "^" + t.flag + "^" + t.low + "^" + t.high + "^" +
           t.units + "^" + t.specimen;
}

// A reply in the today's-labs layout: the count, then the records.
std::string Reply(const std::vector<std::string> &records, std::string count = "") {
    // With no count given, the true record count leads the reply. An explicit count lets tests
    // send "0", "many", "4.5" or counts that disagree with the records.
    if (count.empty()) count = std::to_string(records.size());
    std::string reply = count;
    // Every record is preceded by the separator, giving "count\x1er1\x1er2" with nothing after the
    // last record.
    for (const std::string &r : records)
        reply += "\x1e" + r;
    return reply;
}
// Each accession becomes its NAME record followed by its TEST records, in order. Clinic() gives 4
// NAME and 6 TEST records, 10 in all, with NAME records at positions 1, 5, 7 and 9 when the count
// is position 0.
std::vector<std::string> Records(const std::vector<Accession> &accessions) {
    std::vector<std::string> records;
    for (const Accession &a : accessions) {
        records.push_back(NameRecord(a));
        for (const Test &t : a.tests)
            records.push_back(TestRecord(t));
    }
    return records;
}

// Only glucose (H) and potassium (L) carry flags, so these two are the only rows the abnormal mode
// keeps.
const Test kGlucoseHigh{"GLUCOSE", "212", "H", "70", "110", "mg/dL", "SERUM"};
const Test kSodium{"SODIUM", "140", "", "135", "145", "mmol/L", "SERUM"};
const Test kPotassium{"POTASSIUM", "3.1", "L", "3.5", "5.1", "mmol/L", "SERUM"};
const Test kHgb{"HGB", "13.9", "", "12", "16", "g/dL", "BLOOD"};

// Two accessions of one patient, one of another, then the first again.
std::vector<Accession> Clinic() {
    // Ashby's two accessions in a row test a same-patient row; Bell between them makes Ashby's
    // last accession start a new patient again.
    return {
        {"ASHBY,NORA",
         "100234",
         "MEDICINE",
         "CH 0312 12",
         "03/09/26 08:15",
         {kGlucoseHigh, kSodium, kPotassium}},
        {"ASHBY,NORA", "100234", "MEDICINE", "HE 0312 4", "03/09/26 09:40", {kHgb}},
        {"BELL,OTTO", "100877", "SURGERY", "CH 0312 19", "03/09/26 10:05", {kSodium}},
        {"ASHBY,NORA", "100234", "MEDICINE", "CH 0312 30", "03/09/26 14:20", {kPotassium}},
    };
}

// One list item as read back; cols[0] is the item text and cols[1] to cols[8] are its eight
// sub-items.
struct Row {
    std::vector<std::string> cols; // text, then sub-items 1 to 8
    std::string tag;
};
// ListItems and SubItem are 1-based. All eight sub-items are read so that whole rows can be
// compared against nine-column expectations.
std::vector<Row> Rows(zor::ListView &lv) {
    std::vector<Row> rows;
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        zor::ListItem &item = lv.ListItems()(i);
        Row row{{item.Text()}, item.Tag()};
        for (int s = 1; s <= 8; ++s)
            row.cols.push_back(item.SubItem(s));
        rows.push_back(row);
    }
    return rows;
}

// Every test builds and shows frmTodays itself, and the fixture restores the globals, clock and
// printer state that those windows and reports change.
class TodaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The robot is reset before anything else, so expectations and answers left by an earlier
        // test cannot be used by this one.
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        gsUserName = "CLINICIAN,CASEY";
        printer::ClearFinishedDocuments();
        // A hook that returns true lets every report finish without rendering; tests that need a
        // failure or a real PDF replace it.
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        // The report's "03/09/26" and "16:05" come from this fixed clock, not from the real time.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 16, 5));
    }
    void TearDown() override {
        // Any window a test left loaded is discarded so the next test starts with no forms open.
        for (zor::Form *f : zor::Forms())
            f->Discard();
        printer::Printer().KillDoc();
        printer::SetRenderHook(nullptr);
        printer::Printer().SetSettings({});
        // Font name and size go back to Courier New 10 because one test prints at size 72 and the
        // report uses the printer's current font.
        printer::Printer().SetFontName("Courier New");
        printer::Printer().SetFontSize(10);
        rt::ResetClock();
        gsChartDataReply.clear();
        gnOptionMode = 0;
        Robot::Get().CheckAllUsed();
    }
    // Opens the window as its opener does and runs `act` while it is shown.
    void Open(int mode, const std::string &reply, const std::function<void(frmTodays &)> &act) {
        // The globals must be set before the window is built, because it reads its mode and reply
        // while loading.
        gnOptionMode = int16_t(mode);
        gsChartDataReply = reply;
        // The hourglass imitates the opener; tests then expect the window to restore the default
        // pointer.
        zor::Screen::SetMousePointer(zor::vbHourglass);
        frmTodays window;
        bool shown = false;
        // The callback is registered before Show because Show with vbModal returns only after the
        // window closes, and the checks must run while it is still shown.
        Robot::Get().OnModal("frmTodays", [&](zor::Form &) {
            shown = true;
            act(window);
            // A test that leaves the window open has it closed through Exit, so Show can return
            // and the final IsLoaded check holds.
            if (window.IsLoaded()) Robot::Get().Click(window, "cmdExit");
        });
        window.Show(zor::vbModal);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(window.IsLoaded());
    }
    // Opens a window that must close itself with "No Results Found".
    void OpenEmpty(int mode, const std::string &reply) {
        // Used for replies that give no rows: the window reports "No Results Found" and unloads
        // itself during Show, so no modal callback is needed.
        gnOptionMode = int16_t(mode);
        gsChartDataReply = reply;
        // The message is expected before Show because the window raises it while loading.
        Robot::Get().ExpectMsgBox("No Results Found");
        frmTodays window;
        window.Show(zor::vbModal);
        EXPECT_FALSE(window.IsLoaded());
        EXPECT_EQ(window.lvTodays.ListItems().Count(), 0);
        // The pointer must be back to default even on this early-exit path.
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    }
    // Prints the shown list through the window's Print button.
    const printer::Document *Print(frmTodays &w) {
        // The print dialog is answered with OK before the click, since the click opens it at once.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(w, "cmdPrint");
        // LastDocument is null when nothing was finished, which is what the cancel test relies on.
        return printer::LastDocument();
    }
    testenv::TestEnv env;
};

// ---- the window -------------------------------------------------------------

TEST_F(TodaysTest, AllResultsListEveryAccessionAndResult) {
    // Mode 10 shows every result. The first row of a patient carries name and "chart location";
    // further results of the same accession leave those blank; a new accession of the same patient
    // adds only its time and accession number.
    Open(10, Reply(Records(Clinic())), [](frmTodays &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Today's Results");
        EXPECT_EQ(w.frTodays.Caption(), " Today's Results For Provider: CLINICIAN,CASEY");
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.cmdExit);
        // The result column is result, a space and the flag, so an unflagged "140" reads "140 ".
        // Normals are low "-" high.
        const std::vector<std::vector<std::string>> expected = {
            {"ASHBY,NORA", "100234 MEDICINE", "03/09/26 08:15", "GLUCOSE", "212 H", "mg/dL",
             "70-110", "SERUM", "CH 0312 12"},
            {" ", "", "", "SODIUM", "140 ", "mmol/L", "135-145", "SERUM", ""},
            {" ", "", "", "POTASSIUM", "3.1 L", "mmol/L", "3.5-5.1", "SERUM", ""},
            // The same patient again: no name, its own accession and time.
            {" ", "", "03/09/26 09:40", "HGB", "13.9 ", "g/dL", "12-16", "BLOOD", "HE 0312 4"},
            {"BELL,OTTO", "100877 SURGERY", "03/09/26 10:05", "SODIUM", "140 ", "mmol/L", "135-145",
             "SERUM", "CH 0312 19"},
            // Back after another patient: named again.
            {"ASHBY,NORA", "100234 MEDICINE", "03/09/26 14:20", "POTASSIUM", "3.1 L", "mmol/L",
             "3.5-5.1", "SERUM", "CH 0312 30"},
        };
        const std::vector<Row> rows = Rows(w.lvTodays);
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].cols, expected[i]) << "row " << i + 1;
        // Accession rows point at their record; result rows carry no tag.
        const std::vector<std::string> tags = {"1", "", "", "5", "7", "9"};
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].tag, tags[i]) << "row " << i + 1;
        // aRecords holds the reply split at the separator: the count at 0 and the ten records at 1
        // to 10, so index 5 is Ashby's second NAME record.
        EXPECT_EQ(w.aRecords.size(), 11u);
        EXPECT_EQ(w.aRecords[5], NameRecord(Clinic()[1]));
    });
}

TEST_F(TodaysTest, AbnormalResultsHideUnflaggedResultsAccessionsAndPatients) {
    // Mode 9 shows only flagged results.
    Open(9, Reply(Records(Clinic())), [](frmTodays &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Today's Abnormal Results");
        EXPECT_EQ(w.frTodays.Caption(), " Today's Abnormal Results For Provider: CLINICIAN,CASEY");
        const std::vector<Row> rows = Rows(w.lvTodays);
        // The haemoglobin accession and Bell's only accession have no flag:
        // no rows, and Bell does not appear. Ashby's last accession follows
        // her first one directly, so it is a same-patient row.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].cols[0], "ASHBY,NORA");
        EXPECT_EQ(rows[0].cols[3], "GLUCOSE");
        EXPECT_EQ(rows[1].cols[0], " ");
        EXPECT_EQ(rows[1].cols[3], "POTASSIUM");
        EXPECT_EQ(rows[1].cols[8], "");
        EXPECT_EQ(rows[2].cols[0], " ");
        EXPECT_EQ(rows[2].cols[1], "");
        EXPECT_EQ(rows[2].cols[8], "CH 0312 30");
        EXPECT_EQ(rows[2].tag, "9");
    });
}

// Indices here: 0 count, 1 stray HGB, 2 NOTE, 3 NAME, 4 SODIUM, 5 COMMENT, 6 GLUCOSE. The tag "3"
// points at the NAME record. GLUCOSE after the COMMENT still shows under the accession.
TEST_F(TodaysTest, FirstUnnamedAccessionStrayTestsAndOtherRecords) {
    Accession unnamed{"", "", "CLINIC", "CH 1", "03/09/26 07:00", {kSodium}};
    std::vector<std::string> records = {
        TestRecord(kHgb),        // before any accession: never shown
        "1^NOTE^something else", // another kind: stored, not shown
        NameRecord(unnamed),     TestRecord(kSodium), "1^COMMENT^x", TestRecord(kGlucoseHigh),
    };
    Open(10, Reply(records), [](frmTodays &w) {
        const std::vector<Row> rows = Rows(w.lvTodays);
        ASSERT_EQ(rows.size(), 2u);
        // Empty name and chart number match the empty start: a same-patient row.
        EXPECT_EQ(rows[0].cols[0], " ");
        EXPECT_EQ(rows[0].cols[1], "");
        EXPECT_EQ(rows[0].cols[8], "CH 1");
        EXPECT_EQ(rows[0].cols[3], "SODIUM");
        EXPECT_EQ(rows[0].tag, "3");
        EXPECT_EQ(rows[1].cols[3], "GLUCOSE");
        EXPECT_EQ(w.aRecords.at(2), "1^NOTE^something else");
    });
}

// An empty low and high still join around the dash, so the normals column reads "-".
TEST_F(TodaysTest, ResultWithoutRangeShowsTheDash) {
    Accession a{"COLE,AMY", "100500",         "ER",
                "UR 9",     "03/09/26 11:11", {{"CULTURE", "POS", "A", "", "", "", "URINE"}}};
    Open(10, Reply(Records({a})), [](frmTodays &w) {
        const std::vector<Row> rows = Rows(w.lvTodays);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cols[4], "POS A");
        EXPECT_EQ(rows[0].cols[6], "-");
        EXPECT_EQ(rows[0].cols[7], "URINE");
    });
}

TEST_F(TodaysTest, ColumnClickSortsEveryRowAndToggles) {
    Open(10, Reply(Records(Clinic())), [](frmTodays &w) {
        // Column numbers are 1-based: 4 is TEST NAME. The first click sorts every row by that text
        // in ascending order, and the second click reverses it.
        Robot::Get().ClickColumn(w.lvTodays, 4); // "TEST NAME"
        std::vector<std::string> tests;
        for (const Row &r : Rows(w.lvTodays))
            tests.push_back(r.cols[3]);
        EXPECT_EQ(tests, (std::vector<std::string>{"GLUCOSE", "HGB", "POTASSIUM", "POTASSIUM",
                                                   "SODIUM", "SODIUM"}));
        Robot::Get().ClickColumn(w.lvTodays, 4);
        tests.clear();
        for (const Row &r : Rows(w.lvTodays))
            tests.push_back(r.cols[3]);
        EXPECT_EQ(tests.front(), "SODIUM");
        EXPECT_EQ(tests.back(), "GLUCOSE");
    });
}

TEST_F(TodaysTest, RepliesWithoutRowsCloseTheWindow) {
    const std::string one = Reply(Records({Clinic()[0]}));
    struct Case {
        const char *what;
        int mode;
        std::string reply;
    } cases[] = {
        {"count 0", 10, Reply(Records({Clinic()[0]}), "0")},
        {"empty reply", 10, ""},
        {"count not a number", 10, Reply(Records({Clinic()[0]}), "many")},
        {"mode neither 9 nor 10", 7, one},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenEmpty(c.mode, c.reply);
    }
    // Any other mode keeps the design captions.
    gnOptionMode = 7;
    gsChartDataReply = one;
    frmTodays w;
    // Load without Show runs the loading step without the modal loop, so the captions can be read
    // directly.
    w.Load();
    EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Todays Labs");
    EXPECT_EQ(w.frTodays.Caption(), " Today's Results ");
    w.Discard();
}

TEST_F(TodaysTest, AFailedReplyShowsItsErrorThenCloses) {
    // The error text is expected first; OpenEmpty then adds "No Results Found". The message boxes
    // come in that order, with captions "Error" and "Information".
    Robot::Get().ExpectMsgBox("No lab package on this server");
    OpenEmpty(10, "-1\x1eNo lab package on this server\x1e");
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 2u);
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Error");
    EXPECT_EQ(Robot::Get().MessageBoxes()[1].Caption, "Information");
}

// With "4", only records 1 to 4 are read: Ashby's NAME record and her three tests, giving 3 rows.
// A count of 5.5 rounds to 6, which adds the HGB accession (records 5 and 6), giving 4 rows.
TEST_F(TodaysTest, CountsAgainstTheRecordsPresent) {
    const std::vector<std::string> records = Records(Clinic()); // 10 records
    // A count beyond the records: what is there shows.
    Open(10, Reply(records, "40000"),
         [](frmTodays &w) { EXPECT_EQ(w.lvTodays.ListItems().Count(), 6); });
    // A count short of them: only the counted records are read.
    Open(10, Reply(records, "4"),
         [](frmTodays &w) { EXPECT_EQ(w.lvTodays.ListItems().Count(), 3); });
    // The count rounds halves to even: 4.5 reads 4 records, 5.5 six.
    Open(10, Reply(records, "4.5"),
         [](frmTodays &w) { EXPECT_EQ(w.lvTodays.ListItems().Count(), 3); });
    Open(10, Reply(records, "5.5"),
         [](frmTodays &w) { EXPECT_EQ(w.lvTodays.ListItems().Count(), 4); });
}

// One NAME record and 33000 tests make a count of 33001, more than a 16-bit signed value can hold,
// and every test must still reach the list.
TEST_F(TodaysTest, ACountBeyondSixteenBitsIsRead) {
    std::vector<std::string> records;
    Accession a{"DUNN,IVY", "100999", "LAB", "CH 7", "03/09/26 06:00", {}};
    records.push_back(NameRecord(a));
    for (int i = 0; i < 33000; ++i)
        records.push_back(TestRecord({"T" + std::to_string(i), "1", "", "", "", "", ""}));
    Open(10, Reply(records), [](frmTodays &w) {
        EXPECT_EQ(w.lvTodays.ListItems().Count(), 33000);
        // Sub-item 3 is the test name; the last item is the 33000th test, T32999.
        EXPECT_EQ(w.lvTodays.ListItems()(33000).SubItem(3), "T32999");
    });
}

TEST_F(TodaysTest, LayoutFollowsTheDesign) {
    gnOptionMode = 10;
    gsChartDataReply = Reply(Records(Clinic()));
    frmTodays w;
    w.Load();
    EXPECT_EQ(w.Width(), 9510);
    EXPECT_EQ(w.Height(), 6825);
    EXPECT_EQ(w.frTodays.Left(), 120);
    EXPECT_EQ(w.frTodays.Width(), 8415);
    EXPECT_EQ(w.lvTodays.Width(), 8175);
    EXPECT_EQ(w.cmdPrint.Top(), 720);
    EXPECT_TRUE(w.cmdExit.Cancel());
    EXPECT_EQ(w.frTodays.ForeColor(), zor::RGB(128, 0, 0));
    EXPECT_EQ(w.lvTodays.Font().Name, "Small Fonts");
    EXPECT_EQ(w.lvTodays.Font().Size, 6);
    // Column widths are checked as multiples of the width of one "X" in the form's font, not as
    // fixed twips.
    const int x = w.TextWidth("X");
    const std::pair<const char *, int> columns[] = {
        {"NAME", 13}, {"CHRT# LOC", 8}, {"Collect DT", 9}, {"TEST NAME", 15}, {"RESULT", 5},
        {"UNITS", 4}, {"NORMALS", 6},   {"SPECIMEN", 5},   {"ACN", 5}};
    ASSERT_EQ(w.lvTodays.ColumnHeaders().Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(w.lvTodays.ColumnHeaders()(i + 1).Text(), columns[i].first);
        EXPECT_EQ(w.lvTodays.ColumnHeaders()(i + 1).Width(), columns[i].second * x);
    }
    w.Discard();
}

// ---- the report -------------------------------------------------------------

// Runs of a page whose text is exactly `text`.
std::vector<const printer::TextRun *> Exactly(const printer::Page &page, const std::string &text) {
    std::vector<const printer::TextRun *> found;
    for (const printer::TextRun &run : page.texts)
        if (run.text == text) found.push_back(&run);
    return found;
}

// A new page starts whenever the patient changes: Ashby, Bell, then Ashby again make 3 pages.
// Ashby's first stretch holds 4 results, her three chemistry tests and the HGB.
TEST_F(TodaysTest, ReportStartsEveryPatientOnAPageOfItsOwn) {
    Open(10, Reply(Records(Clinic())), [&](frmTodays &w) {
        const printer::Document *doc = Print(w);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->printed);
        // Ashby, Bell, Ashby again: three pages, the first not empty.
        ASSERT_EQ(doc->pages.size(), 3u);
        const std::string names[] = {"ASHBY,NORA", "BELL,OTTO", "ASHBY,NORA"};
        const std::string lines[] = {"100234 MEDICINE   Mar 09 2026   F 64",
                                     "100877 SURGERY   Mar 09 2026   F 64",
                                     "100234 MEDICINE   Mar 09 2026   F 64"};
        const size_t rowsOnPage[] = {4, 1, 1};
        auto &p = printer::Printer();
        const double th = p.TextHeight("X"), tw = p.TextWidth("X"), width = doc->scaleWidth;
        // Column starts accumulate character widths, each rounded half to even: Test Name 18
        // characters after x=1, Result 22 after that, Units 8, Normals 8, Specimen 10.
        const double x1 = rt::RoundHalfEven(18 * tw + 1), x2 = rt::RoundHalfEven(22 * tw + x1),
                     x3 = rt::RoundHalfEven(8 * tw + x2), x4 = rt::RoundHalfEven(8 * tw + x3),
                     x5 = rt::RoundHalfEven(10 * tw + x4);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const printer::Page &page = doc->pages[i];
            ASSERT_EQ(Exactly(page, names[i]).size(), 1u);
            EXPECT_DOUBLE_EQ(Exactly(page, names[i])[0]->y, th * 4.4);
            ASSERT_EQ(Exactly(page, lines[i]).size(), 1u);
            EXPECT_DOUBLE_EQ(Exactly(page, lines[i])[0]->y, th * 5.5);
            // Date and time on the first page of every patient.
            ASSERT_EQ(Exactly(page, "03/09/26").size(), 1u);
            const auto time = Exactly(page, "16:05");
            ASSERT_EQ(time.size(), 1u);
            // The time is right-aligned by the width of "XX:XX"; the title is centred on the page
            // width.
            EXPECT_DOUBLE_EQ(time[0]->x, width - p.TextWidth("XX:XX"));
            const auto title = Exactly(page, "Today's Labs");
            ASSERT_EQ(title.size(), 1u);
            EXPECT_DOUBLE_EQ(title[0]->x, (width - title[0]->width) / 2);
            EXPECT_DOUBLE_EQ(title[0]->y, th * 2.2);
            EXPECT_TRUE(page.Find("Page -").empty());
            EXPECT_TRUE(page.Find("Continued").empty());
            EXPECT_EQ(page.Find(" 0312 ").size(), 0u) << "the accession number is not printed";
            // Rows from line 10, one line being 1.1 heights.
            size_t rows = 0;
            for (const printer::TextRun &run : page.texts)
                if (run.x == x1 && run.y >= rt::RoundHalfEven(th * 10 * 1.1)) ++rows;
            EXPECT_EQ(rows, rowsOnPage[i]);
            ASSERT_EQ(page.lines.size(), 2u);
            EXPECT_DOUBLE_EQ(page.lines[0].y1, th * 7);
            EXPECT_DOUBLE_EQ(page.lines[1].y1, th * 9.6);
        }
        // The columns and their captions share their starts.
        const printer::Page &first = doc->pages[0];
        const std::pair<std::string, double> captions[] = {{"Collect D/T", 1}, {"Test Name", x1},
                                                           {"Result", x2},     {"Units", x3},
                                                           {"Normals", x4},    {"Specimen", x5}};
        for (const auto &[text, x] : captions) {
            ASSERT_EQ(Exactly(first, text).size(), 1u) << text;
            EXPECT_EQ(Exactly(first, text)[0]->x, x) << text;
            EXPECT_DOUBLE_EQ(Exactly(first, text)[0]->y, th * 7.7) << text;
        }
        const double row1 = rt::RoundHalfEven(th * 10 * 1.1),
                     row4 = rt::RoundHalfEven(th * (13 * 1.1));
        const std::pair<std::string, std::pair<double, double>> cells[] = {
            {"03/09/26 08:15", {1, row1}}, {"GLUCOSE", {x1, row1}}, {"212 H", {x2, row1}},
            {"mg/dL", {x3, row1}},         {"70-110", {x4, row1}},  {"SERUM", {x5, row1}},
            {"03/09/26 09:40", {1, row4}}, {"HGB", {x1, row4}},
        };
        for (const auto &[text, at] : cells) {
            const auto found = Exactly(first, text);
            ASSERT_FALSE(found.empty()) << text;
            EXPECT_EQ(found[0]->x, at.first) << text;
            EXPECT_EQ(found[0]->y, at.second) << text;
        }
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

TEST_F(TodaysTest, ReportAbnormalTitle) {
    // In abnormal mode Bell and the HGB accession drop out, so all of Ashby's flagged rows print
    // on one page.
    Open(9, Reply(Records(Clinic())), [&](frmTodays &w) {
        const printer::Document *doc = Print(w);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages.size(), 1u);
        EXPECT_EQ(Exactly(doc->pages[0], "Today's Abnormal Labs").size(), 1u);
    });
}

TEST_F(TodaysTest, ReportContinuesAPatientOverNumberedPages) {
    Accession many{"EVANS,JO", "100777", "MEDICINE", "CH 5", "03/09/26 05:30", {}};
    for (int i = 1; i <= 130; ++i)
        many.tests.push_back({"TEST " + std::to_string(i), "1", "", "", "", "", ""});
    Accession next{"FOX,LEE", "100778", "MEDICINE", "CH 6", "03/09/26 05:35", {kSodium}};
    Open(10, Reply(Records({many, next})), [&](frmTodays &w) {
        auto &p = printer::Printer();
        // Font and size are set before measuring because the report prints in the printer's font,
        // and the limit below depends on the text height.
        p.SetFontName("Courier New");
        p.SetFontSize(10);
        const double th = p.TextHeight("X");
        const int limit = int(rt::RoundHalfEven(p.ScaleHeight() / (th * 1.1) - 2));
        const int perPage = limit - 9; // lines 10 to the limit
        ASSERT_GT(perPage, 10);
        const printer::Document *doc = Print(w);
        ASSERT_TRUE(doc);
        // Ceiling division gives the number of pages Evans needs.
        const size_t evansPages = size_t((130 + perPage - 1) / perPage);
        ASSERT_EQ(doc->pages.size(), evansPages + 1);
        int printed = 0;
        for (size_t i = 0; i < evansPages; ++i) {
            SCOPED_TRACE(i);
            const printer::Page &page = doc->pages[i];
            EXPECT_EQ(Exactly(page, "EVANS,JO").size(), 1u);
            EXPECT_EQ(Exactly(page, "100777 MEDICINE   Mar 09 2026   F 64").size(), 1u);
            EXPECT_TRUE(page.Find("FOX,LEE").empty());
            if (i == 0) {
                EXPECT_EQ(Exactly(page, "03/09/26").size(), 1u);
                EXPECT_DOUBLE_EQ(Exactly(page, "Today's Labs")[0]->y, th * 2.2);
            } else {
                EXPECT_TRUE(Exactly(page, "03/09/26").empty());
                EXPECT_TRUE(Exactly(page, "16:05").empty());
                const std::string number = "Page -  " + std::to_string(i + 1);
                const auto found = Exactly(page, number);
                ASSERT_EQ(found.size(), 1u) << number;
                EXPECT_DOUBLE_EQ(found[0]->x, (doc->scaleWidth - found[0]->width) / 2);
                EXPECT_DOUBLE_EQ(found[0]->y, th * 2.2);
                EXPECT_DOUBLE_EQ(Exactly(page, "Today's Labs")[0]->y, th * 1.1);
            }
            // Only Evans's rows contain "TEST ", so this counts the rows on the page.
            const int rows = int(page.Find("TEST ").size());
            EXPECT_EQ(rows, std::min(perPage, 130 - printed));
            printed += rows;
            const auto continued = Exactly(page, "Continued");
            if (i + 1 < evansPages) {
                // On the line after the last row.
                ASSERT_EQ(continued.size(), 1u);
                // "Continued" goes on line limit+1 and is centred, with both values rounded half
                // to even.
                EXPECT_EQ(continued[0]->y, rt::RoundHalfEven(th * ((limit + 1) * 1.1)));
                EXPECT_EQ(continued[0]->x,
                          rt::RoundHalfEven((doc->scaleWidth - continued[0]->width) / 2));
            } else {
                EXPECT_TRUE(continued.empty());
            }
        }
        // The next patient starts afresh on page 1 of its own.
        const printer::Page &last = doc->pages.back();
        EXPECT_EQ(Exactly(last, "FOX,LEE").size(), 1u);
        EXPECT_EQ(Exactly(last, "03/09/26").size(), 1u);
        EXPECT_TRUE(last.Find("Page -").empty());
    });
}

TEST_F(TodaysTest, APageLimitBelowTenPutsEachRowUnderItsOwnHeading) {
    Open(10, Reply(Records({Clinic()[0]})), [&](frmTodays &w) {
        auto &p = printer::Printer();
        // At size 72 the limit falls below 10, so the heading already reaches past it.
        p.SetFontSize(72); // the report prints in the printer's font
        const double th = p.TextHeight("X");
        ASSERT_LT(rt::RoundHalfEven(p.ScaleHeight() / (th * 1.1) - 2), 10);
        const printer::Document *doc = Print(w);
        ASSERT_TRUE(doc);
        // Heading, "Continued" at once, then each row alone on a page.
        ASSERT_EQ(doc->pages.size(), 4u);
        EXPECT_EQ(Exactly(doc->pages[0], "Continued").size(), 1u);
        EXPECT_TRUE(doc->pages[0].Find("GLUCOSE").empty());
        EXPECT_EQ(doc->pages[1].Find("GLUCOSE").size(), 1u);
        EXPECT_EQ(Exactly(doc->pages[1], "Page -  2").size(), 1u);
        EXPECT_EQ(doc->pages[2].Find("SODIUM").size(), 1u);
        EXPECT_EQ(Exactly(doc->pages[3], "Page -  4").size(), 1u);
        EXPECT_TRUE(Exactly(doc->pages[3], "Continued").empty());
        EXPECT_EQ(doc->pages[3].texts.front().font.size, 72);
    });
}

TEST_F(TodaysTest, RowsSortedAheadOfTheFirstPatientPrintFromTheTopWithoutHeading) {
    // A first accession without name or chart number has no patient row;
    // sorted by name, its rows stay ahead of every named row.
    std::vector<Accession> accessions = Clinic();
    accessions.insert(accessions.begin(),
                      Accession{"", "", "CLINIC", "CH 1", "03/09/26 07:00", {kSodium, kHgb}});
    Open(10, Reply(Records(accessions)), [&](frmTodays &w) {
        // Sorting by column 1, the name column.
        Robot::Get().ClickColumn(w.lvTodays, 1);
        const std::vector<Row> rows = Rows(w.lvTodays);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rt::Trim(rows[0].cols[0]), "");
        EXPECT_EQ(rt::Trim(rows[1].cols[0]), "");
        EXPECT_EQ(rows[2].cols[0], "ASHBY,NORA");
        const printer::Document *doc = Print(w);
        ASSERT_TRUE(doc);
        const double th = printer::Printer().TextHeight("X");
        // Page 1: the two rows from line 0 without a heading; then a page
        // for every named row (the sort joins Ashby's accessions under one).
        size_t named = 0;
        for (const Row &r : rows)
            if (!rt::Trim(r.cols[0]).empty()) ++named;
        EXPECT_EQ(named, 2u);
        // One page for the unnamed rows plus one per named row left after the sort.
        ASSERT_EQ(doc->pages.size(), 1 + named);
        const printer::Page &first = doc->pages[0];
        EXPECT_TRUE(first.lines.empty());
        EXPECT_TRUE(Exactly(first, "Today's Labs").empty());
        for (int i = 0; i < 2; ++i) {
            const auto found = Exactly(first, rows[size_t(i)].cols[3]);
            ASSERT_EQ(found.size(), 1u) << rows[size_t(i)].cols[3];
            EXPECT_EQ(found[0]->y, rt::RoundHalfEven(th * (i * 1.1)));
        }
        EXPECT_EQ(Exactly(doc->pages[1], "Today's Labs").size(), 1u);
        EXPECT_EQ(Exactly(doc->pages[1], "03/09/26").size(), 1u);
        // The unnamed accession's location never appears on the patient pages.
        for (size_t p = 1; p < doc->pages.size(); ++p)
            EXPECT_TRUE(doc->pages[p].Find("CLINIC").empty());
    });
}

TEST_F(TodaysTest, CancelPrintsNothing) {
    Open(10, Reply(Records(Clinic())), [&](frmTodays &w) {
        // A cancelled dialog must leave no document, no print job and no message box.
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(w, "cmdPrint");
        EXPECT_EQ(Robot::Get().PrintDialogsShown(), 1);
        EXPECT_EQ(printer::LastDocument(), nullptr);
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
    });
}

TEST_F(TodaysTest, AReportThatCannotBeFinishedSaysWhy) {
    // The hook fails with a message so the report cannot finish; the window shows that text and
    // stays open.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer LAB-2 is not available.";
        return false;
    });
    Open(10, Reply(Records(Clinic())), [&](frmTodays &w) {
        Robot::Get().ExpectMsgBox("The printer LAB-2 is not available.");
        Print(w);
        EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        EXPECT_TRUE(w.IsLoaded());
    });
}

TEST_F(TodaysTest, ReportReadsBackFromARealPdf) {
    // Clearing the hook makes the printer render for real, here into the PDF the dialog answer
    // names.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string pdf = dir.path().toStdString() + "/todays.pdf";
    Accession many{"EVANS,JO", "100777", "MEDICINE", "CH 5", "03/09/26 05:30", {}};
    // Seventy rows at the default font run past one page, so Evans fills pages 4 and 5 after
    // Ashby, Bell and Ashby.
    for (int i = 1; i <= 70; ++i)
        many.tests.push_back({"TEST " + std::to_string(i), "1", "", "", "", "", ""});
    std::vector<Accession> accessions = Clinic();
    accessions.push_back(many);
    Open(10, Reply(Records(accessions)), [&](frmTodays &w) {
        Robot::Get().AnswerPrintDialogToPdf(pdf);
        Robot::Get().Click(w, "cmdPrint");
        ASSERT_TRUE(printer::LastDocument());
        EXPECT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    });
    QProcess text;
    // With -layout, pdftotext keeps rough positions and ends every page with a form feed, so
    // splitting on form feeds yields one string per page.
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const std::string out = text.readAllStandardOutput().toStdString();
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff; (ff = out.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(out.substr(start, ff - start));
    ASSERT_EQ(pages.size(), 5u) << out;
    // True only when both texts are present and a comes first in the page's text, which checks
    // reading order rather than exact coordinates.
    auto before = [](const std::string &page, const std::string &a, const std::string &b) {
        const size_t pa = page.find(a), pb = page.find(b);
        return pa != std::string::npos && pb != std::string::npos && pa < pb;
    };
    EXPECT_TRUE(before(pages[0], "03/09/26", "Today's Labs"));
    EXPECT_TRUE(before(pages[0], "ASHBY,NORA", "100234 MEDICINE   Mar 09 2026   F 64"));
    EXPECT_TRUE(before(pages[0], "Collect D/T", "GLUCOSE"));
    EXPECT_TRUE(before(pages[0], "GLUCOSE", "HGB"));
    EXPECT_NE(pages[1].find("BELL,OTTO"), std::string::npos);
    EXPECT_NE(pages[3].find("EVANS,JO"), std::string::npos);
    EXPECT_NE(pages[3].find("Continued"), std::string::npos);
    EXPECT_NE(pages[4].find("Page -"), std::string::npos);
    // The page number is checked apart from "Page -", so the check does not depend on how many
    // spaces pdftotext keeps between them.
    EXPECT_NE(pages[4].find(" 2"), std::string::npos);
    // A continuation page carries no time, as in the recorded report.
    EXPECT_EQ(pages[4].find("16:05"), std::string::npos);
    EXPECT_NE(pages[4].find("TEST 70"), std::string::npos);
}

} // namespace lab_todays_test_cases
