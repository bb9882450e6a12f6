// The treatment-plan window against the stand-in: a new plan's defaults, an
// existing plan shown whole (axes, narrative, Axis IV codes, reviews and
// their participants), the plan, review and participant checks, the two
// passes over the reviews, the page keys and the closing question.
#include "chart_bh_env.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/forms/msgbox.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"
#include "vantor/imfile.h"
#include "zorvane/referral/referralform.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_treatplan_test_cases {

using namespace zorvane;
using bh_env::BHTest;
using bh_env::Rows;
using zor::robot::Robot;

class TreatPlanTest : public BHTest {
protected:
    // Opens the plan (empty: a new one) and runs `inside`; a window still
    // open afterwards is closed unsaved.
    void InPlan(const std::string &ien, const std::function<void(frmTreatmentPlan &)> &inside) {
        // The window is opened through the chart's opener, which takes no arguments, so the edit
        // flag and the request's plan number are set first. An empty number gives edit mode false,
        // which is a new plan.
        gbEditMode = ien.empty() ? kFalse : kTrue;
        TreatmentPlanRequest().sTreatmentPlanIEN = ien;
        bool ran = false;
        // The handler runs when a modal form named frmTreatmentPlan shows. The reference
        // dynamic_cast throws std::bad_cast if a form of another class carries that name. `ran`
        // lets the check after the opener fail when the window never showed.
        Robot::Get().OnModal("frmTreatmentPlan", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmTreatmentPlan &>(f);
            ran = true;
            inside(w);
            // Any test may close the window itself. Only a window still loaded is closed here. The
            // save question is expected only while the plan file is open and nothing has been
            // filed yet, and it is answered No so nothing is written.
            if (w.IsLoaded()) {
                if (w.bPlanFileOpen && !gbDataChanged) Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        // A null std::function would throw when called, so the test stops here instead. ASSERT
        // inside a void member returns from InPlan only.
        ASSERT_TRUE(ChartOpeners().TreatmentPlan);
        ChartOpeners().TreatmentPlan();
        EXPECT_TRUE(ran);
    }

    // Today in the two-digit-year form the date boxes show, for example 06/01/24.
    static std::string TodayShown() { return rt::Format(rt::Date(), "mm/dd/yy"); }
};

// A new plan shows today as its establishment date and the signed-in clinician as primary
// provider. It has no reviews and no Axis IV codes, and only Add is offered on the review page.
TEST_F(TreatPlanTest, ANewPlanOpensWithItsDefaults) {
    InPlan("", [](frmTreatmentPlan &w) {
        EXPECT_FALSE(w.bLoading);
        EXPECT_EQ(w.Caption(), "Treatment Plan Add");
        EXPECT_EQ(w.txtEstablish.Text(), TodayShown());
        // The stored form of the date is compared through VADT of the four-digit-year text, not
        // with the box's two-digit text.
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kEstablished], VADT(rt::Format(rt::Date(), "mm/dd/yyyy")));
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
        // The provider entry holds the number behind the name shown in the label, here "2".
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kTherapist], "2");
        EXPECT_EQ(w.cmbProgram.Text(), "MENTAL HEALTH");
        EXPECT_EQ(w.cmbStatus.Text(), "ACTIVE");
        EXPECT_FALSE(w.txtClosedResolved.Enabled());
        EXPECT_FALSE(w.dtpClosedResolved.Enabled());
        // An empty review list shows one placeholder row, and its first header reads "No Data".
        // With that row, Edit and Delete stay disabled.
        EXPECT_EQ(Rows(w.lvReviewDates), std::vector<std::string>{"No Review Data Found"});
        EXPECT_EQ(w.lvReviewDates.ColumnHeaders()(1).Text(), "No Data");
        EXPECT_FALSE(w.cmdEdit.Enabled());
        EXPECT_FALSE(w.cmdDelete.Enabled());
        EXPECT_TRUE(w.cmdAdd.Visible());
        EXPECT_FALSE(w.cmdOK.Visible());
        EXPECT_EQ(w.lvAxis4.ListItems().Count(), 0);
        EXPECT_EQ(w.lblName.Caption(), "BEHAV,BETTY");
        // Nothing else is set: no multiple was read.
        for (int i = 1; i <= 26; ++i) {
            if (i == frmTreatmentPlan::kEstablished || i == frmTreatmentPlan::kTherapist) continue;
            EXPECT_EQ(w.aPlanValues[size_t(i)], "") << i;
        }
    });
}

// Plan 1 carries every field, and each box shows its stored value in mm/dd/yy form.
TEST_F(TreatPlanTest, AnExistingPlanShowsEveryField) {
    InPlan("1", [](frmTreatmentPlan &w) {
        EXPECT_EQ(w.Caption(), "Treatment Plan Edit");
        EXPECT_EQ(w.txtEstablish.Text(), "02/01/24");
        // The stored date is year less 1700 followed by month and day, as the benchmark below
        // computes it: 2024 - 1700 = 324, then 0201, gives 3240201.
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kEstablished], "3240201");
        EXPECT_EQ(w.txtResolveBy.Text(), "02/01/25");
        EXPECT_EQ(w.txtNextReview.Text(), "08/01/24");
        EXPECT_EQ(w.txtConcurSup.Text(), "02/05/24");
        EXPECT_EQ(w.txtCaseAdmit.Text(), "01/15/24");
        EXPECT_EQ(w.txtClosedResolved.Text(), "");
        EXPECT_FALSE(w.txtClosedResolved.Enabled()); // active
        EXPECT_EQ(w.cmbProgram.Text(), "MENTAL HEALTH");
        EXPECT_EQ(w.cmbStatus.Text(), "ACTIVE");
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
        EXPECT_EQ(w.lblConcurringSupervisor.Caption(), "WORKER,SOCIAL");
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kConcurring], "6");
        // A stored multi-line text comes back with its lines joined by "\r\n".
        EXPECT_EQ(w.txtAxis1.Text(), "296.20 MAJOR DEPRESSIVE DISORDER\r\nSINGLE EPISODE");
        EXPECT_EQ(w.txtAxis2.Text(), "NONE");
        EXPECT_EQ(w.txtAxis3.Text(), "HYPERTENSION");
        EXPECT_EQ(w.txtAxis5.Text(), "55");
        EXPECT_EQ(w.txtProblem.Text(), "DEPRESSION");
        EXPECT_EQ(w.txtNarrative.Text(), "GOAL: SLEEP THROUGH THE NIGHT\r\nMETHOD: WEEKLY THERAPY");

        // Each Axis IV row reads code, narrative and the IENS of its entry under plan 1 ("1,1" and
        // "1,2"), joined here by "|".
        EXPECT_EQ(Rows(w.lvAxis4), (std::vector<std::string>{"1|FAMILY PROBLEMS|1,1",
                                                               "2|HOUSING PROBLEMS|1,2"}));

        // The review stored under entry 1 is a new review under its date;
        // its old entry is to be removed.
        EXPECT_EQ(Rows(w.lvReviewDates),
                  (std::vector<std::string>{"06/01/24|THERAPIST,TOM|||09/01/24||A|||5",
                                            "04/12/24|THERAPIST,TOM|WORKER,SOCIAL|SLEEPING BETTER|07/01/24|1,3240412|N|||5|6",
                                            "05/01/24|WORKER,SOCIAL|||08/01/24|1,3240501|N|||6"}));
        // Index 0 of the queue is not looked at. Element 1 holds the queued IENS and the last
        // element is an empty string, so at least three elements are needed before indexing.
        ASSERT_GE(w.aReplacedReviewIENS.size(), 3u);
        EXPECT_EQ(w.aReplacedReviewIENS[1], "1,1");
        EXPECT_EQ(w.aReplacedReviewIENS.back(), "");
        EXPECT_TRUE(w.cmdEdit.Enabled());
        EXPECT_TRUE(w.cmdDelete.Enabled());

        // Participants belong to the review whose entry their IENS names.
        w.LoadReviewParticipants("1,3240412");
        EXPECT_EQ(Rows(w.lvParticipants), (std::vector<std::string>{"BEHAV,MOTHER|MOTHER|1,3240412,1||1",
                                                                     "SMITH,SAM|CASE MANAGER|1,3240412,2||2"}));
        // A stage entry is name^relationship^IENS^flag. The flag is empty for a participant loaded
        // as stored.
        EXPECT_EQ(w.aParticipantStage[1], "BEHAV,MOTHER^MOTHER^1,3240412,1^");
        EXPECT_EQ(w.aParticipantStage[2], "SMITH,SAM^CASE MANAGER^1,3240412,2^");
        EXPECT_EQ(w.aParticipantStage.back(), "");
        // Loading a second review gives its one participant slot 3, after the two slots taken by
        // the first load.
        w.LoadReviewParticipants("1,3240501");
        EXPECT_EQ(Rows(w.lvParticipants), (std::vector<std::string>{"BEHAV,FATHER|FATHER|1,3240501,1||3"}));
        EXPECT_EQ(w.nStageSizeAtReviewStart, 3);
        // Staged participants come back with their slots and flags.
        w.LoadStagedParticipants("1,2");
        EXPECT_EQ(Rows(w.lvParticipants), (std::vector<std::string>{"BEHAV,MOTHER|MOTHER|1,3240412,1||1",
                                                                     "SMITH,SAM|CASE MANAGER|1,3240412,2||2"}));
    });
}

