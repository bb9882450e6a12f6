// The causative agent look-up, the adverse reaction entry and the suspect
// drugs, opened from the allergy tracking window as it opens them, against
// the stand-in's "ZOR GETAGENTS", "NEW USER" and prescriptions.
#include "allergy_env.h"

#include "varnix/procedures/builtin.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/pharmacy/frmAdvReact.h"
#include "zorvane/pharmacy/frmAgent.h"
#include "zorvane/pharmacy/frmSuspectDrug.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_agent_test_cases {

using namespace zorvane;
using namespace allergy_env;

// An agent record whose last field is D, so the window treats the agent as a drug.
const std::string kPenicillinVK = "PENICILLIN VK 500MG TAB^4^ZORDRG(^DRUG^B^D";
// An agent record whose last field is O, which is not a drug.
const std::string kLatex = "LATEX^2^GMRD(120.82,^GMR ALLERGIES^B^O";

class AgentTest : public AllergyTrackTest {
protected:
    // Every test starts with ZOR GETAGENTS tapped, so the requests sent are recorded and a case
    // can set the reply.
    void SetUp() override {
        AllergyTrackTest::SetUp();
        TapAgents();
    }
    void TapAgents() {
        tap = std::make_unique<testenv::ProcedureTap>();
        tap->Tap(env->Server(), "ZOR GETAGENTS", varnix::GetAgentsReply, {});
    }
    // Opens the look-up from the allergy tracking window's "..." and runs
    // `inside` in it.
    void InAgent(frmAllergyTrack &w, const std::function<void(frmAgent &)> &inside) {
        // The modal handler must be registered before the click that opens frmAgent. `shown`
        // checks that the window did appear, and a window still loaded after `inside` is closed
        // with its exit button.
        bool shown = false;
        Robot::Get().OnModal("frmAgent", [&](zor::Form &f) {
            shown = true;
            auto &a = dynamic_cast<frmAgent &>(f);
            inside(a);
            if (a.IsLoaded()) Robot::Get().Click(a.cmdExit);
        });
        Robot::Get().Click(w.cmdCausativeAgent);
        EXPECT_TRUE(shown);
    }
    std::unique_ptr<testenv::ProcedureTap> tap;
};

std::vector<std::string> Texts(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out.push_back(list.ListItems()(i).Text());
    return out;
}

TEST_F(AgentTest, TheBestMatchIsTakenWithoutAList) {
    // PEANUTS goes among the patient's allergies. The match taken below is a different agent, so
    // it is not refused.
    if (auto map = goPatientAllergies.Get()) map->put_Value("PEANUTS", "1");
    InTrack([&](frmAllergyTrack &w) {
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            EXPECT_EQ(a.Caption(), "Allergy Tracking - Enter Causative Agent");
            EXPECT_FALSE(a.cmdOK.Enabled());
            EXPECT_EQ(a.lvItems.ColumnHeaders()(1).Text(), "Causative Agent");
            // The single column is as wide as the list less three character widths.
            EXPECT_EQ(a.lvItems.ColumnHeaders()(1).Width(), a.lvItems.Width() - 3 * a.TextWidth("X"));
            // OK stays disabled until text is typed. The text is sent in capitals, as the recorded
            // requests show.
            r.Type(a.txtEntry, "amox");
            EXPECT_TRUE(a.cmdOK.Enabled());
            r.Click(a.cmdOK);
            EXPECT_FALSE(a.IsLoaded());
            EXPECT_EQ(a.lvItems.ListItems().Count(), 0);
            // Two records came; the first is taken whole.
            EXPECT_EQ(a.aAgentRecords.size(), 3u);
        });
        EXPECT_EQ(Pending(), "AMOXICILLIN 250MG CAP^2^ZORDRG(^DRUG^B^D");
        EXPECT_EQ(w.lblCausativeAgent.Caption(), "AMOXICILLIN 250MG CAP");
        // The drug box is checked because the record's last field is D.
        EXPECT_EQ(w.ckDrug.Value(), zor::vbChecked);
        // A second look-up starts from the pending agent; Enter runs it.
        InAgent(w, [&](frmAgent &a) {
            EXPECT_EQ(a.txtEntry.Text(), "AMOXICILLIN 250MG CAP");
            EXPECT_TRUE(a.cmdOK.Enabled());
            // Retype replaces the pending agent's name, and the "\r" runs the look-up as OK would.
            Robot::Get().Retype(a.txtEntry, "PENICILLINS\r");
            EXPECT_FALSE(a.IsLoaded());
        });
        EXPECT_EQ(Pending(), "PENICILLINS^3^GMRD(120.82,^GMR ALLERGIES^B^D");
        // Cancel after a look-up that listed leaves "New" as it was.
        InAgent(w, [&](frmAgent &a) {
            // A "?" text lists its matches instead of taking one. Closing with exit keeps the
            // agent that was pending before.
            Robot::Get().Retype(a.txtEntry, "?AM\r");
            EXPECT_EQ(Texts(a.lvItems), (std::vector<std::string>{"AMOXICILLIN 250MG CAP", "AMOXICILLIN 500MG CAP",
                                                                  "AMPICILLIN 500MG CAP"}));
        });
        EXPECT_EQ(Pending(), "PENICILLINS^3^GMRD(120.82,^GMR ALLERGIES^B^D");
    });
    EXPECT_EQ(tap->Requests("ZOR GETAGENTS"),
              (std::vector<std::string>{"ZOR GETAGENTS^AMOX", "ZOR GETAGENTS^PENICILLINS", "ZOR GETAGENTS^?AM"}));
}

