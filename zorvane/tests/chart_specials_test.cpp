// The chart's Specials tab end to end against the stand-in: what each view
// leaves, the diabetes summary, the suicide forms with their buttons, and
// the list's mouse and keys.
#include "chart_specials_env.h"

#include <QElapsedTimer>

#include "platform/testing/pace.h"
#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/common/banner.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_specials_test_cases {

using namespace zorvane;
using namespace specials_env;

// Drives the chart's Specials tab through its view buttons, list and suicide-form buttons against
// the test server, for users holding different keys. ViewState and StateOf take a snapshot of the
// buttons and captions a view leaves, so views can be compared in a few lines. Tests register
// replacement procedures or screened cross-references on the server before InChart shows the
// chart. Start resets the environment, the patient and the data view dates, so any of these must
// be set after it. Opener hooks such as PatientOpeners().Suicide are swapped for recording
// lambdas, which show what window a press would open.
struct ViewState {
    bool diab, referred, allergy, suicide; // view buttons enabled
    bool listButtons, suicideButtons;      // Add/Edit/Display visible, Add/Edit/Print visible
    std::string frame, heading;
};

// The aggregate initialiser fills ViewState's fields in declaration order: four view buttons, then
// cmdAdd and cmdSuiAdd visibility, then the frame caption and the heading label Lblsheet[6].
ViewState StateOf(frmChart &c) {
    auto &s = c.Specials();
    return {c.cmdDiabCare.Enabled(), c.cmdReferredCare.Enabled(), c.cmdAllergyTrack.Enabled(),
            c.cmdSuicide.Enabled(),  s.cmdAdd.Visible(),          s.cmdSuiAdd.Visible(),
            c.frSpecials.Caption(),  c.Lblsheet[6].Caption()};
}

