// Filing from the prescription entry window, opened as the chart's hidden
// " New RX" and " Edit RX" buttons open it, against the stand-in with the
// pharmacy fixture: patient 9's prescriptions (filing.glo) sent anew,
// edited over their entries with their visit medication and visit, and
// the printed request read back from the recorded pages.
#include "chart_print_env.h"
#include "sweep_env.h"
#include "pharmacy_env.h"

#include "varnix/server/reply.h"

#include "zorvane/common/callserver.h"
#include "zorvane/common/reports.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/frmRefillRX.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/rxentry.h"

#include <QTemporaryDir>

#include <atomic>

#include <chrono>
#include <cmath>
#include <cstdio>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_filing_test_cases {

using namespace zorvane;
using namespace pharmacy_env;
namespace printer = zor::printer;

const std::string RS = "\x1e";

class FilingTest : public PharmacyTest, public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        StartRecording();
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        ChartOpeners().AddRx = ShowAddRx;
        OrdSIGOpener() = nullptr;
        ClearPrescriptionEntry();
        gsChosenDrug.clear();
        gsSIG.clear();
        gsInterventionComment.clear();
        gsInteractingRXNumbers.clear();
        gsInteractionIENs.clear();
        gnInteractionSeverity = 0;
        SetKeys({"ZORVANE"});
        ChooseFiler();
        printer::SetRenderHook([this](const printer::Document &, std::string *error) {
            if (printerFails && error) *error = "the printer is out of paper";
            return !printerFails;
        });
    }
    // The patient whose prescriptions are filed.
    static void ChooseFiler() {
        gsPatientIEN = "9";
        gsPatientName = "FILER,FELIX";
        gsPatientSex = "M";
        gsPatientDOB = "01/01/50";
        gsPatientSSN = "000-88-8888";
        gsPatientChartNo = "8008";
    }
    void TearDown() override {
        StopRecording();
        PharmacyTest::TearDown();
    }

    void InEntry(bool edit, const std::function<void(frmAddRx &)> &inside) {
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            InWindow<frmAddRx>(
                "frmAddRx",
                [&] { edit ? c.Meds().cmdEditRX_Click() : c.Meds().cmdNewRX_Click(); }, inside);
        });
    }

    // A whole new entry of `drug`, ready for Save; `sig` typed for a drug
    // without a SIG of its own.
    void Fill(frmAddRx &w, const std::string &drug, const std::string &sig = "") {
        Robot &r = Robot::Get();
        PickNext(drug);
        if (drug.rfind("DIAZEPAM", 0) == 0)
            r.ExpectMsgBox("is not currently on your medical center's formulary");
        r.Click(w.cmdDrug);
        if (!sig.empty()) r.Type(w.txtSIG, sig);
        r.Retype(w.txtQty, "30");
        r.Focus(w.txtDaysSupply);
        PickNext("GENERAL MEDICINE");
        r.Click(w.cmdClinic);
    }

    // The row of the list that shows prescription `number`, chosen and
    // loaded as a double click loads it.
    static void LoadRow(frmAddRx &w, const std::string &number) {
        zor::ListItemList &rows = w.lvOrdMedications.ListItems();
        for (int i = 1; i <= rows.Count(); ++i)
            if (rows(i).Text() == number) {
                w.nChosenRow = i;
                w.bRowChosen = true;
                w.LoadPrescriptionForEdit(rows(i));
                return;
            }
        ADD_FAILURE() << number << " is not listed";
    }

    // Row `number` loaded for an edit, then entered anew as the window
    // asks: the drug chosen again (which resets the entry), SIG, quantity,
    // days supply, refills and clinic.
    void EditAs(frmAddRx &w, const std::string &number, const std::string &drug,
                const std::string &qty, const std::string &days, const std::string &refills) {
        Robot &r = Robot::Get();
        LoadRow(w, number);
        PickNext(drug);
        if (drug.rfind("ZINC", 0) == 0)
            r.ExpectMsgBox("is not currently on your medical center's formulary");
        r.Click(w.cmdDrug);
        if (w.txtSIG.Text().empty()) r.Type(w.txtSIG, "1 TAB PO Q6H PRN");
        r.Retype(w.txtQty, qty);
        r.Focus(w.txtDaysSupply);
        r.Retype(w.txtDaysSupply, days);
        r.Retype(w.txtNoOfRefills, refills);
        PickNext("GENERAL MEDICINE");
        r.Click(w.cmdClinic);
    }

    // Save of an edit that meets no interaction.
    static void SaveEdit(frmAddRx &w) {
        Robot::Get().ExpectMsgBox("No Drug Interactions Found");
        Robot::Get().Click(w.cmdSave);
    }

    std::string Global(const std::string &name, std::vector<std::string> subs) {
        return env->Server().globals().get(name, subs);
    }
    std::vector<std::string> Sent() { return env->Server().recorded("prescriptions"); }

    // The stand-in's answer to the new-prescription request replaced.
    void Answer(const std::string &reply) {
        env->Server().registerProcedure(
            "ZOR RX FILE DATA", [reply](varnix::Session &s, const varnix::Request &r) {
                s.server.record("prescriptions", r.text);
                return reply;
            });
    }

    static std::vector<std::string> Numbers(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }

    // The text printed at x on line y of the page, or "(none)".
    static std::string At(const printer::Page &page, double x, double y) {
        for (const printer::TextRun &run : page.texts)
            if (std::abs(run.x - x) < 0.5 && std::abs(run.y - y) < 0.5) return run.text;
        return "(none)";
    }
    // The text printed at x = 1 on line `line`.
    std::string Line(const printer::Page &page, int line) const { return At(page, 1, line * h); }
    bool RuleOn(const printer::Page &page, int line) const {
        for (const printer::LineItem &l : page.lines)
            if (std::abs(l.y1 - line * h) < 0.5 && l.x1 == 1) return true;
        return false;
    }
    double Centred(const printer::Document &doc, const std::string &text) const {
        return report::CentreRoundFirst(doc.scaleWidth, printer::Printer().TextWidth(text));
    }
    double MaxLines(const printer::Document &doc) const { return doc.scaleHeight / h - 3; }

    bool printerFails = false;
};

const std::string kSignature =
    "Ordering Provider Signature: " + std::string(49, '_') + "  (CLINICIAN,CASEY)";

// ---- The new prescription request ------------------------------------------

TEST_F(FilingTest, ANewPrescriptionIsSentFiledAndListed) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EXPECT_EQ(Numbers(w.lvOrdMedications), (std::vector<std::string>{"890003", "890002", "890001"}));
        Fill(w, "CODEINE 30MG TAB");
        r.Type(w.txtRemarks, "keep dry");
        gbRXListUnchanged = kTrue;
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        r.Click(w.cmdSave);
        // A controlled drug: a number of the controlled range. Without
        // interactions the request ends with two empty pieces.
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0], "ZOR RX FILE DATA^900000~9~3060101~2~CLINICIAN,CASEY~N~1~4~"
                             "CODEINE 30MG TAB~30~5~0~1 TAB PO Q4H PRN~1~W~KEEP DRY~1~1~~");
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  900000  Request Sent to Pharmacy");
        EXPECT_FALSE(w.cmdSave.Enabled());
        EXPECT_TRUE(w.cmdPrintPrescription.Enabled());
        EXPECT_FALSE(gbRXListUnchanged);
        EXPECT_TRUE(gbRXArraysLoaded);
        EXPECT_EQ(w.lblDrug.Caption(), "CODEINE 30MG TAB") << "the entry stays";
        EXPECT_EQ(gsRXEntryRemarks, "KEEP DRY");
        // The list reloaded from the server, the new prescription first.
        EXPECT_EQ(Numbers(w.lvOrdMedications),
                  (std::vector<std::string>{"900000", "890003", "890002", "890001"}));
        EXPECT_EQ(w.lvOrdMedications.ListItems()(1).SubItem(3), "NON-VERIFIED");
        EXPECT_EQ(w.lvOrdMedications.ListItems()(1).Tag(), "5");
    });
    // Filed on the stand-in: the prescription and its profile entry.
    const std::string ien = varnix::Piece(Global("PS", {"55", "9", "P", "5", "0"}), '^', 1);
    ASSERT_FALSE(ien.empty());
    EXPECT_EQ(Global("PS", {"55", "9", "P", "5", "0"}), ien + "^4^NON-VERIFIED");
    EXPECT_EQ(Global("PSRX", {ien, "0"}),
              "900000^9^1^2^1^4^30^5^0^1 TAB PO Q4H PRN^^^3060101");
    EXPECT_EQ(Global("PSRX", {ien, "STA"}), "1");
    EXPECT_EQ(varnix::Piece(Global("PSRX", {ien, "2"}), '^', 2), "3060101");
    EXPECT_EQ(varnix::Piece(Global("PSRX", {ien, "2"}), '^', 6), "3060106") << "five days";
    EXPECT_EQ(Global("PSRX", {ien, "3"}), "KEEP DRY");
    EXPECT_EQ(Global("PSRX", {"B", "900000", ien}), "");
    EXPECT_EQ(env->Server().globals().data("PSRX", {"B", "900000", ien}), 1);
}

