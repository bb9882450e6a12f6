// In the demo clinic, from the chart's BH tab: a case opened, admitted and
// closed with a disposition, and a patient's designated provider, flag and
// personal history edited; the tab shows each change at once.
//
// To look at the windows on a desktop, run under a display with
// ZOR_SHOW_CASE set (ZOR_SHOW_SECONDS, 5 by default, per window):
//     screenshot case.png --wait 20 -- env ZOR_SHOW_CASE=1
//         build/bin/zorvane_tests --gtest_filter='DemoCase.*'
#include "demo_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/referral/referralform.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_case_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoCase : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    // Keeps the window up when ZOR_SHOW_CASE is set and a display is there.
    static void HoldForLook() {
        if (!std::getenv("ZOR_SHOW_CASE") || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        const char *seconds = std::getenv("ZOR_SHOW_SECONDS");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000 * (seconds ? std::atoi(seconds) : 5))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    static void Choose(const std::string &row) {
        auto &r = Robot::Get();
        r.OnModal("frmChoose", [&r, row](zor::Form &f) {
            r.ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, row);
            HoldForLook();
            r.Click(f, "cmdOK");
        });
    }
    static std::string Today() { return rt::Format(rt::Date(), "mm/dd/yy"); }
};

TEST_F(DemoCase, ACaseIsOpenedAdmittedAndClosedAndThePatientsInformationEdited) {
    InChartOf(
        "ALDERWOOD,ADA",
        [&](frmChart &c) {
            auto &r = Robot::Get();
            r.ClickTab(c.tabBHV, 2);
            const int before = c.lvCase.ListItems().Count();

            // Opened today.
            r.OnModal("frmCase", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmCase &>(f);
                r.Choose(w.cmbProgram, "MENTAL HEALTH");
                r.Type(w.txtComment, "Walk-in; asked for counselling.");
                HoldForLook();
                r.Click(w.cmdSave);
            });
            r.Click(c.BH().cmdCaseAdd);
            ASSERT_EQ(c.lvCase.ListItems().Count(), before + 1);
            const int row = before + 1;
            EXPECT_EQ(c.lvCase.ListItems()(row).Text(), Today());

            // Admitted and closed with a disposition.
            r.ChooseRow(c.lvCase, row);
            r.OnModal("frmCase", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmCase &>(f);
                EXPECT_EQ(w.txtComment.Text(), "Walk-in; asked for counselling.");
                r.Type(w.txtCaseAdmitDate, Today());
                r.Type(w.txtCaseClosedDate, Today());
                Choose("MOVED AWAY");
                r.Click(w.cmdDisposition);
                r.OnModal("frmChoose", [&](zor::Form &p) {
                    r.Retype(p, "txtEntry", "309");
                    r.Click(p, "cmdDisplay");
                    // One match may close the chooser with it.
                    if (!p.IsLoaded()) return;
                    r.ChooseRow(dynamic_cast<frmChoose &>(p).lvItems, 1);
                    r.Click(p, "cmdOK");
                });
                r.Click(w.cmdPrimaryProblem);
                EXPECT_EQ(w.lblPrimaryProblem.Caption(), "POSTTRAUMATIC STRESS DISORDER");
                HoldForLook();
                r.Click(w.cmdSave);
            });
            r.Click(c.BH().cmdCaseEdit);
            const zor::ListItem &closed = c.lvCase.ListItems()(row);
            EXPECT_EQ(closed.SubItem(1), Today());
            EXPECT_EQ(closed.SubItem(2), Today());
            EXPECT_EQ(closed.SubItem(3), "MOVED AWAY");

            // The patient's information.
            r.ClickTab(c.tabBHV, 0);
            const int factors = c.lvPersonalHistory.ListItems().Count();
            r.OnModal("frmBHPatInfo", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmBHPatInfo &>(f);
                r.Retype(w.txtPatientFlag, "2");
                r.Retype(w.txtPatientFlagNarr, "Moved away; records sent on.");
                Choose("MILITARY COMBAT");
                r.Click(w.cmdAddPatHist);
                r.OnModal("frmChoose", [&](zor::Form &p) { r.Click(p, "cmdClear"); });
                r.Click(w.cmdProviderCD);
                HoldForLook();
                r.Click(w.cmdSave);
            });
            r.Click(c.BH().cmdBHPatInfoEdit);
            EXPECT_EQ(c.lblPatientFlag.Caption(), "2");
            EXPECT_EQ(c.lblPatientFlagNarr.Caption(), "Moved away; records sent on.");
            EXPECT_EQ(c.lblProviderCD.Caption(), "");
            ASSERT_EQ(c.lvPersonalHistory.ListItems().Count(), factors + 1);
            EXPECT_EQ(c.lvPersonalHistory.ListItems()(factors + 1).Text(), "MILITARY COMBAT");
        },
        frmChart::TabBH);
}

} // namespace behavioral_case_demo_test_cases
