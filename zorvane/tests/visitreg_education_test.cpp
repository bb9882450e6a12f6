// The visit form's education list against the stand-in: the placeholder
// and a new visit's first entry, the editor's checks, Individual or Group,
// the CPT look-up's Clear, deletions, Cancel, and the save's filing order
// with a failure and a second Save.
#include "sweep_env.h"
#include "visitreg_pages_env.h"
#include "zorvane/common/unsettled.h"

#include "zorvane/common/frmChoose.h"
#include "zorvane/common/pieces.h"

#include <map>

namespace visitreg_education_test_cases {

using namespace zorvane;
using bh_env::FilerTap;
using zor::robot::Robot;

constexpr const char *kEduFile = "KELVO RECORD PATIENT EDUCATION";

// One entry as the editor takes it; empty texts are left as they are.
struct Entry {
    std::string topic; // typed into the topic chooser; "" chooses none
    std::string time, level, goal, status, comment;
    bool group = false;
};

class EducationTest : public visitreg_pages_env::VisitPagesTest {
protected:
    void SetUp() override {
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/visitedu/visitedu.glo"));
        // An edited visit is linked again at the save.
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                        [](varnix::Session &, const varnix::Request &) { return std::string("1\x1e"); });
    }

    std::string G(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    // The education entries of a visit: their node 0 by IEN.
    std::map<std::string, std::string> EntriesOf(const std::string &visit) {
        std::map<std::string, std::string> entries;
        for (std::string ien = env->Server().globals().order("KELVORED", {""}); !ien.empty();
             ien = env->Server().globals().order("KELVORED", {ien}))
            if (ien != "AD" && ien != "B" && GetPiece(G("KELVORED", {ien, "0"}), "^", 3) == visit)
                entries[ien] = G("KELVORED", {ien, "0"});
        return entries;
    }

    static void ToEducation(frmVisitReg &w) {
        Robot::Get().ClickTab(w.SSTab1, frmVisitReg::kPageWellness);
        Robot::Get().ClickTab(w.SSTab2, 0);
    }
    // The rows as "text|column 1|column 2|IEN|Modified|Individual/Group".
    static std::vector<std::string> Rows(frmVisitReg &w) {
        std::vector<std::string> rows;
        auto &items = w.lvEduHistory.ListItems();
        for (int i = 1; i <= items.Count(); ++i) {
            zor::ListItem &r = items(i);
            rows.push_back(r.Text() + "|" + r.SubItem(1) + "|" + r.SubItem(2) + "|" + r.SubItem(4) + "|" +
                           r.SubItem(10) + "|" + r.SubItem(13));
        }
        return rows;
    }
    // Fills the open editor with the entry.
    static void Fill(frmVisitReg &w, const Entry &e) {
        auto &r = Robot::Get();
        if (!e.topic.empty()) {
            bh_env::ChooseNext(e.topic);
            r.Click(w.cmdTopic);
        }
        if (e.group) r.Click(w.rbType1);
        if (!e.level.empty()) r.Choose(w.cbCompLev, e.level);
        r.Retype(w.txtEduTime, e.time);
        if (!e.goal.empty()) r.Retype(w.txtGoalSet, e.goal);
        if (!e.status.empty()) r.Choose(w.cbOutcome, e.status);
        if (!e.comment.empty()) r.Retype(w.txtEduComment, e.comment);
    }
    static void Add(frmVisitReg &w, const Entry &e) {
        Robot::Get().Click(w.cmdEducAdd);
        Fill(w, e);
        Robot::Get().Click(w.cmdEduOK);
        EXPECT_FALSE(w.cmdEduOK.Visible()) << e.topic;
    }
    // Visit 101's entries changed every way, ready to be saved: one added,
    // the first edited, the second removed.
    static void ChangeThreeWays(frmVisitReg &w) {
        ToEducation(w);
        Add(w, {"MEDIC", "12", "FAIR"});
        Robot::Get().ChooseRow(w.lvEduHistory, 1);
        Robot::Get().Click(w.cmdEducEdit);
        Robot::Get().Retype(w.txtEduTime, "40");
        Robot::Get().Click(w.cmdEduOK);
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().Click(w.cmdEducDelete);
        Savable(w);
    }
    // What makes visit 101 pass the save's checks.
    static void Savable(frmVisitReg &w) {
        for (zor::TextBox *box : {&w.txtChiefComplaint, &w.txtVisitFlag})
            if (!box->Text().empty()) bh_env::Enter(*box, "");
    }
    static bool ListArea(frmVisitReg &w) {
        return w.lvEduHistory.Enabled() && w.cmdEducEdit.Enabled() && w.cmdEducDelete.Enabled();
    }
};

TEST_F(EducationTest, ANewVisitOffersOnlyAddUntilItsFirstEntry) {
    Open("R", "", [&](frmVisitReg &w) {
        ToEducation(w);
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 0);
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 14);
        EXPECT_TRUE(w.cmdEducAdd.Enabled());
        EXPECT_FALSE(w.lvEduHistory.Enabled());
        EXPECT_FALSE(w.cmdEducEdit.Enabled());
        EXPECT_FALSE(w.cmdEduOK.Visible());
        EXPECT_FALSE(w.txtEduTime.Enabled());

        Robot::Get().Click(w.cmdEducAdd);
        EXPECT_TRUE(w.cmdEduOK.Visible());
        EXPECT_TRUE(w.cmdEduCancel.Visible());
        EXPECT_TRUE(w.txtEduTime.Enabled());
        EXPECT_TRUE(w.rbType0.Value()) << "Individual whenever the editor opens";
        EXPECT_FALSE(w.cmdEducAdd.Enabled());
        Fill(w, {"EXER", "20", "GOOD", "Walk daily", "GOAL MET", "Keen"});
        Robot::Get().Click(w.cmdEduOK);
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"EXERCISE|20|GOOD||Y|I"}));
        EXPECT_TRUE(ListArea(w));
        EXPECT_FALSE(w.cmdEduOK.Visible());
        EXPECT_TRUE(w.bEducationChanged);
        EXPECT_NE(w.sEducationSnapshot.find("EXERCISE^20^GOOD"), std::string::npos);
    });
}

