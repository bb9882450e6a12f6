// The drug interaction check and the pharmacist's intervention, in the
// prescription entry window opened as the chart's hidden " New RX" button
// opens it, against the stand-in with the pharmacy fixture: patient 7's
// prescriptions (interactions.glo) meet DIAZEPAM four times, PHENOBARBITAL
// once (significant), WARFARIN once (critical) and FLUCONAZOLE once
// (without a severity). The clinician's signature code is SIGN2ME.
#include "sweep_env.h"
#include "pharmacy_env.h"

#include "varnix/server/reply.h"

#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/frmRefillRX.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/rxentry.h"
#include "zorvane/pharmacy/rxrequests.h"
#include "zorvane/common/validation.h"

#include <atomic>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_interaction_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

const std::string CRLF = "\r\n";

class InteractionTest : public PharmacyTest {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        Prepare();
    }
    void Prepare() {
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        ChartOpeners().AddRx = ShowAddRx;
        OrdSIGOpener() = nullptr;
        ClearPrescriptionEntry();
        gsChosenDrug.clear();
        gsSIG.clear();
        gsInterventionComment.clear();
        gnInteractionSeverity = 0;
        SetKeys({"ZORVANE"});
        gsPatientIEN = "7";
        gsPatientName = "INTERACTING,IRIS";
    }
    void SignOnAs(const std::string &access, const std::string &verify) {
        Start(access, verify);
        Prepare();
    }

    // The window opened for patient 7; it loads her prescriptions.
    void InEntry(const std::function<void(frmAddRx &)> &inside) {
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); },
                               inside);
        });
    }

    // DIAZEPAM is off the formulary: choosing it says so.
    static void ExpectFormularyNote(const std::string &drug) {
        if (drug.rfind("DIAZEPAM", 0) == 0)
            Robot::Get().ExpectMsgBox("is not currently on your medical center's formulary");
    }

    // A whole entry of `drug`, ready for Save.
    void Fill(frmAddRx &w, const std::string &drug) {
        Robot &r = Robot::Get();
        PickNext(drug);
        ExpectFormularyNote(drug);
        r.Click(w.cmdDrug);
        r.Retype(w.txtQty, "30");
        r.Focus(w.txtDaysSupply);
        PickNext("GENERAL MEDICINE");
        r.Click(w.cmdClinic);
    }

    // The texts of the message boxes shown from the n-th on.
    static std::vector<std::string> BoxesFrom(size_t n) {
        std::vector<std::string> out;
        const auto &boxes = Robot::Get().MessageBoxes();
        for (size_t i = n; i < boxes.size(); ++i)
            out.push_back(boxes[i].Caption + ": " + boxes[i].Text);
        return out;
    }

    // The intervention window's next showing: the code typed (when given),
    // then `then` with the window.
    void OnIntervene(const std::string &code, std::function<void(frmIntervene &)> then) {
        Robot::Get().OnModal("frmIntervene", [code, then](zor::Form &f) {
            auto &w = dynamic_cast<frmIntervene &>(f);
            if (!code.empty()) Robot::Get().Type(w.txtSig, code + "\r");
            if (then && w.IsLoaded()) then(w);
        });
    }
    // Chooses the type (when given), types the reason and saves.
    static void Intervene(frmIntervene &w, const std::string &type, const std::string &reason) {
        Robot &r = Robot::Get();
        if (!type.empty()) r.Choose(w.cbType, type);
        r.Type(w.txtReason, reason);
        r.Click(w.cmdOK);
    }

    std::string Filed(std::vector<std::string> subs) {
        return env->Server().globals().get("ZORIVN", subs);
    }

    // A new prescription of PHENOBARBITAL from the chart: its significant
    // interaction opens the intervention (no signature asked), whose reason
    // is typed before `save` runs; the prescription that follows is not
    // printed.
    void InterveneOnPhenobarbital(frmChart &c, const std::function<void(frmIntervene &)> &save) {
        Robot &r = Robot::Get();
        gbRXArraysLoaded = kFalse;
        InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
            Fill(w, "PHENOBARBITAL 30MG TAB");
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            r.OnModal("frmIntervene", [&](zor::Form &form) {
                auto &i = dynamic_cast<frmIntervene &>(form);
                r.Type(i.txtReason, "dose checked");
                save(i);
                r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
                    return m.Prompt.find("Print this") != std::string::npos ? zor::vbNo : m.DefaultAnswer;
                });
            });
            r.Click(w.cmdSave);
            r.OnAnyMsgBox(nullptr);
            // The user closes the window; the chart then reads its list
            // anew, connecting again when the save left it unconnected.
            if (w.IsLoaded()) r.CloseWindow(w);
        });
    }

    // Where the intervention's filing stands among the requests of its
    // Save, pressed in `i`.
    int InterventionPlace(frmIntervene &i) {
        return sweep_env::RequestNumberOf(env->Server(), "WEX FILER", "WEX FILER^MARVEX INTERVENTION^",
                                          {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"},
                                          [&] { Robot::Get().Click(i.cmdOK); });
    }
    // The connection cut at the n-th request from now, after the server
    // ran it or before; the server out of reach until Back().
    void CutAway(int n, bool ran) {
        zorvane::testenv::SetCallbackWait(300);
        env->Server().setRefuseCallback(true);
        env->Server().dropRequestAt(n, ran);
    }
    void Back() {
        env->Server().setRefuseCallback(false);
        zorvane::testenv::SetCallbackWait(30000);
    }

    static std::string Message(const std::string &severity, const std::string &drug,
                               const std::string &rx, const std::string &name,
                               const std::string &issued, const std::string &filled,
                               const std::string &status) {
        return severity + "DRUG INTERACTION DETECTED !!" + CRLF + CRLF + drug + " Interacts with:" +
               CRLF + CRLF + "RX No: " + rx + CRLF + "Drug: " + name + CRLF + "Issued: " + issued +
               CRLF + "Last Filled: " + filled + CRLF + "Status: " + status;
    }
};

const std::string kAmoxicillin = "AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE";

