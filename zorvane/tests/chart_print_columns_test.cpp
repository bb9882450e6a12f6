// The chart's column reports (education, appointments, radiology, the
// medication profile), the allergy report and the diabetes summary, printed
// from their Print buttons: column starts and cuts, captions, headings,
// page breaks, the medication heading's date range, and real PDF files.
#include "chart_env.h"
#include "chart_meds_env.h"
#include "chart_print_env.h"
#include "chart_specials_env.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"

#include <QTemporaryDir>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_columns_test_cases {

using namespace zorvane;
using chart_env::ChartTest;
using zor::robot::Robot;
namespace printer = zor::printer;

// Fixture for the four column reports of the chart. SetUp runs the base fixture's SetUp first,
// then sets the user keys, connects chart printing and starts recording, so each test sees only
// documents printed from its own clicks. TearDown stops recording before the base fixture tears
// down, the reverse of that order.
class ColumnReportsTest : public ChartTest, public chart_print_env::RecordedReports {
protected:
    // The base SetUp must run first: the next step uses env, and ConnectChartPrinting and
    // StartRecording come after it.
    void SetUp() override {
        ChartTest::SetUp();
        env->SetUserKeys({"ZORTLR", "ZORTPV"}, true);
        ConnectChartPrinting();
        StartRecording();
    }
    // Recording stops before the base teardown, so nothing the chart does while it closes is
    // recorded.
    void TearDown() override {
        StopRecording();
        ChartTest::TearDown();
    }

    // One report's layout as the tests expect it to print: where its rows come from, which button
    // prints it, which tabs must be shown first, its title, the line of its first row, and its
    // column captions from left to right.
    struct Report {
        const char *name;
        // The list and the print button are pointers to frmChart members, so one helper can print
        // any report on whichever chart instance InChart passes in.
        zor::ListView frmChart::*list;
        zor::CommandButton frmChart::*button;
        int tab;     // of tabChart
        int subTab;  // of tabPolvan, -1: none
        const char *title;
        // Printed rows start on this line, counted in multiples of h; rows lie at firstLine * h,
        // and captions and rules are placed relative to it.
        int firstLine;
        std::vector<const char *> captions;
    };
    static const Report &Educ() {
        static const Report r{"education", &frmChart::lvEDProto, &frmChart::cmdEdProPrint,
                              frmChart::TabEduc, 1, "EDUCATION PROTOCOL SUMMARY", 10,
                              {"Date", "Topic", "Length", "Level", "Comment"}};
        return r;
    }
    static const Report &Appts() {
        static const Report r{"appointments", &frmChart::lvSDAppt, &frmChart::cmdPrintSDAppt,
                              frmChart::TabAppts, -1, "APPOINTMENT SUMMARY", 10,
                              {"Appt Date", "Time", "Clinic", "Length", "Type"}};
        return r;
    }
    static const Report &XRay() {
        static const Report r{"radiology", &frmChart::lvXRAY, &frmChart::cmdPrintRadiology,
                              frmChart::TabXRay, -1, "RADIOLOGY SUMMARY", 10,
                              {"Visit Date", "Rad Procedure", "Impression", "DX Code", "Provider",
                               "Abnormal"}};
        return r;
    }
    // The medication profile starts its rows one line lower (11 rather than 10), because its
    // heading carries an extra line for the date range.
    static const Report &Meds() {
        static const Report r{"medications", &frmChart::lvMedications, &frmChart::cmdMedPrint,
                              frmChart::TabMeds, -1, "POLVAN MEDICATION PROFILE", 11,
                              {"Visit Date", "Medication", "SIG", "Qty", "Days", "Provider",
                               "RX #", "Rem"}};
        return r;
    }

    // A row of texts: the item text, then sub-items 1, 2 ...
    static void AddRow(frmChart &c, const Report &r, const std::vector<std::string> &cells) {
        // The first cell becomes the item text and each further cell becomes the sub-item of the
        // same index. The at(0) call throws on an empty row instead of reading past the end.
        zor::ListItem &item = (c.*r.list).ListItems().Add(-1, "", cells.at(0));
        for (size_t i = 1; i < cells.size(); ++i)
            item.SetSubItem(int(i), cells[i]);
    }
    // Each row prints "Row i" in its first column, so page.Find("Row ") counts the rows on a page.
    // The seven sub-items "A" to "G" give every report's columns something to print.
    static void Fill(frmChart &c, const Report &r, int rows) {
        (c.*r.list).ListItems().Clear();
        for (int i = 1; i <= rows; ++i)
            AddRow(c, r, {"Row " + std::to_string(i), "A", "B", "C", "D", "E", "F", "G"});
    }
    // Shows the report's tab, and its sub-tab where it has one, then clicks the report's Print
    // button, as a user would.
    static void Print(frmChart &c, const Report &r) {
        Robot::Get().ClickTab(c.tabChart, r.tab);
        if (r.subTab >= 0) Robot::Get().ClickTab(c.tabPolvan, r.subTab);
        (c.*r.button).SetEnabled(true);
        // The answer is queued before the click, because the print dialog opens during the click.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.*r.button);
    }
    // Column starts from steps in widths, as the reports place them.
    std::vector<double> Starts(const std::vector<double> &steps) const {
        // Every report's first column starts at x = 1, and steps[0] is never read. Each later
        // start is the previous rounded start plus steps[i] * w, rounded again, so rounding does
        // not add up across columns. For example, with w = 100 the steps {0, 22, 37, 12, 12} give
        // 1, 2201, 5901, 7101, 8301.
        std::vector<double> out{1};
        for (size_t i = 1; i < steps.size(); ++i)
            out.push_back(report::ToWhole(out.back() + steps[i] * w));
        return out;
    }
};

