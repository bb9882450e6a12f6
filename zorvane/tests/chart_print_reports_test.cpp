// The chart's summary reports, printed from their tabs' Print buttons: the
// heading on every page, the patient line, the face sheet's captions, the
// page breaks, values neither cut nor wrapped, a failing printer, and real
// PDF files read back as text.
#include "chart_env.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "zorvane/common/reports.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_reports_test_cases {

using namespace zorvane;
using chart_env::ChartTest;
using zor::robot::Robot;
namespace printer = zor::printer;

// Fixture that drives the four summary reports through the chart's Print buttons and inspects the
// documents the printer module records. SetUp fixes the patient line, the clock and the report
// font, so every expected string and position can be worked out before printing.
class SummaryReportsTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        env->SetUserKeys({"ZORTLR", "ZORTPV"}, true);
        ConnectChartPrinting();
        // Earlier documents and printer settings are cleared so LastDocument and the page geometry
        // belong to this test alone. The hook reports success without producing output, so
        // documents are only recorded, except where a test replaces or removes the hook.
        printer::ClearFinishedDocuments();
        printer::Printer().SetSettings({});
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        // A fixed clock makes the heading's date and time known strings for the page-one checks.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 7, 45));
        // These globals feed the patient line that the face-sheet test finds on every page.
        gsPatientName = "DOE,JANE";
        gsPatientSex = "F";
        gsPatientDOB = "04/05/61";
        gsPatientSSN = "000-12-3456";
        gsPatientChartNo = "10234";
        // The report's font, to measure with as the reports do.
        auto &p = printer::Printer();
        p.SetFontName("Courier New");
        p.SetFontSize(8);
        // Every expected position below is a multiple of these one-character measures: h is one
        // line and w one character column, since Courier New is fixed-pitch.
        h = p.TextHeight("X");
        w = p.TextWidth("X");
    }
    // Removing the hook and killing any open document keeps a failing or half-finished print from
    // reaching the next test.
    void TearDown() override {
        printer::SetRenderHook(nullptr);
        printer::Printer().KillDoc();
        printer::Printer().SetSettings({});
        ChartTest::TearDown();
    }

    // Describes one report by pointers to members of frmChart, so Fill and Print reach its list
    // and button on whichever chart InChart supplies. twoColumns is whether the second column
    // reaches the page, as the PDF test checks.
    struct Report {
        zor::ListView frmChart::*list;
        zor::CommandButton frmChart::*button;
        int tab;
        const char *title;
        bool twoColumns;
    };
    // Only the face sheet and the purpose-of-visit report print two columns; none of the four
    // prints the third.
    static constexpr Report kFace{&frmChart::lvReferralRec, &frmChart::cmdPrintFaceSheet,
                                  frmChart::TabFace, "AMBULATORY CARE RECORD BRIEF", true};
    static constexpr Report kPOV{&frmChart::lvPOVs, &frmChart::cmdPOVPrint, frmChart::TabPOVs,
                                 "PURPOSE of VISIT SUMMARY", true};
    static constexpr Report kHealth{&frmChart::lvHealthSum, &frmChart::cmdPrintHealthSum,
                                    frmChart::TabHlthSum, "HEALTH SUMMARY", false};
    static constexpr Report kWomens{&frmChart::lvTarselDisplay, &frmChart::cmdPrintWomensHlth,
                                    frmChart::TabWomens, "WOMEN'S HEALTH SUMMARY", false};

    // Fills the report's list with `rows` rows "Row n" / "Value n" / "Third n".
    static void Fill(frmChart &c, const Report &r, int rows) {
        // Clearing first lets a test refill the same list between prints. Each row has a main text
        // and two subitems, so the tests can see which columns reach the page.
        zor::ListItemList &items = (c.*r.list).ListItems();
        items.Clear();
        for (int i = 1; i <= rows; ++i) {
            zor::ListItem &item = items.Add(-1, "", "Row " + std::to_string(i));
            item.SetSubItem(1, "Value " + std::to_string(i));
            item.SetSubItem(2, "Third " + std::to_string(i));
        }
    }
    // Prints the report from its button, answering the dialog with OK.
    static void Print(frmChart &c, const Report &r) {
        // The tab is shown first and the button forced enabled, so the click reaches the handler
        // whatever the tab's own state. The dialog answer is queued before the click because the
        // dialog opens inside it.
        Robot::Get().ClickTab(c.tabChart, r.tab);
        (c.*r.button).SetEnabled(true);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.*r.button);
    }

    // Rows a page holds: lines 10 to the whole part of the lines per page.
    int RowsPerPage(const printer::Document &doc) const {
        return int(std::floor(doc.scaleHeight / h - 3)) - 9;
    }
    // Matches the whole text exactly, so looking for Row 1 never returns Row 10; returns nullptr
    // when the page has no such run.
    static const printer::TextRun *Run(const printer::Page &page, const std::string &text) {
        for (const printer::TextRun &run : page.texts)
            if (run.text == text) return &run;
        return nullptr;
    }

    double h = 0, w = 0;
};

