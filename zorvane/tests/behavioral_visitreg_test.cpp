// The visit form opening against the stand-in: the pages and caption of
// each visit type, a new visit's defaults, the stored values of every kind
// of visit, visits with more entries than one batch brings, the patient of
// a visit opened from the all-patient list (ages, the sensitive-record
// check), the intake document, and what a record that cannot be read does.
#include "visitreg_env.h"

#include <chrono>
#include <iostream>

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmSensitivePatient.h"
#include "zorvane/startup/startup_globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_visitreg_test_cases {

using namespace zorvane;
using bh_env::ReadText;
using bh_env::Rows;
using zor::robot::Robot;

using visitreg_env::kToday;
using visitreg_env::VisitRegTest;

// Each row pairs a visit type code with the caption and the ordered tab pages that a new visit of
// that type must show. Every case opens with an empty record number, so every caption starts with
// "Add". "X" is not one of the named types: its caption has nothing between "Add" and "Visit",
// which leaves two spaces, and it gets the same four pages as a Brief visit.
TEST_F(VisitRegTest, EachVisitTypeShowsItsPagesAndCaption) {
    using P = frmVisitReg;
    const struct {
        const char *code;
        const char *caption;
        std::vector<int> pages;
    } cases[] = {
        {"R", "Behavioral Health - Add Regular Visit",
         {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageCDStaging, P::kPageWellness}},
        {"B", "Behavioral Health - Add Brief Visit", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity}},
        {"C", "Behavioral Health - Add Info/Contact Visit", {P::kPagePOV, P::kPageSOAP, P::kPageActivity}},
        {"N", "Behavioral Health - Add No show Visit", {P::kPagePOV, P::kPageSOAP, P::kPageActivity}},
        {"I", "Behavioral Health - Add Intake Visit",
         {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageCDStaging, P::kPageWellness,
          P::kPageIntake}},
        {"A", "Behavioral Health - Add Alcohol/Substance Abuse Visit",
         {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageCDStaging, P::kPageCDData,
          P::kPageWellness}},
        {"S", "Behavioral Health - Add SAN (New) Visit",
         {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageSanNew}},
        {"U", "Behavioral Health - Add SAN (Followup) Visit",
         {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity, P::kPageSanFollowUp}},
        {"X", "Behavioral Health - Add  Visit", {P::kPagePOV, P::kPageSOAP, P::kPageRxNotes, P::kPageActivity}},
    };
    // SCOPED_TRACE tags every failure inside the loop with the type code, so a failing row can be
    // told apart from the others.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The assertions run inside the callback, while the form is open, and not after Open has
        // returned.
        Open(c.code, "", [&](frmVisitReg &w) {
            EXPECT_EQ(w.Caption(), c.caption);
            EXPECT_EQ(VisiblePages(w), c.pages);
            // Whatever pages follow, the POV page must be the selected tab when the form opens.
            EXPECT_EQ(w.SSTab1.Tab(), P::kPagePOV);
            // Only the types with a staging tab open a staging record.
            int16_t staging = 0;
            // get_IsFileOpen reports through an int16_t out-parameter, where nonzero means open.
            // It starts at 0 so that a call that writes nothing reads as closed.
            w.oStagingFile->get_IsFileOpen(staging);
            const std::string code = c.code;
            // Only I, R and A expect an open staging record. Every other code, including the
            // unknown "X", must leave it closed.
            EXPECT_EQ(staging != 0, code == "I" || code == "R" || code == "A");
        });
    }
    // A stored visit keeps its own type whatever the type chooser left.
    Open("B", "107", [](frmVisitReg &w) {
        // Record 107 is stored as a SAN follow-up. Although the chooser passed "B", both the
        // caption and sVisitTypeCode follow the record, and the caption switches from "Add" to
        // "Edit" because a record number was given.
        EXPECT_EQ(w.Caption(), "Behavioral Health - Edit SAN (Followup) Visit");
        EXPECT_EQ(w.sVisitTypeCode, "U");
    });
}

