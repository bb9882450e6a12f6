// The chart's "BH" tab end to end: loading, its failures, the handlers and
// the deletions against the stand-in.
#include "chart_bh_env.h"
#include "sweep_env.h"

#include "zorvane/chart/visitdetails.h"
#include "zorvane/common/callserver.h"

#include "varnix/store/globals.h"

#include <chrono>
#include <cstdio>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_bh_test_cases {

using namespace zorvane;
using namespace bh_env;

// Two visits of 01/10/25: the one at 08:30 and the one without a time.
const std::vector<std::string> kVisits = {"01/10/25", "01/10/25", "11/02/24", "03/15/24"};

// Drives the chart's BH tab end to end: each test sets shared globals such as gsPatientIEN and
// gbEditMode, may override server procedures or window openers, opens the chart through InChart,
// then checks its lists, labels, gsLastError and the message boxes the Robot expected. Failures
// are injected either by replacing the WEX GENLIST procedure with FailingList for one file, or by
// having the server drop a numbered request and go away. Because the globals are shared with the
// chart, each one is set before InChart opens it. Texts gathers the main text of each row in list
// order, walking the items by their 1-based index.
std::vector<std::string> Texts(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out.push_back(list.ListItems()(i).Text());
    return out;
}

// Row texts and the first sub-item of each row.
std::vector<std::string> Heads(zor::ListView &list) {
    std::vector<std::string> out;
    for (const std::string &row : Rows(list)) {
        // Cuts each row just before its second '|', keeping the date and the first sub-item:
        // "01/05/25|C-12|...|IDEATION" gives "01/05/25|C-12". With fewer than two '|', find
        // returns npos and substr keeps the whole row.
        const size_t second = row.find('|', row.find('|') + 1);
        out.push_back(row.substr(0, second));
    }
    return out;
}

TEST_F(BHTest, LoadsTheWholeTabNewestFirst) {
    bool disabledWhileLoading = false;
    // Each GENLIST call records whether the current chart is disabled at that moment, then answers
    // through FailingList with an empty name. A true flag afterwards, together with Enabled()
    // after loading, shows that the chart is disabled only while it loads.
    env->Server().registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &r) {
        if (frmChart *c = frmChart::Current(); c && !c->Enabled()) disabledWhileLoading = true;
        return FailingList("")(s, r);
    });
    InChart([&](frmChart &c) {
        EXPECT_TRUE(disabledWhileLoading);
        EXPECT_TRUE(c.Enabled());
        // Patient 1 has a record, so loading leaves no error and turns edit mode on, unlike the
        // patients in the next test.
        EXPECT_EQ(gsLastError, "");
        EXPECT_TRUE(gbEditMode);
        // Loading leaves tabBHV on page 1, the page whose visit buttons the handler test presses
        // without switching pages; pages 2, 3 and 4 hold cases, plans and suicide forms, and page
        // 0 holds the patient-info Edit button.
        EXPECT_EQ(c.tabBHV.Tab(), 1);
        EXPECT_EQ(c.lblProviderMH.Caption(), "THERAPIST,TOM");
        EXPECT_EQ(c.lblProviderSS.Caption(), "WORKER,SOCIAL");
        EXPECT_EQ(c.lblProviderCD.Caption(), "THERAPIST,TOM");
        EXPECT_EQ(c.lblProviderOthr1.Caption(), "WORKER,SOCIAL");
        EXPECT_EQ(c.lblProviderOthr2.Caption(), "THERAPIST,TOM");
        EXPECT_EQ(c.lblPatientFlag.Caption(), "12");
        EXPECT_EQ(c.lblPatientFlagNarr.Caption(), "Watch closely after discharge");
        // Patient 10's history is not patient 1's, though its number begins
        // with 1.
        EXPECT_EQ(Rows(c.lvPersonalHistory),
                  (std::vector<std::string>{"FAMILY HISTORY OF SUICIDE||1", "HISTORY OF ABUSE||2"}));
        EXPECT_EQ(c.lvPersonalHistory.ColumnHeaders().Count(), 5);

        EXPECT_EQ(Texts(c.lvVisit), kVisits);
        ASSERT_EQ(c.lvVisit.ColumnHeaders().Count(), 16);
        // Row 4 is the oldest visit. Sub-item 5 is its visit type, 8 its record number (11, used
        // by the edit and delete handlers), 9 its time digits (143), and 10 the Rx note, whose
        // lines are joined by CR LF.
        EXPECT_EQ(Rows(c.lvVisit)[3],
                  "03/15/24|MAJOR DEPRESSION|65|MH|INDIVIDUAL THERAPY|REGULAR|OUTPATIENT|THERAPIST,TOM|"
                  "11|143|Sertraline 50 mg\r\nReview in 4 weeks|DEPRESSION|ALCOHOL USE|NEGATIVE|"
                  "POSITIVE");
        // An unknown visit type shows nothing; the time digits are kept.
        std::vector<std::string> times;
        for (int i = 1; i <= 4; ++i)
            times.push_back(c.lvVisit.ListItems()(i).SubItem(5) + "/" +
                            c.lvVisit.ListItems()(i).SubItem(9));
        // Row 2 is the untimed 01/10/25 visit, so both of its cells are empty. Row 3's time digits
        // are a single "1", which EncounterTime reads as 10:00.
        EXPECT_EQ(times, (std::vector<std::string>{"REGULAR/083", "/", "BRIEF/1", "REGULAR/143"}));
        ASSERT_NE(c.lvVisit.SelectedItem(), nullptr);

        // Cases and plans are listed newest first. Their last column is the number the edit
        // handlers pass on: case row 1 gives "case edit 2", and plan row 2 gives "plan edit /1".
        EXPECT_EQ(Rows(c.lvCase), (std::vector<std::string>{
                                      "06/01/24|06/15/24|12/01/24|COMPLETED|S|WORKER,SOCIAL|2",
                                      "01/01/24|01/10/24|||M|THERAPIST,TOM|1"}));
        EXPECT_EQ(Rows(c.lvTreatPlan),
                  (std::vector<std::string>{"10/01/24|S|A||WORKER,SOCIAL||2",
                                            "02/01/24|M|A|DEPRESSION|THERAPIST,TOM|08/01/24|1"}));
        // Heads keeps only the date and form number; the kind of each form is in SubItem(3).
        EXPECT_EQ(Heads(c.lvSuicide),
                  (std::vector<std::string>{"01/05/25|C-12", "11/30/24|C-11", "03/02/24|C-10"}));
        EXPECT_EQ(c.lvSuicide.ListItems()(1).SubItem(3), "IDEATION");
        ASSERT_NE(c.lvSuicide.SelectedItem(), nullptr);
        // The five visit-detail rows are checked in full by VisitDetailsOneBlockOfRowsPerVisit.
        EXPECT_EQ(c.lvPolvanWellNess.ListItems().Count(), 5);
    });
}