// Every value's start and cut, and every caption's start, one table per report.
TEST_F(ColumnReportsTest, StartsAndCutsByReport) {
    const std::string longDate = "Tuesday, 12 September 2023 at noon"; // never cut
    struct Case {
        const Report *report;
        std::vector<std::string> row;      // text, sub-items 1 ...
        std::vector<std::string> printed;  // per column
        std::vector<double> steps;         // of the values
        std::vector<double> captionSteps;
    };
    // In the education case the date prints whole. The topic is cut to 35 characters, length and
    // level to 10 each, and the comment to 20. The fifth printed value comes from sub-item 6, and
    // sub-items 4, 5, 7 and 8 print nothing on the row's line. In the medication cases the values
    // step 21 widths to the RX column but the captions step 22, so "RX #" and "Rem" sit one w
    // right of their values. A quantity of 7 characters prints whole.
    const Case cases[] = {
        {&Educ(),
         {longDate, std::string(40, 'T'), "30 MINUTES AND MORE", "GOOD UNDERSTANDING",
          "DOCTOR,DAN", "G", "Reviewed with the patient's family at length", "12", "345"},
         {longDate, std::string(35, 'T'), "30 MINUTES", "GOOD UNDER",
          "Reviewed with the pa"},
         {0, 22, 37, 12, 12},
         {0, 22, 37, 12, 12}},
        {&Appts(),
         {longDate, "09:00 in the morning", std::string(40, 'C'), std::string(25, 'L'),
          std::string(25, 'Y')},
         {longDate, "09:00 in t", std::string(35, 'C'), std::string(20, 'L'),
          std::string(20, 'Y')},
         {0, 12, 12, 37, 22},
         {0, 12, 12, 37, 22}},
        {&XRay(),
         {"No Radiology Data Found"},
         {"No Radiology Da"},
         {0, 17, 27, 37, 8, 22},
         {0, 17, 27, 37, 8, 22}},
        {&XRay(),
         {"09/12/2023 10:15 AM", std::string(30, 'P'), std::string(40, 'I'), "E11.9 X",
          std::string(24, 'D'), "ABNORMAL"},
         {"09/12/2023 10:1", std::string(25, 'P'), std::string(35, 'I'), "E11.9 ",
          std::string(20, 'D'), "ABNORM"},
         {0, 17, 27, 37, 8, 22},
         {0, 17, 27, 37, 8, 22}},
        {&Meds(),
         {"No Polvan Medication Data Found"},
         {"No Polvan Medic"},
         {0, 17, 27, 27, 5, 5, 21, 12},
         {0, 17, 27, 27, 5, 5, 22, 12}},
        {&Meds(),
         {"09/12/23@10:15 AM", std::string(30, 'M'), std::string(30, 'S'), "1234567", "30",
          std::string(24, 'D'), "100905123456", "TAKE WITH FOOD"},
         {"09/12/23@10:15 ", std::string(25, 'M'), std::string(25, 'S'), "1234567", "30",
          std::string(20, 'D'), "1009051234", "TAKE W"},
         {0, 17, 27, 27, 5, 5, 21, 12},
         {0, 17, 27, 27, 5, 5, 22, 12}},
    };
    // Each case prints a single row alone, so the report holds one page and the row lies on the
    // report's first line.
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.report->name) + ": " + k.row[0]);
        InChart([&](frmChart &c) {
            (c.*k.report->list).ListItems().Clear();
            AddRow(c, *k.report, k.row);
            Print(c, *k.report);
        });
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc && doc->printed);
        ASSERT_EQ(doc->pages.size(), 1u);
        const printer::Page &page = doc->pages[0];
        // Rows are placed on whole multiples of h: row one of a report with firstLine 10 lies at y
        // = 10h.
        const double y = k.report->firstLine * h;
        const std::vector<double> starts = Starts(k.steps);
        // The printed values, and nothing else on the row's line: a column
        // that the row lacks prints empty.
        std::vector<std::string> printed;
        // The comparison is order-sensitive and exact: a sub-item that the layout does not print,
        // or a value printed in the wrong column order, makes the lists differ.
        for (const printer::TextRun *run : RunsAt(page, y))
            printed.push_back(run->text);
        std::vector<std::string> expected;
        for (const std::string &v : k.printed)
            if (!v.empty()) expected.push_back(v);
        EXPECT_EQ(printed, expected);
        // Empty expected values are skipped, because a column the row lacks prints no run to look
        // up by its text.
        for (size_t i = 0; i < k.printed.size(); ++i) {
            if (k.printed[i].empty()) continue;
            const printer::TextRun *run = Printed(page, k.printed[i]);
            ASSERT_TRUE(run) << k.printed[i];
            EXPECT_EQ(run->x, starts[i]) << i;
            EXPECT_EQ(run->y, y);
        }
        const std::vector<double> captionStarts = Starts(k.captionSteps);
        const double captionY = report::ToWhole((k.report->firstLine - 2) * h - h / 2);
        ASSERT_EQ(k.report->captions.size(), captionStarts.size());
        for (size_t i = 0; i < captionStarts.size(); ++i) {
            const printer::TextRun *run = Printed(page, k.report->captions[i]);
            ASSERT_TRUE(run) << k.report->captions[i];
            EXPECT_EQ(run->x, captionStarts[i]) << k.report->captions[i];
            EXPECT_EQ(run->y, captionY);
        }
    }
}

