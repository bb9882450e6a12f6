// The fault sweep of every deletion of the chart: the connection cut at each
// request a deletion sends, before the server runs it and after (its reply
// lost), the server back at once or gone until the chart has told. What the
// chart says is true to the store: a deletion that happened is never told
// as failed, one that did not is said not done, one that cannot be known is
// said to be in doubt. Once the server is back, the user's next look at the
// list shows what the store holds, and Delete again (when the entry is
// still there) deletes it once, without a failure.
#include "demochart_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace sweep_deletions_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// The entry a deletion is of: how the chart's list shows it and where the
// store keeps it.
struct Entry {
    std::string shown;             // what tells its row (a text or a hidden entry number)
    std::vector<std::string> node; // its node in the store
    std::string global;
};

// One way of deleting: the list, where it stands, its row, and the button.
// The window is the chart, or the list window `window` makes.
struct Path {
    const char *name;
    const char *part; // the deletion's words in the messages, less what names the entry
    // Where the chart shows the list, in the messages' words (none: the
    // record shows in no chart).
    std::string place;
    // Brings the window to the list and picks the entry to delete; false
    // when none can be picked.
    std::function<bool(zor::Form &, Entry &)> pick;
    // Chooses the entry's row again (after the list was read again):
    // false when the list no longer shows it.
    std::function<bool(zor::Form &, const Entry &)> choose;
    // Whether the list shows the entry.
    std::function<bool(zor::Form &, const Entry &)> listed;
    // Presses Delete and answers the question it asks.
    std::function<void(zor::Form &, const Entry &)> press;
    // The user's next action that shows the list, once the server is back.
    std::function<void(zor::Form &)> look;
    // A list window of its own (shown and closed by the test); none: the chart.
    std::function<std::unique_ptr<zor::Form>()> window;
};

frmChart &Chart(zor::Form &f) {
    return dynamic_cast<frmChart &>(f);
}

int RowWith(zor::ListView &list, int column, const std::string &text) {
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        if ((column == 0 ? row.Text() : row.SubItem(column)) == text) return i;
    }
    return 0;
}

// The record of gaProblemRecords a row of the Prob tab stands for.
std::string RecordOf(const zor::ListItem &row) {
    const std::string &tag = row.Tag();
    if (tag.empty() || tag.find_first_not_of("0123456789") != std::string::npos) return {};
    const size_t i = std::stoul(tag);
    return i < gaProblemRecords.size() ? gaProblemRecords[i] : std::string();
}

// The first row of the list that names an entry of `global` by its number
// in the hidden column `column`.
bool FirstEntry(zor::ListView &l, int column, const char *global, Entry &e) {
    for (int i = 1; i <= l.ListItems().Count(); ++i) {
        const std::string ien = l.ListItems()(i).SubItem(column);
        if (ien.empty() || ien.find_first_not_of("0123456789") != std::string::npos) continue;
        e = {ien, {ien}, global};
        return true;
    }
    return false;
}

// Chooses the row of the entry: false when the list does not show it.
bool ChooseEntry(zor::ListView &l, int column, const Entry &e) {
    const int row = RowWith(l, column, e.shown);
    if (row) Robot::Get().ChooseRow(l, row);
    return row != 0;
}

// A path of a list of the BH tab's page `page`: the entry number in the
// hidden column `column`, in the global `global`.
Path BHPath(const char *name, const char *part, int page, zor::ListView frmChart::*list, int column,
            zor::CommandButton frmChart::*button, const char *global) {
    Path p;
    p.name = name;
    p.part = part;
    p.pick = [=](zor::Form &form, Entry &e) {
        frmChart &c = Chart(form);
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabBH);
        r.ClickTab(c.tabBHV, page);
        zor::ListView &l = c.*list;
        return FirstEntry(l, column, global, e);
    };
    p.choose = [=](zor::Form &form, const Entry &e) {
        return ChooseEntry(Chart(form).*list, column, e);
    };
    p.listed = [=](zor::Form &form, const Entry &e) {
        return RowWith(Chart(form).*list, column, e.shown) != 0;
    };
    p.press = [=](zor::Form &form, const Entry &) {
        frmChart &c = Chart(form);
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(c.*button);
    };
    // Another page, then the list's own: the tab reads what was marked.
    p.look = [=](zor::Form &form) {
        frmChart &c = Chart(form);
        Robot::Get().ClickTab(c.tabBHV, page == 1 ? 2 : 1);
        Robot::Get().ClickTab(c.tabBHV, page);
    };
    return p;
}