// Enter in the remarks starts a new line; the prescription keeps its remarks
// on one line, so the lines typed are sent, filed and printed joined by a
// blank, never refused for the line break. An edit files them the same way.
TEST_F(FilingTest, RemarksTypedOnLinesAreFiledOnOneLine) {
    std::string printed;
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "CODEINE 30MG TAB");
        r.Type(w.txtRemarks, "keep dry\r\rwith food\r");
        EXPECT_EQ(w.txtRemarks.Text(), "KEEP DRY\r\n\r\nWITH FOOD\r\n");
        r.AnswerPrintDialog(true);
        r.Click(w.cmdPrintPrescription);
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        for (const printer::TextRun &run : doc->pages.at(0).texts)
            if (run.text.rfind("Remarks:", 0) == 0) printed = run.text;
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        r.Click(w.cmdSave);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(varnix::Piece(Sent()[0], '~', 16), "KEEP DRY WITH FOOD");
    });
    EXPECT_EQ(printed, "Remarks:  KEEP DRY WITH FOOD");
    const std::string ien = varnix::Piece(Global("PS", {"55", "9", "P", "5", "0"}), '^', 1);
    ASSERT_FALSE(ien.empty());
    EXPECT_EQ(Global("PSRX", {ien, "3"}), "KEEP DRY WITH FOOD");

    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "40", "10", "2");
        r.Type(w.txtRemarks, "with milk\rat night");
        SaveEdit(w);
        EXPECT_FALSE(w.frData.Visible()) << "filed";
    });
    EXPECT_EQ(varnix::Piece(Global("PSRX", {"900", "3"}), '^', 1), "WITH MILK AT NIGHT");
}

// A user without the lab key, whose chart never reads the pharmacy's site
// parameters: the entry window reads the patient statuses it offers, and the
// prescription is filed.
TEST_F(FilingTest, APrescriptionIsFiledByAUserWithoutTheLabKey) {
    // A new start clears the chart's openers and the clock.
    Start("NOLB1234", "NOLB!5678");
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    ChartOpeners().AddRx = ShowAddRx;
    SetKeys({"ZORVANE", "ZORRXNX"});
    ChooseFiler();
    gaRXPatientStatusList.clear();
    gsDefaultPatientStatus.clear();
    InChart([&](frmChart &c) {
        InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
            Robot &r = Robot::Get();
            EXPECT_GT(w.cbStatus.ListCount(), 0) << "the statuses are offered";
            Fill(w, "CODEINE 30MG TAB");
            r.ExpectMsgBox("No Drug Interactions Found");
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
            r.Click(w.cmdSave);
            EXPECT_EQ(w.lblStatus.Caption(), "RX #  900000  Request Sent to Pharmacy");
        });
    });
    const std::string ien = varnix::Piece(Global("PS", {"55", "9", "P", "5", "0"}), '^', 1);
    ASSERT_FALSE(ien.empty()) << "filed on the server";
    EXPECT_EQ(varnix::Piece(Global("PSRX", {ien, "0"}), '^', 1), "900000");
}

// What the window could not read for want of the server (the patient
// statuses and the patient's prescriptions as it opened, the SIG's
// expansion as it was typed) a Save reads again. While the server stays
// away the Save says what was not saved, never that the user left
// something out or that the prescriptions could not be checked; once the
// server is back it reads them and files the prescription.
TEST_F(FilingTest, ASaveReadsAgainWhatTheWindowCouldNotRead) {
    struct Case {
        const char *what;
        const char *procedure, *marker; // the server goes away when asked this
        std::function<void()> arrange;  // before the window opens
        const char *lead;               // of a Save with the server away
    };
    const Case cases[] = {
        {"the patient statuses", "WEX GETDE", "^OUTPATIENT SITE^",
         [] { gaRXPatientStatusList.clear(); },
         "The server could not be reached. The patient statuses could not be read."},
        {"the SIG's expansion", "ZOR RX EXPAND SIG", "", [] {},
         "The server could not be reached. The SIG could not be expanded."},
        {"the patient's prescriptions", "WEX GENLIST", "52;1 .GT.",
         [] { gbRXArraysLoaded = kFalse; },
         "The server could not be reached. The patient's prescriptions could not be read, so "
         "duplicate drugs and drug interactions could not be checked."},
    };
    const std::vector<std::string> wrongly = {"No Patient Status Chosen!",
                                              "No Expanded SIG Entered!",
                                              "the drug interactions cannot be checked"};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case on a fresh stand-in: the prescription is filed anew.
        Start("CLIN1234", "CLIN!5678");
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        ChartOpeners().AddRx = ShowAddRx;
        SetKeys({"ZORVANE"});
        ChooseFiler();
        varnix::Server &server = env->Server();
        const varnix::Procedure real = server.procedure(k.procedure);
        Robot &r = Robot::Get();
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
            return m.Prompt.find("Print this Prescription Request") != std::string::npos
                       ? int(zor::vbNo)
                       : m.DefaultAnswer;
        });
        auto backIfAway = [&] {
            if (server.isAway()) ASSERT_TRUE(server.comeBack());
        };
        auto said = [&r](size_t from) {
            std::vector<std::string> out;
            for (size_t i = from; i < r.MessageBoxes().size(); ++i)
                out.push_back(r.MessageBoxes()[i].Text);
            return out;
        };
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            k.arrange();
            server.registerProcedure(k.procedure,
                                     [&server, real, marker = std::string(k.marker)](
                                         varnix::Session &session, const varnix::Request &q) {
                                         if (q.text.find(marker) == std::string::npos)
                                             return real(session, q);
                                         server.goAway();
                                         return std::string();
                                     });
            InWindow<frmAddRx>(
                "frmAddRx", [&] { c.Meds().cmdNewRX_Click(); },
                [&](frmAddRx &w) {
                    backIfAway();
                    PickNext("CODEINE 30MG TAB");
                    r.Click(w.cmdDrug);
                    backIfAway();
                    r.Retype(w.txtQty, "30");
                    r.Focus(w.txtDaysSupply);
                    backIfAway();
                    PickNext("GENERAL MEDICINE");
                    r.Click(w.cmdClinic);
                    server.registerProcedure(k.procedure, real);
                    server.goAway();
                    size_t seen = r.MessageBoxes().size();
                    r.Click(w.cmdSave);
                    std::vector<std::string> texts = said(seen);
                    ASSERT_FALSE(texts.empty());
                    EXPECT_NE(texts.back().find(
                                  std::string(k.lead) +
                                  "\r\n\r\nNot saved:\r\n  the prescription for CODEINE 30MG TAB"),
                              std::string::npos)
                        << texts.back();
                    for (const std::string &text : texts)
                        for (const std::string &wrong : wrongly)
                            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
                    EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), 0);

                    ASSERT_TRUE(server.comeBack());
                    seen = r.MessageBoxes().size();
                    r.Click(w.cmdSave);
                    texts = said(seen);
                    for (const std::string &text : texts)
                        for (const std::string &wrong : wrongly)
                            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
                    EXPECT_EQ(w.lblStatus.Caption(), "RX #  900000  Request Sent to Pharmacy");
                    EXPECT_EQ(server.requestCount("ZOR RX FILE DATA"), 1);
                    EXPECT_EQ(Numbers(w.lvOrdMedications).front(), "900000")
                        << "listed with the others";
                });
        });
        r.OnAnyMsgBox(nullptr);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_F(FilingTest, TheReplysStatusDecides) {
    struct Case {
        const char *reply;
        const char *label; // after "BEFORE" stood in the label
        bool accepted;
    };
    const Case cases[] = {
        {"1^x\x1e", "RX #  900000  Request Sent to Pharmacy", true},
        {" 1\x1e", "RX #  900001  Request Sent to Pharmacy", true},
        {"-1\x1eNo such clinic\x1e", "No such clinic", false},
        {"-1", "", false},
        {"0\x1e", "BEFORE", false},
        {"1.5\x1e", "BEFORE", false},
        {"", "No Prescription Number Returned!", false},
    };
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "CODEINE 30MG TAB");
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string("reply ") + k.reply);
            Answer(k.reply);
            w.lblStatus.SetCaption("BEFORE");
            w.cmdSave.SetEnabled(true);
            gbRXListUnchanged = kTrue;
            gbRXArraysLoaded = kTrue;
            r.ExpectMsgBox("No Drug Interactions Found");
            if (k.accepted) r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
            r.Click(w.cmdSave);
            r.CheckAllUsed();
            EXPECT_EQ(w.lblStatus.Caption(), k.label);
            EXPECT_FALSE(gbRXListUnchanged);
            EXPECT_EQ(w.cmdSave.Enabled(), !k.accepted);
        }
        EXPECT_EQ(Sent().size(), std::size(cases));
    });
}