TEST_F(AgentTest, AListAndAPickAlsoAfterASort) {
    InTrack([&](frmAllergyTrack &w) {
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            // "?pea" lists three rows, and focus moves to the list with the window still open.
            r.Type(a.txtEntry, "?pea");
            r.Click(a.cmdOK);
            EXPECT_EQ(Texts(a.lvItems), (std::vector<std::string>{"PEACHES", "PEANUTS", "PEAS"}));
            EXPECT_TRUE(a.lvItems.HasFocus());
            EXPECT_TRUE(a.IsLoaded());
            // Enter with no row chosen does nothing.
            a.lvItems.ClearSelection();
            r.Type(a.lvItems, "\r");
            EXPECT_TRUE(a.IsLoaded());
            // Sorted descending, the first row is PEAS: its own record is taken.
            r.ClickColumn(a.lvItems, 1);
            // The first header click may sort either way, so a second click is made when PEAS is
            // not first.
            if (Texts(a.lvItems).front() != "PEAS") r.ClickColumn(a.lvItems, 1);
            ASSERT_EQ(Texts(a.lvItems), (std::vector<std::string>{"PEAS", "PEANUTS", "PEACHES"}));
            r.ChooseRow(a.lvItems, 1);
            // A double click takes the record of the row clicked, not the row at its first
            // position, and empties the entry before the window closes.
            r.DblClick(a.lvItems);
            EXPECT_EQ(a.txtEntry.Text(), "");
            EXPECT_FALSE(a.IsLoaded());
        });
        EXPECT_EQ(Pending(), "PEAS^2^ZORFOOD(^FOOD ALLERGEN^B^F");
        // The last field F checks the food box and leaves the drug box unchecked.
        EXPECT_EQ(w.ckFood.Value(), zor::vbChecked);
        EXPECT_EQ(w.ckDrug.Value(), zor::vbUnchecked);
        // Enter on a listed row takes it; "?" alone lists every agent.
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            r.Retype(a.txtEntry, "?\r");
            EXPECT_EQ(a.lvItems.ListItems().Count(), 12);
            r.ChooseRow(a.lvItems, 1);
            r.Type(a.lvItems, "\r");
            EXPECT_FALSE(a.IsLoaded());
        });
        EXPECT_EQ(Pending(), "AMOXICILLIN 250MG CAP^2^ZORDRG(^DRUG^B^D");
    });
}