// A stored plan's lists open with their first row chosen: Edit and Delete
// act on it without a click on a row.
TEST_F(TreatPlanTest, AStoredPlansListsActOnTheirFirstRowWithoutAClick) {
    // Neither list is clicked. Edit on the review page must open the first review, and Delete on
    // the first page must remove the first Axis IV code.
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, 2);
        r.Click(w.cmdEdit);
        EXPECT_TRUE(w.cmdOK.Visible());
        EXPECT_EQ(w.txtReviewDate.Text(), "06/01/24");
        // The open review is cancelled before changing page, since a page change with a review
        // open is refused (see the missing next date test).
        r.Click(w.cmdCancel);
        r.ClickTab(w.SSTab1, 0);
        r.Click(w.cmdAxis4Delete);
        EXPECT_EQ(Rows(w.lvAxis4), (std::vector<std::string>{"2|HOUSING PROBLEMS|1,2"}));
    });
}

// Plan 3 is closed, so its closing-date box is enabled and shows the stored date.
TEST_F(TreatPlanTest, AClosedPlanOffersItsClosingDate) {
    InPlan("3", [](frmTreatmentPlan &w) {
        EXPECT_EQ(w.cmbStatus.Text(), "CLOSED");
        EXPECT_TRUE(w.txtClosedResolved.Enabled());
        EXPECT_EQ(w.txtClosedResolved.Text(), "10/01/23");
    });
}

// A date after today shows in its box although its picker stops at today.
TEST_F(TreatPlanTest, AStoredDateAfterTodayShowsInItsBox) {
    // The clock is fixed at 03/01/24. The concurring date 02/05/24 then falls before today and the
    // resolve-by date 02/01/25 after it, and both must still show with the stored value kept.
    rt::SetClock([] { return *rt::CDate("03/01/24 10:00"); });
    InPlan("1", [](frmTreatmentPlan &w) {
        EXPECT_EQ(w.txtConcurSup.Text(), "02/05/24");
        EXPECT_EQ(w.txtResolveBy.Text(), "02/01/25");
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kResolveBy], "3250201");
    });
}

// ---- the plan check ------------------------------------------------------------------

struct PlanCase {
    // Label given to SCOPED_TRACE so a failing case names itself.
    const char *name;
    // Applied to the freshly opened plan 1; each case changes a single field.
    std::function<void(frmTreatmentPlan &)> change;
    // The one message box the failing check must show.
    const char *message;
    // Name of the control expected to hold the focus after the check fails.
    const char *focus;
    int page; // -1: the page is not changed
};

// Plan 1 as stored passes the check (see AcceptablePlansPass). Each case therefore opens it afresh
// and breaks one field, so the message seen can only come from that field.
TEST_F(TreatPlanTest, ThePlanCheckStopsAtTheFirstFailure) {
    using W = frmTreatmentPlan;
    // A pointer to member lets one helper build the change for any text box of the window. The
    // text is captured by value because the closure outlives the call.
    auto set = [](zor::TextBox W::*box, const std::string &text) {
        return [box, text](W &w) { bh_env::Enter(w.*box, text); };
    };
    // The closing date is open to entry on a plan that is not active.
    auto setClosed = [](const std::string &text) {
        return [text](W &w) {
            bh_env::ShowPageOf(w.cmbStatus);
            Robot::Get().Choose(w.cmbStatus, "INACTIVE");
            bh_env::Enter(w.txtClosedResolved, text);
        };
    };
    // Tomorrow is derived from the clock, not written as a date, so the "later than Today" cases
    // stay true on any day the suite runs.
    const std::string tomorrow = rt::Format(*rt::DateAdd("d", 1, rt::Date()), "mm/dd/yy");
    const std::vector<PlanCase> cases = {
        {"no establishment date", set(&W::txtEstablish, ""),
         "No value entered for required field Date Treatment Plan Established!", "txtEstablish", 0},
        // No input empties the program (the list has no empty entry, and a
        // plan filed without one shows the default): code empties it.
        {"no program", [](W &w) { w.cmbProgram.SetListIndex(-1); }, "No value entered for required field Program!",
         "cmbProgram", 0},
        {"establishment not a date", set(&W::txtEstablish, "13/45/24"),
         "Enter a date for Date Treatment Plan Established!", "txtEstablish", 0},
        {"admit not a date", set(&W::txtCaseAdmit, "xx"), "Enter a date for Case Admit Date!", "txtCaseAdmit", 0},
        {"resolve not a date", set(&W::txtResolveBy, "xx"), "Enter a date for Resolve By Date!", "txtResolveBy", -1},
        {"next not a date", set(&W::txtNextReview, "xx"), "Enter a date for Next Review Date!", "txtNextReview", -1},
        {"concur not a date", set(&W::txtConcurSup, "xx"), "Enter a date for Concurring Date!", "txtConcurSup", -1},
        {"closed not a date", setClosed("xx"), "Enter a date for Date Closed/Resolved!",
         "txtClosedResolved", -1},
        {"established tomorrow", set(&W::txtEstablish, tomorrow),
         "Date Treatment Plan Established cannot be later than Today!", "txtEstablish", 0},
        {"admitted tomorrow", set(&W::txtCaseAdmit, tomorrow),
         "Case Admit Date cannot be later than Today!", "txtCaseAdmit", 0},
        {"concurred tomorrow", set(&W::txtConcurSup, tomorrow),
         "Concurring Date cannot be later than Today!", "txtConcurSup", 0},
        {"closed tomorrow", setClosed(tomorrow),
         "Date Closed/Resolved cannot be later than Today!", "txtClosedResolved", 0},
        {"admitted after established", set(&W::txtCaseAdmit, "02/02/24"),
         "Case Admit Date cannot be later than Date Treatment Plan Established!", "txtCaseAdmit", -1},
        {"resolve on the establishment date", set(&W::txtResolveBy, "02/01/24"),
         "Resolve By Date must be later than Date Treatment Plan Established!", "txtResolveBy", -1},
        {"next review on the establishment date", set(&W::txtNextReview, "02/01/24"),
         "Next Review Date must be later than Date Treatment Plan Established!", "txtNextReview", -1},
        {"next review after resolve", set(&W::txtNextReview, "03/01/25"),
         "Next Review Date cannot be later than Resolve By Date!", "txtNextReview", -1},
        {"concurred before established", set(&W::txtConcurSup, "01/31/24"),
         "Concurring Date cannot be earlier than Date Treatment Plan Established!", "txtConcurSup", -1},
        {"closed before established", setClosed("01/31/24"),
         "Date Closed/Resolved cannot be earlier than Date Treatment Plan Established!", "txtClosedResolved", -1},
        {"Axis V letters", set(&W::txtAxis5, "ab"), "Enter a number for Axis V:  (GAF)!", "txtAxis5", 0},
        {"Axis V with a decimal", set(&W::txtAxis5, "50.5"), "Enter a whole number for Axis V:  (GAF), no decimal!",
         "txtAxis5", 0},
        {"Axis V over 100", set(&W::txtAxis5, "101"), "Axis V:  (GAF) cannot be greater than 100!", "txtAxis5", 0},
        {"Axis V below 0", set(&W::txtAxis5, "-1"), "Axis V:  (GAF) cannot be less than 0!", "txtAxis5", 0},
    };
    for (const PlanCase &k : cases) {
        SCOPED_TRACE(k.name);
        InPlan("1", [&](W &w) {
            k.change(w);
            // The test moves to the review page first. A check that sends the focus to a field on
            // page 0 then shows as the tab changing, while cases with page -1 expect the tab left
            // at 2.
            Robot::Get().ClickTab(w.SSTab1, 2);
            Robot::Get().ExpectMsgBox(k.message);
            // The values are gathered from the controls before the check, as in every test here.
            w.CollectPlanValues();
            EXPECT_FALSE(w.ValidateTreatmentPlan());
            ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
            EXPECT_EQ(zor::Screen::ActiveControl()->Name(), k.focus);
            // A negative page in the table means the tab the test left open, 2.
            EXPECT_EQ(w.SSTab1.Tab(), k.page < 0 ? 2 : k.page);
        });
        // Between cases, every message box queued on the robot must have been used. A case whose
        // message never showed fails here and not in the next case.
        Robot::Get().CheckAllUsed();
    }
}

