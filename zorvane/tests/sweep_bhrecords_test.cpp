// The fault sweeps of the behavioral-health patient records: the case
// status, the patient information, the suicide form (and its deletion from
// the list of forms) and the treatment plan, each saved with the connection
// cut at each request of its save in turn, before the server runs it and
// after (its reply lost), the server back at once or away for a while. The
// windows are opened from the chart and filled as a user fills them; one
// test per path of a save, its cases in one process on one stand-in whose
// store is put back before each case.
#include "chart_bh_env.h"
#include "suicide_env.h"
#include "sweep_env.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/referral/referralform.h"

#include <chrono>
#include <optional>

namespace sweep_bhrecords_test_cases {

using namespace zorvane;
using bh_env::BHTest;
using sweep_env::SaveSweep;
using zor::robot::Robot;

// A case's start as the first case's: the stand-in's store put back (taken
// at the first call), the windows fresh, signed on again when the last case
// left the connection closed, the patient 1 chosen.
void FreshCase(sweep_env::StoreSnapshot &store, testenv::TestEnv &env) {
    store.Restore(env.Server().globals());
    window_env::DiscardWindows();
    if (!ConnectionOpen()) ASSERT_TRUE(env.Connect("CLIN1234", "CLIN!5678")) << env.Error();
    gsPatientIEN = "1";
    gsBHRecordIEN.clear();
    gbEditMode = kFalse;
}

// The time a sweep took, shown with its cases.
class Timed {
public:
    explicit Timed(const char *what) : what_(what), start_(std::chrono::steady_clock::now()) {}
    void Report(const SaveSweep &sweep) const {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        std::cout << what_ << ": " << sweep.Cases() << " requests cut, " << ms.count() << " ms\n";
    }

private:
    const char *what_;
    std::chrono::steady_clock::time_point start_;
};

// The row (from 1) of `list` whose sub-item `column` (0: its text) is
// `value`; 0 when none.
int RowOf(zor::ListView &list, int column, const std::string &value) {
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        const zor::ListItem &row = list.ListItems()(i);
        if ((column == 0 ? row.Text() : row.SubItem(column)) == value) return i;
    }
    return 0;
}

// Whether `list` shows the store's entries of `global` as they stand: each
// of `held` listed (by its entry number in sub-item `column`), and no row of
// an entry the store does not hold.
bool ListsAsHeld(varnix::Globals &g, zor::ListView &list, int column, const std::string &global,
                 const std::vector<std::string> &held) {
    for (const std::string &e : held)
        if (RowOf(list, column, e) == 0) return false;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        const std::string e = list.ListItems()(i).SubItem(column);
        if (e.empty() || g.data(global, {e}) == 0) return false;
    }
    return true;
}

// The user's next look at page `page` of the chart's BH tab, the page
// shown: another page chosen, then this one again.
void BackToPage(frmChart &c, int page) {
    Robot::Get().ClickTab(c.tabBHV, page == 1 ? 0 : 1);
    Robot::Get().ClickTab(c.tabBHV, page);
}

class BHRecordsSweep : public BHTest {
protected:
    void Restart() {
        FreshCase(store_, *env);
        gbChartMode = kTrue;
    }
    sweep_env::StoreSnapshot store_;
    // Cases of patient 1 holding this comment.
    std::vector<std::string> CaseEntriesWith(const std::string &comment) {
        std::vector<std::string> cases;
        for (std::string e = G().order("KELVOCD", {"0"}); !e.empty() && e != "AC"; e = G().order("KELVOCD", {e}))
            if (G().get("KELVOCD", {e, "11", "1", "0"}) == comment &&
                varnix::Piece(G().get("KELVOCD", {e, "0"}), '^', 2) == "1")
                cases.push_back(e);
        return cases;
    }
    int CasesWith(const std::string &comment) { return int(CaseEntriesWith(comment).size()); }
    // The flag of `patient`'s record is 7.
    int FlagOf(const std::string &patient) {
        return varnix::Piece(G().get("KELVOPD", {patient, "0"}), '^', 9) == "7" ? 1 : 0;
    }
    static constexpr const char *kRecordPart = "the designated providers and patient flag";
    varnix::Globals &G() { return env->Server().globals(); }
    // The entries of a multiple (or word-processing lines) below `subs`.
    std::vector<std::string> Below(const std::string &global, varnix::Subs subs) {
        std::vector<std::string> out;
        subs.push_back("0");
        for (std::string k = G().order(global, subs); !k.empty(); k = G().order(global, subs)) {
            subs.back() = k;
            out.push_back(k);
        }
        return out;
    }
    // Opens the window that `button` of the BH tab's page `page` opens
    // (with the row `row` of `list` chosen first, when given) and runs
    // `inside` in it.
    template <class W>
    void FromBHTab(int page, zor::ListView frmChart::*list, int row,
                   zor::CommandButton &(*button)(frmChart &), const std::string &window,
                   const std::function<void(W &, frmChart &)> &inside) {
        InChart([&](frmChart &c) {
            auto &r = Robot::Get();
            r.ClickTab(c.tabBHV, page);
            if (list) r.ChooseRow(c.*list, row);
            r.OnModal(window, [&](zor::Form &f) {
                inside(dynamic_cast<W &>(f), c);
                if (f.IsLoaded()) {
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
                        return m.Prompt == "Save Data before closing?" ? zor::vbNo : m.DefaultAnswer;
                    });
                    r.CloseWindow(f);
                }
            });
            r.Click(button(c));
        });
    }
};

