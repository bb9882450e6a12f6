// The education window end to end: the chart's education page opens it, it
// files through the stand-in's "ZOR UPDATE POLVAN FILE" and direct writes,
// and the chart's list follows. Fixture: varnix/fixtures/tests/education.
#include "requests_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/procedures/education.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/clinical/frmEdu.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <gtest/gtest.h>
#include <mutex>
#include <optional>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_edu_test_cases {

using namespace zorvane;
using zor::robot::Robot;
using sweep_env::SaveSweep;

// Closes each tag and value pair, and each part of a reply (a reply starts "1" + RS when filed,
// "-1" + RS when refused), so tests build expected requests and replies from it.
const std::string RS = "\x1e";
// Goes between a tag and its value inside a pair.
const std::string DC4 = "\x14";

// The path is relative to VARNIX_FIXTURE_DIR, with the slash added in between; the whole file
// comes back as one string.
std::string FixtureText(const std::string &path) {
    std::string text;
    varnix::ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/" + path, &text);
    return text;
}

// A pair of the request as the window sends it.
std::string Pair(const std::string &tag, const std::string &value) {
    // For example, Pair("TMIN", "20") gives "TMIN" + DC4 + "20" + RS. Expected requests are these
    // pairs joined, so the order of the Pair calls is the order the window must send them in.
    return tag + DC4 + value + RS;
}

// One division and three users. User 2 holds all four education keys and signs on in SetUp. User 3
// lacks ZOREDA and ZOREDE; Start signs on as user 3 at the end of the filing test to show those
// keys gate the create and modify requests.
std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" access=PROG1234 verify=PROG!5678 access-string=\"@\" "
           "divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "provider-class=MD keys=\"ZORVANE;ZORTPC;ZORTEP;ZOREDA;ZOREDE\"\n"
           "user 3 \"CLERK,CORA\" access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"ZORVANE;ZORTEP\"\n";
}

// Each test gets a fresh server environment, a recorded copy of every "ZOR UPDATE POLVAN FILE"
// request, and an optional canned reply that takes the place of the real filing.
class EduTest : public ::testing::Test {
protected:
    // Signs on as user 2, the clinician, with the four keys the education window and its filing
    // need.
    void SetUp() override { Start("CLIN1234", "CLIN!5678", {"ZORTPC", "ZORTEP", "ZOREDA", "ZOREDE"}); }

    // Start can run a second time within one test. It then discards the open forms before it
    // resets the environment they talk to, and builds a new environment from the fixture, so the
    // store starts over.
    void Start(const char *access, const char *verify, const std::vector<std::string> &keys) {
        Robot::Get().Reset();
        // A fixed clock keeps the window's default date, and the DATE and TCDT pairs built from
        // it, the same on every run.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 12, 12, 10, 0));
        if (env) {
            for (zor::Form *f : zor::Forms())
                f->Discard();
            env.reset();
        }
        testenv::Options o;
        // The fixture name is cleared; the dictionaries, globals and site are given as text below
        // instead.
        o.fixture.clear();
        // Six demo dictionaries are joined, each followed by a newline, into one dictionary text.
        for (const char *dd : {"site", "patients", "chart", "problems", "lists", "choosers"})
            o.dictionaryText += FixtureText(std::string("demo/") + dd + ".dd") + "\n";
        o.globalsText = FixtureText("tests/education/education.glo");
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<testenv::TestEnv>(o);
        // A failed start stops Start here, with the environment's error in the failure message.
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
        // The handler wraps the real filing procedure. It records each request text and, when
        // Answer has set a reply, returns that reply without filing anything. The reply is copied
        // under the lock and used after the lock is released, so the lock is not held while the
        // procedure files.
        env->Server().registerProcedure("ZOR UPDATE POLVAN FILE",
                                        [this](varnix::Session &s, const varnix::Request &r) {
                                            std::optional<std::string> answer;
                                            {
                                                std::lock_guard<std::mutex> lock(mutex);
                                                requests.push_back(r.text);
                                                answer = this->answer;
                                            }
                                            // std::nullopt means the real procedure files.
                                            // Answer("") makes the reply an empty string, which
                                            // the refusal test uses to get "No Data Returned!".
                                            return answer ? *answer : varnix::UpdatePolvanFileProcedure(s, r);
                                        },
                                        [] {
                                            // The procedure is registered as a transaction.
                                            varnix::ProcedureOptions w;
                                            w.transaction = true;
                                            return w;
                                        }());
        // The patient, view range and view option set here are what the chart's education list is
        // loaded for.
        gsPatientIEN = "1";
        gsPatientName = "EDU,ELLA";
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 2;
        gnViewNumber = 10;
        // kFalse opens the window in add mode; edit-mode tests choose a row or set kTrue
        // themselves.
        gbEditMode = kFalse;
        // Every hook table is emptied before ConnectChart, so no opener or loader left by an
        // earlier test stays in place.
        ResetHooks();
        ConnectChart();
    }
    void TearDown() override {
        // Runs before anything is discarded: each scripted modal and message box a test set up
        // must have been used.
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        // The chooser's default form is discarded as well as the listed forms.
        zor::DiscardDefaultForm<frmChoose>();
        env.reset();
        ResetHooks();
        // The loader, the current patient and the clock are reset last, after the environment is
        // gone.
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }
    // Assigns an empty value to each hook table. SetUp, Start and TearDown all call it, so hooks
    // never carry over between tests.
    static void ResetHooks() {
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartFillers() = {};
        Openers() = {};
    }

