// The fault sweep of every deletion of the chart: the connection cut at each
// request a deletion sends, before the server runs it and after (its reply
// lost), the server back at once or gone until the chart has told. What the
// chart says is true to the store: a deletion that happened is never told
// as failed, one that did not is said not done, one that cannot be known is
// said to be in doubt. Once the server is back, the user clicks the row
// still listed and presses Delete at once: the question names the entry
// clicked (the test answers Yes only then), the entry goes once without a
// failure, and no entry the user did not name is lost from the store; the
// user's next look at the list shows what the store holds. A kept deletion
// whose look-up cannot read is never told done while the store holds the
// entry, and one the server made is not sent again.
#include "demochart_env.h"
#include "storechange.h"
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
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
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
    // How the chart's own messages name it ("Problem NC2"); none for a record
    // of the BH lists.
    std::string named = {};
    // What the user reads on its row to know it (its date, its provider ...):
    // a question that names it shows them all.
    std::vector<std::string> seen = {};
};

// One way of deleting: the list, where it stands, its row, and the button.
// The window is the chart, or the list window `window` makes.
struct Path {
    const char *name;
    // How the messages name the record deleted, less what names the entry
    // (which follows: the problem's or note's ID, or " of " and the record
    // as its row shows it).
    const char *part;
    // The request that deletes (a procedure, or the record set's filing).
    const char *filing;
    // Where the list shows, in the messages' words (none: where the record
    // shows is not named).
    std::string place;
    // Brings the window to the list and picks the entry to delete, one
    // other than the entry shown as `besides` when that is not empty; false
    // when none can be picked.
    std::function<bool(zor::Form &, Entry &, const std::string &besides)> pickBesides;
    std::function<bool(zor::Form &, Entry &)> pick;
    // The user's click on the entry's row (which may read the list again):
    // false when the list no longer shows it.
    std::function<bool(zor::Form &, const Entry &)> choose;
    // Whether the list shows the entry.
    std::function<bool(zor::Form &, const Entry &)> listed;
    // The Delete button.
    std::function<zor::CommandButton &(zor::Form &)> button;
    // Whether the question Delete asks names the entry.
    std::function<bool(const std::string &, const Entry &)> names;
    // The user's next action that shows the list, once the server is back.
    std::function<void(zor::Form &)> look;
    // A list window of its own (shown and closed by the test); none: the chart.
    std::function<std::unique_ptr<zor::Form>()> window;
    // The reads a kept deletion's look-up sends.
    std::vector<std::string> lookUp = {"WEX GETDE", "WEX GENLIST"};
};

// Whether `item`, a record a message lists under a deletion's headings, is
// `e`: the path's words, then what names the entry (the problem's or note's
// ID; or the record as its row shows it, every text the user reads to know
// it).
bool IsDeletionOf(const std::string &item, const Path &path, const Entry &e) {
    if (!e.named.empty()) return item == path.part + e.shown;
    if (item.rfind(std::string(path.part) + " of ", 0) != 0 || e.seen.empty()) return false;
    for (const std::string &text : e.seen)
        if (item.find(text) == std::string::npos) return false;
    return true;
}

// The parts a message lists under `heading` ("Not deleted:" ...).
std::vector<std::string> Under(const std::string &text, const std::string &heading) {
    std::vector<std::string> items;
    std::istringstream lines(text);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("  ", 0) == 0) {
            if (in) items.push_back(line.substr(2));
            continue;
        }
        in = line == heading;
    }
    return items;
}

// The records a message lists under a deletion's headings.
std::vector<std::string> DeletionsListed(const std::string &text) {
    std::vector<std::string> items;
    const sweep_env::Headings &h = sweep_env::kDeletionHeadings;
    for (const char *heading : {h.done, h.notDone, h.inDoubt})
        for (const std::string &item : Under(text, heading))
            items.push_back(item);
    return items;
}

// Whether any heading of the message lists the deletion of `e`.
bool ListsDeletionOf(const std::string &text, const Path &path, const Entry &e) {
    for (const std::string &item : DeletionsListed(text))
        if (IsDeletionOf(item, path, e)) return true;
    return false;
}

// A record's question names it: the system's question, then what its row
// shows.
bool NamesRecord(const std::string &question, const Entry &e) {
    if (question.rfind("Are you sure you want to delete this record?", 0) != 0) return false;
    for (const std::string &text : e.seen)
        if (question.find(text) == std::string::npos) return false;
    return !e.seen.empty();
}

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
// in the hidden column `column`; `seen`: the columns a user reads to know
// it, besides its date (the row's text, or the text of the row above that
// a blank one continues).
bool FirstEntry(zor::ListView &l, int column, const char *global, const std::vector<int> &seen,
                Entry &e, const std::string &besides = {}) {
    for (int i = 1; i <= l.ListItems().Count(); ++i) {
        zor::ListItem &row = l.ListItems()(i);
        const std::string ien = row.SubItem(column);
        if (ien.empty() || ien.find_first_not_of("0123456789") != std::string::npos) continue;
        if (ien == besides) continue;
        e = {ien, {ien}, global};
        int dated = i;
        while (dated > 1 && rt::Trim(l.ListItems()(dated).Text()).empty())
            --dated;
        e.seen.push_back(l.ListItems()(dated).Text());
        for (int c : seen)
            if (!row.SubItem(c).empty()) e.seen.push_back(row.SubItem(c));
        return true;
    }
    return false;
}

// The user's click on the entry's row: false when the list does not show
// it chosen afterwards (the click may read the list again).
bool ChooseEntry(zor::ListView &l, int column, const Entry &e) {
    if (const int row = RowWith(l, column, e.shown)) Robot::Get().ChooseRow(l, row);
    const int row = RowWith(l, column, e.shown);
    return row != 0 && l.SelectedItem() == &l.ListItems()(row);
}

