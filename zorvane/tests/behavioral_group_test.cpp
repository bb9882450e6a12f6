// The group list and the group encounter window against the stand-in: the
// pages of groups newest first, the list's buttons, and the window's three
// modes (add, view, duplicate) with what each shows when it opens.
#include "group_env.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmGroupEncounter.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_group_test_cases {

using namespace zorvane;
using namespace bh_env;
using namespace group_env;

// ---------------------------------------------------------------------------
// The list

TEST_F(GroupTest, PagesOfFiftyNewestFirstWithProviderAndPOVFromTheServer) {
    // Groups 50 to 52 (newest first) share one date and time: the first
    // page ends among them, the second goes on after the last one shown.
    AddGroups(120, 50, 3);
    // All the checks run inside the list window that InList hands to this lambda.
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
        r.Click(w.cmdDisplay);
        std::vector<std::string> seen;
        // Column returns one column's text for every row. The IEN column shows that the 120 groups
        // are entries 101 to 220, newest first.
        auto page = Column(w.lvGroup, frmGroup::kIENColumn);
        ASSERT_EQ(page.size(), 50u);
        EXPECT_EQ(page.front(), "101");
        EXPECT_TRUE(w.cmdNext.Enabled());
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        // Provider and POV columns come from the server's 88888 and 99999.
        const zor::ListItem &first = w.lvGroup.ListItems()(1);
        EXPECT_EQ(first.SubItem(1), "GROUP 1");
        EXPECT_EQ(first.SubItem(2), "GROUP COUNSELING SESSION");
        EXPECT_EQ(first.SubItem(5), "THERAPIST,TOM");
        EXPECT_EQ(first.SubItem(7), "MAJOR DEPRESSION");
        EXPECT_EQ(w.lvGroup.ListItems()(3).SubItem(5), "WORKER,SOCIAL");
        EXPECT_EQ(w.lvGroup.ListItems()(2).SubItem(7), "ANXIETY STATE");
        EXPECT_EQ(first.SubItem(9), "60");
        seen.insert(seen.end(), page.begin(), page.end());
        r.Click(w.cmdNext);
        page = Column(w.lvGroup, frmGroup::kIENColumn);
        ASSERT_EQ(page.size(), 50u);
        seen.insert(seen.end(), page.begin(), page.end());
        EXPECT_TRUE(w.cmdPrevious.Enabled());
        r.Click(w.cmdNext);
        page = Column(w.lvGroup, frmGroup::kIENColumn);
        // The third page holds the remaining 20 groups: 50 + 50 + 20 = 120.
        EXPECT_EQ(page.size(), 20u);
        seen.insert(seen.end(), page.begin(), page.end());
        EXPECT_FALSE(w.cmdNext.Enabled());
        // Every group once, newest first, none repeated at the page edges.
        ASSERT_EQ(seen.size(), 120u);
        for (int k = 0; k < 120; ++k) {
            const int n = k + 1;
            // Groups sharing a date come the higher entry number first.
            const int expected = (n >= 50 && n <= 52) ? 52 - (n - 50) : n;
            EXPECT_EQ(seen[k], std::to_string(100 + expected)) << k;
        }
        // Previous reads the page before again, and page 1 ends the way back.
        r.Click(w.cmdPrevious);
        // Going back from page 3 rebuilds page 2, which starts at 151.
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn).front(), "151");
        EXPECT_TRUE(w.cmdNext.Enabled());
        r.Click(w.cmdPrevious);
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn).front(), "101");
        EXPECT_FALSE(w.cmdPrevious.Enabled());
    });
}

TEST_F(GroupTest, EmptyRangeAndButtonsWithoutASelection) {
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.Click(w.cmdDisplay);
        // No groups were added in this test, so Display lists none and there is no further page.
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
        // Nothing can be opened or printed without a selected row.
        for (zor::CommandButton *b : {&w.cmdView, &w.cmdDuplicate, &w.cmdPrint})
            EXPECT_FALSE(b->Enabled()) << b->Name();
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(gsGroupEntryMode.empty());
    });
    // The encounter window was never shown modally during the test.
    EXPECT_TRUE(Robot::Get().ModalShows().end() ==
                std::find(Robot::Get().ModalShows().begin(), Robot::Get().ModalShows().end(), "frmGroupEncounter"));
}