TEST_F(AgentTest, NoMatchOffersAnOtherAgent) {
    // MY CAT is among the patient's allergies so that adding it as an other agent is refused.
    if (auto map = goPatientAllergies.Get()) map->put_Value("MY CAT", "1");
    InTrack([&](frmAllergyTrack &w) {
        const std::string question =
            "XYZZY Is Not Defined In Any Of The Files!\r\nAdd As Other Causative Agent?";
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            r.Type(a.txtEntry, "XYZZY");
            // Answering No keeps the window open with focus on the entry and nothing pending.
            r.ExpectMsgBox(question, zor::vbNo);
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.IsLoaded());
            EXPECT_TRUE(a.txtEntry.HasFocus());
            EXPECT_EQ(Pending(), "");
            // A "?" list that matches nothing: no row, no message.
            r.Retype(a.txtEntry, "?XYZ\r");
            EXPECT_EQ(a.lvItems.ListItems().Count(), 0);
            EXPECT_TRUE(a.txtEntry.HasFocus());
            // An other agent the patient has already is refused after Yes.
            r.Retype(a.txtEntry, "MY CAT");
            r.ExpectMsgBox("MY CAT Is Not Defined In Any Of The Files!", zor::vbYes);
            r.ExpectMsgBox("MY CAT Is Already Defined As A Causative Agent!");
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.IsLoaded());
            r.Retype(a.txtEntry, "XYZZY");
            r.ExpectMsgBox(question, zor::vbYes);
            r.Click(a.cmdOK);
            EXPECT_FALSE(a.IsLoaded());
        });
        // A typed other agent gets type O, and the type boxes are left enabled and unchecked for
        // the user.
        EXPECT_EQ(Pending(), "XYZZY^1^GMRD(120.82,^GMR ALLERGIES^B^O");
        // Typed by the user: the type boxes are open and empty.
        EXPECT_TRUE(w.ckOther.Enabled());
        EXPECT_EQ(w.ckOther.Value(), zor::vbUnchecked);
    });
    // Message box 0 is the first question, whose caption is "Confirm".
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Confirm");
}

TEST_F(AgentTest, AnAgentThePatientHasIsRefused) {
    if (auto map = goPatientAllergies.Get()) map->put_Value("PENICILLIN VK 500MG TAB", "1");
    InTrack([&](frmAllergyTrack &w) {
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            // Expected before typing: the best match for "PENICILLIN V" is the agent the patient
            // already has. It is refused and focus returns to the entry.
            r.ExpectMsgBox("PENICILLIN VK 500MG TAB Is Already Defined As A Causative Agent!");
            r.Type(a.txtEntry, "PENICILLIN V\r");
            EXPECT_TRUE(a.IsLoaded());
            EXPECT_TRUE(a.txtEntry.HasFocus());
            r.Retype(a.txtEntry, "?PENICILLIN\r");
            r.ChooseRow(a.lvItems, "PENICILLIN VK 500MG TAB");
            // The refusal also applies to a row picked from a list with a double click.
            r.ExpectMsgBox("PENICILLIN VK 500MG TAB Is Already Defined As A Causative Agent!");
            r.DblClick(a.lvItems);
            EXPECT_TRUE(a.IsLoaded());
        });
        EXPECT_EQ(Pending(), "");
    });
}