// A path of a list of the BH tab's page `page`: the entry number in the
// hidden column `column`, in the global `global`.
Path BHPath(const char *name, const char *part, const char *filing, int page,
            zor::ListView frmChart::*list, int column, zor::CommandButton frmChart::*button,
            const char *global, std::vector<int> seen) {
    Path p;
    p.name = name;
    p.part = part;
    p.filing = filing;
    p.pickBesides = [=](zor::Form &form, Entry &e, const std::string &besides) {
        frmChart &c = Chart(form);
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabBH);
        r.ClickTab(c.tabBHV, page);
        zor::ListView &l = c.*list;
        return FirstEntry(l, column, global, seen, e, besides);
    };
    p.choose = [=](zor::Form &form, const Entry &e) {
        return ChooseEntry(Chart(form).*list, column, e);
    };
    p.listed = [=](zor::Form &form, const Entry &e) {
        return RowWith(Chart(form).*list, column, e.shown) != 0;
    };
    p.button = [=](zor::Form &form) -> zor::CommandButton & { return Chart(form).*button; };
    p.names = NamesRecord;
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
Path ListWindowPath(const char *name, const char *part, const char *filing, zor::ListView W::*list,
                    int column, const char *global, std::vector<int> seen) {
    Path p;
    p.name = name;
    p.part = part;
    p.filing = filing;
    p.window = [] { return std::unique_ptr<zor::Form>(std::make_unique<W>()); };
    p.pickBesides = [=](zor::Form &form, Entry &e, const std::string &besides) {
        W &w = dynamic_cast<W &>(form);
        zor::ListView &l = w.*list;
        if (l.ListItems().Count() == 0) Robot::Get().Click(w.cmdDisplay);
        return FirstEntry(l, column, global, seen, e, besides);
    };
    p.choose = [=](zor::Form &form, const Entry &e) {
        return ChooseEntry(dynamic_cast<W &>(form).*list, column, e);
    };
    p.listed = [=](zor::Form &form, const Entry &e) {
        return RowWith(dynamic_cast<W &>(form).*list, column, e.shown) != 0;
    };
    p.button = [](zor::Form &form) -> zor::CommandButton & {
        return dynamic_cast<W &>(form).cmdDelete;
    };
    p.names = NamesRecord;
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
        p.part = "problem ";
        p.filing = "ZOR EDITPROBLEM";
        p.place = chartplace::kProblems;
        // One with a problem listed below it, to take its row.
        p.pickBesides = [](zor::Form &form, Entry &e, const std::string &besides) {
            frmChart &c = Chart(form);
            Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
            for (int i = 2; i < c.lvProblems.ListItems().Count(); ++i) {
                zor::ListItem &row = c.lvProblems.ListItems()(i);
                if (row.Text() == besides) continue;
                const std::string ien = GetPiece(RecordOf(row), "^", 7);
                e = {row.Text(), {ien}, "KEMRAPROB", "Problem " + row.Text()};
                return !ien.empty();
            }
            return false;
        };
        p.lookUp = {"ZOR GETPROBLEMS"};
        p.choose = [](zor::Form &form, const Entry &e) {
            return ChooseEntry(Chart(form).lvProblems, 0, e);
        };
        p.listed = [](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            return RowWith(c.lvProblems, 0, e.shown) != 0;
        };
        p.button = [](zor::Form &form) -> zor::CommandButton & { return Chart(form).cmdDelProb; };
        p.names = [](const std::string &q, const Entry &e) {
            return q == "Delete Problem " + e.shown + "?";
        };
        // Choosing a problem shows what the tab holds.
        p.look = [](zor::Form &form) { Robot::Get().ChooseRow(Chart(form).lvProblems, 1); };
        paths.push_back(p);
    }
    {
        // A note of a problem of the Prob tab.
        Path p;
        p.name = "a note";
        p.part = "note ";
        p.filing = "ZOR EDITNOTE";
        p.place = chartplace::kNotes;
        p.pickBesides = [](zor::Form &form, Entry &e, const std::string &besides) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabProb);
            for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i) {
                r.ChooseRow(c.lvProblems, i);
                for (int n = 1; n <= c.lvNotes.ListItems().Count(); ++n) {
                    zor::ListItem &row = c.lvNotes.ListItems()(n);
                    if (row.Text() == "No Notes" || row.Text() == besides) continue;
                    const std::string note = RecordOf(row);
                    e = {row.Text(),
                         {GetPiece(note, "^", 2), "11", GetPiece(note, "^", 3)},
                         "KEMRAPROB",
                         "Note " + row.Text()};
                    return true;
                }
            }
            return false;
        };
        p.lookUp = {"ZOR GETPROBLEMS"};
        // The note's problem chosen (when it is not), then the note.
        auto problemOf = [](const Entry &e) { return e.shown.substr(0, e.shown.find(':')); };
        p.choose = [problemOf](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            const int problem = RowWith(c.lvProblems, 0, problemOf(e));
            if (!problem) return false;
            zor::ListItem *chosen = c.lvProblems.SelectedItem();
            if (!chosen || chosen->Index() != problem) r.ChooseRow(c.lvProblems, problem);
            return ChooseEntry(c.lvNotes, 0, e);
        };
        p.listed = [problemOf](zor::Form &form, const Entry &e) {
            frmChart &c = Chart(form);
            zor::ListItem *problem = c.lvProblems.SelectedItem();
            return problem && problem->Text() == problemOf(e) &&
                   RowWith(c.lvNotes, 0, e.shown) != 0;
        };
        p.button = [](zor::Form &form) -> zor::CommandButton & {
            return Chart(form).cmdRemoveNote;
        };
        p.names = [](const std::string &q, const Entry &e) { return q == "Delete Note " + e.shown; };
        // Choosing the note's problem lists its notes.
        p.look = [](zor::Form &form) {
            frmChart &c = Chart(form);
            zor::ListItem *problem = c.lvProblems.SelectedItem();
            Robot::Get().ChooseRow(c.lvProblems, problem ? problem->Index() : 1);
        };
        paths.push_back(p);
    }
    paths.push_back(ShownIn(BHPath("a visit", "the visit", "ZORBH DELETE RECORD", 1,
                                   &frmChart::lvVisit, 8, &frmChart::cmdVisitDelete, "KELVOREC",
                                   {7}), // the provider
                            chartplace::kBHVisits));
    paths.push_back(ShownIn(BHPath("a case", "the case", "WEX FILER", 2,
                                   &frmChart::lvCase, 6, &frmChart::cmdCaseDelete, "KELVOCD",
                                   {5}), // the provider
                            chartplace::kBHCases));
    paths.push_back(ShownIn(BHPath("a treatment plan", "the treatment plan",
                                   "WEX FILER", 3, &frmChart::lvTreatPlan, 6,
                                   &frmChart::cmdTreatPlanDelete, "KELVOTP", {4}), // the provider
                            chartplace::kBHPlans));
    paths.push_back(ShownIn(BHPath("a suicide form", "the suicide form", "WEX FILER",
                                   4, &frmChart::lvSuicide, 4, &frmChart::cmdSuicideDelete,
                                   "KELVOSUI", {1}), // the case number
                            chartplace::kSuicideForms));
    {
        // A suicide form of the Specials tab's view.
        Path p = BHPath("a suicide form of the Specials tab", "the suicide form",
                        "WEX FILER", 4, &frmChart::lvSpecials, 4, &frmChart::cmdSuiDelete,
                        "KELVOSUI", {1});
        p.place = chartplace::kSuicideForms;
        p.pickBesides = [](zor::Form &form, Entry &e, const std::string &besides) {
            frmChart &c = Chart(form);
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabSpecials);
            // (Off while the view shows the suicide forms.)
            if (c.cmdSuicide.Enabled()) r.Click(c.cmdSuicide);
            return FirstEntry(c.lvSpecials, 4, "KELVOSUI", {1}, e, besides);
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
                                                     "the visit",
                                                     "ZORBH DELETE RECORD", &frmVisit::lvVisit, 9,
                                                     "KELVOREC", {1, 8}), // patient, provider
                            chartplace::kBHVisits));
    // An administrative entry belongs to no patient: its own list is where
    // it shows.
    paths.push_back(ShownIn(ListWindowPath<frmAdm>("an administrative entry",
                                                   "the administrative entry",
                                                   "ZORBH DELETE RECORD", &frmAdm::lvAdmin,
                                                   frmAdm::colIEN, "KELVOREC",
                                                   {frmAdm::colProvider}),
                            chartplace::kAdminEntries));
    // A group entry is of several patients: its own list, by the caption
    // the window shows, is where it shows.
    paths.push_back(ShownIn(ListWindowPath<frmGroup>("a group entry", "the group entry",
                                                     "WEX FILER", &frmGroup::lvGroup,
                                                     frmGroup::kIENColumn, "KELVOGRP",
                                                     {1}), // the group's name
                            "the Group Entry list"));
    paths.push_back(ShownIn(ListWindowPath<frmSui>("a suicide form of the suicide form window",
                                                   "the suicide form", "WEX FILER",
                                                   &frmSui::lvSuicide, frmSui::kIENColumn,
                                                   "KELVOSUI", {1, 2}), // patient, case number
                            chartplace::kSuicideForms));
    for (Path &p : paths)
        p.pick = [besides = p.pickBesides](zor::Form &form, Entry &e) {
            return besides(form, e, {});
        };
    return paths;
}