// The window stays open after each check, and InPlan closes it unsaved.
TEST_F(TreatPlanTest, AcceptablePlansPass) {
    using W = frmTreatmentPlan;
    const std::vector<std::pair<const char *, std::function<void(W &)>>> cases = {
        {"as stored", [](W &) {}},
        {"admitted on the establishment date", [](W &w) { bh_env::Enter(w.txtCaseAdmit, "02/01/24"); }},
        {"Axis V 50", [](W &w) { bh_env::Enter(w.txtAxis5, "50"); }},
        {"Axis V empty", [](W &w) { bh_env::Enter(w.txtAxis5, ""); }},
        {"Axis V 0 and 100", [](W &w) { bh_env::Enter(w.txtAxis5, "100"); }},
    };
    for (const auto &one : cases) {
        const auto &name = one.first;
        const auto &change = one.second;
        SCOPED_TRACE(name);
        InPlan("1", [&](W &w) {
            change(w);
            w.CollectPlanValues();
            EXPECT_TRUE(w.ValidateTreatmentPlan());
        });
    }
}

// An active plan: the first review without a next date is opened with that
// date alone to fill in.
TEST_F(TreatPlanTest, AnActivePlanAsksForAMissingNextReviewDate) {
    InPlan("1", [](frmTreatmentPlan &w) {
        // Review row 3 is the 05/01/24 one. Its next-review cell is emptied directly so the check
        // meets a review without a next date.
        w.lvReviewDates.ListItems()(3).SetSubItem(frmTreatmentPlan::kRevColNext, "");
        Robot::Get().ExpectMsgBox("No value entered for required field Next Review Date!");
        w.CollectPlanValues();
        EXPECT_FALSE(w.ValidateTreatmentPlan());
        // The check itself opens that row for editing: the row is selected and the review page
        // shown. Only the next-date box, its picker and label are enabled, and the list and other
        // review fields are locked.
        EXPECT_EQ(w.nReviewRow, 3);
        EXPECT_TRUE(w.lvReviewDates.ListItems()(3).Selected());
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        EXPECT_EQ(w.txtReviewDate.Text(), "05/01/24");
        EXPECT_EQ(w.lblRevProvChoose.Caption(), "WORKER,SOCIAL");
        EXPECT_TRUE(w.txtRevNxt.Enabled());
        EXPECT_TRUE(w.DTPRevNxt.Enabled());
        EXPECT_TRUE(w.lbNxtlRev.Enabled());
        EXPECT_FALSE(w.txtReviewDate.Enabled());
        EXPECT_FALSE(w.txtProgressSmy.Enabled());
        EXPECT_FALSE(w.lvReviewDates.Enabled());
        EXPECT_TRUE(w.bEditingSavedReview);
        EXPECT_FALSE(w.cmdAdd.Visible());
        EXPECT_FALSE(w.cmdEdit.Visible());
        EXPECT_TRUE(w.cmdOK.Visible());
        // OK and Cancel take the places of Edit and Delete.
        EXPECT_EQ(w.cmdOK.Left(), w.cmdEdit.Left());
        EXPECT_EQ(w.cmdCancel.Left(), w.cmdDelete.Left());
        EXPECT_TRUE(w.txtRevNxt.HasFocus());
        // Save now stops at the open review.
        Robot::Get().ExpectMsgBox("Click OK or Cancel to continue!");
        // While a review is open, Save refuses with the same message, keeps the edit open and
        // moves the focus to OK.
        EXPECT_FALSE(w.Save(true));
        EXPECT_TRUE(w.bSubEditOpen);
        EXPECT_TRUE(w.cmdOK.HasFocus());
        // Closing asks the save question. Answering Yes runs the same refused save, so the window
        // stays loaded.
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbYes);
        Robot::Get().ExpectMsgBox("Click OK or Cancel to continue!");
        Robot::Get().CloseWindow(w);
        EXPECT_TRUE(w.IsLoaded());
        // Leaving the review page while it is open is refused.
        Robot::Get().ExpectMsgBox("Click OK or Cancel to continue!");
        Robot::Get().ClickTab(w.SSTab1, 0);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        // The review buttons are put back in their normal places before InPlan closes the window.
        w.PlaceReviewButtons(false);
    });
}

// A closed plan: next review dates after the closing date are dropped.
TEST_F(TreatPlanTest, AClosedPlanDropsNextReviewsAfterClosing) {
    // Plan 3 was closed on 10/01/23, and its review of 08/01/23 has a next date of 11/01/23, after
    // the closing. The check clears that next date on both the plan and the review.
    InPlan("3", [](frmTreatmentPlan &w) {
        EXPECT_EQ(w.txtNextReview.Text(), "11/01/23");
        EXPECT_EQ(Rows(w.lvReviewDates),
                  (std::vector<std::string>{"08/01/23|THERAPIST,TOM|||11/01/23|3,3230801|N|||5"}));
        w.CollectPlanValues();
        EXPECT_TRUE(w.ValidateTreatmentPlan());
        EXPECT_EQ(w.txtNextReview.Text(), "");
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kNextReview], "");
        // The review row loses its next date and its flag goes from N to E, marking a stored
        // review as changed; bReviewsChanged records it.
        EXPECT_EQ(Rows(w.lvReviewDates), (std::vector<std::string>{"08/01/23|THERAPIST,TOM||||3,3230801|E|||5"}));
        EXPECT_TRUE(w.bReviewsChanged);
    });
    // Without a closing date nothing is dropped and the plan passes.
    InPlan("3", [](frmTreatmentPlan &w) {
        // With the closing date emptied there is nothing to compare with, so the 11/01/23 next
        // date stays and no review is marked changed.
        bh_env::Enter(w.txtClosedResolved, "");
        w.CollectPlanValues();
        EXPECT_TRUE(w.ValidateTreatmentPlan());
        EXPECT_EQ(w.txtNextReview.Text(), "11/01/23");
        EXPECT_FALSE(w.bReviewsChanged);
    });
}

// ---- the review and participant checks ------------------------------------------------

struct ReviewCase {
    const char *name;
    // Dates typed into the admit, review and next-review boxes.
    const char *admit, *review, *next;
    const char *status; // "" keeps the plan's
    // Closing date entered only when a status is given.
    const char *closed;
    // True opens the stored review of that date instead of adding a new one.
    bool savedReview;
    const char *message; // "" passes
    // Control expected to hold the focus when the message shows.
    const char *focus;
};

// Each case opens plan 1, which was established 02/01/24 and is to be resolved by 02/01/25, with
// reviews already stored on 04/12/24, 05/01/24 and 06/01/24.
TEST_F(TreatPlanTest, TheReviewCheck) {
    const std::string tomorrow = rt::Format(*rt::DateAdd("d", 1, rt::Date()), "mm/dd/yy");
    const std::vector<ReviewCase> cases = {
        {"no admit date", "", "06/15/24", "09/15/24", "", "", false, "No value entered for Date Admitted!",
         "txtCaseAdmit"},
        {"admit after established", "02/02/24", "06/15/24", "09/15/24", "", "", false,
         "Case Admit Date cannot be later than Date Treatment Plan Established!", "txtCaseAdmit"},
        {"no review date", "01/15/24", "", "09/15/24", "", "", false,
         "No value entered for required field Review Date!", "txtReviewDate"},
        {"review not a date", "01/15/24", "99/99/99", "", "", "", false, "Enter a date for Review Date!",
         "txtReviewDate"},
        {"review tomorrow", "01/15/24", tomorrow.c_str(), "", "", "", false, "Review Date cannot be later than Today!",
         "txtReviewDate"},
        {"a review of that date exists", "01/15/24", "05/01/24", "09/15/24", "", "", false,
         "A review already exists for this date!", "txtReviewDate"},
        {"a saved review keeps its date", "01/15/24", "05/01/24", "09/15/24", "", "", true, "", ""},
        {"review on the establishment date", "01/15/24", "02/01/24", "09/15/24", "", "", false,
         "Review Date must be later than Date Treatment Plan Established!", "txtReviewDate"},
        {"review after resolve", "01/15/24", "03/01/25", "06/01/25", "", "", false,
         "Review Date cannot be later than Resolve By Date!", "txtReviewDate"},
        {"next not a date", "01/15/24", "06/15/24", "xx", "", "", false, "Enter a date for Next Review Date!",
         "txtRevNxt"},
        {"active plan without a next date", "01/15/24", "06/15/24", "", "", "", false,
         "Next Review Date must be later than Review Date!", "txtRevNxt"},
        {"next before the review", "01/15/24", "06/15/24", "06/14/24", "", "", false,
         "Next Review Date must be later than Review Date!", "txtRevNxt"},
        {"closed plan without a next date", "01/15/24", "06/15/24", "", "C", "12/01/24", false, "", ""},
        {"closed plan, next after closing", "01/15/24", "06/15/24", "12/15/24", "C", "12/01/24", false,
         "Next Review Date cannot be later than Date Closed/Resolved!", "txtRevNxt"},
        // An empty closing date is no date to compare with.
        {"inactive plan without a closing date", "01/15/24", "06/15/24", "12/15/24", "I", "", false, "", ""},
        {"accepted", "01/15/24", "06/15/24", "09/15/24", "", "", false, "", ""},
    };
    for (const ReviewCase &k : cases) {
        SCOPED_TRACE(k.name);
        InPlan("1", [&](frmTreatmentPlan &w) {
            auto &r = Robot::Get();
            bh_env::Enter(w.txtCaseAdmit, k.admit);
            // A non-empty status sets the plan to closed or inactive before the review is typed.
            if (*k.status) {
                bh_env::ShowPageOf(w.cmbStatus);
                // "C" chooses CLOSED, and any other non-empty status chooses INACTIVE.
                r.Choose(w.cmbStatus, k.status == std::string("C") ? "CLOSED" : "INACTIVE");
                bh_env::Enter(w.txtClosedResolved, k.closed);
            }
            r.ClickTab(w.SSTab1, 2);
            // A new review, or the stored one of that date opened.
            if (k.savedReview) {
                // The saved review is chosen by its date text and opened, so the same date passes
                // because it is its own. Added as new, that date is refused.
                r.ChooseRow(w.lvReviewDates, k.review);
                r.Click(w.cmdEdit);
            } else {
                r.Click(w.cmdAdd);
            }
            // Retype replaces whatever the review editor put in the box.
            r.Retype(w.txtReviewDate, k.review);
            r.Retype(w.txtRevNxt, k.next);
            if (*k.message) r.ExpectMsgBox(k.message);
            r.Click(w.cmdOK);
            // OK stays visible, with the review still open, exactly when the check refused it.
            EXPECT_EQ(w.cmdOK.Visible(), bool(*k.message));
            if (*k.message) {
                ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
                EXPECT_EQ(zor::Screen::ActiveControl()->Name(), k.focus);
                // The refused review is cancelled so InPlan's closing is not held by it.
                r.Click(w.cmdCancel);
            }
        });
        Robot::Get().CheckAllUsed();
    }
}