// What each view leaves, for users with different keys.
TEST_F(SpecialsTest, EachViewLeavesItsButtonsCaptionsAndFont) {
    struct Case {
        const char *name;
        User user;
        bool diabetes;    // may open the diabetes view
        bool print;       // Print shows there
        bool deleteForms; // suicide Delete enabled
    };
    // The nurse lacks "ZORVANE", so Print is hidden in the diabetes view. The clerk lacks
    // "ZORSPDS" and "ZORBHDEL", so the diabetes button is off and suicide Delete is disabled.
    const Case cases[] = {
        {"programmer", kProgrammer, true, true, true},
        {"clinician", kClinician, true, true, true},
        {"without ZORVANE", kNurse, true, false, true},
        {"without ZORSPDS", kClerk, false, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Restarts the environment logged in as this case's user.
        Start(k.user);
        InChart([&](frmChart &c) {
            // No view yet: only the view buttons.
            EXPECT_FALSE(c.frSpecials.Visible());
            EXPECT_EQ(c.Lblsheet[6].Caption(), "Specials");
            EXPECT_EQ(c.Specials().CurrentView(), frmChart::SpecialsTab::View::None);
            EXPECT_FALSE(c.cmdAllergyTrack.Enabled());
            EXPECT_FALSE(c.cmdTroubleShoot.Visible());
            EXPECT_EQ(c.cmdDiabCare.Enabled(), k.diabetes);

            // The diabetes view is checked only for users whose button is enabled.
            if (k.diabetes) {
                Robot::Get().Click(c.cmdDiabCare);
                const ViewState v = StateOf(c);
                // A view's own button is disabled while that view is shown.
                EXPECT_FALSE(v.diab);
                EXPECT_TRUE(v.referred);
                EXPECT_FALSE(v.allergy);
                EXPECT_TRUE(v.suicide);
                EXPECT_FALSE(v.listButtons);
                EXPECT_FALSE(v.suicideButtons);
                EXPECT_FALSE(c.Specials().cmdModify.Visible());
                EXPECT_FALSE(c.Specials().cmdDisplay.Visible());
                EXPECT_EQ(c.cmdPrintSpec.Visible(), k.print);
                EXPECT_TRUE(c.cmdPrintSpec.Enabled());
                EXPECT_EQ(c.cmdPrintSpec.Caption(), "&Print");
                EXPECT_EQ(v.frame, " Diabetes Patient Care Summary ");
                EXPECT_EQ(v.heading, "Diabetes Patient Care Summary");
                EXPECT_EQ(c.lvSpecials.FontName(), "Courier New");
                EXPECT_EQ(c.lvSpecials.ColumnHeaders().Count(), 1);
                EXPECT_EQ(c.lvSpecials.ColumnHeaders()(1).Text(), "Report Data");
                // The diabetes view resets the referral mode to 0.
                EXPECT_EQ(gnReferralMode, 0);
                EXPECT_TRUE(c.frSpecials.Visible());
                EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
            }

            // Setting mode 3 before the suicide view shows that this view leaves the mode
            // untouched.
            gnReferralMode = 3;
            Robot::Get().Click(c.cmdSuicide);
            const ViewState v = StateOf(c);
            EXPECT_EQ(v.diab, k.diabetes);
            EXPECT_TRUE(v.referred);
            EXPECT_FALSE(v.allergy);
            EXPECT_FALSE(v.suicide);
            EXPECT_FALSE(v.listButtons);
            EXPECT_FALSE(c.cmdPrintSpec.Visible());
            EXPECT_TRUE(v.suicideButtons);
            EXPECT_TRUE(c.Specials().cmdSuiEdit.Visible());
            EXPECT_TRUE(c.cmdSuiPrint.Visible());
            EXPECT_TRUE(c.cmdSuiDelete.Visible());
            EXPECT_EQ(c.cmdSuiDelete.Enabled(), k.deleteForms);
            EXPECT_EQ(v.frame, "Suicide Forms");
            EXPECT_EQ(v.heading, "Suicide Forms");
            // The suicide view keeps the font and referral mode it found.
            EXPECT_EQ(c.lvSpecials.FontName(), k.diabetes ? "Courier New" : "MS Sans Serif");
            EXPECT_EQ(gnReferralMode, 3);
            // Patient 1 has three suicide forms.
            EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);

            // The view is the one shown, whatever keys disable buttons: a
            // double-click opens the form even without "ZORSPDS".
            int opened = 0;
            PatientOpeners().Suicide = [&] { ++opened; };
            // In newest-first order, row 2 is the form with IEN 1, which is why gsBHRecordIEN
            // becomes "1".
            Robot::Get().ChooseRow(c.lvSpecials, 2);
            Robot::Get().DblClick(c.lvSpecials);
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(gsBHRecordIEN, "1");

            // The allergy button is disabled, so its handler is called directly.
            c.Specials().AllergyTrack_Click();
            const ViewState a = StateOf(c);
            EXPECT_EQ(a.diab, k.diabetes);
            EXPECT_TRUE(a.suicide);
            EXPECT_FALSE(a.allergy);
            EXPECT_FALSE(a.suicideButtons);
            EXPECT_FALSE(a.listButtons);
            EXPECT_TRUE(c.cmdPrintSpec.Visible());
            EXPECT_EQ(a.frame, " Allergies ");
            EXPECT_EQ(a.heading, "Allergy Tracking");
            EXPECT_EQ(c.lvSpecials.FontName(), "MS Sans Serif");
            // Unlike the suicide view, the allergy view resets both the font and the referral
            // mode.
            EXPECT_EQ(gnReferralMode, 0);
        });
    }
}