TEST_F(BHTest, APatientWithoutARecordStillGetsTheLists) {
    // Patients 2 and 3 have no record. Loading must clear gbEditMode even though it is set
    // beforehand, blank every label, and still build each list's columns. Patient 2 has one visit
    // and patient 3 has none.
    for (const char *patient : {"2", "3"}) {
        SCOPED_TRACE(patient);
        gsPatientIEN = patient;
        gbEditMode = kTrue;
        InChart([&](frmChart &c) {
            EXPECT_FALSE(gbEditMode);
            for (zor::Label *l : {&c.lblProviderMH, &c.lblProviderSS, &c.lblProviderCD,
                                  &c.lblProviderOthr1, &c.lblProviderOthr2, &c.lblPatientFlag,
                                  &c.lblPatientFlagNarr})
                EXPECT_EQ(l->Caption(), "");
            EXPECT_EQ(c.lvPersonalHistory.ListItems().Count(), 0);
            EXPECT_EQ(c.lvPersonalHistory.ColumnHeaders().Count(), 5);
            EXPECT_EQ(c.lvVisit.ListItems().Count(), std::string(patient) == "2" ? 1 : 0);
            EXPECT_EQ(c.lvCase.ColumnHeaders().Count(), 7);
            EXPECT_EQ(c.lvTreatPlan.ColumnHeaders().Count(), 7);
            EXPECT_EQ(c.lvSuicide.ColumnHeaders().Count(), 5);
            EXPECT_EQ(gsLastError, "");
        });
    }
}