// The entries a global holds: its records (a numbered first subscript) and
// the entries of their multiples (numbered below a numbered field).
using EntryKey = std::vector<std::string>;
std::set<EntryKey> EntriesOf(const varnix::Globals &g, const std::string &global) {
    auto numbered = [](const std::string &s) {
        return !s.empty() && s.find_first_not_of("0123456789.") == std::string::npos;
    };
    std::set<EntryKey> out;
    g.walk(global, [&](const varnix::Subs &subs, size_t, const std::string &) {
        if (subs.empty() || !numbered(subs[0])) return true;
        out.insert({subs[0]});
        if (subs.size() >= 3 && numbered(subs[1]) && numbered(subs[2]) && subs[2] != "0")
            out.insert({subs[0], subs[1], subs[2]});
        return true;
    });
    return out;
}

// The entries of `before` that are gone from the store and are not the
// entry `named` nor within it: entries the user did not name.
std::vector<std::string> LostBesides(const std::set<EntryKey> &before, const varnix::Globals &g,
                                     const std::string &global, const EntryKey &named) {
    const std::set<EntryKey> now = EntriesOf(g, global);
    std::vector<std::string> lost;
    for (const EntryKey &k : before) {
        if (now.count(k)) continue;
        if (k.size() >= named.size() && std::equal(named.begin(), named.end(), k.begin())) continue;
        std::string text = global + "(";
        for (size_t i = 0; i < k.size(); ++i)
            text += (i ? "," : "") + k[i];
        lost.push_back(text + ")");
    }
    return lost;
}

// Answers the questions a deletion asks as a user does: Yes only when the
// question names the entry the user clicked (`namesIt`); any other question
// would delete what the user did not choose: it is kept in `wrong` and
// answered No. Every other box takes its default answer.
void AnswerAsTheUser(std::function<bool(const std::string &)> namesIt,
                     std::vector<std::string> &wrong) {
    Robot::Get().OnAnyMsgBox([namesIt, &wrong](const zor::MsgBoxRequest &m) {
        if (m.Buttons != zor::vbYesNo) return m.DefaultAnswer;
        if (namesIt(m.Prompt)) return int(zor::vbYes);
        wrong.push_back(m.Prompt);
        return int(zor::vbNo);
    });
}

// The texts of the message boxes shown since `seen`.
std::vector<std::string> SaidSince(size_t seen) {
    std::vector<std::string> out;
    const auto &boxes = Robot::Get().MessageBoxes();
    for (size_t i = seen; i < boxes.size(); ++i)
        out.push_back(boxes[i].Text);
    return out;
}

bool AnySays(const std::vector<std::string> &said, const std::string &text) {
    for (const std::string &s : said)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// Whether a message lists `part` (a line of its own under a heading).
bool Lists(const std::string &text, const std::string &part) {
    for (size_t at = text.find("  " + part); at != std::string::npos;
         at = text.find("  " + part, at + 1)) {
        const size_t end = at + 2 + part.size();
        if (end == text.size() || text[end] == '\r' || text[end] == '\n') return true;
    }
    return false;
}

// `act` with the connection cut as `arm` asks (a request dropped, before
// or after the server ran it) and the server away from then on, until the
// chart has told; false when the request was never sent.
bool WhileTheServerGoes(varnix::Server &server, const std::function<void()> &arm,
                        const std::function<void()> &act) {
    testenv::SetCallbackWait(300);
    server.setAwayAtDrop(true);
    arm();
    act();
    const bool fired = !server.dropPending();
    server.dropRequestAt(0);
    server.dropRequestNamed("", false);
    server.setAwayAtDrop(false);
    return fired;
}

// The same, the connection cut at request `request` of the action.
void DeleteWhileTheServerGoes(varnix::Server &server, int request, bool after,
                              const std::function<void()> &press) {
    Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    EXPECT_TRUE(WhileTheServerGoes(
        server, [&] { server.dropRequestAt(request, after); }, press))
        << "the deletion sent fewer requests";
}

void ServerBack(varnix::Server &server) {
    std::string why;
    ASSERT_TRUE(server.comeBack(&why)) << why;
    testenv::SetCallbackWait(30000);
}

// The requests `act` sends, the connection's sign-on aside.
std::vector<std::string> RequestsOf(varnix::Server &server, const std::function<void()> &act) {
    server.setRequestLog(true);
    act();
    std::vector<std::string> sent = server.takeRequestLog();
    server.setRequestLog(false);
    std::erase_if(sent, [](const std::string &n) { return n == "WEX AVLOGON" || n == "WEX CFAC"; });
    return sent;
}

class DeletionTest : public demochart_env::DemoChartTest {
protected:
    // The tabs of the lists and the keys of their deletions.
    void SetUp() override {
        StartDemoChart({"ZORVANE", "ZORTPR", "ZORPRD", "ZORPRNA", "ZORPRNR", "ZORTSP", "ZORBHT",
                        "ZORSUI", "ZORBHDEL", "ZORBHV", "ZORBHA", "ZORBHG"},
                       5);
    }

    bool OnServer(const Entry &e) { return env->Server().globals().data(e.global, e.node) != 0; }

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

    // The user presses Delete on the chosen entry; its question is answered
    // as the user does (`wrong` keeps any that does not name the entry).
    void Press(const Path &path, zor::Form &c, const Entry &e, std::vector<std::string> &wrong) {
        AnswerAsTheUser([&path, e](const std::string &q) { return path.names(q, e); }, wrong);
        Robot::Get().Click(path.button(c));
    }

    // The requests of the path's deletion with nothing kept, on a fresh
    // store: what a deletion settled before it sends.
    std::vector<std::string> PlainDeletion(const Path &path, std::vector<std::string> &wrong) {
        std::vector<std::string> plain;
        store.Restore(env->Server().globals());
        Open(path, [&](zor::Form &c) {
            Entry e;
            ASSERT_TRUE(path.pick(c, e));
            ASSERT_TRUE(path.choose(c, e));
            plain = RequestsOf(env->Server(), [&] { Press(path, c, e, wrong); });
            Robot::Get().OnAnyMsgBox(nullptr);
            ASSERT_FALSE(OnServer(e));
        });
        return plain;
    }

    // The user's deletion of the chosen entry with its answer lost (`made`:
    // the server ran it) and the server away from then on; the row stays
    // while the deletion is in doubt.
    void KeepInDoubt(const Path &path, zor::Form &c, const Entry &e, bool made,
                     std::vector<std::string> &wrong) {
        varnix::Server &server = env->Server();
        ASSERT_TRUE(WhileTheServerGoes(
            server, [&] { server.dropRequestNamed(path.filing, made); },
            [&] { Press(path, c, e, wrong); }))
            << "no " << path.filing << " was sent";
        ASSERT_EQ(OnServer(e), !made);
        ASSERT_TRUE(path.listed(c, e)) << "its row went while its deletion is in doubt";
    }

    // A fresh store, the path's window open and its first entry's deletion
    // kept in doubt as KeepInDoubt leaves it, the server away; then `then`
    // on the window, the entry and its file's entries as the case began.
    void WithDeletionInDoubt(const Path &path, bool made, std::vector<std::string> &wrong,
                             const std::function<void(zor::Form &, const Entry &,
                                                      const std::set<EntryKey> &)> &then) {
        varnix::Server &server = env->Server();
        store.Restore(server.globals());
        Open(path, [&](zor::Form &c) {
            Entry e;
            ASSERT_TRUE(path.pick(c, e));
            ASSERT_TRUE(path.choose(c, e));
            const std::set<EntryKey> before = EntriesOf(server.globals(), e.global);
            KeepInDoubt(path, c, e, made, wrong);
            if (HasFatalFailure()) return;
            then(c, e, before);
        });
    }

    // WithDeletionInDoubt twice, `body` told which of the two `variants`
    // (false's words, then true's) it runs; the server is back after each.
    // Stops at a fatal failure.
    void EachWithDeletionInDoubt(
        const Path &path, bool made, std::vector<std::string> &wrong,
        std::pair<const char *, const char *> variants,
        const std::function<void(bool, zor::Form &, const Entry &, const std::set<EntryKey> &)> &body) {
        varnix::Server &server = env->Server();
        for (bool variant : {false, true}) {
            SCOPED_TRACE(variant ? variants.second : variants.first);
            WithDeletionInDoubt(path, made, wrong,
                                [&](zor::Form &c, const Entry &e, const std::set<EntryKey> &before) {
                                    body(variant, c, e, before);
                                });
            if (server.isAway()) ServerBack(server);
            if (HasFatalFailure()) return;
        }
    }

    // The server back, the user clicks the entry's row, still listed, and
    // presses Delete at once, by real input, reading the question. The entry
    // goes once, without a failure, and nothing the user did not name is
    // lost from the store (`before`: its entries as the case began). A row
    // that goes at the click was found deleted, and the chart's own words
    // say so.
    void DeleteAgainAtOnce(const Path &path, zor::Form &c, const Entry &e,
                           const std::set<EntryKey> &before) {
        SCOPED_TRACE("Delete again at once on the row still listed");
        auto &r = Robot::Get();
        const size_t seen = r.MessageBoxes().size();
        const bool held = OnServer(e);
        std::vector<std::string> wrong;
        AnswerAsTheUser([&path, e](const std::string &q) { return path.names(q, e); }, wrong);
        // Delete pressed whatever the click left chosen: its question tells.
        const bool chosen = path.choose(c, e);
        zor::CommandButton &del = path.button(c);
        const bool on = del.Enabled();
        if (on) r.Click(del);
        if (chosen) {
            EXPECT_TRUE(on) << "its row is chosen, but " << del.Name() << " is off";
        } else {
            EXPECT_FALSE(held) << "its row went at the click, though the store holds it";
            if (!e.named.empty())
                EXPECT_TRUE(AnySays(SaidSince(seen), e.named + " was deleted."))
                    << "its row went at the click and nothing said it was deleted";
        }
        EXPECT_EQ(wrong, std::vector<std::string>()) << "asked to delete what the user did not click";
        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>());
        EXPECT_FALSE(OnServer(e)) << "the entry is still on the server";
        EXPECT_FALSE(path.listed(c, e)) << "its row stays";
        EXPECT_EQ(LostBesides(before, env->Server().globals(), e.global, e.node),
                  std::vector<std::string>())
            << "entries the user did not name were lost";
        r.OnAnyMsgBox(nullptr);
    }

    sweep_env::StoreSnapshot store;
};