// Diabetes replies, as the server may give them.
TEST_F(SpecialsTest, DiabetesRepliesAsATable) {
    // The rows field lists the expected rows; error holds the expected message-box text, or is
    // empty when no box should appear.
    struct Case {
        const char *name;
        std::string reply;
        std::vector<std::string> rows;
        std::string error;
    };
    const std::string none = "No Diabetic Summary Data Returned!";
    // A reply is a count line followed by records, all ended by RS. Empty records are skipped, so
    // "first", "" and "third" give two rows. A zero, empty or non-numeric count gives the single
    // "none" row. A count of -1 shows its message; other negative counts give neither rows nor a
    // box. A count larger than the records lists only the records present.
    const Case cases[] = {
        {"three records, the second empty",
         "3" + RS + "first" + RS + RS + "third" + RS,
         {"first", "third"},
         ""},
        {"zero", "0" + RS, {none}, ""},
        {"empty reply", "", {none}, ""},
        {"not a number", "abc" + RS + "x" + RS, {none}, ""},
        {"the error form", "-1" + RS + "Summary not available" + RS, {}, "Summary not available"},
        {"another negative count", "-2" + RS + "x" + RS, {}, ""},
        {"a count past the records",
         "5" + RS + "first" + RS + "second" + RS,
         {"first", "second"},
         ""},
        // Counts are capped as the referral list caps them: what is past the
        // cap is refused, at once, with the usual text.
        {"the largest count", "32767" + RS + "first" + RS, {"first"}, ""},
        {"past the cap", "32768" + RS + "first" + RS, {}, "Invalid Data Returned!: 32768" + RS},
        {"99,999,999 lines",
         "99999999" + RS + "first" + RS,
         {},
         "Invalid Data Returned!: 99999999"},
        {"out of any range", "1E30" + RS + "first" + RS, {}, "Invalid Data Returned!: 1E30"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Start(kClinician);
        // The reply is copied into the lambda, so the registered procedure does not depend on the
        // loop's storage.
        const std::string reply = k.reply;
        env->Server().registerProcedure(
            "ZOR GETDBS", [reply](varnix::Session &, const varnix::Request &) { return reply; });
        InChart([&](frmChart &c) {
            if (!k.error.empty()) Robot::Get().ExpectMsgBox(k.error);
            // The timer checks that a huge count is refused quickly instead of being looped over;
            // the click must finish within Paced(2000) milliseconds.
            QElapsedTimer took;
            took.start();
            Robot::Get().Click(c.cmdDiabCare);
            EXPECT_LT(took.elapsed(), zor::pace::Paced(2000));
            EXPECT_EQ(Rows(c.lvSpecials), k.rows);
        });
    }
}

TEST_F(SpecialsTest, DiabetesSummaryFromTheStandIn) {
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdDiabCare);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"DIABETES PATIENT CARE SUMMARY    SPECIAL,SAMUEL",
                                            "Last HbA1c:   7.2 %   (01/05/25)",
                                            "Last BP:      128/82  (01/05/25)"}));
        // A second view switch fetches it again, with nothing doubled.
        Robot::Get().Click(c.cmdSuicide);
        Robot::Get().Click(c.cmdDiabCare);
        // Switching away and back still leaves three rows, because the list is refilled rather
        // than appended to.
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
    });
    // The summary is fetched twice, once for each diabetes click.
    EXPECT_EQ(env->Server().requestCount("ZOR GETDBS"), 2);
    // Patient 2 has no summary, so the view shows the "none" text.
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdDiabCare);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"No Diabetic Summary Data Returned!"}));
    });
}

// The stand-in refuses the summary to a user without the key, whatever the
// client lets through.
TEST_F(SpecialsTest, StandInRefusesTheSummaryWithoutTheKey) {
    // The clerk lacks "ZORSPDS". GetDBSum is called directly, past the disabled button, and the
    // server's refusal names the key.
    Start(kClerk);
    InChart([&](frmChart &c) {
        Robot::Get().ExpectMsgBox("ZORSPDS");
        c.GetDBSum();
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);
    });
}