// Eighty face-sheet rows span exactly two pages. The heading, patient line and captions are
// checked on both, and each row's position.
TEST_F(SummaryReportsTest, TheFaceSheetsHeadingOnEveryPage) {
    InChart([&](frmChart &c) {
        Fill(c, kFace, 80);
        Print(c, kFace);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    const int perPage = RowsPerPage(*doc);
    // perPage under 80 makes the rows spill onto page two; exactly two pages means they fit within
    // 2 * perPage.
    ASSERT_LT(perPage, 80);
    ASSERT_EQ(doc->pages.size(), 2u);
    const double sw = doc->scaleWidth;
    // Values start 30 columns plus one unit in, rounded, which is also where the patient line's
    // sex field starts.
    const double dataX = report::ToWhole(30 * w + 1);

    const printer::Page &one = doc->pages[0], &two = doc->pages[1];
    // Page 1: date at the left, time ending at the right edge.
    const printer::TextRun *date = Run(one, "03/09/26"), *time = Run(one, "07:45");
    ASSERT_TRUE(date && time);
    EXPECT_EQ(date->x, 1);
    EXPECT_EQ(date->y, 1);
    // The time is right-aligned: its rounded x plus its width reaches the page's scale width.
    EXPECT_EQ(time->x, report::ToWhole(sw - time->width));
    EXPECT_EQ(time->y, 1);
    EXPECT_TRUE(one.Find("Page -").empty());
    // Page 2: the page number centred, no date or time.
    const printer::TextRun *number = Run(two, "Page - 2");
    ASSERT_TRUE(number);
    // From page two on, the page number takes the place of the date and time, centred on the page
    // width.
    EXPECT_EQ(number->x, report::CentreRoundFirst(sw, number->width));
    EXPECT_EQ(number->y, 1);
    EXPECT_FALSE(Run(two, "03/09/26") || Run(two, "07:45"));

    for (const printer::Page *page : {&one, &two}) {
        SCOPED_TRACE(page->number);
        for (const auto &[text, line] :
             {std::pair<std::string, int>{"*** CONFIDENTIAL PATIENT INFORMATION ***", 1},
              {"AMBULATORY CARE RECORD BRIEF", 3}}) {
            const printer::TextRun *run = Run(*page, text);
            ASSERT_TRUE(run) << text;
            EXPECT_EQ(run->y, line * h);
            EXPECT_EQ(run->x, report::CentreRoundFirst(sw, run->width));
        }
        // The patient line's fixed starts, each from the one before.
        const double sex = report::ToWhole(30 * w + 1);
        const double dob = report::ToWhole(sex + 2 * w);
        const double ssn = report::ToWhole(dob + 12 * w);
        const double chartNo = report::ToWhole(ssn + 10 * w);
        const std::pair<const char *, double> patient[] = {{"DOE,JANE", 1},
                                                           {"F", sex},
                                                           {"04/05/61", dob},
                                                           {"000-12-3456", ssn},
                                                           {"10234", chartNo}};
        for (const auto &[text, x] : patient) {
            const printer::TextRun *run = Run(*page, text);
            ASSERT_TRUE(run) << text;
            EXPECT_EQ(run->x, x) << text;
            EXPECT_EQ(run->y, 5 * h) << text;
        }
        // Captions between two rules, "Data" over the values.
        const printer::TextRun *item = Run(*page, "Item"), *data = Run(*page, "Data");
        ASSERT_TRUE(item && data);
        EXPECT_EQ(item->x, 1);
        EXPECT_EQ(data->x, dataX);
        EXPECT_EQ(item->y, report::ToWhole(8 * h - h / 2));
        // The face sheet draws two rules; the other reports draw one and no captions.
        ASSERT_EQ(page->lines.size(), 2u);
        EXPECT_EQ(page->lines[0].y1, 7 * h);
        EXPECT_EQ(page->lines[1].y1, 9 * h);
        EXPECT_EQ(page->lines[1].x2, sw);
    }

    // Rows from line 10, the values at the caption "Data", the third
    // column nowhere; "Continued" two lines below page 1's last row.
    for (int i = 1; i <= 80; ++i) {
        const printer::Page &page = i <= perPage ? one : two;
        const int line = 9 + (i <= perPage ? i : i - perPage);
        const printer::TextRun *row = Run(page, "Row " + std::to_string(i));
        const printer::TextRun *value = Run(page, "Value " + std::to_string(i));
        ASSERT_TRUE(row && value) << i;
        EXPECT_EQ(row->x, 1);
        EXPECT_EQ(row->y, line * h);
        EXPECT_EQ(value->x, dataX);
        EXPECT_EQ(value->y, line * h);
    }
    // The third subitem is never printed.
    EXPECT_TRUE(one.Find("Third").empty() && two.Find("Third").empty());
    const printer::TextRun *cont = Run(one, "Continued");
    ASSERT_TRUE(cont);
    // Continued sits two lines below page one's last row, and only on a page that another page
    // follows.
    EXPECT_EQ(cont->y, (9 + perPage + 2) * h);
    EXPECT_EQ(cont->x, report::CentreHalveFirst(sw, cont->width));
    EXPECT_FALSE(Run(two, "Continued"));
    EXPECT_TRUE(doc->printed);
}

// The row capacity can be read only from a printed document, so one row is printed first to learn
// it. The cases then cover an empty list, less than a page, exactly a page, just over a page and
// two full pages.
TEST_F(SummaryReportsTest, PagesByTheNumberOfRows) {
    // The number of rows that fill a page exactly is taken from the first
    // report: the rows by page, then "Continued" on each full page.
    int perPage = 0;
    InChart([&](frmChart &c) {
        Fill(c, kHealth, 1);
        Print(c, kHealth);
        perPage = RowsPerPage(*printer::LastDocument());
        struct Case {
            int rows, pages, lastPageRows;
        } cases[] = {
            {0, 1, 0},           {1, 1, 1},           {perPage - 1, 1, perPage - 1},
            {perPage, 2, 0}, // the last row fills the page: a heading-only page follows
            {perPage + 1, 2, 1}, {2 * perPage, 3, 0},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.rows);
            Fill(c, kHealth, k.rows);
            Print(c, kHealth);
            const printer::Document *doc = printer::LastDocument();
            ASSERT_TRUE(doc && doc->printed);
            ASSERT_EQ(int(doc->pages.size()), k.pages);
            // Every page, including a trailing page with no rows, repeats the title.
            for (int p = 0; p < k.pages; ++p) {
                const printer::Page &page = doc->pages[p];
                EXPECT_TRUE(Run(page, "HEALTH SUMMARY")) << p;
                EXPECT_EQ(page.Find("Row ").size(),
                          size_t(p + 1 < k.pages ? perPage : k.lastPageRows));
                EXPECT_EQ(page.Find("Continued").size(), p + 1 < k.pages ? 1u : 0u);
                EXPECT_EQ(page.lines.size(), 1u); // no captions, no second rule
            }
        }
    });
}

TEST_F(SummaryReportsTest, OneColumnReportsPrintTheirRowsWhole) {
    const std::string noData = "No Health Summary Data Returned!";
    // 361 characters, far wider than the page at this font, with one space in it where a wrapping
    // routine could split it.
    const std::string longValue = std::string(60, 'A') + " " + std::string(300, 'B');
    InChart([&](frmChart &c) {
        // The list's no-data row prints as an ordinary row on line 10.
        c.lvHealthSum.ListItems().Clear();
        c.lvHealthSum.ListItems().Add(-1, "", noData);
        Print(c, kHealth);
        const printer::TextRun *row = Run(printer::LastDocument()->pages[0], noData);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->x, 1);
        EXPECT_EQ(row->y, 10 * h);

        // A value longer than the page: one run, neither cut nor wrapped.
        c.lvTarselDisplay.ListItems().Clear();
        c.lvTarselDisplay.ListItems().Add(-1, "", longValue);
        c.lvTarselDisplay.ListItems().Add(-1, "", "After");
        Print(c, kWomens);
        const printer::Document *doc = printer::LastDocument();
        const printer::TextRun *run = Run(doc->pages[0], longValue);
        ASSERT_TRUE(run);
        EXPECT_GT(run->width, doc->scaleWidth);
        EXPECT_EQ(Run(doc->pages[0], "After")->y, 11 * h);
        EXPECT_TRUE(Run(doc->pages[0], "WOMEN'S HEALTH SUMMARY"));
    });
}