// The first failure stops the rest; its text stays in gsLastError and the
// chart is enabled again.
TEST_F(BHTest, TheFirstFailureStopsTheRest) {
    struct Case {
        const char *file;
        const char *message;
        // The visits, cases and plans fields are the row counts expected in those lists once the
        // named file fails.
        int visits, cases, plans, details;
    };
    // The counts follow the order in which the files are read. A failure up to KELVO RECORD leaves
    // every list empty, a failure at KELVO CASE DATES keeps the four visits, and each later
    // failure keeps one more list.
    const Case cases[] = {
        {"KELVO PATIENT DATA", "KELVO PATIENT DATA is not open!", 0, 0, 0, 0},
        {"KELVO PATIENT PERSONAL HX", "KELVO PATIENT PERSONAL HX is not open!", 0, 0, 0, 0},
        {"KELVO RECORD", "KELVO RECORD is not open!", 0, 0, 0, 0},
        {"KELVO CASE DATES", "KELVO CASE DATES is not open!", 4, 0, 0, 0},
        {"KELVO PATIENT TREATMENT PLANS", "KELVO PATIENT TREATMENT PLANS is not open!", 4, 2, 0, 0},
        {"VISIT", "VISIT is not open!", 4, 2, 2, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        // Each case signs in again with the clinician keys before WEX GENLIST is replaced for it.
        Start(kKeys, "CLIN1234", "CLIN!5678");
        env->Server().registerProcedure("WEX GENLIST", FailingList(k.file));
        // The box must appear; CheckAllUsed at the end of the case fails it if the box was never
        // shown.
        Robot::Get().ExpectMsgBox(k.message);
        InChart([&](frmChart &c) {
            EXPECT_EQ(gsLastError, k.message);
            EXPECT_TRUE(c.Enabled());
            EXPECT_EQ(c.lvVisit.ListItems().Count(), k.visits);
            EXPECT_EQ(c.lvCase.ListItems().Count(), k.cases);
            EXPECT_EQ(c.lvTreatPlan.ListItems().Count(), k.plans);
            EXPECT_EQ(c.lvSuicide.ListItems().Count(), 0);
        });
        Robot::Get().CheckAllUsed();
    }
    // Suicide forms that cannot be read say so, and are the last step.
    Start(kKeys, "CLIN1234", "CLIN!5678");
    // Failing suicide forms still lets the five visit-detail rows load, while lvSuicide keeps its
    // five columns and no rows.
    env->Server().registerProcedure("WEX GENLIST", FailingList("KELVO SUICIDE FORMS"));
    Robot::Get().ExpectMsgBox("KELVO SUICIDE FORMS is not open!");
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvPolvanWellNess.ListItems().Count(), 5);
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 0);
        EXPECT_EQ(c.lvSuicide.ColumnHeaders().Count(), 5);
    });
}