TEST_F(FilingTest, APieceHoldingASeparatorIsNeverSent) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "CODEINE 30MG TAB");
        for (const char *clinic : {"1~2", "1^2", "1\x1e", "1\t"}) {
            SCOPED_TRACE(clinic);
            gsChosenLocationIEN = clinic;
            gbRXListUnchanged = kTrue;
            r.ExpectMsgBox("No Drug Interactions Found");
            r.ExpectMsgBox(
                "The Clinic Holds A Character That Cannot Be Sent (^, ~ Or A Control Character)!");
            r.Click(w.cmdSave);
            r.CheckAllUsed();
            EXPECT_FALSE(gbRXListUnchanged);
            EXPECT_TRUE(w.cmdSave.Enabled());
        }
        EXPECT_TRUE(Sent().empty());
    });
}

TEST_F(FilingTest, TheStandInRefusesWhatItCannotFile) {
    InEntry(false, [&](frmAddRx &) {
        const std::string good = "ZOR RX FILE DATA^900100~9~3060101~2~X~N~1~4~X~30~5~0~1 TAB~1~W~~1~1~~";
        struct Case {
            std::string request;
            const char *reason; // "" when filed
        };
        auto with = [&](int piece, const std::string &value) {
            std::vector<std::string> p;
            const std::string body = good.substr(good.find('^') + 1);
            for (size_t at = 0;;) {
                const size_t end = body.find('~', at);
                p.push_back(body.substr(at, end == std::string::npos ? end : end - at));
                if (end == std::string::npos) break;
                at = end + 1;
            }
            p[size_t(piece - 1)] = value;
            std::string out = "ZOR RX FILE DATA^";
            for (size_t i = 0; i < p.size(); ++i)
                out += (i ? "~" : "") + p[i];
            return out;
        };
        const Case cases[] = {
            {good + "~", "The prescription request has 21 pieces instead of 20."},
            {good.substr(0, good.size() - 1), "The prescription request has 19 pieces instead of 20."},
            {good + "^", "The prescription request holds a \"^\"."},
            {with(2, "99"), "Patient 99 does not exist."},
            {with(2, "4"), "Patient 4 has no PHARMACY PATIENT record."},
            {with(1, "890001"), "RX number 890001 is already on file."},
            {with(1, "99"), "RX number 99 is outside the ranges of this division."},
            {with(8, "999"), "Drug 999 does not exist."},
            {with(4, "999"), "Provider 999 does not exist."},
            {with(7, "0"), "Clinic 0 does not exist."},
            {with(10, "0"), "The quantity 0 is not a whole number from 1 to 99999."},
            {with(11, "366"), "The days supply 366 is not a whole number from 1 to 365."},
            {with(12, "12"), "The number of refills 12 is not from 0 to 11."},
            {with(19, "890001"), "The interaction lists are not lists of numbers."},
            {with(19, "890001,890002,"), ""},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.request);
            std::string reply;
            if (auto server = goServer.Get()) server->Execute(k.request, reply);
            if (*k.reason)
                EXPECT_EQ(StripEndByte(reply), "-1" + RS + k.reason + RS);
            else
                EXPECT_EQ(StripEndByte(reply), "1" + RS + "900100" + RS);
        }
    });
    EXPECT_EQ(varnix::Piece(Global("PS", {"55", "9", "P", "5", "0"}), '^', 3), "NON-VERIFIED");
    const std::string ien = varnix::Piece(Global("PS", {"55", "9", "P", "5", "0"}), '^', 1);
    EXPECT_EQ(varnix::Piece(Global("PSRX", {ien, "INT"}), '^', 1), "890001,890002,")
        << "the interactions kept";
    EXPECT_EQ(Global("PS", {"55", "9", "P", "6", "0"}), "") << "refusals file nothing";
}

// ---- The edited prescription ----------------------------------------------

TEST_F(FilingTest, TheExpirationAndNextFillOfAnEdit) {
    struct Case {
        const char *days, *refills;
        const char *expires, *nextFill; // issued 06/01/05; "3000101": left as it was
    };
    const Case cases[] = {
        {"30", "0", "3050701", "3000101"},  // 30
        {"30", "2", "3051202", "3050621"},  // 184, not 90; next fill 20 days on
        {"90", "1", "3051202", "3050820"},  // 184
        {"60", "3", "3060127", "3050721"},  // 240
        {"90", "3", "3060602", "3050820"},  // 366, not 360
        {"30", "11", "3060602", "3050621"}, // 366
        {"200", "0", "3051218", "3000101"}, // 200
        {"7", "2", "3051202", "3050602"},   // 184; next fill 1 day on
    };
    InEntry(true, [&](frmAddRx &w) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.days) + " days, " + k.refills + " refills");
            env->Server().globals().set("PSRX", {"900", "3"}, "^^3000101");
            EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", k.days, k.refills);
            Robot::Get().Type(w.dtpRXAddIssueDate, "06/01/2005");
            SaveEdit(w);
            EXPECT_EQ(varnix::Piece(Global("PSRX", {"900", "2"}), '^', 6), k.expires);
            EXPECT_EQ(varnix::Piece(Global("PSRX", {"900", "3"}), '^', 3), k.nextFill);
            EXPECT_FALSE(w.frData.Visible()) << "hidden after a filed edit";
        }
    });
}

