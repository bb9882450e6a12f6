// Refilling, cancelling and reinstating prescriptions against the stand-in
// with the pharmacy fixture: patient 7's prescriptions (interactions.glo)
// and patient 8's (refill.glo).
#include "sweep_env.h"
#include "pharmacy_env.h"

#include "varnix/server/reply.h"
#include "varnix/store/globals.h"

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/pharmacy/frmRefillRX.h"
#include "zorvane/pharmacy/refill.h"

#include <atomic>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_refill_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

const std::string CRLF = "\r\n";

class RefillTest : public PharmacyTest {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        SetKeys({"ZORVANE"});
        gsPatientIEN = "7";
        gsPatientName = "INTERACTING,IRIS";
    }

    std::string RX(const std::vector<std::string> &subs) {
        return env->Server().globals().get("PSRX", subs);
    }
    // The activity log of a prescription, one "^"-text per entry.
    std::vector<std::string> Log(const std::string &ien) {
        std::vector<std::string> out;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("PSRX", {ien, "A", ""}); !e.empty();
             e = g.order("PSRX", {ien, "A", e}))
            if (e != "0" && e != "B") out.push_back(g.get("PSRX", {ien, "A", e, "0"}));
        return out;
    }
    // CancelPrescription as the entry window's duplicate check calls it;
    // nothing is left in doubt here.
    Landing Cancel(const std::string &ien) {
        UnsettledFilings unsettled;
        std::string lead;
        const Landing landing = CancelPrescription(ien, unsettled, "the cancellation", nullptr, lead);
        EXPECT_FALSE(unsettled.Pending());
        EXPECT_EQ(lead, "");
        return landing;
    }
    // "WEX FILER" refuses every filing whose request names `text`.
    void RefuseFilingsNaming(const std::string &text) {
        varnix::Procedure real = env->Server().procedure("WEX FILER");
        env->Server().registerProcedure(
            "WEX FILER", [real, text](varnix::Session &s, const varnix::Request &r) {
                if (r.text.find(text) != std::string::npos)
                    return varnix::ErrorReply("The pharmacy refuses this change.");
                return real(s, r);
            });
    }
};

// ---- CancelPrescription -------------------------------------------------------

TEST_F(RefillTest, CancelPrescriptionLogsTheEntryThatCausedIt) {
    struct Case {
        int16_t action;
        std::string ien, comment;
    };
    const Case cases[] = {
        {4, "700", "Cancelled During Zorvane New RX Entry - Duplicate Drug"},
        {5, "701", "Cancelled During Zorvane Edit RX Entry - Duplicate Drug"},
    };
    const std::string duz = ServerDUZ();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ien);
        gnRXAction = c.action;
        gbRXListUnchanged = kTrue;
        EXPECT_EQ(Cancel(c.ien), Landing::Filed);
        EXPECT_FALSE(gbRXListUnchanged);
        EXPECT_EQ(RX({c.ien, "STA"}), "12");
        EXPECT_EQ(GetPiece(RX({c.ien, "2"}), "^", 15), "3060101");
        EXPECT_EQ(Log(c.ien), (std::vector<std::string>{"3060101^C^" + duz + "^O^" + c.comment}));
    }
    // The shared arrays are the caller's.
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(RefillTest, CancelPrescriptionOfNoPrescriptionOrRefusedSaysWhy) {
    gnRXAction = 4;
    gbRXListUnchanged = kTrue;
    Robot::Get().ExpectMsgBox("RX IEN 799 To Be Cancelled Is Not Valid!");
    EXPECT_EQ(Cancel("799"), Landing::NotFiled);
    EXPECT_FALSE(gbRXListUnchanged);
    EXPECT_EQ(RX({"799", "0"}), "");

    RefuseFilingsNaming("Cancelled During");
    gbRXListUnchanged = kTrue;
    Robot::Get().ExpectMsgBox("RX IEN 700 Could Not Be Cancelled:" + CRLF + CRLF +
                              "The pharmacy refuses this change.");
    EXPECT_EQ(Cancel("700"), Landing::NotFiled);
    EXPECT_FALSE(gbRXListUnchanged);
    EXPECT_EQ(RX({"700", "STA"}), "0");
    EXPECT_TRUE(Log("700").empty());
}

// ---- The window -------------------------------------------------------------------

const std::string kIbuprofen = "800001", kAmoxicillin = "800003", kWarfarin = "800006",
                  kMetformin = "800008", kOmeprazole = "800010";

// Patient 8 on a clock of 03/25/24 (unless a test moves it), the window
// opened by the chart's hidden buttons.
class RefillWindowTest : public RefillTest {
protected:
    void SetUp() override {
        RefillTest::SetUp();
        On(2024, 3, 25);
        gsPatientIEN = "8";
        gsPatientName = "REFILLING,ROSA";
        ChartOpeners().RefillRX = ShowRefillRX;
    }
    static void On(int y, int m, int d) { rt::SetFixedNow(*rt::MakeDateTime(y, m, d, 10, 0)); }

