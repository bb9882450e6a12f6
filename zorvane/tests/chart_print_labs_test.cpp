// The Labs tab's lab and microbiology reports and the Problems tab's problem
// list and problem reports, printed from their Print buttons: the lab-style
// and problem headings at their places, page breaks, the result and flag
// split, the cuts, the order of the notes, the printer's font as it stands,
// a failing printer, and real PDF files read back as text.
#include "chart_env.h"
#include "chart_print_env.h"

#include "platform/forms/environment.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reports.h"

#include <QTemporaryDir>

#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_labs_test_cases {

using namespace zorvane;
using chart_env::ChartTest;
using zor::robot::Robot;
namespace printer = zor::printer;

// Drives frmChart's print buttons and print methods through the robot and the recording printer,
// then checks the recorded pages. The checks cover each text run's exact string, its x, its y
// within kNear of a multiple of the measured height h, and the ruled lines. LabReportsTest
// supplies the banner, the lab list rows and the expected geometry (column starts, line rows,
// lines a page holds), and ProblemReportsTest adds problem and note records in gaProblemRecords
// and pickers for the Problems tab. Each test prints inside InChart and reads
// printer::LastDocument or FinishedDocuments, clearing finished documents first when it prints in
// a loop.
constexpr double kNear = 1e-3;

// Lab report fixture: a chart with the two user keys granted, its printing connected and the
// printer recording. Its helpers fill the banner and the lab list and give the report's expected
// positions from the measured w and h.
class LabReportsTest : public ChartTest, public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        env->SetUserKeys({"ZORTLR", "ZORTPV"}, true);
        ConnectChartPrinting();
        StartRecording();
    }
    void TearDown() override {
        // Recording stops before the chart is torn down, the reverse of SetUp's order.
        StopRecording();
        ChartTest::TearDown();
    }

    // Fills the four banner labels the heading prints: the name on its own line, then SSN, chart
    // number and date of birth, which the heading tests expect joined by single blanks as one
    // text.
    static void SetBanner(frmChart &c, const std::string &name = "DOE,JANE") {
        c.lblName.SetCaption(name);
        c.lblSSN.SetCaption("000-12-3456");
        c.lblChartNo.SetCaption("10234");
        c.lblDOB.SetCaption("04/05/61");
    }
    // Rows of texts: the item text, then sub-items 1, 2 ...
    static void SetRows(frmChart &c, const std::vector<std::vector<std::string>> &rows) {
        zor::ListItemList &items = c.lvLabResults.ListItems();
        // Cleared first so each call replaces the previous rows; cells.at(0) throws on an empty
        // inner vector, so every row needs its item text, while an empty outer vector leaves the
        // list empty.
        items.Clear();
        for (const auto &cells : rows) {
            zor::ListItem &item = items.Add(-1, "", cells.at(0));
            // Sub-item numbers match the cell index, so cells[2] is the result, cells[3] the
            // units, cells[4] the normals and cells[5] the specimen.
            for (size_t i = 1; i < cells.size(); ++i)
                item.SetSubItem(int(i), cells[i]);
        }
    }
    // n rows alike but for their numbers; the result "5.2  H" carries the flag after two blanks,
    // and "BLOOD" is the specimen the report leaves out.
    static std::vector<std::vector<std::string>> LabRows(int n) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({"Row " + std::to_string(i), "TEST " + std::to_string(i), "5.2  H",
                            "mg/dL", "1.0-9.9", "BLOOD"});
        return rows;
    }
    // Prints from the Labs tab's button, answering the dialog with OK.
    static void PrintLabs(frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        // Enabled directly, whatever state the chart left the button in.
        c.cmdPrintLabs.SetEnabled(true);
        // The dialog answer is given before the click that opens the dialog.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintLabs);
    }

    // The report's measures, after StartRecording's "Courier New" 8.
    double Grid(double n) const { return n * 1.1 * h; }
    // Line n of the lab body where the report prints it: n line heights of 1.1 h, rounded by
    // report::ToWhole; problem report texts are checked against Grid unrounded.
    double RowY(int line) const { return report::ToWhole(Grid(line)); }
    int MaxLines(const printer::Document &doc) const {
        // Body lines one page holds: page height over the line height, less four, rounded half to
        // even; a quotient of 54.5 gives 50.5 and then 50.
        return int(rt::RoundHalfEven(doc.scaleHeight / (1.1 * h) - 4));
    }
    std::vector<double> Starts(const std::vector<double> &steps) const {
        // The first column at 1 and each next one at the previous start plus its step in widths,
        // rounded at each step so the rounding carries on; steps[0] is never read.
        std::vector<double> out{1};
        for (size_t i = 1; i < steps.size(); ++i)
            out.push_back(report::ToWhole(out.back() + steps[i] * w));
        return out;
    }
    // Date/Time, Test, Result, Flags, Units and Normals: 18 widths after the first start, then 40,
    // then 8 for each of the last three.
    std::vector<double> LabStarts() const { return Starts({0, 18, 40, 8, 8, 8}); }
    // Seven starts for the six microbiology captions and the last, uncaptioned column.
    std::vector<double> MicroStarts() const { return Starts({0, 17, 27, 8, 27, 22, 15}); }

    static const printer::TextRun *At(const printer::Page &page, const std::string &text,
                                      double y) {
        // Text must match exactly and y within kNear; x is not matched, and the first such run is
        // returned, or null when there is none.
        for (const printer::TextRun &run : page.texts)
            if (run.text == text && std::abs(run.y - y) < kNear) return &run;
        return nullptr;
    }
    static bool HasLineAt(const printer::Page &page, double y, double sw) {
        // Only a horizontal rule at y spanning the printable width from x 1 to sw exactly counts.
        for (const printer::LineItem &l : page.lines)
            if (std::abs(l.y1 - y) < kNear && std::abs(l.y2 - y) < kNear && l.x1 == 1 &&
                l.x2 == sw)
                return true;
        return false;
    }
    // Whether every text of the page stands clear of the others on its line.
    static ::testing::AssertionResult NothingOverprinted(const printer::Page &page) {
        for (const printer::TextRun &a : page.texts)
            for (const printer::TextRun &b : page.texts) {
                // Every ordered pair on the same line where a starts at or left of b.
                if (&a == &b || std::abs(a.y - b.y) > kNear || a.x > b.x) continue;
                // Runs of blanks alone carry no ink and are passed over.
                if (a.text.find_first_not_of(' ') == std::string::npos ||
                    b.text.find_first_not_of(' ') == std::string::npos)
                    continue;
                // a starts first: its inked part (the report fonts are of one
                // width a character) must end before b starts.
                const double ink =
                    a.width * double(a.text.find_last_not_of(' ') + 1) / double(a.text.size());
                // Ink is the run's width scaled by the share of characters up to its last
                // non-blank: "5.2  " of width 5 has ink 3. Two runs at one x meet both ways round,
                // so only the pair whose a comes first in the vector is reported.
                if (a.x + ink > b.x + kNear && !(a.x == b.x && &a > &b))
                    return ::testing::AssertionFailure()
                           << "\"" << a.text << "\" runs under \"" << b.text << "\"";
            }
        return ::testing::AssertionSuccess();
    }
    // Counts runs on all pages whose text is exactly text; runs holding it as a part are not
    // counted.
    static size_t Count(const printer::Document &doc, const std::string &text) {
        size_t n = 0;
        for (const printer::Page &p : doc.pages)
            for (const printer::TextRun &run : p.texts)
                n += run.text == text;
        return n;
    }
};

