// The referral display in the demo clinic: ALDERWOOD,ADA's knee referral
// with every section, shown from the chart's Display, sorted, and printed
// to a PDF file over two pages.
#include "chart_print_env.h"
#include "demo_env.h"

#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDispRef.h"

#include <QTemporaryDir>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_display_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// Joins the demo environment with recorded reports; TearDown stops the recording before the demo
// environment is torn down.
class DemoDisplay : public demo_env::DemoTest, public chart_print_env::RecordedReports {
protected:
    // Calls StartupTest::SetUp directly, then starts the demo and shows the options before each
    // test body runs.
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    void TearDown() override {
        StopRecording();
        DemoTest::TearDown();
    }
};

TEST_F(DemoDisplay, AKneeReferralShownSortedAndPrintedOverPages) {
    ASSERT_TRUE(ServerOpen());
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/referral.pdf";
    std::vector<std::string> items;
    InChartOf("alderwood", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.Click(c.cmdReferredCare);
        zor::ListView &list = c.lvSpecials;
        // Rows are numbered from 1; row stays 0 when no item reads 101-26-9001, and with several
        // matches the last one wins.
        int row = 0;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).Text() == "101-26-9001") row = i;
        ASSERT_GT(row, 0);
        list.ListItems()(row).EnsureVisible();
        // Clicks 200 across, halfway down the row just scrolled into view, so the click lands on
        // that row.
        r.ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
        // The handler is set before the Display click below, as the window opens modally; the rows
        // are copied out first so the checks after the chart still have them.
        r.OnModal("frmDispRef", [&](zor::Form &f) {
            auto &win = dynamic_cast<frmDispRef &>(f);
            auto &rows = win.lvReferralRec.ListItems();
            for (int i = 1; i <= rows.Count(); ++i)
                items.push_back(rows(i).Text());
            ASSERT_GT(rows.Count(), 100);
            // Two clicks on the Data column sort it and then reverse it, which puts the YES row
            // first.
            r.ClickColumn(win.lvReferralRec, 2);
            r.ClickColumn(win.lvReferralRec, 2);
            EXPECT_EQ(rows(1).SubItem(1), "YES");
            // Clears any render hook before the print dialog is answered with the PDF path.
            printer::SetRenderHook(nullptr);
            r.AnswerPrintDialogToPdf(path);
            r.Click(win.cmdPrint);
            r.Click(win.cmdExit);
        });
        r.Click(c.Specials().cmdDisplay);
    }, frmChart::TabSpecials);
    for (const char *item : {"To Primary Vendor", "To Other Provider", "Local Service Categories",
                             "Actual Length Of Stay", "Pertinent Med HX,Lab", "Sivra DXs",
                             "Sivra Procedures"})
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;
    const printer::Document *doc = printer::LastDocument();
    // The error text is streamed only when a document exists, so a missing one is not
    // dereferenced.
    ASSERT_TRUE(doc && doc->printed) << (doc ? doc->error : "");
    EXPECT_GE(doc->pages.size(), 2u);
    EXPECT_TRUE(InOrder(PdfText(path), {"Sivra Referral", "ALDERWOOD,ADA", "Item", "Data", "YES",
                                        "Continued", "Page - 2", "Sivra Referral"}));
}

} // namespace referral_display_demo_test_cases