    // Opens the window in mode `action` from the chart and runs `inside`.
    void InRefill(int16_t action, const std::function<void(frmRefillRX &)> &inside,
                  const std::function<void()> &after = {}) {
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            gbPolvanRunning = polvan ? kTrue : kFalse;
            std::function<void()> open = [&] { c.Meds().cmdRefillRX_Click(); };
            if (action == 7) open = [&] { c.Meds().cmdCancelRX_Click(); };
            if (action == 8) open = [&] { c.Meds().cmdReinstate_Click(); };
            if (action != 6 && action != 7 && action != 8)
                open = [&] {
                    gnRXAction = action;
                    ShowRefillRX();
                };
            InWindow<frmRefillRX>("frmRefillRX", open, inside);
            if (after) after();
        });
    }
    // The RX numbers listed, in list order.
    static std::vector<std::string> Numbers(frmRefillRX &w) {
        std::vector<std::string> out;
        for (const std::string &row : Rows(w.lvMedications))
            out.push_back(GetPiece(row, "|", 1));
        return out;
    }
    // Selects the rows of these RX numbers, the first alone, the others added.
    static void Select(frmRefillRX &w, const std::vector<std::string> &numbers) {
        Robot &r = Robot::Get();
        bool first = true;
        for (const std::string &number : numbers)
            for (int i = 1; i <= w.lvMedications.ListItems().Count(); ++i)
                if (w.lvMedications.ListItems()(i).Text() == number) {
                    r.ChooseRow(w.lvMedications, i, first ? 0 : zor::vbCtrlMask);
                    first = false;
                }
    }
    static std::string Summary(const std::string &title, const std::vector<std::string> &numbers) {
        std::string text = title + CRLF;
        for (const std::string &n : numbers)
            text += CRLF + std::string(22, ' ') + n;
        return text;
    }
    // The n-th "WEX GENLIST" from now on is refused.
    void RefuseListRequest(int n) {
        varnix::Procedure real = env->Server().procedure("WEX GENLIST");
        auto count = std::make_shared<int>(0);
        env->Server().registerProcedure(
            "WEX GENLIST", [real, n, count](varnix::Session &s, const varnix::Request &r) {
                if (++*count == n) return varnix::ErrorReply("The list broke.");
                return real(s, r);
            });
    }
    std::string Node(const std::string &global, const std::vector<std::string> &subs) {
        return env->Server().globals().get(global, subs);
    }
    // Entries of an index, in order: her visits ("AC") or visit medications ("C").
    std::vector<std::string> Indexed(const std::string &global, const std::string &index) {
        std::vector<std::string> out;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order(global, {index, "8", ""}); !e.empty();
             e = g.order(global, {index, "8", e}))
            out.push_back(e);
        return out;
    }
    std::vector<std::string> Visits() { return Indexed("KEMRAVSIT", "AC"); }
    std::vector<std::string> Medications() { return Indexed("KEMRAVMED", "C"); }
    bool polvan = false;
};