// ---- case status ------------------------------------------------------------------

TEST_F(BHRecordsSweep, CaseStatus) {
    auto &r = Robot::Get();
    auto casesWith = [&](const std::string &comment) { return CasesWith(comment); };
    Timed added("a new case");
    SaveSweep adding({"the case"});
    adding.Run([&](SaveSweep &s) {
        Restart();
        FromBHTab<frmCase>(
            2, nullptr, 0, [](frmChart &c) -> zor::CommandButton & { return c.BH().cmdCaseAdd; },
            "frmCase",
            [&](frmCase &w, frmChart &c) {
                r.Choose(w.cmbProgram, "CHEMICAL DEPENDENCY");
                r.Retype(w.txtOpenDate, "02/01/25");
                r.Type(w.txtComment, "Referred by the school.");
                const sweep_env::Look look{chartplace::kBHCases, [&] { BackToPage(c, 2); },
                                           [&] {
                                               return ListsAsHeld(
                                                   G(), c.lvCase, 6, "KELVOCD",
                                                   CaseEntriesWith("Referred by the school."));
                                           }};
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                    [&] {
                        return std::map<std::string, int>{
                            {"the case", casesWith("Referred by the school.")}};
                    },
                    look);
            });
    });
    added.Report(adding);
    EXPECT_GT(adding.Cases(), 0);
}

TEST_F(BHRecordsSweep, CaseStatusChanged) {
    auto &r = Robot::Get();
    auto casesWith = [&](const std::string &comment) { return CasesWith(comment); };
    Timed changed("a changed case");
    SaveSweep changing({"the case"});
    changing.Run([&](SaveSweep &s) {
        Restart();
        FromBHTab<frmCase>(
            2, &frmChart::lvCase, 2,
            [](frmChart &c) -> zor::CommandButton & { return c.BH().cmdCaseEdit; }, "frmCase",
            [&](frmCase &w, frmChart &c) {
                // The admit date moved too, for the chart's list to show the change.
                const std::string edited = c.lvCase.ListItems()(2).SubItem(6);
                ASSERT_EQ(edited, "1");
                r.Retype(w.txtCaseAdmitDate, "01/12/24");
                r.Retype(w.txtComment, "Moved back.");
                // The look comes once the window's opener has finished: what
                // it needs outlives this window.
                const sweep_env::Look look{
                    chartplace::kBHCases, [&] { BackToPage(c, 2); },
                    [&, edited] {
                        const int row = RowOf(c.lvCase, 6, edited);
                        const bool moved =
                            varnix::Piece(G().get("KELVOCD", {edited, "0"}), '^', 4) == "3240112";
                        return row > 0 &&
                               (c.lvCase.ListItems()(row).SubItem(1) == "01/12/24") == moved;
                    }};
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                    [&] {
                        return std::map<std::string, int>{{"the case", casesWith("Moved back.")}};
                    },
                    look);
            });
    });
    changed.Report(changing);
    EXPECT_GT(changing.Cases(), 0);
}

// ---- patient information ----------------------------------------------------------

