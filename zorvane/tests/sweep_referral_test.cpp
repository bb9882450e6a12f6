// The fault sweeps of the referral save, the connection cut at each request
// of the save, before the server runs it and after (its reply lost): a new
// referral with two diagnoses, a procedure and a findings line, and a
// modified one with its findings lines; and a reply lost while the server
// cannot be reached again.
#include "referral_form_env.h"
#include "sweep_env.h"

#include "zorvane/common/places.h"
#include "zorvane/referral/referralsave.h"


namespace sweep_referral_test_cases {

using namespace zorvane;
using namespace referral_form_env;
using sweep_env::SaveSweep;

class ReferralSweep : public ReferralForm {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectReferralForm();
        // The division's referrals carry no ICD and CPT categories: fewer
        // look-ups to fill for each case.
        G().set("ZORRCSP", {"1"}, "1^^^^^^^0^0");
    }
    varnix::Globals &G() { return env->Server().globals(); }
    // The numbered entries of a global.
    std::vector<std::string> Entries(const std::string &global) {
        std::vector<std::string> out;
        for (std::string e = G().order(global, {""}); !e.empty() && std::isdigit(static_cast<unsigned char>(e[0]));
             e = G().order(global, {e}))
            out.push_back(e);
        return out;
    }
    static std::string Piece(const std::string &text, int n) { return varnix::Piece(text, '^', n); }

    // The referrals whose purpose is the sweep's.
    std::vector<std::string> Referrals() {
        std::vector<std::string> out;
        for (const std::string &e : Entries("SIVRAREF"))
            if (G().get("SIVRAREF", {e, "12", "1", "0"}) == "SWEEP KNEE") out.push_back(e);
        return out;
    }
    bool OfReferral(const std::string &referral, const std::vector<std::string> &referrals) {
        return std::find(referrals.begin(), referrals.end(), referral) != referrals.end();
    }
    // Entries of SIVRA DIAGNOSIS or PROCEDURE of code entry `code` under the
    // sweep's referrals: -1 when one stands without its narrative.
    int Codes(const std::string &global, const std::string &code, const std::string &narrative) {
        const std::vector<std::string> referrals = Referrals();
        int n = 0;
        for (const std::string &e : Entries(global)) {
            const std::string zero = G().get(global, {e, "0"});
            if (Piece(zero, 1) != code || !OfReferral(Piece(zero, 3), referrals)) continue;
            if (G().get("ZORPN", {Piece(zero, 6), "0"}) != narrative) return -1;
            ++n;
        }
        return n;
    }
    int Narratives(const std::string &text) {
        int n = 0;
        for (const std::string &e : Entries("ZORPN"))
            if (G().get("ZORPN", {e, "0"}) == text) ++n;
        return n;
    }
    int Lines(const std::string &text) {
        const std::vector<std::string> referrals = Referrals();
        int n = 0;
        for (const std::string &e : Entries("SIVRACOM"))
            if (OfReferral(Piece(G().get("SIVRACOM", {e, "0"}), 3), referrals) &&
                G().get("SIVRACOM", {e, "1", "1", "0"}) == text)
                ++n;
        return n;
    }
    std::map<std::string, int> Filed() {
        return {{"the referral", static_cast<int>(Referrals().size())},
                {"the diagnosis M17.11", Codes("SIVRADX", "1", "")},
                {"the diagnosis M25.561", Codes("SIVRADX", "2", "KNEE PAIN")},
                {"the procedure 29881", Codes("SIVRAPX", "1", "SCOPE OF THE RIGHT KNEE")},
                {"the findings line \"PAIN AT REST\"", Lines("PAIN AT REST")},
                // Narratives are shared by their text: one entry each.
                {"the narrative KNEE PAIN", Narratives("KNEE PAIN")},
                {"the narrative SCOPE OF THE RIGHT KNEE", Narratives("SCOPE OF THE RIGHT KNEE")}};
    }

