// Changing the problem list from the chart: the buttons' states by key,
// deleting problems and notes on the stand-in, and adding and editing
// through the problem and note windows.
#include "chart_problems_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_problems_edit_test_cases {

using namespace zorvane;
using namespace problems_env;

class ProblemEdit : public ProblemsTest {};

// The reply the note window leaves after the server accepted a note.
std::string NoteSavedReply(const std::string &noteEntry, const std::string &problem,
                           const std::string &number, const std::string &id) {
    // Gives a count of 1, then one record between separators. NoteSavedReply("14", "1", "14",
    // "NC1") puts 14^1^14^NC1:14 after the count.
    return "1" + RS + noteEntry + "^" + problem + "^" + number + "^" + id + ":" + number + RS +
           "\x04";
}

// Files a note on the stand-in as the note window's request would.
void FileNote(varnix::Server &server, const std::string &problem, int entry, int number,
              const std::string &text) {
    // Writes the note node for the entry, then overwrites the problem's subscript-0 node with the
    // entry number twice, so after a run of calls that node holds the last entry filed. The other
    // pieces are the same for every note.
    const std::string e = std::to_string(entry), n = std::to_string(number);
    server.globals().set("KEMRAPROB", {problem, "11", e, "0"},
                         n + "^^" + text + "^A^3260501^30^1^");
    server.globals().set("KEMRAPROB", {problem, "11", "0"}, "^9000011.11^" + e + "^" + e);
}

// The button states through a sequence of the user's moves, for a user with
// every key of the tab and for one with a few.
TEST_F(ProblemEdit, ButtonStatesByKey) {
    // Each step names a user move and the six button states expected after it, once for every key
    // and once for the few keys.
    struct Step {
        std::string move, every, few;
    };
    // Edit Problem, Delete Problem, Print Problem, Add Note, Edit Note, Delete Note.
    const Step steps[] = {
        {"load", "000000", "000000"},        {"problem 1", "111100", "100000"},
        {"note 2", "111111", "100010"},      {"problem 4", "111100", "100000"},
        {"note item 1", "111111", "100010"}, {"problem 2", "111100", "100000"},
        {"reload", "000000", "000000"},
    };
    // With these keys, only Edit Problem and Edit Note ever wake.
    const std::vector<std::string> few = {"ZORTPR", "ZORPRE", "ZORPRNC"};
    for (bool every : {true, false}) {
        SCOPED_TRACE(every ? "every key" : "a few keys");
        // The keys are set before the chart opens for each pass.
        env->SetUserKeys(every ? kAllProblemKeys : few);
        InChart([&](frmChart &c) {
            auto &r = Robot::Get();
            // Add Problem is not in the six-character string, so it is checked once per pass.
            EXPECT_EQ(c.cmdAddProb.Enabled(), every);
            for (const Step &s : steps) {
                SCOPED_TRACE(s.move);
                if (s.move == "problem 1") r.ChooseRow(c.lvProblems, 1);
                if (s.move == "note 2") r.ChooseRow(c.lvNotes, 2);
                if (s.move == "problem 4") r.ChooseRow(c.lvProblems, 4);
                // Both key sets must respond to this item event as they did to the click on note
                // 2.
                if (s.move == "note item 1") {
                    // The item event alone: the arrow key onto the first row.
                    r.Focus(c.lvNotes);
                    r.PressKey(c.lvNotes, zor::vbKeyDown);
                }
                if (s.move == "problem 2") r.ChooseRow(c.lvProblems, 2);
                // GetProbData refills both lists with nothing chosen, so every button goes off.
                if (s.move == "reload") c.GetProbData();
                EXPECT_EQ(Buttons(c), every ? s.every : s.few);
            }
        });
    }
    // A programmer passes every key, whatever the key map holds.
    TearDown();
    // Started again under another account with an empty key list.
    Start("PROG1234", "PROG!5678", {}, true);
    InChart([&](frmChart &c) {
        Robot::Get().ChooseRow(c.lvProblems, 1);
        Robot::Get().ChooseRow(c.lvNotes, 1);
        EXPECT_EQ(Buttons(c), "111111");
    });
}

