// The visit form's entry checks and moving through it, against the stand-in
// with the visit fixture: each check's message, page and focus; pending
// editors holding the user back; Ctrl+T over both tab sets; pages turning
// as the focus leaves a page; Tab in multi-line boxes, Enter moving on; the
// date pickers over their boxes; and the closing question.
#include "visitreg_env.h"

#include "platform/forms/environment.h"

#include <algorithm>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_visitreg_nav_test_cases {

using namespace zorvane;
using zor::robot::Robot;

using P = frmVisitReg;

// A suite of its own: gtest keeps one fixture class per suite name.
class VisitNavTest : public visitreg_env::VisitRegTest {};

std::string LastMessage() {
    const auto &boxes = Robot::Get().MessageBoxes();
    return boxes.empty() ? "" : boxes.back().Text;
}

std::string Focused(frmVisitReg &w) { return w.ActiveControl() ? w.ActiveControl()->Name() : "(none)"; }

// Visit 101 (Regular) with every field the save checks filled in and valid:
// the boxes typed as a user types them.
void MakeValid(frmVisitReg &w) {
    w.sPrimaryProviderName = "CLINICIAN,CASEY";
    w.sTypeOfContactName = "OUTPATIENT";
    w.sClinicName = "MENTAL HEALTH";
    w.sClinicIEN = "1";
    const std::pair<zor::TextBox *, const char *> boxes[] = {
        {&w.txtEncounterDate, "11/05/24"}, {&w.txtArrivalTime, "1430"}, {&w.txtActivityTime, "45"},
        {&w.txtNbrServed, "1"},            {&w.txtVisitFlag, ""},       {&w.txtAxis5, "65"}};
    for (const auto &[box, text] : boxes)
        if (box->Text() != text) bh_env::Enter(*box, text);
}

// The focus in the comment on the "CC/SOAP" page, as a user leaves it.
void StartInTheComment(frmVisitReg &w) {
    bh_env::ShowPageOf(w.txtComment);
    Robot::Get().Focus(w.txtComment);
}