TEST_F(AgentTest, FailedAndOddReplies) {
    struct Case {
        const char *name;
        std::optional<std::string> reply;
        std::string message; // empty: a record is taken
    };
    // An error reply ("-1") shows the server's own text. Empty replies, a count of 0, a count that
    // is not a number and a count below -1 all give the no-data message. A count of 5 with one
    // record sent still takes that record.
    const Case cases[] = {
        {"an error", "-1" + RS + "The agent files are not available." + RS, "The agent files are not available."},
        {"an empty reply", "", "No Data Returned From Server! (GetAgents)"},
        {"a count of 0", "0" + RS, "No Data Returned From Server! (GetAgents)"},
        {"no number", "NONE" + RS, "No Data Returned From Server! (GetAgents)"},
        {"a count below -1", "-3" + RS + "odd" + RS, "No Data Returned From Server! (GetAgents)"},
        {"more counted than sent", "5" + RS + kLatex + RS, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its reply and opens a fresh tracking window. With a message the look-up
        // window stays open with focus on the entry; without one it closes with kLatex pending.
        tap->Answer("ZOR GETAGENTS", c.reply);
        InTrack([&](frmAllergyTrack &w) {
            InAgent(w, [&](frmAgent &a) {
                auto &r = Robot::Get();
                if (!c.message.empty()) r.ExpectMsgBox(c.message);
                r.Type(a.txtEntry, "LATEX\r");
                EXPECT_EQ(a.IsLoaded(), !c.message.empty());
                if (a.IsLoaded()) {
                    EXPECT_TRUE(a.txtEntry.HasFocus());
                }
            });
            EXPECT_EQ(Pending(), c.message.empty() ? kLatex : "");
        });
    }
}

// A look-up the server could not answer is never "no match": no offer to
// add the text as an other agent, and the list keeps what it showed. Once
// the server is back the next look-up answers.
TEST_F(AgentTest, ALookUpTheServerCouldNotAnswerIsNeverNoMatch) {
    InTrack([&](frmAllergyTrack &w) {
        InAgent(w, [&](frmAgent &a) {
            auto &r = Robot::Get();
            const std::vector<std::string> peas = {"PEACHES", "PEANUTS", "PEAS"};
            r.Type(a.txtEntry, "?pea\r");
            ASSERT_EQ(Texts(a.lvItems), peas);
            // After goAway, every look-up fails to connect. The second message names the text that
            // could not be read, in capitals.
            env->Server().goAway();
            r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
            r.ExpectMsgBox("Not read:\r\n  the causative agents matching XYZZY\r\n");
            r.Retype(a.txtEntry, "xyzzy\r");
            EXPECT_TRUE(a.IsLoaded());
            // A failed look-up neither offers to add the text as an other agent nor clears the
            // list.
            EXPECT_EQ(Texts(a.lvItems), peas);
            r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
            r.ExpectMsgBox("Not read:\r\n  the causative agents matching ?XYZ\r\n");
            r.Retype(a.txtEntry, "?xyz\r");
            EXPECT_EQ(Texts(a.lvItems), peas);
            // After comeBack the same "?xyz" is answered, and it matches nothing.
            ASSERT_TRUE(env->Server().comeBack());
            r.Retype(a.txtEntry, "?xyz\r");
            EXPECT_EQ(a.lvItems.ListItems().Count(), 0);
        });
    });
}

TEST_F(AgentTest, SeparatorsAreRefusedAsTypedAndByTheServer) {
    InTrack([&](frmAllergyTrack &w) {
        InAgent(w, [&](frmAgent &a) {
            // The ^ and ~ are dropped from the typed text, so the request is for LATEX and the
            // LATEX record is taken.
            Robot::Get().Type(a.txtEntry, "la^te~x\r");
            EXPECT_FALSE(a.IsLoaded());
        });
    });
    EXPECT_EQ(tap->Requests("ZOR GETAGENTS"), (std::vector<std::string>{"ZOR GETAGENTS^LATEX"}));
    EXPECT_EQ(Pending(), kLatex);
    // The stand-in answers -1 to a text that would have held them.
    std::string reply;
    goServer->Execute("ZOR GETAGENTS^LA~TEX", reply);
    EXPECT_EQ(reply.substr(0, 3), "-1" + RS);
}

// ---- adverse reaction entry ------------------------------------------------

class AdvReactTest : public AllergyTrackTest {
protected:
    void SetUp() override {
        AllergyTrackTest::SetUp();
        // The fixed clock gives the default event date "Mar 15, 2026".
        rt::SetFixedNow(*rt::CDate("03/15/2026 10:30"));
    }
    // The allergy window, Observed, with `agent` pending; `inside` runs in it.
    void InObserved(const std::string &agent, const std::function<void(frmAllergyTrack &)> &inside) {
        // Sets `agent` pending and clicks rbObsHist[1], which enables the adverse reaction button.
        InTrack([&](frmAllergyTrack &w) {
            SetPending(agent);
            Robot::Get().Click(w.rbObsHist[1]);
            inside(w);
        });
    }
    // "Report Ad&verse Reaction" and `inside` in the entry window.
    void InAdverse(frmAllergyTrack &w, const std::function<void(frmAdvReact &)> &inside) {
        // The same handler order as InAgent: registered before the click, with a still-loaded
        // window closed by exit.
        bool shown = false;
        Robot::Get().OnModal("frmAdvReact", [&](zor::Form &f) {
            shown = true;
            auto &a = dynamic_cast<frmAdvReact &>(f);
            inside(a);
            if (a.IsLoaded()) Robot::Get().Click(a.cmdExit);
        });
        Robot::Get().Click(w.cmdAdverse);
        EXPECT_TRUE(shown);
    }
};

TEST_F(AdvReactTest, SaveChecksInOrder) {
    InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
        InAdverse(w, [&](frmAdvReact &a) {
            auto &r = Robot::Get();
            EXPECT_EQ(a.Caption(), "Adverse Reaction Entry");
            EXPECT_EQ(a.txtEventDate.Text(), "Mar 15, 2026");
            EXPECT_EQ(a.lblObserver.Caption(), "CLINICIAN,CASEY");
            // Save checks in this order: event date present, event date format, MD-notified
            // format, a severity chosen, an observer present. Each failure keeps the window open,
            // and the date failures move focus to the box at fault.
            r.Retype(a.txtEventDate, "");
            r.ExpectMsgBox("No Event Date or Time Entered!");
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.txtEventDate.HasFocus());
            r.Retype(a.txtEventDate, "NOT A DATE");
            r.ExpectMsgBox("Event Date Or Time Not In Proper Format!");
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.txtEventDate.HasFocus());
            // A time alone is today at that time.
            r.Retype(a.txtEventDate, "10:15");
            r.Type(a.txtEventDate, "\r");
            EXPECT_TRUE(a.cmdObs.HasFocus());
            EXPECT_EQ(a.txtEventDate.Text(), "Mar 15, 2026 10:15");
            r.Type(a.txtMDDate, "BAD");
            r.ExpectMsgBox("Date or Time MD Notified Not In Proper Format!");
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.txtMDDate.HasFocus());
            r.Retype(a.txtMDDate, "");
            r.ExpectMsgBox("A Severity Was Not Chosen!");
            r.Click(a.cmdOK);
            // Option index 1 gives severity 2.
            r.Click(a.rbSeverity[1]);
            EXPECT_EQ(a.nSeverity, 2);
            // The chooser cleared: no observer.
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdClear"); });
            r.Click(a.cmdObs);
            EXPECT_EQ(a.lblObserver.Caption(), "");
            EXPECT_EQ(gsAdvObserver, "");
            r.ExpectMsgBox("No Observer Was Entered!");
            r.Click(a.cmdOK);
            EXPECT_TRUE(a.cmdObs.HasFocus());
            r.OnModal("frmChoose", [&](zor::Form &f) {
                // The chooser is opened with kind 27. Row 2 of the OBSERVER list is
                // OBSERVER,OSCAR, whose entry number 2 is saved with the name.
                EXPECT_EQ(gnChooserKind, 27);
                r.Retype(f, "txtEntry", "OBSERVER");
                r.Click(f, "cmdDisplay");
                r.ChooseRow(f, "lvItems", 2);
                r.Click(f, "cmdOK");
            });
            r.Click(a.cmdObs);
            EXPECT_EQ(a.lblObserver.Caption(), "OBSERVER,OSCAR");
            r.Type(a.txtHistory, "rash at the injection site");
            r.Click(a.cmdOK);
            EXPECT_FALSE(a.IsLoaded());
        });
        EXPECT_EQ(gbDialogOK, kTrue);
        EXPECT_EQ(gsAdvEventDate, "Mar 15, 2026 10:15");
        EXPECT_EQ(gsAdvMDNotifiedDate, "");
        EXPECT_EQ(gnAdvSeverity, 2);
        EXPECT_EQ(gsAdvObserver, "OBSERVER,OSCAR");
        EXPECT_EQ(gsAdvObserverIEN, "2");
        // The history is saved in capitals.
        EXPECT_EQ(gsAdvHistory, "RASH AT THE INJECTION SITE");
        // Reopened: the entry as saved, the severity chosen again, so Save
        // passes at once.
        InAdverse(w, [&](frmAdvReact &a) {
            EXPECT_TRUE(a.rbSeverity[1].Value());
            EXPECT_EQ(a.nSeverity, 2);
            EXPECT_EQ(a.lblObserver.Caption(), "OBSERVER,OSCAR");
            EXPECT_EQ(a.txtHistory.Text(), "RASH AT THE INJECTION SITE");
            Robot::Get().Click(a.cmdOK);
            EXPECT_FALSE(a.IsLoaded());
        });
        EXPECT_EQ(gbDialogOK, kTrue);
    });
}

