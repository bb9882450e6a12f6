// The referral view in the demo clinic: a patient with more than thirty
// referrals, paged, and a referral fetched for the display.
#include "demo_env.h"

#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/referral/currentreferral.h"

using namespace zorvane;
using zor::robot::Robot;

namespace {

class DemoReferrals : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    void InChartOf(const std::string &name, const std::function<void(frmChart &)> &inside) {
        DemoTest::InChartOf(name, inside, frmChart::TabSpecials);
    }
};

TEST_F(DemoReferrals, ThirtyAtATimeAndADisplayedReferral) {
    ASSERT_TRUE(ServerOpen());
    std::string displayed;
    ChartOpeners().DispRef = [&] { displayed = gsRefNumber + " " + gsRefDateInitiated; };
    InChartOf("galloway", [&](frmChart &c) {
        auto &r = Robot::Get();
        ASSERT_TRUE(c.cmdReferredCare.Enabled());
        r.Click(c.cmdReferredCare);
        EXPECT_TRUE(gbRefUseCategories);
        EXPECT_EQ(gnRefServiceCategoryRule, 2);
        zor::ListView &list = c.lvSpecials;
        ASSERT_EQ(list.ListItems().Count(), 31);
        EXPECT_EQ(list.ListItems()(31).Text(), "..MORE");
        // Newest first, the first one days before today.
        EXPECT_NE(list.ListItems()(1).SubItem(3), "<NONE>");
        list.ListItems()(31).EnsureVisible();
        r.ClickAt(list, 200, float(list.RowTop(31) + list.RowHeight() / 2));
        ASSERT_EQ(list.ListItems().Count(), 36);
        EXPECT_NE(list.ListItems()(36).Text(), "..MORE");

        list.ListItems()(1).EnsureVisible();
        r.ClickAt(list, 200, float(list.RowTop(1) + list.RowHeight() / 2));
        const std::string number = list.ListItems()(1).Text();
        r.Click(c.Specials().cmdDisplay);
        EXPECT_EQ(gnReferralMode, 4);
        EXPECT_EQ(displayed.substr(0, number.size()), number);
        EXPECT_EQ(displayed.size(), number.size() + 13); // " MMM DD, YYYY"
    });
}

} // namespace