// The places the layout names outright, measured from the printed runs.
TEST_F(ColumnReportsTest, CaptionsBesideTheirValues) {
    // Here the positions are measured against other printed runs rather than computed from a steps
    // table, checking the same layout a second way.
    InChart([&](frmChart &c) {
        Fill(c, Appts(), 1);
        Print(c, Appts());
        const printer::Page &appts = printer::LastDocument()->pages[0];
        // The Type caption lies 22 widths right of Length, and at the same x as the value "D"
        // printed under it.
        EXPECT_EQ(Printed(appts, "Type")->x, report::ToWhole(Printed(appts, "Length")->x + 22 * w));
        EXPECT_EQ(Printed(appts, "Type")->x, Printed(appts, "D")->x);

        (c.lvMedications).ListItems().Clear();
        // Two rows whose quantities are 6 and 7 characters long, each with a single blank as its
        // visit date.
        AddRow(c, Meds(), {" ", "MED", "SIG", "123456", "30", "PROV", "100905", "REM"});
        AddRow(c, Meds(), {" ", "MED", "SIG", "1234567", "30", "PROV", "100906", "REM"});
        Print(c, Meds());
        const printer::Page &meds = printer::LastDocument()->pages[0];
        const printer::TextRun *rx = Printed(meds, "100905");
        // The RX # and Rem captions start one w right of their values. This is the 22 against 21
        // caption step of the medication table.
        EXPECT_EQ(Printed(meds, "RX #")->x, report::ToWhole(rx->x + w));
        EXPECT_EQ(Printed(meds, "Rem")->x, report::ToWhole(Printed(meds, "REM")->x + w));
        // A quantity of six or seven characters runs into the days column,
        // which stays where it is.
        for (const char *qty : {"123456", "1234567"}) {
            const printer::TextRun *q = Printed(meds, qty);
            ASSERT_TRUE(q);
            EXPECT_GT(q->x + q->width, meds.Find("30")[0]->x) << qty;
        }
        // Both rows print their days value at the same x, so a long quantity does not push the
        // columns after it.
        EXPECT_EQ(meds.Find("30")[0]->x, meds.Find("30")[1]->x);
        // A blank visit date prints blank, at the first column.
        int blanks = 0;
        for (const printer::TextRun &run : meds.texts)
            if (run.text == " " && run.x == 1 && run.y >= 11 * h) ++blanks;
        EXPECT_EQ(blanks, 2);
    });
}