TEST_F(AdvReactTest, CancelKeepsOnlyANewObserver) {
    InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
        // Earlier saved values that a cancelled entry must leave untouched.
        gsAdvMDNotifiedDate = "Mar 15, 2026 09:00";
        gnAdvSeverity = 3;
        gsAdvHistory = "EARLIER";
        InAdverse(w, [&](frmAdvReact &a) {
            auto &r = Robot::Get();
            // A chooser cancelled keeps the observer.
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
            r.Click(a.cmdObs);
            EXPECT_EQ(gsAdvObserver, "CLINICIAN,CASEY");
            // The one user of that beginning is taken at once.
            r.OnModal("frmChoose", [&](zor::Form &f) {
                r.Retype(f, "txtEntry", "OBSERVER,OL");
                r.Click(f, "cmdDisplay");
            });
            r.Click(a.cmdObs);
            r.Retype(a.txtMDDate, "T");
            r.Click(a.rbSeverity[0]);
            r.Retype(a.txtHistory, "CHANGED");
            // Exit discards the MD date, severity and history typed here. The new observer is
            // kept, and the event date holds its default from the opening.
            r.Click(a.cmdExit);
        });
        EXPECT_EQ(gbDialogOK, kFalse);
        EXPECT_EQ(gsAdvObserver, "OBSERVER,OLIVE");
        EXPECT_EQ(gsAdvObserverIEN, "1");
        EXPECT_EQ(gsAdvEventDate, "Mar 15, 2026");
        EXPECT_EQ(gsAdvMDNotifiedDate, "Mar 15, 2026 09:00");
        EXPECT_EQ(gnAdvSeverity, 3);
        EXPECT_EQ(gsAdvHistory, "EARLIER");
    });
}

