// The behavioral-health options, the visit type, the all-patient visit list
// with its pages, and the shared routines (site parameters, the choosers,
// the primary provider) against the stand-in.
#include "chart_bh_env.h"

#include "varnix/store/globals.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitType.h"
#include "zorvane/common/callserver.h"
#include "platform/forms/defaultform.h"
#include "zorvane/common/frmChoose.h"

#include <cmath>
#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_visits_test_cases {

using namespace zorvane;
using namespace bh_env;

// This fixture is for the visit list and the shared routines. Each test starts outside chart mode,
// with no behavioral openers set and a data view of 01/01/11 to 12/31/12.
class BHVisits : public BHTest {
protected:
    void SetUp() override {
        BHTest::SetUp();
        Prepare();
    }
    // Tests that sign on again with Start call this afterwards to restore the same starting state.
    void Prepare() {
        gbChartMode = kFalse;
        BHOpeners() = {};
        gsDataViewStart = "01/01/11";
        gsDataViewEnd = "12/31/12";
    }
    // The openers are reset before the base teardown, because the callbacks set by tests capture
    // their locals by reference.
    void TearDown() override {
        BHOpeners() = {};
        Openers() = {};
        BHTest::TearDown();
    }
    // Visits of patients 1, 2 and 10 in turn, one a day from 01/01/11 at
    // 10:00, entry numbers from 1001; `sameTime` visits from the `from`-th
    // (newest first) share one date and time.
    void AddVisits(int n, int sameFrom = 0, int sameCount = 0) {
        std::string text;
        const char *patients[] = {"1", "2", "10"};
        for (int k = 0; k < n; ++k) {
            // newest gives the visit's place in the list, newest first: k = 0 is the oldest visit,
            // at place n.
            const int newest = n - k; // place in the list, newest first
            // For example, with n = 120, sameFrom = 46 and sameCount = 10, places 46 to 55 all get
            // day 75. That is k = 65 to 74, and the group straddles the edge of the first page at
            // 50.
            const int day = (sameCount && newest >= sameFrom && newest < sameFrom + sameCount)
                                ? n - sameFrom + 1
                                : k + 1;
            // A ".1" time is added to the date, and the seven-character date without the time goes
            // into a later piece.
            const std::string date = Internal(day) + ".1";
            const std::string ien = std::to_string(1001 + k), patient = patients[k % 3];
            // Each entry's zero node carries the patient number, and an "AC" index entry pairs the
            // patient with the visit number.
            text += "^KELVOREC(" + ien + ",0)=\"" + date + "^M^" + date.substr(0, 7) +
                    "^^^1^1^" + patient + "^^^^^^60^^^^^^^^^^^1^^^^^^^^R\"\n" +
                    "^KELVOREC(\"AC\"," + patient + "," + ien + ")=\"\"\n";
        }
        Load(text);
    }
    // Internal date of the day-th day from 01/01/11 (1 is that day).
    static std::string Internal(int day) {
        const rt::DateTime d = *rt::DateAdd("d", day - 1, *rt::CDate("01/01/2011"));
        return std::to_string(std::stoi(rt::Format(d, "yyyy")) - 1700) + rt::Format(d, "mmdd");
    }
    void Load(const std::string &text) {
        std::string err;
        // A failed ASSERT in this void helper returns only from Load, and the test that called it
        // goes on.
        ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), text, &err)) << err;
    }
    // Sub-item 9 of each row holds the visit's entry number.
    static std::vector<std::string> IENs(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).SubItem(9));
        return out;
    }
};

// ---------------------------------------------------------------------------
// Options and visit type