// Pages by the number of rows, for each report: heading and captions on
// every page, "Continued" on every full one, a heading-only page after a
// last row on the last line, the medication rows one line lower.
TEST_F(ColumnReportsTest, PagesOfEachReport) {
    for (const Report *r : {&Educ(), &Appts(), &XRay(), &Meds()}) {
        SCOPED_TRACE(r->name);
        InChart([&](frmChart &c) {
            Fill(c, *r, 1);
            Print(c, *r);
            // The number of rows per page is read from a printed one-row report, not assumed. For
            // example, if the last row line is 60 and firstLine is 10, perPage is 51.
            const int perPage = LastLine(*printer::LastDocument()) - r->firstLine + 1;
            // The four cases are: none, one short of a page, exactly a page, and one more than a
            // page. Exactly a page still gives two pages, the second with the heading only and no
            // rows.
            struct Case {
                int rows, pages, lastPageRows;
            } cases[] = {
                {0, 1, 0}, {perPage - 1, 1, perPage - 1}, {perPage, 2, 0}, {perPage + 1, 2, 1},
            };
            for (const Case &k : cases) {
                SCOPED_TRACE(k.rows);
                Fill(c, *r, k.rows);
                Print(c, *r);
                const printer::Document *doc = printer::LastDocument();
                ASSERT_TRUE(doc && doc->printed);
                ASSERT_EQ(int(doc->pages.size()), k.pages);
                for (int p = 0; p < k.pages; ++p) {
                    const printer::Page &page = doc->pages[p];
                    // Every page but the last is full, and only full pages carry "Continued".
                    const bool full = p + 1 < k.pages;
                    EXPECT_TRUE(Printed(page, r->title));
                    EXPECT_TRUE(Printed(page, "*** CONFIDENTIAL PATIENT INFORMATION ***"));
                    for (const char *caption : r->captions)
                        EXPECT_TRUE(Printed(page, caption)) << caption;
                    ASSERT_EQ(page.lines.size(), 2u);
                    // The second rule lies one line above the first row: 9h when firstLine is 10.
                    EXPECT_EQ(page.lines[1].y1, (r->firstLine - 1) * h);
                    EXPECT_EQ(page.Find("Row ").size(), size_t(full ? perPage : k.lastPageRows));
                    if (!page.Find("Row ").empty()) {
                        EXPECT_EQ(page.Find("Row ").front()->y, r->firstLine * h);
                    }
                    const printer::TextRun *cont = Printed(page, "Continued");
                    EXPECT_EQ(cont != nullptr, full);
                    if (cont) {
                        EXPECT_EQ(cont->y, (r->firstLine + perPage + 1) * h);
                    }
                    // The stamp checked here prints on page one only, and the "Page - n" text
                    // prints on every later page only.
                    EXPECT_EQ(Printed(page, "03/09/26") != nullptr, p == 0);
                    EXPECT_EQ(Printed(page, "Page - " + std::to_string(p + 1)) != nullptr, p > 0);
                }
            }
        });
    }
}

// The medication heading adds a centred date-range line under its title, which pushes the rules,
// the captions and the first row one line lower than in the other reports.
TEST_F(ColumnReportsTest, TheMedicationHeadingIsOneLineTaller) {
    InChart([&](frmChart &c) {
        // The range is fixed on the chart's medication tab, so the heading prints it with
        // four-digit years joined by "Thru".
        c.Meds().KeepLoadedRange("01/01/05", "12/31/05");
        Fill(c, Meds(), 1);
        Print(c, Meds());
    });
    const printer::Document *doc = printer::LastDocument();
    const printer::Page &page = doc->pages[0];
    // Centring is checked against the page's scale width and each run's own measured width,
    // through CentreRoundFirst.
    const double sw = doc->scaleWidth;
    const std::pair<const char *, int> centred[] = {
        {"*** CONFIDENTIAL PATIENT INFORMATION ***", 1},
        {"POLVAN MEDICATION PROFILE", 3},
        {"01/01/2005 Thru 12/31/2005", 4},
    };
    for (const auto &[text, line] : centred) {
        const printer::TextRun *run = Printed(page, text);
        ASSERT_TRUE(run) << text;
        EXPECT_EQ(run->y, line * h) << text;
        EXPECT_EQ(run->x, report::CentreRoundFirst(sw, run->width)) << text;
    }
    EXPECT_EQ(Printed(page, "DOE,JANE")->y, 6 * h);
    EXPECT_EQ(Printed(page, "10234")->y, 6 * h);
    ASSERT_EQ(page.lines.size(), 2u);
    // The rules lie at 8h and 10h, and the captions between them at 8.5h, just above the first row
    // at 11h.
    EXPECT_EQ(page.lines[0].y1, 8 * h);
    EXPECT_EQ(page.lines[1].y1, 10 * h);
    EXPECT_EQ(Printed(page, "Medication")->y, report::ToWhole(9 * h - h / 2));
    EXPECT_EQ(Printed(page, "Row 1")->y, 11 * h);
}

// ---- the medication heading's range, against the stand-in ---------------------

class MedicationRangeTest : public meds_env::MedsTest, public chart_print_env::RecordedReports {
protected:
    // The keys granted here are the ones this fixture's tests need to reach and print the
    // medication tab.
    void SetUp() override {
        MedsTest::SetUp();
        env->SetUserKeys({"ZORTRX", "ZORRXPMR", "ZORRXPMD", "ZORRXPMP"});
        ConnectChartPrinting();
        StartRecording();
    }
    void TearDown() override {
        StopRecording();
        MedsTest::TearDown();
    }
    // The user types the date into the picker.
    static void SetPicker(zor::DatePicker &p, int y, int m, int d) {
        // The date is typed as text in mm/dd/yyyy form, so it goes through the picker's own input
        // path rather than setting its value directly.
        Robot::Get().Type(p, rt::Format(*rt::DateSerial(y, m, d), "mm/dd/yyyy"));
    }
    // Prints the medication profile and returns the first run on page one at y = 4h, which is the
    // heading's range line. It returns marker texts when nothing printed or when no run lies on
    // that line, so a failing check shows which case happened.
    std::string PrintedRange(frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdMedPrint);
        const printer::Document *doc = printer::LastDocument();
        if (!doc || doc->pages.empty()) return "(nothing printed)";
        for (const printer::TextRun &run : doc->pages[0].texts)
            if (run.y == 4 * h) return run.text;
        return "(no range)";
    }
};

