// The group encounter window's checks against the stand-in: the header
// check step by step with its messages and focus, the inpatient contact
// without a clinic, a changed activity time carried into the patient rows,
// the topic, the patient list and the guards about an open patient row.
#include "group_env.h"

namespace group_checks_test_cases {

using namespace zorvane;
using namespace bh_env;
using namespace group_env;

// The fixture adds nothing to GroupEntryTest; the tests use its helpers InNewGroup, FillHeader,
// AddEntryRows, Pick, Load and Focused.
class GroupCheckTest : public GroupEntryTest {};

// Tomorrow's date, typed with a two-digit year the way a user would, so the date check must refuse
// it as later than today rather than as unreadable.
std::string Tomorrow() { return rt::Format(*rt::DateAdd("d", 1, rt::Date()), "mm/dd/yy"); }

// Each case starts from a fresh window whose header passes, spoils one field, and expects the
// check to stop with that field's message and focus.
TEST_F(GroupCheckTest, HeaderStopsAtTheFirstMissingOrWrongValue) {
    struct Case {
        const char *what;
        std::function<void(frmGroupEncounter &)> spoil;
        std::string message; // "" passes
        // Focus is the name of the control that must hold focus after a failure.
        std::string focus;
    };
    // Shared prefix: none + "Program!" gives "No value entered for required field Program!".
    const std::string none = "No value entered for required field ";
    const std::vector<Case> cases = {
        {"complete", [](frmGroupEncounter &) {}, "", ""},
        {"provider", [](frmGroupEncounter &e) { e.msPrimaryProvider.clear(); }, none + "Primary Provider!",
         "cmdPrimaryProvider"},
        {"date empty", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtEncounterDate, ""); },
         none + "Encounter Date!", "txtEncounterDate"},
        {"date wrong", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtEncounterDate, "13/45/20"); },
         "Enter a date for Encounter Date!", "txtEncounterDate"},
        {"date tomorrow", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtEncounterDate, Tomorrow()); },
         "Encounter Date cannot be later than Today!", "txtEncounterDate"},
        {"T+1", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtEncounterDate, "T+1"); },
         "Encounter Date cannot be later than Today!", "txtEncounterDate"},
        {"T", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtEncounterDate, "T"); }, "", ""},
        {"arrival", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtArrivalTime, "NOON"); },
         "Enter a number for Arrival Time!", "txtArrivalTime"},
        {"program", [](frmGroupEncounter &e) { e.msProgram.clear(); }, none + "Program!", "cmbProgram"},
        {"name", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtName, ""); }, none + "Group Name!", "txtName"},
        {"location", [](frmGroupEncounter &e) { e.msLocation.clear(); }, none + "Encounter Location!",
         "cmdLocation"},
        {"contact", [](frmGroupEncounter &e) { e.msContactType.clear(); }, none + "Type of Contact!",
         "cmdTypeOfContact"},
        {"community", [](frmGroupEncounter &e) { e.msCommunity.clear(); }, none + "Community of Service!",
         "cmdCommunityOfService"},
        {"activity", [](frmGroupEncounter &e) { e.msActivityText.clear(); }, none + "Activity!", "cmdActivity"},
        {"minutes", [](frmGroupEncounter &e) { Robot::Get().Retype(e.txtActivityTime, ""); },
         none + "Activity Time!", "txtActivityTime"},
        {"clinic", [](frmGroupEncounter &e) { e.msClinic.clear(); }, none + "Clinic!", "cmdClinic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own new group window, and SCOPED_TRACE names the case in any failure.
        InNewGroup([&](frmGroupEncounter &e) {
            FillHeader(e, false);
            // The header is checked from another page: a failure brings page 0 back.
            e.ShowGroupPage(1);
            c.spoil(e);
            // The message box is armed before the check, which shows it inside
            // ValidateGroupHeader; passing cases arm nothing.
            if (!c.message.empty()) Robot::Get().ExpectMsgBox(c.message);
            const bool passed = e.ValidateGroupHeader();
            EXPECT_EQ(passed, c.message.empty());
            // On success the check clears mbHeaderChanged and copies the fields into the ms
            // members: arrival "1200", today in VADT form, 60 minutes and clinic "MH", the values
            // FillHeader(e, false) leaves; typing "T" also resolves to today.
            if (passed) {
                EXPECT_FALSE(e.mbHeaderChanged);
                EXPECT_EQ(e.msArrivalTime, "1200");
                EXPECT_EQ(e.msEncounterDate, VADT(rt::Format(rt::Date(), "mm/dd/yyyy")));
                EXPECT_EQ(e.msActivityTime, "60");
                EXPECT_EQ(e.msClinic, "MH");
                return;
            }
            // A failure returns to page 0 although page 1 was showing, focuses the bad field and
            // leaves mbHeaderChanged set.
            EXPECT_EQ(e.SSTab1.Tab(), 0);
            EXPECT_EQ(Focused(), c.focus);
            EXPECT_TRUE(e.mbHeaderChanged);
        });
    }
}

