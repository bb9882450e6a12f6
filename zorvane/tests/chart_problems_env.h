// The problems tab's tests: the stand-in with the problem lists of
// varnix/fixtures/tests/problems, its problem procedures wrapped so that
// the requests they get are kept (and a test may answer in their place),
// and a current patient with a data view.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/procedures/problems.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_problems.h"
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

namespace problems_env {

using zor::robot::Robot;

inline const std::string RS = "\x1e";

// The keys of the problems tab.
inline const std::vector<std::string> kAllProblemKeys = {
    "ZORTPR", "ZORPRA", "ZORPRE", "ZORPRD", "ZORPRP", "ZORPRL", "ZORPRNA", "ZORPRNC", "ZORPRNR"};

// Users of the stand-in: 2 holds every key of the tab, 3 may only read.
inline std::string ProblemSite() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" access=PROG1234 verify=PROG!5678 access-string=\"@\" "
           "divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTPR;ZORPRA;ZORPRE;ZORPRD;ZORPRP;ZORPRL;ZORPRNA;ZORPRNC;ZORPRNR\"\n"
           "user 3 \"CLERK,CORA\" access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"ZORVANE;ZORTPR\"\n";
}

inline std::string FixtureText(const std::string &path) {
    std::string text;
    varnix::ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/" + path, &text);
    return text;
}

// The records of the fixture's patient 1 as the stand-in lists them (all
// dates in view).
inline const std::string kP1 = "PROB^NC1^I10;ESSENTIAL (PRIMARY) HYPERTENSION^ACTIVE^3191201^"
                               "HYPERTENSION^1^3200115^3260301^P^1";
inline const std::string kP2 = "PROB^NC2^Z83.3;FAMILY HISTORY OF DIABETES MELLITUS^ACTIVE^^"
                               "FAMILY HISTORY OF DIABETES, MOTHER^2^3210610^3210610^F^31";

class ProblemsTest : public ::testing::Test, protected zorvane::testenv::ProcedureTap {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678", kAllProblemKeys); }

    // Starts the stand-in and signs on; the client's keys are what start-up
    // would have loaded.
    void Start(const std::string &access, const std::string &verify,
               const std::vector<std::string> &keys, bool programmer = false, bool keysOnServer = true) {
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        zorvane::testenv::Options o;
        o.fixture.clear();
        o.dictionaryText = FixtureText("demo/site.dd") + "\n" + FixtureText("demo/patients.dd") +
                           "\n" + FixtureText("demo/problems.dd") + "\n" +
                           // The chart load of a programmer reads the health summary types.
                           FixtureText("demo/choosers.dd");
        o.globalsText = FixtureText("tests/problems/problems.glo");
        o.siteText = ProblemSite();
        o.keysOnServer = keysOnServer;
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys, programmer);
        Wrap("ZOR GETPROBLEMS", varnix::GetProblemsProcedure, "ZORTPR", false);
        Wrap("ZOR EDITPROBLEM", varnix::EditProblemProcedure, "", true);
        Wrap("ZOR EDITNOTE", varnix::EditNoteProcedure, "", true);
        gsPatientIEN = "1";
        gsPatientName = "PATIENT,ONE";
        gsDataViewStart = "";
        gsDataViewEnd = "";
        gnDxOption = 0;
        gaProblemRecords.assign(1, std::string());
        gsSelectedProblemRecord.clear();
        gsSelectedProblemIEN.clear();
        gsSelectedNoteRecord.clear();
        gsChartDataReply.clear();
        gbDialogOK = kFalse;
        gbReturnToMain = kFalse;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ConnectChart();
        // No behavioral-health data in this fixture.
        ChartLoaders().GetBHData = nullptr;
        // A programmer's load runs every step; the list files are not in this fixture.
        ChartLoaders().GetAppointmentData = nullptr;
        ChartLoaders().GetRadiologyData = nullptr;
        ChartLoaders().GetEducationData = nullptr;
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
        gnDxOption = 0;
        rt::ResetClock();
    }

    // The stand-in's procedure, tapped.
    void Wrap(const std::string &name, varnix::Procedure real, const std::string &key,
              bool transaction) {
        varnix::ProcedureOptions options;
        options.requiredKey = key;
        options.transaction = transaction;
        Tap(env->Server(), name, real, options);
    }

    // Shows the chart modally and runs `inside` on its Prob tab; the chart
    // is closed by its close box afterwards.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            if (chart.tabChart.TabVisible(zorvane::frmChart::TabProb))
                Robot::Get().ClickTab(chart.tabChart, zorvane::frmChart::TabProb);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    // Row texts of a list; sub-item n of each row.
    static std::vector<std::string> Column(zor::ListView &list, int subItem = 0) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            zor::ListItem &row = list.ListItems()(i);
            out.push_back(subItem == 0 ? row.Text() : row.SubItem(subItem));
        }
        return out;
    }
    static std::vector<std::string> Tags(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Tag());
        return out;
    }
    // Enabled states of Edit Problem, Delete Problem, Print Problem, Add
    // Note, Edit Note and Delete Note, as a string of 1 and 0.
    static std::string Buttons(zorvane::frmChart &c) {
        std::string out;
        for (zor::CommandButton *b : {&c.cmdEditProb, &c.cmdDelProb, &c.cmdPrint, &c.cmdAddNote,
                                      &c.cmdChangeNote, &c.cmdRemoveNote})
            out += b->Enabled() ? '1' : '0';
        return out;
    }
    // The messages shown so far, "caption: text".
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto &m : Robot::Get().MessageBoxes())
            out.push_back(m.Caption + ": " + m.Text);
        return out;
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

} // namespace problems_env
