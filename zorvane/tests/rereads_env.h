// The demo clinic's chart, three years of data in view, for tests that read
// its lists again: the view change's dialog at hand and the referral view's
// button shown (it needs the package).
#pragma once

#include "demochart_env.h"

#include "platform/forms/defaultform.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/startup.h"

#include <functional>
#include <string>
#include <vector>

namespace rereads_env {

class ChartRereadTest : public demochart_env::DemoChartTest {
protected:
    // The chart's lists shown to a user holding `keys`.
    void StartListsChart(const std::vector<std::string> &keys) {
        zorvane::Openers() = {};
        zorvane::ImmEntryWindows() = {};
        StartDemoChart(keys, 3);
        zorvane::Openers().ChangeView = zorvane::ShowChangeView;
        if (auto versions = zorvane::goPackageVersions.Get())
            versions->put_Value("Referred Care", "1.0");
    }
    void TearDown() override {
        zor::DiscardDefaultForm<zorvane::frmImmAdd>();
        DemoChartTest::TearDown();
        zorvane::Openers() = {};
        zorvane::ImmEntryWindows() = {};
    }
    void InChart(const std::string &search, const std::string &name,
                 const std::function<void(zorvane::frmChart &)> &inside) {
        InChartOf(search, name, inside);
    }
};

} // namespace rereads_env