TEST_F(SpecialsTest, SuicideFormsNewestFirstWhateverTheServersOrder) {
    const std::vector<std::string> expected = {
        "01/05/25|C-12|PROGRAMMER,PAT|IDEATION|2",
        "11/30/24|C-11|CLINICIAN,CASEY|ATTEMPT|1",
        "03/02/24|C-10|CLINICIAN,CASEY|SELF-INJURY|3",
    };
    // The empty order keeps the server's own walk; the others are permutations of IENs 1 to 3.
    const std::vector<std::vector<std::string>> orders = {
        {}, {"3", "1", "2"}, {"2", "1", "3"}, {"1", "3", "2"}};
    for (const auto &order : orders) {
        SCOPED_TRACE(order.empty() ? "the stand-in's own" : order[0] + order[1] + order[2]);
        // Replaces the MHSUI screened cross-reference's walk, so the IENs come back in the given
        // order; returning true reports success.
        if (!order.empty())
            varnix::RegisterScreenedXRef("MHSUI", "ZORBHSC",
                                         [order](const varnix::ScreenedWalk &,
                                                 std::vector<std::string> &iens, std::string &) {
                                             iens = order;
                                             return true;
                                         });
        InChart([&](frmChart &c) {
            Robot::Get().Click(c.cmdSuicide);
            EXPECT_EQ(Rows(c.lvSpecials), expected);
            ASSERT_NE(c.lvSpecials.SelectedItem(), nullptr);
            // The newest form, in row 1, is selected once the list loads.
            EXPECT_EQ(c.lvSpecials.SelectedItem()->Index(), 1);
            std::vector<std::string> columns;
            for (int i = 1; i <= c.lvSpecials.ColumnHeaders().Count(); ++i)
                columns.push_back(c.lvSpecials.ColumnHeaders()(i).Text());
            EXPECT_EQ(columns, (std::vector<std::string>{"Date", "Local Case #", "Provider",
                                                         "Self-destructive Act", "IEN"}));
            // A width of 0 hides the IEN column.
            EXPECT_EQ(c.lvSpecials.ColumnHeaders()(5).Width(), 0);
            // The date column is seven X widths wide.
            EXPECT_EQ(c.lvSpecials.ColumnHeaders()(1).Width(), 7 * c.TextWidth("X"));
        });
    }
    varnix::RegisterSpecialsProcedures(env->Server());
}

TEST_F(SpecialsTest, SuicideFormsOfTheDataViewOnlyAndEveryBatch) {
    // Forms outside the range are left out.
    gsDataViewStart = "06/01/24";
    gsDataViewEnd = "12/31/24";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"11/30/24|C-11|CLINICIAN,CASEY|ATTEMPT|1"}));
    });
    // Forty forms of one patient, more than one batch of the record set.
    std::string more;
    // IENs run from 10 to 49, with day i % 28 + 1. For example, i = 10 gives "3240111" (01/11/24),
    // i = 27 gives "3240128", and i = 28 wraps to "3240101".
    for (int i = 10; i < 50; ++i) {
        const std::string ien = std::to_string(i);
        const std::string date =
            "32401" + std::string(i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1);
        // The fourth piece and the "AC" node put every form under patient 3; the last piece sets
        // the act code to 1.
        more += "^KELVOSUI(" + ien + ",0)=\"X-" + ien + "^L" + ien + "^2^3^^" + date +
                "^^^^^^^1\"\n^KELVOSUI(\"AC\",3," + ien + ")=\"\"\n";
    }
    // Start resets the data view to 01/01/24–12/31/25 and the patient to "1", so patient 3 is set
    // afterwards and all forty dates fall inside the range.
    Start(kClinician, more);
    gsPatientIEN = "3";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        // Forty rows show that every batch was read, not only the first.
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 40);
        // Newest first: the first row is 01/28/24 and the last is 01/01/24.
        EXPECT_EQ(c.lvSpecials.ListItems()(1).Text(), "01/28/24");
        EXPECT_EQ(c.lvSpecials.ListItems()(40).Text(), "01/01/24");
    });
}

