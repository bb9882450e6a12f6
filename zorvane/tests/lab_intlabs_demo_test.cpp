// The interim labs and my labs windows in the demo clinic: a patient's year
// of results from the chart's "Interim Labs", the clinician's patients'
// results of the past week from the start-up window's "&My Labs", each
// printed.
#include "demo_env.h"

#include "platform/printer/printer.h"
#include "zorvane/lab/frmIntLabs.h"
#include "zorvane/lab/frmMyLabs.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_intlabs_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

class DemoLabRanges : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        Openers().MyLabs = ShowMyLabs;
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        ShowOptions();
    }
    void TearDown() override {
        printer::SetRenderHook(nullptr);
        DemoTest::TearDown();
    }
    static bool Holds(zor::ListView &list, const std::string &part) {
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).Text().find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DemoLabRanges, InterimLabsListAndPrintAYear) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("winterbourne", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabLabs);
        r.OnModal("frmIntLabs", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmIntLabs &>(f);
            EXPECT_GT(w.lvIntLabs.ListItems().Count(), 10);
            EXPECT_TRUE(Holds(w.lvIntLabs, "Accession"));
            EXPECT_TRUE(Holds(w.lvIntLabs, "POS 1:"));
            r.AnswerPrintDialog(true);
            r.Click(w.cmdIntLabsPrint);
            r.Click(w.cmdIntLabsExit);
        });
        r.Click(c.cmdIntLabs);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    EXPECT_EQ(doc->pages[0].Find("Interim Labs Profile  Do Not Chart").size(), 1u);
    EXPECT_EQ(doc->pages[0].Find("WINTERBOURNE,LAVINIA").size(), 1u);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DemoLabRanges, MyLabsListAndPrintThePastWeek) {
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    r.OnModal("frmMyLabs", [&](zor::Form &f) {
        auto &w = dynamic_cast<frmMyLabs &>(f);
        EXPECT_TRUE(Holds(w.lvMyLabs, "Patient: "));
        EXPECT_TRUE(Holds(w.lvMyLabs, "Accession"));
        EXPECT_TRUE(w.cmdMyLabsPrint.Enabled());
        r.AnswerPrintDialog(true);
        r.Click(w.cmdMyLabsPrint);
        r.Click(w.cmdMyLabsExit);
    });
    r.Click(*w, "cmdOption", 2);
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed);
    EXPECT_EQ(doc->pages[0].Find("My Labs Sorted By Patient For Provider CLINICIAN,CASEY").size(),
              1u);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

} // namespace lab_intlabs_demo_test_cases