TEST_F(RefillWindowTest, EachModeListsWhatItMayActOn) {
    struct Case {
        int16_t action;
        std::string caption, frame;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Refills left and a date to measure from: no ACTIVE without
        // refills, no NON-VERIFIED without, nothing expired or cancelled.
        {6, "Qorvel Zorvane - Refill RX(s)", " Choose RX(s) To Refill ",
         {kOmeprazole, kWarfarin, kAmoxicillin, kIbuprofen}},
        {7, "Qorvel Zorvane - Cancel RX(s)", " Choose RX(s) To Cancel ",
         {kOmeprazole, kWarfarin, "800004", kAmoxicillin, "800002", kIbuprofen}},
        // CODEINE is open in another prescription; ATORVASTATIN's supply is gone.
        {8, "Qorvel Zorvane - Reinstate RX(s)", " Choose RX(s) To Reinstate ", {kMetformin}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        InRefill(c.action, [&](frmRefillRX &w) {
            EXPECT_EQ(w.Caption(), c.caption);
            EXPECT_EQ(w.frRX.Caption(), c.frame);
            EXPECT_EQ(Numbers(w), c.rows);
            EXPECT_FALSE(w.cmdOK.Enabled());
            if (c.action == 6) {
                EXPECT_EQ(Captions(w.lvMedications),
                          (std::vector<std::string>{"RX#", "Drug", "SIG", "Status", "Qty", "Issued",
                                                    "Last Fill", "Rem", "IEN", "IDX"}));
                EXPECT_EQ(Rows(w.lvMedications)[2],
                          "800003|AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE|1 CAP PO "
                          "TID|NON-VERIFIED|30|01/01/24|02/01/24|1|802|3");
                // Never filled: measured from its issue date.
                EXPECT_EQ(Rows(w.lvMedications)[1],
                          "800006|WARFARIN 5MG TAB|1 TAB PO QD|ACTIVE|30|03/10/24||2|805|6");
            }
        });
    }
    // Another mode: the design's captions, an empty list, no message.
    InRefill(9, [&](frmRefillRX &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Refill RX");
        EXPECT_EQ(w.lvMedications.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdOK.Enabled());
    });
}

TEST_F(RefillWindowTest, ReinstateOffersTheSupplyThroughItsLastDay) {
    // Filled 03/01/24, 30 days and one refill: through 04/30/24.
    On(2024, 4, 30);
    InRefill(8, [&](frmRefillRX &w) { EXPECT_EQ(Numbers(w), std::vector<std::string>{kMetformin}); });
    On(2024, 5, 1);
    // Nothing to offer: said when the window first shows, which then closes.
    Robot::Get().ExpectMsgBox("No Medications to Select");
    InChart([&](frmChart &c) { c.Meds().cmdReinstate_Click(); });
    EXPECT_FALSE(Robot::Get().IsLoaded("frmRefillRX"));
    EXPECT_EQ(Robot::Get().MessageBoxes().back().Text, "No Medications to Select");
}

TEST_F(RefillWindowTest, SaveFollowsTheSelectionAndTheSortedRowsKeepTheirPrescriptions) {
    InRefill(
        7,
        [&](frmRefillRX &w) {
            Robot &r = Robot::Get();
            // Sorted by drug, the rows no longer stand by element.
            r.ClickColumn(w.lvMedications, 2);
            EXPECT_EQ(Numbers(w), (std::vector<std::string>{kAmoxicillin, "800002", kIbuprofen,
                                                            kOmeprazole, "800004", kWarfarin}));
            Select(w, {"800004"});
            EXPECT_TRUE(w.cmdOK.Enabled());
            w.lvMedications.ClearSelection();
            r.Click(w.lvMedications);
            EXPECT_FALSE(w.cmdOK.Enabled());
            Select(w, {"800004"});
            r.Type(w.lvMedications, "x");
            EXPECT_TRUE(w.cmdOK.Enabled());
            r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Canceled:", {"800004"}));
            r.Click(w.cmdOK);
            EXPECT_FALSE(w.IsLoaded());
        },
        [&] {
            // The chart read its medications again.
            EXPECT_TRUE(gbRXListUnchanged);
        });
    EXPECT_EQ(RX({"803", "STA"}), "12");
    EXPECT_EQ(GetPiece(RX({"803", "2"}), "^", 15), "3240325");
    EXPECT_EQ(Log("803"), (std::vector<std::string>{"3240325^C^" + ServerDUZ() +
                                                    "^O^Cancelled By Zorvane Cancel RX Option"}));
    EXPECT_EQ(gaRXStatus[4], "CANCELLED");
    EXPECT_EQ(gaRXStatus[1], "ACTIVE");
    // The profile says so too: the next load agrees.
    EXPECT_EQ(Node("PS", {"55", "8", "P", "4", "0"}), "803^6^CANCELLED");
}

// A refusal keeps the window: the message names what was cancelled and
// what was not, and Save again cancels only what is left.
TEST_F(RefillWindowTest, CancelGoesOnPastAPrescriptionNotFoundAndReportsARefusal) {
    InRefill(7, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kOmeprazole, kWarfarin, kAmoxicillin, kIbuprofen});
        env->Server().globals().kill("PSRX", {"809"});
        const varnix::Procedure real = env->Server().procedure("WEX FILER");
        RefuseFilingsNaming("805,+1");
        r.ExpectMsgBox("RX IEN 809 To Be Cancelled Is Not Valid!");
        r.ExpectMsgBox("The Following RX Numbers Could Not Be Canceled:" + CRLF + CRLF + "RX # " +
                       kWarfarin + ": The pharmacy refuses this change." + CRLF + CRLF + "Saved:" + CRLF +
                       "  the cancellation of RX #" + kAmoxicillin + CRLF + "  the cancellation of RX #" +
                       kIbuprofen + CRLF + "Not saved:" + CRLF + "  the cancellation of RX #" + kWarfarin +
                       CRLF + CRLF + "Save again to save what is not saved.");
        r.Click(w.cmdOK);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(RX({"805", "STA"}), "0");
        EXPECT_EQ(RX({"802", "STA"}), "12");
        // The refusal lifted: only WARFARIN is filed now.
        env->Server().registerProcedure("WEX FILER", real);
        r.ExpectMsgBox("RX IEN 809 To Be Cancelled Is Not Valid!");
        r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Canceled:",
                               {kWarfarin, kAmoxicillin, kIbuprofen}));
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(RX({"805", "STA"}), "12");
    EXPECT_EQ(Log("805").size(), 1u);
    EXPECT_EQ(Log("802").size(), 1u) << "not cancelled twice";
    EXPECT_EQ(gaRXStatus[6], "CANCELLED");
    EXPECT_EQ(RX({"802", "STA"}), "12");
    EXPECT_EQ(RX({"800", "STA"}), "12");
    EXPECT_EQ(gaRXStatus[3], "CANCELLED");
}