TEST_F(FilingTest, AnEditIsFiledWithItsVisitMedicationAndVisit) {
    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "40", "10", "2");
        r.Type(w.txtRemarks, "with milk");
        r.Type(w.dtpRXAddIssueDate, "12/01/2005");
        gbRXListUnchanged = kTrue;
        SaveEdit(w);
        EXPECT_TRUE(Sent().empty()) << "an edit is no new request";
        EXPECT_EQ(gsRXEntryNumber, "890001") << "no new number in the edit mode";
        EXPECT_FALSE(gbRXListUnchanged);
        // The prescription: fill and dispensed dates set back to the issue
        // date, logged in today, expiring 184 days on, next fill in a day.
        EXPECT_EQ(Global("PSRX", {"900", "0"}),
                  "890001^9^1^2^1^2^40^10^2^1 TAB PO Q6H PRN^^^3051201^^^2");
        EXPECT_EQ(Global("PSRX", {"900", "2"}), "3060101^3051201^^^3051201^3060603");
        EXPECT_EQ(Global("PSRX", {"900", "3"}), "WITH MILK^^3051202");
        // Its visit medication and the visit's stamp.
        EXPECT_EQ(Global("KEMRAVMED", {"900", "0"}), "2^9^900^^1 TAB PO Q6H PRN^40^10");
        EXPECT_EQ(Global("KEMRAVMED", {"900", "12"}), "^2^^^^^^^^^3051201");
        EXPECT_EQ(varnix::Piece(Global("KEMRAVSIT", {"900", "0"}), '^', 13), "3060101");
        EXPECT_EQ(varnix::Piece(Global("KEMRAVSIT", {"900", "0"}), '^', 27), "2");
        // The window's copy: three refills done of two ordered leave none;
        // the issue date is the last fill.
        const auto rows = Rows(w.lvOrdMedications);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2],
                  "890001|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|ACTIVE|40|12/01/05|12/01/05|0|900");
        EXPECT_EQ(gaRXRefillsOrdered[1], "2");
        EXPECT_EQ(gaRXDaysSupply[1], "10");
        EXPECT_EQ(gaRXNumber[1], "890001");
    });
}

TEST_F(FilingTest, NoVisitNoStampNoLinkNoVisitMedication) {
    InEntry(true, [&](frmAddRx &w) {
        // The zinc oxide's visit medication has no visit: no visit is stamped.
        EditAs(w, "890002", "ZINC OXIDE OINTMENT", "2", "30", "1");
        SaveEdit(w);
        EXPECT_EQ(Global("KEMRAVMED", {"901", "0"}), "7^9^^^APPLY BID^2^30");
        EXPECT_EQ(Global("KEMRAVMED", {"901", "12"}), "^2^^^^^^^^^3060101");
        EXPECT_EQ(Global("KEMRAVSIT", {"900", "0"}), "3050601.1^^^^9^1^A");
        // Without a link no visit medication is written.
        env->Server().globals().set("PSRX", {"900", "9999999"}, "^N");
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "60", "5", "0");
        SaveEdit(w);
        EXPECT_EQ(varnix::Piece(Global("PSRX", {"900", "0"}), '^', 7), "60");
        EXPECT_EQ(Global("KEMRAVMED", {"900", "0"}), "2^9^900^^1 TAB PO Q6H PRN^20^5");
        EXPECT_EQ(Global("KEMRAVSIT", {"900", "0"}), "3050601.1^^^^9^1^A");
    });
}

// Loaded by Enter on its row, as the user loads it.
void LoadByEnter(frmAddRx &w, const std::string &number) {
    Robot &r = Robot::Get();
    r.ChooseRow(w.lvOrdMedications, number);
    r.PressKey(w.lvOrdMedications, zor::vbKeyReturn);
    ASSERT_EQ(w.txtRXNo.Text(), number);
}

// The loaded prescription is the one filed, wherever a sort moved its row:
// 890001 loaded from the last row, the list sorted by RX # (the last row now
// 890003), the drug kept. The edit is no duplicate of itself (Yes would have
// cancelled it), and 890003 stays as it was.
TEST_F(FilingTest, AnEditAfterASortIsFiledOverTheLoadedPrescription) {
    const std::string lisinopril = Global("PSRX", {"902", "0"});
    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EXPECT_EQ(Numbers(w.lvOrdMedications),
                  (std::vector<std::string>{"890003", "890002", "890001"}));
        LoadByEnter(w, "890001");
        r.ClickColumn(w.lvOrdMedications, 1);
        ASSERT_EQ(Numbers(w.lvOrdMedications),
                  (std::vector<std::string>{"890001", "890002", "890003"}));
        PickNext("IBUPROFEN 400MG TAB");
        r.Click(w.cmdDrug);
        r.Type(w.txtSIG, "1 TAB PO Q6H PRN");
        r.Retype(w.txtQty, "60");
        r.Retype(w.txtDaysSupply, "15");
        PickNext("GENERAL MEDICINE");
        r.Click(w.cmdClinic);
        // Only the interaction check speaks: no duplicate is offered.
        SaveEdit(w);
        r.CheckAllUsed();
        EXPECT_FALSE(w.frData.Visible()) << "filed";
        EXPECT_EQ(gsRXEntryNumber, "890001");
        EXPECT_EQ(gaRXQty[1], "60");
        EXPECT_EQ(gaRXQty[3], "30");
    });
    const std::string ibuprofen = Global("PSRX", {"900", "0"});
    EXPECT_EQ(varnix::Piece(ibuprofen, '^', 1), "890001");
    EXPECT_EQ(varnix::Piece(ibuprofen, '^', 7), "60");
    EXPECT_EQ(varnix::Piece(ibuprofen, '^', 8), "15");
    EXPECT_EQ(Global("PSRX", {"900", "STA"}), "0") << "not cancelled as its own duplicate";
    EXPECT_EQ(Global("PSRX", {"902", "0"}), lisinopril);
    EXPECT_EQ(Global("PSRX", {"902", "STA"}), "1");
}

// A drug changed by an edit is the prescription's drug everywhere: in the
// pharmacy record the lists are read from, in the cancel window's list read
// afresh, and in the duplicate check of the next new prescription.
TEST_F(FilingTest, ADrugChangedByAnEditIsTheDrugOfTheNextReads) {
    ChartOpeners().RefillRX = ShowRefillRX;
    InChart([&](frmChart &c) {
        Robot &r = Robot::Get();
        ReadPharmacySiteParameters(false);
        InWindow<frmAddRx>(
            "frmAddRx", [&] { c.Meds().cmdEditRX_Click(); },
            [&](frmAddRx &w) {
                LoadByEnter(w, "890003");
                PickNext("CODEINE 30MG TAB");
                r.Click(w.cmdDrug);
                r.Retype(w.txtQty, "10");
                PickNext("GENERAL MEDICINE");
                r.Click(w.cmdClinic);
                SaveEdit(w);
                r.CheckAllUsed();
            });
        EXPECT_EQ(Global("PS", {"55", "9", "P", "3", "0"}), "902^4^NON-VERIFIED");
        EXPECT_EQ(varnix::Piece(Global("PSRX", {"902", "0"}), '^', 6), "4");
        // The cancel window reads the prescriptions afresh.
        InWindow<frmRefillRX>(
            "frmRefillRX", [&] { c.Meds().cmdCancelRX_Click(); },
            [&](frmRefillRX &w) {
                bool listed = false;
                for (const std::string &row : Rows(w.lvMedications))
                    if (varnix::Piece(row, '|', 1) == "890003") {
                        listed = true;
                        EXPECT_EQ(varnix::Piece(row, '|', 2), "CODEINE 30MG TAB") << row;
                    }
                EXPECT_TRUE(listed);
            });
        InWindow<frmAddRx>(
            "frmAddRx", [&] { c.Meds().cmdNewRX_Click(); },
            [&](frmAddRx &w) {
                Fill(w, "CODEINE 30MG TAB");
                r.ExpectMsgBox("RX #: 890003\r\nDrug: CODEINE 30MG TAB", zor::vbNo);
                r.ExpectMsgBox("Entered RX Will Not Be Filed!");
                r.Click(w.cmdSave);
                r.CheckAllUsed();
            });
    });
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FilingTest, ARefusedEditLeavesTheArraysAndTheEntry) {
    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        // The stand-in allows 365 days at most.
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "40", "400", "0");
        gbRXListUnchanged = kTrue;
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("DAYS SUPPLY");
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_FALSE(gbRXListUnchanged);
        EXPECT_TRUE(w.frData.Visible()) << "the entry stays for a correction";
        EXPECT_EQ(gaRXDaysSupply[1], "5");
        EXPECT_EQ(gaRXQty[1], "20");
        EXPECT_EQ(varnix::Piece(Global("PSRX", {"900", "0"}), '^', 8), "5");
        EXPECT_EQ(Global("KEMRAVMED", {"900", "0"}), "2^9^900^^1 TAB PO Q6H PRN^20^5");

        // Past the range the expiration is counted in: refused before any
        // check, the request for a number included.
        const size_t boxes = r.MessageBoxes().size();
        for (const auto &[days, refills] : std::vector<std::pair<std::string, std::string>>{
                 {"32768", "0"}, {"2979", "10"}, {"99999999999999999999", "0"}}) {
            SCOPED_TRACE(days + " x " + refills);
            r.Retype(w.txtDaysSupply, days);
            r.Retype(w.txtNoOfRefills, refills);
            r.ExpectMsgBox("The Days Supply Times (Refills + 1) Is Above 32767!");
            r.Click(w.cmdSave);
            r.CheckAllUsed();
        }
        EXPECT_EQ(r.MessageBoxes().size(), boxes + 3) << "no interaction check ran";
        // 2978 x 11 = 32758 goes on to the server, which refuses the days.
        r.Retype(w.txtDaysSupply, "2978");
        r.Retype(w.txtNoOfRefills, "10");
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("DAYS SUPPLY");
        r.Click(w.cmdSave);
    });
}