TEST_F(BHRecordsSweep, PatientInformation) {
    auto &r = Robot::Get();
    // History entries of `patient` for `factor`.
    auto factors = [&](const std::string &patient, const std::string &factor) {
        int n = 0;
        for (std::string e = G().order("KELVOPHX", {"0"}); !e.empty() && e != "AC"; e = G().order("KELVOPHX", {e}))
            if (G().get("KELVOPHX", {e, "0"}).rfind(factor + "^" + patient + "^", 0) == 0) ++n;
        return n;
    };
    auto flagOf = [&](const std::string &patient) { return FlagOf(patient); };
    const std::string record = kRecordPart;
    const std::string adopted = "the personal history factor ADOPTED", veteran = "the personal history factor VETERAN",
                      removal = "the removal of the personal history factor HISTORY OF ABUSE";
    // Patient 1 has a record, two factors to add and one to remove.
    Timed timed("a patient's information");
    SaveSweep sweep({record, adopted, veteran, removal});
    sweep.Run([&](SaveSweep &s) {
        Restart();
        FromBHTab<frmBHPatInfo>(
            0, nullptr, 0,
            [](frmChart &c) -> zor::CommandButton & { return c.BH().cmdBHPatInfoEdit; },
            "frmBHPatInfo",
            [&](frmBHPatInfo &w, frmChart &c) {
                r.Retype(w.txtPatientFlag, "7");
                bh_env::ChooseRows("", {"ADOPTED", "VETERAN"});
                r.Click(w.cmdAddPatHist);
                r.ChooseRow(w.lvPersonalHistory, "HISTORY OF ABUSE");
                r.Click(w.cmdDeletePatHist);
                // The flag and each factor shown exactly when the store holds it.
                const sweep_env::Look look{
                    chartplace::kBHPatientInfo, [&] { BackToPage(c, 0); },
                    [&] {
                        return (c.lblPatientFlag.Caption() == "7") == (flagOf("1") == 1) &&
                               (RowOf(c.lvPersonalHistory, 0, "ADOPTED") > 0) ==
                                   (factors("1", "4") > 0) &&
                               (RowOf(c.lvPersonalHistory, 0, "VETERAN") > 0) ==
                                   (factors("1", "3") > 0) &&
                               (RowOf(c.lvPersonalHistory, 0, "HISTORY OF ABUSE") > 0) ==
                                   (factors("1", "2") > 0);
                    }};
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                    [&] {
                        return std::map<std::string, int>{
                            {record, flagOf("1")},
                            {adopted, factors("1", "4")},
                            {veteran, factors("1", "3")},
                            {removal, factors("1", "2") == 0 ? 1 : 0}};
                    },
                    look);
            });
    });
    timed.Report(sweep);
    EXPECT_GT(sweep.Cases(), 0);
}

// Patient 2 has no record: the first save makes it under the patient's number.
TEST_F(BHRecordsSweep, PatientInformationFirstSaved) {
    auto &r = Robot::Get();
    const std::string record = kRecordPart;
    Timed made("a patient's first information");
    SaveSweep making({record});
    making.Run([&](SaveSweep &s) {
        Restart();
        gsPatientIEN = "2";
        FromBHTab<frmBHPatInfo>(
            0, nullptr, 0,
            [](frmChart &c) -> zor::CommandButton & { return c.BH().cmdBHPatInfoEdit; },
            "frmBHPatInfo",
            [&](frmBHPatInfo &w, frmChart &c) {
                r.Type(w.txtPatientFlag, "7");
                const sweep_env::Look look{
                    chartplace::kBHPatientInfo, [&] { BackToPage(c, 0); },
                    [&] { return (c.lblPatientFlag.Caption() == "7") == (FlagOf("2") == 1); }};
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                    [&] {
                        return std::map<std::string, int>{{record, FlagOf("2")}};
                    },
                    look);
            });
    });
    made.Report(making);
    EXPECT_GT(making.Cases(), 0);
}

