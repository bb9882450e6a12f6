// The summary tabs' tests: the stand-in with the summaries of
// varnix/fixtures/tests/summary, its summary procedures wrapped so that the
// requests they get are kept (and a test may answer in their place), and a
// current patient.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/procedures/summary.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/summaryload.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace summ_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";

// The keys of the summary tabs, as the clinician holds them.
inline const std::vector<std::string> kClinicianKeys = {
    "ZORTHS", "ZORHSD", "ZORHSP", "ZORHST", "ZORTWH", "ZORTARSELD", "ZORTARSELP",
    "ZORTPC", "ZORTEP", "ZOREDA", "ZOREDE", "ZOREDP", "ZORIMA",     "ZORIME"};
// The clerk may display but neither print a summary nor edit education.
inline const std::vector<std::string> kClerkKeys = {"ZORTHS",     "ZORHSD", "ZORHST", "ZORTWH",
                                                    "ZORTARSELD", "ZORTPC", "ZORTEP", "ZOREDA"};

inline std::string Joined(const std::vector<std::string> &keys) {
    std::string out;
    for (const std::string &k : keys)
        out += ";" + k;
    return out;
}

// Users of the stand-in: 1 a programmer, 2 the clinician, 3 the clerk, 4 a
// user without the display keys.
inline std::string SummarySite() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" access=PROG1234 verify=PROG!5678 access-string=\"@\" "
           "divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE" +
           Joined(kClinicianKeys) +
           "\"\n"
           "user 3 \"CLERK,CORA\" access=CLERK123 verify=CLERK!456 divisions=1 keys=\"ZORVANE" +
           Joined(kClerkKeys) +
           "\"\n"
           "user 4 \"VIEWER,VAL\" access=VIEW1234 verify=VIEW!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTHS;ZORTWH\"\n";
}

inline std::string FixtureText(const std::string &path) {
    std::string text;
    varnix::ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/" + path, &text);
    return text;
}

struct User {
    const char *access, *verify;
};
inline constexpr User kClinician{"CLIN1234", "CLIN!5678"};
inline constexpr User kClerk{"CLERK123", "CLERK!456"};
inline constexpr User kProgrammer{"PROG1234", "PROG!5678"};
inline constexpr User kViewer{"VIEW1234", "VIEW!5678"};

class SummaryTest : public ::testing::Test, protected zorvane::testenv::ProcedureTap {
protected:
    void SetUp() override { Start(kClinician, kClinicianKeys); }

    // Starts the stand-in and signs on; the client's keys are what start-up
    // would have loaded. Without `withTypes` the dictionary lacks the health
    // summary types' file.
    void Start(User user, const std::vector<std::string> &keys, bool programmer = false,
               bool withTypes = true) {
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        if (env) {
            for (zor::Form *f : zor::Forms())
                f->Discard();
            env.reset();
        }
        zorvane::testenv::Options o;
        o.fixture.clear();
        o.dictionaryText = FixtureText("demo/site.dd") + "\n" + FixtureText("demo/patients.dd") +
                           "\n" + FixtureText("demo/chart.dd") + "\n" +
                           FixtureText("demo/problems.dd") + "\n" + FixtureText("demo/summary.dd") +
                           "\n" + FixtureText("demo/lists.dd") + "\n" +
                           (withTypes ? FixtureText("demo/choosers.dd") : std::string());
        o.globalsText = FixtureText("tests/summary/summary.glo");
        o.siteText = SummarySite();
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys, programmer);
        Wrap("ZOR GETHSDATA", varnix::HealthSummaryProcedure, "ZORHSD");
        Wrap("ZOR GETTARSELDATA", varnix::WomensHealthProcedure, "ZORTARSELD");
        Wrap("ZOR RXALLERGY DATA", varnix::RxAllergyProcedure, "");
        gsPatientIEN = "1";
        gsPatientName = "PATIENT,ONE";
        gsDataViewStart = "";
        gsDataViewEnd = "";
        gsHSTypeName.clear();
        gsHSTypeIEN.clear();
        gsRXAllergyData.clear();
        gbRXAllergyLoaded = kFalse;
        gbEditMode = kFalse;
        gbImmEditMode = kFalse;
        gbReturnToMain = kFalse;
        ResetHooks();
        ConnectChart();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        using namespace zorvane;
        ResetHooks();
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }
    static void ResetHooks() {
        using namespace zorvane;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartFillers() = {};
        Openers() = {};
    }

    // The stand-in's procedure, tapped.
    void Wrap(const std::string &name, varnix::Procedure real, const std::string &key) {
        varnix::ProcedureOptions options;
        options.requiredKey = key;
        Tap(env->Server(), name, real, options);
    }

    // Shows the chart modally and runs `inside` on the tab given; the chart
    // is closed by its close box afterwards.
    void InChart(int tab, const std::function<void(zorvane::frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            if (tab >= 0 && chart.tabChart.TabVisible(tab))
                Robot::Get().ClickTab(chart.tabChart, tab);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    // Row texts of a list.
    static std::vector<std::string> Rows(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace summ_env
