// Prescription numbers and SIG expansion: the entry window's requests and
// the SIG chooser, against the stand-in's procedures and the pharmacy
// fixture's SIG codes.
#include "pharmacy_env.h"

#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmOrdSIG.h"
#include "zorvane/pharmacy/rxentry.h"
#include "zorvane/pharmacy/rxrequests.h"
#include "zorvane/common/callserver.h"

#include <optional>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_sig_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

const std::string RS = "\x1e";

class SigTest : public PharmacyTest {
protected:
    void SetUp() override {
        PharmacyTest::SetUp();
        rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
        ChartOpeners().AddRx = ShowAddRx;
        OrdSIGOpener() = ShowOrdSIG;
        ClearPrescriptionEntry();
        gsChosenDrug.clear();
        gsSIG.clear();
        gsDefaultSIG.clear();
    }

    // The stand-in's procedure replaced by one that records each request
    // and answers `reply` (the real one when it is unset).
    void Answer(const std::string &name, std::optional<std::string> reply) {
        env->Server().registerProcedure(
            name, [this, reply](varnix::Session &, const varnix::Request &r) {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(r.text);
                return reply ? *reply : std::string();
            });
    }

    void InEntry(const std::function<void(frmAddRx &)> &inside) {
        InChart([&](frmChart &c) {
            ReadPharmacySiteParameters(false);
            InWindow<frmAddRx>("frmAddRx", [&] { c.Meds().cmdNewRX_Click(); }, inside);
        });
    }

    void PickNext(const std::string &name) {
        Robot &r = Robot::Get();
        r.OnModal("frmChoose", [&r, name](zor::Form &f) {
            if (name.empty()) {
                r.Click(f, "cmdExit");
                return;
            }
            r.Retype(f, "txtEntry", name);
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return;
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), name);
            r.Click(f, "cmdOK");
        });
    }

    // A whole entry of `drug`, ready for Save.
    void Fill(frmAddRx &w, const std::string &drug) {
        Robot &r = Robot::Get();
        PickNext(drug);
        r.Click(w.cmdDrug);
        r.Type(w.txtQty, "30");
        r.Focus(w.txtDaysSupply);
        PickNext("GENERAL MEDICINE");
        r.Click(w.cmdClinic);
    }

    static std::vector<std::string> Texts(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }

    std::vector<std::string> requests;
};

TEST(StatusReply, RecordsAndNumbers) {
    struct Case {
        const char *reply;
        const char *status;
        const char *number; // record 2 as a number
        bool holdsNumber;
    };
    const Case cases[] = {
        {"1\x1e" "000123\x1e\x04", "1", "123", true},
        {"-1\x1e" "No number left\x1e\x04", "-1", "0", false},
        {"0\x1e\x04", "0", "0", false},
        {"", "0", "0", false},
        {"1\x1e\x04" "77", "1", "0", false}, // a number after the end byte is not read
        {"1\x1e 42abc", "1", "42", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.reply);
        const StatusReply r = ReadStatusReply(k.reply);
        EXPECT_EQ(r.empty, std::string(k.reply).empty());
        EXPECT_EQ(r.Status(), k.status);
        EXPECT_EQ(r.Number(2), k.number);
        EXPECT_EQ(r.HoldsNumber(2), k.holdsNumber);
    }
}

TEST_F(SigTest, SaveTakesTheNextNumberOfItsRange) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        // Each request refused, so that Save stays for the next number.
        Answer("ZOR RX FILE DATA", "-1" + RS + "NOT FILED" + RS);
        Fill(w, "IBUPROFEN 400MG TAB");
        r.Type(w.txtSIG, "1 tab po qd");
        r.Focus(w.txtQty);
        EXPECT_EQ(w.txtExpandSig.Text(), "1 TABLET BY MOUTH EVERY DAY");
        EXPECT_EQ(w.txtDaysSupply.Text(), "30") << "30 at one a day";
        // Each Save goes on to the duplicate check: the patient's own
        // IBUPROFEN is kept.
        for (const char *number : {"100000", "100001"}) {
            r.ExpectMsgBox("DUPLICATE DRUG!", zor::vbNo);
            r.ExpectMsgBox("Entered RX Will Not Be Filed!");
            r.Click(w.cmdSave);
            EXPECT_EQ(gsRXEntryNumber, number) << "a number is given once";
        }
        // A controlled drug draws from its own range.
        Fill(w, "CODEINE 30MG TAB");
        EXPECT_EQ(gsControlledDrug, "1");
        r.ExpectMsgBox("No Drug Interactions Found");
        r.Click(w.cmdSave);
        EXPECT_EQ(gsRXEntryNumber, "900000");
    });
}

