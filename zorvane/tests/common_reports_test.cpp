// The printing routines every report shares: whole twips, the two centring
// rules, the top line, the patient line, the summary heading, the page
// break with "Continued" and a report that cannot be finished. Pages are
// read back from the printer's record.
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reports.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_reports_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// Fixture for the report tests. Each test starts with the robot reset and the record of finished
// documents emptied. Output goes to a file in a temporary folder. The clock is fixed, so the date
// and time printed in headings are known in advance.
class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        printer::ClearFinishedDocuments();
        printer::PrintSettings s;
        s.outputFile = dir.path().toStdString() + "/report.pdf";
        printer::Printer().SetSettings(s);
        // The hook returns true and leaves the error text alone, so finishing a document counts as
        // printed without rendering a PDF; tests that need a failure or a real file replace or
        // clear it.
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 7, 45));
    }
    // A failing test can leave a document open, so KillDoc ends it here; the hook and settings are
    // then reset so that no test inherits another's printer.
    void TearDown() override {
        printer::Printer().KillDoc();
        printer::SetRenderHook(nullptr);
        printer::Printer().SetSettings({});
        rt::ResetClock();
        ClearCurrentPatient();
        Robot::Get().CheckAllUsed();
    }
    // QTemporaryDir deletes its folder when it is destroyed, so each test's output path lasts only
    // for that test.
    QTemporaryDir dir;
};

// ToWhole takes ties to the even twip by default (2.5 gives 2, 3.5 gives 4); Whole::Down takes the
// floor, not the value toward zero, so -0.5 gives -1.
TEST(ReportRounding, WholeTwipsTakeHalvesToTheEvenTwip) {
    struct Case {
        double value;
        double halfEven, down;
    } cases[] = {
        {2.5, 2, 2},          {3.5, 4, 3},  {1440.5, 1440, 1440},
        {1441.5, 1442, 1441}, {7.49, 7, 7}, {-0.5, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(report::ToWhole(c.value), c.halfEven);
        EXPECT_EQ(report::ToWhole(c.value, report::Whole::Down), c.down);
    }
}

TEST(ReportRounding, HeadingsRoundFirstAndContinuedHalvesFirst) {
    // Page width, text width, heading start, "Continued" start.
    struct Case {
        double width, text;
        double roundFirst, halveFirst;
    } cases[] = {
        {103, 0, 51, 52},     // 51.5: the remainder dropped, or to the even twip
        {101, 0, 50, 50},     // 50.5 both ways
        {102.6, 0, 51, 51},   // 103 halved; 51.3
        {100.5, 0, 50, 50},   // 100 halved; 50.25
        {101.5, 0, 51, 51},   // 102 halved; 50.75
        {1000, 1003, -1, -2}, // a text wider than the page: toward zero, or to even
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(report::CentreRoundFirst(c.width, c.text), c.roundFirst);
        EXPECT_EQ(report::CentreHalveFirst(c.width, c.text), c.halveFirst);
    }
    // The whole twip below: both rules agree.
    EXPECT_EQ(report::CentreRoundFirst(103.9, 0, report::Whole::Down), 51);
    // Round-first takes 103.9 down to 103 and halves it to 51; halve-first takes 51.95 down to 51.
    EXPECT_EQ(report::CentreHalveFirst(103.9, 0, report::Whole::Down), 51);
}

TEST(ReportRounding, PageTexts) {
    EXPECT_EQ(report::PageText(2), "Page - 2");
    EXPECT_EQ(report::PageText(12), "Page - 12");
    // The signed form keeps two blanks after the dash whatever the page number's width.
    EXPECT_EQ(report::PageTextWithSign(2), "Page -  2");
    EXPECT_EQ(report::PageTextWithSign(10), "Page -  10");
}

// ColumnStarts begins at 1, and its first entry adds nothing. Each later start is the previous
// start plus that entry's count of X widths, rounded half-even at every step. So start 4 rests on
// the rounded starts before it, not on 1 + 83 widths rounded once.
TEST_F(ReportsTest, ColumnStartsAddStepsFromOneEachAWholeTwip) {
    report::SetFont("Courier New", 8);
    // XWidth is read after SetFont, so the expected starts use the same character width as
    // ColumnStarts.
    const double w = report::XWidth();
    const std::vector<double> starts = report::ColumnStarts({0, 12, 12, 37, 22});
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[0], 1);
    // Each start from the previous one, brought to a whole twip each time.
    EXPECT_EQ(starts[1], rt::RoundHalfEven(1 + 12 * w));
    EXPECT_EQ(starts[2], rt::RoundHalfEven(starts[1] + 12 * w));
    EXPECT_EQ(starts[3], rt::RoundHalfEven(starts[2] + 37 * w));
    EXPECT_EQ(starts[4], rt::RoundHalfEven(starts[3] + 22 * w));
}