TEST_F(BHTest, HandlersOpenTheirWindowsWithTheirMembers) {
    std::vector<std::string> seen;
    // Every opener records its name, its mode and gsBHRecordIEN at the moment it opens, so seen
    // captures the order and arguments of every window the handlers opened.
    auto mode = [] { return std::string(gbEditMode ? "edit " : "add ") + gsBHRecordIEN; };
    PatientOpeners().VisitType = [&] {
        seen.push_back("type");
        // The first visit-type prompt leaves "-1", which the add handler takes as a cancel, so no
        // visit window opens. The second leaves "R", and the visit window then opens in add mode.
        gsVisitTypeCode = seen.size() == 1 ? "-1" : "R";
    };
    PatientOpeners().VisitReg = [&] { seen.push_back("visit " + mode()); };
    PatientOpeners().Suicide = [&] { seen.push_back("suicide " + mode()); };
    ChartOpeners().Case = [&] { seen.push_back("case " + mode()); };
    ChartOpeners().TreatmentPlan = [&] {
        seen.push_back("plan " + mode() + "/" + TreatmentPlanRequest().sTreatmentPlanIEN);
    };
    ChartOpeners().BHPatInfo = [&] { seen.push_back("patinfo"); };
    ChartOpeners().VisitBrowse = [&] {
        const VisitBrowseMembers &b = VisitBrowseRequest();
        // A print carries the patient name, report date and report time only when bPrintFooter is
        // set; a plain browse carries just the report and key.
        seen.push_back("browse " + b.gsReportRequested + " " + b.gsKey +
                       (b.bPrintFooter ? " " + b.sPatName + " " + b.sReportDate + " " + b.sReportTime
                                       : ""));
    };
    InChart([&](frmChart &c) {
        auto &bh = c.BH();
        Robot::Get().Click(bh.cmdVisitAdd); // cancelled: no visit window
        Robot::Get().Click(bh.cmdVisitAdd);
        // Row 4 is the 03/15/24 visit, record 11 with time digits 143.
        Robot::Get().ChooseRow(c.lvVisit, 4);
        // Clearing gbChartMode first shows that Edit sets it again. Once its window closes, Edit
        // also empties gsBHRecordIEN, though the opener saw 11.
        gbChartMode = kFalse;
        Robot::Get().Click(bh.cmdVisitEdit);
        EXPECT_TRUE(gbChartMode);
        EXPECT_EQ(gsBHRecordIEN, "");
        // Return in the list edits the selected visit as well, which gives the second "visit edit
        // 11".
        Robot::Get().PressKey(c.lvVisit, zor::vbKeyReturn);
        // Print opens the ENCOUNTER browse with the footer: the patient name, the visit date, and
        // EncounterTime("143"), which is 14:30.
        Robot::Get().Click(bh.cmdVisitPrint);
        // Browse Visits opens RECORD DISPLAY for the same record, without a footer.
        Robot::Get().Click(bh.cmdBrowseVisits);

        Robot::Get().ClickTab(c.tabBHV, 2);
        Robot::Get().Click(bh.cmdCaseAdd);
        Robot::Get().ChooseRow(c.lvCase, 1);
        // A double-click on case row 1 edits record 2, and gsBHRecordIEN is emptied afterwards as
        // it is for visits.
        Robot::Get().DblClick(c.lvCase);
        EXPECT_EQ(gsBHRecordIEN, "");
        Robot::Get().ClickTab(c.tabBHV, 3);
        Robot::Get().Click(bh.cmdTreatPlanAdd);
        // Plan row 2 is record 1. Its number travels in TreatmentPlanRequest, not in
        // gsBHRecordIEN, which stays empty; the print then browses TP PRINT 1.
        Robot::Get().ChooseRow(c.lvTreatPlan, 2);
        Robot::Get().PressKey(c.lvTreatPlan, zor::vbKeyReturn);
        Robot::Get().Click(bh.cmdTreatPlanPrint);
        Robot::Get().ClickTab(c.tabBHV, 4);
        // Suicide row 3, form C-10, is record 3.
        Robot::Get().ChooseRow(c.lvSuicide, 3);
        Robot::Get().Click(bh.cmdSuicideEdit);
        EXPECT_EQ(gsBHRecordIEN, "3"); // kept after a suicide edit
        // Because the edit kept gsBHRecordIEN, Add opens with it still set to 3, and the print
        // browses SUICIDE 3.
        Robot::Get().Click(bh.cmdSuicideAdd);
        Robot::Get().Click(bh.cmdSuicidePrint);
        // Page 0 focuses its Edit button.
        Robot::Get().ClickTab(c.tabBHV, 0);
        EXPECT_EQ(zor::Screen::ActiveControl(), &bh.cmdBHPatInfoEdit);
        Robot::Get().Click(bh.cmdBHPatInfoEdit);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "type",
                        "type",
                        "visit add ",
                        "visit edit 11",
                        "visit edit 11",
                        "browse ENCOUNTER 11 BEHAV,BETTY 03/15/24 14:30",
                        "browse RECORD DISPLAY 11",
                        "case add ",
                        "case edit 2",
                        "plan add /",
                        "plan edit /1",
                        "browse TP PRINT 1",
                        "suicide edit 3",
                        "suicide add 3",
                        "browse SUICIDE 3",
                        "patinfo",
                    }));
}

