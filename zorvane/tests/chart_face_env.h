// The face-sheet tests' world: the stand-in with the face-sheet fixture
// (tests/facesheet beside the demo's patient dictionary), three divisions,
// users with and without the face-sheet key, and a way to make the
// stand-in serve a given face-sheet reply.
#pragma once

#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/facesheet.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_face.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace face_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";
inline const std::string Rule(45, '-');

inline std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Divisions 1 to 3; the clinician holds the face-sheet key, the clerk does not.
inline std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
           "division 3 \"EASTGATE CLINIC\" station=103\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 "
           "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTFS\"\n"
           "user 3 \"CLERK,CORA\" initials=CO access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"ZORVANE\"\n";
}

// A counted reply of these records.
inline std::string Counted(const std::vector<std::string> &records) {
    std::string out = std::to_string(records.size()) + RS;
    for (const std::string &r : records)
        out += r + RS;
    return out;
}

// A DATA record with these fields (by number, 2 to 50), the others empty.
inline std::string Data(const std::vector<std::pair<int, std::string>> &fields) {
    std::vector<std::string> f(50);
    f[0] = "DATA";
    for (const auto &[n, v] : fields)
        f[static_cast<size_t>(n - 1)] = v;
    std::string out = f[0];
    for (size_t i = 1; i < f.size(); ++i)
        out += "`" + f[i];
    return out;
}

// The rows of a face-sheet list: "Item|Data", or the Item alone for a row
// whose Data column was never set.
inline std::vector<std::string> Rows(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        out.push_back(row.SubItemCount() > 0 ? row.Text() + "|" + row.SubItem(1) : row.Text());
    }
    return out;
}

// Whole years from a date of birth to today, as the stand-in counts them.
inline int YearsSince(int y, int m, int d) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int ty = tm.tm_year + 1900, tmo = tm.tm_mon + 1, td = tm.tm_mday;
    return ty - y - ((tmo < m || (tmo == m && td < d)) ? 1 : 0);
}

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678", {"ZORTFS"}); }

    void Start(const std::string &access, const std::string &verify,
               const std::vector<std::string> &keys, bool keysOnServer = true) {
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        zorvane::testenv::Options o;
        o.fixture = "tests/facesheet";
        o.dictionaryText = ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/patients.dd");
        o.siteText = Site();
        o.keysOnServer = keysOnServer;
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
        gsPatientIEN = "1";
        gsPatientName = "FULLSHEET,FRIEDA";
        gsDataViewStart.clear();
        gsDataViewEnd.clear();
        gnViewOption = 2;
        gnViewNumber = 10;
        gsFaceSheetReply.clear();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::FaceTab::Connect();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        using namespace zorvane;
        ChartLoaders() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }

    // The stand-in answers the face-sheet request with this text from now on.
    void Serve(const std::string &reply) {
        env->Server().registerProcedure(
            "ZOR GETFACEDATA",
            [reply](varnix::Session &, const varnix::Request &) { return reply; });
    }
    int FaceRequests() { return env->Server().requestCount("ZOR GETFACEDATA"); }

    // Shows the chart modally and runs `inside` while it is open.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace face_env