TEST_F(InteractionTest, CheckOnlyShowsEveryFindAndAsksNothing) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        // Without a drug nothing is checked.
        r.ExpectMsgBox("No Drug Chosen!");
        r.Click(w.cmdInteraction);

        PickNext("DIAZEPAM 5MG TAB");
        ExpectFormularyNote("DIAZEPAM 5MG TAB");
        r.Click(w.cmdDrug);
        const size_t from = r.MessageBoxes().size();
        for (int i = 0; i < 4; ++i)
            r.ExpectMsgBox("DRUG INTERACTION DETECTED !!");
        r.Click(w.cmdInteraction);
        // The cancelled and the deleted prescriptions are passed over; the
        // expired one is compared.
        EXPECT_EQ(BoxesFrom(from),
                  (std::vector<std::string>{
                      "Information: " + Message("CRITICAL ", "DIAZEPAM 5MG TAB", "700001",
                                                "LISINOPRIL 10MG TAB", "06/01/05", "07/01/05",
                                                "ACTIVE"),
                      "Information: " + Message("SIGNIFICANT ", "DIAZEPAM 5MG TAB", "700002",
                                                kAmoxicillin, "08/01/05", "08/15/05", "ACTIVE"),
                      "Information: " + Message("SIGNIFICANT ", "DIAZEPAM 5MG TAB", "700004",
                                                kAmoxicillin, "02/01/05", "02/10/05", "EXPIRED"),
                      "Information: " + Message("", "DIAZEPAM 5MG TAB", "700006",
                                                "ZINC OXIDE OINTMENT", "09/01/05", "09/05/05",
                                                "ACTIVE"),
                  }));
        EXPECT_EQ(gsInteractingRXNumbers, "700006,700004,700002,700001,");
        EXPECT_EQ(gsInteractionIENs, "300,200,200,100,");
        EXPECT_EQ(gsInterventionComment,
                  "DRUG INTERACTION DETECTED !!" + CRLF + CRLF + "Process: Adding RX" + CRLF +
                      "DIAZEPAM 5MG TAB Interacts with:" + CRLF + CRLF + "RX No: 700006" + CRLF +
                      "Drug: ZINC OXIDE OINTMENT" + CRLF + "Issued: 09/01/05" + CRLF +
                      "Last Filled: 09/05/05" + CRLF + "Status: ACTIVE");
        EXPECT_EQ(w.lblStatus.Caption(), "");

        // A drug that meets nothing says so, and the findings are emptied.
        PickNext("CODEINE 30MG TAB");
        r.Click(w.cmdDrug);
        r.ExpectMsgBox("No Drug Interactions Found");
        r.Click(w.cmdInteraction);
        EXPECT_EQ(gsInteractingRXNumbers, "");
        EXPECT_EQ(gsInterventionComment, "");
    });
}

TEST_F(InteractionTest, NoStopsTheFilingAtTheFirstFind) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "DIAZEPAM 5MG TAB");
        const size_t from = r.MessageBoxes().size();
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbNo);
        r.Click(w.cmdSave);
        const auto boxes = BoxesFrom(from);
        ASSERT_EQ(boxes.size(), 1u) << "the second find is not examined";
        EXPECT_EQ(boxes[0], "Confirm: " +
                                Message("CRITICAL ", "DIAZEPAM 5MG TAB", "700001",
                                        "LISINOPRIL 10MG TAB", "06/01/05", "07/01/05", "ACTIVE") +
                                CRLF + CRLF + std::string(25, ' ') + "CONTINUE ?" + CRLF);
        EXPECT_EQ(w.lblStatus.Caption(), "RX not Filed");
        EXPECT_FALSE(gbDialogOK);
        EXPECT_EQ(gsInteractingRXNumbers, "700001,");
        EXPECT_EQ(gsInteractionIENs, "100,");
    });
}

TEST_F(InteractionTest, EveryFindIsAskedAndIntervenedOnItsOwn) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "DIAZEPAM 5MG TAB");
        std::vector<int16_t> severities;
        std::vector<std::string> preselected;
        const auto record = [&](frmIntervene &i) {
            severities.push_back(gnInteractionSeverity);
            preselected.push_back(i.cbType.ListIndex() < 0 ? "" : i.cbType.Text());
        };
        // Critical: signature, then the default type.
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("SIGN2ME", [&](frmIntervene &i) {
            record(i);
            Intervene(i, "", "ONE");
        });
        // Significant twice: no signature.
        for (int k = 0; k < 2; ++k) {
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            OnIntervene("", [&](frmIntervene &i) {
                record(i);
                EXPECT_FALSE(i.frSig.Visible());
                Intervene(i, "", "TWO");
            });
        }
        // Severity 3: signature, no default; the type must be chosen.
        r.ExpectMsgBox("DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("SIGN2ME", [&](frmIntervene &i) {
            record(i);
            r.Type(i.txtReason, "FOUR");
            r.ExpectMsgBox("No Intervention Type Chosen!");
            r.Click(i.cmdOK);
            Intervene(i, "DOSE CHANGED", "");
            // Filed: the request may be printed.
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        });
        r.Click(w.cmdSave);
        EXPECT_EQ(severities, (std::vector<int16_t>{1, 2, 2, 3}));
        EXPECT_EQ(preselected, (std::vector<std::string>{"CRITICAL DRUG INTERACTION",
                                                         "SIGNIFICANT DRUG INTERACTION",
                                                         "SIGNIFICANT DRUG INTERACTION", ""}));
        EXPECT_EQ(gsInteractingRXNumbers, "700006,700004,700002,700001,");
        EXPECT_EQ(gnInteractionSeverity, 3);
        EXPECT_NE(gsInterventionComment.find("RX No: 700006"), std::string::npos);
        // Four interventions filed, the types as chosen.
        std::vector<std::string> types;
        for (int n = 1; n <= 4; ++n)
            types.push_back(varnix::Piece(Filed({std::to_string(n), "0"}), '^', 7));
        EXPECT_EQ(types, (std::vector<std::string>{"1", "2", "2", "5"}));
        EXPECT_EQ(Filed({"5", "0"}), "");
    });
}

// The second intervention given up: Save again asks about the first
// interaction no more, files the others once, and every intervention names
// the number the prescription goes under.
TEST_F(InteractionTest, SaveAgainPassesOverTheInterventionsFiled) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "DIAZEPAM 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("SIGN2ME", [&](frmIntervene &i) {
            Intervene(i, "", "ONE");
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            OnIntervene("", [&r](frmIntervene &i2) { r.Click(i2.cmdCancel2); });
        });
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
        ASSERT_NE(Filed({"1", "0"}), "");
        EXPECT_EQ(Filed({"2", "0"}), "");

        const size_t from = r.MessageBoxes().size();
        for (int k = 0; k < 2; ++k) {
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            OnIntervene("", [&](frmIntervene &i) { Intervene(i, "", "TWO"); });
        }
        r.ExpectMsgBox("DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("SIGN2ME", [&](frmIntervene &i) {
            Intervene(i, "DOSE CHANGED", "FOUR");
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        });
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        for (const std::string &text : BoxesFrom(from))
            EXPECT_EQ(text.find("RX No: 700001"), std::string::npos) << "asked again: " << text;
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
        EXPECT_EQ(gsInteractingRXNumbers, "700006,700004,700002,700001,") << "sent with every interaction";
    });
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(varnix::Piece(Filed({std::to_string(n), "0"}), '^', 15), gsRXEntryNumber) << n;
    EXPECT_EQ(Filed({"5", "0"}), "") << "four interventions";
}