    // Returns a copy taken under the lock, because the server's handler appends from its own side.
    // Two calls give two separate snapshots, which is how "before" and "after" sizes are compared.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // Stays in force for every later filing until it is called again; std::nullopt goes back to
    // real filing.
    void Answer(std::optional<std::string> reply) {
        std::lock_guard<std::mutex> lock(mutex);
        answer = std::move(reply);
    }
    // Reads a node straight from the server's store. Tests treat an empty result as "no such
    // node", for example entry 5 after a refused save.
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }

    // The chart on its education page with the patient's list loaded; the
    // chart's row `row` chosen when given.
    void InChart(const std::function<void(frmChart &)> &inside) {
        // The handler is registered before ShowChart because the chart opens modally and ShowChart
        // returns only once it is closed. The handler picks the education tab, loads the list,
        // runs `inside`, and closes the chart unless `inside` already did.
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            Robot::Get().ClickTab(chart.tabChart, frmChart::TabEduc);
            // Fills lvEDProto for the current patient and view range before `inside` reads it.
            GetEducationData(chart.lvEDProto);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }
    // Opens the education window from the chart as its buttons do and runs
    // `inside` while it is open; the window is closed afterwards.
    void InEdu(frmChart &chart, bool edit, const std::function<void(frmEdu &)> &inside) {
        // Same pattern as InChart. The window runs `inside` while open and is closed through
        // cmdClose only if `inside` left it open, so a test may close it itself.
        Robot::Get().OnModal("frmEdu", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmEdu &>(f);
            inside(w);
            if (w.IsLoaded()) Robot::Get().Click(w.cmdClose);
        });
        // The buttons sit on the first page of tabPolvan. The Edit button opens the window on the
        // chart row chosen beforehand.
        Robot::Get().ClickTab(chart.tabPolvan, 1);
        Robot::Get().Click(edit ? chart.cmdEducEdit : chart.cmdEducAdd);
    }
    // Scripts the next chooser: search text (empty: as it opens), the row
    // to choose (empty: none) and the button.
    void NextChoice(const std::string &typed, const std::string &row, const std::string &button = "cmdOK") {
        Robot &r = Robot::Get();
        // typed, row and button are copied into the handler because it runs later, when the
        // chooser opens, after NextChoice has returned; r refers to the single Robot.
        r.OnModal("frmChoose", [&r, typed, row, button](zor::Form &f) {
            if (!typed.empty()) {
                r.Retype(f, "txtEntry", typed);
                r.Click(f, "cmdDisplay");
                // When the search leaves a single match the chooser closes itself, so no row or
                // button is clicked.
                if (!f.IsLoaded()) return; // one match is taken at once
            }
            // With an empty row nothing is chosen and the button is pressed as the list stands,
            // which is how Cancel (cmdExit) and Clear are scripted.
            if (!row.empty()) r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), row);
            r.Click(f, button);
        });
    }
    // List items count from 1. Column 0 gives each item's text; any other column gives that
    // sub-item, for example column 8, the entry numbers.
    static std::vector<std::string> Rows(zor::ListView &list, int column = 0) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(column ? list.ListItems()(i).SubItem(column) : list.ListItems()(i).Text());
        return out;
    }

    // Rebuilt by each Start.
    std::unique_ptr<testenv::TestEnv> env;
    // Guards requests and answer, which both the test and the server's handler touch.
    std::mutex mutex;
    std::vector<std::string> requests;
    std::optional<std::string> answer;
};

// ---- add mode ---------------------------------------------------------------

TEST_F(EduTest, AddModeShowsTheDefaultsAndFilesATopicWithTheCreateRequest) {
    // Add mode: checks the window's defaults, files one topic, then checks the request, the
    // server's nodes and the chart's list.
    InChart([&](frmChart &chart) {
        const int before = chart.lvEDProto.ListItems().Count();
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            EXPECT_EQ(w.Caption(), "Education Add");
            EXPECT_FALSE(w.frEduHistory.Visible());
            EXPECT_TRUE(w.cmdSave.Enabled());
            EXPECT_EQ(w.lblName.Caption(), "EDU,ELLA");
            EXPECT_EQ(w.lblProvider.Caption(), "CLINICIAN,CASEY");
            EXPECT_EQ(w.lblLocation.Caption(), "NORTHSIDE CLINIC");
            EXPECT_EQ(w.dtpDate.Text(), "12/12/2026");
            // The date picker's latest date is today, so a future date cannot be picked.
            EXPECT_EQ(w.dtpDate.MaxDate(), rt::Date().Serial());
            EXPECT_EQ(w.cbCompLev.Text(), "GOOD");
            EXPECT_TRUE(w.rbType[0].Value());
            EXPECT_TRUE(w.rbCategory[0].Value());

            // An empty search text leaves the chooser as it opens, and the EXERCISE row is chosen
            // from its list.
            NextChoice("", "EXERCISE");
            r.Click(w.cmdTopic);
            EXPECT_EQ(w.lblTopic.Caption(), "EXERCISE");
            r.Choose(w.cbCompLev, "FAIR");
            r.Click(w.rbCategory[2]);
            r.Type(w.txtLength, "20");
            r.Type(w.txtComment, "WALKS DAILY");
            r.Click(w.cmdSave);
            // After a successful save the window clears itself for the next entry, while the tip
            // line keeps the result.
            EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
            // Reset for the next entry.
            EXPECT_EQ(w.lblTopic.Caption(), "");
            EXPECT_EQ(w.txtLength.Text(), "");
            EXPECT_EQ(w.cbCompLev.Text(), "GOOD");
            EXPECT_TRUE(w.rbCategory[0].Value());
        });
        ASSERT_EQ(Requests().size(), 1u);
        // Create requests carry PAT, DATE, TCDT, LOC, CAT, TTOP, TPRO, TLOU, TIG, TMIN in that
        // order. File entries are written as a grave accent and a number (`1, `2). CAT "E" comes
        // from rbCategory[2] and TIG "I" from rbType[0]. The comment is not in the request; it
        // goes in by the direct writes.
        EXPECT_EQ(Requests()[0], "ZOR UPDATE POLVAN FILE^V PATIENT ED^C^" + Pair("PAT", "`1") +
                                     Pair("DATE", "3261212.12") + Pair("TCDT", "3261212.12") +
                                     Pair("LOC", "`1") + Pair("CAT", "E") + Pair("TTOP", "EXERCISE") +
                                     Pair("TPRO", "`2") + Pair("TLOU", "FAIR") + Pair("TIG", "I") +
                                     Pair("TMIN", "20"));
        // The stand-in's entry 5 on a new visit 3, and the direct writes.
        EXPECT_EQ(Node("KEMRAVSIT", {"3", "0"}), "3261212.12^^^^1^1^E");
        // Entry 5 holds the topic (piece 1 = "2"), the patient, visit 3, the provider, the level,
        // "I", the 20 minutes in piece 8 and the comment in piece 11.
        EXPECT_EQ(Node("KEMRAVPED", {"5", "0"}), "2^1^3^^2^2^I^20^^^WALKS DAILY");
        EXPECT_EQ(Node("KEMRAVPED", {"5", "12"}), "3261212.12");
        // The chart's list follows: the new visit comes first.
        ASSERT_EQ(chart.lvEDProto.ListItems().Count(), before + 1);
        // The new entry is listed first in the chart, ahead of the entries it already had.
        EXPECT_EQ(chart.lvEDProto.ListItems()(1).Text(), "12/12/26@12:00");
        EXPECT_EQ(chart.lvEDProto.ListItems()(1).SubItem(1), "EXERCISE");
        // Sub-item 8 holds the entry number, which matches entry 5 in the store.
        EXPECT_EQ(chart.lvEDProto.ListItems()(1).SubItem(8), "5");
    });
}