TEST_F(EducationTest, AStoredVisitWithoutEntriesOffersTheWholeListArea) {
    Open("", "105", [&](frmVisitReg &w) {
        ToEducation(w);
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 0);
        EXPECT_TRUE(ListArea(w));
        EXPECT_TRUE(w.cmdEducAdd.Enabled());
        // With no row, Edit and Delete do nothing.
        Robot::Get().Click(w.cmdEducEdit);
        EXPECT_FALSE(w.cmdEduOK.Visible());
        Robot::Get().Click(w.cmdEducDelete);
        EXPECT_EQ(w.nDeletedEducation, 0);
        EXPECT_FALSE(w.bEducationChanged);
    });
}

TEST_F(EducationTest, AStoredVisitWithoutItsDateShowsThePlaceholderUntilTheFirstOK) {
    Open("", "111", [&](frmVisitReg &w) {
        ToEducation(w);
        ASSERT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 1);
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders()(1).Text(), "No Data");
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"No Patient Education Data Found|||||"}));
        EXPECT_TRUE(w.cmdEducAdd.Enabled());
        EXPECT_FALSE(w.lvEduHistory.Enabled());
        EXPECT_FALSE(w.cmdEducDelete.Enabled());

        // Cancel keeps the placeholder and only Add.
        Robot::Get().Click(w.cmdEducAdd);
        Robot::Get().Click(w.cmdEduCancel);
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 1);
        EXPECT_FALSE(w.lvEduHistory.Enabled());
        EXPECT_TRUE(w.cmdEducAdd.Enabled());

        // A topic whose name begins with "No" replaces the placeholder, and
        // is then an entry like any other: the next OK keeps it.
        Add(w, {"N", "10", "FAIR"});
        ASSERT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 14);
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders()(1).Text(), "Education Topic");
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders()(2).Text(), "Time Spent");
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"No smoking at home|10|FAIR||Y|I"}));
        EXPECT_TRUE(ListArea(w));
        Add(w, {"DEPR", "5", "POOR"});
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"No smoking at home|10|FAIR||Y|I", "DEPRESSION|5|POOR||Y|I"}));
    });
}