// A new Regular visit is filled from the session: the date 12/13/26, arrival 1200, one person
// served, the signed-on user as primary provider, and the division's location.
TEST_F(VisitRegTest, ANewVisitOpensWithItsDefaults) {
    Open("R", "", [](frmVisitReg &w) {
        EXPECT_EQ(w.txtEncounterDate.Text(), "12/13/26");
        // The picker stores a serial date. Formatting it back as mm/dd/yy must give the same day
        // as the text box, so the two controls agree.
        EXPECT_EQ(rt::Format(rt::DateTime::FromSerial(w.dtpEncounterDate.Value()), "mm/dd/yy"), "12/13/26");
        EXPECT_EQ(w.txtArrivalTime.Text(), "1200");
        EXPECT_EQ(w.txtNbrServed.Text(), "1");
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
        EXPECT_EQ(w.sPrimaryProviderIEN, "2");
        // The provider number is set, but the entry number stays empty because no provider entry
        // has been filed for an unsaved visit.
        EXPECT_EQ(w.sPrimaryProviderEntryIEN, "");
        EXPECT_EQ(w.lblLocation.Caption(), "NORTHSIDE CLINIC");
        EXPECT_EQ(w.sLocationIEN, "1");
        // The labels filled by the choosers all start blank. l->Name() in the failure message says
        // which label was wrong.
        for (zor::Label *l : {&w.lblClinic, &w.lblCommunityOfService, &w.lblTypeOfContact, &w.lblActivity})
            EXPECT_EQ(l->Caption(), "") << l->Name();
        EXPECT_EQ(w.cmbProgram.ListIndex(), -1);
        // A count above zero with no selection shows that the list is filled but nothing is chosen
        // for a new visit.
        EXPECT_GT(w.cmbProgram.ListCount(), 0); // the codes came with the field's definition
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 0);
        EXPECT_EQ(w.lvSecondaryProviders.ListItems().Count(), 0);
        // All five row counters must start at zero, and they are checked together as one sum.
        EXPECT_EQ(w.nPOVRows + w.nCPTRows + w.nSecProviderRows + w.nAxis4Rows + w.nDrugRows, 0);
        EXPECT_EQ(w.lblName.Caption(), "VISIT,REGINA");
        // The "Difference Reason" controls keep their state; the placement name waits for a disposition.
        EXPECT_TRUE(w.cmdDifferenceReason.Enabled());
        EXPECT_FALSE(w.txtPlaceDispName.Enabled());
        // No date after today.
        const double today = rt::DateValue(rt::Date()).Serial();
        // For each picker, MaxDate is today, and asking for tomorrow must leave a value no later
        // than today. A future date never reaches the control.
        for (zor::DatePicker *p : {&w.dtpEncounterDate, &w.dtpSanNewExam, &w.dtpSanNewComplaintFiled}) {
            EXPECT_EQ(p->MaxDate(), today) << p->Name();
            p->SetValue(today + 1);
            EXPECT_LE(p->Value(), today) << p->Name();
        }
        // The visit record set waits in add state for the save; the sub-files are open for it.
        for (auto *f : {&w.oProviderFile, &w.oPOVFile, &w.oCPTFile}) {
            int16_t open = 0;
            (*f)->get_IsFileOpen(open);
            EXPECT_TRUE(open);
        }
    });
}

// Start signs on again as a user whose account yields no provider, so the primary provider stays
// blank. The other defaults, such as the arrival time, are still filled.
TEST_F(VisitRegTest, AUserWithoutAProviderEntryGetsNoPrimaryProvider) {
    Start("THER1234", "THER!5678");
    Open("B", "", [](frmVisitReg &w) {
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "");
        EXPECT_EQ(w.sPrimaryProviderIEN, "");
        EXPECT_EQ(w.txtArrivalTime.Text(), "1200");
    });
}

