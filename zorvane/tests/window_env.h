// What the window tests' worlds share: the demo clinic's dictionaries read
// as text, a list's rows as text, and the stand-in started (or stopped) with
// the windows of an earlier test gone.
#pragma once

#include "opener_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace window_env {

inline std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo clinic's dictionary files named, one after the other.
inline std::string DemoDictionary(std::initializer_list<const char *> files) {
    std::string text;
    for (const char *file : files)
        text += ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + file) + '\n';
    return text;
}

// Answers the chooser that opens next: `typed` searched, then the row whose
// text is `row` (the first row when empty) taken; a single match, or an
// empty search, may already have closed it.
inline void AnswerChooser(const std::string &typed, const std::string &row = "") {
    zor::robot::Robot::Get().OnModal("frmChoose", [typed, row](zor::Form &f) {
        auto &r = zor::robot::Robot::Get();
        r.Retype(f, "txtEntry", typed);
        r.Click(f, "cmdDisplay");
        if (!f.IsLoaded()) return;
        if (row.empty())
            r.ChooseRow(f, "lvItems", 1);
        else
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), row);
        r.Click(f, "cmdOK");
    });
}

// A list's rows: text and sub-items joined by "|".
inline std::vector<std::string> Rows(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        std::string r = row.Text();
        for (int s = 1; s <= row.SubItemCount(); ++s)
            r += "|" + row.SubItem(s);
        out.push_back(r);
    }
    return out;
}

// The windows of a test are discarded, whatever state they were left in.
inline void DiscardWindows() {
    for (zor::Form *f : zor::Forms())
        f->Discard();
}

// A fresh stand-in with these options, signed on with the user's keys; the
// robot and the clock start clean. False (the test failed) when it does not
// start.
inline bool StartEnv(std::unique_ptr<zorvane::testenv::TestEnv> &env, const zorvane::testenv::Options &o,
                     const std::vector<std::string> &keys, bool programmer = false) {
    env.reset();
    zor::robot::Robot::Get().Reset();
    rt::ResetClock();
    env = std::make_unique<zorvane::testenv::TestEnv>(o);
    if (!env->Ok()) {
        ADD_FAILURE() << env->Error();
        return false;
    }
    env->SetUserKeys(keys, programmer);
    return true;
}

// Shows the chart modally (on page `tab` of its tabs, or as it opens when
// negative) and runs `inside`; the chart is closed afterwards when `inside`
// left it open. False when the chart did not show.
inline bool InChartOn(int tab, const std::function<void(zorvane::frmChart &)> &inside) {
    bool ran = false;
    zor::robot::Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
        auto &chart = dynamic_cast<zorvane::frmChart &>(f);
        if (tab >= 0) zor::robot::Robot::Get().ClickTab(chart.tabChart, tab);
        ran = true;
        inside(chart);
        if (chart.IsLoaded()) chart.CloseBox();
    });
    zorvane::ShowChart();
    return ran;
}

// The same, the chart opened by a user's click (a user action of its own, as
// the main window's button is).
inline bool InChartOnClick(int tab, const std::function<void(zorvane::frmChart &)> &inside) {
    bool shown = false;
    opener_env::frmOpener opener([tab, &inside, &shown] { shown = InChartOn(tab, inside); });
    opener.Show();
    zor::robot::Robot::Get().Click(opener.cmdOpen);
    opener.Unload();
    return shown;
}

} // namespace window_env