TEST_F(BHVisits, OptionButtonsFollowTheUsersKeys) {
    struct Case {
        std::vector<std::string> keys;
        bool programmer;
        std::vector<bool> shown; // buttons 0 to 3
        int closeRow;            // Close's place, 0 = button 0's
    };
    // Each case gives the user's keys, whether the user is a programmer, which of buttons 0 to 3
    // show, and the row of Close. A programmer sees every button whatever the keys, and a user
    // with no keys sees none, so Close takes row 0.
    const Case cases[] = {
        {{"ZORBHV"}, false, {false, false, true, false}, 1},
        {{"ZORBHG", "ZORBHA", "ZORBHV", "ZORSUI"}, false, {true, true, true, true}, 4},
        // Button 1 takes button 0's place: the next layouts keep the rows.
        {{"ZORBHA", "ZORSUI"}, false, {false, true, false, true}, 2},
        {{}, true, {true, true, true, true}, 4},
        {{}, false, {false, false, false, false}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        env->SetUserKeys(c.keys, c.programmer);
        frmBHOptions w;
        w.Show();
        // Pass 0 checks the first layout. The later passes check the layout after a resize with
        // every key granted.
        for (int pass = 0; pass < 3; ++pass) {
            // Button 0 keeps its place; the rows are its height apart less
            // the designed overlap (585 of 600).
            const int top = w.cmdOption[0].Top(), left = w.cmdOption[0].Left();
            // For example, a height of 600 gives a step of 585. The rounding keeps the value exact
            // for other heights.
            const int step = static_cast<int>(std::lround(w.cmdOption[0].Height() * 585.0 / 600));
            int row = 0;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(w.cmdOption[i].Visible(), c.shown[i]) << i;
                if (!c.shown[i]) continue;
                EXPECT_EQ(w.cmdOption[i].Top(), top + row * step) << i;
                EXPECT_EQ(w.cmdOption[i].Left(), left) << i;
                ++row;
            }
            // Close, button 4, follows the last shown button in the same column.
            EXPECT_EQ(w.cmdOption[4].Top(), top + c.closeRow * step);
            EXPECT_EQ(w.cmdOption[4].Left(), left);
            // A resize lays them out again the same way; a button hidden
            // once stays hidden even when the keys change.
            env->SetUserKeys({"ZORBHG", "ZORBHA", "ZORBHV", "ZORSUI"});
            w.Move(w.Left(), w.Top(), w.Width() + 600, w.Height() + 300);
            w.LayoutOptionButtons();
        }
        w.Unload();
    }
}