// While the editor is open, other pages, other rows and the save wait for
// its OK or Cancel.
TEST_F(EducationTest, AnOpenEditorHoldsThePageAndTheSave) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    Open("", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        Savable(w);
        ToEducation(w);
        r.Click(w.cmdEducAdd);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab1, frmVisitReg::kPagePOV);
        EXPECT_EQ(w.SSTab1.Tab(), frmVisitReg::kPageWellness);
        EXPECT_EQ(w.SSTab2.Tab(), 0);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab2, 2);
        EXPECT_EQ(w.SSTab2.Tab(), 0);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_TRUE(tap.requests.empty());
        r.Click(w.cmdEduCancel);
        EXPECT_FALSE(w.bEducationChanged) << "Cancel marks nothing for the save";
        r.ClickTab(w.SSTab2, 2);
        EXPECT_EQ(w.SSTab2.Tab(), 2);
    });
}

// What a review of another visit does to the page, by the routines it
// calls: other rows shown read-only, then the list as the last change left
// it, columns and all.
TEST_F(EducationTest, TheEndOfAReviewBringsBackTheListAsLastChanged) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().Click(w.cmdEducDelete);
        const std::string kept = w.sEducationSnapshot;
        // The stored rows stand in for another visit's.
        w.sReviewMode = "R";
        w.LoadEducationRows(*w.oVisitFile);
        w.ShowEducationForReview();
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 2);
        EXPECT_TRUE(w.lvEduHistory.Enabled());
        EXPECT_FALSE(w.cmdEducAdd.Enabled());
        EXPECT_TRUE(w.cmdEduOK.Visible());
        EXPECT_FALSE(w.cmdEduCancel.Visible());
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().DblClick(w.lvEduHistory);
        EXPECT_EQ(w.lblTopic.Caption(), "MEDICATIONS") << "shown";
        EXPECT_FALSE(w.txtEduTime.Enabled()) << "read-only";
        Robot::Get().Click(w.cmdEduOK);
        EXPECT_EQ(w.sReviewMode, "");
        EXPECT_FALSE(w.cmdEduOK.Visible());
        w.EndEducationReview();
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"DEPRESSION|15|GOOD|1||I"}));
        EXPECT_EQ(w.sEducationSnapshot, kept);
        EXPECT_TRUE(ListArea(w));
        EXPECT_EQ(w.lblTopic.Caption(), "");
    });
    // A list that showed the placeholder takes the rows with all their
    // columns, and gets its single column back at the end.
    Open("", "111", [&](frmVisitReg &w) {
        ToEducation(w);
        w.RestoreEducationList("EXERCISE^20^GOOD^^^^3^^^Keen^^^^I");
        EXPECT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 14);
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"EXERCISE|20|GOOD|||I"}));
        w.EndEducationReview();
        ASSERT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 1);
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"No Patient Education Data Found|||||"}));
        EXPECT_FALSE(w.lvEduHistory.Enabled());
        EXPECT_TRUE(w.cmdEducAdd.Enabled());
    });
}