// The heading's range follows the range the list was last read for, not the values in the pickers.
TEST_F(MedicationRangeTest, TheRangeTheListWasLastReadFor) {
    InChart([&](frmChart &c) {
        // As the chart loaded it: the data view.
        EXPECT_EQ(PrintedRange(c), "01/01/2005 Thru 12/31/2005");
        // The list must hold rows for the range checks below to mean anything.
        const int rows = c.lvMedications.ListItems().Count();
        ASSERT_GT(rows, 0);

        // A picker changed without Refresh: still the range of the rows.
        SetPicker(c.DTPickerMedStartDate, 2005, 3, 15);
        SetPicker(c.DTPickerMedEndDate, 2005, 3, 15);
        EXPECT_EQ(PrintedRange(c), "01/01/2005 Thru 12/31/2005");

        // Refreshed: the new range.
        Robot::Get().Click(c.cmdMedRefresh);
        // After a refresh with both pickers on the same day, the heading prints that one day as
        // both ends.
        EXPECT_EQ(PrintedRange(c), "03/15/2005 Thru 03/15/2005");

        // A refused range reads nothing and keeps the range of the rows.
        SetPicker(c.DTPickerMedStartDate, 2005, 3, 16);
        // A start one day after the end is refused with this message, and the refresh reads
        // nothing.
        Robot::Get().ExpectMsgBox("Starting date must be earlier than ending date!");
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(PrintedRange(c), "03/15/2005 Thru 03/15/2005");
    });
}

// A refresh the server could not answer keeps the rows it showed, and with
// them the range they were read for.
TEST_F(MedicationRangeTest, AnUnreadRefreshKeepsTheRangeOfTheRowsKept) {
    // The refresh's first request is dropped and the server goes away when it is dropped. Every
    // message box gets its default answer meanwhile, so the click returns.
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    InChart([&](frmChart &c) {
        const std::vector<std::string> rows = meds_env::Rows(c.lvMedications);
        ASSERT_FALSE(rows.empty());
        SetPicker(c.DTPickerMedStartDate, 2005, 3, 15);
        SetPicker(c.DTPickerMedEndDate, 2005, 3, 15);
        // The refresh's first request runs, its reply is lost and the
        // server is gone.
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        server.setAwayAtDrop(true);
        server.dropRequestAt(1, true);
        r.Click(c.cmdMedRefresh);
        // The away setting and the message-box handler are cleared right after the click, so the
        // later refresh runs normally.
        server.setAwayAtDrop(false);
        r.OnAnyMsgBox({});
        // No pending drop shows that the dropped request was really sent. The last message box
        // names the unread data.
        EXPECT_FALSE(server.dropPending());
        ASSERT_FALSE(r.MessageBoxes().empty());
        EXPECT_EQ(r.MessageBoxes().back().Text, UnreadMessage({"the medications"}));
        EXPECT_EQ(meds_env::Rows(c.lvMedications), rows);
        EXPECT_EQ(PrintedRange(c), "01/01/2005 Thru 12/31/2005");

        std::string why;
        // Only after the server comes back does a refresh read the pickers' range and move the
        // heading to it.
        ASSERT_TRUE(server.comeBack(&why)) << why;
        r.Click(c.cmdMedRefresh);
        EXPECT_EQ(PrintedRange(c), "03/15/2005 Thru 03/15/2005");
    });
}

// ---- allergies and the diabetes summary --------------------------------------

class SpecialsReportsTest : public specials_env::SpecialsTest,
                            public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        SpecialsTest::SetUp();
        ConnectChartPrinting();
        StartRecording();
    }
    void TearDown() override {
        StopRecording();
        SpecialsTest::TearDown();
    }
    // Fills the specials list the same way AddRow fills a report's list: first cell as the item
    // text, the rest as sub-items by index.
    static void SetRows(frmChart &c, const std::vector<std::vector<std::string>> &rows) {
        c.lvSpecials.ListItems().Clear();
        for (const auto &cells : rows) {
            zor::ListItem &item = c.lvSpecials.ListItems().Add(-1, "", cells.at(0));
            for (size_t i = 1; i < cells.size(); ++i)
                item.SetSubItem(int(i), cells[i]);
        }
    }
    // `agents` agents of `each` rows: the first names the agent, the
    // others hold a blank.
    static std::vector<std::vector<std::string>> Agents(int agents, int each) {
        // Agents(2, 2), for example, gives {"AGENT 1", "Type", "Value 1.1"}, {" ", " ", "Value
        // 1.2"}, {"AGENT 2", "Type", "Value 2.1"}, {" ", " ", "Value 2.2"}.
        std::vector<std::vector<std::string>> rows;
        for (int a = 1; a <= agents; ++a)
            for (int i = 1; i <= each; ++i)
                rows.push_back({i == 1 ? "AGENT " + std::to_string(a) : " ",
                                i == 1 ? "Type" : " ",
                                "Value " + std::to_string(a) + "." + std::to_string(i)});
        return rows;
    }
};

