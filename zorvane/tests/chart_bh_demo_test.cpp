// The "BH" tab in the demo clinic: a patient's providers, flag, personal
// history, visits, cases, treatment plans and suicide forms, and a visit
// deleted after the question.
//
// To look at a page on a desktop, run under a display with ZOR_SHOW_BH_PAGE
// naming the page of tabBHV (0 to 4) and ZOR_SHOW_SECONDS (5 by default):
//     screenshot out.png --wait 20 -- env ZOR_SHOW_BH_PAGE=1
//         build/bin/zorvane_tests --gtest_filter='DemoBH.*Alderwood*'
// ZOR_SHOW_TP_PAGE (0 to 2) holds the treatment plan window of the
// Bristlecone walk on that page before each save in the same way.
#include "chart_bh_env.h"
#include "demo_env.h"

#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"

#include "platform/controls/listview.h"
#include "platform/forms/intrinsic.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_bh_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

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
        Hold();
    }
    static void HoldForLook(frmTreatmentPlan &w) {
        const char *page = std::getenv("ZOR_SHOW_TP_PAGE");
        if (!page || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        w.ShowPage(std::atoi(page));
        Hold();
    }
    static void Hold() {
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

// "mm/dd/yy" of today plus `days`.
std::string Shown(int days) { return rt::Format(*rt::DateAdd("d", days, rt::Date()), "mm/dd/yy"); }

int RowWith(zor::ListView &list, int subItem, const std::string &text) {
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        if ((subItem == 0 ? row.Text() : row.SubItem(subItem)) == text) return i;
    }
    return 0;
}

// Every visit of ALDERWOOD,ADA's list opens in the visit form from the
// chart, her visits cycling through six types; the newest lists all its
// twelve problems and eleven providers.
TEST_F(DemoBH, EveryVisitOfTheChartOpensInTheVisitForm) {
    auto &r = Robot::Get();
    ConnectBehavioral(); // as the program does at start
    InChartOf(
        "ALDERWOOD,ADA",
        [&](frmChart &c) {
            r.ClickTab(c.tabBHV, 1);
            std::set<std::string> captions;
            int mostEducation = 0, educationComments = 0;
            const int visits = c.lvVisit.ListItems().Count();
            ASSERT_GE(visits, 6);
            for (int i = 1; i <= visits; ++i) {
                r.ChooseRow(c.lvVisit, i);
                bool shown = false;
                r.OnModal("frmVisitReg", [&](zor::Form &f) {
                    auto &w = dynamic_cast<frmVisitReg &>(f);
                    shown = true;
                    captions.insert(w.Caption());
                    auto &education = w.lvEduHistory.ListItems();
                    mostEducation = std::max(mostEducation, education.Count());
                    for (int e = 1; e <= education.Count(); ++e)
                        if (!education(e).SubItem(9).empty()) ++educationComments;
                    if (i == 1) {
                        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 12);
                        EXPECT_EQ(w.txtArrivalTime.Text(), "1430");
                    }
                    // Closing before a save asks; No leaves the visit as stored.
                    if (w.IsLoaded()) {
                        r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
                        w.CloseBox();
                    }
                });
                r.DblClick(c.lvVisit);
                EXPECT_TRUE(shown) << "visit row " << i;
            }
            for (const char *type : {"Regular", "Brief", "Info/Contact", "No show", "Intake",
                                     "Alcohol/Substance Abuse"})
                EXPECT_TRUE(captions.count(std::string("Behavioral Health - Edit ") + type + " Visit")) << type;
            // Some visits carry several education entries, some with comments.
            EXPECT_GE(mostEducation, 3);
            EXPECT_GT(educationComments, 0);
            EXPECT_EQ(gsLastError, "");
        },
        frmChart::TabBH, 3);
}

