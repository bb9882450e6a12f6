// The printed medication profile and visit medication list, read back from
// the recorded pages: headings, columns and their cuts, page breaks, Cancel
// and a failing printer.
#include "pharmacy_env.h"

#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/common/reports.h"
#include "zorvane/pharmacy/frmMedProf.h"
#include "zorvane/pharmacy/frmPolvanMeds.h"

#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_reports_test_cases {

using namespace zorvane;
using namespace pharmacy_env;
namespace printer = zor::printer;

// Fixture that prints with a fixed clock, a fixed font and a render hook that succeeds, so each
// recorded page can be checked at exact positions. h and w, the height and width of "X" in 8-point
// Courier New, are the units of a line and of a character column.
class PharmacyReportsTest : public PharmacyTest {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        SetKeys({"ZORRXMP", "ZORRXMPP"});
        // Finished documents are cleared so that LastDocument can only return one printed during
        // this test.
        printer::ClearFinishedDocuments();
        printer::Printer().SetSettings({});
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        // The fixed clock gives the date and time the first page heads with, 03/09/26 and 07:45.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 7, 45));
        auto &p = printer::Printer();
        // The font is set before measuring, since h and w are measured in the printer's current
        // font.
        p.SetFontName("Courier New");
        p.SetFontSize(8);
        h = p.TextHeight("X");
        w = p.TextWidth("X");
    }
    void TearDown() override {
        // The hook is dropped and any open document killed, so a test that failed mid-print leaves
        // nothing behind for the next one.
        printer::SetRenderHook(nullptr);
        printer::Printer().KillDoc();
        printer::Printer().SetSettings({});
        PharmacyTest::TearDown();
    }

    // Runs `inside` while the medication profile is open, reached through the chart's Meds tab and
    // its profile button.
    void InProfile(const std::function<void(frmMedProf &)> &inside) {
        InChart([&](frmChart &c) {
            Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
            InWindow<frmMedProf>(
                "frmMedProf", [&] { Robot::Get().Click(c.cmdMedProfile); }, inside);
        });
    }
    // The visit list is opened by calling the button's handler directly, with no tab chosen first.
    void InVisitMeds(const std::function<void(frmPolvanMeds &)> &inside) {
        InChart([&](frmChart &c) {
            InWindow<frmPolvanMeds>(
                "frmPolvanMeds", [&] { c.Meds().cmdPolvanMeds_Click(); }, inside);
        });
    }
    // The dialog's answer is set before the click, so the print dialog that the click raises is
    // accepted.
    static void Print(zor::CommandButton &button) {
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(button);
    }

    // The first run whose text matches exactly, or nullptr; the tests use it to check presence and
    // absence.
    static const printer::TextRun *Run(const printer::Page &page, const std::string &text) {
        for (const printer::TextRun &run : page.texts)
            if (run.text == text) return &run;
        return nullptr;
    }
    // The text printed at x on the line y, or "(none)".
    static std::string At(const printer::Page &page, double x, double y) {
        // A run matches within half a unit each way, and the first match in page order wins.
        for (const printer::TextRun &run : page.texts)
            if (std::abs(run.x - x) < 0.5 && std::abs(run.y - y) < 0.5) return run.text;
        return "(none)";
    }
    // The x at which the report centres text, worked out by the report helper from the page's
    // scale width and the text's printed width.
    double Centred(const printer::Document &doc, const std::string &text) const {
        return report::CentreRoundFirst(doc.scaleWidth, printer::Printer().TextWidth(text));
    }
    // Rows a page holds: lines 11 to the whole part of the lines per page.
    int RowsPerPage(const printer::Document &doc) const {
        return int(std::floor(doc.scaleHeight / h - 3)) - 10;
    }
    // Column starts: the first at 1, each next one steps[i] character widths past the one before,
    // rounded to whole; steps[0] is never read. With w = 100, {0, 10, 30} gives 1, 1001, 4001.
    std::vector<double> Starts(std::vector<double> steps) const {
        std::vector<double> x{1};
        for (size_t i = 1; i < steps.size(); ++i)
            x.push_back(report::ToWhole(x.back() + steps[i] * w));
        return x;
    }
    static void Fill(zor::ListView &list, int rows) {
        list.SetSorted(false);
        list.ListItems().Clear();
        for (int i = 1; i <= rows; ++i) {
            // Each row gets the text Ri and ten subitems Vi.1 to Vi.10.
            zor::ListItem &item = list.ListItems().Add(-1, "", "R" + std::to_string(i));
            for (int s = 1; s <= 10; ++s)
                item.SetSubItem(s, "V" + std::to_string(i) + "." + std::to_string(s));
        }
    }

    double h = 0, w = 0;
};

