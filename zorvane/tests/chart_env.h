// The chart tests' world: the stand-in with the shared test fixture, a
// chart-data procedure whose reply each test writes (and which keeps the
// requests it got), and a current patient with a data view.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace chart_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";

// A counted reply of these data records.
inline std::string Counted(const std::vector<std::string> &records) {
    std::string out = std::to_string(records.size()) + RS;
    for (const std::string &r : records)
        out += r + RS;
    return out;
}

// Records joined as the server sends them (the count is the caller's).
inline std::string Joined(const std::vector<std::string> &records) {
    std::string out;
    for (const std::string &r : records)
        out += r + RS;
    return out;
}

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        env = std::make_unique<testenv::TestEnv>(EnvOptions());
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTLR", "ZORTPV"});
        env->Server().registerProcedure("ZOR CHARTDATA",
                                        [this](varnix::Session &, const varnix::Request &r) {
                                            std::lock_guard<std::mutex> lock(mutex);
                                            requests.push_back(r.text);
                                            return reply;
                                        });
        gsPatientIEN = "7";
        gsPatientName = "DOE,JANE";
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 2;
        gnViewNumber = 10;
        gaChartRecords.assign(1, std::string());
        gaLabResults.assign(1, std::string());
        gaProblemRecords.assign(1, std::string());
        gnLabCollectTypes = 0;
        gbReturnToMain = kFalse;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ConnectChart();
        // The frame's tests run the chart's own steps; each tab tests its own.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        using namespace zorvane;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }

    // The stand-in's fixture and site; a test class may take its own.
    virtual zorvane::testenv::Options EnvOptions() { return {}; }

    void SetReply(const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex);
        reply = text;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

    // Shows the chart modally and runs `inside` while it is open; the
    // chart is closed by its close box afterwards unless `inside` closed it.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
    std::mutex mutex;
    std::string reply = Counted({"3260101.1^VISIT^1^CLINIC^^L"});
    std::vector<std::string> requests;
};

} // namespace chart_env
