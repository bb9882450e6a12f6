// The visit form's health factors against the stand-in: the list as a visit
// brings it, the editor's checks, and what the save files after adds,
// edits, removals and Cancel, in its order, with a failure part-way.
#include "sweep_env.h"
#include "visitreg_pages_env.h"
#include "zorvane/common/unsettled.h"

#include "zorvane/common/frmChoose.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace visitreg_healthfactors_test_cases {

using namespace zorvane;
using bh_env::FilerTap;
using zor::robot::Robot;
using P = frmVisitReg;

class HealthFactorTest : public visitreg_pages_env::VisitPagesTest {
protected:
    void SetUp() override {
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/healthfactors/healthfactors.glo"));
    }

    std::string G(const varnix::Subs &subs) { return env->Server().globals().get("KELVORHF", subs); }
    // The visit's entries as "node 0|comment", by entry number.
    std::vector<std::string> Stored(const std::string &visit) {
        std::vector<std::string> out;
        auto &g = env->Server().globals();
        for (std::string ien = g.order("KELVORHF", {""}); !ien.empty(); ien = g.order("KELVORHF", {ien}))
            if (ien != "AD" && ien != "B" && GetPiece(G({ien, "0"}), "^", 3) == visit)
                out.push_back(G({ien, "0"}) + "|" + G({ien, "811"}));
        return out;
    }
    static std::vector<std::string> Rows(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            zor::ListItem &row = list.ListItems()(i);
            std::string s = row.Text();
            for (int k = 1; k < list.ColumnHeaders().Count(); ++k) s += "|" + row.SubItem(k);
            out.push_back(s);
        }
        return out;
    }
    static void ToPage(frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        r.ClickTab(w.SSTab2, 1);
    }
    // The editor's fields as the user fills them; an empty factor leaves the
    // chooser alone.
    static void Fill(frmVisitReg &w, const std::string &factor, const std::string &levSev, const std::string &quantity,
                     const std::string &comment) {
        auto &r = Robot::Get();
        if (!factor.empty()) {
            r.OnModal("frmChoose", [&r, factor](zor::Form &f) {
                r.ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, factor);
                r.Click(f, "cmdOK");
            });
            r.Click(w.cmdHlthFctr);
        }
        // A new factor's level is empty until one is chosen.
        if (!levSev.empty()) r.Choose(w.cbLevSev, levSev);
        r.Retype(w.txtQuantity, quantity);
        r.Retype(w.txtHFComment, comment);
    }
    static void Add(frmVisitReg &w, const std::string &factor, const std::string &levSev,
                    const std::string &quantity, const std::string &comment) {
        Robot::Get().Click(w.cmdHlthFctrAdd);
        Fill(w, factor, levSev, quantity, comment);
        Robot::Get().Click(w.cmdOk);
    }
    // Visit 101's list changed every way: a new factor, the second stored
    // one edited, the first removed, a second new one.
    static void ChangeFourWays(frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        Add(w, "STRESS", "", "", "New one");
        r.ChooseRow(w.lvHlthFctrs, 2);
        r.Click(w.cmdHlthFctrEdit);
        Fill(w, "", "", "4", "Edited");
        r.Click(w.cmdOk);
        r.ChooseRow(w.lvHlthFctrs, 1);
        r.Click(w.cmdHlthFctrDelete);
        Add(w, "EXERCISE HABITS", "", "", "Second new one");
    }
    // Saves the edited visit 101 (its flag is no number: the checks would
    // refuse it).
    static void Save(frmVisitReg &w) {
        if (!w.txtVisitFlag.Text().empty()) bh_env::Enter(w.txtVisitFlag, "");
        Robot::Get().Click(w.cmdSave);
    }
};