// The activity time is whole minutes above 0: anything else stops the
// save at the header, before any visit is filed.
TEST_F(GroupCheckTest, TheActivityTimeIsWholeMinutesAboveZero) {
    // Each value fails a different rule: not a number, a decimal, zero, below zero; "-5" gets the
    // same message as "0".
    const struct {
        const char *typed, *message;
    } cases[] = {
        {"one", "Enter a number for Activity Time!"},
        {"1.5", "Enter a whole number for Activity Time, no decimal!"},
        {"0", "Activity Time must be greater than 0!"},
        {"-5", "Activity Time must be greater than 0!"},
    };
    auto &g = env->Server().globals();
    // Counts the numeric subscripts under KELVOREC, walking order from "" until it returns "";
    // non-numeric subscripts are skipped.
    auto records = [&g] {
        int n = 0;
        for (std::string v = g.order("KELVOREC", {""}); !v.empty(); v = g.order("KELVOREC", {v}))
            if (varnix::IsCanonicalNumber(v)) ++n;
        return n;
    };
    // Counted once before the loop, so every case must leave the count unchanged.
    const int before = records();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        InNewGroup([&](frmGroupEncounter &e) {
            auto &r = Robot::Get();
            FillHeader(e, false);
            r.Retype(e.txtActivityTime, c.typed);
            r.ExpectMsgBox(c.message);
            // Clicking Save rather than calling the check shows the save path itself stops at the
            // header: the window stays loaded on page 0 with focus on the minutes field.
            r.Click(e.cmdSave);
            EXPECT_TRUE(e.IsLoaded());
            EXPECT_EQ(e.SSTab1.Tab(), 0);
            EXPECT_EQ(Focused(), "txtActivityTime");
        });
        // Checked after each case, so a visit filed by any one case shows up at that case.
        EXPECT_EQ(records(), before) << "no visit filed";
    }
}

TEST_F(GroupCheckTest, AnInpatientContactDropsTheClinicAnyOtherNeedsOne) {
    // Adds contact-type entry 3 with its "B" cross-reference so the lookup can find INPATIENT.
    Load("^KELVOTOC(3,0)=\"INPATIENT^I\"\n^KELVOTOC(\"B\",\"INPATIENT\",3)=\"\"\n");
    InNewGroup([&](frmGroupEncounter &e) {
        FillHeader(e, false);
        // An inpatient contact chosen: the clinic goes, the check passes.
        Pick("", "INPATIENT");
        Robot::Get().Click(e.cmdTypeOfContact);
        ASSERT_EQ(e.msContactType, "INPATIENT");
        EXPECT_TRUE(e.ValidateGroupHeader());
        // The check itself clears the clinic name, its IEN and the label; FillHeader had set a
        // clinic, so a pass alone would not show this.
        EXPECT_EQ(e.msClinic, "");
        EXPECT_EQ(e.msClinicIEN, "");
        EXPECT_EQ(e.lblClinic.Caption(), "");
        // Back to an outpatient contact: now the clinic is missing.
        Pick("", "OUTPATIENT");
        Robot::Get().Click(e.cmdTypeOfContact);
        Robot::Get().ExpectMsgBox("No value entered for required field Clinic!");
        EXPECT_FALSE(e.ValidateGroupHeader());
        EXPECT_EQ(Focused(), "cmdClinic");
    });
}