TEST_F(EducationTest, TheChecksOfOKInTheirOrder) {
    const struct {
        Entry entry;
        const char *message; // "" passes
        const char *focus;
    } cases[] = {
        {{"", "10", "GOOD"}, "No value entered for required field Education Topic!", "cmdTopic"},
        {{"EXER", "10", ""}, "No value entered for required field Level of Understanding!", "cbCompLev"},
        {{"EXER", "", "GOOD"}, "Enter a number for Time!", "txtEduTime"},
        {{"EXER", "abc", "GOOD"}, "Enter a number for Time!", "txtEduTime"},
        {{"EXER", "1.5", "GOOD"}, "Enter a whole number for Time, no decimal!", "txtEduTime"},
        {{"EXER", "0", "GOOD"}, "Enter a number for Time, greater than zero!", "txtEduTime"},
        {{"EXER", "1", "GOOD", "Walk^daily"}, "Remove ^ and control characters from Goal!", "txtGoalSet"},
        {{"EXER", "1", "GOOD", "", "", "Odds 50^50"}, "Remove ^ and control characters from Comment!",
         "txtEduComment"},
        {{"EXER", "1", "GOOD", "Walk daily"}, "", ""},
    };
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.message) + " " + c.entry.time);
            const int rows = w.lvEduHistory.ListItems().Count();
            Robot::Get().Click(w.cmdEducAdd);
            Fill(w, c.entry);
            if (*c.message) Robot::Get().ExpectMsgBox(c.message);
            Robot::Get().Click(w.cmdEduOK);
            if (!*c.message) {
                EXPECT_FALSE(w.cmdEduOK.Visible());
                EXPECT_EQ(w.lvEduHistory.ListItems().Count(), rows + 1);
                continue;
            }
            EXPECT_TRUE(w.cmdEduOK.Visible()) << "the editor stays open";
            EXPECT_EQ(w.lvEduHistory.ListItems().Count(), rows);
            ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
            EXPECT_EQ(zor::Screen::ActiveControl()->Name(), c.focus);
            Robot::Get().Click(w.cmdEduCancel);
        }
        EXPECT_EQ(w.txtEduTime.MaxLength(), 4);
        EXPECT_EQ(w.txtGoalSet.MaxLength(), 68);
        EXPECT_EQ(w.txtEduComment.MaxLength(), 100);
    });
}

TEST_F(EducationTest, GroupChoosesLevelFourIsFiledAsGroupAndOpensAsGroup) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Robot::Get().Click(w.cmdEducAdd);
        Robot::Get().Choose(w.cbCompLev, "POOR");
        Robot::Get().Click(w.rbType1);
        EXPECT_EQ(w.cbCompLev.Text(), "GROUP-NO ASSESSMENT");
        EXPECT_EQ(w.sEduLOU, "4");
        Fill(w, {"MEDIC", "30"});
        Robot::Get().Click(w.cmdEduOK);
        EXPECT_EQ(Rows(w).back(), "MEDICATIONS|30|GROUP-NO ASSESSMENT||Y|G");
        // Reopened, the row shows its own choice and level.
        Robot::Get().ChooseRow(w.lvEduHistory, 3);
        Robot::Get().Click(w.cmdEducEdit);
        EXPECT_TRUE(w.rbType1.Value());
        EXPECT_EQ(w.cbCompLev.Text(), "GROUP-NO ASSESSMENT");
        Robot::Get().Click(w.cmdEduCancel);
        // The stored group entry of the fixture opens as Group too, with its level.
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().DblClick(w.lvEduHistory);
        EXPECT_TRUE(w.rbType1.Value());
        EXPECT_EQ(w.cbCompLev.Text(), "FAIR");
        Robot::Get().Click(w.cmdEduCancel);
        Savable(w);
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const auto entries = EntriesOf("101");
    ASSERT_EQ(entries.size(), 3u);
    const std::string added = entries.rbegin()->second;
    EXPECT_EQ(added, "2^1^101^31^G^30^^4");
    // Entry 2 was only opened: it is not filed again.
    EXPECT_EQ(G("KELVORED", {"2", "0"}), "2^1^101^32^G^10^^2");

    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        EXPECT_EQ(Rows(w)[2], "MEDICATIONS|30|GROUP-NO ASSESSMENT|" + entries.rbegin()->first + "||G");
    });
}