// The report key joins a group's visits with commas, in their stored order. A group without visits
// still asks for a GROUP report, with an empty key.
TEST_F(GroupTest, PrintHandsTheVisitsToTheReportWindow) {
    GroupSpec with = Spec("201", GroupDay(-1), "WITH VISITS");
    with.patients = {"21", "22"};
    with.visits = {"7002", "7001"};
    GroupSpec without = Spec("202", GroupDay(-2), "NO VISITS");
    Load(GroupGlobals(with) + GroupGlobals(without));
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.Click(w.cmdDisplay);
        ASSERT_EQ(w.lvGroup.ListItems().Count(), 2);
        r.ChooseRow(w.lvGroup, 1);
        r.Click(w.cmdPrint);
        r.ChooseRow(w.lvGroup, 2);
        r.Click(w.cmdPrint);
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].gsReportRequested, "GROUP");
    EXPECT_EQ(reports[0].gsKey, "7002,7001");
    EXPECT_EQ(reports[1].gsReportRequested, "GROUP");
    EXPECT_EQ(reports[1].gsKey, "");
}

TEST_F(GroupTest, AFailingPageReadIsShownAndTheListStaysOpen) {
    AddGroups(3);
    // The page read is made to fail with this message, and the window must show it and stay
    // loaded.
    env->Server().registerProcedure("WEX GENLIST", FailingList("KELVO GROUP"));
    InList([&](frmGroup &w) {
        Robot::Get().ExpectMsgBox("KELVO GROUP is not open!");
        Robot::Get().Click(w.cmdDisplay);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
    });
}

TEST_F(GroupTest, DeleteAsksAndRemovesTheGroup) {
    AddGroups(2);
    // With the key: asked, then the group goes and its row with it.
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.Click(w.cmdDisplay);
        r.ChooseRow(w.lvGroup, 1);
        EXPECT_TRUE(w.cmdDelete.Enabled());
        // Answering No keeps both rows; Yes then deletes the first group, entry 101.
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
        r.Click(w.cmdDelete);
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 2);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        r.Click(w.cmdDelete);
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn), std::vector<std::string>{"102"});
    });
    // The deleted group's 0 node is gone from the server, and the other group's node remains.
    EXPECT_EQ(env->Server().globals().get("KELVOGRP", {"101", "0"}), "");
    EXPECT_NE(env->Server().globals().get("KELVOGRP", {"102", "0"}), "");
}

class GroupClerkTest : public GroupTest {
protected:
    // This user signs on with kClerkKeys, which leaves the Delete button off in the list.
    void StartUser() override { StartAs(kClerkKeys, "CLERK123", "CLERK!456"); }
};

TEST_F(GroupClerkTest, WithoutTheKeyDeleteIsOffAndTheServerRefusesIt) {
    AddGroups(2);
    InList([&](frmGroup &w) { EXPECT_FALSE(w.cmdDelete.Enabled()); });
    // The server refuses the delete too: the same delete sent through a record object returns an
    // error and the node stays.
    auto file = NewRecordSet();
    ASSERT_TRUE(file);
    file->put_File("KELVO GROUP");
    file->put_IEN("102");
    file->put_Field(".01", ".01");
    ASSERT_TRUE(OpenFileByIEN(file, "102"));
    file->Delete();
    file->Update();
    std::string error;
    file->get_LastError(error);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(env->Server().globals().get("KELVOGRP", {"102", "0"}), "");
}

// ---------------------------------------------------------------------------
// The encounter window: add