TEST_F(RefillWindowTest, ARecordThatDoesNotOpenStopsTheWalk) {
    InRefill(7, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kWarfarin, kAmoxicillin, kIbuprofen});
        gbRXListUnchanged = kTrue;
        RefuseListRequest(2);
        r.ExpectMsgBox("Unable To Open PRESCRIPTION File For Cancellation!");
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(gbRXListUnchanged);
    });
    EXPECT_EQ(RX({"805", "STA"}), "12");
    EXPECT_EQ(RX({"802", "STA"}), "1");
    EXPECT_EQ(RX({"800", "STA"}), "0");
}

TEST_F(RefillWindowTest, ReinstateFilesCodeOneRemovesTheCancelDateAndAddsOneLogEntry) {
    InRefill(8, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kMetformin});
        r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Reinstated:", {kMetformin}));
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(RX({"807", "STA"}), "1");
    EXPECT_EQ(GetPiece(RX({"807", "2"}), "^", 15), "");
    EXPECT_EQ(Log("807"),
              (std::vector<std::string>{
                  "3240310^C^20^O^Cancelled By Zorvane Cancel RX Option",
                  "3240325^R^" + ServerDUZ() + "^O^Reinstated By Zorvane Reinstate RX Option"}));
    EXPECT_EQ(gaRXStatus[8], "NON-VERIFIED");
    EXPECT_EQ(Node("PS", {"55", "8", "P", "8", "0"}), "807^10^NON-VERIFIED");
}

TEST_F(RefillWindowTest, AnEarlyRefillIsAskedAboutWithTheDaysSinceTheLastFill) {
    struct Case {
        int month, day;
        std::string days; // "" when not asked
    };
    // IBUPROFEN was filled 03/01/24 for 30 days.
    const Case cases[] = {{2, 25, "-5"}, {3, 25, "24"}, {3, 31, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        On(2024, c.month, c.day);
        InRefill(6, [&](frmRefillRX &w) {
            Robot &r = Robot::Get();
            Select(w, {kIbuprofen});
            if (!c.days.empty()) {
                r.ExpectMsgBox("Refill Requested Less Than 30 Days After Last Fill Date!" + CRLF +
                                   CRLF + "RX #: 800001" + CRLF + "Drug: IBUPROFEN 400MG TAB" +
                                   CRLF + "Qty: 30" + CRLF + "Issued: 02/15/24" + CRLF +
                                   "Filled: 03/01/24" + CRLF + "Days Since LastFill: " + c.days +
                                   CRLF + CRLF + std::string(26, ' ') + "CONTINUE?",
                               zor::vbNo);
                gbRXListUnchanged = kTrue;
                r.Click(w.cmdOK);
                // Declined: nothing filed, the window stays.
                EXPECT_TRUE(w.IsLoaded());
                EXPECT_FALSE(gbRXListUnchanged);
                return;
            }
            r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Refilled:", {kIbuprofen}));
            r.Click(w.cmdOK);
            EXPECT_FALSE(w.IsLoaded());
        });
    }
    EXPECT_EQ(RX({"800", "1", "0"}), "^52.1^1^1");
    EXPECT_EQ(GetPiece(RX({"800", "1", "1", "0"}), "^", 1), "3240331");
}

TEST_F(RefillWindowTest, ARefillFilesItsEntryOnTheVisitAtNoonAndSkipsADeclinedRow) {
    polvan = true;
    gsOutpatientSiteIEN.clear();
    InRefill(6, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kWarfarin, kIbuprofen});
        r.ExpectMsgBox("RX #: 800006", zor::vbNo);
        r.ExpectMsgBox("RX #: 800001", zor::vbYes);
        r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Refilled:", {kIbuprofen}));
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    const std::string duz = ServerDUZ();
    const std::string refill = RX({"800", "1", "1", "0"});
    // Date, remarks, clerk, login, division, days, expiration, provider, dispensed.
    EXPECT_EQ(GetPiece(refill, "^", 1), "3240325");
    EXPECT_EQ(GetPiece(refill, "^", 3), "TAKE WITH FOOD");
    EXPECT_EQ(GetPiece(refill, "^", 4), "30");
    EXPECT_EQ(GetPiece(refill, "^", 5), duz);
    EXPECT_EQ(GetPiece(refill, "^", 6), "3240325");
    EXPECT_EQ(GetPiece(refill, "^", 9), gsOutpatientSiteIEN);
    EXPECT_EQ(GetPiece(refill, "^", 10), "30");
    EXPECT_EQ(GetPiece(refill, "^", 15), "3250215");
    EXPECT_EQ(GetPiece(refill, "^", 17), "20");
    EXPECT_EQ(GetPiece(refill, "^", 19), "3240325");
    EXPECT_EQ(RX({"800", "STA"}), "1");
    // The visit medication, on the visit at noon; no visit added.
    const std::string link = GetPiece(RX({"800", "1", "1", "9999999"}), "^", 11);
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(Node("KEMRAVMED", {link, "0"}), "2^8^800^^1 TAB PO Q6H PRN^30^30");
    EXPECT_EQ(Node("KEMRAVMED", {link, "12"}), "^20^^^^^^^^^3240325");
    EXPECT_EQ(Visits(), (std::vector<std::string>{"800", "801"}));
    EXPECT_EQ(Medications(), std::vector<std::string>{link});
    EXPECT_EQ(RX({"805", "1", "0"}), "");
    EXPECT_EQ(gaRXLastFill[1], "03/25/24");
    EXPECT_EQ(gaRXRefillsLeft[1], "2");
}