// ---- The printed request ---------------------------------------------------

TEST_F(FilingTest, ThePrintedRequestWithTheListAndTheEntry) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "CODEINE 30MG TAB");
        r.Type(w.txtRemarks, "keep dry");
        gsRXEntryChronic.clear();
        gsRXEntryNumber = "900123";
        r.AnswerPrintDialog(true);
        r.Click(w.cmdPrintPrescription);
        EXPECT_TRUE(Sent().empty()) << "printing sends nothing";
        EXPECT_EQ(gsRXEntryChronic, "N");
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    EXPECT_EQ(At(page, 1, 1), "01/01/06");
    for (const auto &[line, text] : std::vector<std::pair<int, std::string>>{
             {1, "*** CONFIDENTIAL PATIENT INFORMATION ***"},
             {2, "NORTHSIDE CLINIC"},
             {3, "MEDICATION PRESCRIPTION"},
             {4, "01/01/2006@10:00"},
             {8, "Current ACTIVE and NON VERIFIED Medications"}})
        EXPECT_EQ(At(page, Centred(*doc, text), line * h), text);
    EXPECT_EQ(Line(page, 6), "FILER,FELIX");
    EXPECT_TRUE(RuleOn(page, 9));
    EXPECT_TRUE(RuleOn(page, 11));
    // Columns: starts in widths of "X", the first four cut.
    std::vector<double> x{1};
    for (double step : {10, 30, 25, 15, 6, 10, 12})
        x.push_back(report::ToWhole(x.back() + step * w));
    const double captionY = report::ToWhole(10 * h - h / 2);
    const char *captions[] = {"RX #", "Drug", "SIG", "Status", "Qty", "Issued", "Last Fill", "Refills"};
    for (size_t c = 0; c < 8; ++c)
        EXPECT_EQ(At(page, x[c], captionY), captions[c]);
    // The rows as the window shows them, from line 12; no IEN column.
    const std::vector<std::vector<std::string>> rows = {
        {"890003", "LISINOPRIL 10MG TAB", "1 TAB PO QD", "NON-VERIFIED", "30", "08/01/05", "08/01/05", "0"},
        {"890002", "ZINC OXIDE OINTMENT", "APPLY BID", "ACTIVE", "1", "07/01/05", "07/01/05", "1"},
        {"890001", "IBUPROFEN 400MG TAB", "1 TAB PO Q6H PRN", "ACTIVE", "20", "06/01/05", "09/01/05", "0"}};
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t c = 0; c < 8; ++c)
            EXPECT_EQ(At(page, x[c], (12 + int(row)) * h), rows[row][c]) << row << "," << c;
    EXPECT_TRUE(page.Find("8900").size() == 3) << "the IEN column is not printed";
    // The block below the rule at n + 1 (n = 15).
    EXPECT_TRUE(RuleOn(page, 16));
    const std::vector<std::pair<int, std::string>> block = {
        {18, "Drug Requested:  CODEINE 30MG TAB"},
        {20, "RX Number Chosen:  900123"},
        {22, "SIG Entered:  1 TAB PO Q4H PRN"},
        {24, "Expanded SIG Entered:  1 TABLET BY MOUTH EVERY 4 HOURS AS NEEDED"},
        {26, "Quantity Entered:  30"},
        {27, "Days Supply:  5"},
        {29, "Patient Status Chosen:  OUTPATIENT"},
        {30, "Chronic Med:  N"},
        {31, "Clinic Chosen:  GENERAL MEDICINE"},
        {32, "Clerk Chosen:  CLINICIAN,CASEY"},
        {33, "Remarks:  KEEP DRY"},
        {37, kSignature}};
    for (const auto &[line, text] : block)
        EXPECT_EQ(Line(page, line), text) << line;
    EXPECT_EQ(Line(page, 28), "(none)");
}

TEST_F(FilingTest, AnEmptyListAndTheInterventionComment) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        w.lvOrdMedications.ListItems().Clear();
        Fill(w, "DIAZEPAM 5MG TAB");
        // The zinc oxide, then the lisinopril: the comment is the last's.
        r.ExpectMsgBox("RX No: 890002");
        r.ExpectMsgBox("RX No: 890003");
        r.Click(w.cmdInteraction);
        r.AnswerPrintDialog(true);
        r.Click(w.cmdPrintPrescription);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    const printer::Page &page = doc->pages[0];
    // n = 12: the rule on 13, the block from 15; the comment's first line
    // on 25, lines 4 to 10 behind 25 blanks on 26 to 32 (2 and 3 left out).
    EXPECT_TRUE(RuleOn(page, 13));
    EXPECT_EQ(Line(page, 12), "(none)");
    EXPECT_EQ(Line(page, 15), "Drug Requested:  DIAZEPAM 5MG TAB");
    EXPECT_EQ(Line(page, 24).rfind("Days Supply:  ", 0), 0u);
    EXPECT_EQ(Line(page, 25), "Intervention Comment:  CRITICAL DRUG INTERACTION DETECTED !!");
    const std::string blanks(25, ' ');
    EXPECT_EQ(Line(page, 26), blanks + "DIAZEPAM 5MG TAB Interacts with:");
    EXPECT_EQ(Line(page, 27), blanks);
    EXPECT_EQ(Line(page, 28), blanks + "RX No: 890003");
    EXPECT_EQ(Line(page, 32), blanks + "Status: NON-VERIFIED");
    EXPECT_EQ(Line(page, 34), "Patient Status Chosen:  OUTPATIENT");
    EXPECT_EQ(Line(page, 42), kSignature);
    EXPECT_EQ(page.Find("Process:").size(), 0u);
}