// A suicide form deleted from the chart's BH tab while the Specials tab
// lists the suicide forms too: once the deletion stands, its row has left
// both lists.
TEST_F(BHRecordsSweep, SuicideFormDeletionFromTheChart) {
    auto &r = Robot::Get();
    // The messages name the form deleted, the first listed: its date, case
    // and act as its row shows them.
    std::string part;
    Restart();
    InChart([&](frmChart &c) {
        r.ClickTab(c.tabBHV, 4);
        ASSERT_GT(c.lvSuicide.ListItems().Count(), 0);
        zor::ListItem &row = c.lvSuicide.ListItems()(1);
        part = bh_env::DeletionOf("the suicide form", row.Text(), {row.SubItem(1), row.SubItem(3)});
    });
    ASSERT_FALSE(part.empty());
    Timed timed("a suicide form deleted from the chart");
    SaveSweep sweep({part});
    sweep.Run([&](SaveSweep &s) {
        Restart();
        InChart([&](frmChart &c) {
            r.ClickTab(c.tabChart, frmChart::TabSpecials);
            r.Click(c.cmdSuicide);
            r.ClickTab(c.tabChart, frmChart::TabBH);
            r.ClickTab(c.tabBHV, 4);
            ASSERT_GT(c.lvSuicide.ListItems().Count(), 0);
            const std::string form = c.lvSuicide.ListItems()(1).SubItem(4);
            auto listed = [&](zor::ListView &list) {
                for (int i = 1; i <= list.ListItems().Count(); ++i)
                    if (list.ListItems()(i).SubItem(4) == form) return i;
                return 0;
            };
            ASSERT_GT(listed(c.lvSpecials), 0);
            // The chart is what the user closes: the next look is at the
            // chart opened again, on its Suicide Form page.
            std::optional<bool> listedAgain;
            const sweep_env::Look look{
                chartplace::kSuicideForms,
                [&] {
                    EXPECT_TRUE(window_env::InChartOnClick(frmChart::TabBH, [&](frmChart &again) {
                        r.ClickTab(again.tabBHV, 4);
                        listedAgain = listed(again.lvSuicide) > 0;
                    }));
                },
                [&] {
                    const bool held = G().data("KELVOSUI", {form}) != 0;
                    if (c.IsLoaded())
                        return (listed(c.lvSuicide) > 0) == held &&
                               (listed(c.lvSpecials) > 0) == held;
                    return !listedAgain || *listedAgain == held;
                }};
            s.AtSave(
                env->Server(),
                [&] {
                    const int row = listed(c.lvSuicide);
                    ASSERT_GT(row, 0) << "deleted again";
                    r.ChooseRow(c.lvSuicide, row);
                    r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
                    r.Click(c.cmdSuicideDelete);
                },
                [&] { return c.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{
                        {part, G().data("KELVOSUI", {form}) == 0 ? 1 : 0}};
                },
                look);
            // A chart the user closed lists nothing any more.
            if (G().data("KELVOSUI", {form}) == 0 && !s.ClosedByTheUser()) {
                EXPECT_EQ(listed(c.lvSuicide), 0);
                EXPECT_EQ(listed(c.lvSpecials), 0);
            }
        });
    });
    timed.Report(sweep);
    EXPECT_GT(sweep.Cases(), 0);
}

// ---- suicide form ---------------------------------------------------------------------

class SuicideSweep : public suicide_env::SuicideTest {
protected:
    void Restart() {
        FreshCase(store_, *env);
        gbChartMode = kTrue;
    }
    // Opens the form (a stored one by its entry number, chosen in the list)
    // from the Suicide Form page of the chart's BH tab, as a user does, and
    // runs `inside`; a form still open afterwards is closed unsaved. With
    // `specials`, the Specials tab lists the suicide forms too.
    void FromChart(const std::string &ien, bool specials,
                   const std::function<void(frmSuicide &, frmChart &)> &inside) {
        auto &r = Robot::Get();
        EXPECT_TRUE(window_env::InChartOn(frmChart::TabBH, [&](frmChart &c) {
            if (specials) {
                r.ClickTab(c.tabChart, frmChart::TabSpecials);
                r.Click(c.cmdSuicide);
                r.ClickTab(c.tabChart, frmChart::TabBH);
            }
            r.ClickTab(c.tabBHV, 4);
            if (!ien.empty()) {
                const int row = RowOf(c.lvSuicide, 4, ien);
                ASSERT_GT(row, 0) << "form " << ien << " is not listed";
                r.ChooseRow(c.lvSuicide, row);
            }
            bool ran = false;
            r.OnModal("frmSuicide", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmSuicide &>(f);
                ran = true;
                inside(w, c);
                CloseUnsaved(w);
            });
            r.Click(ien.empty() ? c.BH().cmdSuicideAdd : c.BH().cmdSuicideEdit);
            EXPECT_TRUE(ran) << "the form did not show";
        }));
    }
    // Whether the row of form `ien` in `list` shows the local case number
    // the store holds (and is there exactly when the store holds the form).
    bool ShowsCaseNumber(zor::ListView &list, const std::string &ien) {
        const int row = RowOf(list, 4, ien);
        if (G().data("KELVOSUI", {ien}) == 0) return row == 0;
        return row > 0 && list.ListItems()(row).SubItem(1) ==
                              GetPiece(G().get("KELVOSUI", {ien, "0"}), "^", 2);
    }
    sweep_env::StoreSnapshot store_;
    static constexpr const char *kChangesPart = "the changes to the suicide form";
    varnix::Globals &G() { return env->Server().globals(); }
    // Entries of the multiple at `multiple` whose first value is `value`.
    int EntriesOf(varnix::Subs multiple, const std::string &value) {
        int n = 0;
        multiple.push_back("0");
        for (std::string e = G().order("KELVOSUI", multiple); !e.empty(); e = G().order("KELVOSUI", multiple)) {
            multiple.back() = e;
            varnix::Subs node = multiple;
            node.push_back("0");
            if (GetPiece(G().get("KELVOSUI", node), "^", 1) == value) ++n;
        }
        return n;
    }
};