TEST_F(VisitRegTest, ARegularVisitShowsEveryStoredValue) {
    // The chooser passes "B", but record 101 is a Regular visit, and the caption follows the
    // record.
    Open("B", "101", [](frmVisitReg &w) {
        EXPECT_EQ(w.Caption(), "Behavioral Health - Edit Regular Visit");
        EXPECT_EQ(w.txtEncounterDate.Text(), "11/05/24");
        EXPECT_EQ(w.txtArrivalTime.Text(), "1430");
        EXPECT_EQ(w.cmbProgram.Text(), "MENTAL HEALTH");
        EXPECT_EQ(w.sProgramCode, "M");
        EXPECT_NE(w.cmbAppt.ListIndex(), -1);
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "PROVIDER,ONE");
        EXPECT_EQ(w.sPrimaryProviderEntryIEN, "1");
        // Exactly one secondary provider row is listed. Its stored caret-delimited row sits at
        // index 1 of aSecProviderRows and ends in a piece holding a single space.
        EXPECT_EQ(Rows(w.lvSecondaryProviders), std::vector<std::string>{"1|2|PROVIDER,TWO"});
        EXPECT_EQ(w.aSecProviderRows.at(1), "2^32^PROVIDER,TWO^ ");
        // The stored lines of a multi-line field come back joined with CRLF, which is the line
        // break the text boxes expect.
        EXPECT_EQ(w.txtAxis3.Text(), "HYPERTENSION\r\nTYPE 2 DIABETES");
        EXPECT_EQ(w.txtSOAP.Text(), "S: Sleeping four hours a night.\r\nO: Flat affect, good eye contact.\r\n"
                                    "A: Depressive episode, moderate.\r\nP: Weekly therapy; review in 4 weeks.");
        EXPECT_EQ(w.txtRxNotes.Text(), "Sertraline 50 mg daily\r\nReview dose in 4 weeks");
        EXPECT_EQ(w.txtComment.Text(), "Next appointment in one week");
        EXPECT_EQ(w.txtChiefComplaint.Text(), "Low mood and poor sleep");
        EXPECT_EQ(w.txtAxis5.Text(), "65");
        // Axis IV: the codes with their narratives, by the multiple's entries.
        EXPECT_EQ(Rows(w.lvAxis4), (std::vector<std::string>{"1|101,1|1|PROBLEMS WITH PRIMARY SUPPORT GROUP",
                                                               "2|101,2|3|ECONOMIC PROBLEMS"}));
        EXPECT_EQ(w.nAxis4Rows, 2);
        EXPECT_EQ(Rows(w.lvCpt), (std::vector<std::string>{"1|1|90801|PSY DX INTERVIEW", "2|2|90806|PSYTX OFF 45-50 MIN"}));
        EXPECT_EQ(w.txtActivityTime.Text(), "45");
        EXPECT_EQ(w.txtNbrServed.Text(), "1");
        EXPECT_EQ(w.txtVisitFlag.Text(), "ABC");
        EXPECT_EQ(w.chkInterpreter.Value(), 1);
        EXPECT_EQ(w.lblActivity.Caption(), "INDIVIDUAL THERAPY");
        EXPECT_EQ(w.lblPlaceDisp.Caption(), "GROUP HOME");
        // A placement disposition is on the record, so the placement name box is enabled; on a new
        // visit it stays disabled.
        EXPECT_TRUE(w.txtPlaceDispName.Enabled());
        EXPECT_EQ(w.txtPlaceDispName.Text(), "SUNRISE HOME");
        // Staging: the placements differ, so a reason may be given.
        EXPECT_EQ(w.lblRcmdPlacement.Caption(), "INTENSIVE OUTPATIENT");
        EXPECT_EQ(w.lblActualPlacement.Caption(), "OUTPATIENT");
        // Recommended and actual placements differ here, so the difference-reason button and its
        // label are enabled.
        EXPECT_TRUE(w.cmdDifferenceReason.Enabled());
        EXPECT_TRUE(w.lblDifferenceReasn.Enabled());
        EXPECT_EQ(w.txtDaysUsedAlcohol.Text(), "12");
        EXPECT_EQ(Rows(w.lvDrugs), (std::vector<std::string>{"1|1,1|ALCOHOL", "2|1,2|MARIJUANA"}));
        EXPECT_EQ(w.nDrugRows, 2);
        // The wellness entries come with the record.
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 2);
        EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 2);
        EXPECT_EQ(w.sAlcResult, "P");
        EXPECT_EQ(w.txtAlcComment.Text(), "AUDIT-C score 5");
        // The OK button of the domestic-violence panel stays hidden when a stored visit is shown.
        EXPECT_FALSE(w.cmdDVOK.Visible());
    });
}