// Form 4 has act 7, so its act cell is blank while the row itself is still listed.
TEST_F(SpecialsTest, OneSuicideFormAndAnActOutsideTheCodes) {
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"06/15/24|C-20|CLINICIAN,CASEY||4"}));
        ASSERT_NE(c.lvSpecials.SelectedItem(), nullptr);
    });
}

TEST_F(SpecialsTest, SuicideFormsThatCannotBeReadAreReported) {
    env->Server().registerProcedure("WEX GENLIST", [](varnix::Session &, const varnix::Request &) {
        return "-1" + RS + "The walk broke." + RS;
    });
    InChart([&](frmChart &c) {
        // The message names the file rather than the reply's text, and it is also kept in
        // gsLastError.
        Robot::Get().ExpectMsgBox("KELVO SUICIDE FORMS is not open!");
        Robot::Get().Click(c.cmdSuicide);
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);
        // The five columns are set up even though loading fails.
        EXPECT_EQ(c.lvSpecials.ColumnHeaders().Count(), 5);
        EXPECT_EQ(gsLastError, "KELVO SUICIDE FORMS is not open!");
    });
}

TEST_F(SpecialsTest, SuicideButtonsAndKeysOpenTheirWindows) {
    std::vector<std::string> opened;
    // Records the mode and IEN with which each suicide window would open.
    PatientOpeners().Suicide = [&] {
        opened.push_back(std::string(gbEditMode ? "edit " : "add ") + gsBHRecordIEN);
    };
    ChartOpeners().VisitBrowse = [&] {
        opened.push_back("browse " + VisitBrowseRequest().gsReportRequested + " " +
                         VisitBrowseRequest().gsKey);
    };
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        // Enter on the selected (newest) form.
        Robot::Get().PressKey(c.lvSpecials, zor::vbKeyReturn);
        // A double-click on the third.
        Robot::Get().ChooseRow(c.lvSpecials, 3);
        // The third row is form IEN 3.
        Robot::Get().DblClick(c.lvSpecials);
        // Edit is the double-click.
        Robot::Get().ChooseRow(c.lvSpecials, 2);
        // Edit on row 2 opens IEN 1 in edit mode, as a double-click would.
        Robot::Get().Click(c.Specials().cmdSuiEdit);
        // Print on row 2 asks the visit browser for report SUICIDE with key 1.
        Robot::Get().Click(c.cmdSuiPrint);
        gsBHRecordIEN = "kept";
        // Add leaves gsBHRecordIEN as it found it, so the entry reads "add kept".
        Robot::Get().Click(c.Specials().cmdSuiAdd);
        // Nothing selected: Print/View, Enter and Edit open nothing.
        c.lvSpecials.ClearSelection();
        // With no selection, these three calls add no entries to opened.
        Robot::Get().Click(c.cmdSuiPrint);
        Robot::Get().Click(c.Specials().cmdSuiEdit);
        Robot::Get().PressKey(c.lvSpecials, zor::vbKeyReturn);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"edit 2", "edit 3", "edit 1", "browse SUICIDE 1",
                                                "add kept"}));
}

TEST_F(SpecialsTest, DeletingASuicideForm) {
    auto stored = [&](const std::string &ien) {
        // A non-zero data value means the KELVOSUI node for that IEN still exists.
        return env->Server().globals().data("KELVOSUI", {ien}) != 0;
    };
    InChart([&](frmChart &c) {
        // The BH tab's list holds two of the forms.
        for (const char *ien : {"2", "1"}) {
            // The BH tab's rows carry the form IEN in sub-item 4, which is how the deletion finds
            // them.
            zor::ListItem &row = c.lvSuicide.ListItems().Add(-1, "", "x");
            row.SetSubItem(4, ien);
        }
        Robot::Get().Click(c.cmdSuicide);
        // Nothing selected: no question.
        c.lvSpecials.ClearSelection();
        Robot::Get().Click(c.cmdSuiDelete);
        // No keeps it.
        Robot::Get().ChooseRow(c.lvSpecials, 2);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
        Robot::Get().Click(c.cmdSuiDelete);
        // Answering No keeps all three rows.
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
        // Yes deletes it here, on the stand-in and in the BH tab's list.
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        // The selected row 2 is form IEN 1, which is the one deleted.
        Robot::Get().Click(c.cmdSuiDelete);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"01/05/25|C-12|PROGRAMMER,PAT|IDEATION|2",
                                            "03/02/24|C-10|CLINICIAN,CASEY|SELF-INJURY|3"}));
        // gsWorkIEN holds the IEN that was just deleted.
        EXPECT_EQ(gsWorkIEN, "1");
        ASSERT_EQ(c.lvSuicide.ListItems().Count(), 1);
        // Only the BH row for IEN 1 is removed, leaving the row for IEN 2.
        EXPECT_EQ(c.lvSuicide.ListItems()(1).SubItem(4), "2");
    });
    EXPECT_FALSE(stored("1"));
    EXPECT_TRUE(stored("2"));
}

