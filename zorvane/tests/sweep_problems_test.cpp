// The fault sweep of the problem and note windows: the connection cut at
// each request of a save, before the server runs it and after (its reply
// lost), opened from the chart as a user opens them.
#include "clinical_prob_env.h"
#include "requests_env.h"
#include "sweep_env.h"

#include "zorvane/chart/frmChart.h"

namespace sweep_problems_test_cases {

using namespace zorvane;
using namespace probentry_env;
using sweep_env::SaveSweep;

class SaveSweepTest : public ProbEntryTest {
protected:
    // A fresh stand-in and chart for each case.
    void Restart() {
        TearDown();
        SetUp();
    }
    // The store as the fixture left it, and the connection open, for each
    // case: quicker than a fresh stand-in.
    void NextCase() {
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
    }
    sweep_env::StoreSnapshot stored;
    // The notes of problem `problem` on the server whose narrative is `text`.
    int NotesWith(const std::string &problem, const std::string &text) {
        auto &g = env->Server().globals();
        int n = 0;
        for (std::string e = g.order("KEMRAPROB", {problem, "11", "0"}); !e.empty();
             e = g.order("KEMRAPROB", {problem, "11", e}))
            if (varnix::Piece(g.get("KEMRAPROB", {problem, "11", e, "0"}), '^', 3) == text) ++n;
        return n;
    }
    // The identifier the chart lists a problem by ("NC5"): the facility's
    // initials and the problem's number, of the last problem whose
    // narrative is `narrative`.
    std::string ProblemId(const std::string &narrative) {
        auto &g = env->Server().globals();
        std::string id;
        for (std::string e = g.order("KEMRAPROB", {"0"}); !e.empty(); e = g.order("KEMRAPROB", {e}))
            if (varnix::Piece(g.get("KEMRAPROB", {e, "0"}), '^', 5) == narrative)
                id = "NC" + varnix::Piece(g.get("KEMRAPROB", {e, "0"}), '^', 7);
        return id;
    }
    int ProblemsWith(const std::string &narrative) {
        auto &g = env->Server().globals();
        int n = 0;
        for (std::string e = g.order("KEMRAPROB", {"0"}); !e.empty(); e = g.order("KEMRAPROB", {e}))
            if (varnix::Piece(g.get("KEMRAPROB", {e, "0"}), '^', 5) == narrative) ++n;
        return n;
    }
    // Opens the chart, chooses the problem's row (and note's, when given)
    // and presses `button`; `inside` runs in the window that opens.
    template <class W>
    void FromChart(int problemRow, int noteRow, zor::CommandButton frmChart::*button, const std::string &window,
                   const std::function<void(W &, frmChart &)> &inside) {
        InChart([&](frmChart &c) {
            auto &r = Robot::Get();
            r.ChooseRow(c.lvProblems, problemRow);
            if (noteRow) r.ChooseRow(c.lvNotes, noteRow);
            r.OnModal(window, [&](zor::Form &f) {
                inside(dynamic_cast<W &>(f), c);
                if (f.IsLoaded()) r.CloseWindow(f);
            });
            r.Click(c.*button);
        });
    }
    template <class W>
    void FromChart(int problemRow, int noteRow, zor::CommandButton frmChart::*button, const std::string &window,
                   const std::function<void(W &)> &inside) {
        FromChart<W>(problemRow, noteRow, button, window,
                     std::function<void(W &, frmChart &)>([&](W &w, frmChart &) { inside(w); }));
    }
    // Whether the chart lists, under the chosen problem, a note whose
    // narrative is `text`.
    static bool NoteListed(frmChart &c, const std::string &text) {
        for (int i = 1; i <= c.lvNotes.ListItems().Count(); ++i)
            if (c.lvNotes.ListItems()(i).SubItem(1) == text) return true;
        return false;
    }
    // Whether the chart lists a problem whose narrative is `text`.
    static bool ProblemListed(frmChart &c, const std::string &text) {
        for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i)
            if (c.lvProblems.ListItems()(i).SubItem(1) == text) return true;
        return false;
    }
    // The user's look at the chart after closing on a filing in doubt: the
    // first problem chosen, the chart lists each narrative (of problems, or
    // of notes of problem 1) exactly when the server holds it.
    sweep_env::Look ProblemsLook(frmChart &c, const std::vector<std::string> &narratives) {
        return {chartplace::kProblems, [&c] { Robot::Get().ChooseRow(c.lvProblems, 1); },
                [this, &c, narratives] {
                    for (const std::string &n : narratives)
                        if (ProblemListed(c, n) != (ProblemsWith(n) == 1)) return false;
                    return true;
                }};
    }
    // The notes of problem 1 (NC1) are named with their problem.
    static constexpr const char *kNotesOfNC1 = "the Notes of problem NC1 on the chart's Prob tab";
    sweep_env::Look NotesLook(frmChart &c, const std::vector<std::string> &narratives) {
        return {kNotesOfNC1, [&c] { Robot::Get().ChooseRow(c.lvProblems, 1); },
                [this, &c, narratives] {
                    for (const std::string &n : narratives)
                        if (NoteListed(c, n) != (NotesWith("1", n) == 1)) return false;
                    return true;
                }};
    }
};