// Each stored visit is opened with the chooser's "R", yet the caption names the stored type.
// Arrival times keep four digits, so midnight reads "0000".
TEST_F(VisitRegTest, TimesAndPlacementsOfTheOtherKinds) {
    const struct {
        const char *visit, *time, *caption;
    } cases[] = {{"102", "0905", "Behavioral Health - Edit Brief Visit"},
                 {"103", "0000", "Behavioral Health - Edit Info/Contact Visit"},
                 {"104", "1000", "Behavioral Health - Edit No show Visit"},
                 {"105", "1000", "Behavioral Health - Edit Alcohol/Substance Abuse Visit"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.visit);
        Open("R", c.visit, [&](frmVisitReg &w) {
            EXPECT_EQ(w.txtArrivalTime.Text(), c.time);
            EXPECT_EQ(w.Caption(), c.caption);
        });
    }
    // Equal placements: no reason asked, its label empty.
    Open("R", "105", [](frmVisitReg &w) {
        EXPECT_EQ(w.lblRcmdPlacement.Caption(), w.lblActualPlacement.Caption());
        EXPECT_FALSE(w.cmdDifferenceReason.Enabled());
        EXPECT_FALSE(w.lblDifferenceReason.Enabled());
        EXPECT_EQ(w.lblDifferenceReason.Caption(), "");
        EXPECT_NE(w.cmbASATypeOfContact.ListIndex(), -1);
        EXPECT_NE(w.cmbTypeOfComponent.ListIndex(), -1);
        EXPECT_EQ(w.txtDaysInResTreatment.Text(), "14");
        EXPECT_EQ(w.txtDaysInAftercare.Text(), "30");
        EXPECT_FALSE(w.lblASAComponent.Caption().empty());
    });
    // A visit of type R without a staging record opens with empty staging.
    Open("R", "108", [](frmVisitReg &w) {
        EXPECT_EQ(w.lblActualPlacement.Caption(), "");
        EXPECT_EQ(w.lvDrugs.ListItems().Count(), 0);
    });
}

// Visit 106 is a SAN (New) visit. Its date text and the picker's serial must agree, and because it
// is not a staging type the staging file stays closed.
TEST_F(VisitRegTest, TheSanPagesShowTheirValues) {
    Open("R", "106", [](frmVisitReg &w) {
        EXPECT_EQ(w.txtSanNewParents.Text(), "ANNA AND BEN VISIT");
        EXPECT_EQ(w.txtSanNewProblemsId.Text(), "Withdrawn at school\r\nSleeps poorly");
        EXPECT_EQ(w.txtSanNewOfficerName.Text(), "OFFICER REED, TRIBAL POLICE");
        EXPECT_EQ(w.txtSanNewExam.Text(), "12/09/24");
        EXPECT_EQ(w.txtSanNewComplaintFiled.Text(), "12/10/24");
        EXPECT_EQ(rt::Format(rt::DateTime::FromSerial(w.dtpSanNewExam.Value()), "mm/dd/yy"), "12/09/24");
        EXPECT_EQ(w.chkSanNewPoliceContacted.Value(), 1);
        EXPECT_NE(w.cmbSanNewRiskReocurrence.ListIndex(), -1);
        int16_t staging = 0;
        w.oStagingFile->get_IsFileOpen(staging);
        EXPECT_FALSE(staging);
    });
    // Visit 107, the SAN follow-up, fills its own page's text boxes and both combo selections.
    Open("R", "107", [](frmVisitReg &w) {
        EXPECT_EQ(w.txtSanFuReasonForReview.Text(), "Thirty-day review");
        EXPECT_EQ(w.txtSanFuTPChanges.Text(), "Review again in 60 days");
        EXPECT_NE(w.cmbSanFuOutcome.ListIndex(), -1);
        EXPECT_NE(w.cmbSanFuRiskForReoccurrence.ListIndex(), -1);
    });
}