TEST_F(BHVisits, ASecondClickWhileAWindowIsOpenIsIgnored) {
    env->SetUserKeys({"ZORBHV", "ZORBHG"});
    frmBHOptions w;
    int opened = 0;
    // While the Visit opener runs, clicks on the Visit and Group buttons must be ignored, so only
    // this opener counts.
    BHOpeners().Visit = [&] {
        ++opened;
        Robot::Get().Click(w.cmdOption[2]);
        Robot::Get().Click(w.cmdOption[0]);
    };
    BHOpeners().Group = [&] { ++opened; };
    w.Show();
    Robot::Get().Click(w.cmdOption[2]);
    EXPECT_EQ(opened, 1);
    // Once the opener has returned, the Group click goes through.
    Robot::Get().Click(w.cmdOption[0]);
    EXPECT_EQ(opened, 2);
    Robot::Get().Click(w.cmdOption[4]);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(BHVisits, VisitTypeOKCancelAndCloseBox) {
    struct Case {
        const char *choice; // "" leaves the list as it opens
        const char *how;
        const char *code;
    };
    // Without a choice the list keeps "Regular", and OK gives "R". Cancel and the close box both
    // give "-1".
    const Case cases[] = {{"", "cmdOK", "R"},          {"Intake", "cmdOK", "I"},
                          {"Alcohol/Substance Abuse", "cmdOK", "A"},
                          {"Brief", "cmdCancel", "-1"}, {"Brief", "close", "-1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.choice) + "/" + c.how);
        // gsVisitTypeCode starts as "X", so each case shows that the dialog wrote a new value.
        gsVisitTypeCode = "X";
        Robot::Get().OnModal("frmVisitType", [&](zor::Form &f) {
            auto &t = dynamic_cast<frmVisitType &>(f);
            EXPECT_EQ(t.cmbVisitType.ListCount(), 6);
            EXPECT_EQ(t.cmbVisitType.Text(), "Regular");
            if (*c.choice) Robot::Get().Choose(t.cmbVisitType, c.choice);
            if (std::string(c.how) == "close")
                Robot::Get().CloseWindow(t);
            else
                Robot::Get().Click(t, c.how);
        });
        ShowVisitType();
        EXPECT_EQ(gsVisitTypeCode, c.code);
    }
    EXPECT_EQ(frmVisitType::VisitTypeCode("SAN (New)"), "S");
    EXPECT_EQ(frmVisitType::VisitTypeCode("SAN (Followup)"), "U");
    // The name match is case-sensitive: "regular" gives "-1".
    EXPECT_EQ(frmVisitType::VisitTypeCode("regular"), "-1");
}

// ---------------------------------------------------------------------------
// The visit list

TEST_F(BHVisits, PagesOfFiftyForwardAndBack) {
    struct Case {
        const char *name;
        int visits, sameFrom, sameCount;
        std::vector<int> pages; // rows of each page reached by Next
    };
    // A list of 49 fits on one page. Exactly 50 fills a page, and Next stays enabled after it,
    // reaching an empty second page. 120 visits take three pages.
    const Case cases[] = {
        {"49 visits", 49, 0, 0, {49}},
        {"exactly 50", 50, 0, 0, {50, 0}},
        {"120 over three pages", 120, 0, 0, {50, 50, 20}},
        {"one date and time over a page edge", 120, 46, 10, {50, 50, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs on afresh, so no visits are left over from the previous case.
        Start(kKeys, "CLIN1234", "CLIN!5678");
        Prepare();
        AddVisits(c.visits, c.sameFrom, c.sameCount);
        // An administrative entry (no patient) in the range is never listed.
        Load("^KELVOREC(999,0)=\"" + Internal(3) + ".1^M^" + Internal(3) + "^^^3\"\n");
        frmVisit w;
        w.Show();
        Robot::Get().Click(w.cmdDisplay);
        EXPECT_EQ(w.lvVisit.ColumnHeaders().Count(), 18);
        std::vector<std::vector<std::string>> seen;
        std::set<std::string> all;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            if (p > 0) Robot::Get().Click(w.cmdNext);
            EXPECT_EQ(w.PageNo(), static_cast<int>(p + 1));
            ASSERT_EQ(w.lvVisit.ListItems().Count(), c.pages[p]);
            seen.push_back(IENs(w.lvVisit));
            for (const std::string &ien : seen.back()) {
                EXPECT_NE(ien, "999");
                // Each entry number may appear only once over all pages, including the ten visits
                // that share one date and time across the page edge.
                EXPECT_TRUE(all.insert(ien).second) << ien << " twice";
            }
            EXPECT_EQ(w.cmdNext.Enabled(), p + 1 < c.pages.size()) << "Next";
            EXPECT_EQ(w.cmdPrevious.Enabled(), p > 0) << "Previous";
        }
        EXPECT_EQ(static_cast<int>(all.size()), c.visits);
        // Back to the first page, each page read again as it was.
        for (size_t p = c.pages.size(); p-- > 1;) {
            Robot::Get().Click(w.cmdPrevious);
            EXPECT_EQ(IENs(w.lvVisit), seen[p - 1]) << "page " << p;
        }
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        // Next is enabled again on the first page unless the list had only one page.
        EXPECT_EQ(w.cmdNext.Enabled(), c.pages.size() > 1);
        w.Unload();
    }
}

TEST_F(BHVisits, TheRowsNameTheirPatientNewestFirst) {
    // Visits 1001 to 1003 go to patients 1, 2 and 10 on 01/01/11 to 01/03/11. Newest first, row 1
    // is patient 10's 1003 and row 3 is patient 1's.
    AddVisits(3);
    frmVisit w;
    w.Show();
    Robot::Get().Click(w.cmdDisplay);
    ASSERT_EQ(Rows(w.lvVisit).size(), 3u);
    EXPECT_EQ(w.lvVisit.ListItems()(1).Text(), "01/03/11");
    EXPECT_EQ(w.lvVisit.ListItems()(1).SubItem(1), "BEHAV,TENNY");
    EXPECT_EQ(w.lvVisit.ListItems()(1).SubItem(2), "");
    EXPECT_EQ(w.lvVisit.ListItems()(1).SubItem(6), "REGULAR");
    EXPECT_EQ(w.lvVisit.ListItems()(1).SubItem(9), "1003");
    EXPECT_EQ(w.lvVisit.ListItems()(1).SubItem(17), "10");
    EXPECT_EQ(w.lvVisit.ListItems()(3).SubItem(1), "BEHAV,BETTY");
    EXPECT_EQ(w.lvVisit.ListItems()(3).SubItem(17), "1");
    w.Unload();
}

TEST_F(BHVisits, NextKeepsTheStartOfItsDisplayAndDisplayTakesTheNewOne) {
    // The 120 visits run from 01/01/11 (day 1) to 04/30/11 (day 120), and day 100 is 04/10/11.
    AddVisits(120);
    frmVisit w;
    w.Show();
    Robot::Get().Click(w.cmdDisplay);
    // The start moved to the 100th day after the first full page: Next
    // still reaches the visits before it.
    Robot::Get().Type(w.DTPickerDataViewStart, "04/10/2011");
    // Next keeps the start of the display that began the paging, so two Nexts still reach the 20
    // oldest visits, from before 04/10/11.
    Robot::Get().Click(w.cmdNext);
    Robot::Get().Click(w.cmdNext);
    EXPECT_EQ(w.lvVisit.ListItems().Count(), 20);
    Robot::Get().Click(w.cmdDisplay);
    // Display takes the new start: 04/10/11 to 04/30/11 is 21 visits on one page, so Next is
    // disabled.
    EXPECT_EQ(w.lvVisit.ListItems().Count(), 21); // 04/10/11 to 04/30/11
    EXPECT_FALSE(w.cmdNext.Enabled());
    w.Unload();
}

// Visits exist, but the read fails, so only the 18 column headers remain. Next is disabled and the
// failure text is kept in gsLastError.
TEST_F(BHVisits, AFailedReadLeavesTheHeadersOnly) {
    AddVisits(60);
    env->Server().registerProcedure("WEX GENLIST", FailingList("KELVO RECORD"));
    frmVisit w;
    w.Show();
    Robot::Get().ExpectMsgBox("KELVO RECORD is not open!");
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(w.lvVisit.ColumnHeaders().Count(), 18);
    EXPECT_EQ(w.lvVisit.ListItems().Count(), 0);
    EXPECT_FALSE(w.cmdNext.Enabled());
    EXPECT_EQ(gsLastError, "KELVO RECORD is not open!");
    w.Unload();
}

TEST_F(BHVisits, EditPrintAndDeleteTheSelectedVisit) {
    AddVisits(3);
    std::string openedIEN, printed;
    VBool editMode = kFalse, chartMode = kTrue;
    // The openers only record the globals they find, so the test can check what Edit and Print
    // hand on.
    PatientOpeners().VisitReg = [&] {
        openedIEN = gsBHRecordIEN;
        editMode = gbEditMode;
        chartMode = gbChartMode;
    };
    ChartOpeners().VisitBrowse = [&] {
        printed = VisitBrowseRequest().gsReportRequested + "/" + VisitBrowseRequest().gsKey;
    };
    frmVisit w;
    w.Show();
    // Nothing listed, nothing chosen: nothing can be opened, printed or
    // deleted.
    for (zor::CommandButton *b : {&w.cmdEdit, &w.cmdPrint, &w.cmdDelete})
        EXPECT_FALSE(b->Enabled()) << b->Name();

    Robot::Get().Click(w.cmdDisplay);
    // Row 2 is visit 1002, the middle one of the three, newest first.
    Robot::Get().ChooseRow(w.lvVisit, 2);
    Robot::Get().Click(w.cmdEdit);
    EXPECT_EQ(openedIEN, "1002");
    EXPECT_EQ(editMode, kTrue);
    EXPECT_EQ(chartMode, kFalse);
    openedIEN.clear();
    // Enter in the list opens the selected visit just as Edit does.
    Robot::Get().PressKey(w.lvVisit, zor::vbKeyReturn);
    EXPECT_EQ(openedIEN, "1002");
    Robot::Get().Click(w.cmdPrint);
    EXPECT_EQ(printed, "ENCOUNTER/1002");

    // Answering No leaves all three rows. Answering Yes removes 1002 from the list, and a new
    // Display shows it is gone from the file too.
    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
    Robot::Get().Click(w.cmdDelete);
    EXPECT_EQ(w.lvVisit.ListItems().Count(), 3);
    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
    Robot::Get().Click(w.cmdDelete);
    EXPECT_EQ(IENs(w.lvVisit), (std::vector<std::string>{"1003", "1001"}));
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(IENs(w.lvVisit), (std::vector<std::string>{"1003", "1001"}));
    w.Unload();
}

TEST_F(BHVisits, DeleteNeedsTheKeyOnBothSides) {
    // This user's keys leave Delete disabled, and the server refuses the delete on its own with an
    // error.
    Start(kClerkKeys, "CLERK123", "CLERK!456");
    Prepare();
    AddVisits(2);
    frmVisit w;
    w.Show();
    EXPECT_FALSE(w.cmdDelete.Enabled());
    w.Unload();
    std::string error;
    CallServer("ZORBH DELETE RECORD", "1001", true, error);
    EXPECT_NE(error, "");
}

TEST_F(BHVisits, AddChoosesAPatientThenTheTypeThenOpensTheForm) {
    Openers().ChoosePatient = ShowChoosePatient;
    PatientOpeners().VisitType = ShowVisitType;
    std::string opened;
    PatientOpeners().VisitReg = [&] {
        opened = gsPatientIEN + "/" + gsVisitTypeCode + "/" + std::to_string(gbEditMode) + "/" +
                 gsBHRecordIEN;
    };
    // Patient 10, registered at the user's division.
    Load("^DPT(\"B\",\"BEHAV,TENNY\",10)=\"\"\n^KEMRAPAT(10,0)=\"10\"\n"
         "^KEMRAPAT(10,41,0)=\"^9000001.41P^1^1\"\n^KEMRAPAT(10,41,1,0)=\"1^T10\"\n");
    // A leftover record number must not reach a new visit: the opener records it as empty.
    gsBHRecordIEN = "77";
    frmVisit w;
    w.Show();
    EXPECT_EQ(gnSelectFor, 1);
    // The type dialog opens from inside the patient chooser's flow, so its handler is set up
    // within the chooser's handler.
    Robot::Get().OnModal("frmChoosePat", [&](zor::Form &f) {
        Robot::Get().OnModal("frmVisitType", [&](zor::Form &t) {
            Robot::Get().Choose(t, "cmbVisitType", "Brief");
            Robot::Get().Click(t, "cmdOK");
        });
        // Typing the name and pressing Display picks the one matching patient. That starts the
        // type dialog and then the visit form, after which the chooser waits for another patient.
        Robot::Get().Retype(f, "txtEntry", "BEHAV,TENNY");
        Robot::Get().Click(f, "cmdDisplay");
        // The one patient was taken; the window waits for the next.
        Robot::Get().CloseWindow(f);
    });
    Robot::Get().Click(w.cmdAdd);
    // The result is patient 10, type B, edit mode 0 and an empty record number.
    EXPECT_EQ(opened, "10/B/0/");
    w.Unload();
}

// ---------------------------------------------------------------------------
// Shared routines

TEST_F(BHVisits, SiteParametersByProgram) {
    struct Case {
        const char *program;
        const char *community, *communityIEN, *clinic, *clinicIEN;
    };
    const Case cases[] = {{"S", "CHEYENNE FORKS", "2", "SW", "2"},
                          {"C", "DUPREE", "3", "CD", "3"},
                          {"M", "EAGLE BUTTE", "1", "MH", "1"},
                          {"", "EAGLE BUTTE", "1", "MH", "1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        std::string out[11];
        GetBHSiteParameters(c.program, out[0], out[1], out[2], out[3], out[4], out[5], out[6],
                            out[7], out[8], out[9], out[10]);
        EXPECT_EQ(std::vector<std::string>(out, out + 11),
                  (std::vector<std::string>{c.community, "NORTHSIDE CLINIC", c.clinic,
                                            c.communityIEN, "1", c.clinicIEN, "OUTPATIENT", "A",
                                            "1", "B", "1"}));
        EXPECT_EQ(gsLastError, "");
    }
    // A division without parameters changes no output.
    {
        varnix::Globals &g = env->Server().globals();
        varnix::Globals::Transaction tx(g);
        g.kill("KELVOSP", {"1"});
        ASSERT_TRUE(tx.commit());
    }
    std::string out[11];
    // Every output is preset, so the test shows that none of them is assigned when no parameters
    // exist.
    for (std::string &o : out)
        o = "kept";
    GetBHSiteParameters("M", out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8],
                        out[9], out[10]);
    for (const std::string &o : out)
        EXPECT_EQ(o, "kept");
}

// Names (sub-item 1) of the chooser's rows as listed.
std::vector<std::string> ListedNames(zor::Form &f) {
    auto &list = Robot::Get().Get<zor::ListView>(f, "lvItems");
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out.push_back(list.ListItems()(i).SubItem(1));
    return out;
}

TEST_F(BHVisits, ActivityChooserScreensAndResults) {
    struct Case {
        const char *filter;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"P", {"INDIVIDUAL THERAPY", "GROUP THERAPY"}},
        {"", {"INDIVIDUAL THERAPY", "GROUP THERAPY", "CASE REVIEW"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // A value of "?" asks for the list. Cancelling clears the value and leaves the number as
        // it was.
        std::string value = "?", ien = "5";
        Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
            EXPECT_EQ(ListedNames(f), c.listed);
            Robot::Get().Click(f, "cmdExit");
        });
        ChooseActivityCode(value, ien, c.filter, "", kTrue);
        // Cancel: "?" comes back empty, the number as it was.
        EXPECT_EQ(value, "");
        EXPECT_EQ(ien, "5");
    }
    // Any other filter: the codes done without a patient; the only one is
    // taken without asking.
    std::string value = "?", ien;
    // With filter "N" only one code remains, and it is returned without showing the chooser.
    ChooseActivityCode(value, ien, "N", "", kFalse);
    EXPECT_EQ(value + "/" + ien, "CASE REVIEW/3");
    value = "?";
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
        Robot::Get().ChooseRow(f, "lvItems", 2);
        Robot::Get().Click(f, "cmdOK");
    });
    ChooseActivityCode(value, ien, "P", "", kFalse);
    EXPECT_EQ(value + "/" + ien, "GROUP THERAPY/2");
    // Clear in the chooser empties both the value and the number.
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) { Robot::Get().Click(f, "cmdClear"); });
    value = "?";
    ChooseActivityCode(value, ien, "P", "", kFalse);
    EXPECT_EQ(value + "/" + ien, "/");
}

