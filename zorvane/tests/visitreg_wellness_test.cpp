// The visit form's "Wellness" page against the stand-in with the visit
// fixture, opened from the chart and from the all-patient visit list: the
// behavioral-health and Polvan views, and the review of another visit's
// education, health factors and screenings.
#include "visitreg_pages_env.h"

namespace visitreg_wellness_test_cases {

using namespace zorvane;
using zor::robot::Robot;
using P = frmVisitReg;

class WellnessTest : public visitreg_pages_env::VisitPagesTest {};

std::string LastMessage() {
    const auto &boxes = Robot::Get().MessageBoxes();
    return boxes.empty() ? "" : boxes.back().Text;
}

// Patient 1's visits with wellness texts, newest first: 102 a health
// factor; 101 education, a health factor and the three screenings.
const std::vector<std::string> kPatientOnesWellness = {
    "11/12/24||NON-TOBACCO USER||||PROVIDER,ONE|102",
    "11/05/24|DEPRESSION|CURRENT SMOKER|POSITIVE|NEGATIVE|NEGATIVE|PROVIDER,ONE|101"};

// Patient 1's Polvan visits with their health factors.
std::vector<std::string> PolvanRows() {
    return {"11/05/24||||CURRENT SMOKER|MINIMAL|PROVIDER,ONE", "11/12/24||||ALCOHOL USE|HEAVY/SEVERE|PROVIDER,TWO"};
}

std::vector<std::string> Captions(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ColumnHeaders().Count(); ++i)
        out.push_back(list.ColumnHeaders()(i).Text() + "/" + std::to_string(list.ColumnHeaders()(i).Width()));
    return out;
}

TEST_F(WellnessTest, FromTheChartTheListsComeFromTheChartsLists) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        EXPECT_EQ(bh_env::Rows(w.lvBHWellness), kPatientOnesWellness);
        // The visit chosen in the chart is the chosen row here.
        ASSERT_NE(w.lvBHWellness.SelectedItem(), nullptr);
        EXPECT_EQ(w.lvBHWellness.SelectedItem()->SubItem(7), "101");
        EXPECT_EQ(w.lvBHWellness.ColumnHeaders()(8).Width(), 0);

        // The Polvan list is the chart's hidden one, columns and widths too.
        frmChart &chart = *frmChart::Current();
        ASSERT_GT(chart.lvPolvanWellNess.ListItems().Count(), 0);
        EXPECT_EQ(bh_env::Rows(w.lvPolvanWellNess), bh_env::Rows(chart.lvPolvanWellNess));
        EXPECT_EQ(Captions(w.lvPolvanWellNess), Captions(chart.lvPolvanWellNess));
    });
}

TEST_F(WellnessTest, FromTheAllPatientListOnlyThePatientsOwnVisitsShow) {
    OpenFromVisitList("101", [&](frmVisit &list, frmVisitReg &w) {
        // The other VISIT,REGINA's visit 901 carries education and a screening.
        const int other = RowOf(list.lvVisit, 9, "901");
        ASSERT_GT(other, 0);
        EXPECT_EQ(list.lvVisit.ListItems()(other).SubItem(16), "PRESENT");
        // The Polvan list was read when the form loaded.
        EXPECT_EQ(bh_env::Rows(w.lvPolvanWellNess), PolvanRows());

        Robot::Get().ClickTab(w.SSTab1, P::kPageWellness);
        EXPECT_EQ(bh_env::Rows(w.lvBHWellness), kPatientOnesWellness);
        ASSERT_NE(w.lvBHWellness.SelectedItem(), nullptr);
        EXPECT_EQ(w.lvBHWellness.SelectedItem()->SubItem(7), "101");
    });
}

TEST_F(WellnessTest, TheOptionsSwitchTheViewsAndColumnClicksSortBothLists) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        EXPECT_TRUE(w.rbDispBH0.Value());
        EXPECT_TRUE(w.lvBHWellness.Visible());
        EXPECT_TRUE(w.lblBhWell.Visible());
        EXPECT_TRUE(w.SSTab2.Visible());
        EXPECT_FALSE(w.lvPolvanWellNess.Visible());
        EXPECT_FALSE(w.lblPolvanWell.Visible());
        // The behavioral-health list takes the Polvan list's place.
        EXPECT_EQ(w.lvBHWellness.Top(), w.lvPolvanWellNess.Top());
        EXPECT_EQ(w.lvBHWellness.Height(), 2280);

        r.Click(w.rbDispBH1);
        EXPECT_TRUE(w.lvPolvanWellNess.Visible());
        EXPECT_TRUE(w.lblPolvanWell.Visible());
        EXPECT_EQ(w.lvPolvanWellNess.Height(), 5835);
        EXPECT_FALSE(w.lvBHWellness.Visible());
        EXPECT_FALSE(w.SSTab2.Visible());
        // Every control of the view lies whole on its page.
        EXPECT_LE(w.lvPolvanWellNess.Top() + w.lvPolvanWellNess.Height(), w.SSTab1.Height());

        r.Click(w.rbDispBH0);
        EXPECT_TRUE(w.lvBHWellness.Visible());
        EXPECT_TRUE(w.SSTab2.Visible());
        EXPECT_FALSE(w.lvPolvanWellNess.Visible());

        // Column clicks: the date ascending (oldest first), then reversed.
        r.ClickColumn(w.lvBHWellness, 1);
        EXPECT_EQ(w.lvBHWellness.ListItems()(1).SubItem(7), "101");
        r.ClickColumn(w.lvBHWellness, 1);
        EXPECT_EQ(w.lvBHWellness.ListItems()(1).SubItem(7), "102");
        r.Click(w.rbDispBH1);
        r.ClickColumn(w.lvPolvanWellNess, 5);
        EXPECT_EQ(w.lvPolvanWellNess.ListItems()(1).SubItem(4), "ALCOHOL USE");
        r.ClickColumn(w.lvPolvanWellNess, 5);
        EXPECT_EQ(w.lvPolvanWellNess.ListItems()(1).SubItem(4), "CURRENT SMOKER");
    });
}

} // namespace visitreg_wellness_test_cases