// ---- the lab-style heading ---------------------------------------------------

TEST_F(LabReportsTest, TheLabHeadingOnPageOneAndTwo) {
    // Eighty rows overflow one page, giving two; the title keeps its outer blanks.
    const std::string title = " All Tests ( 80) <All> ";
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, LabRows(80));
        c.frLabResults.SetCaption(title);
        PrintLabs(c);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(doc->pages.size(), 2u);
    const double sw = doc->scaleWidth;
    const std::vector<double> starts = LabStarts();
    const char *captions[] = {"Date/Time", "Test", "Result", "Flags", "Units", "Normals"};

    struct Expect {
        double heading, title, page, name, ids, upper, captions, lower;
    };
    // Heading y in multiples of h. On page 2 the centred page number at 3.3 h moves everything
    // below it down: the name from 4.4 to 5.5 h, the rules from 7.0 and 9.6 h to 8.0 and 10.8 h.
    const Expect pages[] = {
        {1.1, 2.2, 0, 4.4, 5.5, 7.0, 7.7, 9.6},
        {1.1, 2.2, 3.3, 5.5, 6.6, 8.0, 8.8, 10.8},
    };
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const printer::Page &page = doc->pages[size_t(p)];
        const Expect &e = pages[p];
        // Date and time stand only on page 1, top left and flush right, the time ending where
        // "XX:XX" would end as the printer measures it.
        const printer::TextRun *date = Printed(page, "03/09/26"), *time = Printed(page, "07:45");
        if (p == 0) {
            ASSERT_TRUE(date && time);
            EXPECT_EQ(date->x, 1);
            EXPECT_EQ(date->y, 1);
            EXPECT_NEAR(time->x, sw - printer::Printer().TextWidth("XX:XX"), kNear);
            EXPECT_EQ(time->y, 1);
            // Page 1 has no page number.
            EXPECT_TRUE(page.Find("Page -").empty());
        } else {
            EXPECT_FALSE(date || time);
            const printer::TextRun *text = At(page, "Page -  2", e.page * h);
            ASSERT_TRUE(text);
            // Centred: the run starts at half the width it leaves over.
            EXPECT_NEAR(text->x, (sw - text->width) / 2, kNear);
        }
        const printer::TextRun *heading = At(page, "Patient Result Report", e.heading * h);
        ASSERT_TRUE(heading);
        EXPECT_NEAR(heading->x, (sw - heading->width) / 2, kNear);
        // The title's blanks count in its width: centred as printed.
        const printer::TextRun *t = At(page, title, e.title * h);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->width, title.size() * w, 0.01);
        EXPECT_NEAR(t->x, (sw - t->width) / 2, kNear);
        const printer::TextRun *name = At(page, "DOE,JANE", e.name * h);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->x, 1);
        const printer::TextRun *ids = At(page, "000-12-3456 10234 04/05/61", e.ids * h);
        ASSERT_TRUE(ids);
        EXPECT_EQ(ids->x, 1);
        EXPECT_TRUE(HasLineAt(page, e.upper * h, sw));
        EXPECT_TRUE(HasLineAt(page, e.lower * h, sw));
        // The two rules and no others.
        EXPECT_EQ(page.lines.size(), 2u);
        for (int i = 0; i < 6; ++i) {
            const printer::TextRun *caption = At(page, captions[i], e.captions * h);
            ASSERT_TRUE(caption) << captions[i];
            // Compared exactly because the starts are already rounded.
            EXPECT_EQ(caption->x, starts[size_t(i)]) << captions[i];
        }
    }
    // The title is read once, at the start, and printed on every page.
    EXPECT_EQ(Count(*doc, title), 2u);
}