TEST_F(BHTest, NothingSelectedDoesNothing) {
    int opened = 0;
    PatientOpeners().VisitReg = PatientOpeners().Suicide = [&] { ++opened; };
    ChartOpeners().Case = ChartOpeners().TreatmentPlan = ChartOpeners().VisitBrowse = [&] { ++opened; };
    // Patient 3 has nothing to choose, so every button that acts on a record is disabled.
    gsPatientIEN = "3"; // no visits, cases, plans or forms
    InChart([&](frmChart &c) {
        auto &bh = c.BH();
        // The buttons that act on a chosen record cannot be pressed.
        for (zor::CommandButton *b :
             {&bh.cmdVisitEdit, &bh.cmdVisitPrint, &bh.cmdBrowseVisits, &c.cmdVisitDelete,
              &bh.cmdCaseEdit, &c.cmdCaseDelete, &bh.cmdTreatPlanEdit, &bh.cmdTreatPlanPrint,
              &c.cmdTreatPlanDelete, &bh.cmdSuicideEdit, &bh.cmdSuicidePrint, &c.cmdSuicideDelete})
            EXPECT_FALSE(b->Enabled()) << b->Name();
        // Return keys and direct handler calls bypass the disabled buttons. With no selected row,
        // each must return without opening a window or showing a message box, which the two checks
        // after InChart confirm.
        Robot::Get().PressKey(c.lvVisit, zor::vbKeyReturn);
        Robot::Get().ClickTab(c.tabBHV, 4);
        Robot::Get().PressKey(c.lvSuicide, zor::vbKeyReturn);
        bh.ShowSelectedEncounterForm();
        bh.ShowSelectedSuicideForm();
        bh.DeleteSelectedVisit();
    });
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST(BHEncounterTime, FromTheVisitsTimeDigits) {
    // EncounterTime pads the digits on the right with zeros to four and reads them as HHMM: "143"
    // becomes 1430, or 14:30, and "1" becomes 10:00. Digits past the fourth are dropped, and no
    // digits at all give 12:00.
    const std::pair<const char *, const char *> cases[] = {
        {"143", "14:30"}, {"1", "10:00"}, {"083", "08:30"}, {"", "12:00"}, {"0905", "09:05"},
        {"143015", "14:30"}};
    for (const auto &[digits, time] : cases)
        EXPECT_EQ(frmChart::BHTab::EncounterTime(digits), time) << digits;
}

TEST_F(BHTest, DeletionsAskAndRemoveOnlyWhatTheServerDeleted) {
    InChart([&](frmChart &c) {
        // A visit: No deletes nothing; Yes deletes it, and the blank row
        // after it takes its date.
        Robot::Get().ChooseRow(c.lvVisit, 1);
        // Answering No leaves all four rows.
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
        Robot::Get().Click(c.cmdVisitDelete);
        EXPECT_EQ(c.lvVisit.ListItems().Count(), 4);
        // Row 2 is given a blank date so that the deletion has to carry row 1's date onto it.
        c.lvVisit.ListItems()(2).SetText(" ");
        // The deleted visit's record number is kept so it can be put on the next row.
        const std::string deleted = c.lvVisit.ListItems()(1).SubItem(8);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdVisitDelete);
        ASSERT_EQ(c.lvVisit.ListItems().Count(), 3);
        EXPECT_EQ(c.lvVisit.ListItems()(1).Text(), "01/10/25");
        // Gone on the server, with its entries: deleting it again fails and
        // keeps the row chosen.
        c.lvVisit.ListItems()(1).SetSubItem(8, deleted);
        Robot::Get().ChooseRow(c.lvVisit, 1);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().ExpectMsgBox("does not exist");
        Robot::Get().Click(c.cmdVisitDelete);
        EXPECT_EQ(c.lvVisit.ListItems().Count(), 3);

        // A case and a plan.
        Robot::Get().ClickTab(c.tabBHV, 2);
        Robot::Get().ChooseRow(c.lvCase, 1);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdCaseDelete);
        // Case row 1, dated 06/01/24, is removed, leaving only the 01/01/24 case.
        EXPECT_EQ(Heads(c.lvCase), (std::vector<std::string>{"01/01/24|01/10/24"}));
        Robot::Get().ClickTab(c.tabBHV, 3);
        Robot::Get().ChooseRow(c.lvTreatPlan, 2);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdTreatPlanDelete);
        // Plan row 2, dated 02/01/24, is removed, leaving only the 10/01/24 plan.
        EXPECT_EQ(Heads(c.lvTreatPlan), (std::vector<std::string>{"10/01/24|S"}));

        // A suicide form leaves lvSpecials while it lists suicide forms.
        Robot::Get().ClickTab(c.tabChart, frmChart::TabSpecials);
        // cmdSuicide lists the three suicide forms in lvSpecials as well.
        Robot::Get().Click(c.cmdSuicide);
        ASSERT_EQ(c.lvSpecials.ListItems().Count(), 3);
        Robot::Get().ClickTab(c.tabChart, frmChart::TabBH);
        Robot::Get().ClickTab(c.tabBHV, 4);
        Robot::Get().ChooseRow(c.lvSuicide, 1);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdSuicideDelete);
        // The 01/05/25 form leaves both lists, because lvSpecials is showing suicide forms.
        EXPECT_EQ(Heads(c.lvSuicide), (std::vector<std::string>{"11/30/24|C-11", "03/02/24|C-10"}));
        EXPECT_EQ(Heads(c.lvSpecials), (std::vector<std::string>{"11/30/24|C-11", "03/02/24|C-10"}));
        // While the heading names another view, lvSpecials is left alone.
        c.Lblsheet[6].SetCaption("Diabetes Patient Care Summary");
        Robot::Get().ChooseRow(c.lvSuicide, 1);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdSuicideDelete);
        // The 11/30/24 form leaves lvSuicide only; lvSpecials still shows two rows.
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 1);
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 2);
        // The Specials deletion leaves lvSuicide.
        c.Lblsheet[6].SetCaption("Suicide Forms");
        Robot::Get().ClickTab(c.tabChart, frmChart::TabSpecials);
        // Row 2 of lvSpecials is the 03/02/24 form, the one form lvSuicide still holds. Deleting
        // it through cmdSuiDelete must therefore empty lvSuicide.
        Robot::Get().ChooseRow(c.lvSpecials, 2);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdSuiDelete);
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 0);
    });
}