TEST_F(SaveSweepTest, AddingANote) {
    auto &r = Robot::Get();
    SaveSweep sweep({"the note"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        FromChart<frmAddNote>(1, 0, &frmChart::cmdAddNote, "frmAddNote", [&](frmAddNote &w, frmChart &c) {
            r.Type(w.txtNarrative, "called back");
            const sweep_env::Look look{kNotesOfNC1, [&] { r.ChooseRow(c.lvProblems, 1); },
                                       [&] {
                                           return NoteListed(c, "CALLED BACK") ==
                                                  (NotesWith("1", "CALLED BACK") == 1);
                                       }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdOK); }, [&] { return w.IsLoaded(); },
                [&] { return std::map<std::string, int>{{"the note", NotesWith("1", "CALLED BACK")}}; }, look);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// A change sent again leaves the same text: the count is of the changes
// the server carried out, so that one filed again after it was found shows.
TEST_F(SaveSweepTest, ChangingANote) {
    auto &r = Robot::Get();
    auto changes = [this] {
        int n = 0;
        for (const std::string &request : Requests("ZOR EDITNOTE"))
            if (request.rfind("ZOR EDITNOTE^E^", 0) == 0) ++n;
        return n;
    };
    SaveSweep sweep({"the change of the note"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        const int before = changes();
        FromChart<frmAddNote>(
            1, 2, &frmChart::cmdChangeNote, "frmAddNote", [&](frmAddNote &w, frmChart &c) {
                r.Retype(w.txtNarrative, "bp fine");
                const sweep_env::Look look = NotesLook(c, {"BP FINE", "BP AT GOAL"});
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdOK); }, [&] { return w.IsLoaded(); },
                    [&] {
                        const bool changed = NotesWith("1", "BP FINE") == 1;
                        return std::map<std::string, int>{
                            {"the change of the note", changed ? changes() - before : 0}};
                    },
                    look);
            });
    });
}

TEST_F(SaveSweepTest, AddingAProblem) {
    auto &r = Robot::Get();
    SaveSweep sweep({"the problem"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        FromChart<
            frmAddProb>(1, 0, &frmChart::cmdAddProb, "frmAddProb", [&](frmAddProb &w, frmChart &c) {
            r.Type(w.txtNarrative, "sore throat");
            const sweep_env::Look look = ProblemsLook(c, {"SORE THROAT"});
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdOK); }, [&] { return w.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{{"the problem", ProblemsWith("SORE THROAT")}};
                },
                look);
            if (s.ClosedByTheUser()) return;
            // Found after a lost reply or filed, the window names the problem
            // the server holds.
            EXPECT_EQ(w.panProbStatus.Caption(), "Problem " + ProblemId("SORE THROAT") + " added!");
        });
    });
}

// A change sent again leaves the same values: the count is of the changes
// the server carried out, so that one filed again after it was found shows.
TEST_F(SaveSweepTest, ChangingAProblem) {
    auto &r = Robot::Get();
    auto changes = [this] {
        int n = 0;
        for (const std::string &request : Requests("ZOR EDITPROBLEM"))
            if (request.rfind("ZOR EDITPROBLEM^E^", 0) == 0) ++n;
        return n;
    };
    SaveSweep sweep({"the change of the problem"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        const int before = changes();
        FromChart<frmAddProb>(
            1, 0, &frmChart::cmdEditProb, "frmAddProb", [&](frmAddProb &w, frmChart &c) {
                r.Retype(w.txtNarrative, "high blood pressure");
                const sweep_env::Look look =
                    ProblemsLook(c, {"HIGH BLOOD PRESSURE", "HYPERTENSION"});
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdOK); }, [&] { return w.IsLoaded(); },
                    [&] {
                        const bool changed = ProblemsWith("HIGH BLOOD PRESSURE") == 1;
                        return std::map<std::string, int>{
                            {"the change of the problem", changed ? changes() - before : 0}};
                    },
                    look);
            });
    });
}