// The keys choose a problem as a click on it does: its notes show and Edit
// Problem, Delete Problem, Print Problem and Add Note wake.
TEST_F(ProblemEdit, TheKeysChooseAProblemAsAClickDoes) {
    env->SetUserKeys(kAllProblemKeys);
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        // Holds what choosing a row changes: the button states, the selected problem record and
        // the first column of the notes list. The defaulted == compares all three.
        struct Chosen {
            std::string buttons, record;
            std::vector<std::string> notes;
            bool operator==(const Chosen &) const = default;
        };
        auto chosen = [&] { return Chosen{Buttons(c), gsSelectedProblemRecord, Column(c.lvNotes)}; };
        const int last = c.lvProblems.ListItems().Count();
        std::vector<Chosen> byMouse;
        // Mouse choices of rows 1, 2 and the last are the reference that every other way of
        // choosing is compared with.
        for (int row : {1, 2, last}) {
            r.ChooseRow(c.lvProblems, row);
            byMouse.push_back(chosen());
        }
        EXPECT_EQ(byMouse[0].buttons, "111100");
        // Rows 1 and 2 have different notes, so the comparisons can tell them apart.
        EXPECT_NE(byMouse[0].notes, byMouse[1].notes);
        // A click on any column of the row chooses it as well.
        zor::ListView &list = c.lvProblems;
        for (int col = 2; col <= list.ColumnHeaders().Count(); ++col) {
            // Clicks 60 units into each column at the vertical middle of row 2. The loop stops
            // once that point would fall within 300 of the list's right edge.
            const int x = list.ColumnLeft(col) + 60;
            if (x >= list.Width() - 300) break;
            // Reloading before each click clears the choice, so each click must choose row 2 by
            // itself.
            c.GetProbData();
            r.ClickAt(list, float(x), float(list.RowTop(2) + list.RowHeight() / 2));
            EXPECT_TRUE(chosen() == byMouse[1]) << "column " << col;
        }
        // From a list reloaded with nothing chosen: Tab to it, then the arrows.
        c.GetProbData();
        EXPECT_EQ(Buttons(c), "000000");
        // Tab gives the list focus with no row chosen; Down then lands on row 1 and must select
        // it.
        r.TabTo(c.lvProblems);
        r.PressKey(c.lvProblems, zor::vbKeyDown);
        EXPECT_TRUE(chosen() == byMouse[0]);
        EXPECT_TRUE(c.lvProblems.ListItems()(1).Selected());
        r.PressKey(c.lvProblems, zor::vbKeyDown);
        EXPECT_TRUE(chosen() == byMouse[1]);
        // End jumps to the last row.
        r.PressKey(c.lvProblems, zor::vbKeyEnd);
        EXPECT_TRUE(chosen() == byMouse[2]);
        // A click after the keys chooses once, as before.
        const size_t requests = Requests("ZOR GETPROBLEMS").size();
        r.ChooseRow(c.lvProblems, 2);
        EXPECT_TRUE(chosen() == byMouse[1]);
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), requests);
    });
}

TEST_F(ProblemEdit, RefilledNotesForgetTheNoteChosen) {
    // Without "Add Note" nothing else would disable the note buttons when
    // another problem is chosen.
    env->SetUserKeys({"ZORTPR", "ZORPRNC", "ZORPRNR"});
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        r.ChooseRow(c.lvNotes, 2);
        // Note 2 of problem 1 is index 3 of gaProblemRecords.
        EXPECT_EQ(gsSelectedNoteRecord, gaProblemRecords[3]);
        EXPECT_TRUE(c.cmdRemoveNote.Enabled());
        r.ChooseRow(c.lvProblems, 4);
        // Choosing problem 4 refills the notes and clears the chosen note record along with them.
        EXPECT_EQ(gsSelectedNoteRecord, "");
        EXPECT_FALSE(c.cmdChangeNote.Enabled());
        EXPECT_FALSE(c.cmdRemoveNote.Enabled());
        // The item event of a user without the note keys enables nothing.
        env->SetUserKeys({"ZORTPR"});
        r.Focus(c.lvNotes);
        r.PressKey(c.lvNotes, zor::vbKeyDown);
        EXPECT_EQ(gsSelectedNoteRecord, gaProblemRecords[8]);
        EXPECT_FALSE(c.cmdChangeNote.Enabled());
        EXPECT_FALSE(c.cmdRemoveNote.Enabled());
    });
    // No note was edited or deleted at any point.
    EXPECT_TRUE(Requests("ZOR EDITNOTE").empty());
}

