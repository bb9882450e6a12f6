// The summary tabs in the demo clinic: a woman's health summary for the
// default type and for a chosen one, and her screening history.
#include "demo_env.h"

#include <algorithm>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_summ_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoSummaries : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    static bool Has(zor::ListView &list, const std::string &part) {
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).Text().find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DemoSummaries, AWomansSummariesAndScreeningHistory) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("galloway", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabHlthSum);
        EXPECT_EQ(gsHSTypeName, "ADULT REGULAR");
        r.Click(c.cmdHSDisplay);
        EXPECT_TRUE(Has(c.lvHealthSum, "GALLOWAY,DELPHINE   ADULT REGULAR SUMMARY"));
        EXPECT_TRUE(Has(c.lvHealthSum, "ACTIVE PROBLEMS"));
        EXPECT_TRUE(Has(c.lvHealthSum, "BLOOD PRESSURE"));
        EXPECT_TRUE(c.cmdPrintHealthSum.Enabled());

        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), "WOMENS HEALTH");
            r.Click(f, "cmdOK");
        });
        r.Click(c.cmdHSType);
        EXPECT_EQ(c.lblHSType.Caption(), "WOMENS HEALTH");
        r.Click(c.cmdHSDisplay);
        EXPECT_TRUE(Has(c.lvHealthSum, "WOMEN'S HEALTH SCREENING"));
        EXPECT_TRUE(Has(c.lvHealthSum, "MAMMOGRAM SCREENING"));

        r.ClickTab(c.tabChart, frmChart::TabWomens);
        r.Click(c.cmdTarselDisplay);
        EXPECT_GE(c.lvTarselDisplay.ListItems().Count(), 6);
        EXPECT_TRUE(Has(c.lvTarselDisplay, "PAP SMEAR"));
        EXPECT_TRUE(Has(c.lvTarselDisplay, "MAMMOGRAM SCREENING"));
    });
}

} // namespace chart_summ_demo_test_cases