class DeletionSweep : public DeletionTest, public ::testing::WithParamInterface<int> {};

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
        const std::set<EntryKey> before = EntriesOf(server.globals(), e.global);
        const size_t seen = r.MessageBoxes().size();
        std::vector<std::string> wrong;
        server.setRequestLog(true);
        Press(path, c, e, wrong);
        requests = int(server.takeRequestLog().size());
        server.setRequestLog(false);
        r.OnAnyMsgBox(nullptr);
        EXPECT_EQ(wrong, std::vector<std::string>()) << "the question does not name the entry";
        EXPECT_FALSE(OnServer(e));
        EXPECT_FALSE(path.listed(c, e));
        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>());
        EXPECT_EQ(LostBesides(before, server.globals(), e.global, e.node),
                  std::vector<std::string>());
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
                    const std::set<EntryKey> before = EntriesOf(server.globals(), e.global);
                    std::vector<std::string> wrong;
                    if (away) testenv::SetCallbackWait(300);
                    server.setAwayAtDrop(away);
                    server.dropRequestAt(n, after);
                    size_t seen = r.MessageBoxes().size();
                    Press(path, c, e, wrong);
                    const bool fired = !server.dropPending();
                    server.dropRequestAt(0);
                    server.setAwayAtDrop(false);
                    r.OnAnyMsgBox(nullptr);
                    ASSERT_TRUE(fired) << "the deletion sent fewer requests";
                    EXPECT_EQ(wrong, std::vector<std::string>())
                        << "the question does not name the entry";

                    const bool gone = !OnServer(e);
                    const std::vector<std::string> said = FailuresSince(seen);
                    // (A deletion's messages say deletion, never save.)
                    sweep_env::ExpectCauseFirst(said, away);
                    const sweep_env::Headings &h = sweep_env::kDeletionHeadings;
                    // Each deletion a message lists is named by its entry.
                    auto names = [&](const std::string &heading) {
                        for (const std::string &text : said)
                            for (const std::string &item : Under(text, heading))
                                if (IsDeletionOf(item, path, e)) return true;
                        return false;
                    };
                    const std::string last = said.empty() ? std::string() : said.back();
                    if (gone) {
                        EXPECT_FALSE(names(h.notDone))
                            << "deleted, but said not deleted: " << last;
                        EXPECT_EQ(last.find("Not Deleted"), std::string::npos) << last;
                        if (!away) EXPECT_TRUE(said.empty()) << "deleted, but said: " << last;
                        if (!away) EXPECT_FALSE(path.listed(c, e)) << "deleted, but its row stays";
                    } else {
                        EXPECT_TRUE(names(h.notDone) || (away && names(h.inDoubt)))
                            << "not deleted, and not said so: \"" << last << "\"";
                        EXPECT_TRUE(path.listed(c, e)) << "not deleted, but its row went";
                    }
                    if (!away) EXPECT_FALSE(names(h.inDoubt)) << last;
                    if (names(h.inDoubt)) {
                        // In doubt: the connection was lost during the
                        // deletion, and the user is sent where the list shows.
                        EXPECT_NE(last.find("The connection was lost during the deletion, before "
                                            "the server answered."),
                                  std::string::npos)
                            << last;
                        if (!path.place.empty())
                            EXPECT_NE(last.find("look at " + path.place), std::string::npos) << last;
                    }

                    if (away) ServerBack(server);
                    if (path.listed(c, e)) DeleteAgainAtOnce(path, c, e, before);
                    if (away) {
                        // Back: the user's next look at the list shows the store.
                        seen = r.MessageBoxes().size();
                        path.look(c);
                        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>())
                            << "at the look, the server back";
                        EXPECT_EQ(path.listed(c, e), OnServer(e))
                            << "the server back, the list does not show the store; said: "
                            << last;
                    }
                    EXPECT_EQ(LostBesides(before, server.globals(), e.global, e.node),
                              std::vector<std::string>())
                        << "entries the user did not name were lost";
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