TEST_F(PharmacyReportsTest, TheProfilesHeadingColumnsAndCuts) {
    InProfile([&](frmMedProf &m) { Print(m.cmdPrint); });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    // The first page heads with the date at its top left and carries no page number.
    EXPECT_EQ(At(page, 1, 1), "03/09/26");
    EXPECT_TRUE(Run(page, "07:45"));
    EXPECT_FALSE(Run(page, "Page - 1"));
    const std::string title = "MEDICATION PROFILE (ACTIVE and NON-VERIFIED RXS ONLY)";
    EXPECT_EQ(At(page, Centred(*doc, "*** CONFIDENTIAL PATIENT INFORMATION ***"), h),
              "*** CONFIDENTIAL PATIENT INFORMATION ***");
    EXPECT_EQ(At(page, Centred(*doc, "NORTHSIDE CLINIC"), 2 * h), "NORTHSIDE CLINIC");
    EXPECT_EQ(At(page, Centred(*doc, title), 3 * h), title);
    const std::string range = "01/01/2005 Thru 12/31/2005";
    EXPECT_EQ(At(page, Centred(*doc, range), 4 * h), range);
    EXPECT_EQ(At(page, 1, 6 * h), "PROFILER,PAULA");
    // Column widths in characters. Each value is cut to one character less than its width, so the
    // 30-wide drug column keeps 29 characters.
    const std::vector<double> x = Starts({0, 10, 30, 25, 15, 6, 10, 12});
    const std::vector<std::string> captions = {"RX #", "Qty", "Issued", "Last Fill", "Rem"};
    const double captionY = report::ToWhole(9 * h - h / 2);
    EXPECT_EQ(At(page, x[0], captionY), "RX #");
    EXPECT_EQ(At(page, x[1], captionY), "Drug");
    EXPECT_EQ(At(page, x[7], captionY), "Rem");
    EXPECT_EQ(page.lines.size(), 2u);
    // The four active rows from line 11, newest first, cut to 9, 29, 24, 14.
    EXPECT_EQ(At(page, x[0], 11 * h), "200011");
    EXPECT_EQ(At(page, x[1], 11 * h), "AMOXICILLIN 500MG CAPSULES FO");
    EXPECT_EQ(At(page, x[3], 11 * h), "ACTIVE");
    EXPECT_EQ(At(page, x[5], 11 * h), "12/31/05");
    EXPECT_EQ(At(page, x[6], 11 * h), "09/20/05");
    EXPECT_EQ(At(page, x[3], 13 * h), "NON-VERIFIED");
    EXPECT_EQ(At(page, x[2], 14 * h), "TAKE ONE CAPSULE BY MOUT");
    EXPECT_EQ(At(page, x[7], 14 * h), "KEEP COLD");
    EXPECT_EQ(At(page, x[0], 15 * h), "(none)") << "four rows only";
    EXPECT_TRUE(doc->printed);
}