TEST_F(SummaryReportsTest, EveryPageOfThePurposesOfVisitHasItsOwnTitleAndNoCaptions) {
    InChart([&](frmChart &c) {
        Fill(c, kPOV, 200);
        Print(c, kPOV);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    // 200 rows must reach at least a third page for the Page - 3 check below.
    ASSERT_GE(doc->pages.size(), 3u);
    const double dataX = report::ToWhole(30 * w + 1);
    for (const printer::Page &page : doc->pages) {
        SCOPED_TRACE(page.number);
        EXPECT_TRUE(Run(page, "PURPOSE of VISIT SUMMARY"));
        EXPECT_FALSE(Run(page, "Item") || Run(page, "Data"));
        EXPECT_EQ(page.lines.size(), 1u);
        EXPECT_TRUE(page.Find("Third").empty());
        // Even without captions, the values start at the face sheet's data column.
        for (const printer::TextRun *v : page.Find("Value "))
            EXPECT_EQ(v->x, dataX);
    }
    EXPECT_TRUE(Run(doc->pages[2], "Page - 3"));
}

// The hook fails with a message, and the chart shows it in one message box. It leaves the printer
// idle and the pointer at its default, then goes on working.
TEST_F(SummaryReportsTest, AFailingPrinterIsReportedAndTheChartGoesOn) {
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is not available.";
        return false;
    });
    InChart([&](frmChart &c) {
        Fill(c, kFace, 3);
        // The expected box is queued before the click that raises it.
        Robot::Get().ExpectMsgBox("The printer is not available.");
        Print(c, kFace);
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);

        // Cancel afterwards still says nothing; a working printer prints.
        Robot::Get().ClickTab(c.tabChart, frmChart::TabFace);
        // Cancelling the print dialog must raise no box.
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(c.cmdPrintFaceSheet);
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        Print(c, kFace);
        EXPECT_TRUE(printer::LastDocument()->printed);
    });
    // One box in all, the failure's: the cancel and the later successful print added none.
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);
}