TEST_F(SuicideSweep, SuicideForm) {
    auto &r = Robot::Get();
    // Patient 1's forms holding this local case number.
    auto formsNumbered = [&](const std::string &number) {
        std::vector<std::string> forms;
        for (std::string e = G().order("KELVOSUI", {"0"}); !e.empty() && e != "AC"; e = G().order("KELVOSUI", {e})) {
            const std::string node = G().get("KELVOSUI", {e, "0"});
            if (GetPiece(node, "^", 2) == number && GetPiece(node, "^", 4) == "1")
                forms.push_back(e);
        }
        return forms;
    };
    Timed added("a new suicide form");
    SaveSweep adding({"the suicide form"});
    adding.Run([&](SaveSweep &s) {
        Restart();
        FromChart("", true, [&](frmSuicide &w, frmChart &c) {
            r.Type(w.txtCaseNbr, "L-9");
            r.Retype(w.txtDate, "06/10/25");
            r.Click(w.chkMethod[4]);
            r.Click(w.chkMethod[7]);
            textAnswers = {"LAMP OIL"};
            ChooseEntries(w.cmdMethodAdd, {"ACETAMINOPHEN", "OTHER"});
            r.ClickTab(w.SSTab1, frmSuicide::kPageSubstance);
            r.Click(w.chkSubstance[2]);
            ChooseEntries(w.cmdDrugsAdd, {"ALCOHOL"});
            r.ClickTab(w.SSTab1, frmSuicide::kPageFactors);
            r.Click(w.chkConFact[8]);
            // Both the BH tab's list and the Specials tab's list of forms.
            const sweep_env::Look look{
                chartplace::kSuicideForms,
                [&] {
                    r.ClickTab(c.tabChart, frmChart::TabSpecials);
                    r.ClickTab(c.tabChart, frmChart::TabBH);
                },
                [&] {
                    const std::vector<std::string> held = formsNumbered("L-9");
                    return ListsAsHeld(G(), c.lvSuicide, 4, "KELVOSUI", held) &&
                           ListsAsHeld(G(), c.lvSpecials, 4, "KELVOSUI", held);
                }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{
                        {"the suicide form", int(formsNumbered("L-9").size())}};
                },
                look);
        });
    });
    added.Report(adding);
    EXPECT_GT(adding.Cases(), 0);
}

// Form 1 changed: a drug added to its stored overdose, a method added, its
// "Other:" method, its substances and a factor removed.
TEST_F(SuicideSweep, SuicideFormChanged) {
    auto &r = Robot::Get();
    const std::string changes = kChangesPart, method = "the removal of the method Other",
                      alcohol = "the removal of the substance ALCOHOL",
                      glue = "the removal of the substance OTHER (GLUE)",
                      factor = "the removal of the contributing factor Victim of Abuse (Current)";
    Timed changed("a changed suicide form");
    SaveSweep changing({method, alcohol, glue, factor, changes});
    changing.Run([&](SaveSweep &s) {
        Restart();
        FromChart("1", false, [&](frmSuicide &w, frmChart &) {
            EditStoredForm(w);
            const sweep_env::Look look{.none = "the chart's list of forms shows nothing these changes alter"};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    auto gone = [&](std::initializer_list<std::string> subs) {
                        return G().data("KELVOSUI", varnix::Subs(subs)) == 0 ? 1 : 0;
                    };
                    // The changes add one method "3" and one drug "2" under method 7.
                    const int added = EntriesOf({"1", "11"}, "3");
                    const int drugs = EntriesOf({"1", "11", "1", "11"}, "2");
                    return std::map<std::string, int>{{method, gone({"1", "11", "2"})},
                                                      {alcohol, gone({"1", "15", "1"})},
                                                      {glue, gone({"1", "15", "2"})},
                                                      {factor, gone({"1", "13", "1"})},
                                                      {changes, added == drugs ? added : -1}};
                },
                look);
        });
    });
    changed.Report(changing);
    EXPECT_GT(changing.Cases(), 0);
}

