// The problem windows (coded and uncoded) and the note window against the
// stand-in: the requests they send, what an edit opens with, Save's checks,
// add windows staying open, refused edits, the separators kept out of the
// boxes, and the chart following what was filed.
#include "clinical_prob_env.h"

#include "platform/printer/printer.h"
#include "zorvane/chart/chart.h"

#include "platform/controls/listview.h"
#include "zorvane/startup/startup.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_prob_entry_test_cases {

using namespace zorvane;
using namespace probentry_env;

class ProbEntry : public ProbEntryTest {};

// The request bytes of every add and edit, one case each.
TEST_F(ProbEntry, RequestsOfTheProblemAndNoteWindows) {
    const std::string fac = ServerFacility();
    ASSERT_FALSE(fac.empty());
    struct Case {
        std::string what;
        std::function<void()> run;
        std::string procedure, request, info;
    };
    auto &r = Robot::Get();
    auto entries = [&](ProblemWindow &w, const std::string &onset, bool family, bool inactive) {
        r.Retype(w.txtNarrative, "sore throat");
        r.Retype(w.txtOnset, onset);
        r.Click(w.rbClass[family ? 1 : 0]);
        r.Click(w.rbStatus[inactive ? 1 : 0]);
    };
    const Case cases[] = {
        {"uncoded add",
         [&] {
             Uncoded(0, [&](frmAddProb &w) {
                 entries(w, "1/2/26", true, true);
                 EXPECT_FALSE(w.rbDiag[0].Visible());
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITPROBLEM", "ZOR EDITPROBLEM^A^90048;SORE THROAT;" + fac + ";1/2/26;F;I;1;",
         "Saved!"},
        {"uncoded edit keeping the diagnosis",
         [&] {
             Uncoded(1, [&](frmAddProb &w) {
                 entries(w, "", false, false);
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITPROBLEM", "ZOR EDITPROBLEM^E^1;SORE THROAT;" + fac + ";;P;A;1;1",
         "Problem Edit Successful!"},
        {"uncoded edit taking the uncoded one",
         [&] {
             Uncoded(1, [&](frmAddProb &w) {
                 entries(w, "12/01/19", false, true);
                 r.Click(w.rbDiag[1]);
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITPROBLEM", "ZOR EDITPROBLEM^E^90048;SORE THROAT;" + fac + ";12/01/19;P;I;1;1",
         "Problem Edit Successful!"},
        {"coded add",
         [&] {
             Coded(0, [&](frmAddProb1 &w) {
                 r.Retype(w.txtDiagnosis, "Z83");
                 r.Click(w.cmdDisplay);
                 entries(w, "", true, false);
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITPROBLEM", "ZOR EDITPROBLEM^A^31;SORE THROAT;" + fac + ";;F;A;1;", "Saved!"},
        {"coded edit",
         [&] {
             Coded(1, [&](frmAddProb1 &w) {
                 entries(w, "", false, false);
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITPROBLEM", "ZOR EDITPROBLEM^E^1;SORE THROAT;" + fac + ";;P;A;1;1",
         "Problem Edit Successful!"},
        {"note add",
         [&] {
             Note(0, [&](frmAddNote &w) {
                 r.Retype(w.txtNarrative, "called back");
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITNOTE", "ZOR EDITNOTE^A^1;;" + fac + ";;CALLED BACK;A;;", ""},
        {"note edit",
         [&] {
             Note(1, [&](frmAddNote &w) {
                 r.Retype(w.txtNarrative, "bp fine");
                 r.Click(w.rbStatus[1]);
                 r.Click(w.cmdOK);
             });
         },
         "ZOR EDITNOTE", "ZOR EDITNOTE^E^1;2;;1;BP FINE;I;;", "Note 2 Edited!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gsSelectedProblemRecord = kP1;
        gsSelectedProblemIEN = "1";
        gsSelectedNoteRecord = kNote2;
        const size_t before = Requests(c.procedure).size();
        if (!c.info.empty()) r.ExpectMsgBox(c.info);
        c.run();
        ASSERT_EQ(Requests(c.procedure).size(), before + 1);
        EXPECT_EQ(Requests(c.procedure).back(), c.request);
        EXPECT_EQ(gbDialogOK, kTrue);
        gbDialogOK = kFalse;
    }
    // What the stand-in filed: problem 1 now uncoded, inactive, with its onset.
    const std::string p1 = env->Server().globals().get("KEMRAPROB", {"1", "0"});
    EXPECT_EQ(varnix::Piece(p1, '^', 1), "1"); // the coded edit put I10 back
    EXPECT_EQ(
        varnix::Piece(env->Server().globals().get("KEMRAPROB", {"1", "11", "2", "0"}), '^', 3),
        "BP FINE");
}

// What an edit opens with, in either problem window and in the note window.
TEST_F(ProbEntry, EditPrefill) {
    struct Case {
        std::string status, onset, klass;
        bool active, family;
        std::string shownOnset;
    };
    const Case cases[] = {
        {"ACTIVE", "3191201", "F", true, true, "12/01/19"},
        {"INACTIVE", "", "P", false, false, ""},
        {"", "3260105", "", false, false, "01/05/26"},
        {"Active", "", "f", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status + "/" + c.klass);
        gsSelectedProblemRecord =
            "PROB^NC1^I10;X^" + c.status + "^" + c.onset + "^HYPERTENSION^1^^^" + c.klass + "^1";
        gsSelectedProblemIEN = "1";
        auto check = [&](ProblemWindow &w) {
            EXPECT_EQ(w.rbStatus[0].Value(), c.active);
            EXPECT_EQ(w.rbStatus[1].Value(), !c.active);
            EXPECT_EQ(w.rbClass[1].Value(), c.family);
            EXPECT_EQ(w.rbClass[0].Value(), !c.family);
            EXPECT_EQ(w.sStatus, c.active ? "A" : "I");
            EXPECT_EQ(w.sClass, c.family ? "F" : "P");
            EXPECT_EQ(w.txtOnset.Text(), c.shownOnset);
            EXPECT_EQ(w.txtNarrative.Text(), "HYPERTENSION");
        };
        Uncoded(1, [&](frmAddProb &w) {
            check(w);
            EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Edit Problem With Unknown Diagnosis");
            EXPECT_TRUE(w.rbDiag[0].Visible());
            EXPECT_TRUE(w.rbDiag[0].Value());
            EXPECT_EQ(w.rbDiag[0].Caption(), "DX:  I10");
        });
        Coded(1, [&](frmAddProb1 &w) { check(w); });
    }
    // The uncoded window shows the diagnosis's description, read by entry;
    // with no entry (or 0) nothing is read.
    env->Server().globals().set("KEMRAICD", {"1", "1"}, "HIGH BLOOD PRESSURE, PRIMARY");
    for (const std::string entry : {"1", "0", ""}) {
        SCOPED_TRACE("entry " + entry);
        gsSelectedProblemRecord = "PROB^NC1^I10;X^ACTIVE^^HYPERTENSION^1^^^P^" + entry;
        Uncoded(1, [&](frmAddProb &w) {
            EXPECT_EQ(w.panProbStatus.Caption(),
                      entry == "1" ? "DX: HIGH BLOOD PRESSURE, PRIMARY" : "");
            EXPECT_EQ(w.DiagnosisPiece(true), entry);
        });
    }
    // The note's status: empty and "A" give Active, "I" Inactive, others neither.
    for (const std::string status : {"", "A", "I", "X"}) {
        SCOPED_TRACE("note status " + status);
        gsSelectedNoteRecord = "NOTE^1^2^2^3260301^1^AUTHOR,ANN^BP AT GOAL^" + status + "^";
        Note(1, [&](frmAddNote &w) {
            EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Edit Note");
            EXPECT_EQ(w.txtNarrative.Text(), "BP AT GOAL");
            EXPECT_EQ(w.rbStatus[0].Value(), status.empty() || status == "A");
            EXPECT_EQ(w.rbStatus[1].Value(), status == "I");
            EXPECT_EQ(w.sStatus, status == "I" ? "I" : status == "X" ? "" : "A");
            EXPECT_EQ(w.NoteRequest(true), "ZOR EDITNOTE^E^1;2;;1;BP AT GOAL;" + w.sStatus + ";;");
        });
    }
}

TEST_F(ProbEntry, SaveChecksAndAddWindowsStayingOpen) {
    auto &r = Robot::Get();
    // Coded: the diagnosis is checked before the narrative.
    Coded(0, [&](frmAddProb1 &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Add Problem");
        EXPECT_EQ(w.panStatus.Caption(), "CLINICIAN,CASEY in " + ServerFacility());
        r.ExpectMsgBox("No Diagnosis Chosen!");
        r.Click(w.cmdOK);
        r.Retype(w.txtDiagnosis, "I10");
        r.PressKey(w.txtDiagnosis, zor::vbKeyReturn);
        r.ExpectMsgBox("Enter Narrative Before Saving!");
        r.Click(w.cmdOK);
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.txtNarrative);
        r.Type(w.txtNarrative, "first");
        r.Click(w.rbClass[1]);
        r.ExpectMsgBox("NC5 Saved!");
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.panProbStatus.Caption(), "Problem NC5 added!");
        EXPECT_EQ(w.txtDiagnosis.Text(), "");
        EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 0);
        EXPECT_EQ(w.panDiagnosisCode.Caption(), "");
        EXPECT_EQ(w.txtNarrative.Text(), "");
        EXPECT_TRUE(w.rbClass[0].Value());
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.txtDiagnosis);
        EXPECT_EQ(gbDialogOK, kTrue);
        // A new narrative without a new search: no diagnosis.
        r.Type(w.txtNarrative, "second");
        r.ExpectMsgBox("No Diagnosis Chosen!");
        r.Click(w.cmdOK);
        // A later failure leaves gbDialogOK True and the entries in place.
        r.Retype(w.txtDiagnosis, "I10");
        r.Click(w.cmdDisplay);
        Answer("ZOR EDITPROBLEM", "0" + RS + "BUSY" + RS + "\x04");
        r.ExpectMsgBox("Problem Not Added! Data Returned: 0" + RS + "BUSY");
        r.Click(w.cmdOK);
        EXPECT_EQ(w.txtNarrative.Text(), "SECOND");
        EXPECT_EQ(gbDialogOK, kTrue);
        // Clear: nothing chosen any more.
        r.Click(w.cmdClear);
        EXPECT_EQ(w.nChosen, 0);
        EXPECT_EQ(w.txtNarrative.Text(), "");
        r.Type(w.txtNarrative, "third");
        r.ExpectMsgBox("No Diagnosis Chosen!");
        r.Click(w.cmdOK);
        // Esc closes the problem window.
        r.PressKey(w, zor::vbKeyEscape);
        EXPECT_FALSE(w.IsLoaded());
    });
    Answer("ZOR EDITPROBLEM", std::nullopt);
    // Uncoded: after an accepted add the visible uncoded option stays selected.
    gbDialogOK = kFalse;
    Uncoded(0, [&](frmAddProb &w) {
        EXPECT_FALSE(w.rbDiag[0].Visible());
        EXPECT_TRUE(w.rbDiag[1].Value());
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.txtOnset);
        r.Type(w.txtNarrative, "dizzy");
        r.ExpectMsgBox("NC6 Saved!");
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.rbDiag[1].Value());
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.txtOnset);
        r.ExpectMsgBox("Enter Narrative Before Saving!");
        r.Click(w.cmdOK);
        r.Type(w.txtNarrative, "x");
        r.Click(w.rbStatus[1]);
        r.Click(w.cmdClear);
        EXPECT_TRUE(w.rbDiag[1].Value());
        EXPECT_TRUE(w.rbStatus[0].Value());
        EXPECT_EQ(w.txtNarrative.Text(), "");
        r.PressKey(w, zor::vbKeyEscape);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(gbDialogOK, kTrue);
    // Note: stays open after an add, the status kept; Clear returns to Active;
    // Esc does not close it.
    gbDialogOK = kFalse;
    gsSelectedProblemIEN = "1";
    Note(0, [&](frmAddNote &w) {
        EXPECT_TRUE(w.rbStatus[0].Value());
        r.ExpectMsgBox("Enter Narrative Before Saving!");
        r.Click(w.cmdOK);
        r.Type(w.txtNarrative, "one");
        r.Click(w.rbStatus[1]);
        r.Click(w.cmdOK);
        EXPECT_EQ(w.panProbStatus.Caption(), "Note Saved!");
        EXPECT_EQ(w.txtNarrative.Text(), "");
        EXPECT_TRUE(w.rbStatus[1].Value());
        EXPECT_EQ(gbDialogOK, kTrue);
        r.Click(w.cmdClear);
        EXPECT_TRUE(w.rbStatus[0].Value());
        r.PressKey(w, zor::vbKeyEscape);
        EXPECT_TRUE(w.IsLoaded());
    });
}

TEST_F(ProbEntry, NarrativesAreUpperCasedAndEightyLong) {
    auto &r = Robot::Get();
    const std::string typed = std::string(85, 'a');
    Uncoded(0, [&](frmAddProb &w) {
        r.Type(w.txtNarrative, typed);
        EXPECT_EQ(w.txtNarrative.Text(), std::string(80, 'A'));
        r.Type(w.txtOnset, "jan 5");
        EXPECT_EQ(w.txtOnset.Text(), "JAN 5");
    });
    Note(0, [&](frmAddNote &w) {
        r.Type(w.txtNarrative, typed);
        EXPECT_EQ(w.txtNarrative.Text(), std::string(80, 'A'));
    });
}

// Separators never reach a request: refused when typed, dropped when pasted.
TEST_F(ProbEntry, SeparatorsAreRefusedTypedAndPasted) {
    auto &r = Robot::Get();
    Coded(0, [&](frmAddProb1 &w) {
        for (zor::TextBox *box : {&w.txtNarrative, &w.txtOnset}) {
            r.Retype(*box, "a;b^c");
            EXPECT_EQ(box->Text(), "ABC");
            // Pasted after the first letter.
            r.PressKey(*box, zor::vbKeyHome);
            r.PressKey(*box, zor::vbKeyRight);
            testenv::Paste(*box, "x;^y");
            EXPECT_EQ(box->Text(), "Axy" + std::string("BC"));
        }
        r.Retype(w.txtDiagnosis, "e11;^");
        EXPECT_EQ(w.txtDiagnosis.Text(), "E11;");
        r.Retype(w.txtDiagnosis, "");
        testenv::Paste(w.txtDiagnosis, "A^B");
        EXPECT_EQ(w.txtDiagnosis.Text(), "AB");
    });
    Note(0, [&](frmAddNote &w) {
        r.Retype(w.txtNarrative, "x^y;z");
        EXPECT_EQ(w.txtNarrative.Text(), "XYZ");
    });
    EXPECT_TRUE(Requests("ZOR EDITPROBLEM").empty());
}

// An uncoded problem edited with "DX:" selected sends its entry as the chart
// has it ("0" for the uncoded one), and the stand-in keeps the diagnosis.
TEST_F(ProbEntry, UncodedEditKeepingTheUncodedDiagnosis) {
    gsSelectedProblemRecord = "PROB^NC4^.9999;UNCODED DIAGNOSIS^ACTIVE^^DIZZY SPELLS^4^3260401^"
                              "3260410^P^0";
    gsSelectedProblemIEN = "4";
    Robot::Get().ExpectMsgBox("Problem Edit Successful!");
    Uncoded(1, [&](frmAddProb &w) {
        EXPECT_EQ(w.rbDiag[0].Caption(), "DX:  .9999");
        EXPECT_EQ(w.panProbStatus.Caption(), "");
        Robot::Get().Retype(w.txtNarrative, "dizzy on standing");
        Robot::Get().Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(Requests("ZOR EDITPROBLEM").back(),
              "ZOR EDITPROBLEM^E^0;DIZZY ON STANDING;" + ServerFacility() + ";;P;A;1;4");
    EXPECT_EQ(varnix::Piece(env->Server().globals().get("KEMRAPROB", {"4", "0"}), '^', 1), "90048");
}

// A refused edit keeps the window and what was typed; gbDialogOK stays False.
TEST_F(ProbEntry, RefusedEditsKeepTheWindow) {
    auto &r = Robot::Get();
    gsSelectedProblemRecord = kP1;
    gsSelectedProblemIEN = "1";
    gsSelectedNoteRecord = kNote2;
    struct Case {
        std::string reply, message;
    };
    const Case cases[] = {
        {"-1" + RS + "PROBLEM IS LOCKED" + RS + "\x04", "PROBLEM IS LOCKED"},
        {"0" + RS + "\x04", "Not Edited! Data Returned: 0"},
        {"", "Not Edited! Data Returned: "},
        // No count below -1 is an acceptance.
        {"-2" + RS + "\x04", "Not Edited! Data Returned: -2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Answer("ZOR EDITPROBLEM", c.reply);
        Answer("ZOR EDITNOTE", c.reply);
        Uncoded(1, [&](frmAddProb &w) {
            r.Retype(w.txtNarrative, "changed");
            r.ExpectMsgBox(c.message);
            r.Click(w.cmdOK);
            EXPECT_TRUE(w.IsLoaded());
            EXPECT_EQ(w.txtNarrative.Text(), "CHANGED");
        });
        Note(1, [&](frmAddNote &w) {
            r.Retype(w.txtNarrative, "changed");
            r.ExpectMsgBox(c.reply.rfind("-1", 0) == 0 ? c.message
                                                       : "Note Not Added! Data Returned: ");
            r.Click(w.cmdOK);
            EXPECT_TRUE(w.IsLoaded());
            EXPECT_EQ(w.txtNarrative.Text(), "CHANGED");
        });
        EXPECT_EQ(gbDialogOK, kFalse);
    }
    // The stand-in refuses a request whose pieces do not count right, and an
    // unknown problem.
    Answer("ZOR EDITPROBLEM", std::nullopt);
    Answer("ZOR EDITNOTE", std::nullopt);
    std::string reply;
    goServer.Get()->Execute("ZOR EDITNOTE^A^1;;X;;A;B;A;;", reply);
    EXPECT_NE(reply.find("do not count right"), std::string::npos) << reply;
    goServer.Get()->Execute("ZOR EDITPROBLEM^E^1;X;F;;P;A;1;77", reply);
    EXPECT_NE(reply.find("Problem 77 does not exist"), std::string::npos) << reply;
    goServer.Get()->Execute("ZOR EDITPROBLEM^A^55;X;F;;P;A;1;", reply);
    EXPECT_NE(reply.find("Diagnosis 55 does not exist"), std::string::npos) << reply;
    goServer.Get()->Execute("ZOR EDITPROBLEM^A^1;X;F;;P;A;99;", reply);
    EXPECT_NE(reply.find("Patient 99 does not exist"), std::string::npos) << reply;
}

// From the chart: a problem added and a note added show in its lists, the
// saved note brought into view.
TEST_F(ProbEntry, TheChartFollowsWhatWasFiled) {
    auto &r = Robot::Get();
    InChart([&](frmChart &c) {
        r.OnModal("frmAddProb", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddProb &>(f);
            r.Type(w.txtNarrative, "new rash");
            r.ExpectMsgBox("NC5 Saved!");
            r.Click(w.cmdOK);
            r.Click(w.cmdExit);
        });
        r.Click(c.cmdAddProb);
        EXPECT_EQ(Column(c.lvProblems),
                  (std::vector<std::string>{"NC1", "NC2", "NC3", "NC4", "NC5"}));
        EXPECT_EQ(Column(c.lvProblems, 1).back(), "NEW RASH");
        // Three notes on NC1; the chart shows the last one saved.
        r.ChooseRow(c.lvProblems, 1);
        r.OnModal("frmAddNote", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddNote &>(f);
            for (const char *text : {"third", "fourth"}) {
                r.Type(w.txtNarrative, text);
                r.Click(w.cmdOK);
            }
            r.Click(w.cmdExit);
        });
        r.Click(c.cmdAddNote);
        EXPECT_EQ(Column(c.lvNotes),
                  (std::vector<std::string>{"NC1:1", "NC1:2", "NC1:3", "NC1:4"}));
        EXPECT_EQ(Column(c.lvNotes, 1).back(), "FOURTH");
        // Edit the note chosen: the chart reloads and the problem stays chosen.
        r.ChooseRow(c.lvNotes, 3);
        r.OnModal("frmAddNote", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddNote &>(f);
            r.Retype(w.txtNarrative, "third, corrected");
            r.ExpectMsgBox("Note 3 Edited!");
            r.Click(w.cmdOK);
        });
        r.Click(c.cmdChangeNote);
        EXPECT_EQ(Column(c.lvNotes, 1)[2], "THIRD, CORRECTED");
        // Edit the problem through the coded window.
        gnDxOption = 1;
        r.ChooseRow(c.lvProblems, 5);
        r.OnModal("frmAddProb1", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddProb1 &>(f);
            r.Retype(w.txtDiagnosis, "Z83");
            r.Click(w.cmdDisplay);
            r.ExpectMsgBox("Problem Edit Successful!");
            r.Click(w.cmdOK);
        });
        r.Click(c.cmdEditProb);
        EXPECT_EQ(c.lvProblems.ListItems()(5).SubItem(1), "NEW RASH");
        EXPECT_EQ(varnix::Piece(gaProblemRecords.back(), '^', 11), "31");
    });
}

// After the highlight moves by keyboard, or after a sort, every action of
// the tab takes the highlighted problem: the note window names it and the
// note is filed under it, an edit opens it, a print prints it.
TEST_F(ProbEntry, EveryActionTakesTheHighlightedProblem) {
    auto &r = Robot::Get();
    InChart([&](frmChart &c) {
        r.ChooseRow(c.lvProblems, 1);
        ASSERT_EQ(Column(c.lvNotes), (std::vector<std::string>{"NC1:1", "NC1:2"}));
        // Down to NC2: its notes show and the note window names it.
        r.PressKey(c.lvProblems, zor::vbKeyDown);
        ASSERT_EQ(c.lvProblems.SelectedItem()->Text(), "NC2");
        EXPECT_EQ(Column(c.lvNotes), (std::vector<std::string>{"No Notes"}));
        std::string named;
        r.OnModal("frmAddNote", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddNote &>(f);
            named = w.lblProblem.Caption();
            r.Type(w.txtNarrative, "ask about siblings");
            r.Click(w.cmdOK);
            r.Click(w.cmdExit);
        });
        r.Click(c.cmdAddNote);
        EXPECT_EQ(named, "Problem NC2: FAMILY HISTORY OF DIABETES, MOTHER");
        ASSERT_EQ(Requests("ZOR EDITNOTE").size(), 1u);
        EXPECT_EQ(Requests("ZOR EDITNOTE")[0].rfind("ZOR EDITNOTE^A^2;", 0), 0u)
            << Requests("ZOR EDITNOTE")[0];
        // Filed under problem 2 on the server, none under problem 1.
        auto &g = env->Server().globals();
        EXPECT_EQ(varnix::Piece(g.get("KEMRAPROB", {"2", "11", "1", "0"}), '^', 3),
                  "ASK ABOUT SIBLINGS");
        EXPECT_EQ(g.data("KEMRAPROB", {"1", "11", "3"}), 0);
        EXPECT_EQ(c.lvProblems.SelectedItem()->Text(), "NC2");
        EXPECT_EQ(Column(c.lvNotes, 1), (std::vector<std::string>{"ASK ABOUT SIBLINGS"}));

        // Sorted by narrative (DIZZY, FAMILY, HYPERTENSION, OLD) with NC2
        // highlighted, then one up: DIZZY SPELLS, NC4.
        r.ClickColumn(c.lvProblems, 2);
        r.PressKey(c.lvProblems, zor::vbKeyUp);
        ASSERT_EQ(c.lvProblems.SelectedItem()->Text(), "NC4");
        std::string edited;
        ChartOpeners().AddProb = [&] {
            edited = gsSelectedProblemIEN + " " + GetPiece(gsSelectedProblemRecord, "^", 6);
        };
        r.Click(c.cmdEditProb);
        EXPECT_EQ(edited, "4 DIZZY SPELLS");

        // End takes the last row, OLD BACK PAIN (NC3), which prints with its
        // note.
        r.PressKey(c.lvProblems, zor::vbKeyEnd);
        ASSERT_EQ(c.lvProblems.SelectedItem()->Text(), "NC3");
        ASSERT_TRUE(c.cmdPrint.Enabled());
        zor::printer::SetRenderHook(
            [](const zor::printer::Document &, std::string *) { return true; });
        r.AnswerPrintDialog(true);
        r.Click(c.cmdPrint);
        zor::printer::SetRenderHook(nullptr);
        const zor::printer::Document *doc = zor::printer::LastDocument();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->pages[0].Find("Problem ID: NC3").size(), 1u);
        EXPECT_EQ(doc->pages[0].Find("OLD BACK PAIN").size(), 1u);
        EXPECT_EQ(doc->pages[0].Find("PHYSICAL THERAPY DONE").size(), 1u);
    });
}

} // namespace clinical_prob_entry_test_cases

namespace clinical_prob_entry_test_cases {

// The coded window opened on a problem while the server is gone: its search
// on the problem's code could not be read, so no diagnosis is chosen. Save
// never calls the diagnosis not chosen for that: it searches again, and
// while it cannot, says what it could not read and that the change is not
// saved; once the server is back, Save finds the problem's diagnosis and
// files the change.
TEST_F(ProbEntry, AnEditWhoseSearchCouldNotBeReadSearchesAgainAtSave) {
    auto &r = Robot::Get();
    const std::string fac = ServerFacility();
    gsSelectedProblemRecord = kP1;
    gsSelectedProblemIEN = "1";
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the diagnoses matching I10\r\n";
    env->Server().goAway();
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
    r.ExpectMsgBox(notRead);
    Coded(1, [&](frmAddProb1 &w) {
        EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 0);
        EXPECT_EQ(w.nChosen, 0);
        r.Retype(w.txtNarrative, "high blood pressure");
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead + "\r\nNot saved:\r\n  the change of the problem\r\n\r\n"
                                 "Save again to save what is not saved.");
        r.Click(w.cmdOK);
        ASSERT_TRUE(w.IsLoaded());

        ASSERT_TRUE(env->Server().comeBack());
        r.ExpectMsgBox("Problem Edit Successful!");
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    const std::vector<std::string> sent = Requests("ZOR EDITPROBLEM");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "ZOR EDITPROBLEM^E^1;HIGH BLOOD PRESSURE;" + fac + ";12/01/19;P;A;1;1");
}

} // namespace clinical_prob_entry_test_cases