TEST_F(InteractionTest, TheInterventionIsFiledAsTyped) {
    gsOutpatientSiteIEN = "1";
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "WARFARIN 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("", [&](frmIntervene &i) {
            EXPECT_EQ(i.Caption(), "Qorvel Zorvane - Drug Interaction Intervention");
            EXPECT_TRUE(i.frSig.Visible());
            EXPECT_FALSE(i.frData.Visible());
            // Small letters are typed as capitals; a wrong code may be typed again.
            r.ExpectMsgBox("Electronic Signature Not Correct!");
            r.Type(i.txtSig, "sign2you\r");
            EXPECT_EQ(i.txtSig.Text(), "SIGN2YOU");
            EXPECT_EQ(i.txtSig.SelLength(), 8) << "selected for typing again";
            r.Retype(i.txtSig, "sign2me\r");
            EXPECT_FALSE(i.frSig.Visible());
            EXPECT_TRUE(i.frData.Visible());
            EXPECT_EQ(i.txtSig.Text(), "") << "the code is not kept";
            // Duplicate names once; the default chosen.
            std::vector<std::string> items;
            for (int k = 0; k < i.cbType.ListCount(); ++k)
                items.push_back(i.cbType.List(k) + "=" + std::to_string(i.cbType.ItemData(k)));
            EXPECT_EQ(items, (std::vector<std::string>{"CRITICAL DRUG INTERACTION=1", "DOSE CHANGED=5",
                                                       "OTHER=3", "SIGNIFICANT DRUG INTERACTION=2"}));
            EXPECT_EQ(i.cbType.Text(), "CRITICAL DRUG INTERACTION");
            r.ExpectMsgBox("No Reason Entered!");
            r.Click(i.cmdOK);
            r.Type(i.txtReason, "line one^\rline two\rline three");
            r.Click(i.cmdOK);
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        });
        r.Click(w.cmdSave);
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  100000  Request Sent to Pharmacy")
            << "the check let the filing go on";
    });
    EXPECT_EQ(Filed({"1", "0"}), "3060101^7^2^2^8^2^1^^^^^^^0^" + gsRXEntryNumber + "^1");
    EXPECT_EQ(gsRXEntryNumber, "100000");
    const std::vector<std::string> reason = {"LINE ONE", "LINE TWO", "LINE THREE"};
    for (size_t k = 0; k < reason.size(); ++k)
        EXPECT_EQ(Filed({"1", "1300", std::to_string(k + 1), "0"}), reason[k]);
    EXPECT_EQ(Filed({"1", "1300", "4", "0"}), "");
    const std::vector<std::string> comment = {
        "CRITICAL DRUG INTERACTION DETECTED !!", "", "Process: Adding RX",
        "WARFARIN 5MG TAB Interacts with:", "", "RX No: 700001", "Drug: LISINOPRIL 10MG TAB",
        "Issued: 06/01/05", "Last Filled: 07/01/05", "Status: ACTIVE"};
    for (size_t k = 0; k < comment.size(); ++k)
        EXPECT_EQ(Filed({"1", "1100", std::to_string(k + 1), "0"}), comment[k]) << k;
}

TEST_F(InteractionTest, AFailedInterventionFilesNothing) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        struct Case {
            const char *drug;
            std::function<void(frmIntervene &)> act;
        };
        const auto wrongThrice = [&r](frmIntervene &i) {
            for (int k = 0; k < 3; ++k) {
                r.ExpectMsgBox("Electronic Signature Not Correct!");
                r.Retype(i.txtSig, "WRONG\r");
            }
            EXPECT_FALSE(i.IsLoaded()) << "closed after the third";
        };
        // Three wrong codes lock the user's signature on the server too: last.
        const Case cases[] = {
            {"WARFARIN 5MG TAB", [&r](frmIntervene &i) { r.Click(i.cmdCancel1); }},
            {"PHENOBARBITAL 30MG TAB", [&r](frmIntervene &i) { r.Click(i.cmdCancel2); }},
            // Severity none: the signature, then no type chosen for the user.
            {"FLUCONAZOLE 150MG TAB",
             [&r](frmIntervene &i) {
                 r.Type(i.txtSig, "SIGN2ME\r");
                 EXPECT_EQ(i.cbType.ListIndex(), -1);
                 r.Click(i.cmdCancel2);
             }},
            {"WARFARIN 5MG TAB", wrongThrice},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.drug);
            Fill(w, k.drug);
            r.ExpectMsgBox("DRUG INTERACTION DETECTED !!", zor::vbYes);
            OnIntervene("", k.act);
            r.Click(w.cmdSave);
            r.CheckAllUsed();
            EXPECT_FALSE(gbDialogOK);
            EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
        }
        EXPECT_EQ(gnInteractionSeverity, 1) << "WARFARIN's interaction is critical";
    });
    EXPECT_EQ(Filed({"1", "0"}), "") << "no intervention filed";
}

TEST_F(InteractionTest, AUserWithoutASignatureCodeCannotIntervene) {
    SignOnAs("WEST1234", "WEST!5678");
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "WARFARIN 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        // The window closes as it shows, before anything can be typed.
        r.ExpectMsgBox("You Have No Electronic Signature Defined!");
        r.Click(w.cmdSave);
        EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
        EXPECT_FALSE(gbDialogOK);
    });
    EXPECT_EQ(Filed({"1", "0"}), "");
}

TEST_F(InteractionTest, ArraysThatCouldNotBeReadFileNothing) {
    varnix::Server &server = env->Server();
    const varnix::Procedure list = server.procedure("WEX GENLIST");
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "DIAZEPAM 5MG TAB");
        // Save reads the arrays again before it checks: the server refuses.
        server.registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &q) {
            if (q.text.find("52;1 .GT.") != std::string::npos)
                return std::string("-1\x1eThe prescriptions are locked.\x1e");
            return list(s, q);
        });
        gbRXArraysLoaded = kFalse; // as after a failed read
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        const size_t from = r.MessageBoxes().size();
        r.Click(w.cmdSave);
        r.OnAnyMsgBox(nullptr);
        const std::vector<std::string> said = BoxesFrom(from);
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.back().find("prescriptions could not be read"), std::string::npos)
            << said.back();
        EXPECT_EQ(w.lblStatus.Caption(), "RX not Filed");
        EXPECT_FALSE(gbDialogOK);
    });
    server.registerProcedure("WEX GENLIST", list);
}

