// The lab trend window on the chart's arrays: the trended tests, a test's
// results in the table, the drawing decision, the graph's settings as the
// graph reads them back, the numbers-only switch, "+", the printed report
// read back from the page model, and the export read back from the .xlsx
// file the desktop is handed.
#include "testenv.h"

#include "platform/forms/hooks.h"
#include "platform/graph/graph.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "platform/testing/xlsxreader.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reports.h"
#include "zorvane/lab/frmTrend.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_trend_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;
namespace gid = zor::graph;

// One result row to turn into a chart record; `test` defaults to GLUCOSE, so the fixture's first
// trended test finds it unless a case names another test.
struct Result {
    std::string value, flag, low, high;
    std::string test = "GLUCOSE";
};

// A LabResultRecord: 2 test, 4 result, 5 flag, 7 low, 8 high, 10 the date.
std::string Entry(const Result &r, int day) {
    return "3260101.08^" + r.test + "^" + std::to_string(100 + day) + "^" + r.value + "^" + r.flag +
           "^mg/dL^" + r.low + "^" + r.high + "^SERUM^" + "326" + (day < 9 ? "010" : "01") +
           std::to_string(day + 1) + ".083";
}

// Element 0 stays empty so that the results are 1-based, as the window reads them. Result i gets
// day i % 28, so the day of the month stays within 1 to 28; a 40-row case therefore repeats days 1
// to 12.
std::vector<std::string> Entries(const std::vector<Result> &results) {
    std::vector<std::string> entries{""};
    for (size_t i = 0; i < results.size(); ++i)
        entries.push_back(Entry(results[i], int(i % 28)));
    return entries;
}

// Each value gets no flag and the range 70 to 110, so the range and flag columns are the same on
// every row and only the value differs.
std::vector<Result> Values(const std::vector<std::string> &values, const std::string &test = "GLUCOSE") {
    std::vector<Result> results;
    for (const std::string &v : values)
        results.push_back({v, "", "70", "110", test});
    return results;
}

// Reads a property of the graph control by its id through Invoke with PropertyGet and no
// arguments, which is how the graph hands back the settings the window gave it.
zor::com::Variant Read(zor::Graph &g, long id) {
    std::vector<zor::com::Variant> args;
    zor::com::Variant result;
    g.Invoke(id, zor::com::InvokeKind::PropertyGet, args, result);
    return result;
}

// ListItems is 1-based. Column 0 is the item's own text, and any other number is that sub-item, so
// in the results table 0 is the row number, 1 the date and time, 2 the value cell and 3 the range.
std::vector<std::string> Column(zor::ListView &lv, int sub) {
    std::vector<std::string> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i)
        out.push_back(sub == 0 ? lv.ListItems()(i).Text() : lv.ListItems()(i).SubItem(sub));
    return out;
}

class LabTrend : public ::testing::Test {
protected:
    // Starts each test with three user keys. Dropping the other two and keeping only ZORLT
    // disables both print and export (see PrintAndExportFollowTheirKeys). The "TREND" chart
    // records list GLUCOSE with 3 items and HGB with 2, and the VISIT record is not listed. The
    // render hook succeeds without a printer, and the fixed clock is the date and time the report
    // prints.
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        env.SetUserKeys({"ZORLT", "ZORLTP", "ZORLTE"});
        gsPatientName = "ASHBY,NORA";
        gsPatientSSN = "000-12-3456";
        gsPatientChartNo = "100234";
        gsPatientDOB = "04/17/1961";
        gaChartRecords = {"", "3260101.08^VISIT^1^LAB^A^L", "TREND^GLUCOSE^3", "TREND^HGB^2"};
        gaLabResults = {""};
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 16, 5));
    }
    // Runs CheckAllUsed before anything is torn down. The window goes before the remaining forms
    // are discarded. KillDoc ends any print job a test left open, and the printer settings, the
    // clock and both global arrays are put back for the next test.
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        window.reset();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        printer::Printer().KillDoc();
        printer::SetRenderHook(nullptr);
        printer::Printer().SetSettings({});
        rt::ResetClock();
        gaChartRecords.clear();
        gaLabResults.clear();
    }
    // Each call replaces `window`, which destroys the previous frmTrend; loop cases reset it
    // themselves before the next Chosen.
    frmTrend &Open() {
        window = std::make_unique<frmTrend>();
        window->Show();
        return *window;
    }
    // The window opened on these results and the first test chosen.
    frmTrend &Chosen(const std::vector<Result> &results, int testRow = 1) {
        gaLabResults = Entries(results);
        frmTrend &f = Open();
        Robot::Get().ChooseRow(f.lvLabTestTrend, testRow);
        return f;
    }
    // The engine behind the graph control: Drawn and the values and labels it last drew, which the
    // tests compare with the table.
    zor::graph::TrendGraph &Graph() { return window->grphTrends.Engine(); }

    testenv::TestEnv env;
    std::unique_ptr<frmTrend> window;
};