TEST_F(SpecialsReportsTest, TheAllergyReport) {
    InChart([&](frmChart &c) {
        // The first page holds rows 1 .. perPage; agents of 7 rows, so the
        // break falls inside an agent unless perPage is a multiple of 7.
        SetRows(c, {});
        c.PrintAllergyReport();
        const printer::Document *empty = printer::LastDocument();
        ASSERT_TRUE(empty && empty->printed);
        ASSERT_EQ(empty->pages.size(), 1u);
        EXPECT_TRUE(Printed(empty->pages[0], "ALLERGY/ADVERSE REACTION REPORT"));
        const int perPage = LastLine(*empty) - 9;

        const printer::Page &heading = empty->pages[0];
        const double sw = empty->scaleWidth;
        EXPECT_TRUE(heading.Find("CONFIDENTIAL").empty());
        // The first-page stamp is drawn at y = 1, the page's top, not on a line multiple.
        EXPECT_EQ(Printed(heading, "03/09/26")->y, 1);
        const printer::TextRun *title = Printed(heading, "ALLERGY/ADVERSE REACTION REPORT");
        EXPECT_EQ(title->y, 2 * h);
        EXPECT_EQ(title->x, report::CentreRoundFirst(sw, title->width));
        EXPECT_EQ(Printed(heading, "DOE,JANE")->y, 4 * h);
        ASSERT_EQ(heading.lines.size(), 2u);
        EXPECT_EQ(heading.lines[0].y1, 6 * h);
        EXPECT_EQ(heading.lines[1].y1, 8 * h);
        // Items starts 35 widths right of x = 1 and Data 15 widths further, each start rounded.
        // For example, with w = 100, Items is at 3501 and Data at 5001.
        const double items = report::ToWhole(35 * w + 1), data = report::ToWhole(items + 15 * w);
        const std::pair<const char *, double> captions[] = {
            {"Agent", 1}, {"Items", items}, {"Data", data}};
        for (const auto &[text, x] : captions) {
            const printer::TextRun *run = Printed(heading, text);
            ASSERT_TRUE(run) << text;
            EXPECT_EQ(run->x, x);
            EXPECT_EQ(run->y, report::ToWhole(7 * h - h / 2));
        }

        // A break inside an agent's rows names the agent again; a page that
        // starts with an agent's first row prints it alone.
        struct Case {
            // The first case puts perPage + 5 rows in each agent, so page one ends inside agent 1.
            // The second fills page one exactly with agent 1, so page two starts with agent 2.
            int each;
            bool continued;
        } cases[] = {{perPage + 5, true}, {perPage, false}};
        for (const Case &k : cases) {
            SCOPED_TRACE(k.each);
            SetRows(c, Agents(2, k.each));
            c.PrintAllergyReport();
            const printer::Document *doc = printer::LastDocument();
            ASSERT_GE(doc->pages.size(), 2u);
            const printer::Page &one = doc->pages[0], &two = doc->pages[1];
            const printer::TextRun *first = Printed(one, "Value 1.1");
            ASSERT_TRUE(first);
            EXPECT_EQ(first->y, 10 * h);
            EXPECT_EQ(first->x, data);
            EXPECT_EQ(Printed(one, "AGENT 1")->y, 10 * h);
            EXPECT_EQ(Printed(one, "Type")->x, items);
            // Within a page the further rows leave the agent blank.
            EXPECT_EQ(one.Find("AGENT").size(), 1u);
            const std::vector<const printer::TextRun *> top = RunsAt(two, 10 * h);
            ASSERT_FALSE(top.empty());
            if (k.continued) {
                ASSERT_EQ(top.size(), 2u);
                EXPECT_EQ(top[0]->text, "AGENT 1 (Continued)");
                EXPECT_EQ(top[0]->x, 1);
                // Page one held Value 1.1 to Value 1.perPage, so page two continues with Value
                // 1.(perPage + 1).
                EXPECT_EQ(top[1]->text, "Value 1." + std::to_string(perPage + 1));
                EXPECT_EQ(two.Find("(Continued)").size(), 1u);
            } else {
                EXPECT_EQ(top[0]->text, "AGENT 2");
                EXPECT_TRUE(two.Find("(Continued)").empty());
            }
            EXPECT_TRUE(Printed(two, "Page - 2"));
            EXPECT_FALSE(Printed(two, "03/09/26"));
            // As in the column reports, "Continued" falls one empty line below the last row of a
            // full page.
            EXPECT_EQ(Printed(one, "Continued")->y, (10 + perPage + 1) * h);
        }
        // The last row on the last line: a heading-only page follows.
        SetRows(c, Agents(1, perPage));
        // Exactly perPage rows fill page one, and a page with the heading and captions but no row
        // follows.
        c.PrintAllergyReport();
        const printer::Document *doc = printer::LastDocument();
        ASSERT_EQ(doc->pages.size(), 2u);
        EXPECT_TRUE(RunsAt(doc->pages[1], 10 * h).empty());
        EXPECT_TRUE(Printed(doc->pages[1], "Agent"));
    });
}

