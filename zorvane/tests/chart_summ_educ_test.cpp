// The "Educ" tab: its pages, title and keyboard stepping, the education
// buttons and rows through a stand-in education window, and the
// immunization buttons.
#include "chart_summ_env.h"

#include "zorvane/chart/frmChart_educ.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_summ_educ_test_cases {

using namespace zorvane;
using namespace summ_env;

// Fixture for the education tab. SetUp signs on as the clinician with the clinician's keys, and a
// test may call Start again for another user. Rows are filled by hand, and the education window is
// swapped for a recorder, so tests check which openings happen and in what mode.
class EducationTabTest : public SummaryTest {
protected:
    // Education rows as the education loader lists them.
    static void FillEducation(frmChart &chart, int rows) {
        // The list is cleared first, so a fill replaces any earlier rows; with rows 0 it stays
        // empty.
        chart.lvEDProto.ListItems().Clear();
        for (int i = 1; i <= rows; ++i)
            chart.lvEDProto.ListItems().Add(-1, "", "TOPIC " + std::to_string(i));
    }
    // Records each opening of the education window: its mode and nHitRow.
    void StubEducation() {
        // Start resets every hook, so this must run after each Start. The recorder reads
        // gbEditMode and the current chart's nHitRow when the window opens, e.g. "edit row 2"; -2
        // stands for no current chart.
        ChartOpeners().Edu = [this] {
            frmChart *chart = frmChart::Current();
            opened.push_back(std::string(gbEditMode ? "edit" : "add") + " row " +
                             std::to_string(chart ? chart->nHitRow : -2));
        };
    }
    // Openings in order; the fixture outlives the loop's cases, so a looping test clears it
    // itself.
    std::vector<std::string> opened;
};