// A path of a list window of its own (the all-patient visits, the
// administrative entries, the groups, the suicide forms): Display lists, the
// entry number in the hidden column `column`, in the global `global`.
template <class W>
Path ListWindowPath(const char *name, const char *part, zor::ListView W::*list, int column,
                    const char *global) {
    Path p;
    p.name = name;
    p.part = part;
    p.window = [] { return std::unique_ptr<zor::Form>(std::make_unique<W>()); };
    p.pick = [=](zor::Form &form, Entry &e) {
        W &w = dynamic_cast<W &>(form);
        zor::ListView &l = w.*list;
        if (l.ListItems().Count() == 0) Robot::Get().Click(w.cmdDisplay);
        return FirstEntry(l, column, global, e);
    };
    p.choose = [=](zor::Form &form, const Entry &e) {
        return ChooseEntry(dynamic_cast<W &>(form).*list, column, e);
    };
    p.listed = [=](zor::Form &form, const Entry &e) {
        return RowWith(dynamic_cast<W &>(form).*list, column, e.shown) != 0;
    };
    p.press = [](zor::Form &form, const Entry &) {
        Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        Robot::Get().Click(dynamic_cast<W &>(form).cmdDelete);
    };
    // The window's Display lists what the server holds.
    p.look = [](zor::Form &form) { Robot::Get().Click(dynamic_cast<W &>(form).cmdDisplay); };
    return p;
}

Path ShownIn(Path p, const char *place) {
    p.place = place;
    return p;
}

std::vector<Path> Paths() {
    std::vector<Path> paths;
    {
        // A problem of the Prob tab, with its notes.
        Path p;
        p.name = "a problem";
        p.part = "the deletion of problem ";
        p.place = chartplace::kProblems;
        p.pick = [](zor::Form &form, Entry &e) {
            frmChart &c = Chart(form);
            Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
            if (c.lvProblems.ListItems().Count() < 2) return false;
            zor::ListItem &row = c.lvProblems.ListItems()(2);
            const std::string ien = GetPiece(RecordOf(row), "^", 7);
            e = {row.Text(), {ien}, "KEMRAPROB"};
            return !ien.empty();
        };
        p.choose = [](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            const int row = RowWith(c.lvProblems, 0, e.shown);
            if (row) Robot::Get().ChooseRow(c.lvProblems, row);
            return row != 0;
        };
        p.listed = [](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            return RowWith(c.lvProblems, 0, e.shown) != 0;
        };
        p.press = [](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ExpectMsgBox("Delete Problem " + e.shown + "?", zor::vbYes);
            r.Click(c.cmdDelProb);
        };
        // Choosing a problem shows what the tab holds.
        p.look = [](zor::Form &form) { Robot::Get().ChooseRow(Chart(form).lvProblems, 1); };
        paths.push_back(p);
    }
    {
        // A note of a problem of the Prob tab.
        Path p;
        p.name = "a note";
        p.part = "the deletion of note ";
        p.place = chartplace::kNotes;
        p.pick = [](zor::Form &form, Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabProb);
            for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i) {
                r.ChooseRow(c.lvProblems, i);
                if (c.lvNotes.ListItems().Count() < 1 ||
                    c.lvNotes.ListItems()(1).Text() == "No Notes")
                    continue;
                const std::string note = RecordOf(c.lvNotes.ListItems()(1));
                e = {c.lvNotes.ListItems()(1).Text(),
                     {GetPiece(note, "^", 2), "11", GetPiece(note, "^", 3)},
                     "KEMRAPROB"};
                return true;
            }
            return false;
        };
        // The note's problem chosen, then the note.
        auto problemOf = [](const Entry &e) { return e.shown.substr(0, e.shown.find(':')); };
        p.choose = [problemOf](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            const int problem = RowWith(c.lvProblems, 0, problemOf(e));
            if (!problem) return false;
            r.ChooseRow(c.lvProblems, problem);
            const int row = RowWith(c.lvNotes, 0, e.shown);
            if (row) r.ChooseRow(c.lvNotes, row);
            return row != 0;
        };
        p.listed = [problemOf](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            zor::ListItem *problem = c.lvProblems.SelectedItem();
            return problem && problem->Text() == problemOf(e) &&
                   RowWith(c.lvNotes, 0, e.shown) != 0;
        };
        p.press = [](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ExpectMsgBox("Delete Note " + e.shown, zor::vbYes);
            r.Click(c.cmdRemoveNote);
        };
        // Choosing the note's problem lists its notes.
        p.look = [](zor::Form &form) {
            frmChart &c = Chart(form);
            zor::ListItem *problem = c.lvProblems.SelectedItem();
            Robot::Get().ChooseRow(c.lvProblems, problem ? problem->Index() : 1);
        };
        paths.push_back(p);
    }
    paths.push_back(ShownIn(BHPath("a visit", "the deletion of the visit", 1, &frmChart::lvVisit, 8,
                                   &frmChart::cmdVisitDelete, "KELVOREC"),
                            chartplace::kBHVisits));
    paths.push_back(ShownIn(BHPath("a case", "the deletion of the case", 2, &frmChart::lvCase, 6,
                                   &frmChart::cmdCaseDelete, "KELVOCD"),
                            chartplace::kBHCases));
    paths.push_back(
        ShownIn(BHPath("a treatment plan", "the deletion of the treatment plan", 3,
                       &frmChart::lvTreatPlan, 6, &frmChart::cmdTreatPlanDelete, "KELVOTP"),
                chartplace::kBHPlans));
    paths.push_back(
        ShownIn(BHPath("a suicide form", "the deletion of the suicide form", 4,
                       &frmChart::lvSuicide, 4, &frmChart::cmdSuicideDelete, "KELVOSUI"),
                chartplace::kSuicideForms));
    {
        // A suicide form of the Specials tab's view.
        Path p = BHPath("a suicide form of the Specials tab", "the deletion of the suicide form", 4,
                        &frmChart::lvSpecials, 4, &frmChart::cmdSuiDelete, "KELVOSUI");
        p.place = chartplace::kSuicideForms;
        p.pick = [](zor::Form &form, Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabSpecials);
            r.Click(c.cmdSuicide);
            return FirstEntry(c.lvSpecials, 4, "KELVOSUI", e);
        };
        // Another tab and back: the view shown is read again.
        p.look = [](zor::Form &form) {
            frmChart &c = Chart(form);
            Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
            Robot::Get().ClickTab(c.tabChart, frmChart::TabSpecials);
        };
        paths.push_back(p);
    }
    paths.push_back(ShownIn(ListWindowPath<frmVisit>("a visit of the visit entry window",
                                                     "the deletion of the visit",
                                                     &frmVisit::lvVisit, 9, "KELVOREC"),
                            chartplace::kBHVisits));
    paths.push_back(ListWindowPath<frmAdm>("an administrative entry",
                                           "the deletion of the administrative entry",
                                           &frmAdm::lvAdmin, frmAdm::colIEN, "KELVOREC"));
    paths.push_back(ListWindowPath<frmGroup>("a group entry", "the deletion of the group entry",
                                             &frmGroup::lvGroup, frmGroup::kIENColumn, "KELVOGRP"));
    paths.push_back(
        ShownIn(ListWindowPath<frmSui>("a suicide form of the suicide form window",
                                       "the deletion of the suicide form", &frmSui::lvSuicide,
                                       frmSui::kIENColumn, "KELVOSUI"),
                chartplace::kSuicideForms));
    return paths;
}

