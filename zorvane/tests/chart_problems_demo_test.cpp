// The problems tab in the demo clinic: a patient's problem list with the
// notes of the problem picked, a note deleted after the question, and a
// patient without problems.
#include "demo_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_problems_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoProblems : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    void InChartOf(const std::string &name, const std::function<void(frmChart &)> &inside) {
        DemoTest::InChartOf(name, inside, frmChart::TabProb);
    }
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

} // namespace chart_problems_demo_test_cases