TEST_F(SigTest, NumberFailuresAtSave) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        Fill(w, "PHENOBARBITAL 30MG TAB");
        // The request as sent, and the replies without a number.
        struct Case {
            std::optional<std::string> reply;
            const char *message; // before "No RX Number Chosen!", if any
        };
        const Case cases[] = {
            {"0" + RS + "123" + RS, nullptr},
            {"1" + RS + "ABC" + RS, nullptr},
            {"-1" + RS + "No prescription number is left." + RS, "No prescription number is left."},
            {std::string(), "No Prescription Number Returned!"},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.reply ? *k.reply : "none");
            Fill(w, "PHENOBARBITAL 30MG TAB");
            Answer("ZOR GET RX NEXT NUMBER", k.reply);
            if (k.message) r.ExpectMsgBox(k.message);
            r.ExpectMsgBox("No RX Number Chosen!");
            PickNext(""); // the drug choice follows, cancelled
            r.Click(w.cmdSave);
            r.CheckAllUsed();
            EXPECT_EQ(gsRXEntryNumber, "");
            EXPECT_EQ(w.lblDrug.Caption(), "");
        }
        EXPECT_EQ(requests.back(), "ZOR GET RX NEXT NUMBER^0");
        // A number already on file.
        Fill(w, "PHENOBARBITAL 30MG TAB");
        Answer("ZOR GET RX NEXT NUMBER", "1" + RS + "0200001" + RS);
        r.ExpectMsgBox("RX Number 200001 Already Exists!");
        r.Click(w.cmdSave);
        EXPECT_EQ(w.txtRXNo.Text(), "");
        EXPECT_EQ(w.lblDrug.Caption(), "PHENOBARBITAL 30MG TAB") << "nothing else changes";
    });
}

TEST_F(SigTest, TheStandInRefusesWhatItCannotNumberOrExpand) {
    // Straight to the stand-in: the requests the window never sends.
    InEntry([&](frmAddRx &) {
        struct Case {
            const char *request;
            const char *reply;
        };
        env->Server().globals().set("ZORRXN", {"1", "1"}, "900000^900001^900001");
        const Case cases[] = {
            {"ZOR GET RX NEXT NUMBER^", "1\x1e" "100000\x1e"},
            {"ZOR GET RX NEXT NUMBER^1", "-1\x1eNo prescription number is left in the "
                                         "controlled-drug range of this division.\x1e"},
            {"ZOR GET RX NEXT NUMBER^1^2", "-1\x1e" "A parameter of ZOR GET RX NEXT NUMBER "
                                           "holds a \"^\".\x1e"},
            {"ZOR RX EXPAND SIG^1 TAB PO BID^60", "1\x1e" "1 TABLET BY MOUTH TWICE A DAY\x1e"
                                                  "30\x1e"},
            {"ZOR RX EXPAND SIG^2.TAB Q6H^40", "1\x1eTAKE TWO TABLETS EVERY 6 HOURS\x1e" "5\x1e"},
            {"ZOR RX EXPAND SIG^1 TAB PO^", "1\x1e" "1 TABLET BY MOUTH\x1e"},
            {"ZOR RX EXPAND SIG^1 TAB XYZ^", "-1\x1eThe SIG code XYZ is unknown.\x1e"},
            {"ZOR RX EXPAND SIG^1 TAB PO QD^1.5", "-1\x1eThe quantity 1.5 is not a whole "
                                                  "number.\x1e"},
            {"ZOR RX EXPAND SIG^1 TAB~PO^", "-1\x1e" "A parameter of ZOR RX EXPAND SIG holds a "
                                            "\"~\" or a control character.\x1e"},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.request);
            std::string reply;
            if (auto server = goServer.Get()) server->Execute(k.request, reply);
            EXPECT_EQ(StripEndByte(reply), k.reply);
        }
    });
}