class DeletionSweep : public demochart_env::DemoChartTest,
                      public ::testing::WithParamInterface<int> {
protected:
    // The tabs of the lists and the keys of their deletions.
    void SetUp() override {
        StartDemoChart({"ZORVANE", "ZORTPR", "ZORPRD", "ZORPRNA", "ZORPRNR", "ZORTSP", "ZORBHT",
                        "ZORSUI", "ZORBHDEL", "ZORBHV", "ZORBHA", "ZORBHG"},
                       5);
    }

    bool OnServer(const Entry &e) { return env->Server().globals().data(e.global, e.node) != 0; }

    // Runs `inside` in BRISTLECONE,ADAM's chart, opened as a user opens it.
    // Runs `inside` in the path's window: its own list window, or the chart.
    void Open(const Path &path, const std::function<void(zor::Form &)> &inside) {
        if (!path.window) return InChart(inside);
        std::unique_ptr<zor::Form> w = path.window();
        w->Show();
        inside(*w);
        if (w->IsLoaded()) w->Discard();
    }

    // BRISTLECONE,ADAM's chart; closed at once afterwards, whatever it keeps
    // in doubt (each case has its own).
    void InChart(const std::function<void(zor::Form &)> &inside) {
        InChartOf("bristlecone", "BRISTLECONE,ADAM", [&](frmChart &c) {
            inside(c);
            if (c.IsLoaded()) c.Discard();
        });
    }

    // The failures said since `seen`, a list not read among them: with the
    // server back, nothing may fail to read.
    static std::vector<std::string> FailuresSince(size_t seen) {
        std::vector<std::string> out;
        const auto &boxes = Robot::Get().MessageBoxes();
        for (size_t i = seen; i < boxes.size(); ++i) {
            const auto &m = boxes[i];
            if (m.Caption == "Error" || m.Icon == zor::vbCritical || m.Icon == zor::vbExclamation)
                out.push_back(m.Text);
        }
        return out;
    }

    sweep_env::StoreSnapshot store;
};