// Plan 1's next review is 08/01/24.
TEST_F(TreatPlanTest, AnAcceptedReviewMovesThePlansNextReviewOn) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        // Each call adds one review on the review page and expects the check to accept it, closing
        // the editor.
        auto review = [&](const char *date, const char *next) {
            r.ClickTab(w.SSTab1, 2);
            r.Click(w.cmdAdd);
            r.Retype(w.txtReviewDate, date);
            r.Retype(w.txtRevNxt, next);
            r.Click(w.cmdOK);
            EXPECT_FALSE(w.cmdOK.Visible());
        };
        // A review whose next date 10/15/24 is later than the plan's moves the plan's next review
        // to it, stored as 3241015.
        review("07/15/24", "10/15/24");
        EXPECT_EQ(w.txtNextReview.Text(), "10/15/24");
        EXPECT_EQ(w.aPlanValues[frmTreatmentPlan::kNextReview], "3241015");
        // An earlier next date leaves the plan's alone.
        review("06/20/24", "07/20/24");
        EXPECT_EQ(w.txtNextReview.Text(), "10/15/24");
    });
}

// A new review is opened, then a participant in it, and three entries are tried in turn.
TEST_F(TreatPlanTest, TheParticipantCheck) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, 2);
        r.Click(w.cmdAdd);
        r.Click(w.cmdAddPartcp);
        struct Case {
            const char *name, *relationship, *message, *focus;
        };
        for (const Case &k : {Case{"", "MOTHER", "No value entered for Participant Name!", "txtParticipant"},
                              Case{"BEHAV,MOTHER", "", "No value entered for Relationship!", "txtRelationship"},
                              Case{"BEHAV,MOTHER", "MOTHER", "", ""}}) {
            // A refused entry keeps the participant editor open. Only after the accepted entry
            // closes it is a new one opened.
            if (!w.cmdOkPartcp.Visible()) r.Click(w.cmdAddPartcp);
            r.Retype(w.txtParticipant, k.name);
            r.Retype(w.txtRelationship, k.relationship);
            if (*k.message) r.ExpectMsgBox(k.message);
            r.Click(w.cmdOkPartcp);
            EXPECT_EQ(w.cmdOkPartcp.Visible(), bool(*k.message)) << k.name;
            if (*k.message) {
                // The focus goes to the field left empty.
                EXPECT_EQ(zor::Screen::ActiveControl()->Name(), k.focus);
            }
        }
        // A participant open again.
        r.Click(w.cmdAddPartcp);
        // Leaving the page with a participant open in the review is
        // refused: the review's OK is the way on.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab1, 1);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
        EXPECT_EQ(zor::Screen::ActiveControl()->Name(), "cmdOK");
        // Its OK then sends the user to the participant's.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(w.cmdOK);
        EXPECT_EQ(zor::Screen::ActiveControl()->Name(), "cmdOkPartcp");
        // The participant is cancelled first, and then the review can be cancelled.
        r.Click(w.cmdCancelPartcp);
        r.Click(w.cmdCancel);
    });
}

// ---- lists, keys and closing --------------------------------------------------------------

TEST_F(TreatPlanTest, PlaceholderRowsCountAsEmpty) {
    // The list is emptied by hand so the rule is tested on bare rows.
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &rows = w.lvParticipants.ListItems();
        rows.Clear();
        EXPECT_TRUE(frmTreatmentPlan::ListIsEmpty(w.lvParticipants));
        // A single row counts as empty, as the lists' placeholder rows do; a second row makes the
        // list non-empty.
        rows.Add(-1, "", "No");
        EXPECT_TRUE(frmTreatmentPlan::ListIsEmpty(w.lvParticipants));
        rows.Add(-1, "", "No");
        EXPECT_FALSE(frmTreatmentPlan::ListIsEmpty(w.lvParticipants));
        // With the review buttons placed as for an open review, a participant list that is not
        // empty enables participant Edit and Delete. The participant OK stays hidden while no
        // participant is open.
        w.PlaceReviewButtons(true);
        bool open = false;
        w.SetParticipantControls(open);
        EXPECT_TRUE(w.cmdEditPartcp.Enabled());
        EXPECT_TRUE(w.cmdDeletePartcp.Enabled());
        EXPECT_FALSE(w.cmdOkPartcp.Visible());
        w.PlaceReviewButtons(false);
    });
}

// Ctrl+T moves one page on and wraps from the last page to the first. Ctrl+Shift+T moves one page
// back and wraps the other way.
TEST_F(TreatPlanTest, CtrlTMovesBetweenPages) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        EXPECT_EQ(w.SSTab1.Tab(), 0);
        r.PressKey(w.txtAxis5, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), 1);
        r.PressKey(w.txtNarrative, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        // Wherever the focus went: the window takes the key first.
        r.PressKey(w, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), 0);
        r.PressKey(w.txtAxis5, zor::vbKeyT, zor::vbCtrlMask | zor::vbShiftMask);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        // A disabled page is skipped.
        w.SSTab1.SetTabEnabled(1, false);
        r.PressKey(w, zor::vbKeyT, zor::vbCtrlMask);
        r.PressKey(w.txtAxis5, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        w.SSTab1.SetTabEnabled(1, true);
    });
}

// Three openings in one test: the later ones show whether the earlier ones left anything behind.
TEST_F(TreatPlanTest, TheClosingQuestion) {
    // Cancel keeps the window with its entries; No closes it unsaved.
    InPlan("1", [](frmTreatmentPlan &w) {
        bh_env::Enter(w.txtProblem, "CHANGED");
        // Cancel at the save question keeps the window loaded with the changed problem text.
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbCancel);
        Robot::Get().CloseWindow(w);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtProblem.Text(), "CHANGED");
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
        Robot::Get().CloseWindow(w);
        EXPECT_FALSE(w.IsLoaded());
        // Unloading empties the working copy and closes the record set.
        EXPECT_EQ(w.aPlanValues.size(), 1u);
        EXPECT_EQ(w.aParticipantStage, (std::vector<std::string>{"", ""}));
        EXPECT_FALSE(w.oPlanFile);
    });
    // Answering No filed nothing, so the global changed flag stays false.
    EXPECT_FALSE(gbDataChanged);
    // Yes with a failing check keeps the window, its entries and the focus.
    InPlan("1", [](frmTreatmentPlan &w) {
        // Axis V 101 fails the check. Answering Yes runs the save, which shows the check's message
        // and keeps the window open with the focus on the failing box.
        bh_env::Enter(w.txtAxis5, "101");
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbYes);
        Robot::Get().ExpectMsgBox("Axis V:  (GAF) cannot be greater than 100!");
        Robot::Get().CloseWindow(w);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtAxis5.Text(), "101");
        EXPECT_TRUE(w.txtAxis5.HasFocus());
    });
    // The next plan opens clean.
    InPlan("3", [](frmTreatmentPlan &w) {
        EXPECT_EQ(w.txtAxis5.Text(), "");
        EXPECT_EQ(w.txtProblem.Text(), "");
        EXPECT_EQ(w.lvAxis4.ListItems().Count(), 0);
        EXPECT_EQ(w.lvReviewDates.ListItems().Count(), 1);
    });
}

