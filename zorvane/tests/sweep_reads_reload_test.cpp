// The chart's lists read again through a server outage. The chart is open
// and its lists show rows; each user action that reads a list again is
// taken with the connection cut at each of its requests in turn, the server
// back at once or gone until the action has told. A list then shows what
// the server holds, or the rows it showed before the action and a message
// names it under "Not read:"; it is never emptied. Once the server is back
// the same action reads everything with no dialog. The store changes
// between the reads, so that what the server holds is never what a list
// shows: a list kept without a word cannot pass for one read.
#include "rereads_env.h"
#include "storechange.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace sweep_reads_reload_test_cases {

using namespace zorvane;
using zor::robot::Robot;
using Rows = std::vector<std::string>;

// A list's rows: each row's text and sub-items joined by "|".
Rows RowsOf(zor::ListView &list) {
    Rows rows;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        std::string text = row.Text();
        for (int s = 1; s <= row.SubItemCount(); ++s)
            text += "|" + row.SubItem(s);
        rows.push_back(text);
    }
    return rows;
}

// A list an action reads again: the name a "Not read:" message gives it,
// and what it shows.
struct Reloaded {
    std::string name;
    std::function<Rows()> rows;
};

// The number (from 1) of the last request named `name` that `action` sends;
// 0 when it sends none. The reads that follow a save come last.
int LastRequest(varnix::Server &server, const std::string &name,
                const std::function<void()> &action) {
    Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    server.setRequestLog(true);
    action();
    const std::vector<std::string> sent = server.takeRequestLog();
    server.setRequestLog(false);
    const auto last = std::find(sent.rbegin(), sent.rend(), name);
    return last == sent.rend() ? 0 : int(sent.rend() - last);
}

// A change of the store that every list of an action shows.
using StoreChange = std::function<void(storechange::Undoable &)>;

// The sweep of one action that reads `lists` again, the cut at each of its
// requests from `from` on (those before are a save's, which its own sweep
// cuts). Two stores take turns: the store as it was and the store after
// `change`, which must show in every list. Each cut is taken against the
// store that the lists do not show; after it each list shows that store's
// rows, or the rows it showed just before, named as not read.
void SweepReload(varnix::Server &server, const std::function<void()> &action,
                 const std::vector<Reloaded> &lists, const StoreChange &change, int from = 1) {
    Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    storechange::Undoable changed(server);
    int stored = 0; // the store as it is now: 0 as it was, 1 changed
    auto toStore = [&](int k) {
        if (k == stored) return;
        if (k == 1)
            change(changed);
        else
            changed.Undo();
        stored = k;
    };
    const size_t n = lists.size();
    std::vector<Rows> held[2];
    for (int k : {0, 1}) {
        toStore(k);
        if (::testing::Test::HasFatalFailure()) return;
        action();
        for (size_t i = 0; i < n; ++i)
            held[k].push_back(lists[i].rows());
    }
    for (size_t i = 0; i < n; ++i) {
        ASSERT_FALSE(held[0][i].empty())
            << lists[i].name << " is empty: keeping it would prove nothing";
        ASSERT_NE(held[0][i], held[1][i])
            << lists[i].name
            << ": the store's change does not show in it, so a list kept without a word would pass";
    }
    std::vector<Rows> before(n), after(n);
    auto taken = [&] {
        for (size_t i = 0; i < n; ++i)
            before[i] = lists[i].rows();
        action();
        for (size_t i = 0; i < n; ++i) {
            after[i] = lists[i].rows();
            if (after[i] != held[stored][i])
                EXPECT_EQ(after[i], before[i])
                    << lists[i].name << " shows neither the server's rows nor its own";
        }
    };
    std::vector<sweep_env::Shown> shown;
    for (size_t i = 0; i < n; ++i)
        shown.push_back({lists[i].name, [&, i] { return after[i] == held[stored][i]; }});
    sweep_env::ReadSweep sweep;
    sweep.Run(
        server,
        [&](sweep_env::ReadSweep &s) {
            // The store that fewer lists show (none, once all were read).
            int showing[2] = {0, 0};
            for (size_t i = 0; i < n; ++i)
                for (int k : {0, 1})
                    showing[k] += lists[i].rows() == held[k][i];
            toStore(showing[0] <= showing[1] ? 0 : 1);
            s.AtAction(taken, shown);
        },
        from);
    EXPECT_GT(sweep.Cases(), 0);
    toStore(0);
}