TEST_F(SpecialsTest, DeletingNeedsTheKeyOnBothSides) {
    Start(kClerk);
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        EXPECT_FALSE(c.cmdSuiDelete.Enabled());
        // The stand-in refuses what the button would not send: the
        // deletion its routine sends, asked for past the disabled button.
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        // The server's refusal names the missing key. DeleteRecord is given the file name, the
        // list and column 4, where the IEN is kept.
        Robot::Get().ExpectMsgBox("ZORBHDEL");
        EXPECT_FALSE(DeleteRecord("KELVO SUICIDE FORMS", c.lvSpecials, 4, false, false));
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
    });
    // The selected first row is form IEN 2, and it is still stored.
    EXPECT_NE(env->Server().globals().data("KELVOSUI", {"2"}), 0);
}

TEST_F(SpecialsTest, MousePressesOnTheList) {
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        zor::ListView &list = c.lvSpecials;
        auto middle = [&](int row) { return float(list.RowTop(row) + list.RowHeight() / 2); };
        // Column 4 is the last visible column, because column 5 has width 0, so this point is 300
        // units past the visible columns.
        const int right = list.ColumnLeft(4) + list.ColumnHeaders()(4).Width() + 300;
        ASSERT_LT(right, list.Width());
        // Right of the last column: the row is taken.
        Robot::Get().ClickAt(list, float(right), middle(2));
        EXPECT_EQ(c.nHitRow, 2);
        ASSERT_NE(list.SelectedItem(), nullptr);
        EXPECT_EQ(list.SelectedItem()->Index(), 2);
        // Below the last row: no row, the buttons as they were.
        c.Specials().cmdModify.SetEnabled(false);
        c.cmdPrintSpec.SetEnabled(false);
        // Four row heights below row 3's top hits no row, so nHitRow becomes -1.
        Robot::Get().ClickAt(list, 200, float(list.RowTop(3) + 4 * list.RowHeight()));
        EXPECT_EQ(c.nHitRow, -1);
        EXPECT_FALSE(c.Specials().cmdModify.Enabled());
        EXPECT_FALSE(c.cmdPrintSpec.Enabled());
        // A press on a row enables the (hidden) list buttons.
        Robot::Get().ClickAt(list, 200, middle(3));
        EXPECT_EQ(c.nHitRow, 3);
        EXPECT_TRUE(c.Specials().cmdModify.Enabled());
        EXPECT_TRUE(c.cmdPrintSpec.Enabled());

        // The diabetes view: presses, Enter and double-click do nothing.
        int opened = 0;
        PatientOpeners().Suicide = [&] { ++opened; };
        Robot::Get().Click(c.cmdDiabCare);
        // A marker value of 7 shows whether a press in the diabetes view changes nHitRow.
        c.nHitRow = 7;
        Robot::Get().ClickAt(list, 200, middle(1));
        EXPECT_EQ(c.nHitRow, 7);
        Robot::Get().ChooseRow(list, 2);
        Robot::Get().PressKey(list, zor::vbKeyReturn);
        Robot::Get().DblClick(list);
        EXPECT_EQ(opened, 0);
    });
}