TEST_F(VisitNavTest, EachCheckShowsOneMessageOnItsPageWithTheFocusOnItsField) {
    const struct Case {
        const char *what;
        std::function<void(frmVisitReg &)> change;
        const char *message; // "" passes
        int page;
        const char *focus;
    } cases[] = {
        {"valid", [](frmVisitReg &) {}, "", 0, ""},
        {"arrival 930", [](frmVisitReg &w) { bh_env::Enter(w.txtArrivalTime, "930"); }, "", 0, ""},
        {"arrival 13:00", [](frmVisitReg &w) { bh_env::Enter(w.txtArrivalTime, "13:00"); },
         "Arrival Time hours cannot be greater than 12!", P::kPagePOV, "txtArrivalTime"},
        {"arrival 2400", [](frmVisitReg &w) { bh_env::Enter(w.txtArrivalTime, "2400"); },
         "Arrival Time hours must be less than 24!", P::kPagePOV, "txtArrivalTime"},
        {"arrival 12345", [](frmVisitReg &w) { bh_env::Enter(w.txtArrivalTime, "12345"); },
         "Invalid value entered for Arrival Time!", P::kPagePOV, "txtArrivalTime"},
        {"activity time empty", [](frmVisitReg &w) { bh_env::Enter(w.txtActivityTime, ""); },
         "Enter a number for Activity Time!", P::kPageActivity, "txtActivityTime"},
        {"activity time 1.5", [](frmVisitReg &w) { bh_env::Enter(w.txtActivityTime, "1.5"); },
         "Enter a whole number for Activity Time, no decimal!", P::kPageActivity, "txtActivityTime"},
        {"activity time 0", [](frmVisitReg &w) { bh_env::Enter(w.txtActivityTime, "0"); },
         "Enter a number for Time, greater than zero!", P::kPageActivity, "txtActivityTime"},
        {"served 0", [](frmVisitReg &w) { bh_env::Enter(w.txtNbrServed, "0"); }, "", 0, ""},
        {"served -1", [](frmVisitReg &w) { bh_env::Enter(w.txtNbrServed, "-1"); }, "Nbr Served cannot be less than 0!",
         P::kPageActivity, "txtNbrServed"},
        {"flag 999", [](frmVisitReg &w) { bh_env::Enter(w.txtVisitFlag, "999"); }, "", 0, ""},
        // The box takes three digits: the fourth is never typed.
        {"flag 1000", [](frmVisitReg &w) { bh_env::Enter(w.txtVisitFlag, "1000"); }, "", 0, ""},
        {"flag -1", [](frmVisitReg &w) { bh_env::Enter(w.txtVisitFlag, "-1"); }, "Visit Flag cannot be less than 0!",
         P::kPageActivity, "txtVisitFlag"},
        {"flag letters", [](frmVisitReg &w) { bh_env::Enter(w.txtVisitFlag, "ABC"); }, "Enter a number for Visit Flag!",
         P::kPageActivity, "txtVisitFlag"},
        {"axis 5 0", [](frmVisitReg &w) { bh_env::Enter(w.txtAxis5, "0"); }, "", 0, ""},
        {"axis 5 100", [](frmVisitReg &w) { bh_env::Enter(w.txtAxis5, "100"); }, "", 0, ""},
        {"axis 5 101", [](frmVisitReg &w) { bh_env::Enter(w.txtAxis5, "101"); },
         "Axis V:  Global Assessment of Functioning (GAF) Scale cannot be greater than 100!", P::kPagePOV,
         "txtAxis5"},
        {"axis 5 empty", [](frmVisitReg &w) { bh_env::Enter(w.txtAxis5, ""); }, "", 0, ""},
        {"no clinic", [](frmVisitReg &w) { w.sClinicName.clear(); }, "No value entered for required field Clinic!",
         P::kPagePOV, "cmdClinic"},
        {"inpatient without a clinic",
         [](frmVisitReg &w) {
             w.sTypeOfContactName = "INPATIENT";
             w.sClinicName.clear();
         },
         "", 0, ""},
        {"encounter date empty", [](frmVisitReg &w) { bh_env::Enter(w.txtEncounterDate, ""); },
         "No value entered for required field Encounter Date!", P::kPagePOV, "txtEncounterDate"},
        {"encounter date tomorrow", [](frmVisitReg &w) { bh_env::Enter(w.txtEncounterDate, "12/14/26"); },
         "Encounter Date cannot be later than Today!", P::kPagePOV, "txtEncounterDate"},
        {"encounter date no date", [](frmVisitReg &w) { bh_env::Enter(w.txtEncounterDate, "13/45/26"); },
         "Enter a date for Encounter Date!", P::kPagePOV, "txtEncounterDate"},
        // Last: the problems do not come back.
        {"no primary provider and no POV",
         [](frmVisitReg &w) {
             w.sPrimaryProviderName.clear();
             bh_env::ShowPageOf(w.lvAxis1);
             while (w.lvAxis1.ListItems().Count() > 0) {
                 Robot::Get().ChooseRow(w.lvAxis1, 1);
                 Robot::Get().Click(w.cmdAxis1Delete);
             }
         },
         "No value entered for required field Primary Provider!", P::kPagePOV, "cmdPrimaryProvider"},
    };
    Open("R", "101", [&](frmVisitReg &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            MakeValid(w);
            c.change(w);
            // Start elsewhere, so that the page and focus come from the check.
            StartInTheComment(w);
            const size_t before = Robot::Get().MessageBoxes().size();
            if (*c.message) Robot::Get().ExpectMsgBox(c.message);
            EXPECT_EQ(w.ValidateVisit(), !*c.message);
            EXPECT_EQ(Robot::Get().MessageBoxes().size(), before + (*c.message ? 1 : 0));
            if (!*c.message) continue;
            EXPECT_EQ(LastMessage(), c.message);
            EXPECT_EQ(Robot::Get().MessageBoxes().back().Caption, "Error");
            EXPECT_EQ(w.SSTab1.Tab(), c.page);
            EXPECT_EQ(Focused(w), c.focus);
        }
        // A Regular visit has no SAN page to type its dates on.
        EXPECT_FALSE(w.SSTab1.TabVisible(P::kPageSanNew));
    });
}