// Answers the interaction's question Yes and the printout's No; any other
// box its default.
int AnswerOnward(const zor::MsgBoxRequest &m) {
    if (m.Prompt.find("DRUG INTERACTION DETECTED !!") != std::string::npos) return zor::vbYes;
    if (m.Prompt.find("Print this Prescription Request") != std::string::npos) return zor::vbNo;
    return m.DefaultAnswer;
}

// Intervention types the server could not give as the window opened are
// read again by its OK: while the server stays away the intervention is
// said not saved, never "No Intervention Type Chosen!"; once it is back
// the types are read, the interaction's own is chosen, and the
// intervention and the prescription are filed.
TEST_F(InteractionTest, InterventionTypesNotReadAreReadAgainByOK) {
    Robot &r = Robot::Get();
    varnix::Server &server = env->Server();
    const varnix::Procedure fields = server.procedure("WEX GETDE");
    InEntry([&](frmAddRx &w) {
        Fill(w, "PHENOBARBITAL 30MG TAB");
        const int sent = server.requestCount("ZOR RX FILE DATA");
        server.registerProcedure("WEX GETDE", [&](varnix::Session &s, const varnix::Request &q) {
            if (q.text.rfind("WEX GETDE^MARVEX INTERVENTION TYPE^", 0) != 0) return fields(s, q);
            s.server.goAway();
            return std::string();
        });
        r.OnAnyMsgBox(AnswerOnward);
        bool shown = false;
        r.OnModal("frmIntervene", [&](zor::Form &f) {
            shown = true;
            auto &i = dynamic_cast<frmIntervene &>(f);
            server.registerProcedure("WEX GETDE", fields);
            EXPECT_EQ(i.cbType.ListCount(), 0);
            r.Type(i.txtReason, "dose checked");
            const size_t from = r.MessageBoxes().size();
            r.Click(i.cmdOK);
            const std::vector<std::string> said = BoxesFrom(from);
            for (const std::string &text : said)
                EXPECT_EQ(text.find("No Intervention Type Chosen!"), std::string::npos);
            ASSERT_FALSE(said.empty());
            EXPECT_NE(said.back().find(
                          "The server could not be reached. The intervention types could not "
                          "be read." +
                          CRLF + CRLF + "Not saved:" + CRLF + "  the intervention"),
                      std::string::npos)
                << said.back();
            EXPECT_TRUE(i.IsLoaded());
            ASSERT_TRUE(server.comeBack());
            r.Click(i.cmdOK);
            EXPECT_FALSE(i.IsLoaded());
        });
        r.Click(w.cmdSave);
        r.OnAnyMsgBox(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
        EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), sent + 1);
    });
    server.registerProcedure("WEX GETDE", fields);
    // The significant interaction's type, read once the server was back.
    EXPECT_EQ(varnix::Piece(Filed({"1", "0"}), '^', 7), "2");
}

// A signature the intervention window could not check for want of the
// server closes it; the prescription's Save then says what was not saved,
// beside what was not read. Once the server is back, Save again asks
// again, and the signature, the intervention and the prescription go
// through.
TEST_F(InteractionTest, ASignatureNotReadStopsTheSaveAsNotSaved) {
    Robot &r = Robot::Get();
    varnix::Server &server = env->Server();
    const varnix::Procedure check = server.procedure("ZOR ESIG CHECK");
    InEntry([&](frmAddRx &w) {
        Fill(w, "WARFARIN 5MG TAB");
        const int sent = server.requestCount("ZOR RX FILE DATA");
        server.registerProcedure("ZOR ESIG CHECK", [](varnix::Session &s, const varnix::Request &) {
            s.server.goAway();
            return std::string();
        });
        r.OnAnyMsgBox(AnswerOnward);
        const size_t from = r.MessageBoxes().size();
        r.Click(w.cmdSave);
        const std::vector<std::string> said = BoxesFrom(from);
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string &text) {
            return text.find("Not read:" + CRLF + "  your electronic signature") !=
                   std::string::npos;
        }));
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), "Error: " + std::string(kSignatureUnreadLead) + CRLF + CRLF +
                                   "Not saved:" + CRLF + "  the prescription for WARFARIN 5MG TAB" +
                                   CRLF + CRLF + "Save again to save what is not saved.");
        EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
        EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), sent);

        server.registerProcedure("ZOR ESIG CHECK", check);
        ASSERT_TRUE(server.comeBack());
        OnIntervene("SIGN2ME", [&](frmIntervene &i) { Intervene(i, "", "dose checked"); });
        r.Click(w.cmdSave);
        r.OnAnyMsgBox(nullptr);
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
        EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), sent + 1);
    });
    server.registerProcedure("ZOR ESIG CHECK", check);
    EXPECT_NE(Filed({"1", "0"}), "") << "the intervention filed";
}

TEST_F(InteractionTest, TheStatusesPassedOver) {
    // Element 1 (AMOXICILLIN, active) is refilled; element 2 (LISINOPRIL)
    // takes each status. The entry check of DIAZEPAM meets element 1
    // always and element 2 unless passed over; the refill check of element
    // 1 meets element 2 unless passed over, EXPIRED included.
    struct Case {
        const char *status;
        bool entry, refill;
    };
    const Case cases[] = {{"ACTIVE", true, true},      {"NON-VERIFIED", true, true},
                          {"SUSPENDED", true, true},   {"EXPIRED", true, false},
                          {"CANCELLED", false, false}, {"DELETED", false, false}};
    InEntry([&](frmAddRx &) {
        Robot &r = Robot::Get();
        for (const Case &k : cases) {
            SCOPED_TRACE(k.status);
            gnRXCount = 2;
            gaRXStatus = {"", "ACTIVE", k.status};
            gaRXDrugIEN = {"", "1", "3"};
            gaRXDrugName = {"", "AMOXICILLIN", "LISINOPRIL 10MG TAB"};
            gaRXNumber = {"", "700002", "700001"};
            gaRXIssueDate = {"", "08/01/05", "06/01/05"};
            gaRXLastFill = {"", "08/15/05", "07/01/05"};
            gsChosenDrug = "DIAZEPAM 5MG TAB";
            gsChosenDrugIEN = "5";
            gnRXAction = 4;
            InteractionCheck entry;
            entry.checkOnly = true;
            size_t from = r.MessageBoxes().size();
            r.ExpectMsgBox("RX No: 700002");
            if (k.entry) r.ExpectMsgBox("RX No: 700001");
            EXPECT_TRUE(RunInteractionCheck(entry));
            EXPECT_EQ(BoxesFrom(from).size(), k.entry ? 2u : 1u);

            gnRXAction = 6;
            int16_t n = 1;
            from = r.MessageBoxes().size();
            if (k.refill) r.ExpectMsgBox("RX No: 700001", zor::vbNo);
            EXPECT_EQ(CheckRefillInteractions(n), !k.refill) << "No passes the prescription over";
            EXPECT_EQ(BoxesFrom(from).size(), k.refill ? 1u : 0u) << "nothing else is said";
            r.CheckAllUsed();
        }
    });
}