// Two saves of the same topic: only the second chooses a CPT code and the group type. The level
// list keeps its five choices after each save and after Clear, so resets do not add to it.
TEST_F(EduTest, ACPTCodeGoesLastAndOnlyOnceChosenAndTheLevelListNeverGrows) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            for (int save = 1; save <= 2; ++save) {
                SCOPED_TRACE(save);
                NextChoice("", "DIABETES-DIET");
                r.Click(w.cmdTopic);
                if (save == 2) {
                    NextChoice("GROUP", "GROUP HEALTH ED");
                    r.Click(w.cmdCPTCode);
                    // The label shows the chosen row's code; the request carries the row's entry
                    // number instead (TCPT `2 below).
                    EXPECT_EQ(w.lblCPTCode.Caption(), "99078");
                    r.Click(w.rbType[1]);
                }
                r.Type(w.txtLength, "45");
                r.Click(w.cmdSave);
                EXPECT_EQ(w.cbCompLev.ListCount(), 5);
                // A save empties the CPT code, so the first save's code cannot leak into the next
                // entry.
                EXPECT_EQ(w.lblCPTCode.Caption(), "");
            }
            r.Click(w.cmdClear);
            EXPECT_EQ(w.cbCompLev.ListCount(), 5);
        });
        const std::vector<std::string> sent = Requests();
        ASSERT_EQ(sent.size(), 2u);
        const std::string tail = Pair("TTOP", "DIABETES-DIET") + Pair("TPRO", "`2") + Pair("TLOU", "GOOD");
        // ends_with checks that the tail holds nothing more: the first request has no TCPT pair at
        // all, and the second has it after TMIN.
        EXPECT_TRUE(sent[0].ends_with(tail + Pair("TIG", "I") + Pair("TMIN", "45"))) << sent[0];
        EXPECT_TRUE(sent[1].ends_with(tail + Pair("TIG", "G") + Pair("TMIN", "45") + Pair("TCPT", "`2")))
            << sent[1];
        // Piece 9 of entry 6 is "2", the CPT entry sent as TCPT `2.
        EXPECT_EQ(varnix::Piece(Node("KEMRAVPED", {"6", "0"}), '^', 9), "2");
    });
}

// A diagnosis and a topic category with no topic make the topic named "<diagnosis>-<category>".
// The second save finds that topic and adds no other.
TEST_F(EduTest, ADiagnosisAndCategoryMakeTheTopicOnceAndAreWrittenToTheEntry) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            for (int save = 1; save <= 2; ++save) {
                SCOPED_TRACE(save);
                NextChoice("I10", "I10");
                r.Click(w.cmdICD9Code);
                NextChoice("", "NUTRITION");
                r.Click(w.cmdTopicCategory);
                EXPECT_EQ(w.lblDiagnosis.Caption(), "I10");
                EXPECT_EQ(w.lblTopicCategory.Caption(), "NUTRITION");
                r.Type(w.txtLength, "10");
                r.Click(w.cmdSave);
                EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
            }
        });
        // The topic was added once, with its diagnosis and mnemonic.
        EXPECT_EQ(Node("KEMRAEDT", {"4", "0"}), "I10-NUTRITION^I10-N^^1");
        // Topic 5 is empty, so the second save reused topic 4.
        EXPECT_EQ(Node("KEMRAEDT", {"5", "0"}), "");
        // Every request names the combined topic.
        for (const std::string &request : Requests())
            EXPECT_NE(request.find(Pair("TTOP", "I10-NUTRITION")), std::string::npos);
        // Diagnosis and category written directly; the comment left empty.
        for (const char *entry : {"5", "6"}) {
            const std::string zero = Node("KEMRAVPED", {entry, "0"});
            EXPECT_EQ(varnix::Piece(zero, '^', 1), "4");
            EXPECT_EQ(varnix::Piece(zero, '^', 4), "1");
            EXPECT_EQ(varnix::Piece(zero, '^', 11), "");
            EXPECT_EQ(varnix::Piece(zero, '^', 12), "1");
        }
    });
}

// Walks the rules for how one chooser's choice empties another's, and for which choosers' Cancel
// (cmdExit) and Clear keep or empty their value.
TEST_F(EduTest, ChoosersEmptyEachOtherAndCancelOrClearAsEachOneShould) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            EducationEntry &e = w.entry();
            // Scripts the chooser first and then clicks the button that opens it; the order
            // matters because the handler must exist when the modal opens.
            auto pick = [&](zor::CommandButton &b, const std::string &typed, const std::string &row,
                            const std::string &button = "cmdOK") {
                NextChoice(typed, row, button);
                r.Click(b);
            };
            pick(w.cmdICD9Code, "I10", "I10");
            pick(w.cmdTopicCategory, "", "MEDICATIONS");
            // Choosing a category also sets its mnemonic, "M" for MEDICATIONS.
            EXPECT_EQ(e.sCategoryMnemonic, "M");
            pick(w.cmdCPTCode, "SELF", "SELF-MGMT ED 1 PT");
            pick(w.cmdLocation, "EAST", "EASTSIDE CLINIC");
            EXPECT_EQ(w.lblLocation.Caption(), "EASTSIDE CLINIC");
            EXPECT_EQ(e.sLocationIEN, "2");
            // A topic empties the diagnosis and the category.
            pick(w.cmdTopic, "", "EXERCISE");
            // The four fields joined compare equal to "" only when every one of them is empty.
            EXPECT_EQ(e.sDiagnosisCode + e.sDiagnosisIEN + e.sTopicCategory + e.sTopicCategoryIEN, "");
            EXPECT_EQ(w.lblDiagnosis.Caption() + w.lblTopicCategory.Caption(), "");
            // Cancel of the topic, category and CPT choosers changes nothing.
            pick(w.cmdTopic, "", "", "cmdExit");
            pick(w.cmdTopicCategory, "", "", "cmdExit");
            pick(w.cmdCPTCode, "", "", "cmdExit");
            EXPECT_EQ(e.sTopic, "EXERCISE");
            EXPECT_EQ(e.sCPTCode, "98960");
            // Their Clear leaves the values too.
            pick(w.cmdTopic, "", "", "cmdClear");
            pick(w.cmdCPTCode, "", "", "cmdClear");
            EXPECT_EQ(e.sTopic, "EXERCISE");
            EXPECT_EQ(w.lblCPTCode.Caption(), "98960");
            // A category chosen after a topic empties the topic.
            pick(w.cmdTopicCategory, "", "NUTRITION");
            EXPECT_EQ(e.sTopic, "");
            EXPECT_EQ(w.lblTopic.Caption(), "");
            // A diagnosis chosen after a topic empties the topic; Cancel of
            // the diagnosis or location keeps what it was given, Clear
            // empties it.
            pick(w.cmdTopic, "", "DIABETES-DIET");
            // Choosing a diagnosis while a topic is set empties that topic.
            pick(w.cmdICD9Code, "E11", "E11.9");
            EXPECT_EQ(e.sTopic, "");
            pick(w.cmdICD9Code, "", "", "cmdExit");
            EXPECT_EQ(e.sDiagnosisCode, "E11.9");
            EXPECT_EQ(e.sDiagnosisIEN, "2");
            pick(w.cmdLocation, "", "", "cmdExit");
            EXPECT_EQ(e.sLocationIEN, "2");
            pick(w.cmdICD9Code, "", "", "cmdClear");
            pick(w.cmdLocation, "", "", "cmdClear");
            // For the diagnosis and location choosers, Clear empties both the text and the entry
            // number, unlike the topic and CPT choosers.
            EXPECT_EQ(e.sDiagnosisCode + e.sDiagnosisIEN + e.sLocation + e.sLocationIEN, "");
            EXPECT_EQ(w.lblDiagnosis.Caption() + w.lblLocation.Caption(), "");
            // The window's Clear resets the CPT code.
            r.Click(w.cmdClear);
            // The window's own Clear does empty the CPT code and its entry number.
            EXPECT_EQ(e.sCPTCode + e.sCPTIEN, "");
        });
    });
}