TEST_F(RefillWindowTest, AVisitAtAnotherTimeIsNotThePharmacysAndPolvanOffTouchesNeither) {
    env->Server().globals().kill("KEMRAVSIT", {"800"});
    env->Server().globals().kill("KEMRAVSIT", {"AC", "8", "800"});
    polvan = true;
    auto refill = [&](const std::string &number) {
        InRefill(6, [&](frmRefillRX &w) {
            Select(w, {number});
            Robot::Get().ExpectMsgBox(Summary("The Following RX Numbers Have Been Refilled:", {number}));
            Robot::Get().Click(w.cmdOK);
        });
    };
    refill(kAmoxicillin);
    const std::vector<std::string> visits = Visits();
    ASSERT_EQ(visits.size(), 2u);
    const std::string visit = visits.back();
    const std::string duz = ServerDUZ();
    const std::string made = Node("KEMRAVSIT", {visit, "0"});
    struct Piece {
        int n;
        std::string value;
    };
    // At noon, created today for her at the user's division, by the user.
    for (const Piece &p : {Piece{1, "3240325.12"}, Piece{2, "3240325"}, Piece{5, "8"},
                           Piece{7, "A"}, Piece{13, "3240325"}, Piece{23, duz}, Piece{27, duz}})
        EXPECT_EQ(GetPiece(made, "^", p.n), p.value) << p.n;
    EXPECT_FALSE(GetPiece(made, "^", 6).empty());
    const std::string link = GetPiece(RX({"802", "1", "2", "9999999"}), "^", 11);
    EXPECT_EQ(GetPiece(Node("KEMRAVMED", {link, "0"}), "^", 3), visit);

    polvan = false;
    const std::vector<std::string> medications = Medications();
    // Never filled, issued 15 days ago: the early refill is confirmed.
    Robot::Get().ExpectMsgBox("Days Since LastFill: 15", zor::vbYes);
    refill(kWarfarin);
    EXPECT_EQ(Medications(), medications);
    EXPECT_EQ(Visits(), visits);
    EXPECT_EQ(RX({"805", "1", "1", "9999999"}), "");
}

TEST_F(RefillWindowTest, ARefusedRefillIsReportedAndLeavesNoVisitMedicationOrVisit) {
    env->Server().globals().kill("KEMRAVSIT", {"800"});
    env->Server().globals().kill("KEMRAVSIT", {"AC", "8", "800"});
    polvan = true;
    InRefill(6, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kOmeprazole});
        gbRXListUnchanged = kTrue;
        r.ExpectMsgBox("The Following RX Numbers Could Not Be Refilled:" + CRLF + CRLF + "RX # " +
                       kOmeprazole + ": ");
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(gbRXListUnchanged);
    });
    EXPECT_EQ(Visits(), std::vector<std::string>{"801"});
    EXPECT_TRUE(Medications().empty());
    EXPECT_EQ(RX({"809", "1", "0"}), "");
    EXPECT_EQ(RX({"809", "STA"}), "0");
}