// Form 2's values and narrative alone changed: a filing that adds no entry,
// read back by its values.
TEST_F(SuicideSweep, SuicideFormValuesChanged) {
    auto &r = Robot::Get();
    const std::string changes = kChangesPart;
    Timed retyped("a suicide form's values changed");
    SaveSweep retyping({changes});
    retyping.Run([&](SaveSweep &s) {
        Restart();
        FromChart("2", false, [&](frmSuicide &w, frmChart &c) {
            r.Retype(w.txtCaseNbr, "C-202");
            r.ClickTab(w.SSTab1, frmSuicide::kPageNarrative);
            r.Retype(w.txtDescription, "Seen at home.\r\nFamily told.");
            const sweep_env::Look look{chartplace::kSuicideForms, [&] { BackToPage(c, 4); },
                                       [&] { return ShowsCaseNumber(c.lvSuicide, "2"); }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    const bool number =
                        GetPiece(G().get("KELVOSUI", {"2", "0"}), "^", 2) == "C-202";
                    const bool text = G().get("KELVOSUI", {"2", "41", "2", "0"}) == "Family told.";
                    return std::map<std::string, int>{{changes, number && text   ? 1
                                                                : number || text ? -1
                                                                                 : 0}};
                },
                look);
        });
    });
    retyped.Report(retyping);
    EXPECT_GT(retyping.Cases(), 0);
}

// A form deleted from the list of every patient's forms.
TEST_F(SuicideSweep, SuicideFormDeletion) {
    auto &r = Robot::Get();
    Timed timed("a suicide form deleted");
    // Form 2 listed; the messages name it by its date, patient, case and
    // act as its row shows them (a row under the same date shows none).
    std::string part;
    auto listForm = [&](frmSui &w) {
        r.Type(w.DTPickerDataViewStart, "01/01/2025");
        r.Type(w.DTPickerDataViewEnd, "12/31/2025");
        r.Click(w.cmdDisplay);
        auto &rows = w.lvSuicide.ListItems();
        for (int i = 1; i <= rows.Count(); ++i) {
            if (rows(i).SubItem(frmSui::kIENColumn) != "2") continue;
            int dated = i;
            while (dated > 1 && rt::Trim(rows(dated).Text()).empty())
                --dated;
            part = bh_env::DeletionOf("the suicide form", rows(dated).Text(),
                                      {rows(i).SubItem(1), rows(i).SubItem(2), rows(i).SubItem(4)});
            return i;
        }
        return 0;
    };
    {
        Restart();
        frmSui &w = zor::DefaultForm<frmSui>();
        w.Show();
        ASSERT_GT(listForm(w), 0);
        w.Unload();
        zor::DiscardDefaultForm<frmSui>();
    }
    SaveSweep sweep({part});
    sweep.Run([&](SaveSweep &s) {
        Restart();
        frmSui &w = zor::DefaultForm<frmSui>();
        w.Show();
        const int row = listForm(w);
        ASSERT_GT(row, 0);
        r.ChooseRow(w.lvSuicide, row);
        // The list of every patient's forms opens from the start-up and
        // behavioral-health options windows, never over a chart.
        const sweep_env::Look look{
            .none = "the list of every patient's forms is not opened from a chart"};
        s.AtSave(
            env->Server(),
            [&] {
                r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
                r.Click(w.cmdDelete);
            },
            [&] { return w.IsLoaded(); },
            [&] {
                return std::map<std::string, int>{{part, G().data("KELVOSUI", {"2"}) == 0 ? 1 : 0}};
            },
            look);
        w.Unload();
        zor::DiscardDefaultForm<frmSui>();
    });
    timed.Report(sweep);
    EXPECT_GT(sweep.Cases(), 0);
}

// ---- treatment plan --------------------------------------------------------------------