// A problem of the same narrative that another window filed after the
// chart was read is not the one a lost reply is looked for: the window
// compares with what the server held just before its own filing.
TEST_F(SaveSweepTest, ALostProblemIsOneTheServerDidNotHoldBeforeTheFiling) {
    auto &r = Robot::Get();
    FromChart<frmAddProb>(1, 0, &frmChart::cmdAddProb, "frmAddProb", [&](frmAddProb &w) {
        std::string reply;
        goServer->Execute("ZOR EDITPROBLEM^A^90048;SORE THROAT;NORTHSIDE CLINIC;;P;A;1;", reply);
        ASSERT_EQ(ProblemsWith("SORE THROAT"), 1) << reply;
        r.Type(w.txtNarrative, "sore throat");
        env->Server().dropRequestNamed("ZOR EDITPROBLEM", false);
        r.ExpectMsgBox(std::string(kConnectionLostLead) +
                       "\r\n\r\nNot saved:\r\n  the problem\r\n");
        r.Click(w.cmdOK);
        EXPECT_EQ(ProblemsWith("SORE THROAT"), 1);
        EXPECT_EQ(w.txtNarrative.Text(), "SORE THROAT");
        r.ExpectMsgBox("Saved!");
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(ProblemsWith("SORE THROAT"), 2);
}

// A lost change is looked for by every value it sets: a change of the class
// alone that never reached the server is not called saved.
TEST_F(SaveSweepTest, ALostChangeIsLookedForByEveryValueItSets) {
    auto &r = Robot::Get();
    auto problemClass = [&] {
        return varnix::Piece(env->Server().globals().get("KEMRAPROB", {"1", "0"}), '^', 14);
    };
    FromChart<frmAddProb>(1, 0, &frmChart::cmdEditProb, "frmAddProb", [&](frmAddProb &w) {
        r.Click(w.rbClass[1]);
        env->Server().dropRequestNamed("ZOR EDITPROBLEM", false);
        r.ExpectMsgBox(std::string(kConnectionLostLead) +
                       "\r\n\r\nNot saved:\r\n  the change of the problem\r\n");
        r.Click(w.cmdOK);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(problemClass(), "P");
        r.ExpectMsgBox("Problem Edit Successful!");
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(problemClass(), "F");
}

// Without the patient's problems read first, a lost reply could not be
// looked for: nothing is sent (a reply that would have been lost files no
// second problem), the window says so, and Save again files it once.
TEST_F(SaveSweepTest, NothingIsFiledWhenTheProblemsCannotBeReadFirst) {
    auto &r = Robot::Get();
    FromChart<frmAddProb>(1, 0, &frmChart::cmdAddProb, "frmAddProb", [&](frmAddProb &w) {
        r.Type(w.txtNarrative, "sore throat");
        Answer("ZOR GETPROBLEMS", varnix::ServerErrorReply("<STORE>busy"));
        env->Server().dropRequestNamed("ZOR EDITPROBLEM", true);
        r.ExpectMsgBox("A read of the server failed. Not read:\r\n  what the server holds before "
                       "the problem is filed\r\n\r\n"
                       "Not saved:\r\n  the problem\r\n\r\nSave again to save what is not saved.");
        r.Click(w.cmdOK);
        Answer("ZOR GETPROBLEMS", std::nullopt);
        EXPECT_TRUE(Requests("ZOR EDITPROBLEM").empty());
        env->Server().dropRequestNamed("");
        r.ExpectMsgBox("Saved!");
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(ProblemsWith("SORE THROAT"), 1);
}

} // namespace sweep_problems_test_cases

namespace sweep_problems_test_cases {

// The reply lost and the server gone for good: the window cannot know
// whether the note landed, says so, keeps the note, and a second Save
// while the server is still gone files nothing.
TEST_F(SaveSweepTest, ANoteThatCannotBeCheckedMayHaveBeenSaved) {
    auto &r = Robot::Get();
    FromChart<frmAddNote>(1, 0, &frmChart::cmdAddNote, "frmAddNote", [&](frmAddNote &w) {
        r.Type(w.txtNarrative, "called back");
        sweep_env::CutForGood(env->Server(), 2);
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        r.Click(w.cmdOK);
        r.Click(w.cmdOK);
        EXPECT_EQ(NotesWith("1", "CALLED BACK"), 1);
        EXPECT_EQ(w.txtNarrative.Text(), "CALLED BACK");
        // Closed on it, the window says so once more, and the user closes.
        r.ExpectMsgBox(std::string("The server could not be reached. It still cannot be asked "
                                   "about an earlier save whose answer was lost.") +
                           "\r\n\r\nMay have been saved:\r\n  the note\r\n\r\n"
                           "Look at the Notes of problem NC1 on the chart's Prob tab before "
                           "entering it again.",
                       zor::vbYes);
        r.CloseWindow(w);
        r.CheckAllUsed();
        EXPECT_FALSE(w.IsLoaded());
    });
    std::vector<std::string> said;
    for (const auto &m : r.MessageBoxes())
        if (m.Caption == "Error") said.push_back(m.Text);
    ASSERT_GE(said.size(), 3u);
    EXPECT_NE(said[0].find("May have been saved:\r\n  the note"), std::string::npos) << said[0];
    // The save's message sends the user where the close does: the note's problem.
    EXPECT_NE(
        said[0].find(
            "look at the Notes of problem NC1 on the chart's Prob tab before entering it again."),
        std::string::npos)
        << said[0];
    const std::string &again = said[said.size() - 2];
    EXPECT_NE(again.find(std::string("The server could not be reached. It still cannot be asked "
                                     "about an earlier save whose answer was lost.") +
                         "\r\n\r\nMay have been saved:\r\n  the note"),
              std::string::npos)
        << again;
    // Back in the chart, the notes that may hold it cannot be read yet.
    EXPECT_NE(said.back().find("Not read:\r\n  the problems and their notes"), std::string::npos) << said.back();
}

} // namespace sweep_problems_test_cases

namespace sweep_problems_test_cases {

// The server gone at the read of the patient's notes before a note is
// filed (before the server answered it, or after): nothing is sent, and the
// message says first that the server could not be reached, then what was
// not read, and that the note is not saved; never that it was filed.
TEST_F(SaveSweepTest, TheServerGoneAtTheReadBeforeTheNoteIsSaidFirst) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    for (bool after : {false, true}) {
        SCOPED_TRACE(after ? "cut after the read ran" : "cut before the read ran");
        NextCase();
        const size_t filed = Requests("ZOR EDITNOTE").size();
        FromChart<frmAddNote>(1, 0, &frmChart::cmdAddNote, "frmAddNote", [&](frmAddNote &w) {
            r.Type(w.txtNarrative, "called back");
            std::vector<std::string> errors;
            r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                if (m.Title == "Error") errors.push_back(m.Prompt);
                return m.DefaultAnswer;
            });
            server.setAwayAtDrop(true);
            server.dropRequestNamed("ZOR GETPROBLEMS", after);
            r.Click(w.cmdOK);
            server.setAwayAtDrop(false);
            r.OnAnyMsgBox(nullptr);
            EXPECT_FALSE(server.dropPending());
            EXPECT_EQ(errors,
                      std::vector<std::string>{"The server could not be reached. Not read:\r\n  "
                                               "what the server holds before the "
                                               "note is filed\r\n\r\nNot saved:\r\n  the "
                                               "note\r\n\r\nSave again to save what is "
                                               "not saved."});
            EXPECT_EQ(Requests("ZOR EDITNOTE").size(), filed) << "nothing sent";
            ASSERT_TRUE(server.comeBack());
            r.Click(w.cmdOK);
            EXPECT_EQ(w.panProbStatus.Caption(), "Note Saved!");
        });
        EXPECT_EQ(NotesWith("1", "CALLED BACK"), 1);
    }
}

// The note's read-back ("ZOR GETPROBLEMS") cut once while the server stays
// up: the library signs on again at once, and a read changes nothing, so
// it is asked again and settles the note. Its reply lost at Save (the note's
// own reply lost too) or at Save again (after the server was gone), before
// the server ran it and after: the note stands once and no message says the
// server cannot be asked.
TEST_F(SaveSweepTest, ANoteReadBackCutOnceIsAskedAgain) {
    struct Case {
        bool atSaveAgain; // else in the read-back of the Save itself
        bool afterItRan;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    auto &r = Robot::Get();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.atSaveAgain ? "at Save again" : "at Save") +
                     (c.afterItRan ? ", after the server ran it" : ", before the server ran it"));
        NextCase();
        varnix::Server &server = env->Server();
        // The note's reply lost after the server filed it; at Save, its
        // read-back is cut too, once the note is filed.
        std::atomic<bool> cutReadBack{!c.atSaveAgain};
        Wrap(
            "ZOR EDITNOTE",
            [&](varnix::Session &s, const varnix::Request &q) {
                const std::string reply = varnix::EditNoteProcedure(s, q);
                if (cutReadBack.exchange(false))
                    server.dropRequestNamed("ZOR GETPROBLEMS", c.afterItRan);
                return reply;
            },
            "", true);
        const size_t seen = r.MessageBoxes().size();
        const size_t filed = Requests("ZOR EDITNOTE").size();
        FromChart<frmAddNote>(1, 0, &frmChart::cmdAddNote, "frmAddNote", [&](frmAddNote &w) {
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            r.Type(w.txtNarrative, "called back");
            server.setAwayAtDrop(c.atSaveAgain);
            server.dropRequestNamed("ZOR EDITNOTE", true);
            r.Click(w.cmdOK);
            server.setAwayAtDrop(false);
            if (c.atSaveAgain) {
                ASSERT_NE(sweep_env::LastMessage().find("May have been saved:\r\n  the note"),
                          std::string::npos)
                    << sweep_env::LastMessage();
                ASSERT_TRUE(server.comeBack());
                server.dropRequestNamed("ZOR GETPROBLEMS", c.afterItRan);
                r.Click(w.cmdOK);
            }
            EXPECT_FALSE(server.dropPending()) << "the read-back was not cut";
            server.dropRequestNamed("");
            EXPECT_EQ(w.panProbStatus.Caption(), "Note Saved!");
            EXPECT_EQ(w.txtNarrative.Text(), "");
        });
        for (size_t i = seen; i < r.MessageBoxes().size(); ++i) {
            const std::string &text = r.MessageBoxes()[i].Text;
            EXPECT_EQ(text.find("still cannot be asked"), std::string::npos) << text;
            if (!c.atSaveAgain)
                EXPECT_EQ(text.find("ay have been saved"), std::string::npos) << text;
        }
        EXPECT_EQ(NotesWith("1", "CALLED BACK"), 1);
        EXPECT_EQ(Requests("ZOR EDITNOTE").size(), filed + 1) << "the note was sent twice";
    }
}

} // namespace sweep_problems_test_cases