// A visit medication that cannot be made leaves the refill filed without
// it: the window says what was saved and what was not, the visit made for
// it goes again (or the user is told it could not), and Save again makes
// the visit medication and links the refill to it, refilling nothing twice.
TEST_F(RefillWindowTest, AVisitMedicationNotMadeIsNamedAndMadeOnSaveAgain) {
    env->Server().globals().kill("KEMRAVSIT", {"800"});
    env->Server().globals().kill("KEMRAVSIT", {"AC", "8", "800"});
    polvan = true;
    const varnix::Procedure real = env->Server().procedure("WEX FILER");
    // Every visit medication is refused; with `keepVisits` the visits'
    // removal too.
    auto refuse = [&](bool keepVisits) {
        env->Server().registerProcedure(
            "WEX FILER", [real, keepVisits](varnix::Session &s, const varnix::Request &r) {
                if (r.text.rfind("WEX FILER^V MEDICATION^", 0) == 0)
                    return varnix::ErrorReply("No visit medications today.");
                if (keepVisits && r.text.rfind("WEX FILER^VISIT^", 0) == 0 &&
                    r.text.find("^D^") != std::string::npos)
                    return varnix::ErrorReply("Visits stay.");
                return real(s, r);
            });
    };
    const std::string unfinished = "The Visit Medication Could Not Be Added: No visit medications today.";
    const std::vector<std::string> visits = Visits();
    refuse(false);
    InRefill(6, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kAmoxicillin});
        r.ExpectMsgBox(unfinished + CRLF + CRLF + "Saved:" + CRLF + "  the refill of RX #" + kAmoxicillin + CRLF +
                       "Not saved:" + CRLF + "  the visit medication of RX #" + kAmoxicillin + CRLF + CRLF +
                       "Save again to save what is not saved.");
        r.Click(w.cmdOK);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(Visits(), visits) << "the visit made for it is gone";
        EXPECT_TRUE(Medications().empty());
        EXPECT_EQ(GetPiece(RX({"802", "1", "2", "0"}), "^", 1), "3240325") << "refilled";
        EXPECT_EQ(RX({"802", "1", "2", "9999999"}), "") << "without a link";
        // Save again: the visit medication, linked to the refill filed.
        env->Server().registerProcedure("WEX FILER", real);
        r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Refilled:", {kAmoxicillin}));
        r.Click(w.cmdOK);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(RX({"802", "1", "3", "0"}), "") << "refilled once";
    const std::string link = GetPiece(RX({"802", "1", "2", "9999999"}), "^", 11);
    EXPECT_EQ(Medications(), std::vector<std::string>{link});
    EXPECT_EQ(Visits().size(), visits.size() + 1) << "one visit of the day";
    EXPECT_EQ(gaRXRefillsLeft[3], "0");

    // Without the visit of the day, whose removal is refused too.
    env->Server().globals().kill("KEMRAVSIT", {Visits().back()});
    env->Server().globals().kill("KEMRAVSIT", {"AC", "8", Visits().back()});
    refuse(true);
    InRefill(6, [&](frmRefillRX &w) {
        Robot &r = Robot::Get();
        Select(w, {kWarfarin});
        r.ExpectMsgBox("Days Since LastFill: 15", zor::vbYes);
        r.ExpectMsgBox("RX #" + kWarfarin +
                       " Has No Visit Medication, And The Visit Made For It "
                       "Could Not Be Removed:" +
                       CRLF + CRLF + "VISIT ");
        r.ExpectMsgBox(unfinished);
        r.Click(w.cmdOK);
        EXPECT_TRUE(w.IsLoaded());
    });
    EXPECT_EQ(Visits().size(), visits.size() + 1) << "kept, and the user told";
    EXPECT_EQ(GetPiece(RX({"805", "1", "1", "0"}), "^", 1), "3240325") << "refilled";
}

// ---- Cut connections -----------------------------------------------------------

// The window's saves with the connection cut at each of their requests,
// before the server runs it and after (its reply lost). The chart stays
// open; each case starts from the same store and opens the window afresh.
class RefillSweep : public RefillWindowTest {
protected:
    // The prescription's refill entries dated today.
    int Refills(const std::string &ien, const std::string &today) {
        int n = 0;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("PSRX", {ien, "1", ""}); !e.empty(); e = g.order("PSRX", {ien, "1", e}))
            if (e != "0" && GetPiece(g.get("PSRX", {ien, "1", e, "0"}), "^", 1) == today) ++n;
        return n;
    }
    // Her visit medications of the prescription's drug ordered today: each
    // one counts, linked from a refill or not.
    int VisitMedications(const std::string &ien, const std::string &today) {
        varnix::Globals &g = env->Server().globals();
        const std::string drug = GetPiece(g.get("PSRX", {ien, "0"}), "^", 6);
        int n = 0;
        for (const std::string &m : Medications())
            if (GetPiece(g.get("KEMRAVMED", {m, "0"}), "^", 1) == drug &&
                GetPiece(g.get("KEMRAVMED", {m, "12"}), "^", 11) == today)
                ++n;
        return n;
    }
    // 1 when the status is `code` with one log entry of `reason` today, 0
    // when neither, 2 for two entries, -1 when they disagree.
    int StatusChanges(const std::string &ien, const std::string &code, const std::string &reason,
                      const std::string &today) {
        int logged = 0;
        for (const std::string &entry : Log(ien))
            if (GetPiece(entry, "^", 1) == today && GetPiece(entry, "^", 2) == reason) ++logged;
        const bool changed = RX({ien, "STA"}) == code;
        if (changed != (logged > 0)) return -1;
        return logged;
    }
    // Each case: the store put back, the window opened in `action` with
    // `numbers` selected, then the sweep's Save.
    void Sweep(sweep_env::SaveSweep &sweep, int16_t action, const std::vector<std::string> &numbers,
               const std::function<std::map<std::string, int>()> &filed,
               const std::function<void()> &startCase = {},
               const std::function<void(frmRefillRX &)> &beforeSave = {}) {
        const std::string store = env->Server().globals().snapshot();
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            gbPolvanRunning = polvan ? kTrue : kFalse;
            sweep.Run([&](sweep_env::SaveSweep &s) {
                sweep_env::Rewind(env->Server().globals(), store);
                SignedOnForTheCase();
                if (startCase) startCase();
                Robot::Get().OnModal("frmRefillRX", [&](zor::Form &form) {
                    auto &w = dynamic_cast<frmRefillRX &>(form);
                    Select(w, numbers);
                    if (beforeSave) beforeSave(w);
                    s.AtSave(
                        env->Server(), [&] { Robot::Get().Click(w.cmdOK); },
                        [&] { return w.IsLoaded(); }, filed,
                        sweep_env::Look{
                            .none = "the chart's Refill RX, Cancel RX and Reinstate RX buttons, "
                                    "the only ways to the window, are hidden"});
                    if (w.IsLoaded()) w.Unload();
                });
                if (action == 6) c.Meds().cmdRefillRX_Click();
                if (action == 7) c.Meds().cmdCancelRX_Click();
                if (action == 8) c.Meds().cmdReinstate_Click();
            });
        });
        EXPECT_GT(sweep.Cases(), 0);
    }
};