// A cleared location is still sent, as LOC "`" alone. The single recorded request shows that the
// refusal came from the server's reply, and the entry stays on the screen.
TEST_F(EduTest, AnEmptiedLocationIsSentAsTheGraveAccentAlone) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            NextChoice("", "", "cmdClear");
            r.Click(w.cmdLocation);
            NextChoice("", "EXERCISE");
            r.Click(w.cmdTopic);
            r.Type(w.txtLength, "5");
            r.ExpectMsgBox("No location was given.");
            r.Click(w.cmdSave);
            // Refused: the entry stays on the screen.
            EXPECT_EQ(w.lblTopic.Caption(), "EXERCISE");
            EXPECT_EQ(w.lblEduTip.Caption(), "No location was given.");
        });
        ASSERT_EQ(Requests().size(), 1u);
        // The search is for "LOC" + DC4 + "`" + RS, so it matches only an empty number after the
        // accent.
        EXPECT_NE(Requests()[0].find(Pair("LOC", "`")), std::string::npos);
    });
}

// Each case fails just one rule, with every rule before it satisfied. The table is in the order
// the rules are checked, and each case expects its message and the control that gets focus.
TEST_F(EduTest, ValidationRulesStopTheSaveInTheirOrder) {
    struct Case {
        const char *name;
        bool topic, diagnosisOnly, noProvider, noLevel;
        const char *minutes, *comment;
        const char *message;
        const char *focus;
    } const cases[] = {
        {"no topic", false, false, false, false, "5", "", "Select an Education Topic OR\r\na Diagnosis code", "cmdTopic"},
        {"diagnosis without category", false, true, false, false, "5", "", "Select an Education Topic OR", "cmdTopic"},
        {"no provider", true, false, true, false, "5", "", "No Provider Selected!", "cmdProvider"},
        {"no level", true, false, false, true, "5", "", "No Comprehension Level Chosen!", "cbCompLev"},
        {"empty minutes", true, false, false, false, "", "", "Enter a number for Time!", "txtLength"},
        {"2.5 minutes", true, false, false, false, "2.5", "", "Enter a whole number for Time, no decimal!", "txtLength"},
        {"0 minutes", true, false, false, false, "0", "", "Enter a number for Time, greater than zero!", "txtLength"},
        {"-3 minutes", true, false, false, false, "-3", "", "Enter a number for Time, greater than zero!", "txtLength"},
        {"caret in comment", true, false, false, false, "5", "A^B", "Remove ^ and control characters From Comment", "txtComment"},
        {"separator in comment", true, false, false, false, "5", "A\x1e" "B", "Remove ^ and control characters From Comment", "txtComment"},
    };
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            for (const Case &c : cases) {
                SCOPED_TRACE(c.name);
                // Clear before each case so nothing from the previous case carries over.
                r.Click(w.cmdClear);
                if (c.topic) {
                    NextChoice("", "EXERCISE");
                    r.Click(w.cmdTopic);
                }
                if (c.diagnosisOnly) {
                    NextChoice("I10", "I10");
                    r.Click(w.cmdICD9Code);
                }
                // The provider chooser is cleared first. Save's provider rule then opens the
                // chooser again, and the second NextChoice cancels that one.
                if (c.noProvider) {
                    // The provider's chooser cleared.
                    NextChoice("", "", "cmdClear");
                    r.Click(w.cmdProvider);
                    ASSERT_EQ(w.lblProvider.Caption(), "");
                    // Rule 2 opens the provider chooser: left as it was.
                    NextChoice("", "", "cmdExit");
                }
                // The level is emptied on the entry directly.
                if (c.noLevel) w.entry().sLevel.clear();
                r.Retype(w.txtLength, c.minutes);
                // A control character comes only pasted.
                const std::string comment = c.comment;
                // A comment counts as typeable only when every character is at or above a space.
                // The RS case fails that test, so the field is emptied and the text is pasted in.
                const bool typed = std::all_of(comment.begin(), comment.end(), [](char ch) { return ch >= ' '; });
                r.Retype(w.txtComment, typed ? comment : "");
                if (!typed) testenv::Paste(w.txtComment, comment);
                r.ExpectMsgBox(c.message);
                r.Click(w.cmdSave);
                // After the message, focus must sit on the control the case names.
                ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
                EXPECT_EQ(zor::Screen::ActiveControl()->Name(), c.focus);
            }
        });
        // No case reaches the filing request.
        EXPECT_TRUE(Requests().empty());
    });
}

// Opened while the server is gone, the window could not read the levels of
// understanding (they come with the entry's record set) and its level list
// is empty. Save never calls the level not chosen for that: it reads them
// again; while it cannot, it says what it could not read and that the entry
// is not saved; once it can, the list is filled for the user to choose.
TEST_F(EduTest, AddModeReadsTheLevelsAgainAtSaveWhenTheyCouldNotBeRead) {
    // The same "Not read" message appears when the window opens and again at each Save that still
    // cannot read the levels.
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the comprehension levels\r\n";
    InChart([&](frmChart &chart) {
        Robot &r = Robot::Get();
        // The server goes away before the window opens, so the window opens with no levels.
        env->Server().goAway();
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead);
        InEdu(chart, false, [&](frmEdu &w) {
            EXPECT_EQ(w.cbCompLev.ListCount(), 0);
            // The server comes back before the topic is chosen, so the topic chooser can be
            // filled.
            ASSERT_TRUE(env->Server().comeBack());
            NextChoice("", "EXERCISE");
            r.Click(w.cmdTopic);
            r.Type(w.txtLength, "20");

            // Gone again at Save: the levels cannot be read, and the message adds that the entry
            // is not saved.
            env->Server().goAway();
            r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
            r.ExpectMsgBox(notRead + "\r\nNot saved:\r\n  the education entry\r\n\r\nSave again to "
                                     "save what is not saved.");
            r.Click(w.cmdSave);
            EXPECT_EQ(w.cbCompLev.ListCount(), 0);

            // Read now, the record set tells the provider's file too: the
            // default provider could not be read either.
            ASSERT_TRUE(env->Server().comeBack());
            // Once the record set is read, the provider rule fails first. Save shows the message
            // and opens the provider chooser, which NextChoice answers.
            r.ExpectMsgBox("No Provider Selected!");
            NextChoice("ALD", "ALDRIDGE,MARISA");
            r.Click(w.cmdSave);
            // The levels are filled now, but none is chosen, so the next Save stops at the level
            // rule.
            EXPECT_EQ(w.cbCompLev.ListCount(), 5);
            r.ExpectMsgBox("No Comprehension Level Chosen!");
            r.Click(w.cmdSave);
            EXPECT_TRUE(Requests().empty());
            r.Choose(w.cbCompLev, "FAIR");
            r.Click(w.cmdSave);
            EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
        });
    });
    // One filing only, carrying the provider chosen after the outage (`20).
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_NE(
        Requests()[0].find(Pair("TTOP", "EXERCISE") + Pair("TPRO", "`20") + Pair("TLOU", "FAIR")),
        std::string::npos)
        << Requests()[0];
}

// ---- edit mode --------------------------------------------------------------

