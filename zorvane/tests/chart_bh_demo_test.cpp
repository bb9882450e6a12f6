// The "BH" tab in the demo clinic: a patient's providers, flag, personal
// history, visits, cases, treatment plans and suicide forms, and a visit
// deleted after the question.
//
// To look at a page on a desktop, run under a display with ZOR_SHOW_BH_PAGE
// naming the page of tabBHV (0 to 4) and ZOR_SHOW_SECONDS (5 by default):
//     screenshot out.png --wait 20 -- env ZOR_SHOW_BH_PAGE=1
//         build/bin/zorvane_tests --gtest_filter='DemoBH.*Alderwood*'
#include "demo_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/intrinsic.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>

using namespace zorvane;
using zor::robot::Robot;

namespace {

class DemoBH : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    // Keeps the chart up on the page named by ZOR_SHOW_BH_PAGE when a
    // display is there to look at it.
    static void HoldForLook(frmChart &c) {
        const char *page = std::getenv("ZOR_SHOW_BH_PAGE");
        if (!page || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        Robot::Get().ClickTab(c.tabBHV, std::atoi(page));
        const char *seconds = std::getenv("ZOR_SHOW_SECONDS");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000 * (seconds ? std::atoi(seconds) : 5))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

TEST_F(DemoBH, AlderwoodsTabShowsHerWholeRecordAndDeletesAVisit) {
    InChartOf(
        "ALDERWOOD,ADA",
        [&](frmChart &c) {
            EXPECT_EQ(gsLastError, "");
            for (zor::Label *l : {&c.lblProviderMH, &c.lblProviderSS, &c.lblProviderCD,
                                  &c.lblProviderOthr1, &c.lblProviderOthr2, &c.lblPatientFlagNarr})
                EXPECT_NE(l->Caption(), "") << l->Name();
            EXPECT_EQ(c.lblPatientFlag.Caption(), "3");
            EXPECT_GE(c.lvPersonalHistory.ListItems().Count(), 2);
            // A visit every three weeks for three years: about fifty in a
            // view of three years.
            EXPECT_GE(c.lvVisit.ListItems().Count(), 40);
            EXPECT_EQ(c.lvCase.ListItems().Count(), 3);
            EXPECT_EQ(c.lvTreatPlan.ListItems().Count(), 3);
            EXPECT_EQ(c.lvSuicide.ListItems().Count(), 2);
            EXPECT_GT(c.lvPolvanWellNess.ListItems().Count(), 0);
            // Newest first.
            const auto when = [&](int i) {
                return rt::CDate(c.lvVisit.ListItems()(i).Text())->Serial();
            };
            EXPECT_GE(when(1), when(2));
            HoldForLook(c);

            const int before = c.lvVisit.ListItems().Count();
            Robot::Get().ClickTab(c.tabBHV, 1);
            Robot::Get().ChooseRow(c.lvVisit, 1);
            Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
            Robot::Get().Click(c.cmdVisitDelete);
            EXPECT_EQ(c.lvVisit.ListItems().Count(), before - 1);
        },
        frmChart::TabBH, 3);
}

} // namespace