TEST_F(HealthFactorTest, AStoredVisitShowsItsFactorsAndANewOneOnlyAdd) {
    Open("", "101", [&](frmVisitReg &w) {
        ToPage(w);
        EXPECT_EQ(Rows(w.lvHlthFctrs),
                  (std::vector<std::string>{"CURRENT SMOKER|HEAVY/SEVERE|20|PROVIDER,ONE|Wants to quit|31|1|2|",
                                            "ALCOHOL USE|MINIMAL||PROVIDER,TWO||32|2|4|"}));
        ASSERT_NE(w.lvHlthFctrs.SelectedItem(), nullptr);
        EXPECT_EQ(w.lvHlthFctrs.SelectedItem()->Index(), 1);
        for (zor::Control *c : std::initializer_list<zor::Control *>{&w.lvHlthFctrs, &w.cmdHlthFctrAdd,
                                                                     &w.cmdHlthFctrEdit, &w.cmdHlthFctrDelete})
            EXPECT_TRUE(c->Enabled()) << c->Name();
        EXPECT_FALSE(w.frDataEntry.Enabled());
        EXPECT_FALSE(w.cmdOk.Visible());
    });

    // A new visit, and a stored one without health factors: Add alone, until
    // the first OK.
    for (const char *visit : {"", "191"}) {
        SCOPED_TRACE(visit);
        Open("R", visit, [&](frmVisitReg &w) {
            ToPage(w);
            EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 0);
            EXPECT_TRUE(w.cmdHlthFctrAdd.Enabled());
            EXPECT_FALSE(w.cmdHlthFctrEdit.Enabled());
            EXPECT_FALSE(w.cmdHlthFctrDelete.Enabled());
            Add(w, "STRESS", "MODERATE", "", "");
            EXPECT_EQ(Rows(w.lvHlthFctrs),
                      (std::vector<std::string>{"STRESS|MODERATE||" + w.sPrimaryProviderName + "||" +
                                                w.sPrimaryProviderIEN + "||7|Y"}));
            EXPECT_TRUE(w.cmdHlthFctrEdit.Enabled());
            EXPECT_TRUE(w.cmdHlthFctrDelete.Enabled());
            EXPECT_FALSE(w.cmdOk.Visible());
            EXPECT_TRUE(w.bHealthFactorsChanged);
        });
    }
}

TEST_F(HealthFactorTest, ThePlaceholderGivesWayToTheNineColumns) {
    Open("", "190", [&](frmVisitReg &w) {
        ToPage(w);
        EXPECT_EQ(Rows(w.lvHlthFctrs), (std::vector<std::string>{"No Health Factor Data Found"}));
        ASSERT_EQ(w.lvHlthFctrs.ColumnHeaders().Count(), 1);
        EXPECT_EQ(w.lvHlthFctrs.ColumnHeaders()(1).Text(), "No Data");
        EXPECT_FALSE(w.cmdHlthFctrEdit.Enabled());
        // Cancel keeps the placeholder and only Add.
        Robot::Get().Click(w.cmdHlthFctrAdd);
        Robot::Get().Click(w.cmdCancel);
        EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 1);
        EXPECT_TRUE(w.cmdHlthFctrAdd.Enabled());
        EXPECT_FALSE(w.cmdHlthFctrEdit.Enabled());
        Add(w, "ALCOHOL USE", "", "2", "");
        ASSERT_EQ(w.lvHlthFctrs.ColumnHeaders().Count(), 9);
        EXPECT_EQ(w.lvHlthFctrs.ColumnHeaders()(3).Text(), "Quantity");
        EXPECT_EQ(w.lvHlthFctrs.ColumnHeaders()(9).Text(), "Modified");
        ASSERT_EQ(w.lvHlthFctrs.ListItems().Count(), 1);
        EXPECT_EQ(w.lvHlthFctrs.ListItems()(1).Text(), "ALCOHOL USE");
        EXPECT_EQ(w.lvHlthFctrs.ListItems()(1).SubItem(2), "2");
        // The snapshot holds the list as it stands, for a review's end.
        w.lvHlthFctrs.ListItems().Clear();
        w.RestoreHealthFactorList();
        EXPECT_EQ(w.lvHlthFctrs.ColumnHeaders().Count(), 9);
        EXPECT_EQ(w.lvHlthFctrs.ListItems()(1).SubItem(7), "4");
    });
}