// The diabetes summary prints the first cell of each row as a plain 10-point line from the page
// top. It prints no heading, rules or page numbers, only "Continued" centred under each full page.
TEST_F(SpecialsReportsTest, TheDiabetesSummaryPages) {
    InChart([&](frmChart &c) {
        // The font is measured before printing, to set the h and w the checks below use.
        Measure("Courier New", 10);
        SetRows(c, {});
        c.PrintDiabCare();
        const printer::Document *empty = printer::LastDocument();
        ASSERT_TRUE(empty && empty->printed);
        ASSERT_EQ(empty->pages.size(), 1u);
        // With no rows the document is one page holding a single blank run and no rules.
        ASSERT_EQ(empty->pages[0].texts.size(), 1u);
        EXPECT_EQ(empty->pages[0].texts[0].text, " ");
        EXPECT_TRUE(empty->pages[0].lines.empty());
        const int perPage = int(rt::RoundHalfEven(empty->scaleHeight / h - 3));

        struct Case {
            int rows, pages, lastPageRows;
        } cases[] = {
            {1, 1, 1}, {perPage, 1, perPage}, {perPage + 1, 2, 1}, {2 * perPage, 2, perPage},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.rows);
            std::vector<std::vector<std::string>> rows;
            for (int i = 1; i <= k.rows; ++i)
                rows.push_back({"Line " + std::to_string(i), "not printed"});
            SetRows(c, rows);
            c.PrintDiabCare();
            const printer::Document *doc = printer::LastDocument();
            ASSERT_EQ(int(doc->pages.size()), k.pages);
            for (int p = 0; p < k.pages; ++p) {
                const printer::Page &page = doc->pages[p];
                const bool full = p + 1 < k.pages;
                const auto lines = page.Find("Line ");
                // Every row line must be present; front() below relies on this check passing
                // first.
                ASSERT_EQ(int(lines.size()), full ? perPage : k.lastPageRows);
                EXPECT_EQ(lines.front()->y, h);
                EXPECT_EQ(lines.front()->x, 1);
                EXPECT_EQ(lines.front()->font.size, 10);
                EXPECT_FALSE(lines.front()->font.bold || lines.front()->font.italic);
                EXPECT_TRUE(page.Find("not printed").empty());
                EXPECT_TRUE(page.lines.empty());
                EXPECT_TRUE(page.Find("Page").empty());
                const printer::TextRun *cont = Printed(page, "Continued");
                ASSERT_EQ(cont != nullptr, full);
                if (cont) {
                    // Right under the last row: the first line past the limit.
                    EXPECT_EQ(cont->y, (perPage + 1) * h);
                    // Centred with CentreHalveFirst, unlike the headings, which use
                    // CentreRoundFirst.
                    EXPECT_EQ(cont->x, report::CentreHalveFirst(doc->scaleWidth, cont->width));
                }
            }
        }
        // A line wider than the page: neither cut nor wrapped.
        const std::string wide(300, 'W');
        // A 300-character line must appear whole as one run, so the summary neither cuts nor wraps
        // to the page width.
        SetRows(c, {{wide}});
        c.PrintDiabCare();
        EXPECT_TRUE(Printed(printer::LastDocument()->pages[0], wide));
    });
}

// The render hook makes every print fail with an error text. Each print method must then show that
// text, end the print job, and restore the default mouse pointer.
TEST_F(SpecialsReportsTest, AFailingPrinterIsReportedAndNothingStaysOpen) {
    // The hook fills the error text and returns false, which marks the print as failed.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is not available.";
        return false;
    });
    InChart([&](frmChart &c) {
        SetRows(c, {{"Line 1"}});
        for (auto report : {&frmChart::PrintDiabCare, &frmChart::PrintAllergyReport}) {
            Robot::Get().ExpectMsgBox("The printer is not available.");
            // The pointer is set to the hourglass beforehand, so the check after the call shows
            // that the method reset it.
            zor::Screen::SetMousePointer(zor::vbHourglass);
            (c.*report)();
            // The printer must not be left mid-job after the failure, or the next print would run
            // into an open job.
            EXPECT_FALSE(printer::Printer().Printing());
            EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        }
    });
}