TEST_F(InteractionTest, TheRefillCheckSeesThePrescriptionItself) {
    InEntry([&](frmAddRx &) {
        Robot &r = Robot::Get();
        // The arrays as the window loaded them: element 1 is LISINOPRIL
        // 700001, which meets itself (passed over), the cancelled, expired
        // and deleted ones (passed over) and AMOXICILLIN 700002.
        ASSERT_EQ(gnRXCount, 6);
        ASSERT_EQ(gaRXNumber[1], "700001");
        gsInteractingRXNumbers = "KEPT,";
        gsInterventionComment = "EARLIER";
        struct Case {
            int16_t action;
            const char *process;
            bool filed;
        };
        const Case cases[] = {{6, "Process: Refill RX", true}, {8, "Process: Reinstate RX", false}};
        for (const Case &k : cases) {
            SCOPED_TRACE(k.process);
            gnRXAction = k.action;
            gsChosenDrugIEN = "ENTRY DRUG";
            gsRXEntryNumber = "ENTRY NUMBER";
            const size_t from = r.MessageBoxes().size();
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            OnIntervene("", [&](frmIntervene &i) {
                EXPECT_EQ(gsChosenDrugIEN, "3");
                EXPECT_EQ(gsRXEntryNumber, "700001");
                EXPECT_EQ(gsInterventionComment,
                          std::string("SIGNIFICANT DRUG INTERACTION DETECTED !!\x1e\x1e") +
                              k.process +
                              "\x1eLISINOPRIL 10MG TAB Interacts with:\x1e\x1eRX No: 700002\x1e"
                              "Drug: " + kAmoxicillin +
                              "\x1eIssued: 08/01/05\x1eLast Filled: 08/15/05\x1eStatus: ACTIVE");
                if (k.filed) Intervene(i, "", "REFILL CHECKED");
                else r.Click(i.cmdCancel2);
            });
            int16_t n = 1;
            EXPECT_EQ(CheckRefillInteractions(n), k.filed);
            EXPECT_EQ(n, 1);
            EXPECT_EQ(BoxesFrom(from).size(), 1u) << "one question, nothing more";
            EXPECT_EQ(gsChosenDrugIEN, "ENTRY DRUG") << "given back";
            EXPECT_EQ(gsRXEntryNumber, "ENTRY NUMBER") << "given back";
            r.CheckAllUsed();
        }
        EXPECT_EQ(gsInteractingRXNumbers, "KEPT,") << "not the refill check's";
        // ZINC OXIDE meets nothing: True, nothing shown.
        int16_t zinc = 6;
        const size_t from = r.MessageBoxes().size();
        EXPECT_TRUE(CheckRefillInteractions(zinc));
        EXPECT_EQ(BoxesFrom(from).size(), 0u);
    });
    EXPECT_EQ(varnix::Piece(Filed({"1", "0"}), '^', 5), "3");
    EXPECT_EQ(varnix::Piece(Filed({"1", "0"}), '^', 15), "700001");
    EXPECT_EQ(Filed({"2", "0"}), "") << "the cancelled one filed nothing";
}

// Three wrong codes in a row end the server's check for the session: the
// right code is refused after them, in a new window as over the wire, until
// the user signs on again. The window shows the server's own reason and
// closes, since every further code would be refused the same way.
TEST_F(InteractionTest, PastThreeWrongCodesTheServerRefusesTheRightOne) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        std::string right;
        goServer.Get()->EncriptString("SIGN2ME", 1, right);
        const auto answer = [](const std::string &request) {
            return ReadStatusReply(ExecuteRequest(request)).Record(1);
        };
        EXPECT_EQ(answer("ZOR ESIG CHECK^" + right), "1");
        for (int k = 0; k < 2; ++k) EXPECT_EQ(answer("ZOR ESIG CHECK^" + right + "X"), "0") << k;
        EXPECT_EQ(answer("ZOR ESIG CHECK^" + right), "1") << "a right code starts the count again";
        for (int k = 0; k < 3; ++k) EXPECT_EQ(answer("ZOR ESIG CHECK^" + right + "X"), "0") << k;
        EXPECT_EQ(answer("ZOR ESIG CHECK^" + right), "-1");
        EXPECT_EQ(answer("ZOR ESIG CHECK^"), "1") << "asking whether a code is defined is no try";
        Fill(w, "WARFARIN 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("", [&r](frmIntervene &i) {
            r.ExpectMsgBox("Too many wrong electronic signature codes: sign on again to try once more.");
            r.Type(i.txtSig, "SIGN2ME\r");
            EXPECT_FALSE(i.IsLoaded());
        });
        r.Click(w.cmdSave);
        EXPECT_FALSE(gbDialogOK);
        EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
        EXPECT_EQ(r.MessageBoxes().back().Text,
                  "Too many wrong electronic signature codes: sign on again to try once more.");
    });
    EXPECT_EQ(Filed({"1", "0"}), "");
    // A new session starts the count afresh.
    env->Disconnect();
    ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
    std::string right;
    goServer.Get()->EncriptString("SIGN2ME", 1, right);
    EXPECT_EQ(ReadStatusReply(ExecuteRequest("ZOR ESIG CHECK^" + right)).Record(1), "1");
}

