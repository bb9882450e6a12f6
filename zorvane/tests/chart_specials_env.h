// The Specials tab's tests' world: the stand-in with the specials fixture
// (tests/specials beside the demo's patient, site and specials
// dictionaries), users with and without the tab's keys, and the chart shown
// modally around a test's steps.
#pragma once

#include "window_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace specials_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";

using window_env::ReadText;

// A user of the site: codes and the keys start-up would load.
struct User {
    const char *access;
    const char *verify;
    std::vector<std::string> keys;
    bool programmer = false;
};

// Every user holds the allergy view's key "ZORSPDA": the view's button is
// off for everyone, and the tests reach the view through its handler.
inline const std::vector<std::string> kAllKeys = {"ZORVANE", "ZORTSP",   "ZORSPDS", "ZORSPRC", "ZORSUI",
                                                  "ZORSPP",  "ZORBHDEL", "ZORBHT",  "ZORSPDA"};
inline const User kProgrammer{"PROG1234", "PROG!5678", {"ZORVANE"}, true};
inline const User kClinician{"CLIN1234", "CLIN!5678", kAllKeys};
// Without "ZORSPDS" (diabetes) and "ZORBHDEL" (deletions).
inline const User kClerk{
    "CLERK123", "CLERK!456", {"ZORVANE", "ZORTSP", "ZORSPRC", "ZORSUI", "ZORSPP", "ZORSPDA"}};
// Without the program's key "ZORVANE".
inline const User kNurse{
    "NURS1234", "NURS!5678", {"ZORTSP", "ZORSPDS", "ZORSPRC", "ZORSUI", "ZORBHDEL", "ZORSPDA"}};

inline std::string KeyList(const std::vector<std::string> &keys) {
    std::string out;
    for (const std::string &k : keys)
        out += (out.empty() ? "" : ";") + k;
    return out;
}

inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"" +
           KeyList(kAllKeys) +
           "\"\n"
           "user 3 \"CLERK,CORA\" initials=CO access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"" +
           KeyList(kClerk.keys) +
           "\"\n"
           "user 4 \"NURSE,NORA\" initials=NN access=NURS1234 verify=NURS!5678 divisions=1 "
           "keys=\"" +
           KeyList(kNurse.keys) + "\"\n";
}

// The rows of a list, each its text and sub-items joined by "|" (trailing
// empty cells dropped).
inline std::vector<std::string> Rows(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        std::string text = row.Text();
        std::string cells;
        for (int s = 1; s <= row.SubItemCount(); ++s) {
            cells += "|" + row.SubItem(s);
        }
        text += cells;
        while (!text.empty() && text.back() == '|')
            text.pop_back();
        out.push_back(text);
    }
    return out;
}

// Suicide form 4's act is 7, outside the acts' codes: a node the stand-in's
// filing could not have written, given in code as a fixture folder holds
// only nodes that agree with the dictionary.
inline const std::string kFormWithAnActOutsideTheCodes =
    "^KELVOSUI(4,0)=\"101-3240615-2^C-20^2^2^^3240615^^^^^^^7\"\n";

class SpecialsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(kClinician); }

    void Start(const User &user, const std::string &moreGlobals = "") {
        zorvane::testenv::Options o;
        o.fixture = "tests/specials";
        o.dictionaryText = window_env::DemoDictionary({"patients.dd", "site.dd", "specials.dd"});
        o.globalsText = kFormWithAnActOutsideTheCodes + moreGlobals;
        o.siteText = Site();
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, user.keys, user.programmer));
        OpenChartWorld("SPECIAL,SAMUEL");
    }
    // The chart's world around patient 1: the data view, chart mode, the
    // openers and loaders cleared but the Specials tab's.
    static void OpenChartWorld(const char *patientName) {
        using namespace zorvane;
        gsPatientIEN = "1";
        gsPatientName = patientName;
        gsDataViewStart = "01/01/24";
        gsDataViewEnd = "12/31/25";
        gbChartMode = kTrue;
        gsBHRecordIEN.clear();
        gsLastError.clear();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::SpecialsTab::Connect();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        window_env::DiscardWindows();
        env.reset();
        using namespace zorvane;
        PatientOpeners() = {};
        ChartOpeners() = {};
        ChartLoaders() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        gbChartMode = kFalse;
        rt::ResetClock();
    }

    // Shows the chart modally on its Specials tab and runs `inside`.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        EXPECT_TRUE(window_env::InChartOn(zorvane::frmChart::TabSpecials, inside));
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace specials_env