class PlanSweep : public BHRecordsSweep {
protected:
    static constexpr const char *kChangesPart = "the changes to the treatment plan";
    // Opens the plan (empty: a new one) from the Treatment Plan page of the
    // chart's BH tab, as a user does, and runs `inside`.
    void InPlan(const std::string &ien,
                const std::function<void(frmTreatmentPlan &, frmChart &)> &inside) {
        auto &r = Robot::Get();
        InChart([&](frmChart &c) {
            r.ClickTab(c.tabBHV, 3);
            if (!ien.empty()) {
                const int row = RowOf(c.lvTreatPlan, 6, ien);
                ASSERT_GT(row, 0) << "plan " << ien << " is not listed";
                r.ChooseRow(c.lvTreatPlan, row);
            }
            bool ran = false;
            r.OnModal("frmTreatmentPlan", [&](zor::Form &f) {
                ran = true;
                inside(dynamic_cast<frmTreatmentPlan &>(f), c);
                if (f.IsLoaded()) {
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
                        return m.Prompt == "Save Data before closing?" ? zor::vbNo
                                                                       : m.DefaultAnswer;
                    });
                    r.CloseWindow(f);
                }
            });
            r.Click(ien.empty() ? c.BH().cmdTreatPlanAdd : c.BH().cmdTreatPlanEdit);
            EXPECT_TRUE(ran) << "the plan did not show";
        });
    }
    // Whether the chart's row of plan `ien` shows the first line of its
    // problems and its review date as the store holds them.
    bool ShowsPlan(frmChart &c, const std::string &ien) {
        const int row = RowOf(c.lvTreatPlan, 6, ien);
        if (G().data("KELVOTP", {ien}) == 0) return row == 0;
        if (row == 0) return false;
        const zor::ListItem &shown = c.lvTreatPlan.ListItems()(row);
        const std::string review = GetPiece(G().get("KELVOTP", {ien, "0"}), "^", 9);
        return shown.SubItem(3) == G().get("KELVOTP", {ien, "11", "1", "0"}) &&
               shown.SubItem(5) == (review.empty() ? "" : ConvertDT(review, "mm/dd/yy"));
    }
    static void PickRow(zor::ListView &list, const std::string &text) {
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).Text() == text) return Robot::Get().ChooseRow(list, i);
        ADD_FAILURE() << text << " is not listed";
    }
    // The participants named `name` under review `review` of plan `plan`.
    int Participants(const std::string &plan, const std::string &review, const std::string &name) {
        int n = 0;
        for (const std::string &e : Below("KELVOTP", {plan, "41", review, "12"}))
            if (GetPiece(G().get("KELVOTP", {plan, "41", review, "12", e, "0"}), "^", 1) == name) ++n;
        return n;
    }
};

TEST_F(PlanSweep, TreatmentPlan) {
    auto &r = Robot::Get();
    // A new plan with an Axis IV code and a review with two participants.
    auto plansWith = [&](const std::string &problem) {
        int n = 0;
        for (std::string e = G().order("KELVOTP", {"0"}); !e.empty() && e != "AC"; e = G().order("KELVOTP", {e}))
            if (G().get("KELVOTP", {e, "11", "1", "0"}) == problem) ++n;
        return n;
    };
    Timed added("a new treatment plan");
    SaveSweep adding({"the treatment plan"});
    auto plansOf = [&](const std::string &problem) {
        std::vector<std::string> plans;
        for (std::string e = G().order("KELVOTP", {"0"}); !e.empty() && e != "AC";
             e = G().order("KELVOTP", {e}))
            if (G().get("KELVOTP", {e, "11", "1", "0"}) == problem) plans.push_back(e);
        return plans;
    };
    adding.Run([&](SaveSweep &s) {
        Restart();
        InPlan("", [&](frmTreatmentPlan &w, frmChart &c) {
            r.Retype(w.txtEstablish, "01/02/24");
            r.Retype(w.txtCaseAdmit, "01/01/24");
            r.Retype(w.txtProblem, "SLEEP");
            r.OnModal("frmChoose", [&](zor::Form &f) {
                r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), 1);
                r.Click(f, "cmdOK");
            });
            r.Click(w.cmdAxis4Add);
            r.ClickTab(w.SSTab1, 2);
            r.Click(w.cmdAdd);
            r.Retype(w.txtReviewDate, "06/01/24");
            r.Retype(w.txtRevNxt, "09/01/24");
            for (const char *who : {"DOE,JANE", "DOE,JOHN"}) {
                r.Click(w.cmdAddPartcp);
                r.Retype(w.txtParticipant, who);
                r.Retype(w.txtRelationship, "PARENT");
                r.Click(w.cmdOkPartcp);
            }
            r.Click(w.cmdOK);
            const sweep_env::Look look{
                chartplace::kBHPlans, [&] { BackToPage(c, 3); },
                [&] { return ListsAsHeld(G(), c.lvTreatPlan, 6, "KELVOTP", plansOf("SLEEP")); }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{{"the treatment plan", plansWith("SLEEP")}};
                },
                look);
        });
    });
    added.Report(adding);
    EXPECT_GT(adding.Cases(), 0);
}