namespace sweep_problems_test_cases {

// A lost change of a problem is looked for by each value it sets: each
// value changed alone, its reply lost before the server ran it and after
// (the server back at once). What the window says holds up against what
// the server holds, and the change is carried out once.
TEST_F(SaveSweepTest, ALostChangeOfEachValueAloneIsToldTruly) {
    struct Value {
        const char *name;
        int piece; // of the problem's record on the server
        const char *before, *after;
        std::function<void(frmAddProb &)> change;
    };
    auto &r = Robot::Get();
    const Value values[] = {
        {"narrative", 5, "HYPERTENSION", "HIGH BLOOD PRESSURE",
         [&](frmAddProb &w) { r.Retype(w.txtNarrative, "high blood pressure"); }},
        {"status", 12, "A", "I", [&](frmAddProb &w) { r.Click(w.rbStatus[1]); }},
        {"class", 14, "P", "F", [&](frmAddProb &w) { r.Click(w.rbClass[1]); }},
        {"onset", 13, "3191201", "3200115",
         [&](frmAddProb &w) { r.Retype(w.txtOnset, "01/15/20"); }},
    };
    auto changes = [this] {
        int n = 0;
        for (const std::string &request : Requests("ZOR EDITPROBLEM"))
            if (request.rfind("ZOR EDITPROBLEM^E^", 0) == 0) ++n;
        return n;
    };
    for (const Value &v : values)
        for (bool afterItRan : {false, true}) {
            SCOPED_TRACE(std::string("the ") + v.name + " changed alone, its reply lost " +
                         (afterItRan ? "after the server ran it" : "before the server ran it"));
            NextCase();
            auto held = [&] {
                return varnix::Piece(env->Server().globals().get("KEMRAPROB", {"1", "0"}), '^',
                                     v.piece);
            };
            ASSERT_EQ(held(), v.before);
            const int before = changes();
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            FromChart<frmAddProb>(1, 0, &frmChart::cmdEditProb, "frmAddProb", [&](frmAddProb &w) {
                v.change(w);
                env->Server().dropRequestNamed("ZOR EDITPROBLEM", afterItRan);
                r.Click(w.cmdOK);
                ASSERT_FALSE(env->Server().dropPending()) << "the change was not cut";
                const std::string said = sweep_env::LastMessage();
                if (said == "Problem Edit Successful!") {
                    EXPECT_EQ(held(), v.after)
                        << "told saved, but the server holds the " << v.name << " as before";
                    EXPECT_FALSE(w.IsLoaded());
                    return;
                }
                EXPECT_EQ(said, std::string(kConnectionLostLead) +
                                    "\r\n\r\nNot saved:\r\n  the change of the problem\r\n\r\n"
                                    "Save again to save what is not saved.");
                EXPECT_EQ(held(), v.before)
                    << "told not saved, but the server holds the new " << v.name;
                ASSERT_TRUE(w.IsLoaded());
                r.Click(w.cmdOK);
                EXPECT_EQ(sweep_env::LastMessage(), "Problem Edit Successful!");
                EXPECT_FALSE(w.IsLoaded());
            });
            EXPECT_EQ(held(), v.after);
            EXPECT_EQ(changes() - before, 1) << "the change carried out other than once";
            // Cut after the server ran it, it is found: Save again is never needed.
            if (afterItRan) EXPECT_EQ(sweep_env::LastMessage(), "Problem Edit Successful!");
        }
}

} // namespace sweep_problems_test_cases