TEST_F(PharmacyReportsTest, TheProfileAsListedAndAPageFilledExactly) {
    InProfile([&](frmMedProf &m) {
        Robot::Get().Click(m.ckActiveOnly);
        // A status longer than its room, and the row order as sorted.
        Robot::Get().ClickColumn(m.lvMedications, 1);
        m.lvMedications.ListItems()(1).SetSubItem(3, "SUSPENDED FOR REVIEW");
        Print(m.cmdPrint);
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        const printer::Page &page = doc->pages[0];
        EXPECT_TRUE(Run(page, "MEDICATION PROFILE"));
        const std::vector<double> x = Starts({0, 10, 30, 25, 15, 6, 10, 12});
        EXPECT_EQ(At(page, x[0], 11 * h), "200001");
        // The 15-wide status column keeps 14 characters, the trailing blank included.
        EXPECT_EQ(At(page, x[3], 11 * h), "SUSPENDED FOR ");
        EXPECT_EQ(At(page, x[0], 20 * h), "200012");

        // Rows that fill the first page to its last line.
        const int perPage = RowsPerPage(*doc);
        Fill(m.lvMedications, perPage);
        Print(m.cmdPrint);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    const int perPage = RowsPerPage(*doc);
    const printer::Page &one = doc->pages[0], &two = doc->pages[1];
    EXPECT_EQ(At(one, 1, (10 + perPage) * h), "R" + std::to_string(perPage));
    const printer::TextRun *cont = Run(one, "Continued");
    ASSERT_TRUE(cont);
    // "Continued" prints two lines below the last row, centred with the halving helper rather than
    // the one the headings are checked with.
    EXPECT_DOUBLE_EQ(cont->y, (10 + perPage + 2) * h);
    EXPECT_EQ(cont->x, report::CentreHalveFirst(doc->scaleWidth,
                                                printer::Printer().TextWidth("Continued")));
    // The last page: the heading alone, numbered and undated.
    EXPECT_EQ(At(two, Centred(*doc, "Page - 2"), 1), "Page - 2");
    EXPECT_FALSE(Run(two, "03/09/26"));
    EXPECT_TRUE(Run(two, "MEDICATION PROFILE"));
    EXPECT_TRUE(Run(two, "RX #"));
    EXPECT_FALSE(Run(two, "R1"));
    EXPECT_FALSE(Run(two, "Continued"));
}

TEST_F(PharmacyReportsTest, NoneFoundPrintsAsARowCancelPrintsNothingAndAFailureIsTold) {
    // Patient 2 yields no prescriptions, so the list holds only the none-found row.
    gsPatientIEN = "2";
    InProfile([&](frmMedProf &m) {
        // Cancelling the print dialog must leave no document and the printer idle.
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(m.cmdPrint);
        EXPECT_FALSE(printer::LastDocument());
        EXPECT_FALSE(printer::Printer().Printing());

        Print(m.cmdPrint);
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        // The none-found message prints as a row, cut to the 9 characters of the RX # column.
        EXPECT_EQ(At(doc->pages[0], 1, 11 * h), "No Prescr");

        // A hook that fails with a message: the message box shows its text, printing stops, the
        // pointer returns to default and the window stays open.
        printer::SetRenderHook([](const printer::Document &, std::string *error) {
            *error = "The printer is out of paper.";
            return false;
        });
        // The box is expected before the click because it appears while the click is being
        // handled.
        Robot::Get().ExpectMsgBox("The printer is out of paper.");
        Print(m.cmdPrint);
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        EXPECT_TRUE(m.IsLoaded());
    });
}

TEST_F(PharmacyReportsTest, TheVisitMedicationList) {
    InVisitMeds([&](frmPolvanMeds &m) { Print(m.cmdPolvanMedsPrint); });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    EXPECT_EQ(At(page, 1, 1), "03/09/26");
    EXPECT_EQ(At(page, Centred(*doc, "POLVAN MEDICATION PROFILE"), 3 * h),
              "POLVAN MEDICATION PROFILE");
    const std::string range = "01/01/05 Thru 12/31/05";
    EXPECT_EQ(At(page, Centred(*doc, range), 4 * h), range);
    EXPECT_EQ(At(page, 1, 6 * h), "PROFILER,PAULA");
    // Caption starts c and data starts b differ only in step 6 (22 against 21), so from the RX #
    // column on, each value starts one character width left of its caption.
    const std::vector<double> c = Starts({0, 17, 27, 27, 5, 5, 22, 12});
    const std::vector<double> b = Starts({0, 17, 27, 27, 5, 5, 21, 12});
    const double captionY = report::ToWhole(9 * h - h / 2);
    const char *captions[] = {"Visit Date", "Medication", "SIG", "Qty",
                              "Days",       "Provider",   "RX #", "Rem"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(At(page, c[i], captionY), captions[i]);
    // The number and the comment one width left of their captions.
    EXPECT_EQ(b[6], report::ToWhole(c[6] - w));
    EXPECT_EQ(b[7], report::ToWhole(c[7] - w));
    // Cut to 15, 25, 25, 7, 5, 20, 10, 6.
    const double y = 11 * h;
    EXPECT_EQ(At(page, b[0], y), "12/31/05@16:00");
    EXPECT_EQ(At(page, b[1], y), "AMOXICILLIN 500MG CAPSULE");
    EXPECT_EQ(At(page, b[2], y), "1 CAP PO TID FOR TEN DAYS");
    EXPECT_EQ(At(page, b[3], y), "30");
    EXPECT_EQ(At(page, b[5], y), "PRESCRIBER-LONGNAME,");
    EXPECT_EQ(At(page, b[6], y), "200011");
    EXPECT_EQ(At(page, b[7], y), "FOR SI");
    // A visit's date prints only on its first row; the visit's later rows show a blank.
    EXPECT_EQ(At(page, b[0], 13 * h), " ") << "a visit dated once";
    // The quantity column keeps 7 characters.
    EXPECT_EQ(At(page, b[3], 13 * h), "1234567");
}

TEST_F(PharmacyReportsTest, TheVisitListsRangeByVisitsAndItsSecondPage) {
    // With no start date held, the range heading counts visits instead of giving dates.
    gsDataViewStart.clear();
    InVisitMeds([&](frmPolvanMeds &m) {
        const printer::Document *doc = nullptr;
        Print(m.cmdPolvanMedsPrint);
        doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        EXPECT_TRUE(Run(doc->pages[0], "For 10 Visits"));
        // A list one row longer than a page.
        const int perPage = RowsPerPage(*doc);
        Fill(m.lvPolvanMedications, perPage + 1);
        Print(m.cmdPolvanMedsPrint);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_EQ(doc->pages.size(), 2u);
    const printer::Page &two = doc->pages[1];
    EXPECT_EQ(At(two, Centred(*doc, "Page - 2"), 1), "Page - 2");
    EXPECT_EQ(At(two, 1, 11 * h), "R" + std::to_string(RowsPerPage(*doc) + 1));
    // The first page ends with "Continued"; the last page does not.
    EXPECT_TRUE(Run(doc->pages[0], "Continued"));
    EXPECT_FALSE(Run(two, "Continued"));
}

} // namespace pharmacy_reports_test_cases
