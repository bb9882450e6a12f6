// The visit form opened the two ways the clinic opens it, for the pages that
// read the visit list it came from: from the chart's "BH" tab (chart mode)
// and from the all-patient visit list. The stand-in serves the visit
// fixture, where patient 1 (VISIT,REGINA) has Rx notes, wellness entries
// and Polvan visits, and patient 9 of the same name has his own.
#pragma once

#include "visitreg_env.h"

#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/chart/chartload.h"

namespace visitreg_pages_env {

using namespace zorvane;
using zor::robot::Robot;

class VisitPagesTest : public visitreg_env::VisitRegTest {
protected:
    void TearDown() override {
        VisitRegTest::TearDown();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = nullptr;
    }

    // Shows patient 1's chart on the visits page of its "BH" tab and runs `inside`.
    void InChart(const std::function<void(frmChart &)> &inside) {
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::BHTab::Connect();
        EXPECT_TRUE(window_env::InChartOn(frmChart::TabBH, [&](frmChart &c) {
            Robot::Get().ClickTab(c.tabBHV, 1);
            inside(c);
        }));
    }

    // The row (from 1) of `list` whose sub-item holds `text`; 0 when none.
    static int RowOf(zor::ListView &list, int subItem, const std::string &text) {
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).SubItem(subItem) == text) return i;
        return 0;
    }

    // Opens the visit with that entry number from `list` by a double-click
    // (`ienColumn`: its sub-item there) and runs `inside` while the form shows.
    static void OpenFrom(zor::ListView &list, int ienColumn, const std::string &visit,
                         const std::function<void(frmVisitReg &)> &inside) {
        auto &r = Robot::Get();
        const int row = RowOf(list, ienColumn, visit);
        ASSERT_GT(row, 0) << "visit " << visit << " is not listed";
        r.ChooseRow(list, row);
        bool ran = false;
        r.OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            ran = true;
            inside(w);
            if (w.IsLoaded()) {
                if (!gbDataChanged) r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        r.DblClick(list);
        EXPECT_TRUE(ran) << "the visit form did not show";
    }

    // Opens the visit from the chart's visit list.
    void OpenFromChart(const std::string &visit, const std::function<void(frmVisitReg &)> &inside) {
        InChart([&](frmChart &c) { OpenFrom(c.lvVisit, 8, visit, inside); });
    }

    // Opens the visit from the all-patient visit list (every patient's
    // visits of the data view); `list` shows meanwhile.
    void OpenFromVisitList(const std::string &visit,
                           const std::function<void(frmVisit &, frmVisitReg &)> &inside) {
        frmVisit list;
        list.Show();
        Robot::Get().Click(list.cmdDisplay);
        OpenFrom(list.lvVisit, 9, visit, [&](frmVisitReg &w) { inside(list, w); });
        list.Unload();
    }
};

} // namespace visitreg_pages_env
