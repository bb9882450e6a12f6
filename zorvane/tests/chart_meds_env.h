// The "Meds" tests' world: the stand-in with the medication fixture
// (tests/meds under the demo clinic's dictionary), two divisions, a user at
// each, the pharmacy package, and a record of the visit-medication walks the
// stand-in was asked for.
#pragma once

#include "window_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace meds_env {

using zor::robot::Robot;

using window_env::ReadText;
using window_env::Rows;

// The demo clinic's dictionary: the medication files and those they point to.
inline std::string Dictionary() {
    return window_env::DemoDictionary({"site.dd", "patients.dd", "choosers.dd", "chart.dd", "meds.dd"});
}

// The pharmacy windows' keys: the profile, new, edit, refill, cancel and
// reinstate.
inline const char *kPrescriptionKeys = "ZORRXMP;ZORRXNX;ZORRXEX;ZORRXRX;ZORRXCX;ZORRXIX";

inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTRX;ZORTLR;" + std::string(kPrescriptionKeys) + "\"\n"
           "user 4 \"WESTON,WREN\" initials=WW access=WEST1234 verify=WEST!5678 divisions=2 "
           "keys=\"ZORVANE;ZORTRX;ZORTLR;" + kPrescriptionKeys + "\"\n"
           // Without the lab key: the chart never reads the pharmacy's site.
           "user 6 \"NOLAB,NELL\" initials=NL access=NOLB1234 verify=NOLB!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTRX;ZORRXNX\"\n";
}


inline std::vector<std::string> Captions(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ColumnHeaders().Count(); ++i)
        out.push_back(list.ColumnHeaders()(i).Text());
    return out;
}

class MedsTest : public ::testing::Test {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    void Start(const std::string &access, const std::string &verify, const std::string &more = "") {
        using namespace zorvane;
        TearDownWorld();
        zorvane::testenv::Options o;
        o.fixture = "tests/meds";
        o.dictionaryText = Dictionary();
        o.globalsText = more;
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, {"ZORTRX"}));
        if (auto versions = goPackageVersions.Get()) versions->put_Value("Pharmacy", "7.0");
        // Every walk of visit medications is kept as the stand-in got it.
        varnix::RegisterScreenedXRef("POLVANMED", "ZORSC1",
                                     [this](const varnix::ScreenedWalk &w,
                                            std::vector<std::string> &iens, std::string &error) {
                                         {
                                             std::lock_guard<std::mutex> lock(mutex);
                                             finishes.push_back(w.finish);
                                         }
                                         return varnix::VisitMedicationWalk(w, iens, error);
                                     });
        gsPatientIEN = "1";
        gsPatientName = "MEDSWORTH,MARTHA";
        gsDataViewStart = "01/01/05";
        gsDataViewEnd = "12/31/05";
        gnViewOption = 2;
        gnViewNumber = 10;
        gaChartRecords.assign(1, std::string());
        gbRXArraysLoaded = kFalse;
        gsDefaultPatientStatus.clear();
        gsOutpatientSiteIEN.clear();
        gaRXPatientStatusList.clear();
        ConnectMedicationSteps();
    }
    // The chart connected with its medication steps alone (other tabs test
    // their own) and no openers; gives the openers as the chart connected
    // them.
    static zorvane::ChartWindowOpeners ConnectMedicationSteps() {
        using namespace zorvane;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        PolvanMedsTextWidth() = nullptr;
        ConnectChart();
        const ChartLoaderSteps connected = ChartLoaders();
        ChartLoaders() = {};
        ChartLoaders().GetPolvanMedData = connected.GetPolvanMedData;
        ChartLoaders().LoadPharmacySiteParameters = connected.LoadPharmacySiteParameters;
        const ChartWindowOpeners openers = ChartOpeners();
        ChartOpeners() = {};
        ChartPrinters() = {};
        return openers;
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
        // The walks a test recorded go back to the stand-in's own.
        varnix::RegisterScreenedXRef("POLVANMED", "ZORSC1", varnix::VisitMedicationWalk);
        varnix::RegisterScreenedXRef("RXMED", "ZORSC1", varnix::PrescriptionWalk);
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        PolvanMedsTextWidth() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }

    std::vector<std::string> Finishes() {
        std::lock_guard<std::mutex> lock(mutex);
        return finishes;
    }

    // Shows the chart modally and runs `inside` while it is open.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        window_env::InChartOn(-1, inside);
    }

    int ListRequests() { return env->Server().requestCount("WEX GENLIST"); }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
    std::mutex mutex;
    std::vector<std::string> finishes;
};

} // namespace meds_env