// The snapshot a review's end restores from follows Delete and OK: a
// removed row stays out, an added one comes back with its mark.
TEST_F(HealthFactorTest, TheListComesBackAsDeleteAndOkLeftIt) {
    Open("", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        r.ChooseRow(w.lvHlthFctrs, 1);
        r.Click(w.cmdHlthFctrDelete);
        EXPECT_EQ(w.aDeletedHealthFactors, (std::vector<std::string>{"1"}));
        Add(w, "STRESS", "", "", "");
        // What a review of another visit leaves in the list.
        w.lvHlthFctrs.ListItems().Clear();
        w.lvHlthFctrs.ListItems().Add(-1, "", "CURRENT SMOKER");
        w.RestoreHealthFactorList();
        EXPECT_EQ(Rows(w.lvHlthFctrs), (std::vector<std::string>{"ALCOHOL USE|MINIMAL||PROVIDER,TWO||32|2|4|",
                                                                 "STRESS|||PROVIDER,ONE||31||7|Y"}));
        // Deleting the last rows leaves Add alone.
        r.ChooseRow(w.lvHlthFctrs, 1);
        r.Click(w.cmdHlthFctrDelete);
        r.ChooseRow(w.lvHlthFctrs, 1);
        r.Click(w.cmdHlthFctrDelete);
        EXPECT_EQ(w.aDeletedHealthFactors, (std::vector<std::string>{"1", "2"}));
        EXPECT_TRUE(w.cmdHlthFctrAdd.Enabled());
        EXPECT_FALSE(w.cmdHlthFctrEdit.Enabled());
        EXPECT_FALSE(w.cmdHlthFctrDelete.Enabled());
        EXPECT_FALSE(w.lvHlthFctrs.Enabled());
    });
}

TEST_F(HealthFactorTest, TheChooserOffersFactorsButNotTheirCategories) {
    Open("R", "", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        r.Click(w.cmdHlthFctrAdd);
        std::vector<std::string> offered;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            auto &list = dynamic_cast<frmChoose &>(f).lvItems;
            for (int i = 1; i <= list.ListItems().Count(); ++i) offered.push_back(list.ListItems()(i).Text());
            r.Click(f, "cmdExit");
        });
        r.Click(w.cmdHlthFctr);
        EXPECT_EQ(offered, (std::vector<std::string>{"ALCOHOL USE", "CURRENT SMOKER", "EXERCISE HABITS",
                                                     "NON-TOBACCO USER", "STRESS"}));
        // Cancelled: nothing chosen, the label stays empty.
        EXPECT_EQ(w.lblHlthFctr.Caption(), "");
        r.Click(w.cmdCancel);
    });
}

// OK refuses each fault with its message and keeps the editor open, the
// focus on the field at fault.
TEST_F(HealthFactorTest, OkChecksTheFactorTheQuantityAndTheComment) {
    const struct {
        const char *factor, *quantity, *comment, *message, *focus;
    } cases[] = {
        {"", "", "", "No value entered for required field Health Factor!", "cmdHlthFctr"},
        {"STRESS", "2.5", "", "Enter a whole number for Quantity, no decimal!", "txtQuantity"},
        {"STRESS", "x", "", "Enter a number for Quantity!", "txtQuantity"},
        {"STRESS", "", "one^two", "Remove ^ and control characters from Comment!", "txtHFComment"},
        {"STRESS", "", "tab\there", "Remove ^ and control characters from Comment!", "txtHFComment"},
    };
    Open("R", "", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.message + std::string(" ") + c.quantity + c.comment);
            r.Click(w.cmdHlthFctrAdd);
            Fill(w, c.factor, "", c.quantity, "");
            // A tab cannot be typed there (it moves on): it is pasted.
            if (std::string(c.comment).find('\t') != std::string::npos) {
                zorvane::testenv::Paste(w.txtHFComment, c.comment);
            } else {
                r.Retype(w.txtHFComment, c.comment);
            }
            EXPECT_EQ(w.txtHFComment.Text(), c.comment);
            r.ExpectMsgBox(c.message);
            r.Click(w.cmdOk);
            EXPECT_TRUE(w.cmdOk.Visible());
            EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 0);
            ASSERT_NE(w.ActiveControl(), nullptr);
            EXPECT_EQ(w.ActiveControl()->Name(), c.focus);
            r.Click(w.cmdCancel);
        }
        // An empty quantity passes.
        Add(w, "STRESS", "", "", "");
        EXPECT_EQ(w.lvHlthFctrs.ListItems().Count(), 1);
    });
}