TEST_F(GroupTest, AddStartsFromTheDefaultsWithEmptyLists) {
    InList([&](frmGroup &w) {
        // NextEncounter runs these checks in the next encounter window to be shown, which the Add
        // click below opens.
        NextEncounter(
            [&](frmGroupEncounter &e) {
                EXPECT_EQ(e.Caption(), "Group Encounter");
                EXPECT_EQ(e.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
                EXPECT_EQ(e.msPrimaryProviderIEN, "2");
                EXPECT_EQ(e.lblLocation.Caption(), "NORTHSIDE CLINIC");
                EXPECT_EQ(e.msLocationIEN, "1");
                EXPECT_EQ(e.msActivityIEN, "5");
                EXPECT_EQ(e.msActivityText, "GROUP COUNSELING SESSION");
                EXPECT_EQ(e.msNoShowPOVIEN, "5");
                EXPECT_EQ(e.txtArrivalTime.Text(), "1200");
                EXPECT_EQ(e.txtEncounterDate.Text(), rt::Format(rt::Date(), "mm/dd/yy"));
                EXPECT_EQ(e.txtName.Text(), "");
                EXPECT_EQ(e.lblFacility.Caption(), "NORTHSIDE CLINIC");
                EXPECT_FALSE(e.cmdDeletePts.Enabled());
                EXPECT_GT(e.cmbProgram.ListCount(), 0);
                for (zor::ListView *l : {&e.lvAxis1, &e.lvCpt, &e.lvSecondaryProviders, &e.lvPatients,
                                         &e.lvPatEntry, &e.lvPatAxis1})
                    EXPECT_EQ(l->ListItems().Count(), 0) << l->Name();
                // The patient entry list is set up with ten columns even while it has no rows.
                EXPECT_EQ(e.lvPatEntry.ColumnHeaders().Count(), 10);
                EXPECT_EQ(e.SSTab1.Tab(), 0);
            },
            true);
        Robot::Get().Click(w.cmdAdd);
        // modeInside is the mode seen while the window was open, "A" for add. Once the window
        // closes, the global mode is empty again.
        EXPECT_EQ(modeInside, "A");
        EXPECT_EQ(gsGroupEntryMode, "");
    });
}

TEST_F(GroupTest, CodesAreLookedUpExactly) {
    // Without "91" and "8" only "910" and "8.1" begin with them: neither is taken.
    env->Server().globals().kill("KELVOACT", {"5"});
    env->Server().globals().kill("KELVOACT", {"B", "91"});
    env->Server().globals().kill("KELVOPOV", {"5"});
    env->Server().globals().kill("KELVOPOV", {"B", "8"});
    InList([&](frmGroup &w) {
        NextEncounter(
            [&](frmGroupEncounter &e) {
                EXPECT_EQ(e.msActivityIEN, "");
                EXPECT_EQ(e.msActivityText, "");
                EXPECT_EQ(e.lblActivity.Caption(), "");
                EXPECT_EQ(e.msNoShowPOVIEN, "");
            },
            true);
        Robot::Get().Click(w.cmdAdd);
    });
}

TEST_F(GroupTest, TheCloseQuestionInAddMode) {
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.OnModal("frmGroupEncounter", [&](zor::Form &f) {
            auto &e = dynamic_cast<frmGroupEncounter &>(f);
            // Cancel keeps the window, and so does Yes while the save does
            // not complete; No closes it unsaved.
            r.ExpectMsgBox("Save Data before closing?", zor::vbCancel);
            r.Click(e.cmdClose);
            EXPECT_TRUE(e.IsLoaded());
            r.ExpectMsgBox("Save Data before closing?", zor::vbYes);
            r.ExpectMsgBox("No value entered for required field Program!");
            r.Click(e.cmdClose);
            EXPECT_TRUE(e.IsLoaded());
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            r.Click(e.cmdClose);
            EXPECT_FALSE(e.IsLoaded());
        });
        r.Click(w.cmdAdd);
        EXPECT_EQ(gsGroupEntryMode, "");
        EXPECT_TRUE(w.IsLoaded());
    });
    // An order from "" that returns "" means no group node exists, so nothing was saved.
    EXPECT_EQ(env->Server().globals().order("KELVOGRP", {""}), "");
}

// ---------------------------------------------------------------------------
// View and duplicate