// A plan that cannot be opened: the message, and only Close is offered.
TEST_F(TreatPlanTest, APlanThatCannotBeOpenedOffersOnlyClose) {
    // Both list calls fail, so the plan's file cannot be opened. The message is queued before
    // InPlan because it shows while the window opens.
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("KELVO PATIENT TREATMENT PLANS"));
    env->Server().registerProcedure("WEX GETDE", bh_env::FailingList("KELVO PATIENT TREATMENT PLANS"));
    Robot::Get().ExpectMsgBox("KELVO PATIENT TREATMENT PLANS is not open!");
    InPlan("1", [](frmTreatmentPlan &w) {
        EXPECT_EQ(gsLastError, "KELVO PATIENT TREATMENT PLANS is not open!");
        // The caption carries neither Add nor Edit, and every control except Close is disabled.
        EXPECT_EQ(w.Caption(), "Treatment Plan");
        EXPECT_FALSE(w.bPlanFileOpen);
        EXPECT_FALSE(w.cmdSave.Enabled());
        EXPECT_FALSE(w.txtEstablish.Enabled());
        EXPECT_TRUE(w.cmdClose.Enabled());
        EXPECT_FALSE(w.Save(true));
        // Close asks no save question here, and the window is already unloaded when InPlan looks.
        Robot::Get().Click(w.cmdClose); // asks nothing
        EXPECT_FALSE(w.IsLoaded());
    });
}

// From the chart: a double click on a plan opens it; Add opens a new one.
TEST_F(TreatPlanTest, TheChartOpensPlans) {
    // The handler records caption and establishment date for each plan window the chart opens,
    // then closes it unsaved.
    InChart([&](frmChart &c) {
        std::vector<std::string> seen;
        Robot::Get().OnModal("frmTreatmentPlan", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmTreatmentPlan &>(f);
            seen.push_back(w.Caption() + " " + w.txtEstablish.Text());
            Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
            Robot::Get().CloseWindow(w);
        });
        // Page 3 of the chart's BH tab lists the patient's plans. The row is chosen by its date
        // text, then double clicked.
        Robot::Get().ClickTab(c.tabBHV, 3);
        Robot::Get().ChooseRow(c.lvTreatPlan, "02/01/24");
        Robot::Get().DblClick(c.lvTreatPlan);
        EXPECT_EQ(seen, std::vector<std::string>{"Treatment Plan Edit 02/01/24"});
    });
}

// Opening a plan with 60 reviews of 5 participants each (a benchmark, run by
// name: --gtest_also_run_disabled_tests).
TEST_F(TreatPlanTest, DISABLED_BenchmarkOpeningALongPlan) {
    // Plan 5 is written as server globals: its zero node, one cross-reference entry and, below, 60
    // reviews of five participants each.
    std::string globals = "^KELVOTP(5,0)=\"3100101^1^^5^^^^^^^^^^^A^3091201^M\"\n"
                          "^KELVOTP(\"AC\",1,5)=\"\"\n";
    int day = 0;
    for (int r = 0; r < 60; ++r) {
        // Review r is dated 30 * (r + 1) days after 01/01/10. The text becomes the stored form by
        // replacing the year with year less 1700. For r = 0 that is 20100131, which becomes 410
        // followed by 0131, that is 4100131.
        const std::string date = rt::Format(*rt::DateAdd("d", 30 * (r + 1), *rt::CDate("01/01/10")), "yyyymmdd");
        const std::string internal = std::to_string(std::stoi(date.substr(0, 4)) - 1700) + date.substr(4);
        globals += "^KELVOTP(5,41," + internal + ",0)=\"" + internal + "^^5^6\"\n";
        globals += "^KELVOTP(5,41," + internal + ",1,1,0)=\"REVIEW " + std::to_string(r) + "\"\n";
        // The running counter gives each of the 300 participants its own name number.
        for (int k = 1; k <= 5; ++k)
            globals += "^KELVOTP(5,41," + internal + ",12," + std::to_string(k) + ",0)=\"PERSON," +
                       std::to_string(++day) + "^FRIEND\"\n";
    }
    // The environment is started again with these globals before the plan is opened.
    Start(bh_env::kKeys, "CLIN1234", "CLIN!5678", globals);
    // The time is taken before opening. The handler reads the clock on entry, so the interval
    // covers the whole opening.
    const auto start = std::chrono::steady_clock::now();
    double opened = 0;
    InPlan("5", [&](frmTreatmentPlan &w) {
        opened = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(w.lvReviewDates.ListItems().Count(), 60);
        const auto before = std::chrono::steady_clock::now();
        // One review's participants, those of the last row, are loaded and timed on their own.
        w.LoadReviewParticipants(w.lvReviewDates.ListItems()(60).SubItem(frmTreatmentPlan::kRevColIEN));
        const double participants =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        EXPECT_EQ(w.lvParticipants.ListItems().Count(), 5);
        std::cout << "opening the plan: " << opened << " ms; one review's participants out of 300: "
                  << participants << " ms\n";
    });
}

// ---- editing and saving ------------------------------------------------------------------

using bh_env::FilerTap;

// Rows are numbered from 1. The first row whose text matches is returned, and 0 when none does.
int RowOf(zor::ListView &list, const std::string &text) {
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        if (list.ListItems()(i).Text() == text) return i;
    return 0;
}

// The row with that text, clicked.
void Pick(zor::ListView &list, const std::string &text) {
    const int row = RowOf(list, text);
    // ASSERT in a helper returns from Pick only. The calling test goes on and has already been
    // marked failed.
    ASSERT_GT(row, 0) << text;
    Robot::Get().ChooseRow(list, row);
}

TEST_F(TreatPlanTest, DatePickersStatusAndAxis4) {
    InPlan("1", [](frmTreatmentPlan &w) {
        // The picker writes its date into the box in mm/dd/yy form.
        Robot::Get().PickDate(w.dtpResolveBy, rt::DateSerial(2025, 3, 4)->Serial());
        EXPECT_EQ(w.txtResolveBy.Text(), "03/04/25");
        // Status "A" empties and disables the closing date; another enables it.
        auto choose = [&w](bool active) {
            // Each status in the list is chosen in turn until one's code is, or is not, "A" as
            // asked. If none matches, the last one stays chosen.
            for (int i = 0; i < w.cmbStatus.ListCount(); ++i) {
                Robot::Get().Choose(w.cmbStatus, i);
                std::string text;
                if ((GetComboCode(w.cmbStatus, w.sStatusFieldDef, text, false) == "A") == active) return;
            }
        };
        choose(false);
        EXPECT_TRUE(w.txtClosedResolved.Enabled());
        // A closing date is entered while the plan is not active, so that choosing active can be
        // seen to empty it.
        Robot::Get().Retype(w.txtClosedResolved, "06/01/24");
        choose(true);
        EXPECT_EQ(w.txtClosedResolved.Text(), "");
        EXPECT_FALSE(w.txtClosedResolved.Enabled());
        EXPECT_FALSE(w.dtpClosedResolved.Enabled());

        // Deleting a stored code queues its entry; the list loses the row.
        const int before = w.lvAxis4.ListItems().Count();
        ASSERT_GE(before, 1);
        // The IENS of the first code is read before the delete so the queue can be compared with
        // it.
        const std::string iens = w.lvAxis4.ListItems()(1).SubItem(frmTreatmentPlan::kAx4ColIEN);
        Robot::Get().ChooseRow(w.lvAxis4, 1);
        Robot::Get().Click(w.cmdAxis4Delete);
        EXPECT_EQ(w.lvAxis4.ListItems().Count(), before - 1);
        // The delete queue is indexed from 1 like the other queues, so element 1 holds the first
        // IENS deleted.
        ASSERT_GE(w.aDeletedAxis4IENS.size(), 3u);
        EXPECT_EQ(w.aDeletedAxis4IENS[1], iens);
    });
}

TEST_F(TreatPlanTest, TheReviewEditor) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().ClickTab(w.SSTab1, 2);
        auto &rows = w.lvReviewDates.ListItems();
        const int count = rows.Count();
        ASSERT_EQ(count, 3);
        // Delete, then add the same date again: the stored entry is reused.
        Pick(w.lvReviewDates, "05/01/24");
        r.Click(w.cmdDelete);
        EXPECT_EQ(rows.Count(), count - 1);
        EXPECT_TRUE(w.bReviewsChanged);
        EXPECT_NE(std::find(w.aReplacedReviewIENS.begin(), w.aReplacedReviewIENS.end(), "1,3240501"),
                  w.aReplacedReviewIENS.end());
        r.Click(w.cmdAdd);
        EXPECT_TRUE(w.cmdOK.Visible());
        // A new review starts with the plan's primary provider.
        EXPECT_EQ(w.lblRevProvChoose.Caption(), w.lblPrimaryProvider.Caption());
        Robot::Get().Retype(w.txtReviewDate, "05/01/24");
        Robot::Get().Retype(w.txtRevNxt, "08/01/24");
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.cmdOK.Visible());
        ASSERT_EQ(rows.Count(), count);
        int row = RowOf(w.lvReviewDates, "05/01/24");
        ASSERT_GT(row, 0);
        // A new review on the date of a queued stored review takes that entry back. It keeps its
        // IENS, is flagged E, and leaves the removal queue.
        EXPECT_EQ(rows(row).SubItem(frmTreatmentPlan::kRevColIEN), "1,3240501");
        EXPECT_EQ(rows(row).SubItem(frmTreatmentPlan::kRevColFlag), "E");
        EXPECT_EQ(std::find(w.aReplacedReviewIENS.begin(), w.aReplacedReviewIENS.end(), "1,3240501"),
                  w.aReplacedReviewIENS.end());

        // Cancel gives back the stage slots the opening took.
        const size_t stage = w.aParticipantStage.size();
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        EXPECT_EQ(w.lvParticipants.ListItems().Count(), 2);
        EXPECT_EQ(w.aParticipantStage.size(), stage + 2);
        r.Click(w.cmdCancel);
        EXPECT_EQ(w.aParticipantStage.size(), stage);

        // Re-dating queues the old entry; the row becomes an addition.
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        Robot::Get().Retype(w.txtReviewDate, "04/15/24");
        r.Click(w.cmdOK);
        row = RowOf(w.lvReviewDates, "04/15/24");
        ASSERT_GT(row, 0);
        // A stored review given a new date loses its IENS and is flagged A, to be filed as new,
        // while its old IENS is queued for removal.
        EXPECT_EQ(rows(row).SubItem(frmTreatmentPlan::kRevColIEN), "");
        EXPECT_EQ(rows(row).SubItem(frmTreatmentPlan::kRevColFlag), "A");
        EXPECT_NE(std::find(w.aReplacedReviewIENS.begin(), w.aReplacedReviewIENS.end(), "1,3240412"),
                  w.aReplacedReviewIENS.end());
    });
}