TEST_F(AdvReactTest, QuestionsBelongToDrugAgents) {
    struct Case {
        std::string agent;
        bool drug;
    };
    // Only a last field in capitals that contains D counts as a drug: D and DF do, F, O and the
    // lower-case d do not.
    const Case cases[] = {{kPenicillinVK, true},
                          {"LACTOSE^4^GMRD(120.82,^GMR ALLERGIES^B^DF", true},
                          {"PEANUTS^1^ZORFOOD(^FOOD ALLERGEN^B^F", false},
                          {kLatex, false},
                          {"ODD^5^GMRD(120.82,^GMR ALLERGIES^B^d", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.agent);
        InObserved(c.agent, [&](frmAllergyTrack &w) {
            InAdverse(w, [&](frmAdvReact &a) {
                auto &r = Robot::Get();
                for (zor::Control *b : std::initializer_list<zor::Control *>{&a.ckAnswer, &a.cmdSuspectDrug,
                                                                             &a.cmdConcomitant, &a.cmdReporter})
                    EXPECT_EQ(b->Enabled(), c.drug) << b->Name();
                // The questions frame and its eight boxes open disabled even for a drug agent.
                EXPECT_FALSE(a.frQuestions.Enabled());
                for (int i = 0; i < 8; ++i)
                    EXPECT_FALSE(a.ckQuestion[i].Enabled());
                if (!c.drug) return;
                EXPECT_EQ(a.ckQuestion[7].Caption(), "&8. Event Required Intervention ");
                r.Click(a.ckAnswer);
                EXPECT_TRUE(a.frQuestions.Enabled());
                r.Click(a.ckQuestion[0]);
                r.Click(a.ckQuestion[5]);
                // Unchecking the answer box clears all eight questions and disables them again.
                r.Click(a.ckAnswer);
                EXPECT_FALSE(a.frQuestions.Enabled());
                for (int i = 0; i < 8; ++i) {
                    EXPECT_EQ(a.ckQuestion[i].Value(), zor::vbUnchecked);
                    EXPECT_FALSE(a.ckQuestion[i].Enabled());
                }
            });
        });
    }
}