TEST_F(BHVisits, POVChoosersScreensAndDefaults) {
    zor::Form holder("holder");
    zor::ListView target(holder, "lvTarget");
    target.SetView(zor::lvwReport);
    for (const char *h : {"POV", "Code", "IEN", "Flag", "Narrative"})
        target.ColumnHeaders().Add(-1, "", h, 600);
    // "?" lists the active codes at once, without the recent ones; the
    // defaults are written back.
    std::string value = "?", ien, items, columns;
    int16_t check = 0;
    bool mru = true;
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
        // nMRU is zero, so no recently used codes are offered before the list.
        mru = dynamic_cast<frmChoose &>(f).nMRU != 0;
        EXPECT_EQ(ListedNames(f),
                  (std::vector<std::string>{"NO SHOW", "MAJOR DEPRESSION", "ANXIETY STATE"}));
        Robot::Get().Click(f, "cmdExit");
    });
    ChoosePOVCodes(value, ien, items, "", target, columns, check, "", kTrue);
    EXPECT_FALSE(mru);
    // With empty columns and a zero check, the routine writes back its default column layout and
    // 4.
    EXPECT_EQ(columns, "i,+,1,2,A,2,3^i,+,2,1,A,1,3");
    EXPECT_EQ(check, 4);
    // The no-show screen leaves one code, taken without asking.
    value = "?";
    columns = "1,2,3,A^2,1,3,A";
    check = 2;
    // With the no-show screen only one code is left. It is added to the target list directly, and
    // the columns and check passed in are kept.
    ChoosePOVCodes(value, ien, items, "WEXV(WEXFILE,.01)\\1=8&(WEXV(WEXFILE,.01)<8.4)", target,
                   columns, check, "", kTrue);
    ASSERT_EQ(target.ListItems().Count(), 1);
    EXPECT_EQ(Rows(target)[0].find("NO SHOW") != std::string::npos, true) << Rows(target)[0];
    EXPECT_EQ(columns, "1,2,3,A^2,1,3,A");
    EXPECT_EQ(check, 2);

    // The primary POV: the active codes, the chosen one handed back.
    value = "?";
    ien.clear();
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(ListedNames(f),
                  (std::vector<std::string>{"NO SHOW", "MAJOR DEPRESSION", "ANXIETY STATE"}));
        Robot::Get().ChooseRow(f, "lvItems", 2);
        Robot::Get().Click(f, "cmdOK");
    });
    // The primary POV chooser lists the same active codes and returns the chosen name and its
    // number.
    ChoosePrimaryPOV(value, ien, "ALLPATIENT", kTrue);
    EXPECT_EQ(value + "/" + ien, "MAJOR DEPRESSION/1");
}

