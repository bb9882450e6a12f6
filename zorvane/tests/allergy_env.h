// The allergy tracking windows' world: the stand-in with the allergy
// fixture (tests/allergy under the demo clinic's dictionary), two
// divisions with a user at each and one user without keys, and the
// allergy tracking window opened as the chart's Specials tab opens it
// (ChartOpeners().AllergyTrack, set by the pharmacy's connection).
#pragma once

#include "window_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/allergyglobals.h"
#include "zorvane/common/globals.h"
#include "zorvane/pharmacy/frmAllergyTrack.h"
#include "zorvane/pharmacy/pharmacy.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace allergy_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";

using window_env::ReadText;
using window_env::Rows;

// The demo clinic's dictionary of the allergy files and those they point to.
inline std::string Dictionary() {
    return window_env::DemoDictionary({"site.dd", "patients.dd", "choosers.dd", "chart.dd", "meds.dd", "allergies.dd"});
}

struct User {
    const char *access;
    const char *verify;
    std::vector<std::string> keys;
};
inline const User kClinician{"CLIN1234", "CLIN!5678", {"ZORVANE", "ZORSPDA"}};
// At RIVERBEND HEALTH CENTER, which has no site-parameter entry.
inline const User kWeston{"WEST1234", "WEST!5678", {"ZORVANE"}};
inline const User kNoKeys{"NOKEY123", "NOKEY!456", {}};

inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORSPDA\"\n"
           "user 4 \"WESTON,WREN\" initials=WW access=WEST1234 verify=WEST!5678 divisions=2 "
           "keys=\"ZORVANE\"\n"
           "user 6 \"NOKEY,NED\" initials=NN access=NOKEY123 verify=NOKEY!456 divisions=1 keys=\"PROVIDER\"\n";
}


inline std::string Pending() {
    std::string v;
    if (auto map = zorvane::goPatientAllergies.Get()) map->get_Value("New", v);
    return v;
}
inline void SetPending(const std::string &v) {
    if (auto map = zorvane::goPatientAllergies.Get()) map->put_Value("New", v);
}

// A point on row `index` of a list, `x` twips from its left edge.
inline float RowY(zor::ListView &list, int index) {
    return float(list.RowTop(index) + list.RowHeight() / 2);
}

class AllergyTrackTest : public ::testing::Test {
protected:
    void SetUp() override { Start(kClinician); }

    void Start(const User &user, const std::string &moreGlobals = "") {
        using namespace zorvane;
        TearDownWorld();
        testenv::Options o;
        o.fixture = "tests/allergy";
        o.dictionaryText = Dictionary();
        o.globalsText = moreGlobals;
        o.siteText = Site();
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, user.keys));
        gsPatientIEN = "1";
        gsPatientName = "ALLERGIC,ALICE";
        gsPatientSex = "F";
        gsPatientDOB = "01/01/50";
        gsPatientSSN = "000-33-4444";
        gsPatientChartNo = "1001";
        gbRXArraysLoaded = kFalse;
        if (auto map = goPatientAllergies.Get()) map->Clear();
        ChartOpeners() = {};
        AllergyOpeners() = {};
        ConnectPharmacy();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        TearDownWorld();
    }
    void TearDownWorld() {
        window_env::DiscardWindows();
        if (!env) return;
        env.reset();
        using namespace zorvane;
        ChartOpeners() = {};
        AllergyOpeners() = {};
        ClearCurrentPatient();
        rt::ResetClock();
    }

    // Opens the allergy tracking window as the chart's Add of the allergy
    // view does, runs `inside` while it shows and closes it afterwards.
    void InTrack(const std::function<void(zorvane::frmAllergyTrack &)> &inside) {
        bool shown = false;
        Robot::Get().OnModal("frmAllergyTrack", [&](zor::Form &f) {
            shown = true;
            auto &w = dynamic_cast<zorvane::frmAllergyTrack &>(f);
            inside(w);
            if (w.IsLoaded()) w.Unload();
        });
        ASSERT_TRUE(zorvane::ChartOpeners().AllergyTrack);
        zorvane::ChartOpeners().AllergyTrack();
        EXPECT_TRUE(shown) << "frmAllergyTrack was not shown";
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace allergy_env