// Patient 2's visit 201 has 14 problems, 11 secondary providers and 3 CPT entries. Checking the
// 14th and 11th rows proves that the last entries are read, and the primary provider is found by
// its entry number 21 among the provider entries.
TEST_F(VisitRegTest, EveryProblemAndProviderIsListedAndThePrimaryFound) {
    Patient("2", "VISIT,MANY");
    Open("R", "201", [](frmVisitReg &w) {
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 14);
        EXPECT_EQ(w.nPOVRows, 14);
        EXPECT_EQ(w.lvAxis1.ListItems()(14).SubItem(frmVisitReg::kColCode), "305.1");
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "PRIMARY,PAULA");
        EXPECT_EQ(w.sPrimaryProviderEntryIEN, "21");
        EXPECT_EQ(w.lvSecondaryProviders.ListItems().Count(), 11);
        EXPECT_EQ(w.nSecProviderRows, 11);
        EXPECT_EQ(w.lvSecondaryProviders.ListItems()(11).SubItem(frmVisitReg::kProvColName), "LAST,LARRY");
        EXPECT_EQ(w.nCPTRows, 3);
    });
}

// The reads for visit 10 also pass entries that belong to visits 101 to 108. Only the entry that
// points at visit 10 may be listed, and visit 101's staging must not appear.
TEST_F(VisitRegTest, AVisitKeepsOnlyItsOwnEntries) {
    // Visit 10's walk meets the entries of visits 101 to 108 too.
    Open("R", "10", [](frmVisitReg &w) {
        EXPECT_EQ(Rows(w.lvAxis1), std::vector<std::string>{"1|10|309.81"});
        EXPECT_EQ(w.lblPrimaryProvider.Caption(), "LAST,LARRY");
        EXPECT_EQ(w.lvSecondaryProviders.ListItems().Count(), 0);
        EXPECT_EQ(w.lvCpt.ListItems().Count(), 0);
        // Visit 101's staging is not this visit's.
        EXPECT_EQ(w.lblActualPlacement.Caption(), "");
        EXPECT_EQ(w.lvDrugs.ListItems().Count(), 0);
    });
}

// This fixture opens a visit as the all-patient list does. There is no current patient, chart mode
// is off and the type code is empty, so the form has to take the patient and the type from the
// record itself.
class AllPatientVisitTest : public VisitRegTest {
protected:
    void OpenFromList(const std::string &visit, const std::function<void(frmVisitReg &)> &inside) {
        // The current patient is cleared and chart mode turned off before Open, so nothing is left
        // over from earlier setup or an earlier case.
        ClearCurrentPatient();
        gbChartMode = kFalse;
        Open("", visit, inside);
    }
};

// The patient globals are all filled from record 101's patient, even though no patient was chosen
// beforehand.
TEST_F(AllPatientVisitTest, ThePatientComesFromTheRecord) {
    OpenFromList("101", [](frmVisitReg &w) {
        EXPECT_EQ(gsPatientIEN, "1");
        EXPECT_EQ(w.lblName.Caption(), "VISIT,REGINA");
        EXPECT_EQ(gsPatientSSN, "900100001");
        // The patient has two chart numbers, and the one at the user's division wins.
        EXPECT_EQ(gsPatientChartNo, "1001"); // at the user's division, not 2001
        EXPECT_EQ(gsPatientDOB, "03/12/1980");
        EXPECT_EQ(gsPatientSex, "F");
        // Years, as the server counts them.
        EXPECT_GE(rt::Val(gsPatientAge), 46);
        EXPECT_EQ(gsPatientAge.find_first_of("MD"), std::string::npos);
        // Patient 1 has no ward, so the ward global ends up empty rather than keeping an older
        // value.
        EXPECT_EQ(gsPatientWard, "");
    });
}