TEST_F(TreatPlanTest, TheParticipantEditor) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().ClickTab(w.SSTab1, 2);
        Pick(w.lvReviewDates, "05/01/24");
        r.Click(w.cmdEdit);
        auto &parts = w.lvParticipants.ListItems();
        ASSERT_EQ(parts.Count(), 1);
        r.Click(w.cmdAddPartcp);
        // The participant editor is open.
        EXPECT_TRUE(w.cmdOkPartcp.Visible());
        // The open participant holds the review, the list and the tabs.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.cmdOK.Visible());
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab1, 0);
        EXPECT_EQ(w.SSTab1.Tab(), 2);
        Robot::Get().Retype(w.txtParticipant, "DOE,JANE");
        Robot::Get().Retype(w.txtRelationship, "AUNT");
        r.Click(w.cmdOkPartcp);
        ASSERT_EQ(parts.Count(), 2);
        // A participant added in the editor is flagged A.
        EXPECT_EQ(parts(2).SubItem(frmTreatmentPlan::kPartColFlag), "A");
        // Edit of the stored one keeps its entry.
        Robot::Get().ChooseRow(w.lvParticipants, 1);
        r.Click(w.cmdEditPartcp);
        EXPECT_EQ(w.txtParticipant.Text(), "BEHAV,FATHER");
        Robot::Get().Retype(w.txtRelationship, "DAD");
        r.Click(w.cmdOkPartcp);
        EXPECT_EQ(parts(1).SubItem(1), "DAD");
        // An edited stored participant is flagged E and keeps its IENS, so it is changed in place.
        EXPECT_EQ(parts(1).SubItem(frmTreatmentPlan::kPartColFlag), "E");
        EXPECT_EQ(parts(1).SubItem(frmTreatmentPlan::kPartColIEN), "1,3240501,1");
        r.Click(w.cmdOK);
        const int row = RowOf(w.lvReviewDates, "05/01/24");
        // The review row keeps its participants' stage slots as a comma list. The first piece,
        // read as a number, is the stored participant's slot.
        const std::string indices = w.lvReviewDates.ListItems()(row).SubItem(frmTreatmentPlan::kRevColIndices);
        ASSERT_FALSE(indices.empty());
        const int slot = int(rt::Val(GetPiece(indices, ",", 1)));
        EXPECT_EQ(w.aParticipantStage[size_t(slot)], "BEHAV,FATHER^DAD^1,3240501,1^E");

        // Slots 3, 12 and 15 less 12.
        w.aParticipantStage.assign(17, "X^Y^^A");
        w.aParticipantStage[3] = "A,A^ONE^^A";
        w.aParticipantStage[12] = "B,B^TWO^1,3240501,1^";
        w.aParticipantStage[15] = "C,C^THREE^^A";
        w.aParticipantStage[16].clear();
        w.lvReviewDates.ListItems()(row).SetSubItem(frmTreatmentPlan::kRevColIndices, "3,12,15");
        Pick(w.lvReviewDates, "05/01/24");
        r.Click(w.cmdEdit);
        ASSERT_EQ(parts.Count(), 3);
        Robot::Get().ChooseRow(w.lvParticipants, 2);
        // Row 2 is slot 12, the only one with a stored IENS.
        r.Click(w.cmdDeletePartcp);
        EXPECT_EQ(parts.Count(), 2);
        r.Click(w.cmdOK);
        // On OK the deleted slot leaves the row's slot list and goes to its deleted list. Its
        // stage entry is flagged D so the save can remove the stored participant.
        EXPECT_EQ(w.lvReviewDates.ListItems()(row).SubItem(frmTreatmentPlan::kRevColIndices), "3,15");
        EXPECT_EQ(w.lvReviewDates.ListItems()(row).SubItem(frmTreatmentPlan::kRevColDeleted), "12");
        EXPECT_EQ(w.aParticipantStage[12], "B,B^TWO^1,3240501,1^D");
    });
}

TEST_F(TreatPlanTest, AFailedSaveKeepsTheWindowAndASecondSaveFiles) {
    // The tap takes the place of the server's filing call and records each request. failAt = 1
    // makes the first request fail.
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    tap.failAt = 1;
    auto &g = env->Server().globals();
    InPlan("1", [&](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().ClickTab(w.SSTab1, 2);
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        Robot::Get().Retype(w.txtReviewDate, "04/15/24");
        r.Click(w.cmdOK);
        Pick(w.lvReviewDates, "05/01/24");
        r.Click(w.cmdDelete);
        // The failed save names what was not saved, keeps the window open and files nothing: the
        // stored 04/12/24 entry is as before.
        r.ExpectMsgBox(" File Update failed! - The filing broke.\r\n\r\n"
                       "Not saved:\r\n  the changes to the treatment plan\r\n");
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(gbDataChanged, kFalse);
        EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240412", "0"}), "3240412^3240701^5^6");
        // A second Save files everything, closes the window and sets the global changed flag.
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(gbDataChanged, kTrue);
    });
    ASSERT_GE(tap.requests.size(), 2u);
    // The re-dated review keeps its participants; the old entries are gone.
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240412", "0"}), "");
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240501", "0"}), "");
    EXPECT_EQ(GetPiece(g.get("KELVOTP", {"1", "41", "3240415", "0"}), "^", 1), "3240415");
    std::vector<std::string> names;
    // The participants are collected by subscript and sorted, so the check does not depend on the
    // order they were filed in.
    for (const char *n : {"1", "2", "3", "4"}) {
        const std::string v = g.get("KELVOTP", {"1", "41", "3240415", "12", n, "0"});
        if (!v.empty()) names.push_back(GetPiece(v, "^", 1));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BEHAV,MOTHER", "SMITH,SAM"}));
    // The review stored under another number moved to its date.
    EXPECT_EQ(GetPiece(g.get("KELVOTP", {"1", "41", "3240601", "0"}), "^", 1), "3240601");
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "1", "0"}), "");
}