TEST_F(EducationTabTest, OnlyTheEducationPageShowsAndOnlyWithItsKey) {
    struct Case {
        const char *name;
        std::vector<std::string> keys;
        bool programmer;
        bool education;
    } const cases[] = {
        {"holder of ZORTEP", {"ZORTPC", "ZORTEP"}, false, true},
        {"without ZORTEP", {"ZORTPC"}, false, false},
        {"programmer", {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The holder and non-holder both sign on as the clinician, so the client keys passed here
        // alone decide the page; the programmer has no keys and still sees it.
        Start(c.programmer ? kProgrammer : kClinician, c.keys, c.programmer);
        InChart(frmChart::TabEduc, [&](frmChart &chart) {
            EXPECT_FALSE(chart.tabPolvan.TabVisible(0));
            EXPECT_EQ(chart.tabPolvan.TabVisible(1), c.education);
            EXPECT_FALSE(chart.tabPolvan.TabVisible(2));
            // The chart's label for this tab mirrors the inner tab control's caption.
            EXPECT_EQ(chart.Lblsheet[10].Caption(), chart.tabPolvan.Caption());
        });
    }
}

TEST_F(EducationTabTest, ChoosingAPageTitlesTheTabAndCtrlTStepsThePagesOnceTheyHaveTheFocus) {
    InChart(frmChart::TabEduc, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        EXPECT_EQ(chart.Lblsheet[10].Caption(), "Patient Education");
        // Only one page is ever shown; the hidden first page is let through
        // here so that there is a page to change to.
        chart.tabPolvan.SetTabVisible(0, true);
        r.ClickTab(chart.tabPolvan, 0);
        EXPECT_EQ(chart.Lblsheet[10].Caption(), "Immunizations");
        r.ClickTab(chart.tabPolvan, 1);
        EXPECT_EQ(chart.Lblsheet[10].Caption(), "Patient Education");

        // Once the inner tab control has the focus, Ctrl+T steps its pages
        // and leaves the chart's tabs alone.
        r.Focus(chart.tabPolvan);
        // Focusing the inner control makes it oActiveTabControl, which decides what Ctrl+T steps.
        EXPECT_EQ(chart.oActiveTabControl, &chart.tabPolvan);
        r.PressKey(chart, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(chart.tabChart.Tab(), frmChart::TabEduc);
        // Only pages 0 and 1 are visible here, so Ctrl+T from page 1 lands on page 0.
        EXPECT_EQ(chart.tabPolvan.Tab(), 0);
        r.Focus(chart.tabChart);
        r.PressKey(chart, zor::vbKeyT, zor::vbCtrlMask);
        // With the chart's own tabs focused, Ctrl+T leaves the Educ tab instead.
        EXPECT_NE(chart.tabChart.Tab(), frmChart::TabEduc);
    });
}

TEST_F(EducationTabTest, TheButtonsOpenTheEducationWindowToAddOrEdit) {
    StubEducation();
    InChart(frmChart::TabEduc, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        EXPECT_EQ(chart.cmdEducAdd.Caption(), "Add Education");
        EXPECT_EQ(chart.cmdEducEdit.Caption(), "Edit Education");
        FillEducation(chart, 3);
        r.ChooseRow(chart.lvEDProto, 2);
        r.Click(chart.cmdEducAdd);
        r.Click(chart.cmdEducEdit);
        // Choosing row 2 does not set nHitRow: both buttons open with -1, first in add mode, then
        // in edit mode.
        EXPECT_EQ(opened, (std::vector<std::string>{"add row -1", "edit row -1"}));
    });
}

TEST_F(EducationTabTest, DoubleClickAndEnterEditTheChosenRowForHoldersOfTheEditKey) {
    struct Case {
        const char *name;
        User user;
        std::vector<std::string> keys;
        bool programmer;
        bool edits;
    } const cases[] = {
        {"holder of ZOREDE", kClinician, kClinicianKeys, false, true},
        {"without ZOREDE", kClerk, kClerkKeys, false, false},
        {"programmer", kProgrammer, {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.user, c.keys, c.programmer);
        StubEducation();
        // Cleared here since a previous case's openings would remain otherwise.
        opened.clear();
        InChart(frmChart::TabEduc, [&](frmChart &chart) {
            Robot &r = Robot::Get();
            r.ClickTab(chart.tabPolvan, 1);
            FillEducation(chart, 3);
            r.ChooseRow(chart.lvEDProto, 2);
            r.DblClick(chart.lvEDProto);
            r.ChooseRow(chart.lvEDProto, 3);
            r.Type(chart.lvEDProto, "\r");
            // Double click and Enter each open the chosen row in edit mode, but only for holders
            // of the edit key.
            if (c.edits)
                EXPECT_EQ(opened, (std::vector<std::string>{"edit row 2", "edit row 3"}));
            else
                EXPECT_TRUE(opened.empty());
            // The selection follows the last chosen row whether or not the window opened.
            ASSERT_NE(chart.lvEDProto.SelectedItem(), nullptr);
            EXPECT_EQ(chart.lvEDProto.SelectedItem()->Index(), 3);
        });
    }
}

// Even the clinician, who holds the edit key, gets no opening from an empty list.
TEST_F(EducationTabTest, AnEmptyListOpensNothing) {
    StubEducation();
    InChart(frmChart::TabEduc, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        r.ClickTab(chart.tabPolvan, 1);
        FillEducation(chart, 0);
        r.DblClick(chart.lvEDProto);
        r.Type(chart.lvEDProto, "\r");
        EXPECT_TRUE(opened.empty());
    });
}

TEST_F(EducationTabTest, TheImmunizationButtonsSetBothFlagsAndRefillTheLists) {
    std::vector<std::string> events;
    // The recorders note both edit flags as they stand when the window opens, immunization flag
    // first.
    ChartOpeners().ImmAdd = [&] {
        events.push_back(std::string("immunization ") + (gbImmEditMode ? "edit" : "add") + "/" +
                         (gbEditMode ? "edit" : "add"));
    };
    ChartOpeners().SkinAdd = [&] {
        events.push_back(std::string("skin test ") + (gbImmEditMode ? "edit" : "add") + "/" +
                         (gbEditMode ? "edit" : "add"));
    };
    // Recording the refills after the opening checks that the history then the forecast are
    // reloaded after the window returns.
    ChartFillers().GetImmHistoryData = [&] { events.push_back("history"); };
    ChartFillers().GetImmForecastData = [&] { events.push_back("forecast"); };
    InChart(frmChart::TabEduc, [&](frmChart &chart) {
        // The page is hidden for everyone: the buttons are driven from code.
        struct Case {
            zor::CommandButton *button;
            const char *opened;
        } const cases[] = {
            {&chart.cmdImmAdd, "immunization add/add"},
            {&chart.cmdImmEdit, "immunization edit/edit"},
            {&chart.cmdSkinAdd, "skin test add/add"},
            {&chart.cmdSkinEdit, "skin test edit/edit"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.opened);
            events.clear();
            // Both flags are reset before each click, so an "edit" seen can only come from that
            // button.
            gbImmEditMode = kFalse;
            gbEditMode = kFalse;
            // Clicked from code because the immunization page is hidden and the robot cannot reach
            // it.
            c.button->Click();
            EXPECT_EQ(events, (std::vector<std::string>{c.opened, "history", "forecast"}));
        }
    });
}

} // namespace chart_summ_educ_test_cases