// Ages under two years come as months (M) or days (D). For example, patient 4 is made born 3261201
// and seen on 12/21/26. Taking 1700 from the year gives 326 for 2026, so 3261201 is 12/01/26, and
// the age is 20 days, "20D". The other cases give 47M and 1M.
TEST_F(AllPatientVisitTest, YoungPatientsAgesInMonthsAndDays) {
    // Patient 4 born on the first of the month, seen on the 21st.
    const std::string bornThisMonth = "^DPT(4,0)=\"INFANT,IVY^F^3261201\"\n";
    const struct {
        const char *today, *visit, *age;
        std::string globals;
    } cases[] = {{kToday, "501", "47M", ""}, {"12/21/26 10:00", "401", "20D", bornThisMonth},
                 {kToday, "401", "1M", ""}, {"12/01/26 09:00", "801", "1M", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.visit) + " on " + c.today);
        // Every case signs on again with its own date and its own extra globals, so the patient 4
        // override reaches only the second case.
        Start("CLIN1234", "CLIN!5678", c.today, c.globals);
        OpenFromList(c.visit, [&](frmVisitReg &w) {
            EXPECT_EQ(gsPatientAge, c.age);
            // The age label may hold more text than the age, so the test only requires that it
            // contains the expected value.
            EXPECT_EQ(w.lblAge.Caption().find(c.age) != std::string::npos, true) << w.lblAge.Caption();
        });
    }
}

// Patient 3 is sensitive. Cancelling the warning must close the form without logging, and
// accepting it must log exactly one access.
TEST_F(AllPatientVisitTest, ASensitivePatientIsWarnedAndTheAccessLogged) {
    // The lambda counts the access entries under DGSL(3,50,...) by walking the next subscript
    // until order returns an empty string.
    auto accesses = [this] {
        int n = 0;
        auto &g = env->Server().globals();
        for (std::string e = g.order("DGSL", {"3", "50", "0"}); !e.empty(); e = g.order("DGSL", {"3", "50", e})) ++n;
        return n;
    };
    // Refused: the window closes without showing the record. (An inpatient
    // is warned with OK alone: the refusal needs an outpatient.)
    Start("CLIN1234", "CLIN!5678", kToday, "^DPT(3,.1)=\"\"\n");
    Robot::Get().OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    ClearCurrentPatient();
    gbChartMode = kFalse;
    gbEditMode = kTrue;
    gsBHRecordIEN = "301";
    // An unscripted showing of the visit form would fail the test.
    PatientOpeners().VisitReg();
    EXPECT_FALSE(Robot::Get().IsLoaded("frmVisitReg"));
    EXPECT_EQ(accesses(), 0);

    // Accepted: the access is logged and the record shows.
    Start("CLIN1234", "CLIN!5678");
    Robot::Get().OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdOK"); });
    OpenFromList("301", [](frmVisitReg &w) {
        EXPECT_EQ(w.lblName.Caption(), "SECRET,SAM");
        EXPECT_EQ(gsPatientWard, "3 WEST");
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 1);
    });
    EXPECT_EQ(accesses(), 1);
}

// When opened from the chart, the chosen chart number stays as set. The visit record set gets no
// SSN field definition, so nothing about the patient is read from the record.
TEST_F(VisitRegTest, FromTheChartNoPatientIsTakenFromTheRecord) {
    Patient("1", "VISIT,REGINA");
    gsPatientChartNo = "CHART-AS-CHOSEN";
    Open("R", "101", [](frmVisitReg &w) {
        EXPECT_EQ(gsPatientChartNo, "CHART-AS-CHOSEN");
        std::string def;
        w.oVisitFile->get_FieldDef("SSN", def);
        EXPECT_EQ(def, "");
    });
}