// Calls PrintMicroHeading twice around a NewPage and changes the caption in between, so page 2
// shows whether the title is read again.
TEST_F(LabReportsTest, TheMicroHeadingReadsItsTitleOnEveryPage) {
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, LabRows(3));
        c.frLabResults.SetCaption(" Microbiology Results For 03/01/26 ");
        auto &p = printer::Printer();
        // Two pages by hand: the heading takes the page from the printer.
        p.Print(" ");
        // A blank is printed first so the document has a page before the first heading.
        c.PrintMicroHeading();
        c.frLabResults.SetCaption(" Changed ");
        p.NewPage();
        c.PrintMicroHeading();
        p.EndDoc();
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    EXPECT_TRUE(At(doc->pages[0], " Microbiology Results For 03/01/26 ", 2.2 * h));
    EXPECT_TRUE(Printed(doc->pages[0], "03/09/26"));
    // Page 2 carries the changed title and its page number at 3.3 h, unlike the lab heading's
    // title read once.
    EXPECT_TRUE(At(doc->pages[1], " Changed ", 2.2 * h));
    EXPECT_TRUE(At(doc->pages[1], "Page -  2", 3.3 * h));
    // Six captions; the seventh column has none.
    const std::vector<double> starts = MicroStarts();
    const char *captions[] = {"Date/Time", "Culture", "Status", "Organism", "Drug", "Result"};
    for (int i = 0; i < 6; ++i) {
        const printer::TextRun *caption = At(doc->pages[0], captions[i], 7.7 * h);
        ASSERT_TRUE(caption) << captions[i];
        EXPECT_EQ(caption->x, starts[size_t(i)]);
    }
    // No run stands on the caption line at the seventh start.
    for (const printer::TextRun &run : doc->pages[0].texts)
        EXPECT_FALSE(std::abs(run.y - 7.7 * h) < kNear && run.x == starts[6]) << run.text;
}

// ---- pages -----------------------------------------------------------------------

TEST_F(LabReportsTest, PageBreaksBeforeEachRow) {
    // The page's measures, asked of a document of the report's font.
    InChart([&](frmChart &c) {
        SetBanner(c);
        // An empty list, printed first so m comes from a real document of the report.
        SetRows(c, {});
        PrintLabs(c);
    });
    const printer::Document *empty = printer::LastDocument();
    ASSERT_TRUE(empty && empty->printed);
    const int m = MaxLines(*empty);
    // With m above 20, the smallest case, m - 8 rows, still has 13.
    ASSERT_GT(m, 20);
    // An empty list: one page, the heading alone.
    ASSERT_EQ(empty->pages.size(), 1u);
    EXPECT_TRUE(empty->pages[0].Find("Continued").empty());
    EXPECT_TRUE(empty->pages[0].Find("Row").empty());

    const std::vector<double> starts = LabStarts();
    struct Case {
        int rows;
        size_t pages;
        int lastLine; // of the last row, on the last page
    };
    for (const Case &k : {Case{m - 8, 1, m}, Case{m - 7, 2, 10}, Case{2 * m - 17, 2, m},
                          Case{2 * m - 16, 3, 10}}) {
        SCOPED_TRACE(k.rows);
        // Cleared each round so LastDocument is this round's print.
        printer::ClearFinishedDocuments();
        InChart([&](frmChart &c) {
            SetBanner(c);
            SetRows(c, LabRows(k.rows));
            PrintLabs(c);
        });
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc && doc->printed);
        ASSERT_EQ(doc->pages.size(), k.pages);
        EXPECT_EQ(At(doc->pages[0], "Row 1", RowY(9))->x, 1);
        for (size_t p = 0; p + 1 < doc->pages.size(); ++p) {
            // Every page but the last ends with "Continued" on line m + 1, centred and rounded.
            const printer::TextRun *cont = At(doc->pages[p], "Continued", RowY(m + 1));
            ASSERT_TRUE(cont) << p;
            EXPECT_EQ(cont->x, report::ToWhole((doc->scaleWidth - cont->width) / 2));
        }
        const printer::Page &last = doc->pages.back();
        EXPECT_TRUE(last.Find("Continued").empty());
        const std::string lastRow = "Row " + std::to_string(k.rows);
        ASSERT_TRUE(At(last, lastRow, RowY(k.lastLine))) << lastRow;
        EXPECT_TRUE(At(last, "TEST " + std::to_string(k.rows), RowY(k.lastLine)));
        if (k.pages > 1) {
            // The first row of page 2 stands on line 10.
            EXPECT_TRUE(At(doc->pages[1], "Row " + std::to_string(m - 7), RowY(10)));
        }
    }
}

TEST_F(LabReportsTest, SeparatorRowsTakeALineEach) {
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, {{"03/01/26 09:30", "CBC <<PANEL>>"},
                    {" "},
                    {" "},
                    {"02/01/26 09:30", "GLUCOSE", "90  ", "mg/dL", "70-99"}});
        PrintLabs(c);
    });
    const printer::Page &page = printer::LastDocument()->pages[0];
    EXPECT_TRUE(At(page, "03/01/26 09:30", RowY(9)));
    EXPECT_TRUE(At(page, "02/01/26 09:30", RowY(12)));
    // "90  " prints as "90": the trailing blanks set off an empty flag.
    EXPECT_TRUE(At(page, "90", RowY(12)));
}

// ---- columns ---------------------------------------------------------------------