TEST_F(ProblemEdit, DeletingAProblem) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        // No: nothing is sent, nothing reloaded.
        r.ExpectMsgBox("Delete Problem NC1?", zor::vbNo);
        r.Click(c.cmdDelProb);
        EXPECT_TRUE(Requests("ZOR EDITPROBLEM").empty());
        // The single problems request is the chart's initial load.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 1u);

        r.ExpectMsgBox("Delete Problem NC1?", zor::vbYes);
        r.ExpectMsgBox("Problem NC1 Deleted!");
        r.Click(c.cmdDelProb);
        // Yes sends one delete request, with the problem number 1 as the last of its semicolon
        // pieces.
        EXPECT_EQ(Requests("ZOR EDITPROBLEM"),
                  std::vector<std::string>{"ZOR EDITPROBLEM^D^;;;;;;;1"});
        // Boxes keeps every box shown, the refused confirmation included, each prefixed with its
        // kind.
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Confirm: Delete Problem NC1?",
                                                     "Confirm: Delete Problem NC1?",
                                                     "Information: Problem NC1 Deleted!"}));
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        EXPECT_EQ(Column(c.lvProblems), (std::vector<std::string>{"NC2", "NC3", "NC4"}));
        EXPECT_EQ(env->Server().globals().data("KEMRAPROB", {"1"}), 0);
        // The reload chooses nothing, so every button is off.
        EXPECT_EQ(Buttons(c), "000000");
    });
}

TEST_F(ProblemEdit, RefusedDeletionsReloadNothing) {
    struct Case {
        std::string name;
        std::optional<std::string> reply;
        std::string message;
    };
    // A -1 reply shows the server's text as it is. Any other refusal shows a fixed message with
    // the raw reply appended, separator included, so an empty reply leaves the message ending in a
    // space.
    const Case cases[] = {
        {"server message", "-1" + RS + "Problem is in use." + RS, "Problem is in use."},
        {"count 0", "0" + RS, "Problem Not Deleted! Data Returned: 0" + RS},
        {"empty", "", "Problem Not Deleted! Data Returned: "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Expected boxes are reset between cases, so unused expectations from one case cannot
        // satisfy the next.
        Robot::Get().Reset();
        // Problem and note deletions get the same reply, and the same message is expected for
        // both.
        Answer("ZOR EDITPROBLEM", k.reply);
        Answer("ZOR EDITNOTE", k.reply);
        InChart([&](frmChart &c) {
            auto &r = Robot::Get();
            const size_t loads = Requests("ZOR GETPROBLEMS").size();
            r.ChooseRow(c.lvProblems, 1);
            r.ExpectMsgBox("Delete Problem NC1?", zor::vbYes);
            r.ExpectMsgBox(k.message);
            r.Click(c.cmdDelProb);
            r.ChooseRow(c.lvNotes, 1);
            r.ExpectMsgBox("Delete Note NC1:1", zor::vbYes);
            r.ExpectMsgBox(k.message);
            r.Click(c.cmdRemoveNote);
            // A refused deletion reloads nothing and leaves all four problems listed.
            EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), loads);
            // The last box is the note's refusal, shown as an error.
            EXPECT_EQ(Boxes().back(), "Error: " + k.message);
            EXPECT_EQ(Column(c.lvProblems).size(), 4u);
        });
        // Fails if any expected box was never shown.
        Robot::Get().CheckAllUsed();
    }
    EXPECT_EQ(env->Server().globals().data("KEMRAPROB", {"1", "0"}), 1);
}

TEST_F(ProblemEdit, StandInRefusesAUserWithoutTheKeys) {
    // The clerk's client believes it holds the keys; the stand-in knows better.
    TearDown();
    Start("CLERK123", "CLERK!456", kAllProblemKeys, false, false);
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        r.ExpectMsgBox("Delete Problem NC1?", zor::vbYes);
        r.ExpectMsgBox("You do not hold the security key ZORPRD that deleting a problem needs.");
        r.Click(c.cmdDelProb);
        r.ChooseRow(c.lvNotes, 2);
        r.ExpectMsgBox("Delete Note NC1:2", zor::vbYes);
        r.ExpectMsgBox("You do not hold the security key ZORPRNR that deleting a note needs.");
        r.Click(c.cmdRemoveNote);
    });
    // Neither problem 1 nor its note entry 2 was removed.
    EXPECT_EQ(env->Server().globals().data("KEMRAPROB", {"1", "0"}), 1);
    EXPECT_EQ(env->Server().globals().data("KEMRAPROB", {"1", "11", "2", "0"}), 1);
}