// The patient's entry of each file copied: one row more in each list.
StoreChange CopyOf(const std::string &patient, std::initializer_list<const char *> files) {
    return [patient, files = std::vector<std::string>(files.begin(), files.end())](
               storechange::Undoable &u) {
        for (const std::string &file : files)
            ASSERT_TRUE(u.CopyPatientEntry(file, patient)) << file << " of patient " << patient;
    };
}

// Every key of the chart's tabs and of the windows the actions open.
const std::vector<std::string> kKeys = {
    "ZORVANE", "ZORTCV",     "ZORTFS",   "ZORTPR",   "ZORTRX", "ZORTLR", "ZORTPV",  "ZORTMS",
    "ZORTSP",  "ZORTTN",     "ZORTHS",   "ZORTXR",   "ZORTWH", "ZORTAP", "ZORTPC",  "ZORTEP",
    "ZORHSD",  "ZORTARSELD", "ZORRXPMR", "ZORRXPMD", "ZORBHT", "ZORSUI", "ZORPRA",  "ZORPRE",
    "ZORPRNA", "ZORPRNC",    "ZORSPRC",  "ZORSPDS",  "ZORSPP", "ZORIMA", "ZORIMDH", "ZORIMDF",
    "ZORMSA"};

// The demo clinic, three years of data in view.
class ChartReloads : public rereads_env::ChartRereadTest {
protected:
    void SetUp() override { StartListsChart(kKeys); }
};

// "Change View" on the Labs tab, its dialog answered OK: the loading window
// reads every list of the chart again.
void ChangeView(frmChart &c) {
    auto &r = Robot::Get();
    r.OnModal("frmChangeVView", [&](zor::Form &f) { r.Click(f, "cmdOK"); });
    r.Click(c.cmdChangeVView);
}

std::function<Rows()> ListOf(zor::ListView &list) {
    return [&list] { return RowsOf(list); };
}

TEST_F(ChartReloads, TheViewChangeReadsEveryListAgainOrKeepsIt) {
    InChart("alderwood", "ALDERWOOD,ADA", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        SweepReload(
            env->Server(), [&] { ChangeView(c); },
            {{"the lab visits and results", ListOf(c.lvLabVisit)},
             {"the measurements", ListOf(c.lvMeasurements)},
             {"the purposes of visit", ListOf(c.lvPOVs)},
             {"the medications", ListOf(c.lvMedications)},
             {"the problems and their notes", ListOf(c.lvProblems)},
             {"the face sheet", ListOf(c.lvReferralRec)},
             {"the appointments", ListOf(c.lvSDAppt)},
             {"the radiology exams", ListOf(c.lvXRAY)},
             {"the patient education", ListOf(c.lvEDProto)}},
            [](storechange::Undoable &u) {
                CopyOf("1", {"V MEASUREMENT", "V POV", "V MEDICATION", "PROBLEM", "ZOR APPOINTMENT",
                             "V RADIOLOGY", "V PATIENT ED"})(u);
                // The visits' places renamed, the patient moved.
                ASSERT_TRUE(u.MarkEveryEntry("HOSPITAL LOCATION", ".01", " 2"));
                ASSERT_TRUE(u.SetField("VA PATIENT", "1", "111", "12 CHANGED ROAD"));
            });
    });
}

// The same for the behavioral-health lists.
TEST_F(ChartReloads, TheViewChangeReadsTheBHListsAgainOrKeepsThem) {
    InChart("alderwood", "ALDERWOOD,ADA", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        SweepReload(
            env->Server(), [&] { ChangeView(c); },
            {{"the designated providers and patient flag",
              [&] {
                  Rows shown;
                  for (zor::Label *l :
                       {&c.lblProviderMH, &c.lblProviderSS, &c.lblProviderCD, &c.lblProviderOthr1,
                        &c.lblProviderOthr2, &c.lblPatientFlag, &c.lblPatientFlagNarr})
                      shown.push_back(l->Caption());
                  return shown;
              }},
             {"the personal history", ListOf(c.lvPersonalHistory)},
             {"the behavioral health visits", ListOf(c.lvVisit)},
             {"the behavioral health cases", ListOf(c.lvCase)},
             {"the treatment plans", ListOf(c.lvTreatPlan)},
             {"the Polvan wellness activity", ListOf(c.lvPolvanWellNess)}},
            [](storechange::Undoable &u) {
                CopyOf("1", {"KELVO PATIENT PERSONAL HX", "KELVO RECORD", "KELVO CASE DATES",
                             "KELVO PATIENT TREATMENT PLANS", "V HEALTH FACTORS"})(u);
                ASSERT_TRUE(u.SetField("KELVO PATIENT DATA", "1", ".11", "FLAG CHANGED"));
            });
    });
}