// A deletion kept in doubt (its request or its reply lost, the server
// away); the server back, the user deletes the row still listed again: at
// once with Delete (the row still chosen), or after a click on it. Delete
// again looks for the kept deletion first: one the server made is not sent
// again, and the entry goes without a failure. When the look-up cannot
// read (the server still away, or the look-up's own request lost with the
// server going away again), the user is never told the entry was deleted
// while the store holds it. Nothing the user did not name is lost.
class KeptDeletion : public DeletionSweep {};

TEST_P(KeptDeletion, DeleteAgainSettlesItAndNeverTellsItDoneWhileTheStoreHoldsIt) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());

    // One case: the kept deletion, made by the server or not; the server
    // back unless `stayAway`; then the user's deletion again with the
    // connection cut at request `cut` of it (none: 0), the server going away
    // again. Answers the reads that deletion sent before its own filing (by
    // their places among its requests).
    auto run = [&](bool made, bool click, bool stayAway, int cut) {
        std::vector<int> reads;
        std::vector<std::string> wrong;
        WithDeletionInDoubt(path, made, wrong, [&](zor::Form &c, const Entry &e,
                                                   const std::set<EntryKey> &before) {
            if (!stayAway) ServerBack(server);

            const size_t seen = r.MessageBoxes().size();
            auto again = [&] {
                server.setRequestLog(true);
                AnswerAsTheUser([&path, e](const std::string &q) { return path.names(q, e); },
                                wrong);
                if (click) path.choose(c, e);
                if (path.button(c).Enabled()) r.Click(path.button(c));
                const std::vector<std::string> sent = server.takeRequestLog();
                server.setRequestLog(false);
                // The connection made again first signs on: its requests are
                // another sweep's.
                for (size_t i = 0; i < sent.size() && sent[i] != path.filing; ++i)
                    if (sent[i] != "WEX AVLOGON" && sent[i] != "WEX CFAC")
                        reads.push_back(int(i) + 1);
            };
            if (cut > 0)
                WhileTheServerGoes(server, [&] { server.dropRequestAt(cut, false); }, again);
            else
                again();
            r.OnAnyMsgBox(nullptr);

            const std::vector<std::string> said = SaidSince(seen);
            if (OnServer(e)) {
                EXPECT_TRUE(path.listed(c, e)) << "its row went while the store holds it";
                if (!e.named.empty()) {
                    EXPECT_FALSE(AnySays(said, e.named + " was deleted."))
                        << "told deleted while the store holds it";
                    EXPECT_FALSE(AnySays(said, e.named + " Deleted!"))
                        << "told deleted while the store holds it";
                }
            } else if (!stayAway && cut == 0) {
                EXPECT_EQ(FailuresSince(seen), std::vector<std::string>()) << "at Delete again";
                EXPECT_FALSE(path.listed(c, e)) << "deleted, but its row stays";
            }
            if (!stayAway && cut == 0) EXPECT_FALSE(OnServer(e)) << "Delete again did not delete it";
            EXPECT_EQ(wrong, std::vector<std::string>())
                << "asked to delete what the user did not click";
            EXPECT_EQ(LostBesides(before, server.globals(), e.global, e.node),
                      std::vector<std::string>())
                << "entries the user did not name were lost";
            if (server.isAway()) ServerBack(server);
        });
        return reads;
    };

    for (bool made : {false, true})
        for (bool click : {false, true}) {
            SCOPED_TRACE(std::string(made ? "the server made the deletion"
                                          : "the server never made the deletion") +
                         (click ? "; a click on the row, then Delete"
                                : "; Delete at once, the row still chosen"));
            {
                SCOPED_TRACE("the server still away");
                run(made, click, true, 0);
                if (HasFatalFailure()) return;
            }
            // The reads before the deletion is sent again: the look-up's.
            const std::vector<int> reads = run(made, click, false, 0);
            if (HasFatalFailure()) return;
            for (int cut : reads) {
                SCOPED_TRACE("request " + std::to_string(cut) + " lost, the server away again");
                run(made, click, false, cut);
                if (HasFatalFailure()) return;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(EveryDeletion, KeptDeletion, ::testing::Range(0, 11), PathName);

// The deletions kept in doubt that a read of their list settles: the
// chart's lists, and the list windows' own (their Display).
class KeptDeletionShown : public DeletionSweep {};

// A deletion the server made whose answer was lost, the server away; the
// server back, the user's next look at the list shows it gone. That read
// settles it: the next deletion sends no look-up for it (as many requests
// as a deletion with nothing kept), and cut at its first request, the
// server going away again, it lists only itself.
TEST_P(KeptDeletionShown, AReadThatShowsItDoneSettlesIt) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    std::vector<std::string> wrong;
    const std::vector<std::string> plain = PlainDeletion(path, wrong);
    EachWithDeletionInDoubt(
        path, true, wrong, {"the next deletion", "the next deletion cut at its first request"},
        [&](bool cut, zor::Form &c, const Entry &e, const std::set<EntryKey> &) {
            ServerBack(server);
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            path.look(c);
            ASSERT_FALSE(path.listed(c, e)) << "the look does not show it gone";

            Entry next;
            ASSERT_TRUE(path.pick(c, next));
            ASSERT_TRUE(path.choose(c, next));
            const size_t seen = r.MessageBoxes().size();
            if (!cut) {
                EXPECT_EQ(RequestsOf(server, [&] { Press(path, c, next, wrong); }), plain)
                    << "the next deletion looked for one the list had shown done";
            } else {
                WhileTheServerGoes(server, [&] { server.dropRequestAt(1, false); },
                                   [&] { Press(path, c, next, wrong); });
            }
            r.OnAnyMsgBox(nullptr);
            for (const std::string &text : SaidSince(seen)) {
                const size_t listed = DeletionsListed(text).size();
                EXPECT_LE(listed, 1u)
                    << "the deletion the list showed done is told in doubt: " << text;
                EXPECT_FALSE(ListsDeletionOf(text, path, e))
                    << "the deletion the list showed done is told in doubt: " << text;
                if (listed == 1)
                    EXPECT_TRUE(ListsDeletionOf(text, path, next))
                        << "the deletion listed is not the one just made: " << text;
            }
        });
    EXPECT_EQ(wrong, std::vector<std::string>()) << "asked to delete what the user did not click";
}

INSTANTIATE_TEST_SUITE_P(EveryList, KeptDeletionShown, ::testing::Range(0, 11), PathName);

// Two deletions of one kind: the first kept in doubt (its answer lost, the
// server away), then another entry's deletion while the first cannot be
// settled: the server still away, or back but the look-up's read refused.
// The second is not made: its message lists it under "Not deleted:" and the
// first under "May have been deleted:", each named by its entry. The lead
// says why the earlier deletion is still in doubt: the server not reached,
// or a read that failed (then nothing says the server could not be asked
// or reached), and so does the window's close, which sends the user where
// the list shows.
class TwoDeletions : public DeletionSweep {};

TEST_P(TwoDeletions, EachIsNamedUnderItsOwnHeadingAndTheLeadSaysWhyTheFirstIsInDoubt) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    // The look-up's reads, refused while asked.
    const auto refuse = std::make_shared<bool>(false);
    for (const std::string &name : path.lookUp) {
        const varnix::Procedure real = server.procedure(name);
        server.registerProcedure(
            name, [real, refuse](varnix::Session &s, const varnix::Request &q) {
                return *refuse ? std::string("-1\x1eThe read broke.\x1e") : real(s, q);
            });
    }
    struct Allow {
        std::shared_ptr<bool> refuse;
        ~Allow() { *refuse = false; }
    };
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the server back, the look-up's read refused"
                             : "the server still away");
        store.Restore(server.globals());
        Open(path, [&](zor::Form &c) {
            Entry first, second;
            ASSERT_TRUE(path.pick(c, first));
            ASSERT_TRUE(path.pickBesides(c, second, first.shown)) << "no second entry to delete";
            ASSERT_TRUE(path.choose(c, first));
            std::vector<std::string> wrong;
            KeepInDoubt(path, c, first, true, wrong);
            if (HasFatalFailure()) return;
            // The user clicks the second's row, the server still away.
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            ASSERT_TRUE(path.choose(c, second));
            Allow allow{refuse};
            if (refused) {
                ServerBack(server);
                *refuse = true;
            }
            const size_t seen = r.MessageBoxes().size();
            Press(path, c, second, wrong);
            r.OnAnyMsgBox(nullptr);
            EXPECT_EQ(wrong, std::vector<std::string>())
                << "asked to delete what the user did not click";
            EXPECT_TRUE(OnServer(second)) << "deleted while the first could not be settled";
            EXPECT_TRUE(path.listed(c, second)) << "its row went, though it was not deleted";
            const sweep_env::Headings &h = sweep_env::kDeletionHeadings;
            std::string said;
            for (const std::string &text : FailuresSince(seen))
                if (text.find(h.notDone) != std::string::npos) said = text;
            ASSERT_FALSE(said.empty()) << "nothing said the second deletion was not made";
            const std::vector<std::string> notDone = Under(said, h.notDone);
            const std::vector<std::string> inDoubt = Under(said, h.inDoubt);
            ASSERT_EQ(notDone.size(), 1u) << said;
            ASSERT_EQ(inDoubt.size(), 1u) << said;
            EXPECT_TRUE(IsDeletionOf(notDone[0], path, second))
                << "\"Not deleted:\" does not name the second entry: " << said;
            EXPECT_TRUE(IsDeletionOf(inDoubt[0], path, first))
                << "\"May have been deleted:\" does not name the first entry: " << said;
            EXPECT_NE(notDone[0], inDoubt[0]) << "the two are named alike: " << said;
            // (A deletion's messages say deletion, never save.)
            sweep_env::ExpectCauseFirst({said}, !refused);
            auto leadsWithTheFailedRead = [](const std::string &text) {
                EXPECT_EQ(text.rfind(std::string(kReadFailedLead) +
                                         " It did not tell whether an earlier deletion whose "
                                         "answer was lost reached the server.",
                                     0),
                          0u)
                    << text;
                for (const char *notSo : {"cannot be asked", "could not be asked",
                                          "could not be reached", "cannot be reached"})
                    EXPECT_EQ(text.find(notSo), std::string::npos)
                        << "the server answered: " << text;
            };
            if (!refused) {
                EXPECT_NE(said.find("It still cannot be asked about an earlier deletion whose "
                                    "answer was lost."),
                          std::string::npos)
                    << said;
                return;
            }
            leadsWithTheFailedRead(said);
            // The window closed: its look-up fails as well, and the user stays.
            const size_t before = r.MessageBoxes().size();
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
                return m.Buttons == zor::vbYesNo ? int(zor::vbNo) : m.DefaultAnswer;
            });
            r.CloseWindow(c);
            r.OnAnyMsgBox(nullptr);
            bool asked = false;
            for (const std::string &text : SaidSince(before)) {
                if (text.find("Close anyway?") == std::string::npos) continue;
                asked = true;
                leadsWithTheFailedRead(text);
                sweep_env::ExpectCauseFirst({text}, false);
                EXPECT_TRUE(ListsDeletionOf(text, path, first)) << text;
                if (!path.place.empty())
                    EXPECT_NE(text.find("Look at " + path.place), std::string::npos) << text;
            }
            EXPECT_TRUE(asked) << "the window closed on a deletion in doubt without a word";
            EXPECT_TRUE(c.IsLoaded()) << "closed, though the user chose to stay";
        });
        if (server.isAway()) ServerBack(server);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDeletion, TwoDeletions, ::testing::Range(0, 11), PathName);