TEST_F(EduTest, EditModeCopiesTheHistoryLoadsTheChosenRowAndSendsOnlyTheEntrysPairs) {
    // Edit mode: the handler below runs when the double-click on the chart's chosen row opens the
    // window, at the end of this chart block.
    InChart([&](frmChart &chart) {
        Robot &r = Robot::Get();
        r.ClickTab(chart.tabPolvan, 1);
        r.ChooseRow(chart.lvEDProto, 2);
        r.OnModal("frmEdu", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmEdu &>(f);
            EXPECT_EQ(w.Caption(), "Education Edit");
            EXPECT_TRUE(w.frEduHistory.Visible());
            EXPECT_TRUE(w.lvEduHistory.FullRowSelect());
            // The history list copies the chart's nine column headers and widths, and its rows, in
            // the same order.
            ASSERT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 9);
            for (int i = 1; i <= 9; ++i) {
                EXPECT_EQ(w.lvEduHistory.ColumnHeaders()(i).Text(), chart.lvEDProto.ColumnHeaders()(i).Text());
                EXPECT_EQ(w.lvEduHistory.ColumnHeaders()(i).Width(), chart.lvEDProto.ColumnHeaders()(i).Width());
            }
            EXPECT_EQ(Rows(w.lvEduHistory), Rows(chart.lvEDProto));
            // Entry numbers in history order: 1, 2, 4, 3.
            EXPECT_EQ(Rows(w.lvEduHistory, 8), (std::vector<std::string>{"1", "2", "4", "3"}));
            // Row 2: entry 2, by diagnosis and category with a CPT code; its
            // row shows no date, so the event date is taken.
            EducationEntry &e = w.entry();
            EXPECT_EQ(e.sEntryIEN, "2");
            EXPECT_EQ(w.dtpDate.Text(), "11/03/2026");
            EXPECT_EQ(w.lblDiagnosis.Caption(), "E11.9");
            EXPECT_EQ(w.lblTopicCategory.Caption(), "NUTRITION");
            EXPECT_EQ(w.lblTopic.Caption(), "E11.9-NUTRITION");
            EXPECT_EQ(w.lblCPTCode.Caption(), "99078");
            EXPECT_EQ(w.lblProvider.Caption(), "ALDRIDGE,MARISA");
            EXPECT_EQ(w.cbCompLev.Text(), "FAIR");
            EXPECT_TRUE(w.rbType[1].Value());
            EXPECT_EQ(w.txtLength.Text(), "30");
            // The visit's fields are the entry's own and locked.
            EXPECT_EQ(w.lblLocation.Caption(), "NORTHSIDE CLINIC");
            // Provider, date, category and location belong to the visit; they are locked in edit
            // mode while Save stays enabled.
            for (zor::Control *c : std::initializer_list<zor::Control *>{
                     &w.frProvider, &w.dtpDate, &w.frCategory, &w.rbCategory[0], &w.frLocation, &w.lblLocation})
                EXPECT_FALSE(c->Enabled()) << c->Name();
            EXPECT_TRUE(w.cmdSave.Enabled());

            // Row 3 (entry 4) shows no date and has no event date: the
            // nearest row above with one gives it. Row 4 is on visit 2.
            r.ChooseRow(w.lvEduHistory, 3);
            // A double-click, or Enter as below, loads the chosen history row into the window.
            r.DblClick(w.lvEduHistory);
            EXPECT_EQ(e.sEntryIEN, "4");
            EXPECT_EQ(w.dtpDate.Text(), "11/04/2026");
            EXPECT_EQ(w.cbCompLev.Text(), "GROUP-NO ASSESSMENT");
            r.ChooseRow(w.lvEduHistory, 4);
            r.Type(w.lvEduHistory, "\r");
            EXPECT_EQ(e.sEntryIEN, "3");
            EXPECT_EQ(w.lblLocation.Caption(), "EASTSIDE CLINIC");
            EXPECT_TRUE(w.rbCategory[1].Value());
            // Entry 3 is on another visit, so its location and category come from that visit.
            EXPECT_EQ(w.dtpDate.Text(), "10/20/2026");

            // Back to entry 2: a topic replaces its diagnosis and category.
            r.ChooseRow(w.lvEduHistory, 2);
            r.DblClick(w.lvEduHistory);
            NextChoice("", "EXERCISE");
            r.Click(w.cmdTopic);
            r.Retype(w.txtLength, "35");
            r.Click(w.cmdSave);
            EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
            // The entry stays; the history shows the refreshed list.
            EXPECT_EQ(w.lblTopic.Caption(), "EXERCISE");
            EXPECT_EQ(w.lvEduHistory.ListItems()(2).SubItem(1), "EXERCISE");
            EXPECT_EQ(w.lvEduHistory.ListItems()(2).SubItem(2), "35");
            EXPECT_EQ(w.lvEduHistory.ColumnHeaders().Count(), 9);

            // Esc resets the editable values and keeps the entry's visit.
            r.PressKey(w, zor::vbKeyEscape);
            EXPECT_EQ(w.lblTopic.Caption(), "");
            EXPECT_EQ(w.txtLength.Text(), "");
            EXPECT_EQ(e.sEntryIEN, "2");
            EXPECT_EQ(w.lblProvider.Caption(), "ALDRIDGE,MARISA");
            r.Click(w.cmdClose);
        });
        // Opens the window in edit mode on chart row 2, running the handler above. After it
        // closes, the chart row shows the new topic.
        r.DblClick(chart.lvEDProto);
        EXPECT_EQ(chart.lvEDProto.ListItems()(2).SubItem(1), "EXERCISE");
    });
    ASSERT_EQ(Requests().size(), 1u);
    // Modify requests start with ADFN, the entry number, and carry only the entry's own pairs: no
    // PAT, DATE, TCDT, LOC or CAT.
    EXPECT_EQ(Requests()[0], "ZOR UPDATE POLVAN FILE^V PATIENT ED^M^" + Pair("ADFN", "2") + Pair("TTOP", "EXERCISE") +
                                 Pair("TPRO", "`20") + Pair("TLOU", "FAIR") + Pair("TIG", "G") +
                                 Pair("TMIN", "35") + Pair("TCPT", "`2"));
    // The entry lost its diagnosis and category; its visit is as it was.
    const std::string zero = Node("KEMRAVPED", {"2", "0"});
    // Piece 4, the diagnosis, is now empty; piece 8 holds 35 and piece 9 the CPT entry 2.
    EXPECT_EQ(zero, "2^1^1^^20^2^G^35^2");
    // The visit's node is unchanged by the edit.
    EXPECT_EQ(Node("KEMRAVSIT", {"1", "0"}), "3261104.093^^^^1^1^A");
}