TEST_F(AdvReactTest, ALongHistoryIsStoredAsTheLinesTheBoxShows) {
    InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
        std::vector<std::string> shown;
        InAdverse(w, [&](frmAdvReact &a) {
            auto &r = Robot::Get();
            std::string paragraph;
            // 30 repeats make a paragraph longer than the box is wide, so the box wraps it onto
            // several lines.
            for (int i = 0; i < 30; ++i)
                paragraph += "SWELLING " + std::to_string(i) + " ";
            r.Type(a.txtHistory, "\r\r" + paragraph + "\r\rLAST");
            shown = a.txtHistory.Lines();
            // A severity is chosen so that Save passes with the default date and observer.
            r.Click(a.rbSeverity[2]);
            r.Click(a.cmdOK);
        });
        // Wrapped: more lines than typed; the empty lines before the text go.
        ASSERT_GT(shown.size(), 6u);
        std::string expected;
        // The saved history is the box's shown lines from index 2 on, joined by CRLF. The two
        // leading empty lines are dropped, and the empty line before LAST is kept.
        for (size_t i = 2; i < shown.size(); ++i)
            expected += (i > 2 ? "\r\n" : "") + shown[i];
        EXPECT_EQ(gsAdvHistory, expected);
        EXPECT_NE(gsAdvHistory.find("\r\n\r\nLAST"), std::string::npos);
    });
}

// ---- suspect drugs ---------------------------------------------------------

TEST_F(AdvReactTest, SuspectDrugsLastFirstLoadedWhenNeeded) {
    rt::SetFixedNow(*rt::CDate("06/01/2005 10:00"));
    InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
        InAdverse(w, [&](frmAdvReact &a) {
            auto &r = Robot::Get();
            // The prescription arrays are not read until the suspect drug button is pressed.
            EXPECT_EQ(gbRXArraysLoaded, kFalse);
            r.OnModal("frmSuspectDrug", [&](zor::Form &f) {
                auto &s = dynamic_cast<frmSuspectDrug &>(f);
                EXPECT_EQ(s.Caption(), "Allergy Tracking - Suspect Drugs");
                // Rows are drug, sig, status and last fill joined by |, shown from the last entry
                // to the first, so their tags run 3, 2, 1.
                EXPECT_EQ(Rows(s.lvRXs),
                          (std::vector<std::string>{"PENICILLIN VK 500MG TAB|ONE TABLET FOUR TIMES DAILY|A|04/01/05",
                                                    "AMPICILLIN 500MG CAP|ONE CAPSULE TWICE DAILY|D|02/25/05",
                                                    "AMOXICILLIN 500MG CAP|TAKE ONE CAPSULE THREE TIMES DAILY|A|03/01/05"}));
                std::vector<std::string> tags;
                for (int i = 1; i <= 3; ++i)
                    tags.push_back(s.lvRXs.ListItems()(i).Tag());
                EXPECT_EQ(tags, (std::vector<std::string>{"3", "2", "1"}));
                // Sorted by the last fill, each row keeps its entry number.
                r.ClickColumn(s.lvRXs, 4);
                for (int i = 1; i <= 3; ++i) {
                    const std::string drug = s.lvRXs.ListItems()(i).Text();
                    const std::string tag = s.lvRXs.ListItems()(i).Tag();
                    EXPECT_EQ(gaRXDrugName[size_t(std::stoi(tag))], drug);
                }
                r.Click(s.cmdExit);
            });
            r.Click(a.cmdSuspectDrug);
        });
        // Closing the window leaves the arrays loaded with three entries.
        EXPECT_EQ(gbRXArraysLoaded, kTrue);
        EXPECT_EQ(gnRXCount, 3);
    });
}