// A tab's own action that reads its list again: a Display or Refresh, or
// the closing of a window opened from the tab.
TEST_F(ChartReloads, EachTabsActionReadsItsListAgainOrKeepsIt) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    std::string problem; // the problem row the problem actions choose
    struct Case {
        const char *name; // the list, as a "Not read:" message names it
        int tab;
        std::function<void(frmChart &)> setUp; // with the server up, before the sweep
        std::function<void(frmChart &)> action;
        zor::ListView frmChart::*list;
        // The files whose entry of the patient is copied to change what the
        // list shows.
        std::vector<const char *> changed;
        // The request that begins the reads after a window's save; none:
        // every request of the action is cut.
        const char *readsFrom = nullptr;
        // The patient's first entry is copied, not the last (the row the
        // action opens stays one read whole).
        bool copyFirst = false;
    };
    const Case cases[] = {
        {"the health summary",
         frmChart::TabHlthSum,
         nullptr,
         [&](frmChart &c) { r.Click(c.cmdHSDisplay); },
         &frmChart::lvHealthSum,
         {"V MEASUREMENT", "PROBLEM"}},
        {"the women's health summary",
         frmChart::TabWomens,
         nullptr,
         [&](frmChart &c) { r.Click(c.cmdTarselDisplay); },
         &frmChart::lvTarselDisplay,
         {"ZOR WOMENS HEALTH"}},
        {"the medications",
         frmChart::TabMeds,
         nullptr,
         [&](frmChart &c) { r.Click(c.cmdMedRefresh); },
         &frmChart::lvMedications,
         {"V MEDICATION"}},
        // A referral shown and its display closed: the referrals are read again.
        {"the referrals",
         frmChart::TabSpecials,
         [&](frmChart &c) { r.Click(c.cmdReferredCare); },
         [&](frmChart &c) {
             r.ChooseRow(c.lvSpecials, 1);
             r.OnModal("frmDispRef", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
             r.Click(c.Specials().cmdDisplay);
         },
         &frmChart::lvSpecials,
         {"SIVRA REFERRAL"},
         "ZOR GETREFERRALS",
         true},
        // A problem changed in its window: the problems are read again once
        // it has closed.
        {"the problems and their notes",
         frmChart::TabProb,
         [&](frmChart &c) { problem = c.lvProblems.ListItems()(1).Text(); },
         [&](frmChart &c) {
             r.ChooseRow(c.lvProblems, problem);
             r.OnModal("frmAddProb", [&](zor::Form &f) {
                 r.Retype(f, "txtNarrative", "CHANGED AS THE USER CHANGES IT");
                 r.Click(f, "cmdOK");
                 if (f.IsLoaded()) r.CloseWindow(f);
             });
             r.Click(c.cmdEditProb);
         },
         &frmChart::lvProblems,
         {"PROBLEM"},
         "ZOR GETPROBLEMS"},
        // A note changed: the problems are read again and the problem
        // chosen again.
        {"the problems and their notes",
         frmChart::TabProb,
         [&](frmChart &c) {
             for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i) {
                 r.ChooseRow(c.lvProblems, i);
                 if (c.lvNotes.ListItems().Count() > 0 &&
                     c.lvNotes.ListItems()(1).Text() != "No Notes") {
                     problem = c.lvProblems.ListItems()(i).Text();
                     return;
                 }
             }
             FAIL() << "no problem has a note";
         },
         [&](frmChart &c) {
             r.ChooseRow(c.lvProblems, problem);
             r.ChooseRow(c.lvNotes, 1);
             r.OnModal("frmAddNote", [&](zor::Form &f) {
                 r.Retype(f, "txtNarrative", "NOTE AS THE USER CHANGES IT");
                 r.Click(f, "cmdOK");
                 if (f.IsLoaded()) r.CloseWindow(f);
             });
             r.Click(c.cmdChangeNote);
         },
         &frmChart::lvProblems,
         {"PROBLEM"},
         "ZOR GETPROBLEMS"},
    };
    InChart("alderwood", "ALDERWOOD,ADA", [&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            r.ClickTab(c.tabChart, k.tab);
            if (k.setUp) k.setUp(c);
            if (::testing::Test::HasFatalFailure()) return;
            const auto action = [&] { k.action(c); };
            int from = 1;
            if (k.readsFrom) {
                from = LastRequest(server, k.readsFrom, action);
                ASSERT_GT(from, 0) << "the action does not read " << k.readsFrom;
            }
            zor::ListView &list = c.*k.list;
            SweepReload(
                server, action, {{k.name, [&] { return RowsOf(list); }}},
                [&](storechange::Undoable &u) {
                    for (const char *file : k.changed)
                        ASSERT_TRUE(u.CopyPatientEntry(file, "1", !k.copyFirst)) << file;
                },
                from);
            if (::testing::Test::HasFatalFailure()) return;
        }
    });
}