// A new Intake visit shows patient 6's existing intake document. A stored intake visit, opened
// with the chooser's "R", shows the same text.
TEST_F(VisitRegTest, AnIntakeVisitShowsThePatientsOneDocument) {
    Patient("6", "INTAKE,IRIS");
    Open("I", "", [](frmVisitReg &w) {
        EXPECT_EQ(w.txtIntake.Text(), "Referred by her physician for low mood.\r\n"
                                      "Lives with her sister; works part time.\r\nNo prior treatment.");
    });
    Open("R", "601", [](frmVisitReg &w) {
        EXPECT_EQ(w.Caption(), "Behavioral Health - Edit Intake Visit");
        EXPECT_NE(w.txtIntake.Text().find("No prior treatment."), std::string::npos);
    });
}

// Patient 7 has no intake document yet. The first Intake visit creates one, and the next visit
// edits it instead of adding another.
TEST_F(VisitRegTest, TheFirstIntakeVisitMakesTheDocumentOnce) {
    Patient("7", "INTAKE,NOEL");
    auto &g = env->Server().globals();
    Open("I", "", [](frmVisitReg &w) {
        EXPECT_EQ(w.txtIntake.Text(), "");
        // The set waits to create the document numbered as the patient.
        w.oIntakeFile->Update();
        std::string error;
        w.oIntakeFile->get_LastError(error);
        EXPECT_EQ(error, "");
    });
    // In the new zero node, piece 1 is the patient number 7 and piece 6 is the creation date
    // 3261213. That is 12/13/26, the session's date.
    EXPECT_EQ(GetPiece(g.get("KELVOINT", {"7", "0"}), "^", 1), "7");
    EXPECT_EQ(GetPiece(g.get("KELVOINT", {"7", "0"}), "^", 6), "3261213");
    // The next Intake visit edits that document.
    Open("I", "", [](frmVisitReg &w) {
        int16_t open = 0;
        w.oIntakeFile->get_IsFileOpen(open);
        EXPECT_TRUE(open);
        // The second visit finds the document and reads back its creation date, so no second
        // document is made.
        EXPECT_EQ(FieldValue(*w.oIntakeFile, "sDateCreated"), "3261213");
    });
}

TEST_F(VisitRegTest, AVisitThatCannotBeReadClosesTheWindow) {
    // Any list read of the KELVO RECORD file through WEX GENLIST now fails.
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("KELVO RECORD"));
    // The expected error box is registered before the opener runs. An error box that was not
    // scripted would fail the test.
    Robot::Get().ExpectMsgBox("KELVO RECORD is not open!");
    gbEditMode = kTrue;
    gsBHRecordIEN = "101";
    // An unscripted showing of the visit form would fail the test.
    PatientOpeners().VisitReg();
    EXPECT_FALSE(Robot::Get().IsLoaded("frmVisitReg"));
    // The failure text stays in gsLastError after the box is dismissed.
    EXPECT_EQ(gsLastError, "KELVO RECORD is not open!");
}

// The record read fails here too, but a new visit still opens. The type code stays empty, so the
// caption has nothing between "Add" and "Visit", and the defaults are filled as usual.
TEST_F(VisitRegTest, ANewVisitWhoseRecordCannotBeOpenedKeepsItsDefaults) {
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("KELVO RECORD"));
    Robot::Get().ExpectMsgBox("KELVO RECORD is not open!");
    Open("R", "", [](frmVisitReg &w) {
        EXPECT_EQ(w.sVisitTypeCode, "");
        EXPECT_EQ(w.Caption(), "Behavioral Health - Add  Visit");
        EXPECT_EQ(w.txtArrivalTime.Text(), "1200");
        EXPECT_EQ(w.txtNbrServed.Text(), "1");
    });
}

TEST_F(VisitRegTest, StagingAndIntakeThatCannotBeOpened) {
    for (const char *file : {"BH CD STAGING TOOL", "KELVO INTAKE"}) {
        SCOPED_TRACE(file);
        // Each pass signs on and sets patient 6 again before registering its own failing file.
        Start("CLIN1234", "CLIN!5678");
        Patient("6", "INTAKE,IRIS");
        env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList(file));
        Robot::Get().ExpectMsgBox(std::string(file) + " is not open!");
        Open("I", "", [&](frmVisitReg &w) {
            EXPECT_EQ(gsLastError, std::string(file) + " is not open!");
            EXPECT_EQ(w.txtIntake.Text(), "");
            int16_t intake = 0;
            w.oIntakeFile->get_IsFileOpen(intake);
            // Whichever file fails, staging or intake, the intake set is left closed and the
            // intake text empty.
            EXPECT_EQ(intake != 0, false);
        });
    }
}