// Every field whole and clear of the next: a text too wide for its column
// goes on under itself in the column, the row taking as many lines as its
// longest field; the cuts of the test name and the units stay.
TEST_F(LabReportsTest, ResultsFlagsAndCuts) {
    // Texts longer than their columns: 50 characters of test name, 10 of units, 30 of normals.
    const std::string longTest(50, 'T'), longUnits = "MILLIGRAMS", longNormals(30, 'N');
    const std::string longRow = "03/01/26 09:30 AND MORE TEXT THAN A DATE";
    InChart([&](frmChart &c) {
        SetBanner(c);
        c.frLabResults.SetCaption(" All Tests (  4) <All> ");
        SetRows(c, {{longRow, longTest, "5.2  H", longUnits, longNormals},
                    {" ", "GLUCOSE", "5.2  ", "mg/dL", "70-99"},
                    {" ", "ANA SCREEN", "POS 1:160  A", "", ""},
                    {" ", "NO FLAG AT ALL", "7.1", "", ""},
                    {" ", "LONG RESULT", "GREATER THAN 1000 UNITS PER MILLILITRE  HH", "", ""},
                    {" ", "LAST", "1", "", ""}});
        PrintLabs(c);
    });
    const printer::Page &page = printer::LastDocument()->pages[0];
    EXPECT_TRUE(NothingOverprinted(page));
    const std::vector<double> x = LabStarts();
    // The texts of a column from one line on, as printed line by line.
    auto column = [&](int col, int from, int to) {
        std::vector<std::string> out;
        for (int line = from; line <= to; ++line)
            for (const printer::TextRun &run : page.texts)
                if (run.x == x[size_t(col)] && std::abs(run.y - RowY(line)) < kNear &&
                    !run.text.empty())
                    out.push_back(run.text);
        return out;
    };
    // Row 1 on lines 9 to 11: the row text in its 17 widths.
    EXPECT_EQ(column(0, 9, 11),
              (std::vector<std::string>{"03/01/26 09:30", "AND MORE TEXT", "THAN A DATE"}));
    // The test name is cut to 38 characters on one line and the units to 7, while the normals
    // print whole.
    EXPECT_EQ(column(1, 9, 11), std::vector<std::string>{longTest.substr(0, 38)});
    // "5.2  H" splits at the double blank into result and flag.
    EXPECT_EQ(column(2, 9, 11), std::vector<std::string>{"5.2"});
    EXPECT_EQ(column(3, 9, 11), std::vector<std::string>{"H"});
    EXPECT_EQ(column(4, 9, 11), std::vector<std::string>{"MILLIGR"});
    EXPECT_EQ(column(5, 9, 11), std::vector<std::string>{longNormals});
    // An empty flag leaves the column empty.
    EXPECT_EQ(column(2, 12, 12), std::vector<std::string>{"5.2"});
    EXPECT_TRUE(column(3, 12, 12).empty());
    // A titre longer than its column: on two lines, its flag beside the first.
    EXPECT_EQ(column(2, 13, 14), (std::vector<std::string>{"POS", "1:160"}));
    EXPECT_EQ(column(3, 13, 14), std::vector<std::string>{"A"});
    EXPECT_EQ(column(1, 13, 14), std::vector<std::string>{"ANA SCREEN"});
    // Without a double blank the whole text is the result and the flag column stays empty.
    EXPECT_EQ(column(2, 15, 15), std::vector<std::string>{"7.1"});
    EXPECT_TRUE(column(3, 15, 15).empty());
    // A word longer than the column is cut inside itself.
    EXPECT_EQ(column(2, 16, 22), (std::vector<std::string>{"GREATER", "THAN", "1000", "UNITS",
                                                           "PER", "MILLILI", "TRE"}));
    EXPECT_EQ(column(3, 16, 22), std::vector<std::string>{"HH"});
    EXPECT_EQ(column(1, 23, 23), std::vector<std::string>{"LAST"});
    // The specimen (sub-item 5) is not printed.
    EXPECT_TRUE(page.Find("BLOOD").empty());
}

// A row is never split over two pages: one that would run past the last
// line goes whole onto the next page.
TEST_F(LabReportsTest, ARowOfSeveralLinesStaysOnOnePage) {
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, {});
        PrintLabs(c);
    });
    // m from an empty print, as in PageBreaksBeforeEachRow.
    const int m = MaxLines(*printer::LastDocument());
    auto rows = LabRows(m - 9);
    rows.push_back({" ", "ANA SCREEN", "POS 1:160  A", "", ""});
    printer::ClearFinishedDocuments();
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, rows);
        PrintLabs(c);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(doc->pages.size(), 2u);
    // Rows 1 to m - 9 on lines 9 to m - 1; the titre, two lines, goes on.
    EXPECT_TRUE(At(doc->pages[0], "Row " + std::to_string(m - 9), RowY(m - 1)));
    // "Continued" goes on the line after the last printed row, here m rather than m + 1.
    EXPECT_TRUE(At(doc->pages[0], "Continued", RowY(m)));
    EXPECT_TRUE(At(doc->pages[1], "POS", RowY(10)));
    EXPECT_TRUE(At(doc->pages[1], "1:160", RowY(11)));
    EXPECT_TRUE(At(doc->pages[1], "A", RowY(10)));
}

TEST_F(LabReportsTest, MicroColumnsAndCuts) {
    InChart([&](frmChart &c) {
        SetBanner(c);
        c.frLabResults.SetCaption(" Microbiology Results For 03/01/26 ");
        SetRows(c, {{"03/01/26 09:30", "URINE CULTURE, CLEAN CATCH MIDSTREAM", "In Lab Waiting",
                     "ESCHERICHIA COLI, MORE THAN 100,000", "TRIMETHOPRIM/SULFAMETHOXAZOLE",
                     "SUSCEPTIBLE AT LOW DOSE", "URINE, CLEAN CATCH", "MI 26 101", "03/01/26"}});
        PrintLabs(c);
    });
    const printer::Page &page = printer::LastDocument()->pages[0];
    const std::vector<double> x = MicroStarts();
    const std::pair<const char *, int> cells[] = {
        {"03/01/26 09:30", 0}, {"URINE CULTURE, CLEAN CATC", 1},
        {"In Lab ", 2},        {"ESCHERICHIA COLI, MORE TH", 3},
        {"TRIMETHOPRIM/", 4},  {"SUSCEPTIBLE A", 5},
        {"URINE, CLE", 6},
    };
    for (const auto &[text, column] : cells) {
        const printer::TextRun *run = At(page, text, RowY(9));
        ASSERT_TRUE(run) << text;
        EXPECT_EQ(run->x, x[size_t(column)]) << text;
    }
    // A drug wider than its column goes on under itself.
    EXPECT_EQ(At(page, "SULFAMETHOXAZOLE", RowY(10))->x, x[4]);
    EXPECT_TRUE(NothingOverprinted(page));
    // Accession and collection date are not printed.
    EXPECT_TRUE(page.Find("MI 26 101").empty());
}