// The Specials Print prints the view shown: the diabetes summary for a
// user without the referred-care key.
TEST_F(SpecialsReportsTest, TheSpecialsPrintPrintsTheDiabetesView) {
    // Every specials key except the referred-care one, so that view's button stays disabled.
    std::vector<std::string> keys;
    for (const std::string &k : specials_env::kAllKeys)
        if (k != "ZORSPRC") keys.push_back(k);
    env->SetUserKeys(keys);
    InChart([&](frmChart &c) {
        // With its key withheld the referred-care button is disabled. The diabetes view is then
        // shown through its own button.
        EXPECT_FALSE(c.cmdReferredCare.Enabled());
        Robot::Get().Click(c.cmdDiabCare);
        // Print is clicked only once the diabetes view is current, so the test shows that Print
        // follows the view on screen.
        ASSERT_EQ(c.Specials().CurrentView(), frmChart::SpecialsTab::View::Diabetes);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintSpec);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    // The summary's first line prints as a single 10-point run, and a later line keeps its inner
    // spacing as typed.
    const printer::TextRun *first = Printed(doc->pages[0], "DIABETES PATIENT CARE SUMMARY    SPECIAL,SAMUEL");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->font.size, 10);
    EXPECT_TRUE(Printed(doc->pages[0], "Last BP:      128/82  (01/05/25)"));
}

// ---- real PDF files -------------------------------------------------------------

TEST_F(ColumnReportsTest, EachColumnReportPrintsToAPdfFile) {
    // The render hook is cleared, so the printed document is written to the PDF path that PdfText
    // reads back.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    // Each report overwrites the same file in the temporary folder, which is removed when dir goes
    // out of scope.
    for (const Report *r : {&Educ(), &Appts(), &XRay(), &Meds()}) {
        SCOPED_TRACE(r->name);
        const std::string path = dir.path().toStdString() + "/report.pdf";
        InChart([&](frmChart &c) {
            // A hundred rows take more than one page in every report, so the PDF holds a page
            // break, the second page's heading and the last row.
            Fill(c, *r, 100);
            Robot::Get().ClickTab(c.tabChart, r->tab);
            if (r->subTab >= 0) Robot::Get().ClickTab(c.tabPolvan, r->subTab);
            (c.*r->button).SetEnabled(true);
            // Unlike Print, the dialog is answered with a PDF file path, so the job goes to that
            // file.
            Robot::Get().AnswerPrintDialogToPdf(path);
            Robot::Get().Click(c.*r->button);
        });
        ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
        // The order spans both pages: page one's heading, captions, first row and "Continued",
        // then page two's number, repeated title and captions, and finally the last row.
        EXPECT_TRUE(InOrder(PdfText(path), {"03/09/26", r->title, "DOE,JANE", r->captions.back(),
                                            "Row 1", "Continued", "Page - 2", r->title,
                                            r->captions.front(), "Row 100"}));
    }
}

// Both special reports are printed to PDF files through the printer's settings, since they are
// called directly and no print dialog is answered.
TEST_F(SpecialsReportsTest, AllergyAndDiabetesPrintToPdfFiles) {
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string allergy = dir.path().toStdString() + "/allergy.pdf";
    const std::string diabetes = dir.path().toStdString() + "/diabetes.pdf";
    InChart([&](frmChart &c) {
        SetRows(c, Agents(2, 60));
        // The settings name the file that the next print is written to; the allergy and diabetes
        // reports each get their own file.
        printer::Printer().SetSettings({"", allergy});
        c.PrintAllergyReport();
        ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
        std::vector<std::vector<std::string>> lines;
        for (int i = 1; i <= 100; ++i)
            lines.push_back({"Summary line " + std::to_string(i)});
        SetRows(c, lines);
        printer::Printer().SetSettings({"", diabetes});
        c.PrintDiabCare();
        ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    });
    // Two agents of 60 rows each: the expected order needs a page break inside agent 2's rows,
    // where page two names it again with "(Continued)".
    EXPECT_TRUE(InOrder(PdfText(allergy),
                        {"ALLERGY/ADVERSE REACTION REPORT", "DOE,JANE", "Agent", "Items", "Data",
                         "AGENT 1", "Type", "Value 1.1", "Continued", "Page - 2",
                         "AGENT 2 (Continued)", "Value 2.60"}));
    const std::string text = PdfText(diabetes);
    EXPECT_TRUE(InOrder(text, {"Summary line 1", "Continued", "Summary line 100"}));
    // The diabetes summary's file holds no confidentiality line, as the summary prints no heading.
    EXPECT_EQ(text.find("CONFIDENTIAL"), std::string::npos);
}

} // namespace chart_print_columns_test_cases
