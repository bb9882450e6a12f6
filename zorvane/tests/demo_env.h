// The demo clinic served by a stand-in of the test's own, signed on from the
// start-up window, with a patient's chart opened the way a user opens it.
#pragma once

#include "startup_env.h"

#include "platform/runtime/runtime.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/startup.h"

#include <functional>
#include <memory>
#include <string>

namespace demo_env {

class DemoTest : public startup_env::StartupTest {
protected:
    // Starts the demo clinic and signs on; the start-up window shows with the
    // patient chooser and the chart connected.
    void StartDemo(const std::string &access = "CLIN1234",
                   const std::string &verify = "CLIN!5678") {
        varnix::ServerOptions so;
        so.logToStderr = false;
        so.fixture = "demo";
        standIn = std::make_unique<varnix::Server>(so);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;
        SignOnAs(access, verify);
        zorvane::Openers().ChoosePatient = zorvane::ShowChoosePatient;
        zorvane::ConnectChart();
    }
    void ShowOptions() {
        w = std::make_unique<zorvane::frmOptions>();
        w->Show();
    }
    void TearDown() override {
        zorvane::Openers() = zorvane::StartupOpeners{};
        zorvane::PatientOpeners() = {};
        zorvane::ChartOpeners() = {};
        zorvane::ChartDataLoader() = nullptr;
        w.reset();
        StartupTest::TearDown();
    }
    // Opens the chart of the patient found by name (on `tab` when given, with
    // the data view reaching `yearsBack` years when given), runs `inside` on
    // it and goes back to the main menu.
    void InChartOf(const std::string &name, const std::function<void(zorvane::frmChart &)> &inside,
                   int tab = -1, int yearsBack = 0) {
        auto &r = zor::robot::Robot::Get();
        r.OnModal("frmChoosePat", [&](zor::Form &f) {
            r.OnModal("frmChart", [&](zor::Form &cf) {
                auto &c = dynamic_cast<zorvane::frmChart &>(cf);
                if (tab >= 0) r.ClickTab(c.tabChart, tab);
                inside(c);
                r.Click(c, "cmdMain");
            });
            auto &p = dynamic_cast<zorvane::frmChoosePat &>(f);
            if (yearsBack)
                r.Type(p.DTPickerDataViewStart,
                       rt::Format(*rt::DateAdd("yyyy", -yearsBack, rt::Date()), "mm/dd/yyyy"));
            r.Retype(p.txtEntry, name);
            r.Click(p, "cmdDisplay");
        });
        r.Click(*w, "cmdOption", 0);
    }
    std::unique_ptr<zorvane::frmOptions> w;
};

} // namespace demo_env
