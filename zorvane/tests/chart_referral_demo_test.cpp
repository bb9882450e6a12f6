// The referral view in the demo clinic: a patient with more than thirty
// referrals, paged, a referral fetched for the display, and a new referral
// filled from a template.
//
// To look at the template chooser and the filled form on a desktop, run
// under a display with ZOR_SHOW_SECONDS set:
//     screenshot out.png --wait 20 -- env ZOR_SHOW_SECONDS=8
//         build/bin/zorvane_tests --gtest_filter='DemoReferrals.ATemplate*'
#include "demo_env.h"

#include "zorvane/referral/frmLocations.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>

#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivra.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_referral_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoReferrals : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    void InChartOf(const std::string &name, const std::function<void(frmChart &)> &inside) {
        DemoTest::InChartOf(name, inside, frmChart::TabSpecials);
    }
    // Keeps the windows up for ZOR_SHOW_SECONDS when a display is there.
    static void HoldForLook() {
        const char *seconds = std::getenv("ZOR_SHOW_SECONDS");
        if (!seconds || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000 * std::atoi(seconds))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Press the second referral, sort by purpose, Edit: the pressed referral
// opens, not the one the sort put in its place; a keyboard move, then
// Display, shows the referral moved to.
TEST_F(DemoReferrals, EditAndDisplayTakeTheHighlightedReferral) {
    ASSERT_TRUE(ServerOpen());
    std::vector<std::string> opened;
    ChartOpeners().Sivra = [&] { opened.push_back("edit " + gsReferralIEN); };
    ChartOpeners().DispRef = [&] { opened.push_back("display " + gsReferralIEN); };
    std::vector<std::string> expected;
    InChartOf("galloway", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.Click(c.cmdReferredCare);
        zor::ListView &list = c.lvSpecials;
        auto press = [&](int row) {
            list.ListItems()(row).EnsureVisible();
            r.ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
        };
        press(2);
        const std::string pressed = list.ListItems()(2).SubItem(4);
        r.ClickColumn(list, 2);
        ASSERT_NE(list.ListItems()(2).SubItem(4), pressed) << "the sort moved the rows";
        r.Click(c.Specials().cmdModify);
        expected.push_back("edit " + pressed);
        // The list is the first page again, in the server's order.
        press(2);
        r.PressKey(list, zor::vbKeyDown);
        expected.push_back("display " + list.ListItems()(3).SubItem(4));
        r.Click(c.Specials().cmdDisplay);
    });
    EXPECT_EQ(opened, expected);
}

TEST_F(DemoReferrals, ThirtyAtATimeAndADisplayedReferral) {
    ASSERT_TRUE(ServerOpen());
    std::string displayed;
    ChartOpeners().DispRef = [&] { displayed = gsRefNumber + " " + gsRefDateInitiated; };
    InChartOf("galloway", [&](frmChart &c) {
        auto &r = Robot::Get();
        ASSERT_TRUE(c.cmdReferredCare.Enabled());
        r.Click(c.cmdReferredCare);
        EXPECT_TRUE(gbRefUseCategories);
        EXPECT_EQ(gnRefServiceCategoryRule, 2);
        zor::ListView &list = c.lvSpecials;
        ASSERT_EQ(list.ListItems().Count(), 31);
        EXPECT_EQ(list.ListItems()(31).Text(), "..MORE");
        // Newest first, the first one days before today.
        EXPECT_NE(list.ListItems()(1).SubItem(3), "<NONE>");
        list.ListItems()(31).EnsureVisible();
        r.ClickAt(list, 200, float(list.RowTop(31) + list.RowHeight() / 2));
        ASSERT_EQ(list.ListItems().Count(), 36);
        EXPECT_NE(list.ListItems()(36).Text(), "..MORE");

        list.ListItems()(1).EnsureVisible();
        r.ClickAt(list, 200, float(list.RowTop(1) + list.RowHeight() / 2));
        const std::string number = list.ListItems()(1).Text();
        r.Click(c.Specials().cmdDisplay);
        EXPECT_EQ(gnReferralMode, 4);
        EXPECT_EQ(displayed.substr(0, number.size()), number);
        EXPECT_EQ(displayed.size(), number.size() + 13); // " MMM DD, YYYY"
    });
}