// A problem deleted while its answer was lost; the server back, the user
// clicks its row, still listed, to delete it again. The click reads the
// problems again, which shows it deleted: the chart says so and chooses
// nothing, and no question offers the problem that took its place.
TEST_F(DeletionTest, AProblemFoundDeletedAsItsRowIsClickedIsSaidDeletedAndNoOtherIsOffered) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());
    InChart([&](zor::Form &form) {
        frmChart &c = Chart(form);
        r.ClickTab(c.tabChart, frmChart::TabProb);
        ASSERT_GE(c.lvProblems.ListItems().Count(), 3);
        const std::string id = c.lvProblems.ListItems()(2).Text();
        const std::string ien = GetPiece(RecordOf(c.lvProblems.ListItems()(2)), "^", 7);
        const std::set<EntryKey> before = EntriesOf(server.globals(), "KEMRAPROB");
        r.ChooseRow(c.lvProblems, 2);
        DeleteWhileTheServerGoes(server, 1, true, [&] {
            r.ExpectMsgBox("Delete Problem " + id + "?", zor::vbYes);
            r.Click(c.cmdDelProb);
        });
        ASSERT_EQ(server.globals().data("KEMRAPROB", {ien}), 0) << "the server did not delete it";
        ASSERT_EQ(RowWith(c.lvProblems, 0, id), 2) << "its row went while its deletion is in doubt";
        ServerBack(server);

        std::vector<std::string> wrong;
        AnswerAsTheUser([&](const std::string &q) { return q == "Delete Problem " + id + "?"; },
                        wrong);
        const size_t seen = r.MessageBoxes().size();
        r.ChooseRow(c.lvProblems, 2);
        EXPECT_TRUE(AnySays(SaidSince(seen), "Problem " + id + " was deleted."))
            << "the click on its row found it deleted and did not say so";
        EXPECT_EQ(RowWith(c.lvProblems, 0, id), 0);
        EXPECT_EQ(c.lvProblems.SelectedItem(), nullptr)
            << "a problem is chosen that the user did not click";
        for (zor::CommandButton *b : {&c.cmdEditProb, &c.cmdDelProb, &c.cmdPrint})
            EXPECT_FALSE(b->Enabled()) << b->Name() << " is on with no problem chosen";
        if (c.cmdDelProb.Enabled()) r.Click(c.cmdDelProb);
        EXPECT_EQ(wrong, std::vector<std::string>())
            << "asked to delete what the user did not click";
        EXPECT_EQ(LostBesides(before, server.globals(), "KEMRAPROB", {ien}),
                  std::vector<std::string>());
        r.OnAnyMsgBox(nullptr);
    });
}