    // Whether the chart's referral list shows referral `ien` with `purpose`.
    static bool Listed(frmChart &c, const std::string &ien, const std::string &purpose) {
        for (int i = 1; i <= c.lvSpecials.ListItems().Count(); ++i) {
            zor::ListItem &row = c.lvSpecials.ListItems()(i);
            if (row.SubItem(4) == ien && row.SubItem(1) == purpose) return true;
        }
        return false;
    }
    static bool PurposeListed(frmChart &c, const std::string &purpose) {
        for (int i = 1; i <= c.lvSpecials.ListItems().Count(); ++i)
            if (c.lvSpecials.ListItems()(i).SubItem(1) == purpose) return true;
        return false;
    }
    // The user's next look at the referrals after the form closed: the
    // list already shows on the Specials tab, so the user goes to another
    // tab and comes back to it.
    static void BackToTheReferrals(frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabBH);
        r.ClickTab(c.tabChart, frmChart::TabSpecials);
    }

    // The chart's referrals read anew, as before the first case: a case cut
    // at the chart's own reading after a save leaves it signed off (the
    // chart does not sign on again by itself) or its list short.
    void FreshList(frmChart &c) {
        if (!ConnectionOpen()) ASSERT_TRUE(env->Connect(kClinician.access, kClinician.verify)) << env->Error();
        // The view shown keeps its button disabled: another view, then back.
        if (!c.cmdReferredCare.Enabled()) Robot::Get().Click(c.cmdDiabCare);
        Robot::Get().Click(c.cmdReferredCare);
    }

    // A case of a new referral: the store as `store` holds it, the list
    // shown afresh, no referral chosen.
    void StartNew(frmChart &c, const std::string &store) {
        sweep_env::Rewind(G(), store);
        FreshList(c);
        gsReferralIEN.clear();
        gsRefNumber.clear();
    }

    // A new referral filled as a user fills it: a diagnosis without a
    // narrative, one with a narrative on file, a procedure with a new one,
    // a findings line.
    void Fill(frmSivra &f) {
        auto &r = Robot::Get();
        r.Type(f.txtPurpose, "sweep knee");
        r.Type(f.txtPriority, "2");
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
        r.Click(f.cmdVendor);
        ChooseCodes(f.cmdDx, {{"M17", ""}, {"M25", "knee pain"}});
        ChooseCodes(f.cmdPx, {{"29881", "scope of the right knee"}});
        r.Click(f.cmdAddFindings);
        r.Type(f.txtFindings, "pain at rest");
        r.Click(f.cmdOkFindings);
    }
};

TEST_F(ReferralSweep, ANewReferralWithItsDiagnosesProceduresAndLines) {
    auto &r = Robot::Get();
    const std::string store = G().snapshot();
    SaveSweep sweep({"the referral", "the diagnosis M17.11", "the diagnosis M25.561", "the procedure 29881",
                     "the findings line \"PAIN AT REST\""});
    // The chart stays open; each case starts from the fixture's store.
    InChart([&](frmChart &c) {
        sweep.Run([&](SaveSweep &s) {
            StartNew(c, store);
            r.OnModal("frmSivra", [&](zor::Form &form) {
                auto &f = dynamic_cast<frmSivra &>(form);
                Fill(f);
                const sweep_env::Look look{
                    chartplace::kReferrals, [&] { BackToTheReferrals(c); },
                    [&] { return PurposeListed(c, "SWEEP KNEE") == (Referrals().size() == 1); }};
                s.AtSave(
                    env->Server(), [&] { r.Click(f.cmdSave); }, [&] { return f.IsLoaded(); },
                    [&] { return Filed(); }, look);
                if (f.IsLoaded()) {
                    f.bChanged = false;
                    f.Unload();
                }
            });
            r.Click(c.Specials().cmdAdd);
        });
    });
    EXPECT_GT(sweep.Cases(), 20);
}

