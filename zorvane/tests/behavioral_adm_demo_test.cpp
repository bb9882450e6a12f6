// In the demo clinic, from the behavioral-health options: three years of
// administrative entries listed a page at a time, a training added with its
// provider, POV and narrative, edited, printed and deleted.
#include "demo_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmAdmin.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/common/frmChoose.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_adm_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Starts the demo clinic with the behavioral-health options shown and connected; its tear-down
// discards both default windows and empties BHOpeners before the demo's own tear-down.
class DemoAdm : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
        ConnectBehavioral(); // as the program does at start
    }
    void TearDown() override {
        zor::DiscardDefaultForm<frmAdmin>();
        zor::DiscardDefaultForm<frmAdm>();
        BHOpeners() = {};
        DemoTest::TearDown();
    }
    // Queues the answer to the next modal frmChoose: it types `typed`, searches, then takes the
    // first row with OK. `typed` is captured by value because the handler runs after this function
    // has returned.
    static void ChooseNext(const std::string &typed) {
        auto &r = Robot::Get();
        r.OnModal("frmChoose", [&r, typed](zor::Form &f) {
            r.Retype(f, "txtEntry", typed);
            r.Click(f, "cmdDisplay");
            // One match may close the chooser with it.
            if (!f.IsLoaded()) return;
            r.ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, 1);
            r.Click(f, "cmdOK");
        });
    }
};

TEST_F(DemoAdm, ThreeYearsListedATrainingAddedEditedPrintedAndDeleted) {
    auto &r = Robot::Get();
    frmBHOptions options;
    options.Show();
    const std::string today = rt::Format(rt::Date(), "mm/dd/yy");
    // Everything below runs while frmAdm is modal; the window opens from the options button
    // clicked at the end of the test.
    r.OnModal("frmAdm", [&](zor::Form &f) {
        auto &w = dynamic_cast<frmAdm &>(f);
        r.Type(w.DTPickerDataViewStart, rt::Format(*rt::DateAdd("yyyy", -3, rt::Date()), "mm/dd/yyyy"));
        r.Click(w.cmdDisplay);
        // The first page holds 50 rows.
        ASSERT_EQ(w.lvAdmin.ListItems().Count(), 50);
        EXPECT_TRUE(w.cmdNext.Enabled());
        int pages = 1, entries = 50;
        // Steps through every page until Next is disabled, counting pages and rows; three years of
        // demo data fill at least three pages.
        while (w.cmdNext.Enabled()) {
            r.Click(w.cmdNext);
            ++pages;
            entries += w.lvAdmin.ListItems().Count();
        }
        EXPECT_GE(pages, 3);
        EXPECT_GT(entries, 140);
        // Display again returns to the first page, whose first row is the newest entry.
        r.Click(w.cmdDisplay);
        const zor::ListItem &newest = w.lvAdmin.ListItems()(1);
        EXPECT_NE(newest.SubItem(frmAdm::colProvider), "");
        EXPECT_NE(newest.SubItem(frmAdm::colPOV), "");
        EXPECT_NE(newest.SubItem(frmAdm::colNarrative), "");

        // A training today.
        r.OnModal("frmAdmin", [&](zor::Form &e) {
            auto &a = dynamic_cast<frmAdmin &>(e);
            EXPECT_EQ(a.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
            ChooseNext("STAFF TRAINING");
            r.Click(a.cmdActivity);
            EXPECT_EQ(a.lblActivity.Caption(), "STAFF TRAINING");
            ChooseNext("GENERALIZED");
            r.Click(a.cmdPrimaryProblem);
            r.Retype(a.txtProvNarr, "Training: de-escalation");
            r.Retype(a.txtTime, "120");
            r.Retype(a.txtNbrServed, "16");
            r.Retype(a.txtComment, "Whole team, with the tribal police.");
            r.Click(a.cmdSave);
        });
        r.Click(w.cmdAdd);
        ASSERT_GE(w.lvAdmin.ListItems().Count(), 1);
        zor::ListItem &added = w.lvAdmin.ListItems()(1);
        EXPECT_EQ(added.Text(), today);
        EXPECT_EQ(added.SubItem(frmAdm::colActivity), "STAFF TRAINING");
        EXPECT_EQ(added.SubItem(frmAdm::colProvider), "CLINICIAN,CASEY");
        EXPECT_EQ(added.SubItem(frmAdm::colNarrative), "Training: de-escalation");
        // Kept to check that the edit leaves the same entry in row 1 and that the delete removes
        // it from there.
        const std::string ien = added.SubItem(frmAdm::colIEN);

        // Edited: the time.
        r.ChooseRow(w.lvAdmin, 1);
        r.OnModal("frmAdmin", [&](zor::Form &e) {
            auto &a = dynamic_cast<frmAdmin &>(e);
            EXPECT_EQ(a.txtComment.Text(), "Whole team, with the tribal police.");
            r.Retype(a.txtTime, "150");
            r.Click(a.cmdSave);
        });
        r.Click(w.cmdEdit);
        EXPECT_EQ(w.lvAdmin.ListItems()(1).SubItem(frmAdm::colIEN), ien);
        EXPECT_EQ(w.lvAdmin.ListItems()(1).SubItem(frmAdm::colTime), "150");

        // Its encounter form.
        r.ChooseRow(w.lvAdmin, 1);
        bool printed = false;
        r.OnModal("frmVisitBrowse", [&](zor::Form &b) {
            printed = true;
            r.Click(b, "cmdClose");
        });
        r.Click(w.cmdPrint);
        EXPECT_TRUE(printed);

        // Deleted.
        r.ChooseRow(w.lvAdmin, 1);
        // The confirmation is queued before the click that raises it, answered Yes.
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        r.Click(w.cmdDelete);
        EXPECT_NE(w.lvAdmin.ListItems()(1).SubItem(frmAdm::colIEN), ien);
        r.Click(w.cmdClose);
    });
    // Option button 1 opens frmAdm modally, which runs the handler above.
    r.Click(options.cmdOption[1]);
    options.Unload();
}

} // namespace behavioral_adm_demo_test_cases
