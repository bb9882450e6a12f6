// The demo clinic on a stand-in of the test's own, a user signed on with the
// keys the test gives, years of data in view, and a patient's chart opened
// the way a user opens it: found by name in the patient chooser.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/forms/form.h"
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
#include <memory>
#include <string>
#include <vector>

namespace demochart_env {

class DemoChartTest : public ::testing::Test {
protected:
    // Starts the demo clinic for a user holding `keys`, the data of the
    // last `years` years in view, the chart's windows connected.
    void StartDemoChart(const std::vector<std::string> &keys, int years) {
        using namespace zorvane;
        zor::robot::Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"; // the demo's own users stay
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
        gbPIMS53 = kFalse;
        gbChartMode = kTrue;
        gnSelectFor = 0;
        gbReturnToMain = kFalse;
        gnViewOption = 2;
        gnViewNumber = 10;
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -years, rt::Date()), "mm/dd/yy");
        PatientOpeners() = {};
        ConnectChart();
    }

    void TearDown() override {
        using namespace zorvane;
        zor::robot::Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        if (env && env->Server().isAway()) env->Server().comeBack();
        env.reset();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartFillers() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }

    // Finds the patient named `name` with `search` (the chart opens at once
    // when only one is found, else on a double click on the row), and runs
    // `inside` in the chart; the chart is closed afterwards.
    void InChartOf(const std::string &search, const std::string &name,
                   const std::function<void(zorvane::frmChart &)> &inside) {
        using namespace zorvane;
        auto &r = zor::robot::Robot::Get();
        r.OnModal("frmChoosePat", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmChoosePat &>(f);
            bool opened = false;
            r.OnModal("frmChart", [&](zor::Form &c) {
                opened = true;
                EXPECT_EQ(gsPatientName, name);
                inside(dynamic_cast<frmChart &>(c));
                if (c.IsLoaded()) r.Click(c, "cmdExit");
            });
            r.Retype(w.txtEntry, search);
            r.Click(w, "cmdDisplay");
            if (!opened) {
                const int row = w.lvChoosePat.FindExactText(name) + 1;
                ASSERT_GT(row, 0) << name << " is not listed";
                r.ChooseRow(w.lvChoosePat, row);
                r.DblClick(w.lvChoosePat);
            }
            EXPECT_TRUE(opened);
            if (w.IsLoaded()) r.Click(w, "cmdExit");
        });
        ShowChoosePatient();
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace demochart_env