namespace sweep_problems_test_cases {

// The patient's problems read before a note or problem is filed (what the
// server holds before it), that read cut once with its reply lost while the
// server stays up: the library connects again and the read, which changes
// nothing, is asked again. The note or problem is filed once and nothing
// is said of a failure.
TEST_F(SaveSweepTest, AReadLostBeforeTheFilingIsAskedAgain) {
    auto &r = Robot::Get();
    struct Case {
        const char *what;
        std::function<void(bool afterItRan)> run;
        std::function<int()> filed;
        std::string procedure;
    };
    auto cutFirstRead = [this](bool afterItRan) {
        env->Server().dropRequestNamed("ZOR GETPROBLEMS", afterItRan);
    };
    const Case cases[] = {
        {"a note",
         [&](bool afterItRan) {
             FromChart<frmAddNote>(1, 0, &frmChart::cmdAddNote, "frmAddNote", [&](frmAddNote &w) {
                 r.Type(w.txtNarrative, "called back");
                 cutFirstRead(afterItRan);
                 r.Click(w.cmdOK);
                 EXPECT_FALSE(env->Server().dropPending()) << "the read was not cut";
                 EXPECT_EQ(w.panProbStatus.Caption(), "Note Saved!");
             });
         },
         [&] { return NotesWith("1", "CALLED BACK"); }, "ZOR EDITNOTE"},
        {"a problem",
         [&](bool afterItRan) {
             FromChart<frmAddProb>(1, 0, &frmChart::cmdAddProb, "frmAddProb", [&](frmAddProb &w) {
                 r.Type(w.txtNarrative, "sore throat");
                 cutFirstRead(afterItRan);
                 r.ExpectMsgBox("Saved!");
                 r.Click(w.cmdOK);
                 EXPECT_FALSE(env->Server().dropPending()) << "the read was not cut";
             });
         },
         [&] { return ProblemsWith("SORE THROAT"); }, "ZOR EDITPROBLEM"},
    };
    for (const Case &c : cases)
        for (bool afterItRan : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + ", the read cut " +
                         (afterItRan ? "after the server ran it" : "before the server ran it"));
            NextCase();
            const size_t sent = Requests(c.procedure).size();
            c.run(afterItRan);
            env->Server().dropRequestNamed("");
            r.CheckAllUsed();
            EXPECT_EQ(c.filed(), 1);
            EXPECT_EQ(Requests(c.procedure).size(), sent + 1);
        }
}

} // namespace sweep_problems_test_cases