TEST_F(EducationTest, TheCPTLookUpsClearRemovesTheStoredCode) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Robot::Get().ChooseRow(w.lvEduHistory, 1);
        Robot::Get().Click(w.cmdEducEdit);
        EXPECT_EQ(w.lblCPTCode.Caption(), "90801");
        EXPECT_EQ(w.txtEduComment.Text(), "Understood the plan");
        EXPECT_EQ(w.cbOutcome.Text(), "GOAL MET");
        // Cancel of the chooser changes nothing; its Clear empties the code.
        Robot::Get().OnModal("frmChoose", [](zor::Form &f) { Robot::Get().Click(f, "cmdExit"); });
        Robot::Get().Click(w.cmdCPTCode);
        EXPECT_EQ(w.lblCPTCode.Caption(), "90801");
        Robot::Get().OnModal("frmChoose", [](zor::Form &f) { Robot::Get().Click(f, "cmdClear"); });
        Robot::Get().Click(w.cmdCPTCode);
        EXPECT_EQ(w.lblCPTCode.Caption(), "");
        Robot::Get().Retype(w.txtEduComment, "");
        Robot::Get().Click(w.cmdEduOK);
        Savable(w);
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(G("KELVORED", {"1", "0"}), "1^1^101^31^I^15^^3^WALK DAILY^^GM");
    EXPECT_EQ(G("KELVORED", {"1", "11"}), "") << "the emptied comment is removed";
}

TEST_F(EducationTest, TheCPTLookUpOffersActiveCodesOnly) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        // Entry 2 has no code; Enter on its row opens it as a double-click does.
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().PressKey(w.lvEduHistory, 13);
        ASSERT_TRUE(w.cmdEduOK.Visible());
        EXPECT_EQ(w.lblCPTCode.Caption(), "");
        std::vector<std::string> offered;
        Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
            Robot::Get().Retype(f, "txtEntry", "908");
            Robot::Get().Click(f, "cmdDisplay");
            auto &items = static_cast<frmChoose &>(f).lvItems.ListItems();
            for (int i = 1; i <= items.Count(); ++i) offered.push_back(items(i).Text());
            Robot::Get().ChooseRow(f, "lvItems", 3);
            Robot::Get().Click(f, "cmdOK");
        });
        Robot::Get().Click(w.cmdCPTCode);
        EXPECT_EQ(offered, (std::vector<std::string>{"90801", "90806", "90853"}));
        EXPECT_EQ(w.lblCPTCode.Caption(), "90853");
        Robot::Get().Click(w.cmdEduOK);
        EXPECT_EQ(w.lvEduHistory.ListItems()(2).SubItem(8), "3");
    });
}

TEST_F(EducationTest, DeletedRowsAreRemovedOnlyBySaveAndAddedOnesNeverFiled) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Add(w, {"EXER", "20", "GOOD"});
        // The added row goes without a trace.
        Robot::Get().ChooseRow(w.lvEduHistory, 3);
        Robot::Get().Click(w.cmdEducDelete);
        EXPECT_EQ(w.nDeletedEducation, 0);
        // The stored row is queued; the server still has it.
        Robot::Get().ChooseRow(w.lvEduHistory, 2);
        Robot::Get().Click(w.cmdEducDelete);
        EXPECT_EQ(w.nDeletedEducation, 1);
        EXPECT_EQ(w.aDeletedEducation[1], "2");
        EXPECT_FALSE(G("KELVORED", {"2", "0"}).empty());
        EXPECT_EQ(Rows(w), (std::vector<std::string>{"DEPRESSION|15|GOOD|1||I"}));
        EXPECT_TRUE(ListArea(w));
        // The last row deleted leaves only Add.
        Robot::Get().ChooseRow(w.lvEduHistory, 1);
        Robot::Get().Click(w.cmdEducDelete);
        EXPECT_FALSE(w.lvEduHistory.Enabled());
        EXPECT_FALSE(w.cmdEducEdit.Enabled());
        EXPECT_TRUE(w.cmdEducAdd.Enabled());
        EXPECT_EQ(w.sEducationSnapshot, "");
        Savable(w);
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_TRUE(EntriesOf("101").empty());
    EXPECT_EQ(G("KELVORED", {"AD", "101", "1"}), "");
    int education = 0;
    for (const std::string &r : tap.requests)
        if (varnix::Piece(r, '^', 2) == kEduFile) ++education;
    EXPECT_EQ(education, 2) << "two removals, nothing for the added row";
}

