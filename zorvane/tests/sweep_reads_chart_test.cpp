// A chart opened through a server outage: the connection cut at each read
// request of the chart's opening (every loader a user without the
// behavioral-health tab runs) and of the tabs' refreshes. Each list shows
// what the server holds or one message names it as not read; a list that
// could not be read keeps what it showed; once the server is back the next
// opening or refresh reads everything with no sign-on dialog.
#include "demochart_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace sweep_reads_chart_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Every key of the chart's tabs and loaders but the behavioral-health tab's.
const std::vector<std::string> kChartKeys = {
    "ZORVANE", "ZORTCV", "ZORTFS", "ZORTPR",     "ZORTRX",   "ZORTLR",  "ZORTPV",
    "ZORTMS",  "ZORTSP", "ZORTTN", "ZORTHS",     "ZORTXR",   "ZORTWH",  "ZORTAP",
    "ZORTPC",  "ZORTEP", "ZORHSD", "ZORTARSELD", "ZORRXPMR", "ZORRXPMD"};

using Lists = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> RowsOf(zor::ListView &list) {
    std::vector<std::string> rows;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        std::string text = row.Text();
        for (int c = 1; c < list.ColumnHeaders().Count(); ++c)
            text += "|" + row.SubItem(c);
        rows.push_back(text);
    }
    return rows;
}

class ChartReads : public demochart_env::DemoChartTest {
protected:
    // Three years: every list of GALLOWAY,DELPHINE's holds entries.
    void SetUp() override { StartDemoChart(kChartKeys, 3); }

    // What a chart opening left of an earlier one is forgotten, so that a
    // loader that reads nothing shows nothing.
    static void ForgetEarlierReads() {
        gsOutpatientSiteIEN.clear();
        gsDefaultPatientStatus.clear();
        gaRXPatientStatusList.clear();
        gsHSTypeName.clear();
        gsHSTypeIEN.clear();
        gsFaceSheetReply.clear();
        gsChartDataReply.clear();
    }

    // The lists of the open chart and what its loaders keep beside them.
    static Lists ListsOf(frmChart &c) {
        Lists l;
        l["the lab visits and results"] = RowsOf(c.lvLabVisit);
        l["the measurements"] = RowsOf(c.lvMeasurements);
        l["the purposes of visit"] = RowsOf(c.lvPOVs);
        l["the medications"] = RowsOf(c.lvMedications);
        l["the pharmacy's site parameters"] = gaRXPatientStatusList;
        l["the pharmacy's site parameters"].push_back(gsOutpatientSiteIEN);
        l["the problems and their notes"] = RowsOf(c.lvProblems);
        l["the face sheet"] = RowsOf(c.lvReferralRec);
        l["the appointments"] = RowsOf(c.lvSDAppt);
        l["the radiology exams"] = RowsOf(c.lvXRAY);
        l["the patient education"] = RowsOf(c.lvEDProto);
        l["the health summary type"] = {gsHSTypeName, gsHSTypeIEN};
        return l;
    }

    // Double-clicks the patient's row: the chart opens, its lists are kept
    // in `seen`, and it is closed.
    void OpenChart(frmChoosePat &w, int row, Lists &seen) {
        auto &r = Robot::Get();
        r.OnModal("frmChart", [&](zor::Form &f) {
            auto &c = dynamic_cast<frmChart &>(f);
            seen = ListsOf(c);
            r.Click(c, "cmdExit");
        });
        ForgetEarlierReads();
        r.ChooseRow(w.lvChoosePat, row);
        r.DblClick(w.lvChoosePat);
    }

