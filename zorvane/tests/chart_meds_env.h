// The "Meds" tests' world: the stand-in with the medication fixture
// (tests/meds under the demo clinic's dictionary), two divisions, a user at
// each, the pharmacy package, and a record of the visit-medication walks the
// stand-in was asked for.
#pragma once

#include "testenv.h"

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

inline std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo clinic's dictionary: the medication files and those they point to.
inline std::string Dictionary() {
    std::string text;
    for (const char *file : {"site.dd", "patients.dd", "choosers.dd", "chart.dd", "meds.dd"}) {
        std::string path = VARNIX_FIXTURE_DIR;
        path += "/demo/";
        path += file;
        text += ReadText(path);
        text += '\n';
    }
    return text;
}

inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTRX;ZORTLR\"\n"
           "user 4 \"WESTON,WREN\" initials=WW access=WEST1234 verify=WEST!5678 divisions=2 "
           "keys=\"ZORVANE;ZORTRX;ZORTLR\"\n";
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
        Robot::Get().Reset();
        rt::ResetClock();
        zorvane::testenv::Options o;
        o.fixture = "tests/meds";
        o.dictionaryText = Dictionary();
        o.globalsText = more;
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTRX"});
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
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        PolvanMedsTextWidth() = nullptr;
        ConnectChart();
        // The medication steps alone; other tabs test their own.
        const ChartLoaderSteps connected = ChartLoaders();
        ChartLoaders() = {};
        ChartLoaders().GetPolvanMedData = connected.GetPolvanMedData;
        ChartLoaders().LoadPharmacySiteParameters = connected.LoadPharmacySiteParameters;
        ChartOpeners() = {};
        ChartPrinters() = {};
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        TearDownWorld();
    }
    void TearDownWorld() {
        for (zor::Form *f : zor::Forms())
            f->Discard();
        if (!env) return;
        env.reset();
        using namespace zorvane;
        varnix::RegisterScreenedXRef("POLVANMED", "ZORSC1", varnix::VisitMedicationWalk);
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
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    int ListRequests() { return env->Server().requestCount("WEX GENLIST"); }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
    std::mutex mutex;
    std::vector<std::string> finishes;
};

} // namespace meds_env