// With no chart row, or on the placeholder row, the window opens on no entry, and Save stays
// disabled even after a history row is loaded.
TEST_F(EduTest, EditWithoutAChartRowOrOnThePlaceholderKeepsSaveDisabled) {
    InChart([&](frmChart &chart) {
        // A click below the rows lets the chosen one go.
        zor::ListView &list = chart.lvEDProto;
        // The click lands two row heights below the top of the last row, clear of every row, so
        // the selection is dropped.
        Robot::Get().ClickAt(list, 200, float(list.RowTop(list.ListItems().Count()) + 2 * list.RowHeight()));
        ASSERT_EQ(list.SelectedItem(), nullptr);
        // Set directly because ShowEdu, rather than the Edit button, opens the window here.
        gbEditMode = kTrue;
        Robot::Get().OnModal("frmEdu", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmEdu &>(f);
            EXPECT_TRUE(w.frEduHistory.Visible());
            EXPECT_EQ(w.lvEduHistory.ListItems().Count(), 4);
            EXPECT_FALSE(w.cmdSave.Enabled());
            Robot::Get().ChooseRow(w.lvEduHistory, 1);
            Robot::Get().DblClick(w.lvEduHistory);
            EXPECT_EQ(w.entry().sEntryIEN, "1");
            EXPECT_FALSE(w.cmdSave.Enabled());
            Robot::Get().Click(w.cmdClose);
        });
        ShowEdu();
    });
    // Patient 2 has no entries: the chart lists its placeholder row.
    gsPatientIEN = "2";
    InChart([&](frmChart &chart) {
        // A patient with no entries gets the single placeholder row.
        ASSERT_EQ(Rows(chart.lvEDProto), std::vector<std::string>{"No Education Data Found"});
        Robot::Get().ChooseRow(chart.lvEDProto, 1);
        gbEditMode = kTrue;
        Robot::Get().OnModal("frmEdu", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmEdu &>(f);
            // The placeholder row carries no entry number.
            EXPECT_EQ(w.entry().sEntryIEN, "");
            EXPECT_FALSE(w.cmdSave.Enabled());
            Robot::Get().Click(w.cmdClose);
        });
        ShowEdu();
    });
    // Nothing was filed in either chart.
    EXPECT_TRUE(Requests().empty());
}

// ---- failures ---------------------------------------------------------------

TEST_F(EduTest, ARefusedFilingKeepsTheEntryAndTheChartListAsTheyWere) {
    // Every filing gets this refusal until Answer changes it. The reply's text after "-1" + RS is
    // what the window shows.
    Answer("-1" + RS + "The topic was refused." + RS);
    InChart([&](frmChart &chart) {
        const std::vector<std::string> before = Rows(chart.lvEDProto, 8);
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            NextChoice("", "EXERCISE");
            r.Click(w.cmdTopic);
            r.Type(w.txtLength, "12");
            r.Type(w.txtComment, "KEEP ME");
            r.ExpectMsgBox("The topic was refused.");
            r.Click(w.cmdSave);
            // A refused save keeps every value on the screen, and the tip line shows the server's
            // reason.
            EXPECT_EQ(w.lblEduTip.Caption(), "The topic was refused.");
            EXPECT_EQ(w.lblTopic.Caption(), "EXERCISE");
            EXPECT_EQ(w.txtLength.Text(), "12");
            EXPECT_EQ(w.txtComment.Text(), "KEEP ME");
            // An empty reply: the message box alone.
            Answer("");
            // An empty reply gives only this message box.
            r.ExpectMsgBox("No Data Returned!");
            r.Click(w.cmdSave);
            EXPECT_EQ(w.lblTopic.Caption(), "EXERCISE");
        });
        // The chart's entry numbers are the ones listed before the refused saves.
        EXPECT_EQ(Rows(chart.lvEDProto, 8), before);
    });
    EXPECT_EQ(Node("KEMRAVPED", {"5", "0"}), "");
}

// The category's long name makes adding the topic fail. Save stops there, before the filing
// request, and keeps the values.
TEST_F(EduTest, ATopicThatCannotBeAddedStopsTheSaveBeforeAnythingIsSent) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            NextChoice("E11", "E11.9");
            r.Click(w.cmdICD9Code);
            NextChoice("LIFE", "LIFESTYLE ADAPTATIONS AFTER A LONG HOSPITAL STAY AT HOME");
            r.Click(w.cmdTopicCategory);
            r.Type(w.txtLength, "15");
            r.ExpectMsgBox("Education Topics File Update failed! - ");
            r.Click(w.cmdSave);
            // rfind(..., 0) == 0 checks that the tip starts with the message.
            EXPECT_EQ(w.lblEduTip.Caption().rfind("Education Topics File Update failed! - ", 0), 0u);
            EXPECT_EQ(w.lblDiagnosis.Caption(), "E11.9");
            EXPECT_EQ(w.txtLength.Text(), "15");
        });
    });
    EXPECT_TRUE(Requests().empty());
}

// ---- the stand-in's filing --------------------------------------------------