// A server without the check procedure: the window reads the code stored
// in the user's own "NEW PERSON" entry and compares it itself.
TEST_F(InteractionTest, WithoutTheServersCheckTheWindowComparesTheStoredCode) {
    std::string dictionary = Dictionary();
    const std::string division = "field 16 \"DIVISION\" 16;0 M200.02\n";
    ASSERT_NE(dictionary.find(division), std::string::npos);
    dictionary.insert(dictionary.find(division) + division.size(),
                      "field 20.4 \"ELECTRONIC SIGNATURE CODE\" 20;4 F\n");
    Start("CLIN1234", "CLIN!5678", dictionary);
    Prepare();
    gsOutpatientSiteIEN = "1";
    env->Server().removeProcedure("ZOR ESIG CHECK");
    std::string stored;
    goServer.Get()->EncriptString("SIGN2ME", 1, stored);
    env->Server().globals().set("VA", {"200", "2", "20"}, "^^^" + stored);
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "WARFARIN 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("", [&r](frmIntervene &i) {
            r.ExpectMsgBox("Electronic Signature Not Correct!");
            r.Type(i.txtSig, "SIGN2ME!\r");
            r.Retype(i.txtSig, "SIGN2ME\r");
            EXPECT_FALSE(i.frSig.Visible());
            EXPECT_TRUE(i.frData.Visible());
            Intervene(i, "", "CHECKED WITH THE PRESCRIBER");
            // Asked once the intervention is filed.
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        });
        r.Click(w.cmdSave);
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy")
            << "the check let the filing go on";
    });
    EXPECT_NE(Filed({"1", "0"}), "") << "the intervention is filed";
}

TEST_F(InteractionTest, TheSignatureCodeNeverLeavesTheServer) {
    InEntry([&](frmAddRx &) {
        std::string scrambled;
        goServer.Get()->EncriptString("SIGN2ME", 1, scrambled);
        const auto answer = [](const std::string &request) {
            return ReadStatusReply(ExecuteRequest(request)).Record(1);
        };
        EXPECT_EQ(answer("ZOR ESIG CHECK^" + scrambled), "1");
        EXPECT_EQ(answer("ZOR ESIG CHECK^" + scrambled + "X"), "0");
        EXPECT_EQ(answer("ZOR ESIG CHECK^"), "1") << "a code is defined";
        EXPECT_EQ(answer("ZOR ESIG CHECK^A^B"), "-1");
        // No file reaches the stored code: not the user's own, not another's.
        for (const char *duz : {"2", "4"}) {
            SCOPED_TRACE(duz);
            std::shared_ptr<vantor::IMFile> f = NewRecordSet();
            ASSERT_TRUE(f);
            f->put_File("NEW PERSON");
            f->put_IEN(duz);
            f->put_Field("Sig", "20.4");
            int16_t opened = 0;
            f->OpenFile(opened);
            EXPECT_FALSE(opened);
        }
    });
    // Another user's session compares with that user's code alone.
    SignOnAs("WEST1234", "WEST!5678");
    InEntry([&](frmAddRx &) {
        std::string scrambled;
        goServer.Get()->EncriptString("SIGN2ME", 1, scrambled);
        EXPECT_EQ(ReadStatusReply(ExecuteRequest("ZOR ESIG CHECK^" + scrambled)).Record(1), "-1");
    });
}

// ---- Cut connections and Save again ---------------------------------------------

// The intervention's save with the connection cut at each of its requests,
// before the server runs it and after (its reply lost): PHENOBARBITAL meets
// a significant interaction, so no signature is asked.
TEST_F(InteractionTest, TheInterventionWithACutConnection) {
    Robot &r = Robot::Get();
    const std::string store = env->Server().globals().snapshot();
    // Her interventions on PHENOBARBITAL (drug 6).
    auto filed = [&] {
        int n = 0;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("ZORIVN", {""}); !e.empty() && std::isdigit(static_cast<unsigned char>(e[0]));
             e = g.order("ZORIVN", {e}))
            if (varnix::Piece(g.get("ZORIVN", {e, "0"}), '^', 2) == "7" &&
                varnix::Piece(g.get("ZORIVN", {e, "0"}), '^', 5) == "6")
                ++n;
        return std::map<std::string, int>{{"the intervention", n}};
    };
    sweep_env::SaveSweep sweep({"the intervention"});
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        sweep.Run([&](sweep_env::SaveSweep &s) {
            sweep_env::Rewind(env->Server().globals(), store);
            SignedOnForTheCase();
            InterveneOnPhenobarbital(c, [&](frmIntervene &i) {
                s.AtSave(
                    env->Server(), [&] { r.Click(i.cmdOK); }, [&] { return i.IsLoaded(); }, filed,
                    sweep_env::Look{
                        .none = "the chart lists no intervention, and the prescription windows "
                                "that open this one are reached only by hidden chart buttons"});
                if (i.IsLoaded()) r.Click(i.cmdCancel2);
            });
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The server gone in the middle of the interaction check before filing:
// the check stops without saying that no interaction was found, nothing is
// sent, and the message names the prescription as not saved. Once the
// server is back, Save again connects by itself, checks and files it.
TEST_F(InteractionTest, ACheckThatLostTheConnectionFilesNothing) {
    Robot &r = Robot::Get();
    varnix::Server &server = env->Server();
    const varnix::Procedure list = server.procedure("WEX GENLIST");
    std::atomic<int> walks{0};
    server.registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &q) {
        if (q.text.rfind("WEX GENLIST^DRUG INTERACTION^", 0) == 0 && ++walks == 2) s.server.goAway();
        return list(s, q);
    });
    InEntry([&](frmAddRx &w) {
        Fill(w, "CODEINE 30MG TAB");
        const int sent = server.requestCount("ZOR RX FILE DATA");
        const size_t from = r.MessageBoxes().size();
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        r.Click(w.cmdSave);
        r.OnAnyMsgBox(nullptr);
        const std::vector<std::string> said = BoxesFrom(from);
        for (const std::string &text : said)
            EXPECT_EQ(text.find("No Drug Interactions Found"), std::string::npos);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), "Error: The server could not be reached. " +
                                   std::string(kInteractionsUnreadLead) + CRLF + CRLF +
                                   "Not saved:" + CRLF + "  the prescription for CODEINE 30MG TAB" +
                                   CRLF + CRLF + "Save again to save what is not saved.");
        EXPECT_EQ(w.lblStatus.Caption(), "RX not Filed");
        EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), sent);

        ASSERT_TRUE(server.comeBack());
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
        EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), sent + 1);
    });
    server.registerProcedure("WEX GENLIST", list);
}