// A summary report of `rows` rows with a fixed number of lines per page.
const printer::Document *PrintRows(int rows, double linesPerPage) {
    // The job is a local: a later test shows that leaving its scope without Finish throws the
    // document away.
    report::ReportJob job;
    report::StartSummaryDocument();
    // The heading prints the printer's current page number, so each page's heading can be told
    // apart.
    auto heading = [] {
        report::PrintAt(1, 1, "HEAD " + std::to_string(printer::Printer().Page()));
    };
    report::PageBreaker pages(linesPerPage, 10, heading);
    heading();
    for (int i = 1; i <= rows; ++i) {
        report::PrintAt(1, pages.Y(), "row " + std::to_string(i));
        pages.RowDone();
    }
    // A gtest expectation outside a test body still records its failure against the running test.
    EXPECT_TRUE(job.Finish());
    return printer::LastDocument();
}

TEST_F(ReportsTest, PageBreakAfterEveryRowWithContinuedTwoLinesBelow) {
    // 82.4 lines: rows on lines 10 to 82, 73 to a page.
    struct Case {
        int rows;
        std::vector<int> rowsPerPage;
    } cases[] = {
        {0, {0}},      // the heading alone
        {72, {72}},    // room to spare
        {73, {73, 0}}, // the last row fills the page: a page with the heading alone
        {74, {73, 1}}, {150, {73, 73, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        const printer::Document *doc = PrintRows(c.rows, 82.4);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages.size(), c.rowsPerPage.size());
        // Line height is the height of "X" in the printer's font; the rows below are placed in
        // whole multiples of it.
        const double h = printer::Printer().TextHeight("X");
        int first = 1;
        for (size_t p = 0; p < doc->pages.size(); ++p) {
            SCOPED_TRACE(p);
            const printer::Page &page = doc->pages[p];
            EXPECT_EQ(page.Find("HEAD " + std::to_string(p + 1)).size(), 1u);
            const auto rows = page.Find("row ");
            ASSERT_EQ(int(rows.size()), c.rowsPerPage[p]);
            for (size_t r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(rows[r]->text, "row " + std::to_string(first + int(r)));
                EXPECT_DOUBLE_EQ(rows[r]->y, (10 + double(r)) * h);
            }
            // first carries the row count across pages, so numbering must run on without a gap.
            first += int(rows.size());
            const auto continued = page.Find("Continued");
            // Only a page followed by another carries "Continued". It sits two lines below the
            // last row line, at 84, and is centred on the document's width by the halve-first
            // rule.
            if (p + 1 < doc->pages.size()) {
                ASSERT_EQ(continued.size(), 1u);
                EXPECT_DOUBLE_EQ(continued[0]->y, 84 * h);
                EXPECT_EQ(continued[0]->x,
                          report::CentreHalveFirst(doc->scaleWidth, continued[0]->width));
            } else {
                EXPECT_TRUE(continued.empty());
            }
        }
    }
}

TEST_F(ReportsTest, SummaryReportFillsPagesByThePrintersOwnLines) {
    report::SetFont("Courier New", 8);
    auto &p = printer::Printer();
    const double perPage = p.ScaleHeight() / p.TextHeight("X") - 3;
    const int full = int(std::floor(perPage)) - 9; // lines 10 to the limit
    auto heading = [] { report::PrintAt(1, 1, "HEAD"); };
    auto row = [](int i, double y) { report::PrintAt(1, y, "row " + std::to_string(i)); };
    struct Case {
        int rows;
        size_t pages;
    } cases[] = {{0, 1}, {full - 1, 1}, {full, 2}, {full + 1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(report::PrintSummaryReport(c.rows, row, heading));
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages.size(), c.pages);
        EXPECT_EQ(doc->pages.back().Find("HEAD").size(), 1u);
        // The first page holds every row up to the page's capacity.
        EXPECT_EQ(int(doc->pages[0].Find("row ").size()), std::min(c.rows, full));
        EXPECT_EQ(doc->pages[0].Find("Continued").size(), c.pages > 1 ? 1u : 0u);
        // The last run printed on the first page is in the report font, even after a page break.
        EXPECT_EQ(doc->pages[0].texts.back().font.name, "Courier New");
    }
}

// StartSummaryDocument sets letter paper and plain Courier New 8. The summary's lines per page
// keep their fraction rather than being floored.
TEST_F(ReportsTest, SummaryLinesPerPageKeepTheirFraction) {
    report::StartSummaryDocument();
    auto &p = printer::Printer();
    EXPECT_EQ(p.PaperSize(), printer::kPaperLetter);
    EXPECT_EQ(p.FontName(), "Courier New");
    EXPECT_EQ(p.FontSize(), 8);
    EXPECT_FALSE(p.FontBold());
    EXPECT_FALSE(p.FontItalic());
    EXPECT_DOUBLE_EQ(report::SummaryLinesPerPage(), p.ScaleHeight() / p.TextHeight("X") - 3);
    // No ReportJob owns this document, so it is ended here.
    p.KillDoc();
}

// The first page's heading has the date at (1,1) and the time flush right, with no page number.
// Later pages show "Page - n" centred at the top instead of the date and time. The title and the
// patient line are printed on both pages; the captions and their two rules only where captions are
// given.
TEST_F(ReportsTest, SummaryHeadingOnTheFirstAndLaterPages) {
    testenv::TestEnv env;
    ASSERT_TRUE(env.Ok()) << env.Error();
    gsPatientName = "DOE,JANE Q";
    gsPatientSex = "F";
    gsPatientDOB = "04/12/1961";
    gsPatientSSN = "000-12-3456";
    gsPatientChartNo = "104421";
    {
        report::ReportJob job;
        report::StartSummaryDocument();
        const std::vector<double> starts = report::ColumnStarts({0, 30});
        const std::vector<report::Caption> captions = {{"Item", starts[0]}, {"Data", starts[1]}};
        report::PrintSummaryHeading("AMBULATORY CARE RECORD BRIEF", captions);
        printer::Printer().NewPage();
        report::PrintSummaryHeading("PURPOSE of VISIT SUMMARY");
        ASSERT_TRUE(job.Finish());
    }
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    auto &p = printer::Printer();
    // Heights and widths are measured in the report's font after the job, so the font is set again
    // rather than taken from whatever the printer holds.
    report::SetFont("Courier New", 8);
    const double h = p.TextHeight("X"), w = p.TextWidth("X"), width = doc->scaleWidth;
    // one expects exactly one run with that exact text. When there is none, it returns a static
    // empty run, so the expectations that follow fail rather than reading through a null pointer.
    auto one = [](const printer::Page &page, const std::string &text) -> const printer::TextRun & {
        std::vector<const printer::TextRun *> found;
        for (const printer::TextRun &run : page.texts)
            if (run.text == text) found.push_back(&run);
        EXPECT_EQ(found.size(), 1u) << text;
        static const printer::TextRun none;
        return found.empty() ? none : *found[0];
    };
    // Headings are centred by the round-first rule, unlike "Continued".
    auto centredAt = [&](const printer::Page &page, const std::string &text, double y) {
        const printer::TextRun &run = one(page, text);
        EXPECT_EQ(run.x, report::CentreRoundFirst(width, run.width)) << text;
        EXPECT_DOUBLE_EQ(run.y, y) << text;
    };

    const printer::Page &first = doc->pages[0];
    const printer::TextRun &date = one(first, "03/09/26");
    EXPECT_EQ(date.x, 1);
    EXPECT_EQ(date.y, 1);
    const printer::TextRun &time = one(first, "07:45");
    EXPECT_EQ(time.x, rt::RoundHalfEven(width - time.width));
    EXPECT_EQ(time.y, 1);
    EXPECT_TRUE(first.Find("Page -").empty());
    centredAt(first, "*** CONFIDENTIAL PATIENT INFORMATION ***", h);
    centredAt(first, "NORTHSIDE CLINIC", 2 * h);
    centredAt(first, "AMBULATORY CARE RECORD BRIEF", 3 * h);
    // The patient line's starts, each from the one before.
    const double sex = rt::RoundHalfEven(30 * w + 1), dob = rt::RoundHalfEven(sex + 2 * w),
                 ssn = rt::RoundHalfEven(dob + 12 * w), chart = rt::RoundHalfEven(ssn + 10 * w);
    // The patient fields begin 30, 2, 12 and 10 character widths apart, each start rounded from
    // the one before, the way ColumnStarts builds them.
    const std::pair<std::string, double> patient[] = {{"DOE,JANE Q", 1},
                                                      {"F", sex},
                                                      {"04/12/1961", dob},
                                                      {"000-12-3456", ssn},
                                                      {"104421", chart}};
    for (const auto &[text, x] : patient) {
        const printer::TextRun &run = one(first, text);
        EXPECT_EQ(run.x, x) << text;
        EXPECT_DOUBLE_EQ(run.y, 5 * h) << text;
    }
    // Captions half a line above line 8, "Data" exactly where column 2 starts.
    const double captionY = rt::RoundHalfEven(8 * h - h / 2);
    EXPECT_EQ(one(first, "Item").x, 1);
    EXPECT_EQ(one(first, "Item").y, captionY);
    // "Data" lands on starts[1], the same whole twip as the patient line's sex field.
    EXPECT_EQ(one(first, "Data").x, rt::RoundHalfEven(30 * w + 1));
    EXPECT_EQ(one(first, "Data").y, captionY);
    // The first page has two rules, above and below the caption line, each running from x 1 to the
    // full scale width.
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(first.lines[0].y1, 7 * h);
    EXPECT_DOUBLE_EQ(first.lines[1].y1, 9 * h);
    EXPECT_EQ(first.lines[0].x1, 1);
    EXPECT_EQ(first.lines[0].x2, width);

    const printer::Page &second = doc->pages[1];
    centredAt(second, "Page - 2", 1);
    EXPECT_TRUE(second.Find("03/09/26").empty());
    EXPECT_TRUE(second.Find("07:45").empty());
    centredAt(second, "PURPOSE of VISIT SUMMARY", 3 * h);
    EXPECT_TRUE(second.Find("Item").empty());
    // The second page has no captions and keeps a single rule.
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.Find("DOE,JANE Q").size(), 1u);
}