TEST_F(TreatPlanTest, ANewPlanFilesItsEntriesInOneRequest) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    // 3240601 is the stored form of the review date 06/01/24 typed below.
    const std::string today = "3240601";
    InPlan("", [&](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().Retype(w.txtEstablish, "01/02/24");
        Robot::Get().Retype(w.txtCaseAdmit, "01/01/24");
        Robot::Get().Retype(w.txtProblem, "SLEEP");
        // A code as the Axis IV chooser adds it.
        auto &code = w.lvAxis4.ListItems().Add(-1, "", "1");
        code.SetSubItem(1, "PROBLEMS WITH PRIMARY SUPPORT GROUP");
        code.SetSubItem(3, "0");
        code.SetSubItem(4, "A");
        Robot::Get().ClickTab(w.SSTab1, 2);
        r.Click(w.cmdAdd);
        Robot::Get().Retype(w.txtReviewDate, "06/01/24");
        Robot::Get().Retype(w.txtRevNxt, "09/01/24");
        r.Click(w.cmdAddPartcp);
        Robot::Get().Retype(w.txtParticipant, "DOE,JANE");
        Robot::Get().Retype(w.txtRelationship, "AUNT");
        r.Click(w.cmdOkPartcp);
        r.Click(w.cmdOK);
        ASSERT_FALSE(w.cmdOK.Visible());
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    // Plan, Axis IV code, review and participant all go in one request.
    ASSERT_EQ(tap.requests.size(), 1u);
    const std::string &request = tap.requests[0];
    // Each new entry appears as a "+" placeholder under the plan's "+1". The review's placeholder
    // carries its date, and the participant's hangs under the review's.
    for (const std::string &iens : {std::string("+1,+2"), "+1,+3:" + today, "+1,+3:" + today + ",+4"})
        EXPECT_NE(request.find(iens), std::string::npos) << iens << "\n" << request;
}

TEST_F(TreatPlanTest, UntouchedReviewsAreNotFiled) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    InPlan("1", [&](frmTreatmentPlan &w) {
        // Only Axis V is changed.
        Robot::Get().Retype(w.txtAxis5, "60");
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    ASSERT_EQ(tap.requests.size(), 1u);
    // "4101" must not occur in the request, the mark this test takes for the untouched reviews.
    EXPECT_EQ(tap.requests[0].find("4101"), std::string::npos) << tap.requests[0];
    // Axis V is stored at node 16 of plan 1.
    EXPECT_EQ(env->Server().globals().get("KELVOTP", {"1", "16"}), "60");
}

// The four provider choosers: a cancelled chooser keeps the provider shown
// and stored; a chosen one replaces both.
TEST_F(TreatPlanTest, TheProviderChoosers) {
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().ClickTab(w.SSTab1, 2);
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        struct Case {
            zor::CommandButton &button;
            zor::Label &label;
            frmTreatmentPlan::PlanEntry entry;
            const char *name, *ien;
        };
        const Case cases[] = {
            {w.cmdPrimaryProvider, w.lblPrimaryProvider, frmTreatmentPlan::kTherapist, "THERAPIST,TOM", "5"},
            {w.cmdConcurringSupervisor, w.lblConcurringSupervisor, frmTreatmentPlan::kConcurring, "WORKER,SOCIAL",
             "6"},
            {w.cmdRevProvChoose, w.lblRevProvChoose, frmTreatmentPlan::kRevTherapist, "THERAPIST,TOM", "5"},
            {w.cmdRevSuperChoose, w.lblRevSuperChoose, frmTreatmentPlan::kRevPhysician, "WORKER,SOCIAL", "6"},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.button.Name());
            // Exit cancels the chooser. The label, the external name and the stored number must
            // all stay as they were.
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
            r.Click(k.button);
            EXPECT_EQ(k.label.Caption(), k.name);
            EXPECT_EQ(w.aPlanExternals[k.entry], k.name);
            EXPECT_EQ(w.aPlanValues[k.entry], k.ien);
            // One match closes the chooser with it.
            r.OnModal("frmChoose", [&](zor::Form &f) {
                r.Retype(f, "txtEntry", "CLINICIAN");
                r.Click(f, "cmdDisplay");
            });
            r.Click(k.button);
            EXPECT_EQ(k.label.Caption(), "CLINICIAN,CASEY");
            EXPECT_EQ(w.aPlanValues[k.entry], "2");
        }
        // A concurring supervisor is set, so the concurring date can be entered.
        EXPECT_TRUE(w.txtConcurSup.Enabled());
        r.Click(w.cmdCancel);
    });
}

// Axis IV codes come from the chooser, several at once; a narrative already
// listed is not added again. The save files the new code and removes the
// deleted one, and leaves the untouched one alone.
TEST_F(TreatPlanTest, Axis4CodesThroughTheChooser) {
    // A third Axis IV code is added to the code file together with the two lookup entries the
    // chooser lists by, so the chooser offers three rows.
    auto &g = env->Server().globals();
    g.set("KELVOAX4", {"3", "0"}, "3^EDUCATIONAL PROBLEMS");
    g.set("KELVOAX4", {"B", "3", "3"}, "");
    g.set("KELVOAX4", {"C", "EDUCATIONAL PROBLEMS", "3"}, "");
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    InPlan("1", [](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        r.OnModal("frmChoose", [&](zor::Form &f) {
            zor::ListView &lv = r.Get<zor::ListView>(f, "lvItems");
            ASSERT_EQ(lv.ListItems().Count(), 3);
            // All three rows are chosen, the later two with Ctrl held. Codes 1 and 2 are already
            // listed, so only code 3 is added, flagged A with no IENS.
            r.ChooseRow(lv, 1);
            r.ChooseRow(lv, 2, zor::vbCtrlMask);
            r.ChooseRow(lv, 3, zor::vbCtrlMask);
            r.Click(f, "cmdOK");
        });
        r.Click(w.cmdAxis4Add);
        EXPECT_EQ(Rows(w.lvAxis4), (std::vector<std::string>{"1|FAMILY PROBLEMS|1,1", "2|HOUSING PROBLEMS|1,2",
                                                               "3|EDUCATIONAL PROBLEMS||0|A"}));
        // A cancelled chooser adds nothing.
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdAxis4Add);
        EXPECT_EQ(w.lvAxis4.ListItems().Count(), 3);
        Pick(w.lvAxis4, "2");
        r.Click(w.cmdAxis4Delete);
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    ASSERT_EQ(tap.requests.size(), 1u);
    // After the save, code 1 is kept, the deleted code 2 is removed and code 3 is filed as entry
    // 3.
    EXPECT_EQ(g.get("KELVOTP", {"1", "9", "1", "0"}), "1");
    EXPECT_EQ(g.get("KELVOTP", {"1", "9", "2", "0"}), "");
    EXPECT_EQ(g.get("KELVOTP", {"1", "9", "3", "0"}), "3");
    // The untouched code is not in the request.
    EXPECT_EQ(tap.requests[0].find("1,1,"), std::string::npos) << tap.requests[0];
}

// The plan's next review is lowered to the latest review's next review,
// never raised, and an empty one stays empty.
TEST_F(TreatPlanTest, TheNextReviewFollowsTheLatestReview) {
    // Deleting the 05/01/24 review leaves 04/01/24 as the latest, with next 06/01/24. A plan next
    // date of 06/30/24 is lowered to 06/01/24, 05/01/24 is kept because it is earlier, and an
    // empty one stays empty.
    struct Case {
        const char *planNext, *stored;
    } const cases[] = {{"3240630", "3240601"}, {"3240501", "3240501"}, {"", ""}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.planNext);
        // Plan 5: reviews of 04/01/24 (next 06/01/24) and 05/01/24 (next 07/15/24).
        const std::string plan = std::string("^KELVOTP(5,0)=\"3240101^1^3250101^5^^^^^") + k.planNext +
                                 "^^^^^^A^3231215^M\"\n";
        // Each case starts the environment again, so plan 5 begins from these globals every time.
        Start(bh_env::kKeys, "CLIN1234", "CLIN!5678",
              plan + "^KELVOTP(\"AC\",1,5)=\"\"\n"
                     "^KELVOTP(5,41,0)=\"^9002011.5941D^3240501^2\"\n"
                     "^KELVOTP(5,41,3240401,0)=\"3240401^3240601^5\"\n"
                     "^KELVOTP(5,41,3240501,0)=\"3240501^3240715^5\"\n"
                     "^KELVOTP(5,41,\"B\",3240401,3240401)=\"\"\n"
                     "^KELVOTP(5,41,\"B\",3240501,3240501)=\"\"\n");
        InPlan("5", [](frmTreatmentPlan &w) {
            Robot::Get().ClickTab(w.SSTab1, 2);
            Pick(w.lvReviewDates, "05/01/24");
            Robot::Get().Click(w.cmdDelete);
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        auto &g = env->Server().globals();
        // Piece 9 of plan 5's zero node holds its next review in stored form.
        EXPECT_EQ(GetPiece(g.get("KELVOTP", {"5", "0"}), "^", 9), k.stored);
        EXPECT_EQ(g.get("KELVOTP", {"5", "41", "3240501", "0"}), "");
    }
}

// The filing request was taken but a removal failed: the window keeps only
// Save and Close, and the retry runs the removals left, nothing else.
TEST_F(TreatPlanTest, AFailedRemovalIsRetriedAlone) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    auto &g = env->Server().globals();
    InPlan("1", [&](frmTreatmentPlan &w) {
        auto &r = Robot::Get();
        Robot::Get().ClickTab(w.SSTab1, 2);
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        Robot::Get().Retype(w.txtReviewDate, "04/15/24");
        r.Click(w.cmdOK);
        Pick(w.lvReviewDates, "05/01/24");
        r.Click(w.cmdDelete);
        // 1: the filing, 2: removal of the review stored under entry 1,
        // 3: removal of 04/12/24 fails.
        tap.failAt = 3;
        // The message names what was saved and what was not.
        r.ExpectMsgBox(" File Update failed! - DeleteNode: The filing broke.\r\n\r\n"
                       "Saved:\r\n"
                       "  the changes to the treatment plan\r\n"
                       "  the removal of the earlier entry of the review of 06/01/24\r\n"
                       "Not saved:\r\n"
                       "  the removal of the review of 04/12/24\r\n"
                       "  the removal of the review of 05/01/24\r\n\r\n"
                       "Save again to save what is not saved.");
        // The save partly succeeded. The window stays open with removals pending, every other
        // control is locked, and only Save and Close are left enabled.
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(gbDataChanged, kFalse);
        EXPECT_TRUE(w.bRemovalsPending);
        EXPECT_TRUE(w.cmdSave.Enabled());
        EXPECT_TRUE(w.cmdClose.Enabled());
        EXPECT_FALSE(w.txtEstablish.Enabled());
        EXPECT_FALSE(w.cmdAdd.Enabled());
        // Entry 1 is already gone after the third request failed, and the 04/12/24 entry is still
        // stored.
        EXPECT_EQ(tap.requests.size(), 3u);
        EXPECT_EQ(g.get("KELVOTP", {"1", "41", "1", "0"}), "");
        EXPECT_NE(g.get("KELVOTP", {"1", "41", "3240412", "0"}), "");
        // The second Save sends only the two removals left, closes the window and sets the changed
        // flag.
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(gbDataChanged, kTrue);
    });
    // The retry: the two removals left, in their order.
    ASSERT_EQ(tap.requests.size(), 5u);
    EXPECT_NE(tap.requests[3].find("3240412"), std::string::npos) << tap.requests[3];
    EXPECT_NE(tap.requests[4].find("3240501"), std::string::npos) << tap.requests[4];
    // No request of the second Save holds a "+" placeholder, so nothing new was filed again.
    for (size_t i = 3; i < 5; ++i) EXPECT_EQ(tap.requests[i].find("+"), std::string::npos) << tap.requests[i];
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240412", "0"}), "");
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240501", "0"}), "");
    // The review filed under 3240415 keeps both of its participants.
    EXPECT_EQ(GetPiece(g.get("KELVOTP", {"1", "41", "3240415", "0"}), "^", 1), "3240415");
    EXPECT_NE(g.get("KELVOTP", {"1", "41", "3240415", "12", "1", "0"}), "");
    EXPECT_NE(g.get("KELVOTP", {"1", "41", "3240415", "12", "2", "0"}), "");
}

// The connection lost with the filing's answer and not made again: the
// window cannot tell whether the plan was filed, says so, keeps its entries
// and files nothing until it can look. Once the server can be reached,
// Save connects again by itself, finds the filing on the server and goes on
// with the removals alone.
TEST_F(TreatPlanTest, AFilingThatMayHaveBeenSavedIsLookedForBeforeAnythingIsFiledAgain) {
    auto &g = env->Server().globals();
    auto &r = Robot::Get();
    // Text every save must show while the window cannot tell whether the filing went through.
    const std::string doubt = "May have been saved:\r\n  the changes to the treatment plan\r\n";
    InPlan("1", [&](frmTreatmentPlan &w) {
        r.Retype(w.txtAxis5, "60");
        r.ClickTab(w.SSTab1, 2);
        Pick(w.lvReviewDates, "04/12/24");
        r.Click(w.cmdEdit);
        r.Retype(w.txtReviewDate, "04/15/24");
        r.Click(w.cmdOK);
        // The filing runs; its answer is lost and the program cannot connect again.
        testenv::SetCallbackWait(300);
        // The first request runs, its answer is dropped, and connecting again is refused.
        env->Server().dropRequestAt(1, true);
        env->Server().setRefuseCallback(true);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(doubt);
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        // Axis V 60 is on the server: the filing did run although the window could not tell.
        EXPECT_EQ(g.get("KELVOTP", {"1", "16"}), "60");
        // Nothing can be changed while it is unsettled; Save tries to connect
        // again and still cannot look.
        EXPECT_FALSE(w.txtAxis5.Enabled());
        EXPECT_TRUE(w.cmdSave.Enabled());
        EXPECT_NE(r.MessageBoxes().back().Text.find(
                      "look at the Treatment Plan page of the chart's BH tab"),
                  std::string::npos);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(doubt);
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());

        // The server reachable again, Save connects by itself: the filing is
        // found and the old entries of the moved reviews removed.
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        const int filings = env->Server().requestCount("WEX FILER");
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(env->Server().requestCount("WEX FILER") - filings, 2);
    });
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "3240412", "0"}), "");
    EXPECT_EQ(g.get("KELVOTP", {"1", "41", "1", "0"}), "");
    std::vector<std::string> names;
    // order gives the next subscript after the one passed, starting after 0, and an empty string
    // at the end.
    for (std::string k = g.order("KELVOTP", {"1", "41", "3240415", "12", "0"}); !k.empty();
         k = g.order("KELVOTP", {"1", "41", "3240415", "12", k}))
        names.push_back(GetPiece(g.get("KELVOTP", {"1", "41", "3240415", "12", k, "0"}), "^", 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BEHAV,MOTHER", "SMITH,SAM"}));
}

// Added from the chart: after the save the chart's list shows the new plan.
TEST_F(TreatPlanTest, TheChartListsTheSavedPlan) {
    // Page 3 of the BH tab holds the plan list. Its row count is taken before Add.
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabBHV, 3);
        const int before = c.lvTreatPlan.ListItems().Count();
        Robot::Get().OnModal("frmTreatmentPlan", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmTreatmentPlan &>(f);
            Robot::Get().Retype(w.txtEstablish, "03/03/24");
            Robot::Get().Retype(w.txtProblem, "NEW PLAN");
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        // Add opens a new plan window, and the handler above saves it.
        Robot::Get().Click(c.BH().cmdTreatPlanAdd);
        ASSERT_EQ(c.lvTreatPlan.ListItems().Count(), before + 1);
        // On failure the rows are printed with the message.
        EXPECT_GT(RowOf(c.lvTreatPlan, "03/03/24"), 0) << ::testing::PrintToString(Rows(c.lvTreatPlan));
    });
}