TEST_F(VisitNavTest, TheChecksWriteTheFormsTheSaveFiles) {
    const struct {
        const char *typed, *hhmm;
    } times[] = {{"930", "0930"}, {"9", "0900"}, {"1", "1300"}, {"1300", "1300"},
                 {"10A", "1000"}, {"3P", "1500"}, {"12", "1200"}, {"0000", "0000"}};
    Open("R", "101", [&](frmVisitReg &w) {
        for (const auto &t : times) {
            SCOPED_TRACE(t.typed);
            MakeValid(w);
            bh_env::Enter(w.txtArrivalTime, t.typed);
            ASSERT_TRUE(w.ValidateVisit());
            EXPECT_EQ(w.sArrivalTime, t.hhmm);
        }
        EXPECT_EQ(w.sDateOfEncounter, "3241105");
        // An inpatient visit's clinic is released; its name stays.
        MakeValid(w);
        w.sTypeOfContactName = "INPATIENT";
        ASSERT_NE(w.lblClinic.Caption(), "");
        ASSERT_TRUE(w.ValidateVisit());
        EXPECT_EQ(w.sClinicIEN, "");
        EXPECT_EQ(w.lblClinic.Caption(), "");
        EXPECT_EQ(w.sClinicName, "MENTAL HEALTH");
        // A failing check leaves the value it would have written.
        MakeValid(w);
        w.sArrivalTime = "1111";
        bh_env::Enter(w.txtArrivalTime, "2400");
        Robot::Get().ExpectMsgBox("must be less than 24");
        EXPECT_FALSE(w.ValidateVisit());
        EXPECT_EQ(w.sArrivalTime, "1111");
    });
}

TEST_F(VisitNavTest, TheSanDatesAreCheckedOnASanVisit) {
    Open("S", "106", [&](frmVisitReg &w) {
        EXPECT_EQ(w.sVisitTypeCode, "S");
        ASSERT_GT(w.lvAxis1.ListItems().Count(), 0);
        w.sActivityText = "SCREENING";
        w.sProgramCode = "S";
        w.sLocationName = "NORTHSIDE CLINIC";
        w.sCommunityName = "NORTHSIDE";
        MakeValid(w);
        // The police were contacted: both dates can be typed.
        EXPECT_EQ(w.chkSanNewPoliceContacted.Value(), 1);
        bh_env::Enter(w.txtSanNewExam, "");
        bh_env::Enter(w.txtSanNewComplaintFiled, "");
        ASSERT_TRUE(w.ValidateVisit()); // both empty pass
        EXPECT_EQ(w.sSanExamDate, "");
        EXPECT_EQ(w.sSanComplaintDate, "");
        bh_env::Enter(w.txtSanNewExam, "12/14/26");
        Robot::Get().ExpectMsgBox("Date of Examination cannot be later than Today!");
        EXPECT_FALSE(w.ValidateVisit());
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageSanNew);
        EXPECT_EQ(Focused(w), "txtSanNewExam");
        bh_env::Enter(w.txtSanNewExam, "12/01/26");
        bh_env::Enter(w.txtSanNewComplaintFiled, "garbage");
        Robot::Get().ExpectMsgBox("Enter a date for Date Complaint Filed!");
        EXPECT_FALSE(w.ValidateVisit());
        EXPECT_EQ(Focused(w), "txtSanNewComplaintFiled");
        bh_env::Enter(w.txtSanNewComplaintFiled, "12/02/26");
        ASSERT_TRUE(w.ValidateVisit());
        EXPECT_EQ(w.sSanExamDate, "3261201");
        EXPECT_EQ(w.sSanComplaintDate, "3261202");
    });
}