// A note deleted while its answer was lost; the server back, the chart
// reads the notes again and shows it gone: that deletion is settled, and
// the next deletion, cut at its first request, does not list it in doubt.
TEST_F(DeletionTest, ANoteDeletionTheChartShowedDoneIsNeverListedInDoubtAgain) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());
    InChart([&](zor::Form &form) {
        frmChart &c = Chart(form);
        r.ClickTab(c.tabChart, frmChart::TabProb);
        int problem = 0;
        for (int i = 1; i <= c.lvProblems.ListItems().Count() && !problem; ++i) {
            r.ChooseRow(c.lvProblems, i);
            if (c.lvNotes.ListItems().Count() >= 2) problem = i;
        }
        ASSERT_GT(problem, 0) << "no problem has two notes";
        const std::string first = c.lvNotes.ListItems()(1).Text();
        r.ChooseRow(c.lvNotes, 1);
        DeleteWhileTheServerGoes(server, 1, true, [&] {
            r.ExpectMsgBox("Delete Note " + first, zor::vbYes);
            r.Click(c.cmdRemoveNote);
        });
        ServerBack(server);
        // The user chooses the note's problem: its notes are read again.
        r.ChooseRow(c.lvProblems, problem);
        ASSERT_EQ(RowWith(c.lvNotes, 0, first), 0) << "the chart does not show the note gone";
        ASSERT_GE(c.lvNotes.ListItems().Count(), 1);

        const std::string next = c.lvNotes.ListItems()(1).Text();
        r.ChooseRow(c.lvNotes, 1);
        for (bool after : {false, true}) {
            SCOPED_TRACE(after ? "the next deletion's reply lost"
                               : "the next deletion's request lost");
            const size_t seen = r.MessageBoxes().size();
            DeleteWhileTheServerGoes(server, 1, after, [&] {
                r.ExpectMsgBox("Delete Note " + next, zor::vbYes);
                r.Click(c.cmdRemoveNote);
            });
            for (const std::string &text : SaidSince(seen))
                EXPECT_FALSE(Lists(text, "note " + first))
                    << "the deletion the chart showed done is told in doubt: " << text;
            ServerBack(server);
            if (after) break;
            // Not deleted: the next try finds the row still chosen.
            ASSERT_NE(RowWith(c.lvNotes, 0, next), 0);
            if (!c.lvNotes.SelectedItem()) r.ChooseRow(c.lvNotes, RowWith(c.lvNotes, 0, next));
        }
        r.OnAnyMsgBox(nullptr);
    });
}

// A problem deleted while its answer was lost; while the server is away the
// user chooses the problem below it and one of its notes. The server back,
// the tab shown again reads the problems: the deleted one is gone and the
// rows move up, but the choice stays on the problem and the note the user
// chose, their buttons on, and Delete offers that problem.
TEST_F(DeletionTest, AReadOfTheProblemsKeepsTheChoiceOnItsEntryAsTheRowsMove) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());
    InChart([&](zor::Form &form) {
        frmChart &c = Chart(form);
        r.ClickTab(c.tabChart, frmChart::TabProb);
        ASSERT_GE(c.lvProblems.ListItems().Count(), 4);
        const std::string gone = c.lvProblems.ListItems()(2).Text();
        const std::string id = c.lvProblems.ListItems()(3).Text();
        const std::string ien = GetPiece(RecordOf(c.lvProblems.ListItems()(3)), "^", 7);
        r.ChooseRow(c.lvProblems, 2);
        DeleteWhileTheServerGoes(server, 1, true, [&] {
            r.ExpectMsgBox("Delete Problem " + gone + "?", zor::vbYes);
            r.Click(c.cmdDelProb);
        });
        const std::set<EntryKey> before = EntriesOf(server.globals(), "KEMRAPROB");

        // The server away: the click cannot read, the rows stay.
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        r.ChooseRow(c.lvProblems, 3);
        ASSERT_EQ(c.lvProblems.SelectedItem(), &c.lvProblems.ListItems()(3));
        ASSERT_GE(c.lvNotes.ListItems().Count(), 1);
        const std::string note = c.lvNotes.ListItems()(1).Text();
        const bool hasNotes = note != "No Notes";
        if (hasNotes) r.ChooseRow(c.lvNotes, 1);
        r.OnAnyMsgBox(nullptr);
        ServerBack(server);

        r.ClickTab(c.tabChart, frmChart::TabSpecials);
        r.ClickTab(c.tabChart, frmChart::TabProb);
        ASSERT_EQ(RowWith(c.lvProblems, 0, gone), 0) << "the problems were not read again";
        zor::ListItem *chosen = c.lvProblems.SelectedItem();
        ASSERT_NE(chosen, nullptr) << "the choice went, though its problem is listed";
        EXPECT_EQ(chosen->Text(), id) << "the choice moved to another problem";
        // (The user holds the keys of the deletions, not of Edit and Print.)
        EXPECT_TRUE(c.cmdDelProb.Enabled()) << "Delete Problem is off with a problem chosen";
        if (hasNotes) {
            zor::ListItem *chosenNote = c.lvNotes.SelectedItem();
            ASSERT_NE(chosenNote, nullptr) << "the note's choice went, though it is listed";
            EXPECT_EQ(chosenNote->Text(), note);
            EXPECT_TRUE(c.cmdRemoveNote.Enabled()) << "Delete Note is off with a note chosen";
        }

        std::vector<std::string> wrong;
        AnswerAsTheUser([&](const std::string &q) { return q == "Delete Problem " + id + "?"; }, wrong);
        r.Click(c.cmdDelProb);
        r.OnAnyMsgBox(nullptr);
        EXPECT_EQ(wrong, std::vector<std::string>()) << "asked to delete what the user did not choose";
        EXPECT_EQ(server.globals().data("KEMRAPROB", {ien}), 0) << id << " was not deleted";
        EXPECT_EQ(LostBesides(before, server.globals(), "KEMRAPROB", {ien}), std::vector<std::string>());
    });
}

// The paths of the record lists with deletions: the BH tab's visits,
// cases, plans and suicide forms, the Specials tab's suicide forms, and the
// list windows of visits, administrative entries, groups and suicide forms.
const int kFirstRecordList = 2;

// A deletion the server never made (the connection cut before it ran the
// request) kept in doubt, the server away; the server back, the user's next
// look at the list reads the entry still there. That read keeps its row and
// settles the deletion as not made, saying nothing: the window then closes
// without a word of it, and Delete on the row sends the deletion once with
// no look-up before it (what a deletion with nothing kept sends).
class KeptDeletionNotMade : public DeletionSweep {};

TEST_P(KeptDeletionNotMade, AReadThatShowsTheEntryKeepsItsRowAndSettlesItNotMade) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    std::vector<std::string> wrong;
    const std::vector<std::string> plain = PlainDeletion(path, wrong);
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::count(plain.begin(), plain.end(), path.filing), 1);
    EachWithDeletionInDoubt(
        path, false, wrong, {"the user then deletes it again", "the user then closes the window"},
        [&](bool close, zor::Form &c, const Entry &e, const std::set<EntryKey> &before) {
            ServerBack(server);
            size_t seen = r.MessageBoxes().size();
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            path.look(c);
            r.OnAnyMsgBox(nullptr);
            EXPECT_EQ(SaidSince(seen), std::vector<std::string>()) << "at the look";
            ASSERT_TRUE(OnServer(e)) << "the look deleted it";
            EXPECT_TRUE(path.listed(c, e))
                << "the look dropped the row of an entry the server holds";
            if (close) {
                seen = r.MessageBoxes().size();
                r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
                    return m.Buttons == zor::vbYesNo ? int(zor::vbNo) : m.DefaultAnswer;
                });
                r.CloseWindow(c);
                r.OnAnyMsgBox(nullptr);
                EXPECT_EQ(SaidSince(seen), std::vector<std::string>())
                    << "the close told of the deletion the list had shown not made";
                EXPECT_FALSE(c.IsLoaded()) << "the window stayed";
                EXPECT_TRUE(OnServer(e));
                return;
            }
            ASSERT_TRUE(path.choose(c, e)) << "its row cannot be chosen";
            seen = r.MessageBoxes().size();
            EXPECT_EQ(RequestsOf(server, [&] { Press(path, c, e, wrong); }), plain)
                << "Delete did not send the deletion once without a look-up";
            r.OnAnyMsgBox(nullptr);
            EXPECT_EQ(FailuresSince(seen), std::vector<std::string>()) << "at Delete";
            EXPECT_FALSE(OnServer(e)) << "Delete did not delete it";
            EXPECT_FALSE(path.listed(c, e)) << "deleted, but its row stays";
            EXPECT_EQ(LostBesides(before, server.globals(), e.global, e.node),
                      std::vector<std::string>())
                << "entries the user did not name were lost";
        });
    EXPECT_EQ(wrong, std::vector<std::string>()) << "asked to delete what the user did not click";
}

