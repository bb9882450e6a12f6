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

// Patient 1's visits with wellness texts, newest first: 108 a health
// factor; 101 education, a health factor and the three screenings.
const std::vector<std::string> kPatientOnesWellness = {
    "12/24/24||NON-TOBACCO USER||||PROVIDER,ONE|108",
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
        // The other VISIT,REGINA's visit 790 carries education and a screening.
        const int other = RowOf(list.lvVisit, 9, "790");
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
        EXPECT_EQ(w.lvBHWellness.ListItems()(1).SubItem(7), "108");
        r.Click(w.rbDispBH1);
        r.ClickColumn(w.lvPolvanWellNess, 5);
        EXPECT_EQ(w.lvPolvanWellNess.ListItems()(1).SubItem(4), "ALCOHOL USE");
        r.ClickColumn(w.lvPolvanWellNess, 5);
        EXPECT_EQ(w.lvPolvanWellNess.ListItems()(1).SubItem(4), "CURRENT SMOKER");
    });
}

// The three pages as the user sees them: the education rows, the
// health-factor rows and the six screening boxes, each part headed.
std::vector<std::string> PagesOf(frmVisitReg &w) {
    std::vector<std::string> out{"education:"};
    for (const std::string &row : bh_env::Rows(w.lvEduHistory)) out.push_back(row);
    out.push_back("health factors:");
    for (const std::string &row : bh_env::Rows(w.lvHlthFctrs)) out.push_back(row);
    out.push_back("screenings:");
    for (const std::string &text : {w.cbAlcResult.Text(), w.txtAlcComment.Text(), w.cbDeprResult.Text(),
                                    w.txtDeprComment.Text(), w.cbDvResult.Text(), w.txtDvComment.Text()})
        out.push_back(text);
    return out;
}
std::vector<bool> Shown(std::initializer_list<zor::Control *> controls) {
    std::vector<bool> out;
    for (zor::Control *c : controls) out.push_back(c->Visible());
    return out;
}

// Visit 101 under entry, with one of its health factors deleted; visit 108
// reviewed three times, started by a double-click or Enter and ended by the
// OK of each page in turn.
TEST_F(WellnessTest, AReviewShowsAnotherVisitReadOnlyUntilAnyOKRestoresTheVisit) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        r.ClickTab(w.SSTab2, 1);
        ASSERT_EQ(w.lvHlthFctrs.ListItems().Count(), 2);
        r.ChooseRow(w.lvHlthFctrs, 1);
        r.Click(w.cmdHlthFctrDelete);
        ASSERT_EQ(w.lvHlthFctrs.ListItems().Count(), 1);
        r.ClickTab(w.SSTab2, 0);
        const std::vector<std::string> own = PagesOf(w);
        ASSERT_EQ(own.size(), 1u + 2 + 1 + 1 + 1 + 6);
        EXPECT_EQ(own[6], "POSITIVE");
        EXPECT_EQ(own[7], "AUDIT-C score 5");

        const std::vector<std::string> reviewed = {"education:", "health factors:",
                                                   "NON-TOBACCO USER|||PROVIDER,ONE||31|3|3",
                                                   "screenings:", "", "", "", "", "", ""};
        const struct Case {
            bool byEnter;
            int page;
            zor::CommandButton *ok;
        } cases[] = {{false, 0, &w.cmdEduOK}, {true, 1, &w.cmdOk}, {false, 2, &w.cmdDVOK}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.ok->Name());
            r.ChooseRow(w.lvBHWellness, RowOf(w.lvBHWellness, 7, "108"));
            if (c.byEnter)
                r.PressKey(w.lvBHWellness, zor::vbKeyReturn);
            else
                r.DblClick(w.lvBHWellness);
            EXPECT_EQ(w.sReviewMode, "R");
            EXPECT_EQ(w.SSTab2.Tab(), 0);
            EXPECT_EQ(PagesOf(w), reviewed);
            // Each page's OK shows, no Cancel; nothing can be changed.
            EXPECT_EQ(Shown({&w.cmdEduOK, &w.cmdEduCancel, &w.cmdOk, &w.cmdCancel, &w.cmdDVOK, &w.cmdDVCancel}),
                      (std::vector<bool>{true, false, true, false, true, false}));
            EXPECT_TRUE(w.lvEduHistory.Enabled());
            EXPECT_TRUE(w.lvHlthFctrs.Enabled());
            EXPECT_FALSE(w.cmdEducAdd.Enabled());
            EXPECT_FALSE(w.cmdHlthFctrDelete.Enabled());
            EXPECT_FALSE(w.txtEduComment.Enabled());
            EXPECT_FALSE(w.cbAlcResult.Enabled());

            // The pages turn freely; the save waits for the OK.
            r.ClickTab(w.SSTab1, P::kPagePOV);
            EXPECT_EQ(w.SSTab1.Tab(), P::kPagePOV);
            r.ExpectMsgBox("Click OK or Cancel to continue!");
            r.Click(w.cmdSave);
            EXPECT_TRUE(w.IsLoaded());
            EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);

            r.ClickTab(w.SSTab2, c.page);
            r.Click(*c.ok);
            EXPECT_EQ(w.sReviewMode, "");
            EXPECT_EQ(PagesOf(w), own) << "the visit's own entries, the deletion kept";
            EXPECT_EQ(Shown({&w.cmdEduOK, &w.cmdOk, &w.cmdDVOK, &w.cmdDVCancel}),
                      (std::vector<bool>{false, false, false, false}));
            EXPECT_TRUE(w.cmdEducAdd.Enabled());
            EXPECT_TRUE(w.cmdHlthFctrDelete.Enabled());
            EXPECT_TRUE(w.cbAlcResult.Enabled());
            ASSERT_NE(w.lvBHWellness.SelectedItem(), nullptr);
            EXPECT_EQ(w.lvBHWellness.SelectedItem()->SubItem(7), "101");
        }

        // The visit's own row only shows its education.
        r.ClickTab(w.SSTab2, 2);
        r.ChooseRow(w.lvBHWellness, RowOf(w.lvBHWellness, 7, "101"));
        r.DblClick(w.lvBHWellness);
        EXPECT_EQ(w.sReviewMode, "");
        EXPECT_EQ(w.SSTab2.Tab(), 0);
        EXPECT_EQ(PagesOf(w), own);
    });
}

