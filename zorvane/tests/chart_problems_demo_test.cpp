// The problems tab in the demo clinic: a patient's problem list with the
// notes of the problem picked, a note deleted after the question, and a
// patient without problems.
#include "startup_env.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/startup.h"

using namespace zorvane;
using zor::robot::Robot;

namespace {

class DemoProblems : public startup_env::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        varnix::ServerOptions so;
        so.logToStderr = false;
        so.fixture = "demo";
        standIn = std::make_unique<varnix::Server>(so);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;
        SignOnAs("CLIN1234", "CLIN!5678");
        Openers().ChoosePatient = ShowChoosePatient;
        ConnectChart();
        w = std::make_unique<frmOptions>();
        w->Show();
    }
    void TearDown() override {
        Openers() = StartupOpeners{};
        PatientOpeners() = {};
        ChartDataLoader() = nullptr;
        w.reset();
        StartupTest::TearDown();
    }
    // Opens the chart of the patient found by name and runs `inside` on it.
    void InChartOf(const std::string &name, const std::function<void(frmChart &)> &inside) {
        auto &r = Robot::Get();
        r.OnModal("frmChoosePat", [&](zor::Form &f) {
            r.OnModal("frmChart", [&](zor::Form &cf) {
                auto &c = dynamic_cast<frmChart &>(cf);
                r.ClickTab(c.tabChart, frmChart::TabProb);
                inside(c);
                r.Click(c, "cmdMain");
            });
            auto &p = dynamic_cast<frmChoosePat &>(f);
            r.Retype(p.txtEntry, name);
            r.Click(p, "cmdDisplay");
        });
        r.Click(*w, "cmdOption", 0);
    }
    std::unique_ptr<frmOptions> w;
};

TEST_F(DemoProblems, ListsProblemsShowsNotesAndDeletesANote) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("dunmorrow", [&](frmChart &c) {
        auto &r = Robot::Get();
        ASSERT_GE(c.lvProblems.ListItems().Count(), 4);
        EXPECT_EQ(c.lvProblems.ListItems()(1).Text(), "NC1");
        EXPECT_EQ(c.lvProblems.ListItems()(1).SubItem(1), "TYPE 2 DIABETES MELLITUS");
        r.ChooseRow(c.lvProblems, 1);
        const int notes = c.lvNotes.ListItems().Count();
        ASSERT_GE(notes, 3);
        EXPECT_EQ(c.lvNotes.ListItems()(1).Text(), "NC1:1");
        r.ChooseRow(c.lvNotes, 2);
        r.ExpectMsgBox("Delete Note NC1:2", zor::vbYes);
        r.ExpectMsgBox("Note NC1:2 Deleted!");
        r.Click(c.cmdRemoveNote);
        EXPECT_EQ(c.lvNotes.ListItems().Count(), notes - 1);
        EXPECT_EQ(c.lvNotes.ListItems()(2).Text(), "NC1:3");
        ASSERT_NE(c.lvProblems.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvProblems.SelectedItem()->Text(), "NC1");
    });
}

TEST_F(DemoProblems, PatientWithoutProblems) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("tremayne", [&](frmChart &c) {
        ASSERT_EQ(c.lvProblems.ListItems().Count(), 1);
        EXPECT_EQ(c.lvProblems.ListItems()(1).Text(), "No Problems");
    });
}

} // namespace
