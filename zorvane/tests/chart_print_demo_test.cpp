// The summary reports in the demo clinic: a patient whose face sheet,
// purposes of visit, health summary and women's health summary each run
// over two pages, and one whose education, appointments, radiology,
// medications and diabetes summary do, printed from the chart's tabs.
#include "demo_env.h"

#include "platform/printer/printer.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

class DemoPrints : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        ShowOptions();
    }
    void TearDown() override {
        printer::SetRenderHook(nullptr);
        DemoTest::TearDown();
    }
    void InChartOf(const std::string &name, const std::function<void(frmChart &)> &inside) {
        DemoTest::InChartOf(name, inside, -1, yearsBack);
    }
    int yearsBack = 0;
};

TEST_F(DemoPrints, ALongLifesSummariesPrintOverTwoPagesEach) {
    ASSERT_TRUE(ServerOpen());
    // Ten years of her visits.
    yearsBack = 10;
    struct Report {
        int tab;
        zor::CommandButton frmChart::*button;
        const char *title;
        const char *firstRow;
    };
    const Report reports[] = {
        {frmChart::TabFace, &frmChart::cmdPrintFaceSheet, "AMBULATORY CARE RECORD BRIEF", "Item"},
        {frmChart::TabPOVs, &frmChart::cmdPOVPrint, "PURPOSE of VISIT SUMMARY", nullptr},
        {frmChart::TabHlthSum, &frmChart::cmdPrintHealthSum, "HEALTH SUMMARY", "ACTIVE PROBLEMS"},
        {frmChart::TabWomens, &frmChart::cmdPrintWomensHlth, "WOMEN'S HEALTH SUMMARY",
         "MAMMOGRAM SCREENING"},
    };
    InChartOf("alderwood", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabHlthSum);
        r.Click(c.cmdHSDisplay);
        r.ClickTab(c.tabChart, frmChart::TabWomens);
        r.Click(c.cmdTarselDisplay);
        for (const Report &report : reports) {
            SCOPED_TRACE(report.title);
            printer::ClearFinishedDocuments();
            r.ClickTab(c.tabChart, report.tab);
            r.AnswerPrintDialog(true);
            r.Click(c.*report.button);
            const printer::Document *doc = printer::LastDocument();
            ASSERT_TRUE(doc && doc->printed);
            EXPECT_GE(doc->pages.size(), 2u);
            for (const printer::Page &page : doc->pages) {
                EXPECT_EQ(page.Find(report.title).size(), 1u) << page.number;
                // The patient line comes before any row that names her.
                const auto named = page.Find("ALDERWOOD,ADA");
                ASSERT_FALSE(named.empty()) << page.number;
                EXPECT_EQ(named[0]->x, 1);
            }
            EXPECT_EQ(doc->pages[0].Find("Continued").size(), 1u);
            EXPECT_EQ(doc->pages[1].Find("Page - 2").size(), 1u);
            if (report.firstRow) {
                EXPECT_FALSE(doc->pages[0].Find(report.firstRow).empty());
            }
        }
    });
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DemoPrints, ABusyChartsListsPrintOverSeveralPages) {
    ASSERT_TRUE(ServerOpen());
    // Ten years, every visit of them (his medications come from visits).
    yearsBack = 10;
    gnViewNumber = 9999;
    struct Report {
        int tab;
        int educTab; // of tabPolvan, -1: none
        zor::CommandButton frmChart::*button;
        const char *title;
    };
    const Report reports[] = {
        {frmChart::TabEduc, 1, &frmChart::cmdEdProPrint, "EDUCATION PROTOCOL SUMMARY"},
        {frmChart::TabAppts, -1, &frmChart::cmdPrintSDAppt, "APPOINTMENT SUMMARY"},
        {frmChart::TabXRay, -1, &frmChart::cmdPrintRadiology, "RADIOLOGY SUMMARY"},
        {frmChart::TabMeds, -1, &frmChart::cmdMedPrint, "POLVAN MEDICATION PROFILE"},
    };
    InChartOf("dunmorrow", [&](frmChart &c) {
        auto &r = Robot::Get();
        for (const Report &report : reports) {
            SCOPED_TRACE(report.title);
            printer::ClearFinishedDocuments();
            r.ClickTab(c.tabChart, report.tab);
            if (report.educTab >= 0) r.ClickTab(c.tabPolvan, report.educTab);
            r.AnswerPrintDialog(true);
            r.Click(c.*report.button);
            const printer::Document *doc = printer::LastDocument();
            ASSERT_TRUE(doc && doc->printed);
            ASSERT_GE(doc->pages.size(), 2u);
            for (const printer::Page &page : doc->pages)
                EXPECT_EQ(page.Find(report.title).size(), 1u) << page.number;
            EXPECT_EQ(doc->pages[1].Find("Page - 2").size(), 1u);
        }
        // The diabetes summary: his whole A1c history, over a page.
        r.ClickTab(c.tabChart, frmChart::TabSpecials);
        r.Click(c.cmdDiabCare);
        printer::ClearFinishedDocuments();
        r.AnswerPrintDialog(true);
        r.Click(c.cmdPrintSpec);
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc && doc->printed);
        ASSERT_GE(doc->pages.size(), 2u);
        EXPECT_EQ(doc->pages[0].Find("Continued").size(), 1u);
        EXPECT_FALSE(doc->pages[0].Find("DIABETES PATIENT CARE SUMMARY").empty());
    });
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

} // namespace chart_print_demo_test_cases