// ALDERWOOD,ADA's newest visit edited twice from the chart: each save files
// the arrival time as typed; the first links the visit to a new Polvan
// visit, the second keeps that link and adds none.
TEST_F(DemoBH, AlderwoodsVisitSavedTwiceKeepsItsLinkAndFilesItsTime) {
    auto &r = Robot::Get();
    ConnectBehavioral();
    auto &g = standIn->globals();
    auto polvanVisits = [&g] {
        int n = 0;
        for (std::string v = g.order("KEMRAVSIT", {""}); !v.empty(); v = g.order("KEMRAVSIT", {v}))
            if (v != "0" && varnix::IsCanonicalNumber(v)) ++n;
        return n;
    };
    const int visitsBefore = polvanVisits();
    InChartOf(
        "ALDERWOOD,ADA",
        [&](frmChart &c) {
            r.ClickTab(c.tabBHV, 1);
            const std::string visit = c.lvVisit.ListItems()(1).SubItem(8);
            std::string link;
            const std::string day =
                GetPiece(GetPiece(g.get("KELVOREC", {visit, "0"}), "^", 1), ".", 1);
            for (const auto &one : {std::pair{"11:30P", ".233"}, std::pair{"1:15A", ".0115"}}) {
                const std::string typed = one.first, time = one.second;
                SCOPED_TRACE(typed);
                const int row = RowWith(c.lvVisit, 8, visit);
                ASSERT_GT(row, 0);
                r.ChooseRow(c.lvVisit, row);
                r.OnModal("frmVisitReg", [&](zor::Form &f) {
                    auto &w = dynamic_cast<frmVisitReg &>(f);
                    r.Retype(w.txtArrivalTime, typed);
                    r.Click(w.cmdSave);
                    EXPECT_FALSE(w.IsLoaded());
                });
                r.DblClick(c.lvVisit);
                const std::string node0 = g.get("KELVOREC", {visit, "0"});
                EXPECT_EQ(GetPiece(node0, "^", 1), day + time);
                if (link.empty()) link = GetPiece(node0, "^", 16);
                EXPECT_FALSE(link.empty());
                EXPECT_EQ(GetPiece(node0, "^", 16), link);
            }
        },
        frmChart::TabBH, 3);
    EXPECT_EQ(polvanVisits(), visitsBefore + 1);
}