TEST_F(EducationTest, AddAndOKThenAddAndCancelFilesTheFirst) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Add(w, {"EXER", "25", "GOOD", "Walk daily", "GOAL NOT MET", "Sore knee"});
        Robot::Get().Click(w.cmdEducAdd);
        Fill(w, {"MEDIC", "5", "POOR"});
        Robot::Get().Click(w.cmdEduCancel);
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 3);
        EXPECT_TRUE(ListArea(w));
        EXPECT_EQ(w.lblTopic.Caption(), "") << "Cancel empties the editor";
        Savable(w);
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const auto entries = EntriesOf("101");
    ASSERT_EQ(entries.size(), 3u);
    const std::string ien = entries.rbegin()->first;
    EXPECT_EQ(entries.rbegin()->second, "3^1^101^31^I^25^^3^Walk daily^^GNM");
    EXPECT_EQ(G("KELVORED", {ien, "11"}), "Sore knee");
    EXPECT_EQ(G("KELVORED", {"AD", "101", ien}), "");
}

// Removals, then changed stored entries, then new ones; a failed removal
// stops everything after it, and the next Save files each entry once.
TEST_F(EducationTest, TheFilingOrderAndAFailedRemoval) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    Open("", "101", [&](frmVisitReg &w) {
        ChangeThreeWays(w);

        tap.failFile = kEduFile;
        tap.requests.clear();
        Robot::Get().ExpectMsgBox(std::string(" File Update failed! - ") + kEduFile + "! - " + kEduFile +
                                  " File Update failed! - The filing broke.");
        Robot::Get().Click(w.cmdSave);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(varnix::Piece(tap.requests.back(), '^', 2), kEduFile) << "nothing after the failed removal";
        EXPECT_EQ(GetPiece(G("KELVORED", {"1", "0"}), "^", 6), "15");
        EXPECT_EQ(EntriesOf("101").size(), 2u);

        tap.requests.clear();
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    std::vector<std::string> education;
    for (const std::string &r : tap.requests)
        if (varnix::Piece(r, '^', 2) == kEduFile) education.push_back(r);
    ASSERT_EQ(education.size(), 3u);
    // A removal, a change, an addition: each request ends with its action.
    auto action = [](const std::string &r) { return r.substr(r.size() - 3); };
    EXPECT_EQ(action(education[0]), "^D^");
    EXPECT_EQ(action(education[1]), "^M^");
    EXPECT_EQ(action(education[2]), "^C^");
    // The removed entry's number is free again: the new entry may take it.
    const auto entries = EntriesOf("101");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(GetPiece(entries.at("1"), "^", 6), "40");
    EXPECT_EQ(entries.rbegin()->second, "2^1^101^31^I^12^^2");
    for (const auto &[ien, node] : entries) EXPECT_NE(node, "2^1^101^32^G^10^^2") << "the removed entry";
}

TEST_F(EducationTest, FiveEntriesAreSavedReadBackAndShownAgain) {
    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        Add(w, {"EXER", "10", "GOOD", "Walk 20 minutes", "GOAL MET", "Bought shoes"});
        Add(w, {"MEDIC", "15", "", "", "", "", true});
        Add(w, {"N", "5", "REFUSED", "", "GOAL NOT MET", "Not ready"});
        Savable(w);
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const auto entries = EntriesOf("101");
    ASSERT_EQ(entries.size(), 5u);
    std::vector<std::string> nodes;
    for (const auto &[ien, node] : entries) nodes.push_back(node);
    EXPECT_EQ(nodes, (std::vector<std::string>{"1^1^101^31^I^15^1^3^WALK DAILY^^GM", "2^1^101^32^G^10^^2",
                                               "3^1^101^31^I^10^^3^Walk 20 minutes^^GM",
                                               "2^1^101^31^G^15^^4", "4^1^101^31^I^5^^5^^^GNM"}));

    Open("", "101", [&](frmVisitReg &w) {
        ToEducation(w);
        std::vector<std::string> shown;
        for (const std::string &row : Rows(w)) shown.push_back(GetPiece(row, "|", 1) + "|" + GetPiece(row, "|", 3));
        EXPECT_EQ(shown, (std::vector<std::string>{"DEPRESSION|GOOD", "MEDICATIONS|FAIR", "EXERCISE|GOOD",
                                                   "MEDICATIONS|GROUP-NO ASSESSMENT", "No smoking at home|REFUSED"}));
        // Loaded again (as a review does), each level and status stands once.
        w.LoadEducationRows(*w.oVisitFile);
        w.LoadEducationRows(*w.oVisitFile);
        EXPECT_EQ(w.cbCompLev.ListCount(), 5);
        EXPECT_EQ(w.cbOutcome.ListCount(), 2);
        EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 5);
        zor::ListItem &third = w.lvEduHistory.ListItems()(3);
        EXPECT_EQ(third.SubItem(9), "Bought shoes");
        EXPECT_EQ(third.SubItem(11), "Walk 20 minutes");
        EXPECT_EQ(third.SubItem(12), "GOAL MET");
        EXPECT_TRUE(ListArea(w));
    });
}