TEST_F(VisitNavTest, TheStagingAndDataEditorsChecks) {
    Open("A", "105", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        const std::vector<zor::TextBox *> stages = {&w.edtStage1, &w.edtStage2, &w.edtStage3, &w.edtStage4,
                                                    &w.edtStage5, &w.edtStage6, &w.edtStage7};
        auto fill = [&] {
            // The stage box a check kept the focus in first: leaving it checks it.
            if (auto at = std::find(stages.begin(), stages.end(), w.ActiveControl()); at != stages.end())
                bh_env::Enter(**at, "3");
            for (zor::TextBox *b : {&w.txtDaysUsedAlcohol, &w.txtDaysUsedDrugs, &w.txtAlcoholDrugArrests,
                                    &w.txtDaysHospitalized})
                bh_env::Enter(*b, "2");
            for (zor::TextBox *b : stages)
                if (b->Text() != "3") bh_env::Enter(*b, "3");
            w.sTobaccoUseName = "NON-TOBACCO USER";
            w.sRcmdPlacementName = w.sActualPlacementName = "OUTPATIENT";
            w.EnableDifferenceReason(false);
        };
        ASSERT_GT(w.lvDrugs.ListItems().Count(), 0);
        const struct {
            const char *what;
            std::function<void()> change;
            const char *message;
            const char *focus;
        } cases[] = {
            {"valid", [] {}, "", ""},
            {"days empty", [&] { bh_env::Enter(w.txtDaysUsedDrugs, ""); },
             "No value entered for required field Days Used Drugs!", "txtDaysUsedDrugs"},
            {"arrests 1.5", [&] { bh_env::Enter(w.txtAlcoholDrugArrests, "1.5"); },
             "Enter a whole number for Alcohol/Drug-related Arrests, no decimal!", "txtAlcoholDrugArrests"},
            {"no tobacco use", [&] { w.sTobaccoUseName.clear(); },
             "No value entered for required field Tobacco Use!", "cmdTobaccoUse"},
            // Column by column: the social stage comes before the physical.
            {"stages empty",
             [&] {
                 bh_env::Enter(w.edtStage2, "");
                 bh_env::Enter(w.edtStage4, "");
             },
             "No value entered for required field Social Stage!", "edtStage4"},
            // A stage out of range is refused as the focus leaves its box.
            {"stage 7", [&] { bh_env::Enter(w.edtStage5, "7"); }, "Stage must be between 1 and 6", "edtStage5"},
            {"stage 0", [&] { bh_env::Enter(w.edtStage6, "0"); }, "Stage must be between 1 and 6", "edtStage6"},
            // The box takes no letter: it stays empty.
            {"stage letter", [&] { bh_env::Enter(w.edtStage3, "x"); }, "No value entered for required field",
             "edtStage3"},
            {"reason disabled, not required", [&] { w.sDiffReasonName.clear(); }, "", ""},
            {"placements differ without a reason",
             [&] {
                 w.sActualPlacementName = "RESIDENTIAL";
                 w.EnableDifferenceReason(true);
                 w.sDiffReasonName.clear();
             },
             "No value entered for required field Difference Reason!", "cmdDifferenceReason"},
            // Last: the drug types do not come back.
            {"no drug types, stages not tested",
             [&] {
                 bh_env::Enter(w.edtStage1, "");
                 while (w.lvDrugs.ListItems().Count() > 0) {
                     r.ChooseRow(w.lvDrugs, 1);
                     r.Click(w.cmdDrugsDelete);
                 }
             },
             "Nothing entered for Drug Type(s)!", "cmdDrugsAdd"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            fill();
            c.change();
            // The changes showed the editor's buttons: its OK runs the checks.
            ASSERT_TRUE(w.cmdOKCDStg.Visible());
            if (*c.message) r.ExpectMsgBox(c.message);
            r.Click(w.cmdOKCDStg);
            EXPECT_EQ(w.cmdOKCDStg.Visible(), bool(*c.message));
            if (!*c.message) continue;
            EXPECT_EQ(w.SSTab1.Tab(), P::kPageCDStaging);
            EXPECT_EQ(Focused(w), c.focus);
        }
        r.Click(w.cmdCancelCDStg);

        // The data editor: component, type of component, type of contact; the day counts are free.
        // Its Cancel empties the component and both lists.
        bh_env::Enter(w.txtDaysInAftercare, "");
        ASSERT_TRUE(w.cmdCancelCDData.Visible());
        r.Click(w.cmdCancelCDData);
        bh_env::Enter(w.txtDaysInAftercare, "1");
        r.ExpectMsgBox("No value entered for required field Component Code!");
        r.Click(w.cmdOKCDData);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageCDData);
        EXPECT_EQ(Focused(w), "cmdASAComponent");
        bh_env::ChooseNext("OUTPATIENT");
        r.Click(w.cmdASAComponent);
        EXPECT_EQ(w.lblASAComponent.Caption(), "OUTPATIENT");
        r.ExpectMsgBox("No value entered for required field Type of Component!");
        r.Click(w.cmdOKCDData);
        EXPECT_EQ(Focused(w), "cmbTypeOfComponent");
        r.Choose(w.cmbTypeOfComponent, 0);
        r.Choose(w.cmbASATypeOfContact, 0);
        r.Click(w.cmdOKCDData);
        EXPECT_FALSE(w.cmdOKCDData.Visible());
    });
}