// A modified referral: its record, a stored line removed, another changed
// and a new one.
TEST_F(ReferralSweep, AModifiedReferralWithItsLines) {
    auto &r = Robot::Get();
    const std::string store = G().snapshot();
    const std::string removal = "the removal of the findings line \"XRAY: SEVERE ARTHRITIS\"",
                      change = "the change of the findings line \"PAIN DAY AND NIGHT\"",
                      added = "the findings line \"NEW LINE\"";
    SaveSweep sweep({"the referral", removal, change, added});
    auto filed = [&] {
        int lines = 0;
        for (const std::string &e : Entries("SIVRACOM"))
            if (Piece(G().get("SIVRACOM", {e, "0"}), 3) == "21" && G().get("SIVRACOM", {e, "1", "1", "0"}) == "NEW LINE")
                ++lines;
        return std::map<std::string, int>{
            {"the referral", G().get("SIVRAREF", {"21", "12", "1", "0"}) == "HIP REVISION"},
            {removal, G().data("SIVRACOM", {"3"}) == 0},
            {change, G().get("SIVRACOM", {"1", "1", "1", "0"}) == "PAIN DAY AND NIGHT"},
            {added, lines}};
    };
    InChart([&](frmChart &c) {
        sweep.Run([&](SaveSweep &s) {
            sweep_env::Rewind(G(), store);
            FreshList(c);
            r.OnModal("frmSivra", [&](zor::Form &form) {
                auto &f = dynamic_cast<frmSivra &>(form);
                r.Retype(f.txtPurpose, "hip revision");
                r.ChooseRow(f.lvMedHXFindings, 2);
                r.Click(f.cmdDeleteFindings);
                r.ChooseRow(f.lvMedHXFindings, 1);
                r.Click(f.cmdEditFindings);
                r.Retype(f.txtFindings, "pain day and night");
                r.Click(f.cmdOkFindings);
                r.Click(f.cmdAddFindings);
                r.Type(f.txtFindings, "new line");
                r.Click(f.cmdOkFindings);
                const sweep_env::Look look{
                    chartplace::kReferrals, [&] { BackToTheReferrals(c); },
                    [&] {
                        return Listed(c, "21", "HIP REVISION") ==
                               (G().get("SIVRAREF", {"21", "12", "1", "0"}) == "HIP REVISION");
                    }};
                s.AtSave(
                    env->Server(), [&] { r.Click(f.cmdSave); }, [&] { return f.IsLoaded(); }, filed,
                    look);
                if (f.IsLoaded()) {
                    f.bChanged = false;
                    f.Unload();
                }
            });
            const int row = RowOf("2024-0021");
            auto &list = c.lvSpecials;
            list.ListItems()(row).EnsureVisible();
            r.ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
            r.Click(c.Specials().cmdModify);
        });
    });
    EXPECT_GT(sweep.Cases(), 10);
}

// The server gone before a part is filed: at each read of a new referral
// before its record is filed (the referral number, the patient's snapshot,
// the referral's file), and at each read of a modified referral's stored
// line before its removal (after the referral's record was filed). The message says first that the
// server could not be reached, names what was not saved, and no file "is not open".
TEST_F(ReferralSweep, AServerGoneBeforeAFilingIsSaidAsSuchFirst) {
    auto &r = Robot::Get();
    const std::string store = G().snapshot();
    const std::vector<std::string> kinds = {"WEX GETDE", "WEX GENLIST", "WEX FILER",
                                            "WEX DESTRUCTOR"};
    struct Case {
        const char *name;
        std::function<void(frmChart &)> open; // the form, from the chart
        std::function<void(frmSivra &)> fill;
        const char *filing;   // the first filing's request
        std::string notSaved; // the part named not saved
    };
    const Case cases[] = {
        {"a new referral", [&](frmChart &c) { r.Click(c.Specials().cmdAdd); },
         [&](frmSivra &f) { Fill(f); }, "WEX FILER^SIVRA REFERRAL^",
         "Not saved:\r\n  the referral\r\n"},
        {"a modified referral's removed line",
         [&](frmChart &c) {
             const int row = RowOf("2024-0021");
             c.lvSpecials.ListItems()(row).EnsureVisible();
             r.ClickAt(c.lvSpecials, 200,
                       float(c.lvSpecials.RowTop(row) + c.lvSpecials.RowHeight() / 2));
             r.Click(c.Specials().cmdModify);
         },
         [&](frmSivra &f) {
             r.ChooseRow(f.lvMedHXFindings, 2);
             r.Click(f.cmdDeleteFindings);
         },
         "WEX FILER^SIVRA COMMENTS^",
         "Not saved:\r\n  the removal of the findings line \"XRAY: SEVERE ARTHRITIS\"\r\n"},
    };
    InChart([&](frmChart &c) {
        r.Click(c.cmdReferredCare);
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            auto inForm = [&](const std::function<void(frmSivra &)> &save) {
                StartNew(c, store);
                r.OnModal("frmSivra", [&](zor::Form &form) {
                    auto &f = dynamic_cast<frmSivra &>(form);
                    k.fill(f);
                    save(f);
                    if (f.IsLoaded()) {
                        f.bChanged = false;
                        f.Unload();
                    }
                });
                k.open(c);
            };
            int filing = 0;
            std::vector<std::string> requests;
            inForm([&](frmSivra &f) {
                env->Server().setRequestLog(true);
                filing = sweep_env::RequestNumberOf(env->Server(), "WEX FILER", k.filing, kinds,
                                                    [&] { r.Click(f.cmdSave); });
                requests = env->Server().takeRequestLog();
                env->Server().setRequestLog(false);
            });
            ASSERT_GT(filing, 1);
            // Every request after the filing before it (what it reads), cut
            // before and after the server ran it.
            int first = 1;
            for (int i = 1; i < filing && i <= int(requests.size()); ++i)
                if (requests[size_t(i - 1)] == "WEX FILER") first = i + 1;
            ASSERT_LT(first, filing);
            for (int n = first; n < filing; ++n)
                for (bool after : {false, true}) {
                    SCOPED_TRACE("the server gone at request " + std::to_string(n) +
                                 (after ? ", after it ran" : ", before it ran"));
                    inForm([&](frmSivra &f) {
                        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
                        env->Server().setAwayAtDrop(true);
                        env->Server().dropRequestAt(n, after);
                        const size_t seen = r.MessageBoxes().size();
                        r.Click(f.cmdSave);
                        env->Server().setAwayAtDrop(false);
                        env->Server().dropRequestAt(0);
                        std::vector<std::string> failures;
                        for (size_t i = seen; i < r.MessageBoxes().size(); ++i)
                            if (r.MessageBoxes()[i].Caption == "Error")
                                failures.push_back(r.MessageBoxes()[i].Text);
                        ASSERT_FALSE(failures.empty()) << "nothing was said";
                        sweep_env::ExpectCauseFirst(failures, true);
                        EXPECT_NE(failures.back().find(k.notSaved), std::string::npos)
                            << failures.back();
                        EXPECT_TRUE(f.IsLoaded());
                        r.OnAnyMsgBox(nullptr);
                        ASSERT_TRUE(env->Server().comeBack());
                        ASSERT_TRUE(env->Connect(kClinician.access, kClinician.verify))
                            << env->Error();
                    });
                }
        }
    });
}