// Plan 1 changed: its GAF, an Axis IV code taken out, the review of 04/12/24
// moved to 04/15/24 with its participants, the review of 05/01/24 deleted;
// the review stored under entry 1 moves to its date.
TEST_F(PlanSweep, TreatmentPlanChanged) {
    auto &r = Robot::Get();
    const std::string changes = kChangesPart,
                      earlier = "the removal of the earlier entry of the review of 06/01/24",
                      moved = "the removal of the review of 04/12/24", deleted = "the removal of the review of 05/01/24";
    Timed changed("a changed treatment plan");
    SaveSweep changing({changes, earlier, moved, deleted});
    changing.Run([&](SaveSweep &s) {
        Restart();
        InPlan("1", [&](frmTreatmentPlan &w, frmChart &c) {
            r.Retype(w.txtAxis5, "60");
            PickRow(w.lvAxis4, "2");
            r.Click(w.cmdAxis4Delete);
            r.ClickTab(w.SSTab1, 2);
            PickRow(w.lvReviewDates, "04/12/24");
            r.Click(w.cmdEdit);
            r.Retype(w.txtReviewDate, "04/15/24");
            r.Click(w.cmdOK);
            PickRow(w.lvReviewDates, "05/01/24");
            r.Click(w.cmdDelete);
            const sweep_env::Look look{chartplace::kBHPlans, [&] { BackToPage(c, 3); },
                                       [&] { return ShowsPlan(c, "1"); }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    auto gone = [&](const std::string &review) {
                        return G().data("KELVOTP", {"1", "41", review}) == 0 ? 1 : 0;
                    };
                    // The one filing: the GAF, the code gone, the moved review
                    // with both its participants, the review under its date.
                    const bool gaf = G().get("KELVOTP", {"1", "16"}) == "60";
                    const int mother = Participants("1", "3240415", "BEHAV,MOTHER");
                    const int sam = Participants("1", "3240415", "SMITH,SAM");
                    const bool whole = gaf && G().data("KELVOTP", {"1", "9", "2"}) == 0 &&
                                       mother == sam &&
                                       G().data("KELVOTP", {"1", "41", "3240601"}) != 0;
                    const bool none =
                        !gaf && mother == 0 && G().data("KELVOTP", {"1", "41", "3240601"}) == 0;
                    return std::map<std::string, int>{{changes, whole  ? mother
                                                                : none ? 0
                                                                       : -1},
                                                      {earlier, gone("1")},
                                                      {moved, gone("3240412")},
                                                      {deleted, gone("3240501")}};
                },
                look);
        });
    });
    changed.Report(changing);
    EXPECT_GT(changing.Cases(), 0);
}

// The plan's own fields alone changed: a filing that adds no entry, read
// back by its values. The problems' first line, which the chart lists,
// changes too.
TEST_F(PlanSweep, TreatmentPlanFieldsChanged) {
    auto &r = Robot::Get();
    const std::string changes = kChangesPart;
    Timed retyped("a treatment plan's fields changed");
    SaveSweep retyping({changes});
    retyping.Run([&](SaveSweep &s) {
        Restart();
        InPlan("1", [&](frmTreatmentPlan &w, frmChart &c) {
            r.Retype(w.txtAxis5, "60");
            r.Retype(w.txtProblem, "LOW MOOD\rPOOR SLEEP");
            const sweep_env::Look look{chartplace::kBHPlans, [&] { BackToPage(c, 3); },
                                       [&] { return ShowsPlan(c, "1"); }};
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    const bool gaf = G().get("KELVOTP", {"1", "16"}) == "60";
                    const bool problems = G().get("KELVOTP", {"1", "11", "1", "0"}) == "LOW MOOD" &&
                                          G().get("KELVOTP", {"1", "11", "2", "0"}) == "POOR SLEEP";
                    return std::map<std::string, int>{{changes, gaf && problems   ? 1
                                                                : gaf || problems ? -1
                                                                                  : 0}};
                },
                look);
        });
    });
    retyped.Report(retyping);
    EXPECT_GT(retyping.Cases(), 0);
}

} // namespace sweep_bhrecords_test_cases