TEST_F(SpecialsTest, TroubleShootOpensTheTroubleShootingWindow) {
    InChart([&](frmChart &c) {
        bool shown = false;
        // The modal handler unloads the window, so the modal call returns and the test can
        // continue.
        Robot::Get().OnModal("frmTroubleShoot", [&](zor::Form &f) {
            shown = true;
            f.Unload();
        });
        c.cmdTroubleShoot.Click(); // hidden: no user reaches it
        EXPECT_TRUE(shown);
    });
}

// The demo clinic: a diabetic patient's summary with its dates moved to the
// clinic's clock, and a patient's suicide forms deleted after the question.
TEST_F(SpecialsTest, DemoClinicSummaryAndSuicideForms) {
    // Replaces the specials environment with the demo fixture; the user keys are set after
    // construction.
    env.reset();
    zorvane::testenv::Options o;
    o.fixture = "demo";
    o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n";
    env = std::make_unique<zorvane::testenv::TestEnv>(o);
    ASSERT_TRUE(env->Ok()) << env->Error();
    env->SetUserKeys(kAllKeys);
    // The data view covers the 365 days up to today, which is where the demo's dates are moved.
    gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
    gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");

    gsPatientIEN = "4";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdDiabCare);
        auto &rows = c.lvSpecials.ListItems();
        ASSERT_GT(rows.Count(), 10);
        EXPECT_EQ(rows(1).Text(), "DIABETES PATIENT CARE SUMMARY          Report date: " +
                                      rt::Format(rt::Date(), "mm/dd/yy"));
        EXPECT_EQ(rows(2).Text(), " ");
        EXPECT_NE(rows(3).Text().find("DUNMORROW,BRUNO D"), std::string::npos);
    });

    gsPatientIEN = "7";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdSuicide);
        // The third form is older than the data view.
        ASSERT_EQ(c.lvSpecials.ListItems().Count(), 2);
        EXPECT_EQ(c.lvSpecials.ListItems()(1).SubItem(1), "S-0701");
        EXPECT_EQ(c.lvSpecials.ListItems()(1).SubItem(3), "ATTEMPT");
        EXPECT_EQ(c.lvSpecials.ListItems()(2).SubItem(1), "S-0702");
        // Deletes the selected first row, S-0701, leaving S-0702.
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.cmdSuiDelete);
        ASSERT_EQ(c.lvSpecials.ListItems().Count(), 1);
        EXPECT_EQ(c.lvSpecials.ListItems()(1).SubItem(1), "S-0702");
    });
}

// The loader takes internal dates as well, and fills empty dates in the
// caller's variables with the data view's.
TEST_F(SpecialsTest, SuicideLoaderDatesInEitherForm) {
    InChart([&](frmChart &c) {
        // Dates are in internal form, and the end date carries a time of .2359.
        std::string start = "3240601", end = "3241231.2359", key, lastDate, lastIEN, direction;
        int16_t maximum = 0;
        LoadSuicideFormList(c.lvSpecials, gbChartMode, start, end, maximum, key, lastDate, lastIEN,
                            direction);
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{"11/30/24|C-11|CLINICIAN,CASEY|ATTEMPT|1"}));
        // The loader reports the internal date and IEN of the last form it listed.
        EXPECT_EQ(lastDate, "3241130");
        EXPECT_EQ(lastIEN, "1");
        // With the dates cleared, the loader fills them with the data view's dates.
        start.clear();
        end.clear();
        LoadSuicideFormList(c.lvSpecials, gbChartMode, start, end, maximum, key, lastDate, lastIEN,
                            direction);
        EXPECT_EQ(start, "01/01/24");
        EXPECT_EQ(end, "12/31/25");
        // The second load replaces the list instead of adding to it, so it shows three rows rather
        // than four.
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 3);
    });
}

} // namespace chart_specials_test_cases