// The long sweeps of EducationTest run in shares, side by side (sweep_env::Share).
class EducationTestShares : public EducationTest,
                            public ::testing::WithParamInterface<sweep_env::Share> {};
INSTANTIATE_TEST_SUITE_P(, EducationTestShares, ::testing::ValuesIn(sweep_env::Shares()),
                         sweep_env::ShareName);

// The connection cut at each request of the education step of a visit's
// save, its entries changed every way (a removal, a change, an addition),
// before the server runs it and after: no entry is filed twice, what the
// form says is what the server holds, and Save again files the rest.
TEST_P(EducationTestShares, ACutConnectionNeverFilesAnEntryTwice) {
    const std::map<std::string, std::string> original = EntriesOf("101");
    ASSERT_EQ(original.size(), 2u);
    const std::string added = "2^1^101^31^I^12^^2";
    // 1 when the visit's entries are as the save leaves them, 0 as they
    // were, 2 when the new one stands twice, -1 part way.
    auto entries = [&] {
        const auto now = EntriesOf("101");
        int news = 0;
        for (const auto &[ien, node] : now)
            news += node == added;
        const bool whole = now.size() == 2 && news == 1 &&
                           GetPiece(now.count("1") ? now.at("1") : "", "^", 6) == "40";
        return std::map<std::string, int>{{"the education entries", news > 1          ? 2
                                                                    : whole           ? 1
                                                                    : now == original ? 0
                                                                                      : -1}};
    };
    // Each case starts from the fixture's store, connected.
    sweep_env::StoreSnapshot stored;
    auto restore = [&] {
        stored.Restore(env->Server().globals());
        ASSERT_TRUE(EnsureConnection());
    };
    restore();
    std::vector<int> places;
    InChart([&](frmChart &c) {
        OpenFrom(c.lvVisit, 8, "101", [&](frmVisitReg &w) {
            ChangeThreeWays(w);
            places = visitreg_env::StepPlaces(env->Server(), {kEduFile},
                                              [&] { Robot::Get().Click(w.cmdSave); });
        });
    });
    ASSERT_GE(places.size(), 3u);
    sweep_env::SaveSweep sweep({"the education entries"}, GetParam());
    sweep.RunAt(places, [&](sweep_env::SaveSweep &s) {
        restore();
        // Opened from the chart, whose visit list holds each visit's first
        // education topic for the wellness page.
        InChart([&](frmChart &c) {
            OpenFrom(c.lvVisit, 8, "101", [&](frmVisitReg &w) {
                ChangeThreeWays(w);
                s.AtSave(
                    env->Server(), [&] { Robot::Get().Click(w.cmdSave); },
                    [&] { return w.IsLoaded(); }, entries,
                    visitreg_env::FirstLinkedLook(env->Server().globals(), c, "101", "KELVORED",
                                                  "KEMRAEDT", 11));
            });
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

} // namespace visitreg_education_test_cases