// BRISTLECONE,ADAM's current plan falls due today. The clinician reviews it
// with two participants and re-dates the earlier review, then adds a plan
// with Axis IV codes, a review and two participants; both show on the tab.
TEST_F(DemoBH, BristleconesPlanIsDueTodayAndTakesItsReview) {
    auto &r = Robot::Get();
    varnix::Globals &g = standIn->globals();
    InChartOf(
        "BRISTLECONE,ADAM",
        [&](frmChart &c) {
            r.ClickTab(c.tabBHV, 3);
            const int due = RowWith(c.lvTreatPlan, 5, Shown(0));
            ASSERT_GT(due, 0) << "no plan due today";
            const std::string plan = c.lvTreatPlan.ListItems()(due).SubItem(6);
            EXPECT_EQ(c.lvTreatPlan.ListItems()(due).Text(), Shown(-180));
            const int plans = c.lvTreatPlan.ListItems().Count();

            r.OnModal("frmTreatmentPlan", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmTreatmentPlan &>(f);
                EXPECT_EQ(w.txtNextReview.Text(), Shown(0));
                r.ClickTab(w.SSTab1, 2);
                ASSERT_EQ(w.lvReviewDates.ListItems().Count(), 1);
                // Today's review with the two who took part.
                r.Click(w.cmdAdd);
                bh_env::Enter(w.txtReviewDate, Shown(0));
                bh_env::Enter(w.txtRevNxt, Shown(90));
                bh_env::Enter(w.txtProgressSmy, "Worry log kept; sleeping six hours.");
                for (const auto &[name, relationship] :
                     {std::pair{"BRISTLECONE,MAY", "SPOUSE"}, std::pair{"HEALTH,CASE", "CASE MANAGER"}}) {
                    r.Click(w.cmdAddPartcp);
                    bh_env::Enter(w.txtParticipant, name);
                    bh_env::Enter(w.txtRelationship, relationship);
                    r.Click(w.cmdOkPartcp);
                }
                r.Click(w.cmdOK);
                // The earlier review was a day later.
                r.ChooseRow(w.lvReviewDates, Shown(-90));
                r.Click(w.cmdEdit);
                bh_env::Enter(w.txtReviewDate, Shown(-89));
                r.Click(w.cmdOK);
                HoldForLook(w);
                r.Click(w.cmdSave);
                EXPECT_FALSE(w.IsLoaded());
            });
            r.ChooseRow(c.lvTreatPlan, due);
            r.DblClick(c.lvTreatPlan);
            ASSERT_EQ(c.lvTreatPlan.ListItems().Count(), plans);
            EXPECT_GT(RowWith(c.lvTreatPlan, 5, Shown(90)), 0);

            // Reopened: the re-dated review is deleted after all.
            r.OnModal("frmTreatmentPlan", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmTreatmentPlan &>(f);
                r.ClickTab(w.SSTab1, 2);
                ASSERT_EQ(w.lvReviewDates.ListItems().Count(), 2);
                r.ChooseRow(w.lvReviewDates, Shown(-89));
                r.Click(w.cmdDelete);
                r.Click(w.cmdSave);
                EXPECT_FALSE(w.IsLoaded());
            });
            r.ChooseRow(c.lvTreatPlan, RowWith(c.lvTreatPlan, 6, plan));
            r.DblClick(c.lvTreatPlan);

            // A new plan with two Axis IV codes, a review and two participants.
            r.OnModal("frmTreatmentPlan", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmTreatmentPlan &>(f);
                bh_env::Enter(w.txtEstablish, Shown(-30));
                bh_env::Enter(w.txtCaseAdmit, Shown(-35));
                bh_env::Enter(w.txtAxis1, "309.0 ADJUSTMENT DISORDER WITH DEPRESSED MOOD");
                bh_env::Enter(w.txtProblem, "LOSS OF JOB; LOW MOOD");
                r.OnModal("frmChoose", [&](zor::Form &chooser) {
                    auto &lv = r.Get<zor::ListView>(chooser, "lvItems");
                    ASSERT_GE(lv.ListItems().Count(), 2);
                    r.ChooseRow(lv, 1);
                    r.ChooseRow(lv, 2, zor::vbCtrlMask);
                    r.Click(chooser, "cmdOK");
                });
                r.Click(w.cmdAxis4Add);
                EXPECT_EQ(w.lvAxis4.ListItems().Count(), 2);
                r.ClickTab(w.SSTab1, 1);
                bh_env::Enter(w.txtNarrative, "GOAL: Back to work within three months.");
                r.ClickTab(w.SSTab1, 2);
                r.Click(w.cmdAdd);
                bh_env::Enter(w.txtReviewDate, Shown(-1));
                bh_env::Enter(w.txtRevNxt, Shown(60));
                for (const auto &[name, relationship] :
                     {std::pair{"BRISTLECONE,MAY", "SPOUSE"}, std::pair{"BRISTLECONE,JON", "SON"}}) {
                    r.Click(w.cmdAddPartcp);
                    bh_env::Enter(w.txtParticipant, name);
                    bh_env::Enter(w.txtRelationship, relationship);
                    r.Click(w.cmdOkPartcp);
                }
                r.Click(w.cmdOK);
                HoldForLook(w);
                r.Click(w.cmdSave);
                EXPECT_FALSE(w.IsLoaded());
            });
            r.Click(c.BH().cmdTreatPlanAdd);
            ASSERT_EQ(c.lvTreatPlan.ListItems().Count(), plans + 1);
            const int added = RowWith(c.lvTreatPlan, 0, Shown(-30));
            ASSERT_GT(added, 0);
            EXPECT_EQ(c.lvTreatPlan.ListItems()(added).SubItem(3), "LOSS OF JOB; LOW MOOD");
            EXPECT_EQ(c.lvTreatPlan.ListItems()(added).SubItem(5), Shown(60));
            HoldForLook(c);

            // Its "TP PRINT" report shows the new plan, review and participants.
            r.ChooseRow(c.lvTreatPlan, added);
            std::string report;
            r.OnModal("frmVisitBrowse", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmVisitBrowse &>(f);
                r.Click(w.rbOpt[2]); // the plan and its reviews
                if (w.cmdGenerateReport.Visible()) r.Click(w.cmdGenerateReport);
                auto &rows = w.lvReportOutput.ListItems();
                for (int i = 1; i <= rows.Count(); ++i) report += rows(i).Text() + "\n";
                r.Click(w.cmdClose);
            });
            r.Click(c.BH().cmdTreatPlanPrint);
            for (const char *line : {"LOSS OF JOB", "Back to work within three months", "BRISTLECONE,JON"})
                EXPECT_NE(report.find(line), std::string::npos) << line << " not in:\n" << report;
        },
        frmChart::TabBH, 3);

    // What the stand-in holds: today's review with its two participants,
    // the earlier review gone under both its dates.
    const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
    const std::string plan = "8";
    EXPECT_EQ(GetPiece(g.get("KELVOTP", {plan, "41", today, "0"}), "^", 1), today);
    EXPECT_NE(g.get("KELVOTP", {plan, "41", today, "12", "2", "0"}), "");
    const std::string before = VADT(rt::Format(*rt::DateAdd("d", -90, rt::Date()), "mm/dd/yyyy"));
    const std::string redated = VADT(rt::Format(*rt::DateAdd("d", -89, rt::Date()), "mm/dd/yyyy"));
    EXPECT_EQ(g.data("KELVOTP", {plan, "41", before}), 0);
    EXPECT_EQ(g.data("KELVOTP", {plan, "41", redated}), 0);
}