// The request carries the comment of a check made for the drug printed,
// never one left by a check of another drug: DIAZEPAM checked, PHENOBARBITAL
// chosen and printed without a comment; PHENOBARBITAL checked and printed
// with its own; DIAZEPAM chosen again prints without it. Read from the PDF.
TEST_F(FilingTest, ThePrintedRequestCarriesOnlyTheCheckOfItsDrug) {
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    auto pdf = [&](const std::string &name) {
        return dir.path().toStdString() + "/" + name + ".pdf";
    };
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        auto print = [&](const std::string &name) {
            r.AnswerPrintDialogToPdf(pdf(name));
            r.Click(w.cmdPrintPrescription);
            r.CheckAllUsed();
        };
        Fill(w, "DIAZEPAM 5MG TAB");
        r.ExpectMsgBox("DIAZEPAM 5MG TAB Interacts with:");
        r.ExpectMsgBox("DIAZEPAM 5MG TAB Interacts with:");
        r.Click(w.cmdInteraction);
        print("diazepam");
        Fill(w, "PHENOBARBITAL 30MG TAB");
        print("unchecked");
        r.ExpectMsgBox("PHENOBARBITAL 30MG TAB Interacts with:");
        r.Click(w.cmdInteraction);
        print("phenobarbital");
        Fill(w, "DIAZEPAM 5MG TAB");
        print("diazepam again");
    });
    const std::string diazepam = PdfText(pdf("diazepam"));
    EXPECT_TRUE(InOrder(diazepam, {"Drug Requested:", "DIAZEPAM 5MG TAB",
                                   "Intervention Comment:", "CRITICAL DRUG INTERACTION DETECTED !!",
                                   "DIAZEPAM 5MG TAB Interacts with:", "RX No: 890003",
                                   "Patient Status Chosen:"}));
    const std::string unchecked = PdfText(pdf("unchecked"));
    EXPECT_TRUE(InOrder(unchecked, {"Drug Requested:", "PHENOBARBITAL 30MG TAB", "Days Supply:",
                                    "Patient Status Chosen:", "Ordering Provider Signature"}));
    EXPECT_EQ(unchecked.find("Intervention Comment"), std::string::npos) << unchecked;
    EXPECT_EQ(unchecked.find("DIAZEPAM"), std::string::npos) << unchecked;
    const std::string phenobarbital = PdfText(pdf("phenobarbital"));
    EXPECT_TRUE(
        InOrder(phenobarbital, {"Drug Requested:", "PHENOBARBITAL 30MG TAB",
                                "Intervention Comment:", "SIGNIFICANT DRUG INTERACTION DETECTED !!",
                                "PHENOBARBITAL 30MG TAB Interacts with:", "RX No: 890002",
                                "Drug: ZINC OXIDE OINTMENT"}));
    const std::string again = PdfText(pdf("diazepam again"));
    EXPECT_TRUE(InOrder(again, {"Drug Requested:", "DIAZEPAM 5MG TAB", "Patient Status Chosen:"}));
    EXPECT_EQ(again.find("Intervention Comment"), std::string::npos) << again;
}

TEST_F(FilingTest, LongListsGoOnOnNewPagesAndTheBlockWithThem) {
    // Rows enough to fill page 1 and end page 2 too near its foot for the
    // block.
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "CODEINE 30MG TAB");
        const auto &p = printer::Printer();
        const int perPage = int(std::floor(p.ScaleHeight() / h - 3)) - 11;
        zor::ListItemList &items = w.lvOrdMedications.ListItems();
        items.Clear();
        for (int i = 1; i <= perPage + perPage - 10; ++i) {
            zor::ListItem &item = items.Add(-1, "", std::to_string(100000 + i));
            item.SetSubItem(1, "A DRUG NAME OF FORTY CHARACTERS, MORE OR LESS");
            item.SetSubItem(3, "ACTIVE");
        }
        r.AnswerPrintDialog(true);
        r.Click(w.cmdPrintPrescription);
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 3u);
    const int last = int(std::floor(MaxLines(*doc)));
    const printer::Page &one = doc->pages[0], &two = doc->pages[1], &three = doc->pages[2];
    EXPECT_EQ(Line(one, 12), "100001");
    EXPECT_EQ(At(one, report::ToWhole(10 * w + 1), 12 * h), "A DRUG NAME OF FORTY CHARACTE");
    EXPECT_EQ(Line(one, last), std::to_string(100000 + last - 11));
    EXPECT_EQ(At(one, report::CentreHalveFirst(doc->scaleWidth, printer::Printer().TextWidth("Continued")),
                 (last + 2) * h),
              "Continued");
    // Page 2: its number on top instead of the date, the heading again, the
    // rows from line 12.
    EXPECT_EQ(At(two, Centred(*doc, "Page - 2"), 1), "Page - 2");
    EXPECT_EQ(At(two, 1, 1), "(none)");
    EXPECT_EQ(At(two, Centred(*doc, "MEDICATION PRESCRIPTION"), 3 * h), "MEDICATION PRESCRIPTION");
    EXPECT_EQ(Line(two, 12), std::to_string(100000 + last - 10));
    EXPECT_TRUE(two.Find("Drug Requested:").empty()) << "the block did not fit";
    EXPECT_EQ(two.Find("Continued").size(), 1u);
    // Page 3: the heading and the block at once.
    EXPECT_EQ(At(three, Centred(*doc, "MEDICATION PRESCRIPTION"), 3 * h), "MEDICATION PRESCRIPTION");
    EXPECT_TRUE(RuleOn(three, 13));
    EXPECT_EQ(Line(three, 15), "Drug Requested:  CODEINE 30MG TAB");
    EXPECT_EQ(Line(three, 34), kSignature);
}

TEST_F(FilingTest, APrintAfterTheSendListsTheOldListAndAFailureIsTold) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "DIAZEPAM 5MG TAB");
        // Two finds: the zinc oxide (severity 3), then the lisinopril
        // (critical), each intervened on with the signature.
        const auto intervene = [&r](const std::string &type) {
            r.OnModal("frmIntervene", [&r, type](zor::Form &f) {
                auto &i = dynamic_cast<frmIntervene &>(f);
                r.Type(i.txtSig, "SIGN2ME\r");
                r.Choose(i.cbType, type);
                r.Type(i.txtReason, "WATCHED");
                r.Click(i.cmdOK);
            });
        };
        r.ExpectMsgBox("DRUG INTERACTION DETECTED !!", zor::vbYes);
        intervene("DOSE CHANGED");
        r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
        intervene("CRITICAL DRUG INTERACTION");
        r.ExpectMsgBox("Print this Prescription Request", zor::vbYes);
        printerFails = true;
        r.ExpectMsgBox("The prescription request could not be printed: the printer is out of paper");
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_TRUE(Sent()[0].ends_with("~W~~1~1~890003,890002,~100,300,")) << Sent()[0];
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  100000  Request Sent to Pharmacy");
        EXPECT_EQ(Numbers(w.lvOrdMedications),
                  (std::vector<std::string>{"100000", "890003", "890002", "890001"}))
            << "filed, and the window went on";
    });
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->printed);
    const printer::Page &page = doc->pages[0];
    EXPECT_EQ(Line(page, 12), "890003") << "the list before the new prescription";
    EXPECT_EQ(Line(page, 15), "(none)");
    EXPECT_EQ(Line(page, 20), "RX Number Chosen:  100000");
    EXPECT_EQ(Line(page, 28), "Intervention Comment:  CRITICAL DRUG INTERACTION DETECTED !!");
    EXPECT_EQ(Line(page, 29), std::string(25, ' ') + "DIAZEPAM 5MG TAB Interacts with:");
    EXPECT_EQ(Line(page, 45), kSignature);
}

// ---- The duplicate-drug check ----------------------------------------------

// The texts of the message boxes shown from the n-th on.
std::vector<std::string> BoxesFrom(size_t n) {
    std::vector<std::string> out;
    const auto &boxes = Robot::Get().MessageBoxes();
    for (size_t i = n; i < boxes.size(); ++i)
        out.push_back(boxes[i].Caption + ": " + boxes[i].Text);
    return out;
}

const std::string kIbuprofenQuestion =
    "Confirm: DUPLICATE DRUG!\r\n\r\nRX #: 890001\r\nDrug: IBUPROFEN 400MG TAB\r\nIssued: "
    "06/01/05\r\nStatus: ACTIVE\r\nSIG: 1 TAB PO Q6H PRN\r\nQty: 20\r\nRefills Remaining: "
    "0\r\nLast Filled: 09/01/05\r\n\r\nCANCEL THIS PREVIOUS RX?";