TEST_F(GroupViewTest, ViewShowsEachPatientsOwnVisitLockedButClose) {
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            // The View button opens the window in mode "R".
            EXPECT_EQ(modeInside, "R");
            // Header: the first "P" is primary, the second "P" a secondary.
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(Column(e.lvSecondaryProviders, 2), (std::vector<std::string>{"WORKER,SOCIAL", "CLINICIAN,CASEY"}));
            EXPECT_EQ(e.txtName.Text(), "TUESDAY MOOD GROUP");
            EXPECT_EQ(e.txtArrivalTime.Text(), "1030");
            EXPECT_EQ(e.txtActivityTime.Text(), "90");
            EXPECT_EQ(e.cmbProgram.Text(), "MENTAL HEALTH");
            EXPECT_EQ(e.lblClinic.Caption(), "MH");
            EXPECT_EQ(e.lblTypeofContact.Caption(), "OUTPATIENT");
            EXPECT_EQ(e.lblCommunityOfService.Caption(), "EAGLE BUTTE");
            EXPECT_EQ(e.txtSOAP.Text(), "Group met.\r\nAll took part.");
            EXPECT_EQ(Row(e.lvAxis1, 1), "296.2|MAJOR DEPRESSION|1|A");
            EXPECT_EQ(Row(e.lvAxis1, 2), "300.0|ANXIETY STATE|2|A");
            EXPECT_EQ(e.msGroupPOVs, "296.2^MAJOR DEPRESSION^1^A" + kRS + "300.0^ANXIETY STATE^2^A");
            EXPECT_EQ(Row(e.lvCpt, 1), "1|+|90853|GROUP PSYCHOTHERAPY|A|");
            // Patients with sex, DOB and chart number.
            EXPECT_EQ(Column(e.lvPatients, 0), (std::vector<std::string>{"GROUP,ANNA", "GROUP,BEN", "GROUP,CARA"}));
            EXPECT_EQ(Column(e.lvPatients, 1), (std::vector<std::string>{"F", "M", "F"}));
            EXPECT_EQ(e.lvPatients.ListItems()(1).SubItem(3), "01/01/80");
            EXPECT_EQ(Column(e.lvPatEntry, 4), (std::vector<std::string>{"2121", "2222", "2323"}));
            // Each row from its own patient's visit.
            EXPECT_EQ(Column(e.lvPatEntry, 7),
                      (std::vector<std::string>{"Anna spoke first.", "Ben left early.", "Cara listened."}));
            EXPECT_EQ(Column(e.lvPatEntry, 8), (std::vector<std::string>{"Next week", "Call Ben", "Review meds"}));
            EXPECT_EQ(Column(e.lvPatEntry, 9), (std::vector<std::string>{"90", "45", "80"}));
            // Each patient's POVs are code^narrative pairs joined by kRS; Cara's row holds two of
            // them.
            EXPECT_EQ(Column(e.lvPatEntry, 6),
                      (std::vector<std::string>{"296.2^LOW MOOD THIS WEEK", "300.0^WORRIES ABOUT WORK",
                                                "296.2^SLEEPING BETTER" + kRS + "300.0^WORRIES ABOUT WORK"}));
            // Locked: every button but Close, the combo and the picker off, text boxes read-only.
            for (zor::Control *c : e.Controls()) {
                const std::string n = c->Name();
                // rfind(prefix, 0) == 0 tests for a name prefix, so this picks out the command
                // buttons, combos and date pickers.
                if (n.rfind("cmd", 0) == 0 || n.rfind("cmb", 0) == 0 || n.rfind("dtp", 0) == 0) {
                    EXPECT_EQ(c->Enabled(), n == "cmdClose") << n;
                }
            }
            EXPECT_TRUE(e.txtName.Locked());
            EXPECT_TRUE(e.txtSOAP.Locked());
            // A row opened reads the patient's values and makes the patient current.
            Robot::Get().ClickTab(e.SSTab1, 2);
            Robot::Get().ChooseRow(e.lvPatEntry, 2);
            // Opening the second patient row fills the patient fields from Ben's visit and keeps
            // OK hidden while viewing.
            Robot::Get().DblClick(e.lvPatEntry);
            EXPECT_EQ(e.txtPatSoap.Text(), "Ben left early.");
            EXPECT_EQ(e.txtTimeInGroup.Text(), "45");
            EXPECT_EQ(Column(e.lvPatAxis1, 1), std::vector<std::string>{"WORRIES ABOUT WORK"});
            EXPECT_FALSE(e.cmdOK.Visible());
            EXPECT_EQ(gsPatientIEN, "22");
        },
        false);
    // Ben stays the current patient after the window has closed.
    EXPECT_EQ(gsPatientIEN, "22");
}