TEST_F(SigTest, ExpansionInTheEntryWindow) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        // A drug's default SIG is expanded as it is chosen.
        PickNext("PHENOBARBITAL 30MG TAB");
        r.Click(w.cmdDrug);
        EXPECT_EQ(w.txtExpandSig.Text(), "1 TABLET BY MOUTH AT BEDTIME");
        EXPECT_EQ(gsExpandedSIG, "1 TABLET BY MOUTH AT BEDTIME");
        EXPECT_EQ(w.txtDaysSupply.Text(), "") << "no quantity: no days supply";
        // The quantity goes with the SIG.
        r.Type(w.txtQty, "14");
        r.Focus(w.txtRemarks);
        EXPECT_EQ(w.txtDaysSupply.Text(), "14");
        // A refusal puts the drug's SIG back; the expansion stays.
        r.Retype(w.txtSIG, "1 TAB XYZ");
        r.ExpectMsgBox("The SIG code XYZ is unknown.");
        r.Focus(w.txtRemarks);
        EXPECT_EQ(w.txtSIG.Text(), "1 TAB PO QHS");
        EXPECT_EQ(w.txtExpandSig.Text(), "1 TABLET BY MOUTH AT BEDTIME");
        // A pasted separator is never sent.
        r.Retype(w.txtSIG, "");
        const int sent = env->Server().requestCount("ZOR RX EXPAND SIG");
        testenv::Paste(w.txtSIG, "1 TAB^PO");
        r.ExpectMsgBox("The SIG Holds A Character That Cannot Be Sent");
        r.Focus(w.txtRemarks);
        r.CheckAllUsed();
        EXPECT_EQ(env->Server().requestCount("ZOR RX EXPAND SIG"), sent);
        // Without a reply (the box's focus tries the pasted SIG once more).
        r.ExpectMsgBox("The SIG Holds A Character That Cannot Be Sent");
        r.Retype(w.txtSIG, "1 TAB PO QD");
        Answer("ZOR RX EXPAND SIG", std::string());
        r.ExpectMsgBox("No Expanded SIG Returned!");
        r.Focus(w.txtRemarks);
        EXPECT_EQ(requests.back(), "ZOR RX EXPAND SIG^1 TAB PO QD^14");
    });
}