INSTANTIATE_TEST_SUITE_P(EveryRecordList, KeptDeletionNotMade,
                         ::testing::Range(kFirstRecordList, 11), PathName);

// A deletion the server made whose answer was lost, kept in doubt, the
// server away; the server back, the user presses Delete again on the row
// still listed (at once, or after a click on it) and answers Yes to the
// question that names it. The deletion found done is not sent again; the
// list says it was deleted, naming the record as its message of the
// deletion in doubt named it ("The visit of 12/08/26: ... was deleted."),
// and the row goes: the store no longer holds the entry.
class KeptDeletionMade : public DeletionSweep {};

TEST_P(KeptDeletionMade, DeleteAgainSaysTheRecordWasDeletedAndDropsItsRow) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    std::vector<std::string> wrong;
    EachWithDeletionInDoubt(
        path, true, wrong, {"Delete at once, the row still chosen", "a click on the row, then Delete"},
        [&](bool click, zor::Form &c, const Entry &e, const std::set<EntryKey> &before) {
            // The record as the last message of its deletion in doubt named it.
            std::vector<std::string> named;
            for (const std::string &text : SaidSince(0))
                for (const std::string &item : Under(text, sweep_env::kDeletionHeadings.inDoubt))
                    if (IsDeletionOf(item, path, e)) named.push_back(item);
            ASSERT_FALSE(named.empty()) << "no message named the deletion in doubt";
            std::string done = named.back() + " was deleted.";
            done[0] = char(std::toupper(static_cast<unsigned char>(done[0])));

            ServerBack(server);
            if (click) ASSERT_TRUE(path.choose(c, e)) << "its row cannot be chosen";
            const size_t seen = r.MessageBoxes().size();
            const std::vector<std::string> sent =
                RequestsOf(server, [&] { Press(path, c, e, wrong); });
            r.OnAnyMsgBox(nullptr);
            const std::vector<std::string> shown = SaidSince(seen);
            std::vector<std::string> asked, said;
            for (const std::string &text : shown)
                (path.names(text, e) ? asked : said).push_back(text);
            EXPECT_EQ(asked.size(), 1u) << "Delete again did not ask once";
            EXPECT_TRUE(!shown.empty() && path.names(shown.front(), e))
                << "Delete again did not ask first";
            EXPECT_EQ(said, std::vector<std::string>{done});
            EXPECT_EQ(std::count(sent.begin(), sent.end(), path.filing), 0)
                << "the deletion found done was sent again";
            EXPECT_FALSE(OnServer(e));
            EXPECT_FALSE(path.listed(c, e)) << "said deleted, but its row stays";
            EXPECT_EQ(LostBesides(before, server.globals(), e.global, e.node),
                      std::vector<std::string>())
                << "entries the user did not name were lost";
        });
    EXPECT_EQ(wrong, std::vector<std::string>()) << "asked to delete what the user did not click";
}

INSTANTIATE_TEST_SUITE_P(EveryRecordList, KeptDeletionMade, ::testing::Range(kFirstRecordList, 11),
                         PathName);

// The buttons that act on the entry chosen in the list of each record
// list's path, by their names.
const std::vector<std::string> &ActingOnTheChoice(int path) {
    static const std::vector<std::string> buttons[] = {
        {},
        {},
        {"cmdVisitEdit", "cmdVisitDelete", "cmdVisitPrint", "cmdBrowseVisits"},
        {"cmdCaseEdit", "cmdCaseDelete"},
        {"cmdTreatPlanEdit", "cmdTreatPlanDelete", "cmdTreatPlanPrint"},
        {"cmdSuicideEdit", "cmdSuicideDelete", "cmdSuicidePrint"},
        {"cmdSuiEdit", "cmdSuiDelete", "cmdSuiPrint"},
        {"cmdEdit", "cmdDelete", "cmdPrint"},
        {"cmdEdit", "cmdDelete", "cmdPrint"},
        {"cmdView", "cmdDuplicate", "cmdDelete", "cmdPrint"},
        {"cmdEdit", "cmdDelete", "cmdPrint"}};
    return buttons[path];
}

// The name of the file whose entries are kept in `global`.
std::string FileIn(varnix::Server &server, const std::string &global) {
    for (const varnix::FileDef *f : server.dictionary().files())
        if (f->global == global && f->rootSubs.empty() && !f->isSubFile()) return f->name;
    return {};
}

// A list showing one entry (the others deleted by another user before the
// window opened); the user chooses its row, whose buttons come on, and
// deletes it: with no entry left to choose, every button that acts on the
// choice is off.
class LastRowDeleted : public DeletionSweep {};

TEST_P(LastRowDeleted, LeavesTheButtonsThatActOnTheChoiceOff) {
    const Path path = Paths()[size_t(GetParam())];
    SCOPED_TRACE(path.name);
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    store.Restore(server.globals());
    Entry e;
    Open(path, [&](zor::Form &c) { ASSERT_TRUE(path.pick(c, e)) << "nothing to delete"; });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(storechange::KeepOnlyEntry(server, FileIn(server, e.global), e.node[0]));
    Open(path, [&](zor::Form &c) {
        Entry only, other;
        ASSERT_TRUE(path.pick(c, only));
        ASSERT_EQ(only.shown, e.shown);
        ASSERT_FALSE(path.pickBesides(c, other, e.shown)) << "another entry is listed";
        ASSERT_TRUE(path.choose(c, e));
        std::vector<zor::Control *> buttons;
        for (const std::string &name : ActingOnTheChoice(GetParam()))
            buttons.push_back(&r.Find(c, name));
        ASSERT_TRUE(path.button(c).Enabled()) << "Delete is off with the row chosen";
        std::vector<std::string> wrong;
        const size_t seen = r.MessageBoxes().size();
        Press(path, c, e, wrong);
        r.OnAnyMsgBox(nullptr);
        EXPECT_EQ(wrong, std::vector<std::string>()) << "the question does not name the entry";
        EXPECT_EQ(FailuresSince(seen), std::vector<std::string>());
        EXPECT_FALSE(OnServer(e)) << "not deleted";
        EXPECT_FALSE(path.listed(c, e)) << "deleted, but its row stays";
        for (zor::Control *b : buttons)
            EXPECT_FALSE(b->Enabled()) << b->Name() << " is on with no entry listed";
    });
}

INSTANTIATE_TEST_SUITE_P(EveryRecordList, LastRowDeleted, ::testing::Range(kFirstRecordList, 11),
                         PathName);

} // namespace sweep_deletions_test_cases