TEST_F(GroupCheckTest, AChangedActivityTimeMovesTheRowsThatFollowedIt) {
    InNewGroup([&](frmGroupEncounter &e) {
        FillHeader(e, false);
        ASSERT_TRUE(e.ValidateGroupHeader());
        // Three patient rows whose time in group, column 9, is 60, 45 and 60.
        AddEntryRows(e, {"60", "45", "60"});
        auto minutes = [&] { return GroupTest::Column(e.lvPatEntry, 9); };

        // Down to 50: rows that equalled the old 60 follow to 50; the 45 row stays, being within
        // the new limit.
        Robot::Get().Retype(e.txtActivityTime, "50");
        EXPECT_TRUE(e.ValidateGroupHeader());
        EXPECT_EQ(minutes(), (std::vector<std::string>{"50", "45", "50"}));
        EXPECT_EQ(e.msActivityTime, "50");

        // Down to 40: the first row follows, the walk stops at 45 with that
        // row open for entry.
        Robot::Get().Retype(e.txtActivityTime, "40");
        // Rows are walked in order: row 1 (50) follows to 40, row 2 (45) exceeds 40 and did not
        // equal the old 50, so the walk stops; row 3 keeps 50, and msActivityTime keeps 50 because
        // the header failed.
        Robot::Get().ExpectMsgBox("Time in Group exceeds Activity Time!");
        EXPECT_FALSE(e.ValidateGroupHeader());
        EXPECT_EQ(minutes(), (std::vector<std::string>{"40", "45", "50"}));
        EXPECT_EQ(e.msActivityTime, "50");
        EXPECT_EQ(e.SSTab1.Tab(), 2);
        EXPECT_EQ(Focused(), "txtTimeInGroup");
        EXPECT_TRUE(e.cmdOK.Visible());
        // The stopped row is opened for entry: row 2 loaded into txtTimeInGroup, OK showing, and
        // its patient made current.
        EXPECT_EQ(e.mnEntryRow, 2);
        EXPECT_EQ(e.txtTimeInGroup.Text(), "45");
        EXPECT_EQ(gsPatientIEN, "22");

        // The row fixed, the header passes and the third row follows too.
        Robot::Get().Retype(e.txtTimeInGroup, "40");
        // OK accepts 40 and closes the row; the next check then moves row 3 from 50 to 40 because
        // it matched the last accepted 50.
        Robot::Get().Click(e.cmdOK);
        EXPECT_FALSE(e.cmdOK.Visible());
        EXPECT_TRUE(e.ValidateGroupHeader());
        EXPECT_EQ(minutes(), (std::vector<std::string>{"40", "40", "40"}));
    });
}

// With no rows nothing can exceed the activity time, so even a drop from 60 to 5 passes and is
// stored.
TEST_F(GroupCheckTest, WithoutPatientRowsAnyActivityTimePasses) {
    InNewGroup([&](frmGroupEncounter &e) {
        FillHeader(e, false);
        ASSERT_TRUE(e.ValidateGroupHeader());
        Robot::Get().Retype(e.txtActivityTime, "5");
        EXPECT_TRUE(e.ValidateGroupHeader());
        EXPECT_EQ(e.msActivityTime, "5");
    });
}

TEST_F(GroupCheckTest, TopicAndPatientListMessages) {
    InNewGroup([&](frmGroupEncounter &e) {
        FillHeader(e, false);
        auto &r = Robot::Get();
        // Two blanks after "for": the frame's caption begins with one.
        r.ExpectMsgBox("Nothing entered for  POV (Primary Group Topic)!");
        // An empty lvAxis1 fails the topic check, with focus on the add button.
        EXPECT_FALSE(e.ValidateGroupTopic());
        EXPECT_EQ(Focused(), "cmdAxis1Add");
        // One item added straight to the list satisfies the topic, so ValidateGroupEntry's failure
        // is about the note.
        e.lvAxis1.ListItems().Add(-1, "", "296.2");
        r.ExpectMsgBox("Nothing entered for S/O/A/P (Standard Group Note)!");
        EXPECT_FALSE(e.ValidateGroupEntry());
        EXPECT_EQ(Focused(), "txtSOAP");
        r.Retype(e.txtSOAP, "Group met.");
        EXPECT_TRUE(e.ValidateGroupEntry());

        // No rows fails with the patient page 1 shown and focus on cmdAddPts; one row is enough to
        // pass.
        r.ExpectMsgBox("No Patients entered!");
        EXPECT_FALSE(e.ValidatePatientList());
        EXPECT_EQ(e.SSTab1.Tab(), 1);
        EXPECT_EQ(Focused(), "cmdAddPts");
        AddEntryRows(e, {"60"});
        EXPECT_TRUE(e.ValidatePatientList());
    });
}