// A reply lost while the server cannot be reached again: the message says
// the referral may have been saved, and so does each Save while the server
// stays away; the next Save once it is back connects again by itself,
// finds the referral and files the rest, never a second referral.
TEST_F(ReferralSweep, AReferralThatMayHaveBeenSavedIsLookedForFirst) {
    auto &r = Robot::Get();
    const std::string store = G().snapshot();
    InChart([&](frmChart &c) {
        r.Click(c.cmdReferredCare);
        auto add = [&](const std::function<void(frmSivra &)> &save) {
            r.OnModal("frmSivra", [&](zor::Form &form) {
                auto &f = dynamic_cast<frmSivra &>(form);
                Fill(f);
                save(f);
                if (f.IsLoaded()) {
                    f.bChanged = false;
                    f.Unload();
                }
            });
            r.Click(c.Specials().cmdAdd);
        };
        // Which request of the save files the referral.
        int n = 0;
        add([&](frmSivra &f) {
            n = sweep_env::RequestNumberOf(
                env->Server(), "WEX FILER", "WEX FILER^SIVRA REFERRAL^",
                {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"}, [&] { r.Click(f.cmdSave); });
        });
        ASSERT_GT(n, 0);
        sweep_env::Rewind(G(), store);
        add([&](frmSivra &f) {
            // Each Save while the server cannot be reached tries to connect
            // again and says so; nothing more is filed. Once it can be
            // reached, Save again connects by itself and looks for the
            // referral before filing the rest.
            sweep_env::CutAndUnreachable(
                env->Server(), n,
                "Not saved:\r\n  the diagnosis M17.11\r\n  the diagnosis M25.561\r\n  the "
                "procedure 29881\r\n"
                "  the findings line \"PAIN AT REST\"\r\nMay have been saved:\r\n  the "
                "referral\r\n\r\n"
                "The server could not be asked whether it holds what may have been saved. Save "
                "again checks "
                "before it files anything; if the server still cannot be reached, look at the "
                "Referred Care list "
                "of the chart's Specials tab before entering it again.",
                [&] { r.Click(f.cmdSave); }, [&] { return f.IsLoaded(); },
                [&] { EXPECT_EQ(Referrals().size(), 1u) << "it was filed once"; });
        });
    });
    for (const auto &[part, count] : Filed())
        EXPECT_EQ(count, 1) << part;
}

} // namespace sweep_referral_test_cases