// Two refills with their visit medications on the visit of the day, which
// the first makes and the second finds. A refill filed without its link
// is linked by a later edit, which leaves the same value when sent twice:
// the stand-in's links carried out are counted.
TEST_F(RefillSweep, RefillsWithTheirVisitMedications) {
    On(2024, 4, 15);
    polvan = true;
    const std::string today = "3240415";
    std::map<std::string, std::atomic<int>> links;
    links["800"] = 0;
    links["802"] = 0;
    const varnix::Procedure filer = env->Server().procedure("WEX FILER");
    env->Server().registerProcedure("WEX FILER", [&](varnix::Session &session, const varnix::Request &q) {
        const std::string reply = filer(session, q);
        // A link: the refill entry's link field set on an entry that stands.
        if (q.piece(2) == "PRESCRIPTION" && q.text.find("9999999.11") != std::string::npos &&
            q.text.find('+') == std::string::npos && reply.rfind("-1", 0) != 0)
            for (auto &[ien, n] : links)
                if (q.text.find('\x19' + ien + ",") != std::string::npos) ++n;
        return reply;
    });
    sweep_env::SaveSweep sweep({"the refill of RX #" + kIbuprofen, "the visit medication of RX #" + kIbuprofen,
                                "the refill of RX #" + kAmoxicillin, "the visit medication of RX #" + kAmoxicillin});
    Sweep(
        sweep, 6, {kIbuprofen, kAmoxicillin},
        [&] {
            int visits = 0;
            for (const std::string &v : Visits())
                if (GetPiece(Node("KEMRAVSIT", {v, "0"}), "^", 1) == today + ".12") ++visits;
            return std::map<std::string, int>{
                {"the refill of RX #" + kIbuprofen, Refills("800", today)},
                {"the visit medication of RX #" + kIbuprofen, VisitMedications("800", today)},
                {"the link of the refill of RX #" + kIbuprofen, links["800"]},
                {"the refill of RX #" + kAmoxicillin, Refills("802", today)},
                {"the visit medication of RX #" + kAmoxicillin, VisitMedications("802", today)},
                {"the link of the refill of RX #" + kAmoxicillin, links["802"]},
                {"the visit of the day", visits}};
        },
        [&] {
            for (auto &[ien, n] : links)
                n = 0;
        });
    env->Server().registerProcedure("WEX FILER", filer);
}