// The server gone at the reads of the record a deletion deletes (its
// file's definitions, then the record; before the server answered, or
// after): nothing is deleted, the row stays, and the message says the cause
// first, what was not deleted and to delete again; never that a file is
// not open. Cut at the record's read, it names the record as not read.
TEST_F(BHTest, ADeletionWhoseReadCannotReachTheServerSaysSoFirst) {
    struct Case {
        int page;
        // The list and button are member pointers, so one loop drives both the case deletion and
        // the plan deletion. The record field is the wording the error message uses.
        zor::ListView frmChart::*list;
        zor::CommandButton frmChart::*button;
        const char *record;
        // The columns that name it after its date: the case's program and
        // provider, the plan's problem and provider.
        std::vector<int> named;
    };
    const Case cases[] = {
        {2, &frmChart::lvCase, &frmChart::cmdCaseDelete, "the case", {4, 5}},
        {3, &frmChart::lvTreatPlan, &frmChart::cmdTreatPlanDelete, "the treatment plan", {3, 4}}};
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    InChart([&](frmChart &c) {
        // Each record is cut at request 1 and at request 2, each time before and after the server
        // ran it: four runs per record, eight in all.
        for (const Case &k : cases)
            for (int n : {1, 2})
                for (bool after : {false, true}) {
                    SCOPED_TRACE(std::string(k.record) + ", cut at request " + std::to_string(n) +
                                 (after ? " after it ran" : " before it ran"));
                    zor::ListView &list = c.*k.list;
                    r.ClickTab(c.tabBHV, k.page);
                    // The row count is kept so the run can check that the chosen row survives.
                    const int rows = list.ListItems().Count();
                    r.ChooseRow(list, 1);
                    std::vector<std::string> errors;
                    // Answers Yes only to the confirmation and takes the default answer for every
                    // other box, keeping the prompt of each box titled Error.
                    r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                        if (m.Title == "Error") errors.push_back(m.Prompt);
                        return m.Prompt == "Are you sure you want to delete this record?"
                                   ? zor::vbYes
                                   : m.DefaultAnswer;
                    });
                    // The server is set to go away at the drop only for this click, and is reset
                    // right after it.
                    server.setAwayAtDrop(true);
                    server.dropRequestAt(n, after);
                    r.Click(c.*k.button);
                    server.setAwayAtDrop(false);
                    r.OnAnyMsgBox(nullptr);
                    // No pending drop shows that the deletion really issued request n.
                    EXPECT_FALSE(server.dropPending());
                    // Named by the row chosen, as the user reads it.
                    zor::ListItem &row = list.ListItems()(1);
                    std::vector<std::string> cells;
                    for (int column : k.named)
                        cells.push_back(row.SubItem(column));
                    // RecordDeleted builds the record's name from the row's date and its naming
                    // cells, the same way the message lists it.
                    const std::string record = bh_env::RecordDeleted(k.record, row.Text(), cells);
                    ASSERT_EQ(errors.size(), 1u);
                    sweep_env::ExpectCauseFirst(errors, true);
                    EXPECT_NE(errors[0].find("\r\n\r\nNot deleted:\r\n  " + record +
                                             "\r\n\r\nDelete again to delete what is not deleted."),
                              std::string::npos)
                        << errors[0];
                    // Only a cut at the record's own read adds the "Not read" line, and that line
                    // must open the message: rfind from position 0 returns 0 only when the text
                    // starts there.
                    if (n == 2)
                        EXPECT_EQ(
                            errors[0].rfind(
                                std::string("The server could not be reached. Not read:\r\n  ") +
                                    record + "\r\n\r\n",
                                0),
                            0u)
                            << errors[0];
                    EXPECT_EQ(list.ListItems().Count(), rows) << "the row stays";
                    // The server is brought back and the session reconnected, so the next run
                    // starts connected.
                    ASSERT_TRUE(server.comeBack());
                    ASSERT_TRUE(sweep_env::Reconnect(*env));
                }
    });
}