TEST_F(EduTest, TheStandInRefusesWhatItCannotFile) {
    // Requests built by hand and run straight on the server, past the window, to check the filing
    // procedure's own refusals.
    const std::string create = "ZOR UPDATE POLVAN FILE^V PATIENT ED^C^" + Pair("PAT", "`1") +
                               Pair("DATE", "3261212.12") + Pair("TCDT", "3261212.12") + Pair("LOC", "`1") +
                               Pair("CAT", "A");
    auto entry = [](const std::string &topic, const std::string &provider, const std::string &level,
                    const std::string &minutes) {
        return Pair("TTOP", topic) + Pair("TPRO", provider) + Pair("TLOU", level) + Pair("TIG", "I") +
               Pair("TMIN", minutes);
    };
    // An empty reason means the case must be filed; otherwise the reply must be a refusal
    // containing the reason.
    struct Case {
        const char *name;
        std::string request;
        const char *reason; // empty: filed
    } const cases[] = {
        {"filed", create + entry("EXERCISE", "`2", "GOOD", "5"), ""},
        {"unknown topic", create + entry("KNITTING", "`2", "GOOD", "5"), "is not in EDUCATION TOPICS"},
        {"unknown provider", create + entry("EXERCISE", "`99", "GOOD", "5"), "The provider 99 does not exist."},
        {"level outside the codes", create + entry("EXERCISE", "`2", "SUPERB", "5"), "is not one of the field's"},
        {"level by code", create + entry("EXERCISE", "`2", "3", "5"), "is not one of the field's"},
        {"no minutes", create + entry("EXERCISE", "`2", "GOOD", ""), "No length in minutes was given."},
        {"unknown CPT", create + entry("EXERCISE", "`2", "GOOD", "5") + Pair("TCPT", "`9"), "CPT code 9"},
        {"shifted by a caret", create + entry("EXER^CISE", "`2", "GOOD", "5"), "do not count right"},
        {"no closing character 30", (create + entry("EXERCISE", "`2", "GOOD", "5")).substr(0, create.size() + 40),
         ""},
        {"modify sends a date", "ZOR UPDATE POLVAN FILE^V PATIENT ED^M^" + Pair("ADFN", "1") +
                                    Pair("DATE", "3261212.12") + entry("EXERCISE", "`2", "GOOD", "5"),
         "not one a modification sends"},
        {"modify an unknown entry",
         "ZOR UPDATE POLVAN FILE^V PATIENT ED^M^" + Pair("ADFN", "77") + entry("EXERCISE", "`2", "GOOD", "5"),
         "Education entry 77 does not exist."},
        {"another file", "ZOR UPDATE POLVAN FILE^V MEASUREMENT^C^" + Pair("PAT", "`1"), "is not filed here"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply;
        goServer.Get()->Execute(c.request, reply);
        if (std::string(c.name) == "no closing character 30") {
            EXPECT_EQ(reply.rfind("-1" + RS, 0), 0u) << reply;
        } else if (!*c.reason) {
            EXPECT_EQ(reply.rfind("1" + RS, 0), 0u) << reply;
        } else {
            EXPECT_EQ(reply.rfind("-1" + RS, 0), 0u) << reply;
            EXPECT_NE(reply.find(c.reason), std::string::npos) << reply;
        }
    }
    // Only the first was filed.
    EXPECT_NE(Node("KEMRAVPED", {"5", "0"}), "");
    EXPECT_EQ(Node("KEMRAVPED", {"6", "0"}), "");
    // Without the keys the requests are refused.
    Start("CLERK123", "CLERK!456", {"ZORTPC", "ZORTEP"});
    std::string reply;
    goServer.Get()->Execute(create + entry("EXERCISE", "`2", "GOOD", "5"), reply);
    // The create refusal names ZOREDA; the modify refusal below names ZOREDE.
    EXPECT_NE(reply.find("ZOREDA"), std::string::npos) << reply;
    goServer.Get()->Execute("ZOR UPDATE POLVAN FILE^V PATIENT ED^M^" + Pair("ADFN", "1") +
                                entry("EXERCISE", "`2", "GOOD", "5"),
                            reply);
    EXPECT_NE(reply.find("ZOREDE"), std::string::npos) << reply;
}

// ---- cut connections --------------------------------------------------------

class EduSweep : public EduTest {
protected:
    // Adds, for each sweep case, a store to restore, a second tab to step to and a count of the
    // filer's runs.
    void SetUp() override {
        EduTest::SetUp();
        // A second tab to step away to and back, as a user looks again.
        env->SetUserKeys({"ZORTPC", "ZORTEP", "ZOREDA", "ZOREDE", "ZORTWH"});
        // Counts the server's runs of "WEX FILER", which makes the direct writes of the comment,
        // category and diagnosis.
        filers = std::make_unique<requests_env::RunCount>(env->Server(), "WEX FILER");
    }
    void TearDown() override {
        filers.reset();
        EduTest::TearDown();
    }
    // The store as the fixture left it, and the connection open, for each
    // case of a sweep.
    void NextCase() {
        // Each sweep case starts from the store as the fixture left it and an open connection. The
        // filer count is cleared, and the requests seen so far are noted so PolvanFilings counts
        // only this case's.
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
        filers->Clear();
        polvanBefore = Requests().size();
    }
    // The filings of the entry (requests the server ran) since the case
    // began.
    int PolvanFilings() { return int(Requests().size() - polvanBefore); }
    sweep_env::StoreSnapshot stored;
    // Writes of the entry's comment, category and diagnosis the server ran:
    // written again they leave the same values.
    std::unique_ptr<requests_env::RunCount> filers;
    size_t polvanBefore = 0;
    // Entries of a global whose zero node passes `matches`.
    int Entries(const std::string &global, const std::function<bool(const std::string &)> &matches) {
        auto &g = env->Server().globals();
        int n = 0;
        for (std::string e = g.order(global, {"0"}); !e.empty(); e = g.order(global, {e}))
            if (matches(g.get(global, {e, "0"}))) ++n;
        return n;
    }
    // The user's next look at the education page, which the chart already
    // shows: another tab, then back.
    static void LookAtEducation(frmChart &chart) {
        Robot &r = Robot::Get();
        // Stepping to the women's tab and back makes the chart read the education page again,
        // which is what the Look below checks.
        r.ClickTab(chart.tabChart, frmChart::TabWomens);
        r.ClickTab(chart.tabChart, frmChart::TabEduc);
    }
    // The chart's row of entry `ien`; none when it does not list it.
    static const zor::ListItem *EntryRow(frmChart &chart, const std::string &ien) {
        // Rows are matched by sub-item 8, the entry number.
        for (int i = 1; i <= chart.lvEDProto.ListItems().Count(); ++i)
            if (chart.lvEDProto.ListItems()(i).SubItem(8) == ien)
                return &chart.lvEDProto.ListItems()(i);
        return nullptr;
    }
    // Whether the chart shows entry `ien` as the server holds it: listed
    // exactly when it is held, with the length and comment it holds.
    bool ShowsAsStored(frmChart &chart, const std::string &ien) {
        // An entry absent from the store must be absent from the list. A held entry must be listed
        // with sub-item 2 equal to piece 8 (minutes) and sub-item 6 equal to piece 11 (comment).
        const std::string zero = Node("KEMRAVPED", {ien, "0"});
        const zor::ListItem *row = EntryRow(chart, ien);
        if (zero.empty()) return row == nullptr;
        return row && row->SubItem(2) == varnix::Piece(zero, '^', 8) &&
               row->SubItem(6) == varnix::Piece(zero, '^', 11);
    }
    // The same for the new entry of the sweep's new topic (entry 4 of the
    // topics): none listed while the server holds none.
    bool ShowsNewEntryAsStored(frmChart &chart) {
        // Entries on topic 4 are collected from the store. The rows listing I10-NUTRITION must
        // match them in count, and each must show as stored.
        auto &g = env->Server().globals();
        std::vector<std::string> held;
        for (std::string e = g.order("KEMRAVPED", {"0"}); !e.empty(); e = g.order("KEMRAVPED", {e}))
            if (varnix::Piece(g.get("KEMRAVPED", {e, "0"}), '^', 1) == "4") held.push_back(e);
        int listed = 0;
        for (int i = 1; i <= chart.lvEDProto.ListItems().Count(); ++i)
            if (chart.lvEDProto.ListItems()(i).SubItem(1) == "I10-NUTRITION") ++listed;
        if (listed != int(held.size())) return false;
        for (const std::string &e : held)
            if (!ShowsAsStored(chart, e)) return false;
        return true;
    }
    // An entry by a diagnosis code and a topic category whose topic is new.
    void FillNewEntry(frmEdu &w) {
        // Diagnosis I10 with category NUTRITION makes the new topic I10-NUTRITION; 10 minutes and
        // the comment SWEPT mark the entry for NewEntryParts.
        Robot &r = Robot::Get();
        NextChoice("I10", "I10");
        r.Click(w.cmdICD9Code);
        NextChoice("", "NUTRITION");
        r.Click(w.cmdTopicCategory);
        r.Type(w.txtLength, "10");
        r.Type(w.txtComment, "SWEPT");
    }
    // Maps each part's name to how many times the server holds it. The third part counts the
    // filer's "V PATIENT ED" runs, but only when exactly one matching entry carries the comment,
    // category 1 and diagnosis 1; otherwise it is 0.
    std::map<std::string, int> NewEntryParts() {
        using varnix::Piece;
        const int topics = Entries("KEMRAEDT", [](const std::string &z) { return Piece(z, '^', 1) == "I10-NUTRITION"; });
        // The topic is entry 4 once added.
        auto entry = [](const std::string &z) {
            // Matches on topic 4, piece 2 equal to "1" and piece 8 equal to "10", the values
            // FillNewEntry gives.
            return Piece(z, '^', 1) == "4" && Piece(z, '^', 2) == "1" && Piece(z, '^', 8) == "10";
        };
        return {{"the education topic", topics},
                {"the education entry", Entries("KEMRAVPED", entry)},
                {"the entry's comment, category and diagnosis",
                 Entries("KEMRAVPED",
                         [&](const std::string &z) {
                             return entry(z) && Piece(z, '^', 11) == "SWEPT" &&
                                    Piece(z, '^', 12) == "1" && Piece(z, '^', 4) == "1";
                         }) == 1
                     ? filers->Count("V PATIENT ED")
                     : 0}};
    }
};

TEST_F(EduSweep, ACutConnectionNeverFilesAnEducationEntryOrItsTopicTwice) {
    // These names must match the keys NewEntryParts returns.
    SaveSweep sweep({"the education topic", "the education entry", "the entry's comment, category and diagnosis"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        InChart([&](frmChart &chart) {
            InEdu(chart, false, [&](frmEdu &w) {
                FillNewEntry(w);
                const sweep_env::Look look{chartplace::kEducation, [&] { LookAtEducation(chart); },
                                           [&] { return ShowsNewEntryAsStored(chart); }};
                // The arguments are the server, the Save click, whether the window is still open,
                // the parts' counts and the Look at the chart.
                s.AtSave(
                    env->Server(), [&] { Robot::Get().Click(w.cmdSave); },
                    [&] { return w.IsLoaded(); }, [&] { return NewEntryParts(); }, look);
            });
        });
    });
    // The sweep must have run at least one case.
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(EduSweep, ACutConnectionDuringAChangeTellsWhatTheEntryHolds) {
    SaveSweep sweep({"the change of the education entry", "the entry's comment, category and diagnosis"});
    sweep.Run([&](SaveSweep &s) {
        NextCase();
        InChart([&](frmChart &chart) {
            Robot &r = Robot::Get();
            r.ClickTab(chart.tabPolvan, 1);
            // Entry 2 holds 30 minutes before the change, so 35 in piece 8 shows the change was
            // filed.
            r.ChooseRow(chart.lvEDProto, 2); // entry 2, 30 minutes
            r.OnModal("frmEdu", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmEdu &>(f);
                r.Retype(w.txtLength, "35");
                r.Retype(w.txtComment, "CHANGED");
                const sweep_env::Look look{chartplace::kEducation, [&] { LookAtEducation(chart); },
                                           [&] { return ShowsAsStored(chart, "2"); }};
                s.AtSave(
                    env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
                    [&] {
                        const std::string zero = Node("KEMRAVPED", {"2", "0"});
                        // The change counts as this case's filings only when piece 8 holds 35, and
                        // the direct writes count only when piece 11 holds CHANGED; otherwise each
                        // is 0.
                        return std::map<std::string, int>{
                            {"the change of the education entry",
                             varnix::Piece(zero, '^', 8) == "35" ? PolvanFilings() : 0},
                            {"the entry's comment, category and diagnosis",
                             varnix::Piece(zero, '^', 11) == "CHANGED"
                                 ? filers->Count("V PATIENT ED")
                                 : 0}};
                    },
                    look);
                // The window may already be closed after a case.
                if (w.IsLoaded()) r.Click(w.cmdClose);
            });
            // Opens the window in edit mode on the chosen row, running the handler above.
            r.DblClick(chart.lvEDProto);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(EduSweep, AnEntryThatMayHaveBeenSavedIsLookedForBeforeTheNextSave) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            FillNewEntry(w);
            // The filing's reply is lost and the server becomes unreachable during this Save, so
            // the window cannot tell whether the entry was filed.
            ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "ZOR UPDATE POLVAN FILE", [&] { r.Click(w.cmdSave); }));
            const std::string said = sweep_env::LastMessage();
            // The topic was filed before the lost reply, and the direct writes never ran.
            EXPECT_NE(said.find("Saved:\r\n  the education topic\r\n"
                                "Not saved:\r\n  the entry's comment, category and diagnosis\r\n"
                                "May have been saved:\r\n  the education entry"),
                      std::string::npos)
                << said;
            EXPECT_EQ(w.txtComment.Text(), "SWEPT");
            // The tip line says the cause too, in short.
            EXPECT_EQ(w.lblEduTip.Caption(), "Server not reached: the save did not finish.");
            // While the server cannot be reached the next Save files nothing.
            r.Click(w.cmdSave);
            EXPECT_NE(sweep_env::LastMessage().find("May have been saved:\r\n  the education entry"),
                      std::string::npos);
            // Once the server can be reached, Save connects again by itself.
            env->Server().setRefuseCallback(false);
            testenv::SetCallbackWait(30000);
            // No new message box appears: this Save reconnects, finds the entry already filed and
            // finishes the rest.
            const size_t seen = r.MessageBoxes().size();
            r.Click(w.cmdSave);
            EXPECT_EQ(r.MessageBoxes().size(), seen);
            EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
            EXPECT_EQ(w.txtComment.Text(), ""); // ready for the next entry
        });
    });
    // The topic, the entry and the direct writes are each held once.
    const std::map<std::string, int> parts = NewEntryParts();
    for (const auto &[part, count] : parts)
        EXPECT_EQ(count, 1) << part;
    // The lost filing is the only request; the entry was found on the server and not sent again.
    EXPECT_EQ(Requests().size(), 1u);
}