TEST_F(WellnessTest, APendingEditorHoldsBackTheReviewAndThePolvanView) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        r.ClickTab(w.SSTab2, 2);
        r.Type(w.txtDvComment, "Asked alone");
        ASSERT_TRUE(w.cmdDVOK.Visible());

        r.ChooseRow(w.lvBHWellness, RowOf(w.lvBHWellness, 7, "108"));
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab2, 0);
        EXPECT_EQ(w.SSTab2.Tab(), 2);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.DblClick(w.lvBHWellness);
        EXPECT_EQ(w.sReviewMode, "");
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(w.rbDispBH1);
        EXPECT_TRUE(w.rbDispBH0.Value());
        EXPECT_TRUE(w.lvBHWellness.Visible());
        EXPECT_FALSE(w.lvPolvanWellNess.Visible());

        // During a review the Polvan view may be shown; back again, the
        // review is still on.
        r.Click(w.cmdDVCancel);
        r.DblClick(w.lvBHWellness);
        ASSERT_EQ(w.sReviewMode, "R");
        r.Click(w.rbDispBH1);
        EXPECT_TRUE(w.lvPolvanWellNess.Visible());
        r.Click(w.rbDispBH0);
        EXPECT_EQ(w.sReviewMode, "R");
        EXPECT_TRUE(w.cmdEduOK.Visible());
        r.Click(w.cmdEduOK);
        EXPECT_EQ(w.sReviewMode, "");
    });
}

// While a visit is added, every row is another visit: each starts a review,
// which shows its entries; the end offers Add only.
TEST_F(WellnessTest, WhileAddingEveryRowStartsAReview) {
    InChart([&](frmChart &) {
        auto &r = Robot::Get();
        gbEditMode = kFalse;
        gsBHRecordIEN.clear();
        gsVisitTypeCode = "R";
        bool ran = false;
        r.OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            ran = true;
            r.ClickTab(w.SSTab1, P::kPageWellness);
            EXPECT_EQ(w.lvBHWellness.SelectedItem(), nullptr);
            for (const char *visit : {"108", "101"}) {
                SCOPED_TRACE(visit);
                r.ChooseRow(w.lvBHWellness, RowOf(w.lvBHWellness, 7, visit));
                r.DblClick(w.lvBHWellness);
                EXPECT_EQ(w.sReviewMode, "R");
            }
            EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 2);
            EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 2);
            EXPECT_EQ(w.cbAlcResult.Text(), "POSITIVE");
            r.ClickTab(w.SSTab2, 2);
            r.Click(w.cmdDVOK);
            EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 0);
            EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 0);
            EXPECT_EQ(w.cbAlcResult.Text(), "");
            EXPECT_TRUE(w.cmdEducAdd.Enabled());
            EXPECT_TRUE(w.cmdHlthFctrAdd.Enabled());
            EXPECT_FALSE(w.lvHlthFctrs.Enabled());
            EXPECT_FALSE(w.cmdHlthFctrDelete.Enabled());
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            Robot::Get().CloseWindow(w);
        });
        PatientOpeners().VisitReg();
        EXPECT_TRUE(ran);
    });
}

// A review whose visit cannot be read says so; the pages keep the visit
// under entry, and the OK ends the review as usual.
TEST_F(WellnessTest, AReviewThatCannotReadItsVisitSaysSo) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        const std::vector<std::string> own = PagesOf(w);
        env->Server().registerProcedure("WEX GETDE", bh_env::FailingList("KELVO RECORD"));
        r.ChooseRow(w.lvBHWellness, RowOf(w.lvBHWellness, 7, "108"));
        r.ExpectMsgBox("KELVO RECORD is not open!");
        r.DblClick(w.lvBHWellness);
        EXPECT_EQ(w.sReviewMode, "R");
        EXPECT_EQ(gsLastError, "KELVO RECORD is not open!");
        EXPECT_EQ(PagesOf(w), own);
        r.ClickTab(w.SSTab2, 2);
        r.Click(w.cmdDVOK);
        EXPECT_EQ(w.sReviewMode, "");
        EXPECT_EQ(PagesOf(w), own);
        EXPECT_TRUE(w.cbAlcResult.Enabled());
    });
}

} // namespace visitreg_wellness_test_cases