TEST_F(BHTest, KeysGateDeletionsAndTheSuicidePage) {
    // With the clerk keys, all four deletion buttons are disabled and page 4 is hidden, yet
    // lvSuicide still loads its three forms.
    Start(kClerkKeys, "CLERK123", "CLERK!456");
    InChart([&](frmChart &c) {
        for (zor::CommandButton *b :
             {&c.cmdVisitDelete, &c.cmdCaseDelete, &c.cmdTreatPlanDelete, &c.cmdSuicideDelete})
            EXPECT_FALSE(b->Enabled());
        EXPECT_FALSE(c.tabBHV.TabVisible(4));
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 3);
    });
    // The stand-in refuses the same deletions.
    std::string error;
    // Called directly, the delete procedure still refuses the clerk: CallServer returns a
    // non-empty result and fills error.
    EXPECT_NE(CallServer("ZORBH DELETE RECORD", "11", true, error), "");
    EXPECT_NE(error, "");
}

TEST_F(BHTest, CtrlTStepsThePagesOfTabBHV) {
    InChart([&](frmChart &c) {
        Robot::Get().Focus(c.tabBHV);
        EXPECT_EQ(c.tabBHV.Tab(), 1);
        // Ctrl+T on the chart moves tabBHV from page 1 to page 2 while tabChart stays on TabBH.
        Robot::Get().PressKey(c, zor::vbKeyT, zor::vbCtrlMask);
        EXPECT_EQ(c.tabBHV.Tab(), 2);
        EXPECT_EQ(c.tabChart.Tab(), frmChart::TabBH);
    });
}

TEST_F(BHTest, VisitDetailsOneBlockOfRowsPerVisit) {
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvPolvanWellNess.ColumnHeaders().Count(), 10);
        // The date appears once per block and a single space stands in its place on the block's
        // later rows. A visit's entries fill the rows side by side, so the 06/01/24 block is three
        // rows tall, as tall as its longest kind of entry.
        EXPECT_EQ(Rows(c.lvPolvanWellNess),
                  (std::vector<std::string>{
                      "06/01/24|DEPRESSION|GOOD|THERAPIST,TOM|TOBACCO USE|HEAVY/SEVERE|THERAPIST,TOM",
                      " |MEDICATIONS|POOR|WORKER,SOCIAL|ALCOHOL USE|MINIMAL|THERAPIST,TOM",
                      " ||||EXERCISE HABITS|MODERATE|WORKER,SOCIAL",
                      // The same day after a visit without entries; an
                      // unknown result is empty.
                      " |||||||DEPRESSION SCREEN||THERAPIST,TOM",
                      "08/01/24|||||||HEARING|NORMAL|WORKER,SOCIAL",
                  }));
    });
    // A patient whose visits carry nothing: the columns and no row.
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvPolvanWellNess.ColumnHeaders().Count(), 10);
        EXPECT_EQ(c.lvPolvanWellNess.ListItems().Count(), 0);
    });
}

