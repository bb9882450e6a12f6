// The Labs and Meas tabs in the demo clinic: a patient with years of
// history, her results by date and panel, one visit's results, her
// recurrent urine cultures, the enlarged list, and a measurement chosen for
// editing.
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_labs.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <gtest/gtest.h>

using namespace zorvane;
using zor::robot::Robot;

namespace {

class LabsDemo : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "demo";
        o.siteText = " "; // the demo clinic's own users
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTLR", "ZORTPV", "ZORTMS", "ZORLM", "ZORLT", "ZORLP", "ZORMSA",
                          "ZORMSE", "ZORMSG"});
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gnViewOption = 2;
        gnViewNumber = 10;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ConnectChart();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
    }
    void InChart(const std::string &patient, const std::function<void(frmChart &)> &inside) {
        gsPatientIEN = patient;
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }
    std::unique_ptr<testenv::TestEnv> env;
};

TEST_F(LabsDemo, AYearOfResultsCulturesAndMeasurements) {
    InChart("19", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        const std::string all = c.frLabResults.Caption();
        EXPECT_EQ(all.rfind(" All Tests (", 0), 0u) << all;
        EXPECT_NE(all.find(") <All>"), std::string::npos) << all;
        ASSERT_GE(c.lvLabVisit.ListItems().Count(), 8);
        int panels = 0, dates = 0;
        for (int i = 1; i <= c.lvLabResults.ListItems().Count(); ++i) {
            zor::ListItem &row = c.lvLabResults.ListItems()(i);
            if (row.SubItem(1).find("<<PANEL>>") != std::string::npos) ++panels;
            if (row.Text() != " ") ++dates;
        }
        EXPECT_GE(panels, 8);
        EXPECT_EQ(dates, c.lvLabVisit.ListItems().Count());

        // One visit, clicked beside its date.
        zor::ListView &visits = c.lvLabVisit;
        Robot::Get().ClickAt(visits, float(visits.ColumnLeft(2) + 200),
                             float(visits.RowTop(1) + visits.RowHeight() / 2));
        EXPECT_NE(c.frLabResults.Caption().find(" Tests For Chosen Visit: "), std::string::npos);

        // Her urine cultures of the year, every record of them.
        Robot::Get().Click(c, "cmdMicro");
        zor::ListView &list = c.lvLabResults;
        EXPECT_GT(list.ListItems().Count(), 25);
        int organisms = 0;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            if (!list.ListItems()(i).SubItem(3).empty()) ++organisms;
            EXPECT_EQ(list.ListItems()(i).SubItem(2), "Done") << i;
        }
        EXPECT_GE(organisms, 8);
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "URINE CULTURE");

        // The list enlarged and back.
        Robot::Get().Click(c, "cmdPlus");
        EXPECT_EQ(c.frLabResults.Width(), c.tabChart.Width());
        Robot::Get().Click(c, "cmdPlus");

        // A measurement chosen for editing.
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeas);
        ASSERT_GT(c.lvMeasurements.ListItems().Count(), 20);
        Robot::Get().ChooseRow(c.lvMeasurements, 3);
        EXPECT_TRUE(c.cmdEditMeas.Enabled());
        EXPECT_GT(gsSelectedMeasurementIEN, 0);
    });
}

TEST_F(LabsDemo, ABloodCultureStillInTheLab) {
    InChart("11", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        Robot::Get().Click(c, "cmdMicro");
        zor::ListView &list = c.lvLabResults;
        ASSERT_GE(list.ListItems().Count(), 1);
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "BLOOD CULTURE");
        EXPECT_EQ(list.ListItems()(1).SubItem(2), "In Lab");
    });
}

} // namespace