TEST_F(ProblemEdit, DeletingANote) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 4);
        ASSERT_EQ(Column(c.lvNotes), (std::vector<std::string>{"NC4:1", "NC4:2"}));
        r.ChooseRow(c.lvNotes, 2);
        r.ExpectMsgBox("Delete Note NC4:2", zor::vbNo);
        r.Click(c.cmdRemoveNote);
        EXPECT_TRUE(Requests("ZOR EDITNOTE").empty());

        r.ExpectMsgBox("Delete Note NC4:2", zor::vbYes);
        r.ExpectMsgBox("Note NC4:2 Deleted!");
        r.Click(c.cmdRemoveNote);
        // NC4:2 is entry 5 of problem 4: the request carries 4 and 5, and node (4, 11, 5) is
        // removed.
        EXPECT_EQ(Requests("ZOR EDITNOTE"), std::vector<std::string>{"ZOR EDITNOTE^D^4;5;;1;;;;2"});
        EXPECT_EQ(env->Server().globals().data("KEMRAPROB", {"4", "11", "5"}), 0);
        // The reload chooses the problem again and lists what is left.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        ASSERT_NE(c.lvProblems.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvProblems.SelectedItem()->Text(), "NC4");
        EXPECT_EQ(Column(c.lvNotes), std::vector<std::string>{"NC4:1"});
        // The problem is chosen again but no note is, so only the four problem buttons are on.
        EXPECT_EQ(Buttons(c), "111100");
    });
}

// Each button checks for a selection when clicked, finds none once both lists are cleared, and
// turns itself off without sending anything.
TEST_F(ProblemEdit, DeleteButtonsWithoutASelectionDisableThemselves) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        r.ChooseRow(c.lvNotes, 1);
        c.lvProblems.ClearSelection();
        c.lvNotes.ClearSelection();
        r.Click(c.cmdDelProb);
        r.Click(c.cmdRemoveNote);
        r.Click(c.cmdEditProb);
        EXPECT_FALSE(c.cmdDelProb.Enabled());
        EXPECT_FALSE(c.cmdRemoveNote.Enabled());
        EXPECT_FALSE(c.cmdEditProb.Enabled());
    });
    EXPECT_TRUE(Requests("ZOR EDITPROBLEM").empty());
    EXPECT_TRUE(Requests("ZOR EDITNOTE").empty());
    // Only one modal window was shown in the whole test.
    EXPECT_TRUE(Robot::Get().ModalShows().size() == 1u);
}

TEST_F(ProblemEdit, ProblemWindowsByDiagnosisOption) {
    std::vector<std::string> opened;
    bool accept = false;
    // Each opener records on entry the window's name, gnOptionMode, gbDialogOK and the selected
    // problem IEN, then accepts only when accept is set. name is captured by value because window
    // returns before the opener runs.
    auto window = [&](const std::string &name) {
        return [&, name] {
            opened.push_back(name + " " + std::to_string(gnOptionMode) + " " +
                             (gbDialogOK ? "ok" : "not ok") + " " + gsSelectedProblemIEN);
            if (accept) gbDialogOK = kTrue;
        };
    };
    ChartOpeners().AddProb = window("frmAddProb");
    ChartOpeners().AddProb1 = window("frmAddProb1");
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        // With option 0, Add Problem opens frmAddProb with no problem IEN. With 1 and 2, Edit
        // Problem opens frmAddProb1 in mode 1 with row 2's IEN, 2.
        gnDxOption = 0;
        r.Click(c.cmdAddProb);
        gnDxOption = 1;
        r.ChooseRow(c.lvProblems, 2);
        r.Click(c.cmdEditProb);
        // Closed without a change: nothing is fetched again.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 1u);
        // Accepting makes the chart reload, which clears the choice and every button.
        accept = true;
        gnDxOption = 2;
        r.Click(c.cmdEditProb);
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        EXPECT_EQ(Buttons(c), "000000");
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"frmAddProb 0 not ok ", "frmAddProb1 1 not ok 2",
                                                "frmAddProb1 1 not ok 2"}));
}

TEST_F(ProblemEdit, SavedNoteIsShownUnderItsProblemAgain) {
    // The note window files a note far down the problem's list and leaves
    // its reply; the reload chooses the problem and brings the note into view.
    int saves = 0;
    // The opener checks that it was opened to add (mode 0) under problem 1. It then files notes 3
    // to 14 there and leaves a saved reply naming entry 14.
    ChartOpeners().AddNote = [&] {
        EXPECT_EQ(gnOptionMode, 0);
        EXPECT_EQ(gsSelectedProblemIEN, "1");
        for (int n = 3; n <= 14; ++n)
            FileNote(env->Server(), "1", n, n, "FOLLOW-UP " + std::to_string(n));
        gsChartDataReply = NoteSavedReply("14", "1", "14", "NC1");
        gbDialogOK = kTrue;
        ++saves;
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        // The window must see problem 1, the last problem chosen.
        r.ChooseRow(c.lvProblems, 3);
        r.ChooseRow(c.lvProblems, 1);
        r.Click(c.cmdAddNote);
        ASSERT_EQ(saves, 1);
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        ASSERT_NE(c.lvProblems.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvProblems.SelectedItem()->Text(), "NC1");
        ASSERT_EQ(c.lvNotes.ListItems().Count(), 14);
        zor::ListItem &saved = c.lvNotes.ListItems()(14);
        EXPECT_EQ(saved.Text(), "NC1:14");
        // The saved note is scrolled into the list's visible height but not selected, so the note
        // buttons stay off.
        EXPECT_FALSE(saved.Selected());
        const int top = c.lvNotes.RowTop(14);
        EXPECT_GE(top, 0);
        EXPECT_LE(top + c.lvNotes.RowHeight(), c.lvNotes.Height());
        EXPECT_EQ(Buttons(c), "111100");
    });
}