// The hook fails with an error text, so Finish returns false. The user sees one "Error" box whose
// text is the error after "The report could not be printed: ". Printing has ended and the
// hourglass is reset to the default pointer. The document stays in the record, marked as not
// printed.
TEST_F(ReportsTest, AReportThatCannotBeFinishedSaysWhyAndLeavesNothingOpen) {
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "Cannot write the file /no/such/folder/report.pdf.";
        return false;
    });
    zor::Screen::SetMousePointer(zor::vbHourglass);
    Robot::Get().ExpectMsgBox("Cannot write the file /no/such/folder/report.pdf.");
    {
        report::ReportJob job;
        report::StartSummaryDocument();
        report::PrintAt(1, 10, "row");
        EXPECT_FALSE(job.Finish());
    }
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 1u);
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Error");
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Text,
              "The report could not be printed: Cannot write the file /no/such/folder/report.pdf.");
    EXPECT_FALSE(printer::Printer().Printing());
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    ASSERT_TRUE(printer::LastDocument());
    EXPECT_FALSE(printer::LastDocument()->printed);
}

// A job that leaves scope unfinished ends printing and records no document. It also resets the
// pointer, so the next report starts on page 1 without the abandoned text.
TEST_F(ReportsTest, AReportLeftUnfinishedIsThrownAway) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    {
        report::ReportJob job;
        report::StartSummaryDocument();
        report::PrintAt(1, 10, "half a report");
        ASSERT_TRUE(printer::Printer().Printing());
    }
    EXPECT_FALSE(printer::Printer().Printing());
    EXPECT_EQ(printer::LastDocument(), nullptr);
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    // The next report starts clean on page 1.
    const printer::Document *doc = PrintRows(1, 82.4);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    EXPECT_TRUE(doc->pages[0].Find("half").empty());
}

// With the hook cleared, the real renderer tries to write into a folder that does not exist. The
// job's name, "The summary", takes the place of "The report" at the start of the message.
TEST_F(ReportsTest, ARealPdfThatCannotBeWrittenIsReported) {
    printer::SetRenderHook(nullptr);
    printer::PrintSettings s;
    s.outputFile = dir.path().toStdString() + "/missing/folder/report.pdf";
    printer::Printer().SetSettings(s);
    Robot::Get().ExpectMsgBox("could not be printed");
    {
        report::ReportJob job("The summary");
        report::StartSummaryDocument();
        report::PrintAt(1, 10, "row");
        EXPECT_FALSE(job.Finish());
    }
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 1u);
    EXPECT_NE(Robot::Get().MessageBoxes()[0].Text.find(
                  "The summary could not be printed: Cannot write the file"),
              std::string::npos);
    EXPECT_FALSE(printer::Printer().Printing());
}

} // namespace common_reports_test_cases