// An open editor holds the user back: the pages and the save send the user
// to its OK.
TEST_F(HealthFactorTest, AnOpenEditorHoldsThePagesAndTheSave) {
    Open("", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        bh_env::Enter(w.txtVisitFlag, ""); // what the save's checks want
        ToPage(w);
        r.Click(w.cmdHlthFctrAdd);
        for (int page : {0, 2}) {
            SCOPED_TRACE(page);
            r.ExpectMsgBox("Click OK or Cancel to continue!");
            r.ClickTab(w.SSTab2, page);
            EXPECT_EQ(w.SSTab2.Tab(), 1);
            EXPECT_EQ(w.ActiveControl()->Name(), "cmdOk");
        }
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(w.SSTab1, P::kPageSOAP);
        EXPECT_EQ(w.SSTab1.Tab(), P::kPageWellness);
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        Save(w);
        EXPECT_TRUE(w.IsLoaded());
        r.Click(w.cmdCancel);
        EXPECT_EQ(w.ActiveControl()->Name(), "cmdHlthFctrAdd");
        EXPECT_FALSE(w.bHealthFactorsChanged);
    });
}

// What the save files after each kind of change of visit 101's list: the
// stored entries "2^1^101^H^31^20|Wants to quit" and "4^1^101^M^32|".
TEST_F(HealthFactorTest, TheSaveFilesTheListsChanges) {
    const std::string one = "2^1^101^H^31^20|Wants to quit", two = "4^1^101^M^32|";
    const struct {
        const char *change;
        std::function<void(frmVisitReg &)> steps;
        std::vector<std::string> stored; // the new entry's provider: the primary one, 31
        int filings;                     // health-factor requests
    } cases[] = {
        {"add", [](frmVisitReg &w) { Add(w, "STRESS", "MODERATE", "3", "Work"); },
         {one, two, "7^1^101^MO^31^3|Work"}, 1},
        {"edit",
         [](frmVisitReg &w) {
             Robot::Get().Click(w.cmdHlthFctrEdit);
             Fill(w, "", "MINIMAL", "", "");
             Robot::Get().Click(w.cmdOk);
         },
         {"2^1^101^M^31|", two}, 1},
        {"edit by double-click, the factor changed",
         [](frmVisitReg &w) {
             Robot::Get().ChooseRow(w.lvHlthFctrs, 2);
             Robot::Get().DblClick(w.lvHlthFctrs);
             Fill(w, "EXERCISE HABITS", "HEAVY/SEVERE", "1", "Walks");
             Robot::Get().Click(w.cmdOk);
         },
         {one, "5^1^101^H^32^1|Walks"}, 1},
        {"delete a stored row",
         [](frmVisitReg &w) {
             Robot::Get().ChooseRow(w.lvHlthFctrs, 1);
             Robot::Get().Click(w.cmdHlthFctrDelete);
         },
         {two}, 1},
        {"delete an added row",
         [](frmVisitReg &w) {
             Add(w, "STRESS", "", "", "");
             Robot::Get().ChooseRow(w.lvHlthFctrs, 3);
             Robot::Get().Click(w.cmdHlthFctrDelete);
         },
         {one, two}, 0},
        {"cancel",
         [](frmVisitReg &w) {
             Robot::Get().Click(w.cmdHlthFctrAdd);
             Fill(w, "STRESS", "", "", "");
             Robot::Get().Click(w.cmdCancel);
             Robot::Get().Click(w.cmdHlthFctrEdit);
             Fill(w, "", "", "9", "");
             Robot::Get().Click(w.cmdCancel);
         },
         {one, two}, 0},
        {"add and OK, then add and cancel",
         [](frmVisitReg &w) {
             Add(w, "STRESS", "", "", "");
             Robot::Get().Click(w.cmdHlthFctrAdd);
             Fill(w, "CURRENT SMOKER", "", "", "");
             Robot::Get().Click(w.cmdCancel);
         },
         {one, two, "7^1^101^^31|"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/healthfactors/healthfactors.glo"));
        FilerTap tap;
        env->Server().registerProcedure("WEX FILER", tap.Procedure());
        Open("", "101", [&](frmVisitReg &w) {
            ToPage(w);
            c.steps(w);
            EXPECT_FALSE(w.cmdOk.Visible());
            Save(w);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(Stored("101"), c.stored);
        int filings = 0;
        for (const std::string &request : tap.requests)
            if (request.find("^KELVO RECORD HEALTH FACTORS^") != std::string::npos) ++filings;
        EXPECT_EQ(filings, c.filings);
    }
}

// Removals, then the changed stored rows, then the new ones; a failure
// stops what follows, and the next Save files only what was left.
TEST_F(HealthFactorTest, TheFilingOrderAndAFailurePartWay) {
    // The list's health-factor requests in order: the removal of entry 1,
    // the change of entry 2, the two additions. One of them fails.
    const struct {
        const char *failing;
        int failAt; // among the health-factor requests, from 1
        std::vector<std::string> before; // stored after the failed Save
    } cases[] = {
        {"the change", 2, {"4^1^101^M^32|"}},
        // The edit leaves the stored level as it was.
        {"the second addition", 4, {"4^1^101^M^32^4|Edited", "7^1^101^^31|New one"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/healthfactors/healthfactors.glo"));
        std::vector<std::string> factors;
        bool failed = false;
        env->Server().registerProcedure("WEX FILER", [&](varnix::Session &s, const varnix::Request &q) {
            if (q.text.find("^KELVO RECORD HEALTH FACTORS^") != std::string::npos) {
                factors.push_back(q.text);
                if (!failed && int(factors.size()) == c.failAt) {
                    failed = true;
                    return std::string("-1\x1eThe filing broke.\x1e");
                }
            }
            return bh_env::StandInRecordSet(s, q);
        });
        Open("", "101", [&](frmVisitReg &w) {
            auto &r = Robot::Get();
            ChangeFourWays(w);
            r.ExpectMsgBox(" File Update failed! - Health Factors File Update failed! - KELVO RECORD HEALTH FACTORS "
                           "File Update failed! - The filing broke.");
            Save(w);
            ASSERT_TRUE(w.IsLoaded());
            // What came before the failure is filed, nothing after it.
            EXPECT_EQ(Stored("101"), c.before);
            EXPECT_EQ(int(factors.size()), c.failAt);
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(Stored("101"), (std::vector<std::string>{"4^1^101^M^32^4|Edited", "7^1^101^^31|New one",
                                                           "5^1^101^^31|Second new one"}));
        // The failed request once more, nothing filed twice.
        ASSERT_EQ(factors.size(), 5u);
        // The removal of entry 1: "1^D" after the file and a length byte.
        EXPECT_NE(factors[0].find("1^D^"), std::string::npos) << ::testing::PrintToString(factors[0]);
        EXPECT_NE(factors[1].find("Edited"), std::string::npos);
        const int again = c.failAt - 1; // the failed one, sent again first
        EXPECT_EQ(factors[c.failAt], factors[again]);
        EXPECT_NE(factors[2 + (c.failAt == 2)].find("New one"), std::string::npos);
        EXPECT_NE(factors[4].find("Second new one"), std::string::npos);
    }
}

TEST_F(HealthFactorTest, FourFactorsOfANewVisitAreReadBackWhenItOpensAgain) {
    std::string provider, visit;
    Open("R", "", [&](frmVisitReg &w) {
        provider = w.sPrimaryProviderName;
        auto &r = Robot::Get();
        FillNewVisitHeader(w);
        ToPage(w);
        Add(w, "STRESS", "HEAVY/SEVERE", "2", "Exams");
        Add(w, "CURRENT SMOKER", "MODERATE", "10", "");
        Add(w, "EXERCISE HABITS", "", "", "Walks daily");
        Add(w, "ALCOHOL USE", "MINIMAL", "", "");
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
        visit = w.sSavedVisitIEN;
    });
    ASSERT_FALSE(visit.empty());
    Open("", visit, [&](frmVisitReg &w) {
        ToPage(w);
        std::vector<std::string> shown;
        for (const std::string &row : Rows(w.lvHlthFctrs)) shown.push_back(GetPiece(row, "|", 1, 5));
        EXPECT_EQ(shown, (std::vector<std::string>{"STRESS|HEAVY/SEVERE|2|" + provider + "|Exams",
                                                   "CURRENT SMOKER|MODERATE|10|" + provider + "|",
                                                   "EXERCISE HABITS|||" + provider + "|Walks daily",
                                                   "ALCOHOL USE|MINIMAL||" + provider + "|"}));
    });
}

// The long sweeps of HealthFactorTest run in shares, side by side (sweep_env::Share).
class HealthFactorTestShares : public HealthFactorTest,
                               public ::testing::WithParamInterface<sweep_env::Share> {};
INSTANTIATE_TEST_SUITE_P(, HealthFactorTestShares, ::testing::ValuesIn(sweep_env::Shares()),
                         sweep_env::ShareName);

// The connection cut at each request of the health-factor step of a visit's
// save, its factors changed every way (a removal, a change, two additions),
// before the server runs it and after: no factor is filed twice, what the
// form says is what the server holds, and Save again files the rest.
TEST_P(HealthFactorTestShares, ACutConnectionNeverFilesAFactorTwice) {
    const std::vector<std::string> original = Stored("101");
    ASSERT_EQ(original.size(), 2u);
    const std::vector<std::string> whole = {"4^1^101^M^32^4|Edited", "7^1^101^^31|New one",
                                            "5^1^101^^31|Second new one"};
    // 1 when the visit's factors are as the save leaves them, 0 as they
    // were, 2 when one of them stands twice, -1 part way.
    auto factors = [&] {
        const std::vector<std::string> stored = Stored("101");
        int n = stored == whole ? 1 : stored == original ? 0 : -1;
        for (const std::string &entry : stored)
            if (std::count(stored.begin(), stored.end(), entry) > 1) n = 2;
        return std::map<std::string, int>{{"the health factors", n}};
    };
    auto edit = [](frmVisitReg &w) {
        ChangeFourWays(w);
        if (!w.txtVisitFlag.Text().empty()) bh_env::Enter(w.txtVisitFlag, "");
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
            edit(w);
            places = visitreg_env::StepPlaces(env->Server(), {P::kHealthFactorFile},
                                              [&] { Robot::Get().Click(w.cmdSave); });
        });
    });
    ASSERT_GE(places.size(), 4u);
    sweep_env::SaveSweep sweep({"the health factors"}, GetParam());
    sweep.RunAt(places, [&](sweep_env::SaveSweep &s) {
        restore();
        // Opened from the chart, whose visit list holds each visit's first
        // health factor for the wellness page.
        InChart([&](frmChart &c) {
            OpenFrom(c.lvVisit, 8, "101", [&](frmVisitReg &w) {
                edit(w);
                s.AtSave(
                    env->Server(), [&] { Robot::Get().Click(w.cmdSave); },
                    [&] { return w.IsLoaded(); }, factors,
                    visitreg_env::FirstLinkedLook(env->Server().globals(), c, "101", "KELVORHF",
                                                  "KEMRAHF", 12));
            });
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

} // namespace visitreg_healthfactors_test_cases