    void InWindow(const std::function<void(frmChoosePat &)> &steps) {
        auto &r = Robot::Get();
        r.OnModal("frmChoosePat", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmChoosePat &>(f);
            steps(w);
            if (w.IsLoaded()) r.Click(w, "cmdExit");
        });
        ShowChoosePatient();
    }

    // Searches "g": the row of GALLOWAY,DELPHINE among the patients listed.
    static int Search(frmChoosePat &w) {
        Robot::Get().Retype(w.txtEntry, "g");
        Robot::Get().Click(w, "cmdDisplay");
        return w.lvChoosePat.FindExactText("GALLOWAY,DELPHINE") + 1;
    }
    // Runs `inside` in her open chart, then closes it.
    void InChart(const std::function<void(frmChart &)> &inside) {
        InWindow([&](frmChoosePat &w) {
            const int row = Search(w);
            ASSERT_GT(row, 0);
            Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
                auto &c = dynamic_cast<frmChart &>(f);
                inside(c);
                if (c.IsLoaded()) Robot::Get().Click(c, "cmdExit");
            });
            Robot::Get().ChooseRow(w.lvChoosePat, row);
            Robot::Get().DblClick(w.lvChoosePat);
        });
    }
};

TEST_F(ChartReads, EveryReadOfTheChartsOpeningCutShowsTheServersDataOrNamesIt) {
    Lists truth;
    InWindow([&](frmChoosePat &w) { OpenChart(w, Search(w), truth); });
    ASSERT_EQ(truth.size(), 11u);
    for (const auto &[name, rows] : truth) {
        ASSERT_FALSE(rows.empty()) << name;
        EXPECT_EQ(rows.front().find("No "), std::string::npos) << name << ": " << rows.front();
    }

    Lists seen;
    std::vector<sweep_env::Shown> shown;
    for (const auto &[name, rows] : truth)
        shown.push_back({name, [&, name = name] { return seen[name] == truth[name]; }});
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        InWindow([&](frmChoosePat &w) {
            const int row = Search(w);
            seen.clear();
            s.AtAction([&] { OpenChart(w, row, seen); }, shown);
        });
    });
    EXPECT_GE(sweep.Cases(), 2 * 20);
}

// A tab's Display or Refresh: what it showed stays when the server cannot
// be asked, and the user is told.
TEST_F(ChartReads, EveryReadOfATabsDisplayCutShowsTheServersDataOrNamesIt) {
    struct Refresh {
        const char *what;
        int tab;
        zor::ListView frmChart::*list;
        std::function<void(frmChart &)> before; // brings the tab to a view of its own
        zor::CommandButton frmChart::*button;
    };
    const Refresh refreshes[] = {
        {"the health summary", frmChart::TabHlthSum, &frmChart::lvHealthSum, nullptr,
         &frmChart::cmdHSDisplay},
        {"the women's health summary", frmChart::TabWomens, &frmChart::lvTarselDisplay, nullptr,
         &frmChart::cmdTarselDisplay},
        // A year of medications in place of the three years the chart read.
        {"the medications", frmChart::TabMeds, &frmChart::lvMedications,
         [](frmChart &c) {
             Robot::Get().Type(c.DTPickerMedStartDate,
                               rt::Format(*rt::DateAdd("yyyy", -1, rt::Date()), "m/d/yyyy"));
         },
         &frmChart::cmdMedRefresh},
    };
    for (const Refresh &refresh : refreshes) {
        SCOPED_TRACE(refresh.what);
        std::vector<std::string> truth, before, seen;
        InChart([&](frmChart &c) {
            Robot::Get().ClickTab(c.tabChart, refresh.tab);
            before = RowsOf(c.*refresh.list);
            if (refresh.before) refresh.before(c);
            Robot::Get().Click(c.*refresh.button);
            truth = RowsOf(c.*refresh.list);
        });
        ASSERT_FALSE(truth.empty());
        ASSERT_NE(truth, before) << "the refresh shows what the chart showed already";

        sweep_env::ReadSweep sweep;
        sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
            InChart([&](frmChart &c) {
                Robot::Get().ClickTab(c.tabChart, refresh.tab);
                if (refresh.before) refresh.before(c);
                s.AtAction(
                    [&] {
                        Robot::Get().Click(c.*refresh.button);
                        seen = RowsOf(c.*refresh.list);
                        // Unread, the rows shown before stay.
                        if (seen != truth) EXPECT_EQ(seen, before);
                    },
                    {{refresh.what, [&] { return seen == truth; }}});
            });
        });
        EXPECT_GT(sweep.Cases(), 0);
    }
}

} // namespace sweep_reads_chart_test_cases