// Without the file's last entry read first, a lost reply could not be
// looked for: the entry is not sent (the topic before it stands), the
// window says so, and Save again files the rest once.
TEST_F(EduSweep, NothingIsFiledWhenTheLastEntryCannotBeReadFirst) {
    InChart([&](frmChart &chart) {
        InEdu(chart, false, [&](frmEdu &w) {
            Robot &r = Robot::Get();
            FillNewEntry(w);
            {
                // The topic's look-up is the first list read, the last entry the second.
                requests_env::RefusedRequest refused(env->Server(), "WEX GENLIST", 2);
                // The filing request is dropped by name as well, until dropRequestNamed("") below
                // ends it.
                env->Server().dropRequestNamed("ZOR UPDATE POLVAN FILE", true);
                r.ExpectMsgBox(
                    "A read of the server failed. Not read:\r\n  what the server holds before the "
                    "education entry is filed\r\n\r\n"
                    "Saved:\r\n  the education topic\r\n"
                    "Not saved:\r\n  the education entry\r\n  the entry's comment, category and "
                    "diagnosis\r\n");
                r.Click(w.cmdSave);
                // Exactly one read was refused.
                EXPECT_EQ(refused.Count(), 1);
            }
            // The server answered: the tip names no outage.
            EXPECT_EQ(w.lblEduTip.Caption(), "The save did not finish.");
            EXPECT_TRUE(Requests().empty());
            EXPECT_EQ(w.txtComment.Text(), "SWEPT");
            env->Server().dropRequestNamed("");
            // With the read and the filing allowed again, Save files the entry and the direct
            // writes.
            r.Click(w.cmdSave);
            EXPECT_EQ(w.lblEduTip.Caption(), "Education Record Saved");
        });
    });
    // Each part is held exactly once, so the topic saved earlier was not added again.
    for (const auto &[part, count] : NewEntryParts())
        EXPECT_EQ(count, 1) << part;
}

} // namespace clinical_edu_test_cases