TEST_F(FilingTest, WhichPrescriptionsCountAsDuplicates) {
    // Element 1 of the arrays is the active IBUPROFEN 890001, element 4 the
    // expired one; element 1 takes each status, then a name in other case.
    struct Case {
        const char *status, *name;
        bool duplicate;
    };
    const Case cases[] = {
        {"ACTIVE", "IBUPROFEN 400MG TAB", true},    {"NON-VERIFIED", "IBUPROFEN 400MG TAB", true},
        {"SUSPENDED", "IBUPROFEN 400MG TAB", true}, {"DONE", "IBUPROFEN 400MG TAB", true},
        {"DELETED", "IBUPROFEN 400MG TAB", true},   {"EXPIRED", "IBUPROFEN 400MG TAB", false},
        {"CANCELLED", "IBUPROFEN 400MG TAB", false}, {"ACTIVE", "Ibuprofen 400MG TAB", false},
    };
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Answer("-1" + RS + "NOT FILED" + RS);
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", "5", "0");
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.status) + " " + k.name);
            gaRXStatus[1] = k.status;
            gaRXDrugName[1] = k.name;
            const size_t from = r.MessageBoxes().size(), sent = Sent().size();
            if (k.duplicate) {
                r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbNo);
                r.ExpectMsgBox("Entered RX Will Not Be Filed!");
            } else {
                r.ExpectMsgBox("No Drug Interactions Found");
            }
            r.Click(w.cmdSave);
            r.CheckAllUsed();
            EXPECT_EQ(Sent().size(), sent + (k.duplicate ? 0 : 1));
            EXPECT_EQ(gbDialogOK, kFalse);
            if (k.duplicate && std::string(k.status) == "ACTIVE") {
                EXPECT_EQ(BoxesFrom(from)[0], kIbuprofenQuestion);
            }
        }
        EXPECT_EQ(Global("PSRX", {"900", "STA"}), "0") << "nothing cancelled";
    });
}

TEST_F(FilingTest, OnlyTheFirstDuplicateIsOfferedAndCancelled) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", "5", "0");
        // The expired one counts as open here; the list does not show it.
        gaRXStatus[4] = "ACTIVE";
        gbRXListUnchanged = kTrue;
        const size_t from = r.MessageBoxes().size();
        r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbYes);
        r.ExpectMsgBox("RX #890001 Has Been Cancelled!");
        r.ExpectMsgBox("No Drug Interactions Found");
        r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        const auto boxes = BoxesFrom(from);
        ASSERT_EQ(boxes.size(), 4u) << "no question about 890004";
        EXPECT_EQ(boxes[0], kIbuprofenQuestion);
        EXPECT_EQ(Global("PSRX", {"900", "STA"}), "12");
        EXPECT_EQ(Global("PSRX", {"903", "STA"}), "11");
        EXPECT_EQ(Sent().size(), 1u) << "filed once the duplicate was cancelled";
        EXPECT_FALSE(gbRXListUnchanged);
        // Reloaded after the filing: the cancelled one is gone from the list.
        EXPECT_EQ(Numbers(w.lvOrdMedications),
                  (std::vector<std::string>{"100000", "890003", "890002"}));
    });
}

TEST_F(FilingTest, ACancellationThatFailsFilesNothing) {
    InEntry(false, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", "5", "0");
        gaRXIEN[1] = "999"; // no such prescription on the server
        r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbYes);
        r.ExpectMsgBox("RX IEN 999 To Be Cancelled Is Not Valid!");
        r.ExpectMsgBox("ERROR:  RX #890001 Could NOT be Cancelled!");
        r.Click(w.cmdSave);
        r.CheckAllUsed();
        EXPECT_EQ(gaRXStatus[1], "ACTIVE");
        EXPECT_EQ(gbDialogOK, kFalse);
        EXPECT_TRUE(Sent().empty());
    });
}

TEST_F(FilingTest, AnEditIsNoDuplicateOfItself) {
    InEntry(true, [&](frmAddRx &w) {
        Robot &r = Robot::Get();
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", "5", "0");
        SaveEdit(w);
        r.CheckAllUsed();
        // Another open one of the drug is offered.
        EditAs(w, "890001", "IBUPROFEN 400MG TAB", "20", "5", "0");
        gaRXStatus[4] = "SUSPENDED";
        const size_t from = r.MessageBoxes().size();
        r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbNo);
        r.ExpectMsgBox("Entered RX Will Not Be Filed!");
        r.Click(w.cmdSave);
        EXPECT_NE(BoxesFrom(from)[0].find("RX #: 890004"), std::string::npos);
        EXPECT_NE(BoxesFrom(from)[0].find("Status: SUSPENDED"), std::string::npos);
        EXPECT_TRUE(w.frData.Visible()) << "not filed";
    });
}

// Printing the request under a list of 600 active prescriptions; run by
// hand:
//   --gtest_also_run_disabled_tests --gtest_filter='*BenchmarkLongRequest*'
TEST_F(FilingTest, DISABLED_BenchmarkLongRequest) {
    InEntry(false, [&](frmAddRx &w) {
        Fill(w, "CODEINE 30MG TAB");
        zor::ListItemList &items = w.lvOrdMedications.ListItems();
        for (int i = 1; i <= 600; ++i) {
            zor::ListItem &item = items.Add(-1, "", std::to_string(100000 + i));
            const std::string subs[] = {"IBUPROFEN 400MG TAB", "1 TAB PO Q6H PRN", "ACTIVE", "20",
                                        "06/01/05", "09/01/05", "2", "900"};
            for (int s = 0; s < 8; ++s)
                item.SetSubItem(s + 1, subs[s]);
        }
        const auto begin = std::chrono::steady_clock::now();
        w.PrintPrescriptionRequest();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
        std::printf("600 rows: %zu pages, %lld ms\n", printer::LastDocument()->pages.size(),
                    static_cast<long long>(ms));
    });
}

// ---- Cut connections ---------------------------------------------------------

// Saves of the entry window with the connection cut at each of their
// requests, before the server runs it and after (its reply lost). The
// chart stays open; each case starts from the same store.
class FilingSweep : public FilingTest {
protected:
    varnix::Globals &G() { return env->Server().globals(); }
    // The patient's prescriptions of drug entry `drug`.
    int Prescriptions(const std::string &drug) {
        int n = 0;
        for (std::string e = G().order("PSRX", {""}); !e.empty() && std::isdigit(static_cast<unsigned char>(e[0]));
             e = G().order("PSRX", {e})) {
            const std::string zero = G().get("PSRX", {e, "0"});
            if (varnix::Piece(zero, '^', 2) == gsPatientIEN && varnix::Piece(zero, '^', 6) == drug) ++n;
        }
        return n;
    }
    // The patient's cancellations of prescription `ien`: 1 when its status
    // is cancelled with one log entry of it, 0 when neither, 2 for two
    // entries, -1 when they disagree.
    int Cancellations(const std::string &ien) {
        int logged = 0;
        for (std::string e = G().order("PSRX", {ien, "A", ""}); !e.empty(); e = G().order("PSRX", {ien, "A", e}))
            if (e != "0" && e != "B" && varnix::Piece(G().get("PSRX", {ien, "A", e, "0"}), '^', 2) == "C") ++logged;
        const bool cancelled = G().get("PSRX", {ien, "STA"}) == "12";
        return cancelled != (logged > 0) ? -1 : logged;
    }
    // Every message box answered as its default button would, but the
    // printout is not asked for and a duplicate is cancelled.
    static void NoPrintout() {
        Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
            if (m.Prompt.find("Print this Prescription Request") != std::string::npos) return int(zor::vbNo);
            if (m.Prompt.find("DUPLICATE DRUG!") != std::string::npos) return int(zor::vbYes);
            return int(m.DefaultAnswer);
        });
    }
    // Each case: the store put back, the window opened by `open` and filled
    // by `fill`, then the sweep's Save.
    void Sweep(sweep_env::SaveSweep &sweep, bool edit, const std::function<void(frmAddRx &)> &fill,
               const std::function<std::map<std::string, int>()> &filed) {
        const std::string store = G().snapshot();
        Robot &r = Robot::Get();
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            sweep.Run([&](sweep_env::SaveSweep &s) {
                sweep_env::Rewind(G(), store);
                SignedOnForTheCase();
                gbRXArraysLoaded = kFalse;
                r.OnModal("frmAddRx", [&](zor::Form &form) {
                    auto &w = dynamic_cast<frmAddRx &>(form);
                    fill(w);
                    s.AtSave(
                        env->Server(),
                        [&] {
                            NoPrintout();
                            r.Click(w.cmdSave);
                        },
                        [&] { return w.IsLoaded(); }, filed,
                        sweep_env::Look{
                            .none = "the chart's New RX and Edit RX buttons, the only way to the "
                                    "window, are hidden"});
                    w.Unload();
                });
                edit ? c.Meds().cmdEditRX_Click() : c.Meds().cmdNewRX_Click();
            });
        });
        EXPECT_GT(sweep.Cases(), 0);
    }
};