// Without the last entry read first a lost reply could never be looked
// for: the intervention is not filed at all, the window says so, and Save
// again files it once.
TEST_F(InteractionTest, NoInterventionIsFiledWhenTheLastEntryCannotBeReadFirst) {
    Robot &r = Robot::Get();
    varnix::Server &server = env->Server();
    const varnix::Procedure list = server.procedure("WEX GENLIST");
    std::atomic<bool> armed{true};
    // The read of the last entry walks backwards ("B").
    server.registerProcedure("WEX GENLIST", [&](varnix::Session &s, const varnix::Request &q) {
        if (q.text.rfind("WEX GENLIST^MARVEX INTERVENTION^", 0) == 0 && q.text.find("^B^") != std::string::npos &&
            armed.exchange(false))
            return varnix::ServerErrorReply("<STORE>busy");
        return list(s, q);
    });
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        InterveneOnPhenobarbital(c, [&](frmIntervene &i) {
            const int filings = server.requestCount("WEX FILER");
            server.dropRequestNamed("WEX FILER", true);
            r.ExpectMsgBox("A read of the server failed. Not read:" + CRLF +
                           "  what the server holds before the intervention is filed" + CRLF +
                           CRLF + "Not saved:" + CRLF + "  the intervention" + CRLF + CRLF +
                           "Save again to save what is not saved.");
            r.Click(i.cmdOK);
            r.CheckAllUsed();
            EXPECT_TRUE(i.IsLoaded());
            EXPECT_EQ(server.requestCount("WEX FILER"), filings) << "nothing sent";
            server.dropRequestNamed("");
            r.Click(i.cmdOK);
            EXPECT_FALSE(i.IsLoaded());
        });
    });
    EXPECT_FALSE(armed);
    EXPECT_NE(Filed({"1", "0"}), "");
    EXPECT_EQ(Filed({"2", "0"}), "") << "one intervention";
    server.registerProcedure("WEX GENLIST", list);
}

// A prescription the pharmacy refused after its intervention was filed:
// Save again sends it under the same number without asking for, or filing,
// a second intervention.
TEST_F(InteractionTest, SaveAgainAfterAnInterventionIntervenesNoMore) {
    Robot &r = Robot::Get();
    const varnix::Procedure real = env->Server().procedure("ZOR RX FILE DATA");
    std::vector<std::string> sent;
    env->Server().registerProcedure("ZOR RX FILE DATA", [&](varnix::Session &s, const varnix::Request &q) {
        sent.push_back(q.text);
        if (sent.size() == 1) return std::string("-1\x1eThe pharmacy is closed for a minute.\x1e");
        return real(s, q);
    });
    InEntry([&](frmAddRx &w) {
        Fill(w, "PHENOBARBITAL 30MG TAB");
        r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("", [&](frmIntervene &i) { Intervene(i, "", "DOSE CHECKED"); });
        r.Click(w.cmdSave);
        EXPECT_EQ(w.lblStatus.Caption(), "The pharmacy is closed for a minute.");
        EXPECT_TRUE(w.cmdSave.Enabled());
        r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]) << "the same number and interactions";
    EXPECT_NE(Filed({"1", "0"}), "");
    EXPECT_EQ(Filed({"2", "0"}), "") << "one intervention";
}

// A signature check that got no answer is no wrong code: the user is told
// so and types it again, and the tries are not used up.
TEST_F(InteractionTest, ASignatureCheckWithoutAnAnswerIsNoWrongCode) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "WARFARIN 5MG TAB");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        OnIntervene("", [&](frmIntervene &i) {
            for (int k = 0; k < 3; ++k) {
                env->Server().dropNextRequest(k == 1);
                r.ExpectMsgBox("The Server Did Not Answer The Electronic Signature Check! Please Enter It Again.");
                r.Retype(i.txtSig, "SIGN2ME\r");
                ASSERT_TRUE(i.IsLoaded());
                EXPECT_TRUE(i.frSig.Visible());
            }
            r.Retype(i.txtSig, "SIGN2ME\r");
            EXPECT_TRUE(i.frData.Visible());
            Intervene(i, "", "CHECKED");
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        });
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
    });
}

// The intervention's reply lost while the server cannot be reached: the
// window stays and says it may have been saved; once the server can be
// reached, Save connects again by itself, looks for it first and files no
// second one.
TEST_F(InteractionTest, AnInterventionThatMayHaveBeenSavedIsLookedForFirst) {
    Robot &r = Robot::Get();
    const std::string store = env->Server().globals().snapshot();
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        int n = 0;
        InterveneOnPhenobarbital(c, [&](frmIntervene &i) { n = InterventionPlace(i); });
        ASSERT_GT(n, 0);
        sweep_env::Rewind(env->Server().globals(), store);
        InterveneOnPhenobarbital(c, [&](frmIntervene &i) {
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            CutAway(n, true);
            r.Click(i.cmdOK);
            Back();
            ASSERT_TRUE(i.IsLoaded());
            const std::string text = r.MessageBoxes().back().Text;
            EXPECT_NE(text.find("May have been saved:\r\n  the intervention"), std::string::npos) << text;
            EXPECT_NE(Filed({"1", "0"}), "") << "it was filed";
            r.Click(i.cmdOK);
            EXPECT_FALSE(i.IsLoaded());
        });
    });
    EXPECT_EQ(Filed({"2", "0"}), "") << "one intervention";
}