TEST_F(LabReportsTest, NoMicrobiologyDataIsTheOneRow) {
    InChart([&](frmChart &c) {
        SetBanner(c);
        c.frLabResults.SetCaption(" Microbiology Results For 03/01/26 ");
        // A single item without sub-items, as the list holds when nothing is found.
        SetRows(c, {{"No Microbiology Data Found"}});
        PrintLabs(c);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::TextRun *row = At(doc->pages[0], "No Microbiology Data Found", RowY(9));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x, 1);
    // The microbiology captions still print, chosen by the caption alone.
    EXPECT_TRUE(Printed(doc->pages[0], "Culture"));
}

// The Labs button's choice: "Microbiology" once or more in the caption.
TEST_F(LabReportsTest, TheCaptionChoosesTheReport) {
    // "Culture" marks the micro report and "Flags" the lab one; "Micro biology", split by a blank,
    // does not count.
    const std::pair<const char *, const char *> cases[] = {
        {" Microbiology Results For 03/01/26 ", "Culture"},
        {" Microbiology Microbiology ", "Culture"},
        {" All Tests ( 12) <All> ", "Flags"},
        {" 3 Tests For Chosen Visit: 03/01/26 <All> ", "Flags"},
        {" Micro biology ", "Flags"},
    };
    for (const auto &one : cases) {
        const auto &caption = one.first;
        const auto &marker = one.second;
        SCOPED_TRACE(caption);
        // Cleared each round so LastDocument is this caption's print.
        printer::ClearFinishedDocuments();
        InChart([&](frmChart &c) {
            SetBanner(c);
            SetRows(c, LabRows(1));
            c.frLabResults.SetCaption(caption);
            PrintLabs(c);
        });
        ASSERT_TRUE(printer::LastDocument());
        EXPECT_TRUE(Printed(printer::LastDocument()->pages[0], marker));
    }
}

// ---- problem reports ----------------------------------------------------------------

class ProblemReportsTest : public LabReportsTest {
protected:
    // The printer's own font when nothing has been printed in the run.
    void FreshPrinterFont() {
        // A default-built printer object gives the starting font; copying name, size, bold and
        // italic onto the shared printer undoes any font an earlier report left, and Measure
        // re-takes w and h for it.
        const printer::PrinterObject fresh;
        auto &p = printer::Printer();
        p.SetFontName(fresh.FontName());
        p.SetFontSize(fresh.FontSize());
        p.SetFontBold(fresh.FontBold());
        p.SetFontItalic(fresh.FontItalic());
        Measure(fresh.FontName(), fresh.FontSize());
    }
    // A problem record: PROB, id, diagnosis, ACTIVE, onset, narrative, then fixed pieces. The
    // default onset "3200115" is expected to print as "01/15/20", and an empty onset as "Onset: ".
    static std::string Prob(const std::string &id, const std::string &onset = "3200115",
                            const std::string &dx = "I10;ESSENTIAL (PRIMARY) HYPERTENSION") {
        return "PROB^" + id + "^" + dx + "^ACTIVE^" + onset + "^NARRATIVE " + id +
               "^1^3200115^3260301^P^1";
    }
    // A note record whose third and fourth pieces both carry number, the eighth its text and the
    // tenth the modified date, which prints as the note's date ("3260301" as "03/01/26").
    static std::string Note(int number, const std::string &text,
                            const std::string &modified = "3260301") {
        return "NOTE^1^" + std::to_string(number) + "^" + std::to_string(number) +
               "^3250101^1^CLINICIAN,CASEY^" + text + "^A^" + modified;
    }
    static void SetRecords(const std::vector<std::string> &records) {
        // Entry 0 is left empty so records start at index 1, the index PrintProblem tags rows with
        // and the tests read as gaProblemRecords[1].
        gaProblemRecords.assign(1, std::string());
        gaProblemRecords.insert(gaProblemRecords.end(), records.begin(), records.end());
    }
    static void PrintList(frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
        c.lvProblems.ListItems().Add(-1, "", "NC1");
        c.cmdPrintList.SetEnabled(true);
        // The dialog answer is given before the click that opens it.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintList);
    }
    // The problem picked in the list and its notes list: a row per note,
    // Tag = entry.
    static void PrintProblem(frmChart &c, const std::string &problem,
                             const std::vector<std::pair<std::string, int>> &notes) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
        auto &rows = c.lvProblems.ListItems();
        rows.Clear();
        // A row for each record equal to problem, tagged with its index, so duplicates give
        // several rows.
        for (size_t i = 1; i < gaProblemRecords.size(); ++i)
            if (gaProblemRecords[i] == problem)
                rows.Add(-1, "", GetPiece(problem, "^", 2)).SetTag(std::to_string(i));
        Robot::Get().ChooseRow(c.lvProblems, 1);
        // Choosing row 1 must select the problem before the notes are filled.
        ASSERT_EQ(gsSelectedProblemRecord, problem);
        c.lvNotes.ListItems().Clear();
        // Each note row's Tag is its gaProblemRecords index; "No Notes" with tag 0 stands for no
        // note record.
        for (const auto &[text, tag] : notes)
            c.lvNotes.ListItems().Add(-1, "", text).SetTag(std::to_string(tag));
        c.cmdPrint.SetEnabled(true);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrint);
    }
    // Rounds as the report does.
    double NX(double v) const { return report::ToWhole(v); }
    // The same formula as MaxLines, for the problem reports' documents.
    int ProbMaxLines(const printer::Document &doc) const {
        return int(rt::RoundHalfEven(doc.scaleHeight / (1.1 * h) - 4));
    }
};