TEST_F(BHVisits, TypeOfContactAndAxisIVChangeOnlyWhenChosen) {
    std::string value = "TELEPHONE", ien = "2";
    // Leaving the chooser keeps the earlier contact type and number. Choosing row 1 replaces both.
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) { Robot::Get().Click(f, "cmdExit"); });
    ChooseTypeOfContact(value, ien);
    EXPECT_EQ(value + "/" + ien, "TELEPHONE/2");
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
        Robot::Get().ChooseRow(f, "lvItems", 1);
        Robot::Get().Click(f, "cmdOK");
    });
    ChooseTypeOfContact(value, ien);
    EXPECT_EQ(value + "/" + ien, "OUTPATIENT/1");

    zor::Form holder("holder");
    zor::ListView target(holder, "lvTarget");
    target.SetView(zor::lvwReport);
    for (const char *h : {"Narrative", "Code", "IEN"})
        target.ColumnHeaders().Add(-1, "", h, 600);
    std::string axis = "kept", axisIEN = "kept", items = "kept";
    Robot::Get().OnModal("frmChoose", [&](zor::Form &f) { Robot::Get().Click(f, "cmdExit"); });
    // Leaving the Axis IV chooser assigns nothing and adds no rows to the target list.
    ChooseAxis4Codes(axis, axisIEN, items, target, "1,2,,0,A^2,1,,0,A", 2);
    EXPECT_EQ(axis + axisIEN + items, "keptkeptkept");
    EXPECT_EQ(target.ListItems().Count(), 0);
}