// A new referral saved from the form at NORTHSIDE (whose rule asks for
// local service categories) comes first in the list with the division's
// next number; modified, it shows its new purpose and keeps its findings.
TEST_F(DemoReferrals, ASavedReferralShowsInTheListWithItsNumber) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("alderwood", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.Click(c.cmdReferredCare);
        zor::ListView &list = c.lvSpecials;
        const int before = list.ListItems().Count();
        // The first entry of a look-up, listed whole when it starts empty.
        auto pickFirst = [&](zor::Form &d) {
            auto &choose = dynamic_cast<frmChoose &>(d);
            if (choose.lvItems.ListItems().Count() == 0) {
                r.Retype(choose.txtEntry, "?");
                r.Click(choose.cmdDisplay);
            }
            r.ChooseRow(choose.lvItems, 1);
            r.Click(choose.cmdOK);
        };
        r.OnModal("frmSivra", [&](zor::Form &form) {
            auto &f = dynamic_cast<frmSivra &>(form);
            r.Type(f.txtPurpose, "knee pain for a year");
            r.Type(f.txtPriority, "2");
            r.OnModal("frmChoose", pickFirst);
            r.Click(f.cmdICD);
            // The CPT category, then the site's categories.
            r.OnModal("frmChoose", pickFirst);
            r.OnModal("frmSCat", [&](zor::Form &d) {
                auto &cat = dynamic_cast<frmSCat &>(d);
                EXPECT_EQ(cat.lvSCat.ListItems().Count(), 12);
                r.ChooseRow(cat.lvSCat, 1);
                r.DblClick(cat.lvSCat);
                r.Click(cat.cmdOK);
            });
            r.Click(f.cmdCPT);
            r.OnModal("frmChoose", pickFirst);
            r.Click(f.cmdVendor);
            r.Click(f.cmdAddFindings);
            r.Type(f.txtFindings, "xray: narrow joint space");
            r.Click(f.cmdOkFindings);
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        r.Click(c.Specials().cmdAdd);
        ASSERT_EQ(list.ListItems().Count(), before + 1);
        EXPECT_EQ(list.ListItems()(1).Text(), "50510126101");
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "KNEE PAIN FOR A YEAR");

        r.OnModal("frmSivra", [&](zor::Form &form) {
            auto &f = dynamic_cast<frmSivra &>(form);
            EXPECT_EQ(f.lblTitle.Caption(), "Modify Referral #50510126101");
            ASSERT_EQ(f.lvMedHXFindings.ListItems().Count(), 1);
            EXPECT_EQ(f.lvMedHXFindings.ListItems()(1).SubItem(3), "XRAY: NARROW JOINT SPACE");
            r.Retype(f.txtPurpose, "knee and hip pain");
            // The rule asks for the categories again; the stored one is chosen.
            r.ExpectMsgBox("No Local Service Categories Were Chosen!");
            r.OnModal("frmSCat", [&](zor::Form &d) {
                auto &cat = dynamic_cast<frmSCat &>(d);
                EXPECT_EQ(cat.lvChosenSCat.ListItems().Count(), 1);
                r.Click(cat.cmdOK);
            });
            r.Click(f.cmdSave);
            ASSERT_TRUE(f.IsLoaded());
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        list.ListItems()(1).EnsureVisible();
        r.ClickAt(list, 200, float(list.RowTop(1) + list.RowHeight() / 2));
        r.Click(c.Specials().cmdModify);
        EXPECT_EQ(list.ListItems()(1).Text(), "50510126101");
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "KNEE AND HIP PAIN");
    });
}

// "Use Referral Template" offers the clinic's templates four a page; the
// chosen one fills the form, its sections and its history lines, and Save
// files it.
TEST_F(DemoReferrals, ATemplateFillsANewReferral) {
    ASSERT_TRUE(ServerOpen());
    InChartOf("alderwood", [&](frmChart &c) {
        auto &r = Robot::Get();
        r.Click(c.cmdReferredCare);
        zor::ListView &list = c.lvSpecials;
        const int before = list.ListItems().Count();
        r.OnModal("frmSivra", [&](zor::Form &form) {
            auto &f = dynamic_cast<frmSivra &>(form);
            r.OnModal("frmLocations", [&](zor::Form &d) {
                auto &chooser = dynamic_cast<frmLocations &>(d);
                r.Type(chooser.txtEntry, "?");
                r.Click(chooser.cmdDisplay);
                auto &rows = chooser.lvLocations.ListItems();
                ASSERT_EQ(rows.Count(), 5);
                EXPECT_EQ(rows(1).Text(), "CARDIOLOGY EVALUATION");
                EXPECT_EQ(rows(5).Text(), "..MORE");
                r.ChooseRow(chooser.lvLocations, 5);
                r.DblClick(chooser.lvLocations);
                ASSERT_EQ(rows.Count(), 9);
                r.ChooseRow(chooser.lvLocations, 9);
                r.DblClick(chooser.lvLocations);
                ASSERT_EQ(rows.Count(), 10);
                EXPECT_EQ(rows(10).Text(), "SCREENING MAMMOGRAPHY");
                r.ChooseRow(chooser.lvLocations, "ORTHOPEDIC KNEE CONSULT");
                HoldForLook();
                r.Click(chooser.cmdOK);
            });
            r.Click(f.cmdTemplate);
            EXPECT_EQ(f.lblReferredTo.Caption(), "VALLEY ORTHOPEDICS");
            EXPECT_EQ(f.lblReferredToProv.Caption(), "ARCHER,NAOMI MD");
            EXPECT_EQ(f.cbPayor.Text(), "QORVEL");
            EXPECT_EQ(f.lblICDCategory.Caption(), "MUSCULOSKELETAL");
            EXPECT_EQ(f.txtPurpose.Text(), "KNEE REPLACEMENT CONSULT");
            EXPECT_EQ(f.lblVisit2.Caption(), "2");
            EXPECT_EQ(gaRefServiceCategories, (std::vector<std::string>{"", "ORTHOPEDICS", "PHYSICAL THERAPY"}));
            EXPECT_EQ(gaRefDxCode, (std::vector<std::string>{"", "M17.11"}));
            EXPECT_EQ(gaRefPxCode, (std::vector<std::string>{"", "27447"}));
            EXPECT_EQ(f.txtFindings.Text(), "PAIN FOR TWO YEARS\r\nFAILED INJECTIONS\r\nXRAY: BONE ON BONE");
            HoldForLook();
            r.Click(f.cmdOkFindings);
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        r.Click(c.Specials().cmdAdd);
        ASSERT_EQ(list.ListItems().Count(), before + 1);
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "KNEE REPLACEMENT CONSULT");
    });
}

} // namespace chart_referral_demo_test_cases