TEST_P(DeletionSweep, WhatIsSaidAndShownIsTrueToTheStore) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());

    // The requests of the deletion, with the server up.
    int requests = 0;
    Open(path, [&](zor::Form &c) {
        Entry e;
        ASSERT_TRUE(path.pick(c, e)) << "nothing to delete";
        ASSERT_TRUE(OnServer(e));
        ASSERT_TRUE(path.choose(c, e));
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        const size_t seen = r.MessageBoxes().size();
        server.setRequestLog(true);
        path.press(c, e);
        requests = int(server.takeRequestLog().size());
        server.setRequestLog(false);
        r.OnAnyMsgBox(nullptr);
        EXPECT_FALSE(OnServer(e));
        EXPECT_FALSE(path.listed(c, e));
        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>());
    });
    ASSERT_GT(requests, 0);

    int cases = 0;
    for (int n = 1; n <= requests; ++n)
        for (bool after : {false, true})
            for (bool away : {false, true}) {
                SCOPED_TRACE("connection cut at request " + std::to_string(n) +
                             " of the deletion, " +
                             (after ? "after the server ran it" : "before the server ran it") +
                             (away ? ", the server gone until the chart told"
                                   : ", the server back at once"));
                store.Restore(server.globals());
                Open(path, [&](zor::Form &c) {
                    Entry e;
                    ASSERT_TRUE(path.pick(c, e));
                    ASSERT_TRUE(path.choose(c, e));
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
                    if (away) testenv::SetCallbackWait(300);
                    server.setAwayAtDrop(away);
                    server.dropRequestAt(n, after);
                    size_t seen = r.MessageBoxes().size();
                    path.press(c, e);
                    const bool fired = !server.dropPending();
                    server.dropRequestAt(0);
                    server.setAwayAtDrop(false);
                    ASSERT_TRUE(fired) << "the deletion sent fewer requests";

                    const bool gone = !OnServer(e);
                    const std::vector<std::string> said = FailuresSince(seen);
                    sweep_env::ExpectCauseFirst(said, away);
                    const std::string part = path.part;
                    auto names = [&](const std::string &heading) {
                        for (const std::string &text : said)
                            if (text.find(heading + "\r\n  " + part) != std::string::npos)
                                return true;
                        return false;
                    };
                    const std::string last = said.empty() ? std::string() : said.back();
                    if (gone) {
                        EXPECT_FALSE(names("Not saved:"))
                            << "deleted, but said not deleted: " << last;
                        EXPECT_EQ(last.find("Not Deleted"), std::string::npos) << last;
                        if (!away) EXPECT_TRUE(said.empty()) << "deleted, but said: " << last;
                        if (!away) EXPECT_FALSE(path.listed(c, e)) << "deleted, but its row stays";
                    } else {
                        EXPECT_TRUE(names("Not saved:") || (away && names("May have been saved:")))
                            << "not deleted, and not said so: \"" << last << "\"";
                        EXPECT_TRUE(path.listed(c, e)) << "not deleted, but its row went";
                    }
                    if (!away) EXPECT_FALSE(names("May have been saved:")) << last;
                    // In doubt, the user is sent where the list shows.
                    if (names("May have been saved:") && !path.place.empty())
                        EXPECT_NE(last.find("look at " + path.place), std::string::npos) << last;

                    if (away) {
                        // Back: the user's next look at the list shows the store.
                        std::string why;
                        ASSERT_TRUE(server.comeBack(&why)) << why;
                        testenv::SetCallbackWait(30000);
                        seen = r.MessageBoxes().size();
                        path.look(c);
                        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>())
                            << "at the look, the server back";
                        EXPECT_EQ(path.listed(c, e), !gone)
                            << "the server back, the list does not show the store; said: "
                            << (said.empty() ? std::string() : said.back());
                    }
                    // Delete again: the entry goes once, without a failure.
                    if (!gone && path.choose(c, e)) {
                        seen = r.MessageBoxes().size();
                        path.press(c, e);
                        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>())
                            << "at Delete again";
                        EXPECT_FALSE(OnServer(e)) << "Delete again did not delete it";
                        EXPECT_FALSE(path.listed(c, e)) << "deleted again, but its row stays";
                    }
                    r.OnAnyMsgBox(nullptr);
                });
                if (::testing::Test::HasFatalFailure()) return;
                ++cases;
            }
    std::cout << path.name << ": " << cases << " cuts\n";
}

std::string PathName(const ::testing::TestParamInfo<int> &info) {
    static const char *const names[] = {"Problem",
                                        "Note",
                                        "Visit",
                                        "Case",
                                        "TreatmentPlan",
                                        "SuicideForm",
                                        "SpecialsSuicideForm",
                                        "VisitEntryWindow",
                                        "AdministrativeEntry",
                                        "GroupEntry",
                                        "SuicideFormWindow"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryDeletion, DeletionSweep, ::testing::Range(0, 11), PathName);

} // namespace sweep_deletions_test_cases