TEST_F(GroupViewTest, APatientRefusedByTheGateShiftsNoOtherPatientsValues) {
    gbPIMS53 = kTrue;
    gbCheckOwnRecord = kTrue;
    gsUserSSN = "900000022"; // Ben's: the user's own record
    Robot::Get().ExpectMsgBox("Security regulations prohibit computer access to your own medical record.");
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            // Ben's row is dropped, and the rows after it keep their own values: Cara's row still
            // shows her text and 80 minutes, not Ben's.
            EXPECT_EQ(Column(e.lvPatEntry, 0), (std::vector<std::string>{"GROUP,ANNA", "GROUP,CARA"}));
            EXPECT_EQ(Column(e.lvPatEntry, 7), (std::vector<std::string>{"Anna spoke first.", "Cara listened."}));
            EXPECT_EQ(Column(e.lvPatEntry, 9), (std::vector<std::string>{"90", "80"}));
        },
        false);
}

TEST_F(GroupViewTest, ProviderMultipleWithoutAPrimary) {
    // Provider entries 2 and 3 are overwritten with the S flag. The caption and IEN then show no
    // primary, and the secondary count becomes three.
    Load("^KELVOGRP(300,11,2,0)=\"5^S\"\n^KELVOGRP(300,11,3,0)=\"2^S\"\n");
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "");
            EXPECT_EQ(e.msPrimaryProviderIEN, "");
            EXPECT_EQ(e.mnSecondaryCount, 3);
        },
        false);
}

TEST_F(GroupViewTest, DuplicateCopiesTheGroupDatedTodayAndEndsInAdd) {
    Open(
        "cmdDuplicate",
        [&](frmGroupEncounter &e) {
            // Duplicate opens in mode "A", with today's date in place of the old encounter date.
            EXPECT_EQ(modeInside, "A");
            EXPECT_EQ(e.txtEncounterDate.Text(), rt::Format(rt::Date(), "mm/dd/yy"));
            EXPECT_EQ(e.txtName.Text(), "TUESDAY MOOD GROUP");
            EXPECT_EQ(e.txtArrivalTime.Text(), "1030");
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(e.mnSecondaryCount, 2);
            // The copied provider and CPT arrays are 1-based, and each element is compared piece
            // by piece.
            EXPECT_EQ(e.maSecondaryProviders[1], "+^6^WORKER,SOCIAL^A");
            EXPECT_EQ(e.lvAxis1.ListItems().Count(), 2);
            EXPECT_EQ(e.mnCPTCount, 1);
            EXPECT_EQ(e.maCPTs[1], "+^1^GROUP PSYCHOTHERAPY^A");
            EXPECT_EQ(e.msNoShowPOVIEN, "5");
            EXPECT_TRUE(e.cmdDeletePts.Enabled());
            EXPECT_TRUE(e.cmdSave.Enabled());
            EXPECT_FALSE(e.txtName.Locked());
            // Every row starts from the group's values, not the old visits'.
            ASSERT_EQ(e.lvPatEntry.ListItems().Count(), 3);
            for (int i = 1; i <= 3; ++i) {
                const zor::ListItem &row = e.lvPatEntry.ListItems()(i);
                // Every patient row is reset from the group's own POVs, SOAP text and minutes, and
                // column 8 is empty.
                EXPECT_EQ(row.SubItem(6), e.msGroupPOVs);
                EXPECT_EQ(row.SubItem(7), "Group met.\r\nAll took part.");
                EXPECT_EQ(row.SubItem(8), "");
                EXPECT_EQ(row.SubItem(9), "90");
            }
            // No group record object is held in duplicate mode, and the stored group keeps its
            // name below.
            EXPECT_FALSE(e.moGroupFile);
        },
        true);
    // The saved group is not changed.
    EXPECT_EQ(GetPiece(env->Server().globals().get("KELVOGRP", {"300", "0"}), "^", 3), "TUESDAY MOOD GROUP");
}

} // namespace behavioral_group_test_cases