TEST_F(ProblemEdit, EditedNoteAndAWindowClosedWithoutSaving) {
    std::string edited;
    bool save = false;
    // The opener records the note record it was given. Only when save is set does it rewrite entry
    // 3 of problem 4, which is NC4:1, with new text and a last piece that shows in column 2.
    ChartOpeners().AddNote = [&] {
        edited = gsSelectedNoteRecord;
        EXPECT_EQ(gnOptionMode, 1);
        if (!save) return;
        env->Server().globals().set("KEMRAPROB", {"4", "11", "3", "0"},
                                    "1^^LABS ORDERED AGAIN^A^3260401^30^1^3260502");
        gsChartDataReply = NoteSavedReply("3", "4", "1", "NC4");
        gbDialogOK = kTrue;
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 4);
        r.ChooseRow(c.lvNotes, 1);
        r.Click(c.cmdChangeNote);
        EXPECT_EQ(edited, gaProblemRecords[8]);
        // Closed without saving: no reload, and the note stays chosen with all six buttons on.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 1u);
        EXPECT_EQ(Buttons(c), "111111");
        save = true;
        r.Click(c.cmdChangeNote);
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        // The rewritten note shows its new text and its last piece formatted as a date; the other
        // note's column 2 is empty.
        EXPECT_EQ(Column(c.lvNotes, 1),
                  (std::vector<std::string>{"LABS ORDERED AGAIN", "LABS NORMAL"}));
        EXPECT_EQ(Column(c.lvNotes, 2), (std::vector<std::string>{"05/02/26", ""}));
        // The list was refilled: the note must be chosen again.
        EXPECT_EQ(gsSelectedNoteRecord, "");
        EXPECT_EQ(Buttons(c), "111100");
    });
}

TEST_F(ProblemEdit, ReloadWithoutTheProblemChoosesNothing) {
    // Someone else deleted the problem while the note window was open.
    ChartOpeners().AddNote = [&] {
        env->Server().globals().kill("KEMRAPROB", {"1"});
        env->Server().globals().kill("KEMRAPROB", {"C", "1", "1"});
        gsChartDataReply = NoteSavedReply("3", "1", "3", "NC1");
        gbDialogOK = kTrue;
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        r.ChooseRow(c.lvNotes, 1);
        r.Click(c.cmdAddNote);
        // The reload lists the three problems left and chooses none. It empties the notes and
        // leaves the note buttons off, with no message shown.
        EXPECT_EQ(Column(c.lvProblems), (std::vector<std::string>{"NC2", "NC3", "NC4"}));
        EXPECT_EQ(c.lvProblems.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvNotes.ListItems().Count(), 0);
        EXPECT_EQ(Buttons(c).substr(3), "000");
    });
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProblemEdit, FailedReloadAfterANoteChangesNothing) {
    // The saved reply leads to a reload, and the opener has set the problems request to be
    // answered with ERROR.
    ChartOpeners().AddNote = [&] {
        gsChartDataReply = NoteSavedReply("3", "1", "3", "NC1");
        gbDialogOK = kTrue;
        Answer("ZOR GETPROBLEMS", "ERROR");
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        r.Click(c.cmdAddNote);
        // The failed reload is sent but silently keeps the lists, the chosen problem and the
        // buttons as they were.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS").size(), 2u);
        EXPECT_EQ(Column(c.lvProblems).size(), 4u);
        EXPECT_EQ(Column(c.lvNotes), (std::vector<std::string>{"NC1:1", "NC1:2"}));
        EXPECT_EQ(Buttons(c), "111100");
    });
    EXPECT_TRUE(Boxes().empty());
}

} // namespace chart_problems_edit_test_cases