// A refill filed while its visit medication was refused: Save again makes
// the visit of the day and the visit medication, then links the refill to
// it by an edit, which is counted as the stand-in carried it out.
TEST_F(RefillSweep, AVisitMedicationMadeAndLinkedOnSaveAgain) {
    On(2024, 4, 15);
    polvan = true;
    const std::string today = "3240415";
    const std::string part = "the visit medication of RX #" + kAmoxicillin;
    std::atomic<bool> refuse{false};
    std::atomic<int> links{0};
    const varnix::Procedure filer = env->Server().procedure("WEX FILER");
    env->Server().registerProcedure("WEX FILER", [&](varnix::Session &session, const varnix::Request &q) {
        if (refuse && q.piece(2) == "V MEDICATION") return varnix::ErrorReply("No visit medications today.");
        const std::string reply = filer(session, q);
        if (q.piece(2) == "PRESCRIPTION" && q.text.find("9999999.11") != std::string::npos &&
            q.text.find('+') == std::string::npos && reply.rfind("-1", 0) != 0)
            ++links;
        return reply;
    });
    // 1 when her visit medication of today stands and the refill of today
    // points to it, -1 when it stands without the link.
    auto medication = [&] {
        const int made = VisitMedications("802", today);
        if (made != 1) return made;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("PSRX", {"802", "1", ""}); !e.empty(); e = g.order("PSRX", {"802", "1", e}))
            if (e != "0" && GetPiece(g.get("PSRX", {"802", "1", e, "0"}), "^", 1) == today &&
                !GetPiece(g.get("PSRX", {"802", "1", e, "9999999"}), "^", 11).empty())
                return 1;
        return -1;
    };
    sweep_env::SaveSweep sweep({part});
    Sweep(
        sweep, 6, {kAmoxicillin},
        [&] {
            return std::map<std::string, int>{{part, medication()},
                                              {"the refill of RX #" + kAmoxicillin, Refills("802", today)},
                                              {"the link of the refill of RX #" + kAmoxicillin, links}};
        },
        [&] { links = 0; },
        [&](frmRefillRX &w) {
            Robot &r = Robot::Get();
            refuse = true;
            r.ExpectMsgBox("The Visit Medication Could Not Be Added: No visit medications today.");
            r.Click(w.cmdOK);
            refuse = false;
            ASSERT_EQ(Refills("802", today), 1);
        });
    env->Server().registerProcedure("WEX FILER", filer);
}

TEST_F(RefillSweep, TwoCancellations) {
    const std::string today = "3240325";
    sweep_env::SaveSweep sweep({"the cancellation of RX #" + kAmoxicillin, "the cancellation of RX #" + kIbuprofen});
    Sweep(sweep, 7, {kAmoxicillin, kIbuprofen}, [&] {
        return std::map<std::string, int>{
            {"the cancellation of RX #" + kAmoxicillin, StatusChanges("802", "12", "C", today)},
            {"the cancellation of RX #" + kIbuprofen, StatusChanges("800", "12", "C", today)}};
    });
}

TEST_F(RefillSweep, AReinstatement) {
    const std::string today = "3240325";
    sweep_env::SaveSweep sweep({"the reinstatement of RX #" + kMetformin});
    Sweep(sweep, 8, {kMetformin}, [&] {
        return std::map<std::string, int>{
            {"the reinstatement of RX #" + kMetformin, StatusChanges("807", "1", "R", today)}};
    });
}

// A refill's reply lost while the server cannot be reached: the message
// says it may have been saved, and the next Save, once the server can be
// reached, connects again by itself, finds it and files nothing twice.
TEST_F(RefillSweep, ARefillThatMayHaveBeenSavedIsLookedForFirst) {
    On(2024, 4, 15);
    polvan = true;
    const std::string today = "3240415";
    const std::string store = env->Server().globals().snapshot();
    Robot &r = Robot::Get();
    InChart([&](frmChart &c) {
        ReadPharmacySiteParameters(false);
        gbPolvanRunning = kTrue;
        // Which request of the save files the refill.
        int n = 0;
        r.OnModal("frmRefillRX", [&](zor::Form &form) {
            auto &w = dynamic_cast<frmRefillRX &>(form);
            Select(w, {kAmoxicillin});
            r.ExpectMsgBox("Have Been Refilled");
            n = sweep_env::RequestNumberOf(
                env->Server(), "WEX FILER", "WEX FILER^PRESCRIPTION^",
                {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"}, [&] { r.Click(w.cmdOK); });
        });
        c.Meds().cmdRefillRX_Click();
        ASSERT_GT(n, 0);
        sweep_env::Rewind(env->Server().globals(), store);
        r.OnModal("frmRefillRX", [&](zor::Form &form) {
            auto &w = dynamic_cast<frmRefillRX &>(form);
            Select(w, {kAmoxicillin});
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            sweep_env::CutForGood(env->Server(), n);
            r.Click(w.cmdOK);
            env->Server().setRefuseCallback(false);
            zorvane::testenv::SetCallbackWait(30000);
            ASSERT_TRUE(w.IsLoaded());
            const std::string text = r.MessageBoxes().back().Text;
            EXPECT_NE(text.find("May have been saved:\r\n  the refill of RX #" + kAmoxicillin), std::string::npos)
                << text;
            EXPECT_EQ(Refills("802", today), 1) << "it was filed";
            r.ExpectMsgBox(Summary("The Following RX Numbers Have Been Refilled:", {kAmoxicillin}));
            r.OnAnyMsgBox(nullptr);
            r.Click(w.cmdOK);
            EXPECT_FALSE(w.IsLoaded());
        });
        c.Meds().cmdRefillRX_Click();
    });
    EXPECT_EQ(Refills("802", today), 1);
    EXPECT_EQ(VisitMedications("802", today), 1);
    const std::string link = GetPiece(RX({"802", "1", "2", "9999999"}), "^", 11);
    EXPECT_EQ(GetPiece(Node("KEMRAVMED", {link, "0"}), "^", 1), "1") << "linked";
}

} // namespace pharmacy_refill_test_cases