// ---- real PDF files ----------------------------------------------------------

std::string PdfText(const std::string &path) {
    // Runs pdftotext with layout kept and its output on standard output. A process that cannot
    // start or runs over 30 seconds yields an empty string, which the caller's assertion rejects.
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(30000)) return {};
    return p.readAllStandardOutput().toStdString();
}

TEST_F(SummaryReportsTest, EachReportPrintsToAPdfFile) {
    // With no hook, the real renderer runs and writes the PDF that the dialog answer names.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    for (const Report *r : {&kFace, &kPOV, &kHealth, &kWomens}) {
        SCOPED_TRACE(r->title);
        // Each report overwrites the same file in the temporary directory, which is removed when
        // dir goes out of scope.
        const std::string path = dir.path().toStdString() + "/report.pdf";
        InChart([&](frmChart &c) {
            // Ninety rows carry each report onto a second page, so the order below can include the
            // page-two heading.
            Fill(c, *r, 90);
            Robot::Get().ClickTab(c.tabChart, r->tab);
            (c.*r->button).SetEnabled(true);
            Robot::Get().AnswerPrintDialogToPdf(path);
            Robot::Get().Click(c.*r->button);
        });
        ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
        const std::string text = PdfText(path);
        ASSERT_FALSE(text.empty());
        // In reading order.
        std::vector<std::string> order = {"03/09/26",  "*** CONFIDENTIAL PATIENT INFORMATION ***",
                                          r->title,    "DOE,JANE",
                                          "Row 1",     "Row 2",
                                          "Continued", "Page - 2",
                                          r->title,    "DOE,JANE",
                                          "Row 90"};
        // The face sheet's caption Item comes after the patient name and before the first row.
        if (r == &kFace) order.insert(order.begin() + 4, "Item");
        // Each part is searched for from just past the previous match, so this checks reading
        // order, not adjacency; a part found only earlier in the text fails.
        size_t at = 0;
        for (const std::string &part : order) {
            const size_t found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << part << "\n" << text;
            at = found + part.size();
        }
        // Second-column values reach the PDF only for the two-column reports.
        EXPECT_EQ(text.find("Value 1") != std::string::npos, r->twoColumns);
        EXPECT_EQ(text.find("Third"), std::string::npos);
    }
}

} // namespace chart_print_reports_test_cases