TEST_F(LabTrend, ListsTheTrendRecordsAndLoadsWithNothingDrawn) {
    frmTrend &f = Open();
    EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Lab Trends");
    EXPECT_EQ(Column(f.lvLabTestTrend, 0), (std::vector<std::string>{"GLUCOSE", "HGB"}));
    EXPECT_EQ(Column(f.lvLabTestTrend, 1), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(f.frResults.Caption(), "");
    EXPECT_FALSE(f.cmdPrint.Enabled());
    EXPECT_FALSE(f.cmdExport.Enabled());
    EXPECT_FALSE(f.cmdPlus.Enabled());
    EXPECT_EQ(f.cmdPlus.Caption(), "+");
    EXPECT_FALSE(Graph().Drawn());
    EXPECT_EQ(f.lblName.Caption(), "ASHBY,NORA");
    // The switch before any choice finds no rows.
    Robot::Get().Click(f.ckNumeric);
    EXPECT_EQ(f.lvLabTrendResults.ListItems().Count(), 0);
    EXPECT_FALSE(f.cmdPrint.Enabled());
}

TEST_F(LabTrend, TheDrawingDecision) {
    // `shown` is the value column. Each cell is the value, a blank and the flag, which is why "98"
    // with no flag shows as "98 ".
    struct Case {
        const char *what;
        std::vector<std::string> values;
        bool numbersOnly;
        std::vector<std::string> shown; // the value cells
        bool drawn, print, plus;
    } cases[] = {
        {"no result", {}, false, {}, false, false, false},
        {"one result", {"98"}, false, {"98 "}, false, false, false},
        {"two results", {"98", "101"}, false, {"98 ", "101 "}, true, true, true},
        {"a value with a less-than sign", {"98", "<5", "120"}, false, {"98 ", "<5 ", "120 "}, false,
         false, true},
        {"the same with numbers only", {"98", "<5", "120"}, true, {"98 ", "120 "}, true, true, true},
        {"numbers only leaving one", {"<5", "98"}, true, {"98 "}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frmTrend &f = Chosen(Values(c.values));
        if (c.numbersOnly) Robot::Get().Click(f.ckNumeric);
        EXPECT_EQ(Column(f.lvLabTrendResults, 2), c.shown);
        EXPECT_EQ(Graph().Drawn(), c.drawn);
        EXPECT_EQ(f.cmdPrint.Enabled(), c.print);
        EXPECT_EQ(f.cmdExport.Enabled(), c.print);
        EXPECT_EQ(f.cmdPlus.Enabled(), c.plus);
        // Destroys the window so that the next case opens a fresh one on its own results.
        window.reset();
    }
}

TEST_F(LabTrend, NumbersOnlyLeavesOutWordsAndNumbersWithoutGapsThenBringsThemBack) {
    // "HEMOLYZED" and "<5" are not numbers, so with all six rows shown nothing is drawn.
    frmTrend &f = Chosen(Values({"98", "HEMOLYZED", "120", " 7.5 ", "<5", "130"}));
    EXPECT_FALSE(Graph().Drawn());
    Robot::Get().Click(f.ckNumeric);
    EXPECT_TRUE(f.bNumbersOnly);
    // The four rows that stay are numbered 1 to 4 without gaps, and " 7.5 " loses its leading
    // blank but keeps its trailing one before the flag's separator.
    EXPECT_EQ(Column(f.lvLabTrendResults, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 2),
              (std::vector<std::string>{"98 ", "120 ", "7.5  ", "130 "}));
    EXPECT_EQ(Graph().DrawnValues(), (std::vector<double>{98, 120, 7.5, 130}));
    // Switching back brings all six rows back, clears the graph and disables print, because a word
    // is among the values again.
    Robot::Get().Click(f.ckNumeric);
    EXPECT_EQ(f.lvLabTrendResults.ListItems().Count(), 6);
    EXPECT_FALSE(Graph().Drawn());
    EXPECT_FALSE(f.cmdPrint.Enabled());
}

TEST_F(LabTrend, TheGraphSettingsAsTheGraphReadsThemBack) {
    std::vector<Result> results = Values({"98", "5.2", "180", "101"});
    results[1].flag = "H";
    frmTrend &f = Chosen(results);
    zor::Graph &g = f.grphTrends;
    // The frame caption puts a blank on each side of the test name. The graph title adds " TREND
    // GRAPH" to that caption, hence two blanks before TREND.
    EXPECT_EQ(f.frResults.Caption(), " GLUCOSE ");
    EXPECT_EQ(Read(g, gid::kIdTitle).ToString(), " GLUCOSE  TREND GRAPH");
    EXPECT_EQ(Read(g, gid::kIdBottomTitle).ToString(),
              std::string(20, ' ') + "Visit Number" + std::string(20, ' '));
    EXPECT_EQ(Read(g, gid::kIdNumPoints).ToLong(), 4);
    EXPECT_EQ(Read(g, gid::kIdNumSets).ToLong(), 1);
    EXPECT_EQ(Read(g, gid::kIdLabelEvery).ToLong(), 1);
    // The axis top is the largest value times 1.1. The maximum is kept as a float, so the expected
    // value multiplies float 180 by 1.1 and compares within 1e-9.
    EXPECT_NEAR(Read(g, gid::kIdValueAxisTop).ToDouble(), double(180.0f) * 1.1, 1e-9);
    // "5.2 H" is drawn as 5.2; every point carries its number.
    EXPECT_EQ(Graph().DrawnValues(), (std::vector<double>{98, 5.2, 180, 101}));
    EXPECT_EQ(Graph().DrawnLabels(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The table cell keeps the flag ("5.2 H"), while the graph drew only the number.
    EXPECT_EQ(Column(f.lvLabTrendResults, 2)[1], "5.2 H");

    // Sorting the table by its value column leaves the graph as drawn.
    Robot::Get().ClickColumn(f.lvLabTrendResults, 3);
    EXPECT_NE(Column(f.lvLabTrendResults, 2)[0], "98 ");
    EXPECT_EQ(Graph().DrawnValues(), (std::vector<double>{98, 5.2, 180, 101}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 0).size(), 4u);
}

TEST_F(LabTrend, LabelsAtEveryFirstSecondOrThirdPoint) {
    // Pairs of row count and label step: up to 15 rows label every point, 16 to 25 every second
    // and 26 every third. Each point still gets a label, so the label count equals the row count.
    const std::pair<int, long> cases[] = {{15, 1}, {16, 2}, {25, 2}, {26, 3}};
    for (const auto &[rows, every] : cases) {
        SCOPED_TRACE(rows);
        std::vector<std::string> values;
        for (int i = 0; i < rows; ++i)
            values.push_back(std::to_string(80 + i));
        frmTrend &f = Chosen(Values(values));
        EXPECT_EQ(Read(f.grphTrends, gid::kIdLabelEvery).ToLong(), every);
        EXPECT_EQ(int(Graph().DrawnLabels().size()), rows);
        window.reset();
    }
}

TEST_F(LabTrend, ValuesAllZeroOrBelowGiveAnAxisTopOfZero) {
    // The largest value here is 0, so the axis top is 0 × 1.1 = 0, even though the graph is drawn.
    frmTrend &f = Chosen(Values({"0", "-3", "0", "-0.5"}));
    ASSERT_TRUE(Graph().Drawn());
    EXPECT_EQ(f.GetMaxVal(), 0.0f);
    EXPECT_EQ(Read(f.grphTrends, gid::kIdValueAxisTop).ToDouble(), 0.0);
}

TEST_F(LabTrend, TestNamesRangesAndTheRowsOfOneTest) {
    // GLUCOSE is listed twice, as rows 1 and 3 of the test list, with HGB as row 2.
    gaChartRecords = {"", "TREND^GLUCOSE^4", "TREND^HGB^2", "TREND^GLUCOSE^4"};
    std::vector<Result> results = {
        {"98", "", "70", "110", "GLUCOSE"},
        {"  101", "", "", "200", " glucose"}, // leading blanks and small letters still match
        {"13.5", "", "12", "16", "HGB"},
        {"140", "H", "", "", "GLUCOSE "}, // a trailing blank does not
        {"155", "H", "", "", "Glucose"},
    };
    // Three of the four GLUCOSE spellings match: " glucose" and "Glucose" match, and "GLUCOSE "
    // does not. The value "  101" shows as "101 ". Ranges are low and high joined by "-", so an
    // empty low gives "-200" and no range gives "-". Day 0's time shows as 01/01/26 @ 08:30.
    frmTrend &f = Chosen(results);
    EXPECT_EQ(Column(f.lvLabTrendResults, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 2), (std::vector<std::string>{"98 ", "101 ", "155 H"}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 3), (std::vector<std::string>{"70-110", "-200", "-"}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 1)[0], "01/01/26 @ 08:30");
    const auto glucose = Column(f.lvLabTrendResults, 2);

    // The second row of the same test shows the same results.
    Robot::Get().ChooseRow(f.lvLabTestTrend, 3);
    EXPECT_EQ(Column(f.lvLabTrendResults, 2), glucose);

    // A press right of a test's name, in its "Items" column, chooses it.
    zor::ListView &tests = f.lvLabTestTrend;
    // The press lands 100 units into column 2 at the middle of row 2, which chooses HGB as a click
    // on its name would, and also selects the row.
    Robot::Get().ClickAt(tests, float(tests.ColumnLeft(2) + 100), float(tests.RowTop(2) + tests.RowHeight() / 2));
    EXPECT_EQ(f.sTestName, "HGB");
    EXPECT_EQ(f.frResults.Caption(), " HGB ");
    EXPECT_EQ(Column(f.lvLabTrendResults, 2), (std::vector<std::string>{"13.5 "}));
    ASSERT_NE(tests.SelectedItem(), nullptr);
    EXPECT_EQ(tests.SelectedItem()->Text(), "HGB");
    // Below the last row nothing is chosen.
    Robot::Get().ClickAt(tests, float(tests.ColumnLeft(2) + 100), float(tests.RowTop(3) + 4 * tests.RowHeight()));
    EXPECT_EQ(f.sTestName, "HGB");
}

// The chart keeps its results newest visit first; the table and the graph
// run oldest to newest by the result's time, results of one time in the
// chart's order.
TEST_F(LabTrend, ResultsRunOldestToNewestByTheirTime) {
    // Builds a GLUCOSE record with a given value and time. The times are read back as "03/01/26 @
    // 09:15" for 3260301.0915 and "12/01/25 @ 10:00" for 3251201.1.
    auto entry = [](const std::string &value, const std::string &when) {
        return "3260101.08^GLUCOSE^1^" + value + "^^mg/dL^70^110^SERUM^" + when;
    };
    // The chart order here is newest first, and 125 and 121 share a time.
    gaLabResults = {"", entry("130", "3260301.0915"), entry("125", "3251201.1"),
                    entry("121", "3251201.1"), entry("150", "3230615.14")};
    frmTrend &f = Open();
    Robot::Get().ChooseRow(f.lvLabTestTrend, 1);
    EXPECT_EQ(Column(f.lvLabTrendResults, 1),
              (std::vector<std::string>{"06/15/23 @ 14:00", "12/01/25 @ 10:00", "12/01/25 @ 10:00",
                                        "03/01/26 @ 09:15"}));
    // 150 is oldest and comes first, and 125 stays ahead of 121 because the two are ordered as in
    // the chart.
    EXPECT_EQ(Column(f.lvLabTrendResults, 2),
              (std::vector<std::string>{"150 ", "125 ", "121 ", "130 "}));
    EXPECT_EQ(Column(f.lvLabTrendResults, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Graph().DrawnValues(), (std::vector<double>{150, 125, 121, 130}));
}

TEST_F(LabTrend, PlusEnlargesTheTableAndRestoresItByTheKey) {
    // Runs once without and once with the ZORVANE key. The keys are set before the window opens,
    // so each pass opens on its own keys.
    for (bool withKey : {false, true}) {
        SCOPED_TRACE(withKey ? "with ZORVANE" : "without ZORVANE");
        std::vector<std::string> keys{"ZORLT", "ZORLTP", "ZORLTE"};
        if (withKey) keys.push_back("ZORVANE");
        env.SetUserKeys(keys);
        frmTrend &f = Chosen(Values({"98", "101", "110"}));
        const int designed = f.lvLabTrendResults.Height();
        Robot::Get().Click(f.cmdPlus);
        EXPECT_EQ(f.cmdPlus.Caption(), "-");
        EXPECT_FALSE(f.grphTrends.Visible());
        EXPECT_FALSE(f.ckNumeric.Visible());
        // Enlarged, the table fills the frame below its own top, less the export button's height
        // and one text line.
        EXPECT_EQ(f.lvLabTrendResults.Height(), f.frResults.Height() - f.lvLabTrendResults.Top() -
                                                     f.cmdExport.Height() - f.TextHeight("X"));
        // nListHeight keeps the designed height so that "-" can restore it.
        EXPECT_EQ(f.nListHeight, designed);
        // Another test keeps the table enlarged; the hidden graph is drawn.
        Robot::Get().ChooseRow(f.lvLabTestTrend, 2);
        EXPECT_EQ(f.cmdPlus.Caption(), "-");
        Robot::Get().ChooseRow(f.lvLabTestTrend, 1);
        EXPECT_TRUE(Graph().Drawn());
        Robot::Get().Click(f.cmdPlus);
        EXPECT_EQ(f.cmdPlus.Caption(), "+");
        EXPECT_EQ(f.lvLabTrendResults.Height(), designed);
        // Restoring shows the graph and the switch again only with ZORVANE. Without it both stay
        // hidden while the table goes back to its height.
        EXPECT_EQ(f.grphTrends.Visible(), withKey);
        EXPECT_EQ(f.ckNumeric.Visible(), withKey);
        window.reset();
    }
}

TEST_F(LabTrend, PrintAndExportFollowTheirKeys) {
    // With ZORLT alone the graph still draws and "+" works, while print and export stay disabled.
    env.SetUserKeys({"ZORLT"});
    frmTrend &f = Chosen(Values({"98", "101", "110"}));
    EXPECT_TRUE(Graph().Drawn());
    EXPECT_FALSE(f.cmdPrint.Enabled());
    EXPECT_FALSE(f.cmdExport.Enabled());
    EXPECT_TRUE(f.cmdPlus.Enabled());
}

// The report: a printer font that gives 55 lines to the page.
class TrendReport : public LabTrend {
protected:
    // The working folder is moved to a temporary folder, so any file the print writes lands there.
    // The font size is stepped from 6 by 0.05 until Lines() gives 55, so the row positions below
    // can be worked out from a known page.
    void SetUp() override {
        LabTrend::SetUp();
        ASSERT_TRUE(dir.isValid());
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        printer::PrinterObject &p = printer::Printer();
        p.SetFontName("Courier New");
        for (double size = 6; size <= 20; size += 0.05) {
            p.SetFontSize(size);
            if (Lines() == 55) break;
        }
        ASSERT_EQ(Lines(), 55);
    }
    // The folder is restored and the font size put back before the base TearDown clears the
    // printer.
    void TearDown() override {
        QDir::setCurrent(saved);
        printer::Printer().SetFontSize(10);
        LabTrend::TearDown();
    }
    // Lines per page: the printable height divided by a line of 1.1 text heights, less 2, made
    // whole by report::ToWhole.
    static int Lines() {
        printer::PrinterObject &p = printer::Printer();
        return int(report::ToWhole(p.ScaleHeight() / (p.TextHeight("X") * 1.1) - 2));
    }
    // The text runs of a page that stand at x, top to bottom.
    static std::vector<std::string> At(const printer::Page &page, double x) {
        std::vector<std::string> out;
        for (const printer::TextRun &t : page.texts)
            if (std::abs(t.x - x) < 0.5) out.push_back(t.text);
        return out;
    }
    // The run of exactly this text at x.
    static const printer::TextRun *Run(const printer::Page &page, double x, const std::string &text) {
        for (const printer::TextRun &t : page.texts)
            if (std::abs(t.x - x) < 0.5 && t.text == text) return &t;
        return nullptr;
    }
    QTemporaryDir dir;
    QString saved;
};

// 40 values between 90 and 139: row i is 90 + (i·7) % 50, for example i = 1 gives 97 and i = 8
// gives 96.
TEST_F(TrendReport, FortyRowsOnTwoPagesWithTheGraphFromMemory) {
    std::vector<std::string> values;
    for (int i = 0; i < 40; ++i)
        values.push_back(std::to_string(90 + (i * 7) % 50));
    frmTrend &f = Chosen(Values(values));
    ASSERT_TRUE(f.cmdPrint.Enabled());
    Robot::Get().AnswerPrintDialog(true);
    Robot::Get().Click(f.cmdPrint);

    const printer::Document *doc = printer::LastDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pages.size(), 2u);
    printer::PrinterObject &p = printer::Printer();
    const double h = p.TextHeight("X"), w = p.TextWidth("X"), sw = doc->scaleWidth;
    auto whole = [](double v) { return report::ToWhole(v); };
    // The table is 52 character widths wide and centred. x1 is the No. column, x2 = x1 + 8 widths
    // is Date/Time and x3 = x2 + 24 widths is the result, each made whole as the report makes it.
    const double x1 = whole((sw - whole(52 * w)) / 2), x2 = whole(x1 + 8 * w), x3 = whole(x2 + 24 * w);

    // Page 1: date and time, the patient, the picture, the headings, rows 1 to 26.
    const printer::Page &one = doc->pages[0];
    ASSERT_FALSE(one.Find("03/09/26").empty());
    EXPECT_EQ(one.Find("03/09/26")[0]->x, 1);
    EXPECT_EQ(one.Find("03/09/26")[0]->y, 1);
    ASSERT_FALSE(one.Find("16:05").empty());
    // The time stands against the right edge, by the width of "XX:XX".
    EXPECT_DOUBLE_EQ(one.Find("16:05")[0]->x, sw - p.TextWidth("XX:XX"));
    ASSERT_FALSE(one.Find("ASHBY,NORA").empty());
    EXPECT_DOUBLE_EQ(one.Find("ASHBY,NORA")[0]->y, h * 2 * 1.1);
    ASSERT_FALSE(one.Find("000-12-3456 100234 04/17/1961").empty());
    EXPECT_DOUBLE_EQ(one.Find("000-12-3456")[0]->y, h * 3 * 1.1);
    EXPECT_TRUE(one.Find("TREND GRAPH").empty()); // the picture carries the title
    ASSERT_EQ(one.pictures.size(), 1u);
    EXPECT_EQ(one.pictures[0].x, 1);
    // The picture starts 5.5 text heights down, spans the width less one character, and is an
    // in-memory image with no file source.
    EXPECT_EQ(one.pictures[0].y, whole(5.5 * h));
    EXPECT_DOUBLE_EQ(one.pictures[0].width, sw - w);
    EXPECT_FALSE(one.pictures[0].image.isNull());
    EXPECT_EQ(one.pictures[0].source, "");
    ASSERT_FALSE(one.Find("Ref Range").empty());
    EXPECT_EQ(one.Find("Date/Time")[0]->y, whole(30.8 * h));
    std::vector<std::string> numbers = At(one, x1);
    ASSERT_EQ(numbers.size(), 27u); // the heading and 26 rows
    EXPECT_EQ(numbers[1], "1");
    EXPECT_EQ(numbers[26], "26");
    ASSERT_NE(Run(one, x1, "26"), nullptr);
    EXPECT_EQ(Run(one, x1, "26")->y, whole(h * 55 * 1.1));
    EXPECT_EQ(Run(one, x1, "1")->y, whole(h * 30 * 1.1));
    ASSERT_EQ(one.Find("Continued").size(), 1u);
    EXPECT_EQ(one.Find("Continued")[0]->y, whole(h * 56 * 1.1));

    // Page 2: title, page number, patient, headings, rows 27 to 40 from line 6.
    const printer::Page &two = doc->pages[1];
    ASSERT_FALSE(two.Find(" GLUCOSE  TREND GRAPH").empty());
    EXPECT_EQ(two.Find(" GLUCOSE  TREND GRAPH")[0]->y, 1);
    ASSERT_FALSE(two.Find("Page - 2").empty());
    EXPECT_DOUBLE_EQ(two.Find("Page - 2")[0]->y, h * 1.1);
    EXPECT_DOUBLE_EQ(two.Find("ASHBY,NORA")[0]->y, h * 3 * 1.1);
    EXPECT_EQ(two.Find("Date/Time")[0]->y, whole(5.5 * h));
    numbers = At(two, x1);
    ASSERT_EQ(numbers.size(), 15u);
    EXPECT_EQ(numbers[1], "27");
    EXPECT_EQ(numbers[14], "40");
    ASSERT_NE(Run(two, x1, "27"), nullptr);
    EXPECT_EQ(Run(two, x1, "27")->y, whole(h * 6 * 1.1));
    EXPECT_TRUE(two.pictures.empty());
    // The result printed on row 27 is the table's own 27th value cell.
    EXPECT_EQ(At(two, x3)[1], f.lvLabTrendResults.ListItems()(27).SubItem(2));

    // No picture of the patient's values is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(TrendReport, ThePrintedTableFollowsASortedTable) {
    frmTrend &f = Chosen(Values({"98", "140", "101", "120"}));
    // Sorted by the value column before printing.
    Robot::Get().ClickColumn(f.lvLabTrendResults, 3);
    const std::vector<std::string> sorted = Column(f.lvLabTrendResults, 2);
    ASSERT_NE(sorted, (std::vector<std::string>{"98 ", "140 ", "101 ", "120 "}));
    Robot::Get().AnswerPrintDialog(true);
    Robot::Get().Click(f.cmdPrint);
    const printer::Document *doc = printer::LastDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pages.size(), 1u);
    printer::PrinterObject &p = printer::Printer();
    const double w = p.TextWidth("X"), sw = doc->scaleWidth;
    auto whole = [](double v) { return report::ToWhole(v); };
    const double x1 = whole((sw - whole(52 * w)) / 2), x2 = whole(x1 + 8 * w), x3 = whole(x2 + 24 * w);
    // Row numbers print 1 to 4 down the page while the result column follows the sorted table. The
    // first run at x3 is the heading, which erase drops.
    EXPECT_EQ(At(doc->pages[0], x1), (std::vector<std::string>{"No.", "1", "2", "3", "4"}));
    std::vector<std::string> printed = At(doc->pages[0], x3);
    printed.erase(printed.begin());
    EXPECT_EQ(printed, sorted);
    // The printed graph is the one drawn before the sort.
    EXPECT_EQ(Graph().DrawnValues(), (std::vector<double>{98, 140, 101, 120}));
}

TEST_F(TrendReport, CancelPrintsNothing) {
    frmTrend &f = Chosen(Values({"98", "101"}));
    // Answering the print dialog with cancel leaves no document and no job open.
    Robot::Get().AnswerPrintDialog(false);
    Robot::Get().Click(f.cmdPrint);
    EXPECT_EQ(printer::LastDocument(), nullptr);
    EXPECT_FALSE(printer::Printer().Printing());
}

TEST_F(TrendReport, APrinterThatFailsIsReportedAndNothingStaysOpen) {
    // The render hook reports failure with an error text, and the window shows that text in a
    // message box.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "the printer is out of paper";
        return false;
    });
    frmTrend &f = Chosen(Values({"98", "101"}));
    Robot::Get().AnswerPrintDialog(true);
    Robot::Get().ExpectMsgBox("out of paper");
    Robot::Get().Click(f.cmdPrint);
    EXPECT_FALSE(printer::Printer().Printing());
}

// The export, read back from the workbook the desktop is handed.
TEST_F(LabTrend, ExportWritesTheTableInItsCurrentOrder) {
    // Flags and ranges differ per row so that each column of the sheet shows its own cases: two
    // ranges, a range with no low and no range.
    std::vector<Result> results = {
        {"98", "", "70", "110"},
        {"180", "H", "70", "110"},
        {"5.2", "L", "", "200"},
        {"120", "", "", ""},
    };
    frmTrend &f = Chosen(results);
    // The export follows the table's sorted order, so the expected cells are read from the table
    // after the sort.
    Robot::Get().ClickColumn(f.lvLabTrendResults, 3);
    const auto cells = Column(f.lvLabTrendResults, 2);
    const auto ranges = Column(f.lvLabTrendResults, 3);
    const auto times = Column(f.lvLabTrendResults, 1);
    ASSERT_TRUE(f.cmdExport.Enabled());
    Robot::Get().Click(f.cmdExport);

    ASSERT_EQ(Robot::Get().DocumentsOpened().size(), 1u);
    const zor::testing::Xlsx x = zor::testing::ReadXlsx(Robot::Get().DocumentsOpened()[0]);
    ASSERT_FALSE(x.cells.empty());
    EXPECT_EQ(x.Value("A1"), "ASHBY,NORA");
    EXPECT_TRUE(x.Bold("A1"));
    // The ids are joined by three blanks, not one as in the printed report.
    EXPECT_EQ(x.Value("A2"), "000-12-3456   100234   04/17/1961");
    EXPECT_TRUE(x.Bold("A2"));
    EXPECT_EQ(x.Value("A4"), "GLUCOSE RESULTS (4)");
    EXPECT_TRUE(x.Bold("A4"));
    // The heading is centred across A4, C4 and E4 with centerContinuous.
    for (const char *ref : {"A4", "C4", "E4"})
        EXPECT_EQ(x.Alignment(ref), "centerContinuous") << ref;
    const char *headings[] = {"DATE", "TIME", "RESULT", "FLAG", "RANGE"};
    for (int c = 0; c < 5; ++c) {
        const std::string ref = std::string(1, char('A' + c)) + "6";
        EXPECT_EQ(x.Value(ref), headings[c]);
        EXPECT_TRUE(x.Bold(ref)) << ref;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string r = std::to_string(i + 7);
        const std::string &cell = cells[size_t(i)];
        // Column A takes the first 9 characters of the time cell, so "01/01/26 @ 08:30" gives
        // "01/01/26 " with its trailing blank. Column B is " 08:30", the same for every row
        // because every result here is at 08:30.
        EXPECT_EQ(x.Value("A" + r), times[size_t(i)].substr(0, 9));
        EXPECT_EQ(x.Value("B" + r), " 08:30");
        // The value cell splits at its first blank into result (C) and flag (D). The range's "-"
        // becomes " to ", and "-" alone becomes empty.
        EXPECT_EQ(x.Value("C" + r), cell.substr(0, cell.find(' ')));
        EXPECT_EQ(x.Value("D" + r), cell.substr(cell.find(' ') + 1));
        const std::string &range = ranges[size_t(i)];
        EXPECT_EQ(x.Value("E" + r), range == "70-110" ? "70 to 110" : range == "-200" ? " to 200" : "");
    }
    EXPECT_EQ(x.Value("A12"), "AVERAGE:");
    EXPECT_TRUE(x.Bold("A12"));
    ASSERT_EQ(x.cells.count("C12"), 1u);
    // The formula text is compared as written, and its value is the mean of the four results: (98
    // + 180 + 5.2 + 120) / 4 = 100.8.
    EXPECT_EQ(x.cells.at("C12").formula, "AVERAGE(C4:C10)");
    EXPECT_NEAR(std::stod(x.Value("C12")), (98 + 180 + 5.2 + 120) / 4, 1e-9);
    EXPECT_EQ(x.NumberFormat("C12"), "####.##");
    EXPECT_TRUE(x.Bold("C12"));
    EXPECT_EQ(x.selection, "H1");
}

TEST_F(LabTrend, NoSpreadsheetProgramShowsTheMessageAndWritesNothing) {
    // The hook is saved and set to null so that no program can take the workbook, and it is
    // restored before the checks.
    auto saved = zor::Hooks().openDocument;
    zor::Hooks().openDocument = nullptr;
    frmTrend &f = Chosen(Values({"98", "101"}));
    Robot::Get().ExpectMsgBox("Unable To Open Microsoft Excel");
    Robot::Get().Click(f.cmdExport);
    zor::Hooks().openDocument = saved;
    EXPECT_TRUE(Robot::Get().DocumentsOpened().empty());
}

TEST_F(LabTrend, AWorkbookTheDesktopCannotOpenIsReported) {
    auto saved = zor::Hooks().openDocument;
    // A hook that returns false stands for a workbook the desktop fails to open, and the window
    // reports it.
    zor::Hooks().openDocument = [](const std::string &) { return false; };
    frmTrend &f = Chosen(Values({"98", "101"}));
    Robot::Get().ExpectMsgBox("could not be opened");
    Robot::Get().Click(f.cmdExport);
    zor::Hooks().openDocument = saved;
}

} // namespace lab_trend_test_cases