TEST_F(GroupCheckTest, TheOpenRowGuards) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        // No row open: neither guard stops anything.
        EXPECT_FALSE(e.CheckEntryPending());
        EXPECT_FALSE(e.mbEntryPending);
        r.ExpectMsgBox("Select a patient to continue!");
        EXPECT_TRUE(e.CheckEntryOpen());
        EXPECT_EQ(e.SSTab1.Tab(), 2);
        EXPECT_EQ(Focused(), "lvPatEntry");

        FillHeader(e);
        AddEntryRows(e, {"60"});
        e.ShowGroupPage(2);
        // Choosing row 1 and double-clicking opens it for entry, shown by cmdOK becoming visible.
        r.ChooseRow(e.lvPatEntry, 1);
        r.DblClick(e.lvPatEntry);
        ASSERT_TRUE(e.cmdOK.Visible());
        EXPECT_FALSE(e.CheckEntryOpen());
        // Leaving for page 0 with the row open: the pending guard brings page 2 back, focuses OK
        // and sets mbEntryPending.
        e.ShowGroupPage(0);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        EXPECT_TRUE(e.CheckEntryPending());
        EXPECT_TRUE(e.mbEntryPending);
        EXPECT_EQ(e.SSTab1.Tab(), 2);
        EXPECT_EQ(Focused(), "cmdOK");
        // The header check refuses too while the row is open.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        EXPECT_FALSE(e.ValidateGroupHeader());
        // Cancel closes the row, so the guard and its flag return to false.
        r.Click(e.cmdCancel);
        EXPECT_FALSE(e.CheckEntryPending());
        EXPECT_FALSE(e.mbEntryPending);
    });
}

// OK on an open row accepts 0 up to the activity time of 60 inclusive; "1O" ends in a letter O.
TEST_F(GroupCheckTest, TimeInGroupAtTheRowsOK) {
    struct Case {
        const char *typed;
        bool accepted;
    };
    // Empty or not a number is refused as well: the visit files it as minutes.
    const std::vector<Case> cases = {{"60", true}, {"15", true}, {"0", true}, {"61", false},
                                     {"", false},  {"abc", false}, {"1O", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        InNewGroup([&](frmGroupEncounter &e) {
            auto &r = Robot::Get();
            FillHeader(e);
            AddEntryRows(e, {"60"});
            ASSERT_TRUE(e.ValidateGroupHeader());
            e.ShowGroupPage(2);
            r.ChooseRow(e.lvPatEntry, 1);
            r.DblClick(e.lvPatEntry);
            r.Retype(e.txtTimeInGroup, c.typed);
            if (!c.accepted) r.ExpectMsgBox("Time in Group exceeds Activity Time!");
            r.Click(e.cmdOK);
            EXPECT_EQ(e.cmdOK.Visible(), !c.accepted);
            // A refused value leaves the row at its old 60 and the row open; Cancel closes it.
            EXPECT_EQ(e.lvPatEntry.ListItems()(1).SubItem(9), c.accepted ? c.typed : "60");
            if (!c.accepted) EXPECT_EQ(Focused(), "txtTimeInGroup");
            if (!c.accepted) r.Click(e.cmdCancel);
        });
    }
}

TEST_F(GroupCheckTest, InViewModeTheGuardsAnswerFalseAndShowNothing) {
    // Group 300 is filed a week back with patient 21, then opened with gsGroupEntryMode "R".
    GroupSpec s = Spec("300", GroupDay(-7), "VIEWED GROUP");
    s.patients = {"21"};
    Load(GroupGlobals(s));
    // Set before ShowGroupEncounter and cleared after, so the mode does not reach later tests.
    gsGroupEntryMode = "R";
    // The hook runs while the window is shown modally.
    Robot::Get().OnModal("frmGroupEncounter", [&](zor::Form &f) {
        auto &e = dynamic_cast<frmGroupEncounter &>(f);
        EXPECT_FALSE(e.CheckEntryPending());
        EXPECT_FALSE(e.CheckEntryOpen());
        // Page changes run no check.
        Robot::Get().ClickTab(e.SSTab1, 2);
        EXPECT_EQ(e.SSTab1.Tab(), 2);
        // Unloading inside the hook ends the modal show so ShowGroupEncounter returns.
        e.Unload();
    });
    ShowGroupEncounter("300");
    gsGroupEntryMode.clear();
}

} // namespace group_checks_test_cases
