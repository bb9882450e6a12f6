// The lab, microbiology and problem reports in the demo clinic: a
// rheumatology patient's years of results (ANA titres that hold a blank)
// and her problems with their notes, and a patient's recurrent urine
// cultures, each report printed from its tab over several pages.
#include "demo_env.h"

#include "platform/printer/printer.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_labs_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

class DemoLabPrints : public demo_env::DemoTest {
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
    static const printer::Document &Print(zor::CommandButton &button) {
        printer::ClearFinishedDocuments();
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(button);
        const printer::Document *doc = printer::LastDocument();
        EXPECT_TRUE(doc && doc->printed);
        static const printer::Document none;
        return doc ? *doc : none;
    }
    static size_t Count(const printer::Document &doc, const std::string &part) {
        size_t n = 0;
        for (const printer::Page &p : doc.pages)
            n += p.Find(part).size();
        return n;
    }
};

TEST_F(DemoLabPrints, HerResultsAndProblemsPrintOverPages) {
    ASSERT_TRUE(ServerOpen());
    InChartOf(
        "winterbourne",
        [&](frmChart &c) {
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabLabs);
            const printer::Document &labs = Print(c.cmdPrintLabs);
            EXPECT_GE(labs.pages.size(), 3u);
            EXPECT_EQ(Count(labs, "Patient Result Report"), labs.pages.size());
            EXPECT_EQ(Count(labs, "WINTERBOURNE,LAVINIA"), labs.pages.size());
            EXPECT_GE(Count(labs, "ANA SCREEN"), 8u);
            // A titre prints whole under "Result", its flag under "Flags".
            EXPECT_GE(Count(labs, "POS 1:160"), 2u);
            EXPECT_EQ(Count(labs, "Continued"), labs.pages.size() - 1);

            r.ClickTab(c.tabChart, frmChart::TabProb);
            const printer::Document &list = Print(c.cmdPrintList);
            EXPECT_GE(list.pages.size(), 2u);
            EXPECT_GE(Count(list, "Problem ID: "), 12u);
            EXPECT_GE(Count(list, "Notes:"), 12u);

            int followed = 0;
            for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i)
                if (c.lvProblems.ListItems()(i).SubItem(1).find("SEROPOSITIVE") !=
                    std::string::npos)
                    followed = i;
            ASSERT_GT(followed, 0);
            r.ChooseRow(c.lvProblems, followed);
            ASSERT_TRUE(c.cmdPrint.Enabled());
            const printer::Document &problem = Print(c.cmdPrint);
            EXPECT_GE(problem.pages.size(), 2u);
            EXPECT_EQ(Count(problem, " Note "), size_t(c.lvNotes.ListItems().Count()));
            EXPECT_EQ(Count(problem, "Problem ID: "), 1u);
            EXPECT_EQ(problem.pages[1].Find("Page -  2").size(), 1u);
        },
        -1, 8);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DemoLabPrints, HerUrineCulturesPrintOverPages) {
    ASSERT_TRUE(ServerOpen());
    // Two years of cultures every six weeks.
    InChartOf(
        "saltonstall",
        [&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabLabs);
        // A visit with cultures opens the microbiology view.
        int visit = 0;
        for (int i = 1; i <= c.lvLabVisit.ListItems().Count() && !visit; ++i)
            if (c.lvLabVisit.ListItems()(i).SubItem(2).find('B') != std::string::npos) visit = i;
        ASSERT_GT(visit, 0);
        zor::ListView &visits = c.lvLabVisit;
        r.ClickAt(visits, float(visits.ColumnLeft(2) + 200),
                  float(visits.RowTop(visit) + visits.RowHeight() / 2));
        r.Click(c, "cmdMicro");
        ASSERT_NE(c.frLabResults.Caption().find("Microbiology"), std::string::npos);
        const printer::Document &micro = Print(c.cmdPrintLabs);
        EXPECT_GE(micro.pages.size(), 2u);
        EXPECT_EQ(Count(micro, "Culture"), micro.pages.size());
        EXPECT_GE(Count(micro, "URINE CULTURE"), 10u);
        EXPECT_GE(Count(micro, "NITROFURANTOIN"), 10u);
        EXPECT_EQ(micro.pages[1].Find("Page -  2").size(), 1u);
    },
        -1, 3);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

} // namespace chart_print_labs_demo_test_cases