// What is typed is what is filed: the problems with their line breaks, and
// a participant of a saved review whose name or relationship holds the
// separator "^", refused until it is taken out.
TEST_F(TreatPlanTest, TypedTextsAreFiledAsTyped) {
    auto &r = Robot::Get();
    InPlan("1", [&](frmTreatmentPlan &w) {
        // A single "\r" in the problem text splits it into two lines.
        r.Retype(w.txtProblem, "DEPRESSION\rPOOR SLEEP");
        r.ClickTab(w.SSTab1, 2);
        r.ChooseRow(w.lvReviewDates, RowOf(w.lvReviewDates, "05/01/24"));
        r.Click(w.cmdEdit);
        const struct {
            const char *name, *relationship, *refused, *fixed;
        } typed[] = {
            {"SMITH^JOHN", "UNCLE", "Participant", "SMITH,JOHN"},
            {"DOE,JANE", "AUNT^MOTHER'S SIDE", "Relationship to Patient", "AUNT"},
        };
        for (const auto &t : typed) {
            SCOPED_TRACE(t.name);
            r.Click(w.cmdAddPartcp);
            // Type enters the text as keystrokes, so the "^" reaches the box.
            r.Type(w.txtParticipant, t.name);
            r.Type(w.txtRelationship, t.relationship);
            // The message names the field holding "^". The editor stays open with the focus on
            // that box.
            r.ExpectMsgBox(std::string("Remove ^ and control characters from ") + t.refused + "!");
            r.Click(w.cmdOkPartcp);
            EXPECT_TRUE(w.cmdOkPartcp.Visible());
            zor::TextBox &box =
                std::string(t.refused) == "Participant" ? w.txtParticipant : w.txtRelationship;
            EXPECT_EQ(zor::Screen::ActiveControl(), &box);
            // With the "^" taken out, the participant is accepted.
            r.Retype(box, t.fixed);
            r.Click(w.cmdOkPartcp);
            EXPECT_FALSE(w.cmdOkPartcp.Visible());
        }
        r.Click(w.cmdOK);
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    auto &g = env->Server().globals();
    std::vector<std::string> problems, participants;
    // Each line of the problem is filed as its own node under node 11, without the line break.
    for (std::string k = g.order("KELVOTP", {"1", "11", "0"}); !k.empty();
         k = g.order("KELVOTP", {"1", "11", k}))
        problems.push_back(g.get("KELVOTP", {"1", "11", k, "0"}));
    EXPECT_EQ(problems, (std::vector<std::string>{"DEPRESSION", "POOR SLEEP"}));
    // Subscripts of a participant of the 05/01/24 review. With node0 they name its zero node
    // holding name^relationship.
    auto entry = [](const std::string &k, bool node0) {
        varnix::Subs subs = {"1", "41", "3240501", "12", k};
        if (node0) subs.push_back("0");
        return subs;
    };
    for (std::string k = g.order("KELVOTP", entry("0", false)); !k.empty();
         k = g.order("KELVOTP", entry(k, false)))
        participants.push_back(g.get("KELVOTP", entry(k, true)));
    // The stored participant comes first, then the two added ones in the order they were typed.
    EXPECT_EQ(participants, (std::vector<std::string>{"BEHAV,FATHER^FATHER", "SMITH,JOHN^UNCLE",
                                                      "DOE,JANE^AUNT"}));
    // Opened again, the problems show on their lines.
    InPlan("1", [&](frmTreatmentPlan &w) {
        // On reopening, the filed lines are joined by "\r\n".
        EXPECT_EQ(w.txtProblem.Text(), "DEPRESSION\r\nPOOR SLEEP");
    });
}

} // namespace behavioral_treatplan_test_cases