TEST_F(SigTest, TheSigChooser) {
    InEntry([&](frmAddRx &w) {
        Robot &r = Robot::Get();
        PickNext("DIAZEPAM 5MG TAB");
        r.ExpectMsgBox("PLEASE NOTE");
        r.Click(w.cmdDrug);
        r.Type(w.txtQty, "20");
        r.Focus(w.txtRemarks);
        r.Retype(w.txtSIG, "");
        bool shown = false;
        r.OnModal("frmOrdSIG", [&](zor::Form &f) {
            shown = true;
            auto &s = dynamic_cast<frmOrdSIG &>(f);
            EXPECT_EQ(Texts(s.lvSIG).size(), 13u);
            EXPECT_EQ(s.lvSIG.ListItems()(1).SubItem(1), "TAKE ONE CAPSULE") << "B order";
            // The default SIG is filled in on focus and expanded.
            r.Focus(s.txtSIG);
            EXPECT_EQ(s.txtSIG.Text(), "1 TAB PO BID");
            EXPECT_EQ(s.txtExpandSIG.Text(), "1 TABLET BY MOUTH TWICE A DAY");
            EXPECT_EQ(gsRXEntryDaysSupply, "10");
            // A double click acts only after a press on a row: one below
            // the rows does nothing.
            r.ChooseRow(s.lvSIG, "TAB");
            const int rows = s.lvSIG.ListItems().Count();
            r.DblClickAt(s.lvSIG, 300, float(s.lvSIG.RowTop(rows) + 2 * s.lvSIG.RowHeight()));
            EXPECT_TRUE(Texts(s.lvChosenSIG).empty());
            auto select = [&](zor::ListView &list, const std::string &code) { r.ChooseRow(list, code); };
            auto pick = [&](const std::string &code) {
                select(s.lvSIG, code);
                r.PressKey(s.lvSIG, 13);
            };
            // A row dragged from one list and let go over a list.
            auto drag = [&](zor::ListView &from, const std::string &code, zor::ListView &to) {
                r.DragRow(from, from.FindExactText(code) + 1, to);
            };
            using Codes = std::vector<std::string>;
            pick("TAB");
            pick("QD");
            r.ExpectMsgBox("TAB Is A Duplicate SIG!");
            pick("2.TAB");
            s.lvSIG.ListItems().Add(-1, "", "QD"); // the server's list repeating a code
            pick("QD");                            // an exact duplicate: ignored
            EXPECT_EQ(Texts(s.lvChosenSIG), (Codes{"TAB", "QD"}));
            // Drag and drop both ways; a drop on the list the drag began in does nothing.
            drag(s.lvSIG, "CAP", s.lvChosenSIG);
            EXPECT_EQ(Texts(s.lvChosenSIG), (Codes{"TAB", "QD", "CAP"}));
            r.ExpectMsgBox("CAP Is A Duplicate Order!");
            drag(s.lvSIG, "1.CAP", s.lvChosenSIG);
            drag(s.lvChosenSIG, "CAP", s.lvChosenSIG);
            drag(s.lvSIG, "TID", s.lvSIG);
            EXPECT_EQ(Texts(s.lvChosenSIG), (Codes{"TAB", "QD", "CAP"}));
            drag(s.lvChosenSIG, "CAP", s.lvSIG);
            // A returned pick goes before the first numbered code, without
            // its expansion.
            EXPECT_EQ(Texts(s.lvSIG).front(), "CAP");
            EXPECT_EQ(s.lvSIG.ListItems()(1).SubItem(1), "");
            select(s.lvChosenSIG, "TAB");
            r.DblClick(s.lvChosenSIG);
            EXPECT_EQ(Texts(s.lvChosenSIG), (Codes{"QD"}));
            // Numbered codes by their number; unnumbered ones before them.
            pick("2.TAB");
            pick("1.CAP");
            EXPECT_EQ(Texts(s.lvChosenSIG), (Codes{"QD", "1.CAP", "2.TAB"}));
            EXPECT_EQ(s.GetOrders(), "QD 1.CAP 2.TAB");
            // Move Picks: appended with one blank; the picks are gone. The
            // SIG emptied and left says there is nothing to expand.
            r.Retype(s.txtSIG, "");
            r.ExpectMsgBox("No SIG to Expand!");
            r.Click(s.cmdMoveSIG);
            EXPECT_EQ(s.txtSIG.Text(), "QD 1.CAP 2.TAB") << "into an empty SIG";
            EXPECT_TRUE(Texts(s.lvChosenSIG).empty());
            pick("TID");
            r.Retype(s.txtSIG, "PO");
            r.Click(s.cmdMoveSIG);
            EXPECT_EQ(s.txtSIG.Text(), "PO TID") << "after a typed SIG";
            r.ExpectMsgBox("No SIGs Selected!");
            r.Click(s.cmdMoveSIG);
            // Clear empties the boxes, not the lists.
            const size_t codes = Texts(s.lvSIG).size();
            r.ExpectMsgBox("Are You Sure You Want To Clear Data?", zor::vbYes);
            r.Click(s.cmdClear);
            EXPECT_EQ(s.txtSIG.Text(), "");
            EXPECT_EQ(Texts(s.lvSIG).size(), codes);
            // Leaving an empty SIG.
            r.Retype(s.txtSIG, "");
            r.ExpectMsgBox("No SIG to Expand!");
            r.Focus(s.lvSIG);
            r.Retype(s.txtSIG, "2.TAB Q6H");
            r.Click(s.cmdExpand);
            EXPECT_EQ(s.txtExpandSIG.Text(), "TAKE TWO TABLETS EVERY 6 HOURS");
            EXPECT_EQ(gsRXEntryDaysSupply, "2");
            r.Click(s.cmdClose);
        });
        r.Click(w.cmdSIG);
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.txtSIG.Text(), "2.TAB Q6H") << "Save and Close";
        EXPECT_EQ(w.txtExpandSig.Text(), "TAKE TWO TABLETS EVERY 6 HOURS");

        // Close hands nothing back, but keeps the days supply.
        r.OnModal("frmOrdSIG", [&](zor::Form &f) {
            auto &s = dynamic_cast<frmOrdSIG &>(f);
            r.Retype(s.txtSIG, "1 TAB PO QD");
            r.Click(s.cmdExpand);
            r.Click(s.cmdExit);
            EXPECT_EQ(gsRXEntryDaysSupply, "20");
        });
        r.Click(w.cmdSIG);
        EXPECT_EQ(w.txtSIG.Text(), "2.TAB Q6H");
    });
}

TEST(SigOrder, OrderNumbers) {
    EXPECT_EQ(SigOrderNumber("2.TAB"), 2);
    EXPECT_EQ(SigOrderNumber("12.CAP"), 12);
    EXPECT_EQ(SigOrderNumber("TAB"), 0);
    EXPECT_EQ(SigOrderNumber("99999.TAB"), 0) << "past 16 bits: at the end";
}

} // namespace pharmacy_sig_test_cases