// The immunization lists: the chart's and the immunization window's, read
// by the window's two Refresh buttons and, the window closed, by the chart.
TEST_F(ChartReloads, TheImmunizationListsAreReadAgainOrKept) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    InChart("quillworth", "QUILLWORTH,AUGUSTIN", [&](frmChart &c) {
        r.ClickTab(c.tabChart, frmChart::TabEduc);
        const auto list = ListOf;
        const Reloaded history = {"the immunization and skin test history", list(c.lvImmHistory)};
        const Reloaded due = {"the immunizations due", list(c.lvImmForecast)};
        // The patient given one more immunization; due for one more.
        const StoreChange immunizationGiven = CopyOf("44", {"V IMMUNIZATION"});
        const StoreChange immunizationDue = CopyOf("44", {"ZOR IMMUNIZATION FORECAST"});
        // The chart's Immunizations page is hidden for every user: the press
        // of its "Add Immunization" is a press on the Educ tab and the
        // button's own handler.
        auto openWindow = [&](const std::function<void(frmImmAdd &)> &inside) {
            r.ClickTab(c.tabChart, frmChart::TabEduc);
            r.OnModal("frmImmAdd", [&](zor::Form &f) {
                inside(dynamic_cast<frmImmAdd &>(f));
                if (f.IsLoaded()) r.Click(f, "cmdImmAddExit");
            });
            c.cmdImmAdd.Click();
        };
        openWindow([&](frmImmAdd &w) {
            SweepReload(
                server, [&] { r.Click(w.cmdImmAddHistRefresh); },
                {history, {history.name, list(w.lvImmAddHistory)}}, immunizationGiven);
            SweepReload(
                server, [&] { r.Click(w.cmdImmAddForRefresh); },
                {due, {due.name, list(w.lvImmAddForecast)}}, immunizationDue);
        });
        if (::testing::Test::HasFatalFailure()) return;
        SweepReload(
            server, [&] { openWindow([](frmImmAdd &) {}); }, {history, due},
            [&](storechange::Undoable &u) {
                immunizationGiven(u);
                immunizationDue(u);
            });
    });
}

// After a view change the Meas tab shows the new view's measurements, and
// so does it after the measurement window closes (the list is drawn again
// from what the chart keeps of it).
TEST_F(ChartReloads, TheMeasurementsOfANewViewStayAfterTheMeasurementWindow) {
    auto &r = Robot::Get();
    InChart("g", "GALLOWAY,DELPHINE", [&](frmChart &c) {
        r.ClickTab(c.tabChart, frmChart::TabMeas);
        const Rows threeYears = RowsOf(c.lvMeasurements);
        r.OnModal("frmChangeVView", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmChangeVView &>(f);
            r.Type(d.DTPickerStartDate, rt::Format(*rt::DateAdd("m", -6, rt::Date()), "mm/dd/yyyy"));
            r.Click(d.cmdOK);
        });
        r.ClickTab(c.tabChart, frmChart::TabLabs);
        r.Click(c.cmdChangeVView);
        r.ClickTab(c.tabChart, frmChart::TabMeas);
        const Rows sixMonths = RowsOf(c.lvMeasurements);
        ASSERT_FALSE(sixMonths.empty());
        ASSERT_LT(sixMonths.size(), threeYears.size());
        r.OnModal("frmAddMeas", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(c.cmdAddMeas);
        EXPECT_EQ(RowsOf(c.lvMeasurements), sixMonths);
    });
}

} // namespace sweep_reads_reload_test_cases
