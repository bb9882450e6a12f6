// The read sweep of the entry windows' opening: the connection cut at each
// request the opening sends, the server back at once or gone until the
// window has told. Each list the window shows holds the server's data, or a
// message names it under "Not read:"; once the server is back, opening the
// window again reads everything with no sign-on dialog.
//
// The note window reads nothing as it opens (the chart hands it the problem
// and note): its neighbours of the problems tab are swept instead, the
// coded and the uncoded problem windows opened on a problem, which read the
// diagnoses and the diagnosis's description.
#include "clinical_prob_env.h"
#include "opener_env.h"
#include "sweep_env.h"

#include "varnix/recordset/records.h"
#include "zorvane/clinical/frmAddMeas.h"

namespace sweep_reads_entry_test_cases {

using namespace zorvane;
using opener_env::frmOpener;
using opener_env::Open;
using problems_env::FixtureText;
using sweep_env::ReadSweep;
using sweep_env::Shown;
using zor::robot::Robot;

std::vector<std::string> Rows(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out.push_back(list.ListItems()(i).Text());
    return out;
}

// Patient 7 with one weight (entry 21) and the demo clinic's measurement
// types.
const char *kMeasGlobals = R"(
^DPT(7,0)="DOE,JANE^F^2800101"
^KEMRAMTYP(1,0)="BP^BLOOD PRESSURE"
^KEMRAMTYP("B","BP",1)=""
^KEMRAMTYP(2,0)="WT^WEIGHT"
^KEMRAMTYP("B","WT",2)=""
^KEMRAMTYP(5,0)="PU^PULSE"
^KEMRAMTYP("B","PU",5)=""
^KEMRAVSIT(11,0)="3260310.1415^^^^7^1^A"
^KEMRAVMSR(21,0)="2^7^11^180"
^KEMRAVMSR(21,12)="^2^^2"
^KEMRAVMSR(21,811)="SHOES ON"
)";

class ReadSweepMeas : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        testenv::Options o;
        o.fixture = "demo";
        o.fixtureDictionaryOnly = true;
        o.globalsText = std::string(kMeasGlobals) + FixtureText("demo/measures.glo");
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORMSA", "ZORMSE", "ZORMSS"});
        gsPatientIEN = "7";
        gsSelectedMeasurementIEN = 0;
        gaMeasurements.assign(1, std::string());
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        gsSelectedMeasurementIEN = 0;
        gnMeasEditMode = 0;
    }
    std::unique_ptr<testenv::TestEnv> env;
};

// The types in the order of their codes, as the server lists them.
const std::vector<std::string> kTypes = {"BLOOD GLUCOSE", "BODY MASS INDEX", "BLOOD PRESSURE",
                                         "PEAK FLOW",     "PULSE",           "WEIGHT"};

TEST_F(ReadSweepMeas, OpeningTheMeasurementWindow) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "editing the weight" : "adding");
        gnMeasEditMode = static_cast<int16_t>(mode);
        gsSelectedMeasurementIEN = mode ? 21 : 0;
        frmOpener opener(ShowAddMeas);
        opener.Show();
        std::vector<std::string> types;
        std::string value, comments;
        ReadSweep sweep;
        sweep.Run(env->Server(), [&](ReadSweep &s) {
            std::vector<Shown> shown = {{"the measurement types", [&] { return types == kTypes; }}};
            if (mode)
                shown.push_back(
                    {"the measurement", [&] { return value == "180" && comments == "SHOES ON"; }});
            s.AtAction(
                [&] {
                    types.clear();
                    value.clear();
                    comments.clear();
                    Open(opener, "frmAddMeas", [&](zor::Form &f) {
                        auto &w = dynamic_cast<frmAddMeas &>(f);
                        types = Rows(w.lvMeasType);
                        value = w.txtValue.Text();
                        comments = w.txtComments.Text();
                    });
                },
                shown);
        });
        EXPECT_GT(sweep.Cases(), 0);
        opener.Unload();
    }
}

class ReadSweepProblems : public probentry_env::ProbEntryTest {};

// The problem windows opened on problem 1 (I10): the coded one searches the
// diagnoses on its code, the uncoded one reads the diagnosis's description.
TEST_F(ReadSweepProblems, OpeningTheProblemWindowsOnAProblem) {
    gsSelectedProblemRecord = problems_env::kP1;
    gsSelectedProblemIEN = "1";
    gnOptionMode = 1;
    {
        SCOPED_TRACE("the coded problem window");
        frmOpener opener(ShowAddProb1);
        opener.Show();
        std::vector<std::string> diagnoses;
        std::string chosen;
        ReadSweep sweep;
        sweep.Run(env->Server(), [&](ReadSweep &s) {
            s.AtAction(
                [&] {
                    diagnoses.clear();
                    chosen.clear();
                    Open(opener, "frmAddProb1", [&](zor::Form &f) {
                        auto &w = dynamic_cast<frmAddProb1 &>(f);
                        diagnoses = Rows(*w.lvDiagnosis);
                        chosen = w.panDiagnosisCode.Caption();
                    });
                },
                {{"the diagnoses matching I10", [&] {
                      return diagnoses == std::vector<std::string>{"I10"} && chosen == "I10";
                  }}});
        });
        EXPECT_GT(sweep.Cases(), 0);
        opener.Unload();
    }
    {
        SCOPED_TRACE("the uncoded problem window");
        frmOpener opener(ShowAddProb);
        opener.Show();
        std::string description;
        ReadSweep sweep;
        sweep.Run(env->Server(), [&](ReadSweep &s) {
            s.AtAction(
                [&] {
                    description.clear();
                    Open(opener, "frmAddProb", [&](zor::Form &f) {
                        description = dynamic_cast<frmAddProb &>(f).panProbStatus.Caption();
                    });
                },
                {{"the description of diagnosis I10",
                  [&] { return description == "DX: ESSENTIAL (PRIMARY) HYPERTENSION"; }}});
        });
        EXPECT_GT(sweep.Cases(), 0);
        opener.Unload();
    }
}

} // namespace sweep_reads_entry_test_cases