TEST_F(VisitNavTest, APendingEditorHoldsTheUserBack) {
    Open("R", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        // The screening editor and the staging editor pending: staging first.
        w.cmdDVOK.SetVisible(true);
        w.cmdDVCancel.SetVisible(true);
        w.ShowStagingEditorButtons(true);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        ASSERT_EQ(w.SSTab1.Tab(), P::kPagePOV);
        r.ClickTab(w.SSTab1, P::kPageSOAP);
        ASSERT_FALSE(r.MessageBoxes().empty());
        EXPECT_EQ(r.MessageBoxes().back().Caption, "Error");
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageCDStaging);
        EXPECT_EQ(Focused(w), "cmdOKCDStg");
        EXPECT_TRUE(w.bEditorPending);
        // Ctrl+T is refused the same way.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.PressKey(*w.ActiveControl(), zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageCDStaging);
        EXPECT_EQ(Focused(w), "cmdOKCDStg");
        // The staging editor answered: the screening editor's turn.
        w.ShowStagingEditorButtons(false);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab1, P::kPageSOAP);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);
        EXPECT_EQ(w.SSTab2.Tab(), 2);
        EXPECT_EQ(Focused(w), "cmdDVOK");

        // A wellness review lets the pages change, but not the save.
        w.sReviewMode = "R";
        const size_t boxes = r.MessageBoxes().size();
        r.ClickTab(w.SSTab1, P::kPageSOAP);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageSOAP);
        EXPECT_EQ(Focused(w), "txtChiefComplaint");
        EXPECT_EQ(r.MessageBoxes().size(), boxes);
        EXPECT_FALSE(w.bEditorPending);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        EXPECT_TRUE(w.CheckPendingEdits(true));
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);

        // Nothing pending: nothing said.
        w.sReviewMode.clear();
        w.cmdDVOK.SetVisible(false);
        EXPECT_FALSE(w.CheckPendingEdits(true));
        EXPECT_FALSE(w.bEditorPending);
    });
}

TEST_F(VisitNavTest, CtrlTTurnsThePagesOfBothTabSets) {
    Open("I", "", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        auto ctrlT = [&](bool backward) {
            r.PressKey(*w.ActiveControl(), zor::vbKeyT, zor::vbCtrlMask | (backward ? zor::vbShiftMask : 0));
        };
        // Pages 0, 1, 2, 3, 4, 8 and 9 show; 3 is disabled here.
        w.SSTab1.SetTabEnabled(P::kPageActivity, false);
        std::vector<int> seen;
        for (int i = 0; i < 7; ++i) {
            ctrlT(false);
            seen.push_back(w.SSTab1.Tab());
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 8, 9, 0, 1}));
        ctrlT(true);
        ctrlT(true);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageIntake); // backward, wrapping
        EXPECT_EQ(Focused(w), "txtIntake");
        ctrlT(true);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);
        EXPECT_TRUE(w.bWellnessBuilt);
        EXPECT_EQ(w.SSTab2.Tab(), 0);

        // Once SSTab2 has had the focus, Ctrl+T turns its pages.
        w.SSTab2.SetTabVisible(1, false);
        r.Focus(w.SSTab2);
        EXPECT_EQ(w.oCurrentTab, &w.SSTab2);
        ctrlT(false);
        EXPECT_EQ(w.SSTab2.Tab(), 2);
        EXPECT_EQ(Focused(w), "cbAlcResult");
        ctrlT(false);
        EXPECT_EQ(w.SSTab2.Tab(), 0);
        ctrlT(true);
        EXPECT_EQ(w.SSTab2.Tab(), 2);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);
        // The key itself is never typed.
        r.Focus(w.txtAlcComment);
        ctrlT(false);
        EXPECT_EQ(w.txtAlcComment.Text(), "");
        EXPECT_TRUE(w.bModifierDown);
    });
}

TEST_F(VisitNavTest, PagesLoadOnceAndKeepTheChosenView) {
    Open("R", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        EXPECT_FALSE(w.bMedicationsLoaded);
        r.ClickTab(w.SSTab1, P::kPageRxNotes);
        EXPECT_TRUE(w.bMedicationsLoaded);
        EXPECT_EQ(Focused(w), "txtRxNotes");
        r.ClickTab(w.SSTab1, P::kPageWellness);
        EXPECT_TRUE(w.rbDispBH0.Value());
        EXPECT_EQ(Focused(w), "lvBHWellness");
        r.Click(w.rbDispBH1);
        r.ClickTab(w.SSTab1, P::kPagePOV);
        EXPECT_EQ(Focused(w), "cmdAxis1Add");
        r.ClickTab(w.SSTab1, P::kPageWellness);
        EXPECT_TRUE(w.rbDispBH1.Value()); // the user's view stays
        EXPECT_EQ(Focused(w), "lvPolvanWellNess");
    });
}