TEST_F(AdvReactTest, SuspectDrugsOfTheArraysAsTheyStand) {
    struct Case {
        const char *name;
        std::string patient;
        bool loaded;
        std::vector<std::string> drugs; // the arrays, when loaded
        std::vector<std::string> rows;
    };
    // Patient 2 has no prescriptions and gets the "No Rxs On File" row. Arrays set up as already
    // loaded are shown as they stand: entries with an empty drug are left out, and the others are
    // shown last first with empty sig, status and fill.
    const Case cases[] = {
        {"a patient without prescriptions", "2", false, {}, {"No Rxs On File"}},
        {"entries without a drug", "1", true, {"", ""}, {}},
        {"the arrays as loaded", "1", true, {"FIRST", "", "THIRD"}, {"THIRD|||", "FIRST|||"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from Start(kClinician) and sets its own clock and patient.
        Start(kClinician);
        rt::SetFixedNow(*rt::CDate("06/01/2005 10:00"));
        gsPatientIEN = c.patient;
        InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
            if (c.loaded) {
                // Element 0 stays empty so that the arrays are 1-based. The other three arrays are
                // sized to match so that every entry has a sig, status and fill.
                gaRXDrugName.assign(1, "");
                for (const std::string &d : c.drugs)
                    gaRXDrugName.push_back(d);
                for (auto *a : {&gaRXSig, &gaRXStatus, &gaRXLastFill})
                    a->assign(gaRXDrugName.size(), "");
                gnRXCount = int16_t(c.drugs.size());
                gbRXArraysLoaded = kTrue;
            }
            InAdverse(w, [&](frmAdvReact &a) {
                Robot::Get().OnModal("frmSuspectDrug", [&](zor::Form &f) {
                    EXPECT_EQ(Rows(dynamic_cast<frmSuspectDrug &>(f).lvRXs), c.rows);
                    f.Unload();
                });
                Robot::Get().Click(a.cmdSuspectDrug);
            });
        });
    }
}

TEST_F(AdvReactTest, AFailedPrescriptionReadIsSaid) {
    InObserved(kPenicillinVK, [&](frmAllergyTrack &w) {
        // WEX GENLIST is replaced by an error reply, which the window shows as a single row.
        env->Server().registerProcedure("WEX GENLIST", [](varnix::Session &, const varnix::Request &) {
            return "-1" + RS + "The walk broke." + RS;
        });
        InAdverse(w, [&](frmAdvReact &a) {
            Robot::Get().OnModal("frmSuspectDrug", [&](zor::Form &f) {
                EXPECT_EQ(Rows(dynamic_cast<frmSuspectDrug &>(f).lvRXs),
                          (std::vector<std::string>{"Prescriptions Could Not Be Read"}));
                f.Unload();
            });
            Robot::Get().Click(a.cmdSuspectDrug);
        });
    });
    // A failed read leaves the arrays marked as not loaded.
    EXPECT_EQ(gbRXArraysLoaded, kFalse);
}

} // namespace pharmacy_agent_test_cases