TEST_F(ProblemReportsTest, TwoProblemsOnePageAsLaidOut) {
    FreshPrinterFont();
    SetRecords({Prob("NC1"), Note(1, "FIRST NOTE"), Note(2, "SECOND NOTE"), Prob("NC2", "")});
    InChart([&](frmChart &c) {
        SetBanner(c);
        PrintList(c);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    // Courier New 10, as the printer starts.
    EXPECT_EQ(Printed(page, "1)")->font.size, 10);
    // List columns: the number at 1, the ID 4 widths on, then the diagnosis 18, status 12 and
    // onset 18 further, each rounded on from the last.
    const double x1 = NX(4 * w + 1), x2 = NX(18 * w + x1), x3 = NX(12 * w + x2),
                 x4 = NX(18 * w + x3);
    struct Cell {
        const char *text;
        double line, x;
    };
    // The diagnosis, wider than its column, goes on under itself across
    // the line once Status and Onset are past.
    const Cell cells[] = {
        {"1)", 6, 1},
        {"Problem ID: NC1", 6, x1},
        {"DX: I10;", 6, x2},
        {"ESSENTIAL (PRIMARY) HYPERTENSION", 7, x2},
        {"Status: ACTIVE", 6, x3},
        {"Onset: 01/15/20", 6, x4},
        {"Provider Narrative: NARRATIVE NC1", 8, x1},
        {"Notes:", 9, NX(7 * w)},
        {" Note 1", 10, NX(9 * w)},
        {" Note 2", 11, NX(9 * w)},
        {"2)", 12, 1},
        {"Onset: ", 12, x4},
        {"Provider Narrative: NARRATIVE NC2", 14, x1},
    };
    for (const Cell &cell : cells) {
        const printer::TextRun *run = At(page, cell.text, Grid(cell.line));
        ASSERT_TRUE(run) << cell.text;
        EXPECT_EQ(run->x, cell.x) << cell.text;
    }
    // The note's date one width after " Note 1", its narrative one after that.
    const double xd = NX(w + 7 * w + NX(9 * w));
    EXPECT_EQ(At(page, "03/01/26", Grid(10))->x, xd);
    EXPECT_EQ(At(page, "FIRST NOTE", Grid(10))->x, NX(w + 8 * w + xd));
    // Only problem 1 has notes, so there is one caption; problem 2 prints none.
    EXPECT_EQ(page.Find("Notes:").size(), 1u);
    EXPECT_TRUE(page.Find("Continued").empty());
    EXPECT_TRUE(NothingOverprinted(page));
}

TEST_F(ProblemReportsTest, EntriesThatAreNotProblemsPrintAsNotes) {
    FreshPrinterFont();
    // A note before any problem, an empty entry, a problem with a one-line diagnosis, another
    // empty entry, and a record that is neither.
    SetRecords(
        {Note(7, "BEFORE ANY PROBLEM"), "", Prob("NC1", "3200115", "I10"), "", "STRAY^X^Y^3"});
    InChart([&](frmChart &c) {
        SetBanner(c);
        PrintList(c);
    });
    const printer::Page &page = printer::LastDocument()->pages[0];
    EXPECT_TRUE(At(page, "Notes:", Grid(6)));
    EXPECT_TRUE(At(page, " Note 7", Grid(7)));
    // An empty entry: " Note " alone.
    EXPECT_TRUE(At(page, " Note ", Grid(8)));
    EXPECT_TRUE(At(page, "1)", Grid(9)));
    EXPECT_TRUE(At(page, "Notes:", Grid(11)));
    EXPECT_TRUE(At(page, " Note ", Grid(12)));
    // The stray record's label is its fourth piece, "3", where Note puts its number.
    EXPECT_TRUE(At(page, " Note 3", Grid(13)));
}

TEST_F(ProblemReportsTest, ALastEntryPastTheLastLineGivesAHeadingOnlyPage) {
    FreshPrinterFont();
    const double sh = printer::GeometryFor({}, printer::kPaperLetter).height;
    // m from the letter page before printing, since the record count depends on it; it is checked
    // against the document afterwards.
    const int m = int(rt::RoundHalfEven(sh / (1.1 * h) - 4));
    // Problems of two lines from line 6: the k-th ends with L = 6 + 2k.
    const int k = (m - 6) / 2 + 1;
    std::vector<std::string> records;
    for (int i = 1; i <= k; ++i)
        records.push_back(Prob("NC" + std::to_string(i), "3200115", "I10"));
    SetRecords(records);
    InChart([&](frmChart &c) {
        SetBanner(c);
        PrintList(c);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(ProbMaxLines(*doc), m);
    ASSERT_EQ(doc->pages.size(), 2u);
    const printer::TextRun *cont = At(doc->pages[0], "Continued", Grid(6 + 2 * k));
    ASSERT_TRUE(cont);
    EXPECT_EQ(cont->x, NX((doc->scaleWidth - cont->width) / 2));
    EXPECT_TRUE(At(doc->pages[0], std::to_string(k) + ")", Grid(6 + 2 * (k - 1))));
    // Page 2: the heading alone.
    const printer::Page &two = doc->pages[1];
    // Page 2 holds only the heading: title, page number, no date and no entry.
    EXPECT_TRUE(At(two, "Problem List", Grid(1)));
    EXPECT_TRUE(At(two, "Page -  2", Grid(2)));
    EXPECT_FALSE(Printed(two, "03/09/26"));
    EXPECT_TRUE(two.Find("Continued").empty());
    EXPECT_TRUE(two.Find(")").empty());
}

TEST_F(ProblemReportsTest, TheProblemHeadingAndItsPatientLine) {
    FreshPrinterFont();
    SetRecords({Prob("NC1")});
    // A short and a long name show DOB, SSN and HRN moving with the name's length.
    for (const std::string name : {"DOE,JANE", "DOE,JANE ELIZABETH"}) {
        SCOPED_TRACE(name);
        printer::ClearFinishedDocuments();
        InChart([&](frmChart &c) {
            SetBanner(c, name);
            PrintList(c);
        });
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        const printer::Page &page = doc->pages[0];
        // The patient line stands at 3 × 1.35 h, between the rules at 3 h and 6 h.
        const double sw = doc->scaleWidth, y = 3 * 1.35 * h;
        const printer::TextRun *title = At(page, "Problem List", Grid(1));
        ASSERT_TRUE(title);
        EXPECT_NEAR(title->x, (sw - title->width) / 2, kNear);
        EXPECT_NEAR(Printed(page, "07:45")->x, sw - printer::Printer().TextWidth("XX:XX"), kNear);
        EXPECT_TRUE(HasLineAt(page, 3 * h, sw));
        EXPECT_TRUE(HasLineAt(page, 5 * 1.2 * h, sw));
        const std::string nameText = "Patient Name: " + name;
        ASSERT_TRUE(At(page, nameText, y));
        // Each field starts its predecessor's length plus a gap on: the name text plus 3 widths,
        // "DOB: 04/05/61" (13) plus 2, "SSN: 000-12-3456" (16) plus 2. For "Patient Name:
        // DOE,JANE", 22 characters, DOB is at 25 widths.
        const double xD = NX(w * (nameText.size() + 3));
        EXPECT_EQ(At(page, "DOB: 04/05/61", y)->x, xD);
        const double xS = NX(w * (13 + 2) + xD);
        EXPECT_EQ(At(page, "SSN: 000-12-3456", y)->x, xS);
        EXPECT_EQ(At(page, "HRN: 10234", y)->x, NX(w * (16 + 2) + xS));
    }
}

TEST_F(ProblemReportsTest, AProblemWithoutNotes) {
    FreshPrinterFont();
    // "3201399" is an onset the date conversion cannot read.
    SetRecords({Prob("NC1", "3201399")});
    InChart([&](frmChart &c) {
        SetBanner(c);
        PrintProblem(c, gaProblemRecords[1], {{"No Notes", 0}});
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    const printer::Page &page = doc->pages[0];
    EXPECT_EQ(At(page, "Problem ID: NC1", Grid(6))->x, 1);
    // The single-problem report puts the ID at the margin and the diagnosis 18 widths on, without
    // the list's number column.
    EXPECT_EQ(At(page, "DX: I10;", Grid(6))->x, NX(18 * w + 1));
    EXPECT_EQ(At(page, "ESSENTIAL (PRIMARY) HYPERTENSION", Grid(7))->x, NX(18 * w + 1));
    // An onset the conversion cannot read prints as it gives it.
    EXPECT_TRUE(At(page, "Onset: INVALID DATE STRING SENT", Grid(6)));
    EXPECT_EQ(At(page, "Provider Narrative: NARRATIVE NC1", Grid(8))->x, 1);
    EXPECT_EQ(At(page, "No Notes", Grid(9))->x, NX(3 * w + 1));
    EXPECT_TRUE(NothingOverprinted(page));
    // Four body lines, nothing under them.
    for (const printer::TextRun &run : page.texts)
        EXPECT_LT(run.y, Grid(9) + kNear) << run.text;
}

TEST_F(ProblemReportsTest, NotesInTheListsOrderOverPages) {
    FreshPrinterFont();
    const double sh = printer::GeometryFor({}, printer::kPaperLetter).height;
    // m from the letter page before printing, checked against the document afterwards.
    const int m = int(rt::RoundHalfEven(sh / (1.1 * h) - 4));
    // m - 8 notes fill page 1; two more go to page 2. Entry 2 has a date
    // the conversion cannot read.
    const int notes = m - 6;
    std::vector<std::string> records{Prob("NC1", "3200115", "I10")};
    for (int i = 1; i <= notes; ++i)
        records.push_back(Note(i, "NOTE TEXT " + std::to_string(i), i == 2 ? "3261399" : "3260301"));
    SetRecords(records);
    InChart([&](frmChart &c) {
        SetBanner(c);
        // The list shows the notes newest first: its sorted order.
        std::vector<std::pair<std::string, int>> rows;
        // Newest first, each tagged i + 1 because note i sits at index i + 1, after the problem at
        // 1.
        for (int i = notes; i >= 1; --i)
            rows.push_back({"NC1:" + std::to_string(i), i + 1});
        PrintProblem(c, gaProblemRecords[1], rows);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    ASSERT_EQ(ProbMaxLines(*doc), m);
    ASSERT_EQ(doc->pages.size(), 2u);
    const printer::Page &one = doc->pages[0], &two = doc->pages[1];
    // On the problem report the notes are indented: "Notes:" at 3 widths, the labels at 5.
    const double x0 = NX(5 * w);
    EXPECT_EQ(At(one, "Notes:", Grid(8))->x, NX(3 * w));
    EXPECT_EQ(At(one, " Note " + std::to_string(notes), Grid(9))->x, x0);
    EXPECT_TRUE(At(one, " Note 3", Grid(m)));
    EXPECT_TRUE(At(one, "Continued", Grid(m + 1)));
    EXPECT_TRUE(At(two, " Note 2", Grid(7)));
    EXPECT_TRUE(At(two, " Note 1", Grid(8)));
    EXPECT_TRUE(At(two, "Page -  2", Grid(2)));
    EXPECT_FALSE(Printed(two, "03/09/26"));
    EXPECT_FALSE(Printed(two, "Problem ID: NC1"));
    EXPECT_TRUE(two.Find("Continued").empty());
    // Note 2's date is unreadable: an empty column, the narrative one width on.
    const double xd = NX(w + 7 * w + x0);
    // Note 2, with no date, has its narrative only one width past the date column; note 1's is 1 +
    // 8 widths past.
    EXPECT_EQ(At(two, "NOTE TEXT 2", Grid(7))->x, NX(w + xd));
    EXPECT_EQ(At(two, "NOTE TEXT 1", Grid(8))->x, NX(w + 8 * w + xd));
}

// The problem reports take the printer's font as it stands: the default on
// a fresh printer, the lab report's after one.
TEST_F(ProblemReportsTest, BothReportsFollowThePrintersFont) {
    FreshPrinterFont();
    // w10 is the default font's width; Courier New 8 must measure differently for the fonts to be
    // told apart, and FreshPrinterFont restores the default before printing.
    const double w10 = w;
    SetRecords({Prob("NC1"), Note(1, "ONE")});
    Measure("Courier New", 8);
    const double w8 = w;
    ASSERT_NE(w8, w10);
    FreshPrinterFont();
    InChart([&](frmChart &c) {
        SetBanner(c);
        PrintList(c);
        PrintProblem(c, gaProblemRecords[1], {{"NC1:1", 2}});
        SetRows(c, LabRows(1));
        PrintLabs(c);
        PrintList(c);
        PrintProblem(c, gaProblemRecords[1], {{"NC1:1", 2}});
    });
    const auto &docs = printer::FinishedDocuments();
    // Five documents in call order: list, problem, lab, list, problem.
    ASSERT_EQ(docs.size(), 5u);
    struct Expect {
        size_t doc;
        const char *text;
        double xw, size;
        bool list;
    };
    // The first two at size 10, the last two at 8, the font the lab report left; the list's ID
    // sits 4 widths from 1, the problem report's diagnosis 18.
    for (const Expect &e :
         {Expect{0, "Problem ID: NC1", w10, 10, true}, Expect{1, "DX: I10;", w10, 10, false},
          Expect{3, "Problem ID: NC1", w8, 8, true}, Expect{4, "DX: I10;", w8, 8, false}}) {
        SCOPED_TRACE(e.doc);
        const printer::TextRun *run = Printed(docs[e.doc].pages[0], e.text);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->font.size, e.size);
        EXPECT_EQ(run->x, e.list ? NX(4 * e.xw + 1) : NX(18 * e.xw + 1));
    }
}

// ---- failures and PDF files ---------------------------------------------------------

TEST_F(ProblemReportsTest, AFailingPrinterIsReportedAndNothingStaysOpen) {
    // Every render fails with this error, so each print method meets a failing printer.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is not available.";
        return false;
    });
    SetRecords({Prob("NC1"), Note(1, "ONE")});
    InChart([&](frmChart &c) {
        SetBanner(c);
        SetRows(c, LabRows(3));
        // The selection and a note row are set directly, because the methods are called without
        // their buttons.
        gsSelectedProblemRecord = gaProblemRecords[1];
        c.lvNotes.ListItems().Add(-1, "", "NC1:1").SetTag("2");
        for (auto report : {&frmChart::PrintPatReport, &frmChart::PrintMicroReport,
                            &frmChart::PrintList, &frmChart::PrintProb}) {
            // The message box must show the hook's error text, and it is expected before each
            // call.
            Robot::Get().ExpectMsgBox("The printer is not available.");
            (c.*report)();
            // After the failure no document stays open and the mouse pointer is back to default.
            EXPECT_FALSE(printer::Printer().Printing());
            EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        }
    });
}

TEST_F(ProblemReportsTest, EachReportPrintsToAPdfFile) {
    // No render hook, so documents are written to their files.
    printer::SetRenderHook(nullptr);
    // The directory and its PDFs are removed when dir goes out of scope at the test's end.
    QTemporaryDir dir;
    const std::string lab = dir.path().toStdString() + "/lab.pdf",
                      micro = dir.path().toStdString() + "/micro.pdf",
                      list = dir.path().toStdString() + "/list.pdf",
                      problem = dir.path().toStdString() + "/problem.pdf";
    std::vector<std::string> records;
    // Forty problems with one note each, so the list runs over a page.
    for (int i = 1; i <= 40; ++i) {
        records.push_back(Prob("NC" + std::to_string(i)));
        records.push_back(Note(1, "NOTE OF PROBLEM " + std::to_string(i)));
    }
    SetRecords(records);
    InChart([&](frmChart &c) {
        SetBanner(c);
        auto rows = LabRows(100);
        // Row 3's result becomes a titre, whose two lines and flag are then looked for in the PDF.
        rows[2][2] = "POS 1:80  A";
        SetRows(c, rows);
        c.frLabResults.SetCaption(" All Tests (100) <All> ");
        // Settings with an empty first field and the output path second; each report gets its own
        // file before it prints.
        printer::Printer().SetSettings({"", lab});
        c.PrintPatReport();
        SetRows(c, {{"03/01/26 09:30", "URINE CULTURE", "Done", "ESCHERICHIA COLI", "AMPICILLIN",
                     "R", "URINE"}});
        c.frLabResults.SetCaption(" Microbiology Results For 03/01/26 ");
        printer::Printer().SetSettings({"", micro});
        c.PrintMicroReport();
        printer::Printer().SetSettings({"", list});
        c.PrintList();
        gsSelectedProblemRecord = gaProblemRecords[1];
        c.lvNotes.ListItems().Add(-1, "", "NC1:1").SetTag("2");
        printer::Printer().SetSettings({"", problem});
        c.PrintProb();
    });
    // Every finished document must have printed; its error is shown otherwise.
    for (const auto &d : printer::FinishedDocuments())
        ASSERT_TRUE(d.printed) << d.error;
    // PdfText reads each file back as text and InOrder checks these strings in order, the title
    // here without its outer blanks.
    EXPECT_TRUE(
        InOrder(PdfText(lab), {"03/09/26", "Patient Result Report", "All Tests (100) <All>",
                               "DOE,JANE", "000-12-3456 10234 04/05/61", "Date/Time", "Normals",
                               "Row 1", "POS", "A", "1:80", "Continued", "Page -", "Row 100"}));
    EXPECT_TRUE(InOrder(PdfText(micro),
                        {"Patient Result Report", "Microbiology Results For 03/01/26", "Culture",
                         "Organism", "URINE CULTURE", "Done", "ESCHERICHIA COLI", "AMPICILLIN",
                         "URINE"}));
    EXPECT_TRUE(InOrder(PdfText(list),
                        {"Problem List", "Patient Name: DOE,JANE", "DOB: 04/05/61", "HRN: 10234",
                         "1)", "Problem ID: NC1", "Onset: 01/15/20", "Notes:", "Note 1",
                         "NOTE OF PROBLEM 1", "Continued", "Page -", "40)"}));
    EXPECT_TRUE(InOrder(PdfText(problem), {"Problem", "Patient Name: DOE,JANE", "Problem ID: NC1",
                                           "Provider Narrative: NARRATIVE NC1", "Notes:",
                                           "Note 1", "03/01/26", "NOTE OF PROBLEM 1"}));
}

} // namespace chart_print_labs_test_cases