// GetBHData for a patient with several hundred visits and years of Polvan
// visit details; run by hand, pinned to spare cores:
//   taskset -c 6,7 bin/zorvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*BenchmarkSeveralHundred*'
TEST_F(BHTest, DISABLED_BenchmarkSeveralHundredVisits) {
    // Adds 600 visits and 300 visit-detail visits for patient 10 on top of the test data, in
    // globals text.
    constexpr int kVisits = 600, kPolvanVisits = 300;
    std::string more;
    const std::string patient = "10";
    // A visit every four days back from 12/31/25, with two providers, a
    // purpose of visit, education, a health factor and an Rx note.
    const rt::DateTime last = *rt::CDate("12/31/2025");
    auto internal = [](const rt::DateTime &d) {
        // Writes the year minus 1700 followed by mmdd, so 12/31/2025 becomes 325 and 1231, giving
        // "3251231".
        return std::to_string(std::stoi(rt::Format(d, "yyyy")) - 1700) + rt::Format(d, "mmdd");
    };
    for (int k = 0; k < kVisits; ++k) {
        const std::string v = std::to_string(1000 + k), n = std::to_string(k + 1);
        const std::string when = internal(*rt::DateAdd("d", -4 * k, last));
        // Each visit's zero node starts with the internal date plus a time of .10 to .15 taken
        // from k % 6, and ends with the type B on every third visit and R on the others.
        more += "^KELVOREC(" + v + ",0)=\"" + when + ".1" + std::to_string(k % 6) +
                "^M^" + when + "^^^" + std::to_string(1 + k % 2) + "^1^" + patient +
                "^^^^^^" + std::to_string(40 + k % 40) +
                "^^^^^^^^^^^1^^^^^^^^" + (k % 3 ? "R" : "B") + "\"\n";
        more += "^KELVOREC(" + v + ",41,0)=\"^^1^1\"\n^KELVOREC(" + v +
                ",41,1,0)=\"Continue current plan\"\n";
        // The "AC" node files the visit under the patient, and each entry below is filed under its
        // visit through an "AD" node.
        more += "^KELVOREC(\"AC\"," + patient + "," + v + ")=\"\"\n";
        const std::string e = std::to_string(100 + k);
        more += "^KELVORPOV(" + e + ",0)=\"" + std::to_string(1 + k % 2) + "^" + patient + "^" +
                v + "\"\n^KELVORPOV(\"AD\"," + v + "," + e + ")=\"\"\n";
        for (int j = 0; j < 2; ++j) {
            const std::string pe = std::to_string(100 + 2 * k + j);
            // The two providers of each visit are 5 marked P and 6 marked S.
            more += "^KELVORPRV(" + pe + ",0)=\"" + (j ? "6" : "5") + "^" + patient + "^" + v +
                    "^" + (j ? "S" : "P") + "\"\n^KELVORPRV(\"AD\"," + v + "," + pe + ")=\"\"\n";
        }
        more += "^KELVORED(" + e + ",0)=\"" + std::to_string(1 + k % 3) + "^" + patient + "^" + v +
                "^5^I^15^^3\"\n^KELVORED(\"AD\"," + v + "," + e + ")=\"\"\n";
        more += "^KELVORHF(" + e + ",0)=\"" + std::to_string(1 + k % 3) + "^" + patient + "^" + v +
                "^MO^5\"\n^KELVORHF(\"AD\"," + v + "," + e + ")=\"\"\n";
    }
    // Polvan visits every ten days, each with an education entry, two health
    // factors and an exam.
    for (int k = 0; k < kPolvanVisits; ++k) {
        // Visit numbers and entry numbers both start at 5000, past the numbers used above.
        const std::string v = std::to_string(5000 + k), e = std::to_string(5000 + k);
        const std::string when = internal(*rt::DateAdd("d", -10 * k, last));
        more += "^KEMRAVSIT(" + v + ",0)=\"" + when + ".09^^^^" + patient +
                "\"\n^KEMRAVSIT(\"C\"," + patient + "," + v + ")=\"\"\n";
        more += "^KEMRAVPED(" + e + ",0)=\"" + std::to_string(1 + k % 3) + "^" + patient + "^" + v +
                "^^5^3\"\n^KEMRAVPED(\"AD\"," + v + "," + e + ")=\"\"\n^KEMRAVPED(\"C\"," +
                patient + "," + e + ")=\"\"\n";
        for (int j = 0; j < 2; ++j) {
            const std::string h = std::to_string(5000 + 2 * k + j);
            more += "^KEMRAVHF(" + h + ",0)=\"" + std::to_string(1 + (k + j) % 3) + "^" + patient +
                    "^" + v + "^M^5\"\n^KEMRAVHF(\"AD\"," + v + "," + h + ")=\"\"\n";
        }
        more += "^KEMRAVXAM(" + e + ",0)=\"1^" + patient + "^" + v + "^N\"\n^KEMRAVXAM(" + e +
                ",12)=\"^^^6\"\n^KEMRAVXAM(\"AD\"," + v + "," + e + ")=\"\"\n";
    }
    std::string err;
    // err is filled when the text cannot be loaded, and the test stops there.
    ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), more, &err)) << err;
    gsPatientIEN = patient;
    // The window covers everything generated: the oldest visit lies 4 × 599 = 2396 days back, in
    // 2019, and the oldest detail visit lies 2990 days back, in 2017.
    gsDataViewStart = "01/01/17";
    gsDataViewEnd = "12/31/25";
    InChart([&](frmChart &c) {
        const auto begin = std::chrono::steady_clock::now();
        // InChart has already loaded the tab once; only this second call is timed.
        c.GetBHData();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
        EXPECT_EQ(gsLastError, "");
        // All 600 visits fall inside the view window, so every one must be listed.
        EXPECT_EQ(c.lvVisit.ListItems().Count(), kVisits);
        std::printf("GetBHData: %d visits, %d visit-detail rows in %lld ms\n",
                    c.lvVisit.ListItems().Count(), c.lvPolvanWellNess.ListItems().Count(),
                    static_cast<long long>(ms));
    });
}

} // namespace chart_bh_test_cases