TEST_F(VisitRegTest, TheRecordSetsAreReleasedAtUnload) {
    testenv::ProcedureTap tap;
    // The tap records every WEX DESTRUCTOR request. Its handler builds a record-set context from
    // the session's globals, dictionary and sign-on values and passes the request text on, so each
    // release still takes effect.
    tap.Tap(env->Server(), "WEX DESTRUCTOR",
            [](varnix::Session &s, const varnix::Request &r) {
                varnix::RecordSetContext ctx(s.globals(), s.dictionary());
                ctx.signedOn = s.signedOn;
                ctx.duz = s.duz;
                ctx.duz2 = s.duz2;
                return varnix::RecordSetRequest(ctx, r.text);
            },
            {});
    Patient("6", "INTAKE,IRIS");
    gbEditMode = kTrue;
    gsBHRecordIEN = "601";
    // While the form is showing, no release has been requested yet. Answering No to the save
    // prompt closes it without saving, and only then are the sets released.
    Robot::Get().OnModal("frmVisitReg", [&](zor::Form &f) {
        EXPECT_TRUE(tap.Requests("WEX DESTRUCTOR").empty());
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
        Robot::Get().CloseWindow(f);
    });
    PatientOpeners().VisitReg();
    // The visit, staging, intake and the three sub-files were open.
    EXPECT_EQ(tap.Requests("WEX DESTRUCTOR").size(), 6u);
}

// Not a timed test: run by name to measure opening a visit with fourteen
// problems and twelve providers from the all-patient list, for a patient
// with five years of Polvan visits (one a week, each with a health factor).
TEST_F(AllPatientVisitTest, DISABLED_BenchmarkOpeningAVisitWithALongHistory) {
    std::string globals;
    int n = 0;
    // 260 weekly visits make five years of history.
    for (int week = 0; week < 260; ++week) {
        const std::string date =
            rt::Format(*rt::DateAdd("d", 7 * week, *rt::CDate("01/03/22")), "yyyymmdd");
        // The internal date is the year less 1700 followed by mmdd, plus a ".1" time. For example,
        // 20220103 becomes 322, then 3220103.1.
        const std::string internal = std::to_string(std::stoi(date.substr(0, 4)) - 1700) + date.substr(4) + ".1";
        // Visit numbers run from 1001 to 1260, and each health factor entry reuses its visit's
        // number.
        const std::string v = std::to_string(1000 + ++n);
        globals += "^KEMRAVSIT(" + v + ",0)=\"" + internal + "^^^^2^1^A\"\n";
        globals += "^KEMRAVSIT(\"B\"," + internal + "," + v + ")=\"\"\n";
        globals += "^KEMRAVSIT(\"C\",2," + v + ")=\"\"\n";
        globals += "^KEMRAVHF(" + v + ",0)=\"2^2^" + v + "^M^31\"\n";
        globals += "^KEMRAVHF(\"AD\"," + v + "," + v + ")=\"\"\n";
        globals += "^KEMRAVHF(\"C\",2," + v + ")=\"\"\n";
    }
    Start("CLIN1234", "CLIN!5678", kToday, globals);
    // The data view range covers all five years, so every generated visit is inside it.
    gsDataViewStart = "01/01/22";
    gsDataViewEnd = "12/31/26";
    const auto start = std::chrono::steady_clock::now();
    OpenFromList("201", [&](frmVisitReg &w) {
        // The time runs from before OpenFromList to the callback, so it covers the opening and
        // loading of the form.
        const double opened =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 14);
        std::cout << "opening the visit: " << opened << " ms; Polvan wellness rows: "
                  << w.lvPolvanWellNess.ListItems().Count() << "\n";
    });
}

} // namespace behavioral_visitreg_test_cases