TEST_F(VisitNavTest, LeavingAPageTurnsToTheNextShownPage) {
    Open("R", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        // Tab from the last control of "POV" shows "CC/SOAP".
        r.Focus(w.txtAxis5);
        r.PressKey(w.txtAxis5, zor::vbKeyTab);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageSOAP);
        EXPECT_EQ(Focused(w), "txtChiefComplaint");
        // Shift+Tab from its first control goes back to "POV".
        r.PressKey(w.txtChiefComplaint, zor::vbKeyTab, zor::vbShiftMask);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPagePOV);
        EXPECT_EQ(Focused(w), "cmdAxis1Add");

        // The staging editor's Cancel leads on only after the editor was once confirmed.
        r.ClickTab(w.SSTab1, P::kPageCDStaging);
        // A number typed opens the editor; Tab leads on to its Cancel.
        r.Retype(w.txtDaysHospitalized, "2");
        EXPECT_TRUE(w.cmdCancelCDStg.Visible());
        r.TabTo(w.cmdCancelCDStg);
        r.PressKey(w.cmdCancelCDStg, zor::vbKeyTab);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageCDStaging);
        EXPECT_EQ(Focused(w), "cmdSave"); // the pages not shown are passed over
        w.ShowStagingEditorButtons(false);
        w.bCDStagingConfirmed = true;
        w.cmdCancelCDStg.SetVisible(true);
        r.TabTo(w.cmdCancelCDStg); // Shift+Tab from Save
        r.PressKey(w.cmdCancelCDStg, zor::vbKeyTab);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness); // "CD Data" to "SAN (F/U)" are hidden
        EXPECT_EQ(Focused(w), "lvBHWellness");

        // Leaving the arrival time shows "POV".
        r.Focus(w.txtArrivalTime);
        r.PressKey(w.txtArrivalTime, zor::vbKeyTab);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPagePOV);
    });
}

TEST_F(VisitNavTest, TabTypesATabInsideMultiLineBoxesAndEnterMovesOn) {
    Open("R", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageSOAP);
        r.Focus(w.txtSOAP);
        const std::string before = w.txtSOAP.Text();
        r.PressKey(w.txtSOAP, zor::vbKeyHome, zor::vbCtrlMask);
        r.PressKey(w.txtSOAP, zor::vbKeyTab);
        EXPECT_EQ(Focused(w), "txtSOAP");
        EXPECT_EQ(w.txtSOAP.Text(), "\t" + before);
        r.Focus(w.txtChiefComplaint);
        EXPECT_TRUE(w.txtComment.TabStop());
        r.PressKey(w.txtChiefComplaint, zor::vbKeyTab);
        EXPECT_EQ(Focused(w), "txtSOAP");
        r.Focus(w.txtPlaceDispName);
        r.PressKey(w.txtPlaceDispName, zor::vbKeyTab, zor::vbShiftMask);
        EXPECT_EQ(Focused(w), "cmdPlaceDisp");

        // Enter in the activity time moves on and types nothing.
        r.ClickTab(w.SSTab1, P::kPageActivity);
        r.Focus(w.txtActivityTime);
        r.PressKey(w.txtActivityTime, zor::vbKeyReturn);
        EXPECT_EQ(Focused(w), "txtNbrServed");
        EXPECT_EQ(w.txtActivityTime.Text(), "45");
        // Letters are typed; the checks refuse them at the save.
        r.Retype(w.txtVisitFlag, "AB");
        EXPECT_EQ(w.txtVisitFlag.Text(), "AB");
    });
}

TEST_F(VisitNavTest, ThePickersFillTheirBoxes) {
    Open("S", "106", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        // The box covers the picker's field: its calendar picks the day.
        r.PickDate(w.dtpEncounterDate, rt::CDate("12/01/26")->Serial());
        EXPECT_EQ(w.txtEncounterDate.Text(), "12/01/26");
        // Leaving a picker hands the focus to its box.
        EXPECT_EQ(Focused(w), "dtpEncounterDate");
        r.PressKey(w, zor::vbKeyTab);
        EXPECT_EQ(Focused(w), "txtEncounterDate");
        r.ClickTab(w.SSTab1, P::kPageSanNew);
        r.PickDate(w.dtpSanNewExam, rt::CDate("11/30/26")->Serial());
        EXPECT_EQ(w.txtSanNewExam.Text(), "11/30/26");
        // A box that cannot take the focus keeps it where it went.
        w.txtSanNewComplaintFiled.SetEnabled(false);
        r.Focus(w.dtpSanNewComplaintFiled);
        r.Focus(w.txtSanNewComments);
        EXPECT_EQ(Focused(w), "txtSanNewComments");
    });
}