// The current plan's problems are two lines: the window shows them in their
// box, and a save of the plan (its GAF changed) keeps them.
TEST_F(DemoBH, BristleconesPlanShowsItsProblemsAndASaveKeepsThem) {
    auto &r = Robot::Get();
    varnix::Globals &g = standIn->globals();
    const std::string plan = "8";
    InChartOf(
        "BRISTLECONE,ADAM",
        [&](frmChart &c) {
            r.ClickTab(c.tabBHV, 3);
            const int row = RowWith(c.lvTreatPlan, 6, plan);
            ASSERT_GT(row, 0);
            EXPECT_EQ(c.lvTreatPlan.ListItems()(row).SubItem(3), "GENERALIZED ANXIETY");
            r.OnModal("frmTreatmentPlan", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmTreatmentPlan &>(f);
                EXPECT_EQ(w.txtProblem.Text(), "GENERALIZED ANXIETY\r\nWORRY ABOUT WORK");
                EXPECT_EQ(w.txtAxis5.Text(), "60");
                bh_env::Enter(w.txtAxis5, "65");
                r.Click(w.cmdSave);
                EXPECT_FALSE(w.IsLoaded());
            });
            r.ChooseRow(c.lvTreatPlan, row);
            r.DblClick(c.lvTreatPlan);
            EXPECT_EQ(c.lvTreatPlan.ListItems()(RowWith(c.lvTreatPlan, 6, plan)).SubItem(3), "GENERALIZED ANXIETY");
        },
        frmChart::TabBH, 3);

    EXPECT_EQ(g.get("KELVOTP", {plan, "16"}), "65") << "the plan was filed";
    EXPECT_EQ(g.data("KELVOTP", {plan, "11"}), 10) << "lines, no plain value";
    EXPECT_EQ(g.get("KELVOTP", {plan, "11", "1", "0"}), "GENERALIZED ANXIETY");
    EXPECT_EQ(g.get("KELVOTP", {plan, "11", "2", "0"}), "WORRY ABOUT WORK");
    EXPECT_EQ(g.data("KELVOTP", {plan, "11", "3"}), 0);
}

} // namespace chart_bh_demo_test_cases