// The intervention's reply lost while the server cannot be reached, and its
// window closed: the entry keeps it in doubt and stays as it was sent. Once
// the server can be reached, Save in the entry looks for it first: found,
// it is neither asked for nor filed again and the prescription goes under
// the number it names; not on the server, it is asked for and filed once.
TEST_F(InteractionTest, AnInterventionInDoubtOutlivesItsWindow) {
    Robot &r = Robot::Get();
    const std::string store = env->Server().globals().snapshot();
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        int n = 0;
        InterveneOnPhenobarbital(c, [&](frmIntervene &i) { n = InterventionPlace(i); });
        ASSERT_GT(n, 0);
        for (bool ran : {true, false}) {
            SCOPED_TRACE(ran ? "the server filed it" : "cut before the server ran it");
            sweep_env::Rewind(env->Server().globals(), store);
            SignedOnForTheCase();
            gbRXArraysLoaded = kFalse;
            InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
                Fill(w, "PHENOBARBITAL 30MG TAB");
                r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
                r.OnModal("frmIntervene", [&](zor::Form &form) {
                    auto &i = dynamic_cast<frmIntervene &>(form);
                    r.Type(i.txtReason, "dose checked");
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
                    CutAway(n, ran);
                    r.Click(i.cmdOK);
                    r.OnAnyMsgBox(nullptr);
                    ASSERT_TRUE(i.IsLoaded());
                    const std::string text = r.MessageBoxes().back().Text;
                    EXPECT_NE(text.find("May have been saved:\r\n  the intervention"), std::string::npos) << text;
                    // Closing says what stands; staying keeps the reason.
                    const std::string closing = std::string(sweep_env::kStillAway) + CRLF + CRLF +
                                                "May have been saved:" + CRLF +
                                                "  the intervention" + CRLF;
                    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
                    r.ExpectMsgBox(closing, zor::vbNo);
                    r.Click(i.cmdCancel2);
                    ASSERT_TRUE(i.IsLoaded());
                    EXPECT_EQ(i.txtReason.Text(), "DOSE CHECKED");
                    // Closed, the entry keeps looking for it.
                    r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
                    r.ExpectMsgBox(closing, zor::vbYes);
                    r.Click(i.cmdCancel2);
                    r.CheckAllUsed();
                });
                r.Click(w.cmdSave);
                EXPECT_EQ(w.lblStatus.Caption(), "Drug Interaction Failure RX not Filed");
                EXPECT_FALSE(w.cmdDrug.Enabled()) << "the entry stays as it was sent";
                EXPECT_TRUE(w.cmdSave.Enabled());
                EXPECT_EQ(Filed({"1", "0"}) != "", ran);
                // While the server cannot be reached Save files nothing.
                r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
                r.ExpectMsgBox(std::string(sweep_env::kStillAway) + CRLF + CRLF + "Not saved:" +
                               CRLF + "  the prescription for PHENOBARBITAL 30MG TAB" + CRLF +
                               "May have been saved:" + CRLF + "  the intervention" + CRLF);
                r.Click(w.cmdSave);
                r.CheckAllUsed();
                EXPECT_FALSE(w.cmdDrug.Enabled());

                Back();
                if (!ran) {
                    r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
                    OnIntervene("", [&](frmIntervene &i) { Intervene(i, "", "DOSE CHECKED"); });
                }
                r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
                r.Click(w.cmdSave);
                r.CheckAllUsed();
                EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
                EXPECT_TRUE(w.cmdDrug.Enabled());
            });
            EXPECT_EQ(varnix::Piece(Filed({"1", "0"}), '^', 15), gsRXEntryNumber) << "the prescription's number";
            EXPECT_EQ(Filed({"2", "0"}), "") << "one intervention";
        }
    });
}

// The same in the refill window: LISINOPRIL 700001 meets AMOXICILLIN
// 700002. The window stays locked with the intervention in doubt; once the
// server can be reached, Save looks for it first and refills 700001 with
// one intervention.
TEST_F(InteractionTest, AnInterventionInDoubtOutlivesItsWindowInTheRefill) {
    Robot &r = Robot::Get();
    ChartOpeners().RefillRX = ShowRefillRX;
    const std::string store = env->Server().globals().snapshot();
    auto refills = [&] {
        int n = 0;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("PSRX", {"700", "1", ""}); !e.empty(); e = g.order("PSRX", {"700", "1", e}))
            if (e != "0" && std::isdigit(static_cast<unsigned char>(e[0]))) ++n;
        return n;
    };
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        gbPolvanRunning = kFalse;
        // Chooses 700001, answers the interaction and types the reason
        // before `save` runs in the intervention window.
        auto refill = [&](const std::function<void(frmIntervene &)> &save,
                          const std::function<void(frmRefillRX &)> &after) {
            InWindow<frmRefillRX>("frmRefillRX", [&] { c.Meds().cmdRefillRX_Click(); }, [&](frmRefillRX &w) {
                for (int k = 1; k <= w.lvMedications.ListItems().Count(); ++k)
                    if (w.lvMedications.ListItems()(k).Text() == "700001") r.ChooseRow(w.lvMedications, k, 0);
                r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
                OnIntervene("", [&](frmIntervene &i) {
                    r.Type(i.txtReason, "dose checked");
                    save(i);
                });
                r.Click(w.cmdOK);
                after(w);
            });
        };
        int n = 0;
        refill(
            [&](frmIntervene &i) {
                n = InterventionPlace(i);
                r.ExpectMsgBox("The Following RX Numbers Have Been Refilled:");
            },
            [&](frmRefillRX &w) { EXPECT_FALSE(w.IsLoaded()); });
        ASSERT_GT(n, 0);
        for (bool ran : {true, false}) {
            SCOPED_TRACE(ran ? "the server filed it" : "cut before the server ran it");
            sweep_env::Rewind(env->Server().globals(), store);
            SignedOnForTheCase();
            refill(
                [&](frmIntervene &i) {
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
                    CutAway(n, ran);
                    r.Click(i.cmdOK);
                    ASSERT_TRUE(i.IsLoaded());
                    const std::string text = r.MessageBoxes().back().Text;
                    EXPECT_NE(text.find("May have been saved:\r\n  the intervention"), std::string::npos) << text;
                    // Closed on what the window says, the refill keeps
                    // looking for it.
                    r.ExpectMsgBox(std::string(sweep_env::kStillAway) + CRLF + CRLF +
                                       "May have been saved:" + CRLF + "  the intervention" + CRLF,
                                   zor::vbYes);
                    r.Click(i.cmdCancel2);
                    r.CheckAllUsed();
                },
                [&](frmRefillRX &w) {
                    r.OnAnyMsgBox(nullptr);
                    ASSERT_TRUE(w.IsLoaded());
                    const std::string text = r.MessageBoxes().back().Text;
                    EXPECT_EQ(text.rfind(sweep_env::kLostAway, 0), 0u) << text;
                    EXPECT_NE(text.find("May have been saved:\r\n  the intervention"), std::string::npos) << text;
                    EXPECT_FALSE(w.lvMedications.Enabled()) << "the selection stays as it was sent";
                    EXPECT_EQ(refills(), 0);
                    EXPECT_EQ(Filed({"1", "0"}) != "", ran);

                    Back();
                    if (!ran) {
                        r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
                        OnIntervene("", [&](frmIntervene &i) { Intervene(i, "", "DOSE CHECKED"); });
                    }
                    r.ExpectMsgBox("The Following RX Numbers Have Been Refilled:");
                    r.Click(w.cmdOK);
                    r.CheckAllUsed();
                    EXPECT_FALSE(w.IsLoaded());
                });
            EXPECT_EQ(refills(), 1);
            EXPECT_EQ(varnix::Piece(Filed({"1", "0"}), '^', 15), "700001");
            EXPECT_EQ(Filed({"2", "0"}), "") << "one intervention";
        }
    });
}

} // namespace pharmacy_interaction_test_cases