TEST_F(VisitNavTest, ClosingAsksBeforeAnythingIsLost) {
    auto &r = Robot::Get();
    // Cancel keeps the window and its entries; Esc and the close box ask alike.
    Open("R", "101", [&](frmVisitReg &w) {
        bh_env::Enter(w.txtSOAP, "kept");
        r.ExpectMsgBox("Save Data before closing?", zor::vbCancel);
        r.PressKey(*w.ActiveControl(), zor::vbKeyEscape);
        EXPECT_TRUE(w.IsLoaded());
        const auto &box = r.MessageBoxes().back();
        EXPECT_EQ(box.Caption, "Save Dialog");
        EXPECT_EQ(box.Buttons, zor::vbYesNoCancel);
        r.ExpectMsgBox("Save Data before closing?", zor::vbCancel);
        r.CloseWindow(w);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtSOAP.Text(), "kept");
        // No closes without saving.
        r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
        r.Click(w.cmdClose);
        EXPECT_FALSE(w.IsLoaded());
    });
    // After a save the window closes without the question.
    Open("R", "101", [&](frmVisitReg &w) {
        gbDataChanged = kTrue;
        Robot::Get().CloseWindow(w);
        EXPECT_FALSE(w.IsLoaded());
    });
}

TEST_F(VisitNavTest, SaveShowsOneFaultAPress) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        MakeValid(w);
        bh_env::Enter(w.txtNbrServed, "-1");
        bh_env::Enter(w.txtVisitFlag, "ABC");
        bh_env::Enter(w.txtAxis5, "101");
        const struct {
            const char *message, *focus;
            std::function<void()> fix;
        } faults[] = {
            {"Nbr Served cannot be less than 0!", "txtNbrServed", [&] { bh_env::Enter(w.txtNbrServed, "1"); }},
            {"Enter a number for Visit Flag!", "txtVisitFlag", [&] { bh_env::Enter(w.txtVisitFlag, ""); }},
            {"Axis V:  Global Assessment of Functioning (GAF) Scale cannot be greater than 100!", "txtAxis5",
             [&] { bh_env::Enter(w.txtAxis5, "65"); }},
        };
        for (const auto &f : faults) {
            SCOPED_TRACE(f.message);
            const size_t before = r.MessageBoxes().size();
            r.ExpectMsgBox(f.message);
            r.Click(w.cmdSave);
            EXPECT_EQ(r.MessageBoxes().size(), before + 1);
            EXPECT_TRUE(w.IsLoaded());
            EXPECT_EQ(Focused(w), f.focus);
            f.fix();
        }
    });
}

TEST_F(VisitNavTest, YesClosesOnlyAfterTheSaveSucceeded) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        MakeValid(w);
        bh_env::Enter(w.txtSOAP, "kept");
        bh_env::Enter(w.txtAxis5, "101");
        // A failed check: the window stays with the entries, the focus on the field.
        r.ExpectMsgBox("Save Data before closing?", zor::vbYes);
        r.ExpectMsgBox("Axis V:  Global Assessment of Functioning (GAF) Scale cannot be greater than 100!");
        r.Click(w.cmdClose);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtSOAP.Text(), "kept");
        EXPECT_EQ(Focused(w), "txtAxis5");
        // Put right: Yes saves and closes.
        bh_env::Enter(w.txtAxis5, "65");
        r.ExpectMsgBox("Save Data before closing?", zor::vbYes);
        r.Click(w.cmdClose);
        EXPECT_FALSE(w.IsLoaded());
    });
    Open("R", "101", [&](frmVisitReg &w) {
        EXPECT_EQ(w.txtSOAP.Text(), "kept");
        EXPECT_EQ(w.txtAxis5.Text(), "65");
        r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
        r.Click(w.cmdClose);
    });
}

} // namespace behavioral_visitreg_nav_test_cases