TEST_F(FilingSweep, ANewPrescription) {
    const std::string part = "the prescription for CODEINE 30MG TAB";
    sweep_env::SaveSweep sweep({part});
    Sweep(
        sweep, false, [&](frmAddRx &w) { Fill(w, "CODEINE 30MG TAB"); },
        [&] { return std::map<std::string, int>{{part, Prescriptions("4")}}; });
}

// A new prescription of a drug he holds open: the duplicate is cancelled,
// then the prescription is sent. The cancellation is a part of the save
// only once the user chose it: it is held to what the messages say of it,
// and is never filed twice.
TEST_F(FilingSweep, ANewPrescriptionThatCancelsItsDuplicate) {
    const std::string cancellation = "the cancellation of RX #890001";
    const std::string part = "the prescription for IBUPROFEN 400MG TAB";
    sweep_env::SaveSweep sweep({part});
    Sweep(
        sweep, false, [&](frmAddRx &w) { Fill(w, "IBUPROFEN 400MG TAB", "1 TAB PO Q6H PRN"); },
        [&] {
            // 890001 and the expired 890004 are his IBUPROFEN before.
            return std::map<std::string, int>{{cancellation, Cancellations("900")}, {part, Prescriptions("2") - 2}};
        });
}

// The edit of 890001 with its visit medication and visit. A change filed
// again leaves the same values, so each part counts the filings of its file
// the stand-in carried out: a change sent twice counts 2.
TEST_F(FilingSweep, AnEditedPrescription) {
    Robot &r = Robot::Get();
    std::map<std::string, std::atomic<int>> carried;
    for (const char *file : {"PRESCRIPTION", "V MEDICATION", "VISIT"})
        carried[file] = 0;
    const varnix::Procedure filer = env->Server().procedure("WEX FILER");
    env->Server().registerProcedure("WEX FILER", [&](varnix::Session &session, const varnix::Request &q) {
        const std::string reply = filer(session, q);
        auto it = carried.find(q.piece(2));
        if (it != carried.end() && reply.rfind("-1", 0) != 0) ++it->second;
        return reply;
    });
    // Filings carried out when the part holds its value, else 0 (-1 when
    // a filing left another value).
    auto count = [&](const char *file, bool holds) {
        const int n = carried[file];
        return holds ? n : n ? -1 : 0;
    };
    sweep_env::SaveSweep sweep({"the change of RX #890001", "the change of the visit medication of RX #890001",
                                "the visit of RX #890001 marked as changed"});
    Sweep(
        sweep, true,
        [&](frmAddRx &w) {
            for (auto &[file, n] : carried)
                n = 0;
            LoadByEnter(w, "890001");
            PickNext("IBUPROFEN 400MG TAB");
            r.Click(w.cmdDrug);
            r.Type(w.txtSIG, "1 TAB PO Q6H PRN");
            r.Retype(w.txtQty, "40");
            r.Focus(w.txtDaysSupply);
            r.Retype(w.txtDaysSupply, "10");
            r.Retype(w.txtNoOfRefills, "2");
            PickNext("GENERAL MEDICINE");
            r.Click(w.cmdClinic);
        },
        [&] {
            return std::map<std::string, int>{
                {"the change of RX #890001",
                 count("PRESCRIPTION", varnix::Piece(Global("PSRX", {"900", "0"}), '^', 7) == "40")},
                {"the change of the visit medication of RX #890001",
                 count("V MEDICATION", varnix::Piece(Global("KEMRAVMED", {"900", "0"}), '^', 6) == "40")},
                {"the visit of RX #890001 marked as changed",
                 count("VISIT", varnix::Piece(Global("KEMRAVSIT", {"900", "0"}), '^', 13) == "3060101")}};
        });
    env->Server().registerProcedure("WEX FILER", filer);
}

// The new prescription's reply lost while the server cannot be reached:
// the message says it may have been sent; once the server can be reached,
// Save connects again by itself, looks for it by its number and sends
// nothing twice.
TEST_F(FilingSweep, APrescriptionThatMayHaveBeenSentIsLookedForFirst) {
    Robot &r = Robot::Get();
    const std::string store = G().snapshot();
    const std::string part = "the prescription for CODEINE 30MG TAB";
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        int n = 0;
        InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
            Fill(w, "CODEINE 30MG TAB");
            NoPrintout();
            n = sweep_env::RequestNumberOf(
                env->Server(), "ZOR RX FILE DATA", "ZOR RX FILE DATA^",
                {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR", "ZOR GET RX NEXT NUMBER",
                 "ZOR RX FILE DATA"},
                [&] { r.Click(w.cmdSave); });
        });
        ASSERT_GT(n, 0);
        sweep_env::Rewind(G(), store);
        gbRXArraysLoaded = kFalse;
        InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, [&](frmAddRx &w) {
            Fill(w, "CODEINE 30MG TAB");
            NoPrintout();
            sweep_env::CutForGood(env->Server(), n);
            r.Click(w.cmdSave);
            env->Server().setRefuseCallback(false);
            zorvane::testenv::SetCallbackWait(30000);
            const std::string text = r.MessageBoxes().back().Text;
            EXPECT_NE(text.find("May have been saved:\r\n  " + part), std::string::npos) << text;
            EXPECT_EQ(Prescriptions("4"), 1) << "it was filed";
            EXPECT_TRUE(w.cmdSave.Enabled());
            const int sent = env->Server().requestCount("ZOR RX FILE DATA");
            r.Click(w.cmdSave);
            EXPECT_EQ(env->Server().requestCount("ZOR RX FILE DATA"), sent) << "not sent again";
            EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
            EXPECT_FALSE(w.cmdSave.Enabled());
        });
    });
    EXPECT_EQ(Prescriptions("4"), 1);
}

// The duplicate's cancellation lost with the server out of reach: the
// message says it may have been saved and nothing calls it not cancelled;
// once the server can be reached, Save again connects by itself, finds it,
// cancels nothing twice and sends the prescription.
TEST_F(FilingSweep, ACancellationThatMayHaveBeenFiledIsLookedForFirst) {
    Robot &r = Robot::Get();
    InEntry(false, [&](frmAddRx &w) {
        Fill(w, "IBUPROFEN 400MG TAB", "1 TAB PO Q6H PRN");
        const size_t from = r.MessageBoxes().size();
        ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "WEX FILER", [&] {
            NoPrintout();
            r.Click(w.cmdSave);
        }));
        env->Server().setRefuseCallback(false);
        zorvane::testenv::SetCallbackWait(30000);
        const std::vector<std::string> said = BoxesFrom(from);
        for (const std::string &text : said)
            EXPECT_EQ(text.find("Could NOT be Cancelled"), std::string::npos) << text;
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.back().find("Not saved:\r\n  the prescription for IBUPROFEN 400MG TAB\r\n"
                                   "May have been saved:\r\n  the cancellation of RX #890001\r\n"),
                  std::string::npos)
            << said.back();
        EXPECT_EQ(Cancellations("900"), 1) << "it was filed";
        EXPECT_TRUE(Sent().empty());

        NoPrintout();
        r.Click(w.cmdSave);
        EXPECT_EQ(w.lblStatus.Caption(), "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
    });
    EXPECT_EQ(Cancellations("900"), 1) << "cancelled once";
    EXPECT_EQ(Sent().size(), 1u);
}

} // namespace pharmacy_filing_test_cases
