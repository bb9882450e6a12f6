// The road in the demo clinic: "&Select Patient", a patient chosen, the
// loading steps, and the chart filled from years of history; the chart's
// two buttons and its close box lead back where they should.
#include "demo_env.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/startup.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoChart : public demo_env::DemoTest {
protected:
    void StartDemo(const std::string &access, const std::string &verify) {
        DemoTest::StartDemo(access, verify);
        // The loading window's captions, as the user sees them.
        ChartDataLoader() = [this] {
            for (zor::Form *f : zor::Forms())
                if (auto *m = dynamic_cast<frmMessage *>(f)) {
                    captions.push_back(m->lblMessage.Caption());
                    m->lblMessage.Change = [this, m] {
                        captions.push_back(m->lblMessage.Caption());
                    };
                }
            LoadChartData();
        };
        ShowOptions();
    }
    // Finds a patient by name in the open patient window and takes the row.
    void Choose(zor::Form &f, const std::string &name) {
        auto &p = dynamic_cast<frmChoosePat &>(f);
        Robot::Get().Retype(p.txtEntry, name);
        Robot::Get().Click(p, "cmdDisplay");
    }
    std::vector<std::string> captions;
};

TEST_F(DemoChart, SelectPatientShowsTheFilledChartAndMainMenuReturns) {
    StartDemo("CLIN1234", "CLIN!5678");
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    bool chartShown = false;
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        r.OnModal("frmChart", [&](zor::Form &cf) {
            chartShown = true;
            auto &c = dynamic_cast<frmChart &>(cf);
            EXPECT_EQ(c.lblName.Caption(), "DUNMORROW,BRUNO D");
            EXPECT_EQ(c.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
            for (int i = 0; i < 15; ++i)
                EXPECT_TRUE(c.tabChart.TabVisible(i)) << i;
            // The default view: the last 365 days of monthly visits.
            EXPECT_GE(c.lvLabVisit.ListItems().Count(), 6);
            EXPECT_GE(c.lvMeasurements.ListItems().Count(), 24);
            EXPECT_GE(c.lvPOVs.ListItems().Count(), 12);
            EXPECT_EQ(c.frLabVisits.Caption().rfind(" All Lab Visits ", 0), 0u)
                << c.frLabVisits.Caption();
            EXPECT_GT(gaLabResults.size(), 10u);
            EXPECT_GT(gnLabCollectTypes, 0);
            // Every listed visit leads to its record.
            for (int i = 1; i <= c.lvLabVisit.ListItems().Count(); ++i) {
                const std::string &tag = c.lvLabVisit.ListItems()(i).Tag();
                const std::string &record = gaChartRecords.at(std::stoul(tag));
                EXPECT_NE(record.find("^VISIT^"), std::string::npos);
            }
            r.Click(c, "cmdMain");
        });
        Choose(f, "dunmorrow");
    });
    r.Click(*w, "cmdOption", 0);
    EXPECT_TRUE(chartShown);
    EXPECT_EQ(captions.front(), "Getting Chart Data...");
    EXPECT_EQ(std::vector<std::string>(captions.begin() + 1, captions.begin() + 5),
              (std::vector<std::string>{"Getting Lab Data...", "Getting Visit Data...",
                                        "Getting Other Data...", "Getting POV Data..."}));
    // "Main Menu" closed the patient window as well.
    EXPECT_FALSE(r.IsLoaded("frmChoosePat"));
    EXPECT_EQ(gbReturnToMain, kTrue);
    EXPECT_EQ(gaChartRecords, std::vector<std::string>{""});
}

TEST_F(DemoChart, SelectNewPatientAndTheCloseBoxKeepThePatientWindow) {
    StartDemo("CLIN1234", "CLIN!5678");
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    std::vector<int> visits;
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        r.OnModal("frmChart", [&](zor::Form &cf) {
            auto &c = dynamic_cast<frmChart &>(cf);
            visits.push_back(c.lvLabVisit.ListItems().Count());
            r.Click(c, "cmdExit");
        });
        Choose(f, "dunmorrow");
        EXPECT_TRUE(f.IsLoaded());
        // A patient without history: nothing of the last one shows.
        r.OnModal("frmChart", [&](zor::Form &cf) {
            auto &c = dynamic_cast<frmChart &>(cf);
            EXPECT_EQ(c.lblName.Caption(), "JUNIPERO,ELLIOT");
            visits.push_back(c.lvLabVisit.ListItems().Count());
            EXPECT_EQ(c.lvMeasurements.ListItems().Count(), 0);
            EXPECT_EQ(c.lvPOVs.ListItems().Count(), 0);
            EXPECT_EQ(gaLabResults, std::vector<std::string>{""});
            r.CloseWindow(c);
        });
        Choose(f, "junipero");
        EXPECT_TRUE(f.IsLoaded());
        r.Click(f, "cmdExit");
    });
    r.Click(*w, "cmdOption", 0);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_GT(visits[0], 0);
    EXPECT_EQ(visits[1], 0);
    EXPECT_EQ(gbReturnToMain, kFalse);
}

} // namespace chart_demo_test_cases