TEST_F(BHVisits, SavePrimaryProviderKeepsOnePrimaryAndEverySecondary) {
    varnix::Globals &g = env->Server().globals();
    // The lambda walks the visit's "AD" index and returns each provider entry's zero node in index
    // order.
    auto entries = [&](const std::string &visit) {
        std::vector<std::string> out;
        varnix::Subs where{"AD", visit, ""};
        for (std::string e = g.order("KELVORPRV", where); !e.empty();
             where.back() = e, e = g.order("KELVORPRV", where))
            out.push_back(g.get("KELVORPRV", {e, "0"}));
        return out;
    };
    using V = std::vector<std::string>;
    // A new visit without providers gets its primary.
    Load("^KELVOREC(31,0)=\"3240601.1^M^3240601^^^1^1^1\"\n");
    gbEditMode = kFalse;
    // A true result means an entry was filed. A new visit gets one primary entry: provider 5,
    // patient 1, visit 31, P.
    EXPECT_TRUE(SavePrimaryProvider("31", "THERAPIST,TOM", "5", "1"));
    EXPECT_EQ(entries("31"), (V{"5^1^31^P"}));
    // The same provider again: nothing filed.
    EXPECT_FALSE(SavePrimaryProvider("31", "THERAPIST,TOM", "5", "1"));
    EXPECT_EQ(entries("31"), (V{"5^1^31^P"}));
    // An edited visit whose first entry is a secondary provider keeps it.
    Load("^KELVOREC(32,0)=\"3240602.1^M^3240602^^^1^1^1\"\n"
         "^KELVORPRV(50,0)=\"6^1^32^S\"\n^KELVORPRV(\"AD\",32,50)=\"\"\n");
    gbEditMode = kTrue;
    // In edit mode the existing secondary entry is kept and a primary entry is added after it.
    EXPECT_TRUE(SavePrimaryProvider("32", "THERAPIST,TOM", "5", "1"));
    EXPECT_EQ(entries("32"), (V{"6^1^32^S", "5^1^32^P"}));
    // A new primary replaces the old one, wherever it stands.
    EXPECT_TRUE(SavePrimaryProvider("32", "WORKER,SOCIAL", "6", "1"));
    EXPECT_EQ(entries("32"), (V{"6^1^32^S", "6^1^32^P"}));
    // An entry without a patient files none.
    Load("^KELVOREC(33,0)=\"3240603.1^M^3240603^^^31\"\n");
    // With an empty patient number, the call still succeeds and files an entry whose patient piece
    // is empty.
    EXPECT_TRUE(SavePrimaryProvider("33", "THERAPIST,TOM", "5", ""));
    EXPECT_EQ(entries("33"), (V{"5^^33^P"}));
}

} // namespace behavioral_visits_test_cases
