// The immunization window end to end: opened as the chart's buttons open
// it, over a real connection with the stand-in and the immunization fixture
// (tests/imm beside the demo's dictionaries); choosers, message boxes and
// clicks driven by the test robot.
#include "requests_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/clinical/immvisit.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/immglobals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_imm_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Record separator character (ASCII 0x1E). Server replies built in this file take the form count,
// RS, text, RS; for example "1" + RS + "Filed" + RS.
const std::string RS = "\x1e";

// Reads the whole file into one string. If the file cannot be opened, nothing is streamed and the
// result is empty, so Start's dictionary text would simply lack that file.
std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Site text for the test server: one division (1, NORTHSIDE CLINIC) and two users. The tests
// expect user 2, the physician with every immunization key, as the default provider with IEN "2".
// User 3 is the nurse, whose site keys are only ZORVANE and ZORIMA.
std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "provider-class=PHYSICIAN keys=\"ZORVANE;ZORIMA;ZORIME;ZORSKA;ZORSKE;ZORRXPMD\"\n"
           "user 3 \"NURSE,NORA\" initials=NN access=NURSE123 verify=NURSE!456 divisions=1 "
           "keys=\"ZORVANE;ZORIMA\"\n";
}

// Splits on every separator and keeps empty pieces. "a^^b" gives {"a","","b"}, a trailing
// separator adds a final "", and empty text gives {""}. The size checks on records depend on this.
std::vector<std::string> Split(const std::string &text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        // When no separator is found, the length is npos, so substr takes the rest of the text as
        // the last piece.
        out.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Lists a combo box's rows in order, so a test can compare the whole series list in one step.
std::vector<std::string> Entries(const zor::ComboBox &box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.ListCount(); ++i)
        out.push_back(box.List(i));
    return out;
}

// A negative ListIndex means no row is selected. It is shown as "(none)" so that "nothing
// preselected" can be written as an expected value.
std::string Selected(const zor::ComboBox &box) {
    return box.ListIndex() < 0 ? "(none)" : box.List(box.ListIndex());
}

// Today in the server's internal form.
std::string TodayInternal() {
    // DateParts splits today's serial date into year, month and day through the out-parameters.
    int y = 0, m = 0, d = 0;
    zor::DateParts(rt::Date().Serial(), y, m, d);
    // Builds the date as (year - 1700) * 10000 + month * 100 + day. For 1 December 2026 that is
    // 326 * 10000 + 1200 + 1 = 3261201, the form used in the hand-built records below.
    return std::to_string((y - 1700) * 10000 + m * 100 + d);
}

// Fixture for every immunization test. Each test gets a fresh server, a freshly seeded store and a
// reset robot, and signs in as the clinician unless a test calls Start again.
class ImmEntry : public ::testing::Test {
protected:
    // Signs in as user 2, the physician. His provider class makes him the window's default
    // provider.
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    // `keysOnServer` off: the user's keys on the stand-in stay the fixture's.
    void Start(const std::string &access, const std::string &verify, bool keysOnServer = true) {
        // Releases any previous environment before building a new one. This lets a test call Start
        // again, as the nurse case does, without two servers at once.
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        // Passed through to the environment. With false, the keys given by SetUserKeys below do
        // not reach the server, and the server keeps the site text's keys.
        o.keysOnServer = keysOnServer;
        o.fixture = "tests/imm";
        for (const char *dd :
             {"site.dd", "patients.dd", "chart.dd", "choosers.dd", "lists.dd", "immunizations.dd"})
            o.dictionaryText += ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + dd) + "\n";
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<testenv::TestEnv>(o);
        // ASSERT_TRUE in a void helper only returns from Start, so a failed environment stops the
        // set-up here.
        ASSERT_TRUE(env->Ok()) << env->Error();
        // Called after the environment exists, because it acts on the signed-in user.
        env->SetUserKeys({"ZORIMA", "ZORIME", "ZORSKA", "ZORSKE", "ZORRXPMD"});
        // Patient 1, with four history rows, is the patient unless a test switches to patient 2,
        // who has no history.
        gsPatientIEN = "1";
        gsPatientName = "SHOTS,SAM";
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 2;
        gnViewNumber = 10;
        // Cleared so that the lot flag, provider and IEN come only from what the window reads when
        // it opens, not from an earlier test.
        gsImmLotRequired.clear();
        gsImmProvider.clear();
        gsImmProviderIEN.clear();
        // The registries are emptied before ConnectChart. They are emptied again after it, so no
        // loader registered while connecting stays in place; the tests call the immunization
        // loaders themselves.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ImmEntryWindows() = {};
        ConnectChart();
        ChartLoaders() = {};
    }
    void TearDown() override {
        // Runs first, while forms and server still exist.
        Robot::Get().CheckAllUsed();
        // Every open form is discarded, then the default frmImmAdd. Otherwise a window loaded
        // hidden by the chart would carry over into the next test.
        for (zor::Form *f : zor::Forms())
            f->Discard();
        zor::DiscardDefaultForm<frmImmAdd>();
        env.reset();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = nullptr;
        ImmEntryWindows() = {};
        ClearCurrentPatient();
    }

    // Opens the chart, has its loaders fill the lists, then opens the window
    // from the chart's button and runs `inside` while it shows.
    void InWindow(bool edit, const std::function<void(frmImmAdd &)> &inside) {
        // Handlers are queued before the action that shows each modal form. The window's handler
        // is queued inside the chart's handler because it only applies while the chart shows.
        Robot &r = Robot::Get();
        r.OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            // Loads history and forecast into the chart first, so the window reads the same rows
            // the chart shows.
            GetImmHistoryData();
            GetImmForecastData();
            r.OnModal("frmImmAdd", [&](zor::Form &w) {
                auto &window = dynamic_cast<frmImmAdd &>(w);
                inside(window);
                // Inside may already have closed the window. Exit is clicked only if it is still
                // loaded, so each opening ends with the window shut.
                if (window.IsLoaded()) r.Click(window.cmdImmAddExit);
            });
            // The chart's Immunizations page is hidden for every user: its
            // buttons' handlers open the window.
            (edit ? chart.cmdImmEdit : chart.cmdImmAdd).Click();
            // Closing the chart ends its modal loop, which lets ShowChart below return.
            if (chart.IsLoaded()) r.CloseWindow(chart);
        });
        // Shows the chart modally. Everything queued above runs within this call.
        ShowChart();
    }

    // The vaccine chooser, answered with the row of that name.
    void ChooseVaccine(frmImmAdd &w, const std::string &name) {
        // Answers the chooser that the vaccine button opens. The row is chosen by its text, and OK
        // confirms it.
        Robot &r = Robot::Get();
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), name);
            r.Click(f, "cmdOK");
        });
        // Clicking shows the chooser modally, so the handler above must be queued first.
        r.Click(w.cmdImmAddVac);
    }

    // Answers "ZOR IMM VISIT SAVE" with `reply` and keeps the requests.
    void CaptureSave(const std::string &reply) {
        // Replaces the server's save procedure: nothing is filed, and each request's raw text
        // "name^record^division" is kept for the test to split.
        env->Server().registerProcedure("ZOR IMM VISIT SAVE",
                                        [this, reply](varnix::Session &, const varnix::Request &r) {
                                            // The handler can run off the test's thread, so every
                                            // access to saves goes through the mutex.
                                            std::lock_guard<std::mutex> lock(mutex);
                                            saves.push_back(r.text);
                                            return reply;
                                        });
    }
    // Answers "ZOR IMM HIDOSE" with this highest dose.
    void HighestDose(const std::string &dose) {
        // Overrides the server's highest-dose lookup. Every later vaccine choice sees this dose,
        // whatever is on file.
        env->Server().registerProcedure(
            "ZOR IMM HIDOSE",
            [dose](varnix::Session &, const varnix::Request &) { return "1" + RS + dose + RS; });
    }
    // Returns a copy taken under the lock, so the caller can index it freely.
    std::vector<std::string> Saves() {
        std::lock_guard<std::mutex> lock(mutex);
        return saves;
    }
    // Reads one node of the server's store, for checks made after the window has filed.
    std::string Node(const std::string &global, const std::vector<std::string> &subs) {
        return env->Server().globals().get(global, subs);
    }
    void SetNode(const std::string &global, const std::vector<std::string> &subs,
                 const std::string &value) {
        env->Server().globals().set(global, subs, value);
    }

    // The store as the fixture left it, and the connection open, for each
    // case of a sweep.
    void NextCase() {
        // Puts the store back as the fixture left it. This way each sweep case starts with the
        // same entries, and counts of filed immunizations compare across cases.
        stored.Restore(env->Server().globals());
        // A case may have cut the connection. Reconnect must succeed, or the case stops.
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
    }

    // Owns the server and connection; Start replaces it and TearDown releases it.
    std::unique_ptr<testenv::TestEnv> env;
    std::mutex mutex;
    // Raw save requests captured by CaptureSave, guarded by mutex.
    std::vector<std::string> saves;
    // Snapshot that NextCase restores into the server's store before each sweep case.
    sweep_env::StoreSnapshot stored;
};

// ---- opening ------------------------------------------------------------------

TEST_F(ImmEntry, TheLoadersLoadTheWindowHiddenAndItsFirstActivationKeepsTheRows) {
    Robot &r = Robot::Get();
    r.OnModal("frmChart", [&](zor::Form &f) {
        auto &chart = dynamic_cast<frmChart &>(f);
        GetImmHistoryData();
        GetImmForecastData();
        // After the loaders run, the window already exists but has not been shown.
        frmImmAdd &w = ImmAddWindow();
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(w.Visible());
        // The first activation has not happened yet. Its set-up (frames, provider, location) runs
        // only when the window is shown.
        EXPECT_TRUE(w.bFirstActivate); // its set-up has not run
        ASSERT_EQ(w.lvImmAddHistory.ListItems().Count(), 4);
        // Every check inside runs at the window's first activation and confirms the rows loaded
        // while hidden were kept.
        r.OnModal("frmImmAdd", [&](zor::Form &) {
            EXPECT_EQ(w.Caption(), "Immunization Add");
            EXPECT_EQ(w.lblTitle.Caption(), "Add Immunization");
            EXPECT_EQ(w.lvImmAddHistory.ListItems().Count(), 4);
            EXPECT_EQ(w.lvImmAddHistory.ListItems()(1).SubItem(4), "INFLUENZA");
            EXPECT_TRUE(w.frVaccine.Visible());
            for (zor::Frame *hidden : {&w.frLot, &w.frContra, &w.frDateGiven, &w.frReaction,
                                       &w.frProvider, &w.frCategory, &w.frSeries, &w.frLocation})
                EXPECT_FALSE(hidden->Visible()) << hidden->Name();
            EXPECT_TRUE(w.cmdImmAddSave.Enabled());
            EXPECT_EQ(w.lblImmAddLocation.Caption(), "NORTHSIDE CLINIC");
            EXPECT_EQ(w.lblImmAddProv.Caption(), "CLINICIAN,CASEY"); // the user is a provider
            // Taking the user as provider also sets the global provider IEN to user 2.
            EXPECT_EQ(gsImmProviderIEN, "2");
            EXPECT_EQ(gsChosenLocationIEN, "1");
            r.Click(w.cmdImmAddExit);
        });
        // Clicking the handler opens the window modally. The frmImmAdd handler above runs and
        // closes it before Click returns.
        chart.cmdImmAdd.Click(); // on the hidden Immunizations page
        // Closed, then loaded again (hidden) by the chart's reload.
        EXPECT_TRUE(ImmAddWindow().IsLoaded());
        EXPECT_FALSE(ImmAddWindow().Visible());
        chart.CloseBox();
    });
    ShowChart();
    // After the chart closes, the window is either gone or unloaded.
    EXPECT_FALSE(zor::DefaultFormExists<frmImmAdd>() && ImmAddWindow().IsLoaded());
}

// Edit mode hides the vaccine frame and waits for a history row. Save stays disabled until a row
// is loaded.
TEST_F(ImmEntry, TheEditWindowShowsTheListsOnlyAndSavesNothingUntilARowIsLoaded) {
    InWindow(true, [&](frmImmAdd &w) {
        EXPECT_EQ(w.Caption(), "Immunization Edit");
        EXPECT_EQ(w.lblTitle.Caption(), "Edit Immunization");
        EXPECT_FALSE(w.frVaccine.Visible());
        EXPECT_TRUE(w.lvImmAddHistory.Enabled());
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
    });
}

// ---- the record and the reply -----------------------------------------------------

TEST_F(ImmEntry, TheRecordHas18FieldsWithTheDivisionAfterIt) {
    // A count of 1 with a message counts as filed. The message becomes the tip, and Save is
    // disabled.
    CaptureSave("1" + RS + "Immunization HEPATITIS A Recorded" + RS);
    InWindow(false, [&](frmImmAdd &w) {
        // No maximum dose, no lot, no reaction: series, lot and reaction empty.
        ChooseVaccine(w, "HEPATITIS A");
        EXPECT_EQ(Selected(w.cbImmAddSeries), "(none)");
        Robot::Get().Click(w.cmdImmAddSave);
        ASSERT_EQ(Saves().size(), 1u);
        const std::string request = Saves()[0];
        // The request splits into procedure name, record and division ("1").
        const std::vector<std::string> pieces = Split(request, '^');
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_EQ(pieces[0], "ZOR IMM VISIT SAVE");
        EXPECT_EQ(pieces[2], "1");
        // Record fields by position, as the refusal cases below show: 1 patient, 2 vaccine, 3
        // series, 4 lot, 5 date given, 6 location, 8 category, 14 reaction, 17 provider.
        EXPECT_EQ(Split(pieces[1], '|').size(), 18u);
        // Hepatitis A is vaccine 4, location 1 and provider 2. Series, lot and reaction are empty
        // because none was chosen and no maximum dose applies.
        EXPECT_EQ(pieces[1], "I|1|4|||" + TodayInternal() + ".12|1||A|True||||||||2");
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Immunization HEPATITIS A Recorded");
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
    });
}

TEST_F(ImmEntry, RepliesThatFileNothingLeaveSaveForAnotherTry) {
    // Three replies that file nothing: a refusal (-1) with its reason, a count of 0, and no reply
    // at all. Only the refusal's reason reaches the tip.
    struct Case {
        const char *name;
        std::string reply, message, tip;
    } const cases[] = {
        {"refused", "-1" + RS + "Lot FL2291 has expired." + RS, "Lot FL2291 has expired.",
         "Lot FL2291 has expired."},
        {"count 0", "0" + RS, "Invalid Data Returned!", ""},
        {"empty", "", "No Data Returned!", ""},
    };
    // Each case opens the chart and window anew, so no tip or Save state carries over between
    // cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so the size check counts only this case's request.
        saves.clear();
        CaptureSave(c.reply);
        InWindow(false, [&](frmImmAdd &w) {
            ChooseVaccine(w, "INFLUENZA");
            Robot::Get().ExpectMsgBox(c.message);
            Robot::Get().Click(w.cmdImmAddSave);
            EXPECT_EQ(Saves().size(), 1u);
            EXPECT_EQ(w.lblImmAddTip.Caption(), c.tip);
            EXPECT_TRUE(w.cmdImmAddSave.Enabled());
            // The chosen vaccine (influenza, IEN 1) stays chosen, so Save can be tried again
            // without choosing it again.
            EXPECT_EQ(w.sImmVaccineIEN, "1");
        });
    }
}

// Uses the server's own save procedure, so the entry and its visit are really written and then
// read back.
TEST_F(ImmEntry, AnImmunizationIsFiledOnTheStandInAndShowsInTheChartAndTheWindow) {
    Robot &r = Robot::Get();
    r.OnModal("frmChart", [&](zor::Form &f) {
        auto &chart = dynamic_cast<frmChart &>(f);
        GetImmHistoryData();
        r.OnModal("frmImmAdd", [&](zor::Form &fw) {
            auto &w = dynamic_cast<frmImmAdd &>(fw);
            // Doses 1 and 2 are on file, so the highest dose is 2 and Series 3 is preselected.
            ChooseVaccine(w, "HEPATITIS B"); // doses 1 and 2 on file
            EXPECT_EQ(Selected(w.cbImmAddSeries), "Series 3");
            r.Choose(w.cbImmAddReaction, "Other");
            r.Click(w.rbMechanism[2]);
            r.Click(w.cmdImmAddSave);
            // This server's success message carries the date, unlike the captured replies above.
            EXPECT_EQ(w.lblImmAddTip.Caption(), "Immunization HEPATITIS B Recorded For " +
                                                    rt::Format(rt::Date(), "mm/dd/yyyy"));
            EXPECT_FALSE(w.cmdImmAddSave.Enabled());
            ASSERT_EQ(w.lvImmAddHistory.ListItems().Count(), 5);
            EXPECT_EQ(w.lvImmAddHistory.ListItems()(1).SubItem(1), "3-HEPB");
            EXPECT_EQ(w.lvImmAddHistory.ListItems()(1).SubItem(2), "OTHER");
            // The chart's list is reloaded after the save: five immunizations plus two skin tests
            // give 7.
            EXPECT_EQ(chart.lvImmHistory.ListItems().Count(), 7); // with two skin tests
            r.Click(w.cmdImmAddExit);
        });
        chart.cmdImmAdd.Click(); // on the hidden Immunizations page
        r.CloseWindow(chart);
    });
    ShowChart();
    // A new visit today at the location, with the entry on it.
    const std::string entry = Node("KEMRAVIMM", {"5", "0"});
    const std::vector<std::string> p = Split(entry, '^');
    ASSERT_GE(p.size(), 6u) << entry;
    // Piece 0 is the vaccine (2, hepatitis B), piece 1 the patient, piece 2 the visit, piece 3 the
    // series (3) and piece 5 the reaction. "Other" is stored as 11.
    EXPECT_EQ(p[0], "2");
    EXPECT_EQ(p[1], "1");
    EXPECT_EQ(p[3], "3");
    EXPECT_EQ(p[4], "");
    EXPECT_EQ(p[5], "11");
    // Node 12 holds the provider, user 2, in its second piece.
    EXPECT_EQ(Node("KEMRAVIMM", {"5", "12"}), "^2");
    // The visit the entry points to starts with today's internal date and names location 1 in
    // piece 5.
    const std::string visit = Node("KEMRAVSIT", {p[2], "0"});
    EXPECT_EQ(visit.substr(0, 7), TodayInternal());
    EXPECT_EQ(Split(visit, '^')[5], "1");
    EXPECT_EQ(Split(visit, '^')[6], "E");
    // The next choice of the vaccine sees three doses: the series is complete.
    gbImmEditMode = kFalse;
    InWindow(false, [&](frmImmAdd &w) {
        ChooseVaccine(w, "HEPATITIS B");
        // The highest dose is read from the server again, so it now includes the dose just filed.
        EXPECT_EQ(w.nHighestDose, 3);
        EXPECT_EQ(Selected(w.cbImmAddSeries), "(none)");
    });
}

// Sends hand-built records straight to the save procedure, without the window, to show that each
// bad field is refused with a reply starting "-1" + RS and naming the field.
TEST_F(ImmEntry, TheStandInRefusesWhatItCannotFile) {
    struct Case {
        const char *name;
        std::string record, reason;
    } const cases[] = {
        {"short", "I|1|1", "18 are expected"},
        {"patient", "I|99|1|||3261201.12|1||A|True||||||||2", "Patient 99"},
        {"vaccine", "I|1|77|||3261201.12|1||A|True||||||||2", "Vaccine 77"},
        {"lot", "I|1|1||77|3261201.12|1||A|True||||||||2", "Lot 77"},
        {"location", "I|1|1|||3261201.12|9||A|True||||||||2", "Location 9"},
        {"provider", "I|1|1|||3261201.12|1||A|True||||||||88", "Provider 88"},
        {"category", "I|1|1|||3261201.12|1||X|True||||||||2", "category"},
        {"series", "I|1|1|9||3261201.12|1||A|True||||||||2", "series"},
        {"reaction", "I|1|1|||3261201.12|1||A|True|||||12|||2", "reaction"},
        {"date", "I|1|1|||12/01/26|1||A|True||||||||2", "date given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply;
        // Execute sends on the global connection and fills reply. Each record differs from a valid
        // one in one field.
        goServer->Execute("ZOR IMM VISIT SAVE^" + c.record + "^1", reply);
        EXPECT_EQ(reply.substr(0, 3), "-1" + RS);
        EXPECT_NE(reply.find(c.reason), std::string::npos) << reply;
    }
    // A division that requires lots refuses an immunization without one.
    SetNode("ULVOSP", {"1", "0"}, "1^^^^^^^^1");
    std::string reply;
    goServer->Execute("ZOR IMM VISIT SAVE^I|1|2|||3261201.12|1||A|True||||||||2^1", reply);
    EXPECT_NE(reply.find("lot number is required"), std::string::npos) << reply;
    // The refused record wrote no new entry.
    EXPECT_EQ(Node("KEMRAVIMM", {"5", "0"}), "");
}

// ---- series ---------------------------------------------------------------------

TEST_F(ImmEntry, TheSeriesListRunsToTheMaximumDoseAndPreselectsTheNextDose) {
    // The three fixed rows come first. The Series rows follow, one per dose up to the vaccine's
    // maximum.
    const std::vector<std::string> three = {"Partially Complete", "Complete", "Booster"};
    std::vector<std::string> toThree = three;
    for (const char *s : {"Series 1", "Series 2", "Series 3"})
        toThree.push_back(s);
    struct Case {
        const char *vaccine, *dose;
        std::vector<std::string> entries;
        const char *selected;
    } const cases[] = {
        {"HEPATITIS B", "0", toThree, "Series 1"},
        {"HEPATITIS B", "2", toThree, "Series 3"},
        {"HEPATITIS B", "3", toThree, "(none)"},
        {"ZOSTER", "0", three, "Complete"}, // maximum "10": no series entries
        {"HEPATITIS A", "0", three, "(none)"},
        {"DIPHTHERIA TETANUS PERTUSSIS", "7", {}, "Series 8"},
    };
    InWindow(false, [&](frmImmAdd &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.vaccine) + " after " + c.dose);
            // Each case sets the highest dose before the vaccine is chosen, because the choice
            // reads it.
            HighestDose(c.dose);
            ChooseVaccine(w, c.vaccine);
            // An empty expected list means the entries are not checked for that case; only the
            // selection is.
            if (!c.entries.empty()) {
                EXPECT_EQ(Entries(w.cbImmAddSeries), c.entries);
            }
            // The next dose is preselected while it stays within the maximum. Once the series is
            // complete, nothing is preselected.
            EXPECT_EQ(Selected(w.cbImmAddSeries), c.selected);
        }
        // After the last case, 11 rows are listed: the three fixed rows plus Series 1 to Series 8.
        EXPECT_EQ(w.cbImmAddSeries.ListCount(), 11);
    });
}

// Save compares the chosen series with the highest dose on file. A wrong next dose, or a numbered
// dose after the series is complete, is refused with a message and nothing is sent.
TEST_F(ImmEntry, TheSeriesCheckFollowsTheDosesOnFile) {
    CaptureSave("1" + RS + "Filed" + RS);
    struct Case {
        const char *dose, *series, *message; // message "" : sent
    } const cases[] = {
        {"2", "Series 2", "Series Information Incorrect!!"},
        {"2", "Series 3", ""},
        {"3", "Series 1", "Vaccine Series is Completed and not Required"},
        {"3", "Booster", ""},
        {"3", "Complete", ""},
        {"0", "Series 2", ""},
    };
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.series) + " after " + c.dose);
            saves.clear();
            HighestDose(c.dose);
            ChooseVaccine(w, "HEPATITIS B");
            r.Choose(w.cbImmAddSeries, c.series);
            // The message box is expected only for refused cases. Cases with an empty message must
            // send exactly one request.
            if (*c.message) r.ExpectMsgBox(c.message);
            r.Click(w.cmdImmAddSave);
            EXPECT_EQ(Saves().size(), *c.message ? 0u : 1u);
        }
    });
}

// ---- lots -------------------------------------------------------------------------

TEST_F(ImmEntry, ADivisionThatRequiresLotsTakesTheDefaultLotOrAChosenOne) {
    // Makes division 1 require lots before the window opens, because the window reads the flag
    // when it opens.
    SetNode("ULVOSP", {"1", "0"}, "1^^^^^^^^1");
    CaptureSave("1" + RS + "Filed" + RS);
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        EXPECT_EQ(gsImmLotRequired, "1");
        // Hepatitis B has no default lot, so the lot frame shows and Save refuses until a lot is
        // chosen.
        ChooseVaccine(w, "HEPATITIS B"); // no default lot
        EXPECT_TRUE(w.frLot.Visible());
        r.ExpectMsgBox("No Required Lot Number Selected!");
        r.Click(w.cmdImmAddSave);
        EXPECT_TRUE(Saves().empty());
        // The lot chooser lists the active lots at once.
        r.OnModal("frmChoose", [&](zor::Form &f) {
            auto &list = r.Get<zor::ListView>(f, "lvItems");
            EXPECT_EQ(list.FindExactText("OLD100"), -1);
            r.ChooseRow(list, "HB1107");
            r.Click(f, "cmdOK");
        });
        r.Click(w.cmdImmAddLot);
        EXPECT_EQ(w.txtImmAddVacLot.Text(), "HB1107");
        r.Click(w.cmdImmAddSave);
        ASSERT_EQ(Saves().size(), 1u);
        // Field 4 of the record is the lot IEN: 6 for the chosen HB1107.
        EXPECT_EQ(Split(Split(Saves()[0], '^')[1], '|')[4], "6");

        // A default lot counts, with the lot frame hidden.
        saves.clear();
        ChooseVaccine(w, "INFLUENZA");
        EXPECT_FALSE(w.frLot.Visible());
        r.Click(w.cmdImmAddSave);
        ASSERT_EQ(Saves().size(), 1u);
        // Influenza's default lot, 5, is sent even though the lot frame stays hidden.
        EXPECT_EQ(Split(Split(Saves()[0], '^')[1], '|')[4], "5");
    });
}

TEST_F(ImmEntry, WithoutASiteParameterEntryTheLotFlagKeepsItsValue) {
    // Removes division 1's site parameter node, so opening the window shows the error below
    // instead of reading the flag.
    env->Server().globals().kill("ULVOSP", {"1"});
    gsImmLotRequired = "1";
    // Queued before opening, because the message appears while the window opens.
    Robot::Get().ExpectMsgBox("Unable To Open Immunization Site File!");
    InWindow(false, [&](frmImmAdd &) { EXPECT_EQ(gsImmLotRequired, "1"); });
}

// ---- provider, location and Save's checks ------------------------------------------

TEST_F(ImmEntry, ProviderAndLocationChoicesAndCancelKeepingThem) {
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        ChooseVaccine(w, "INFLUENZA");
        // One match closes the chooser with it.
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.Retype(f, "txtEntry", "ALD");
            r.Click(f, "cmdDisplay");
        });
        r.Click(w.cmdImmAddProv);
        EXPECT_EQ(w.lblImmAddProv.Caption(), "ALDRIDGE,MARISA");
        EXPECT_EQ(gsImmProviderIEN, "20");
        // Exit cancels the chooser, and the provider chosen before it stays.
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdImmAddProv);
        EXPECT_EQ(w.lblImmAddProv.Caption(), "ALDRIDGE,MARISA");
        EXPECT_EQ(gsImmProviderIEN, "20");

        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.Retype(f, "txtEntry", "RIVER");
            r.Click(f, "cmdDisplay");
        });
        r.Click(w.cmdImmAddLocation);
        EXPECT_EQ(w.lblImmAddLocation.Caption(), "RIVERBEND HEALTH CENTER");
        EXPECT_EQ(gsChosenLocationIEN, "2");
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdImmAddLocation);
        EXPECT_EQ(gsChosenLocation, "RIVERBEND HEALTH CENTER");
        EXPECT_EQ(gsChosenLocationIEN, "2");
    });
}

// Save checks vaccine, then provider, then location, and stops at the first one missing. For a
// missing provider or location it opens the chooser.
TEST_F(ImmEntry, SaveChecksTheVaccineProviderAndLocationInTurn) {
    CaptureSave("1" + RS + "Filed" + RS);
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        r.ExpectMsgBox("No Immunization Selected!");
        r.Click(w.cmdImmAddSave);
        ChooseVaccine(w, "INFLUENZA");
        // Blanking the captions makes Save find no provider or location.
        w.lblImmAddProv.SetCaption("");
        w.lblImmAddLocation.SetCaption("");
        r.ExpectMsgBox("No Provider Chosen!");
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        // The chooser is cancelled here. Save restores the default provider and stops, so the
        // location check comes on the next click.
        r.Click(w.cmdImmAddSave);
        // The cancelled choice gives the provider back: the next check runs.
        EXPECT_EQ(w.lblImmAddProv.Caption(), "CLINICIAN,CASEY");
        r.ExpectMsgBox("No Location Chosen!");
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(w.lblImmAddLocation.Caption(), "NORTHSIDE CLINIC");
        EXPECT_TRUE(Saves().empty());
        // With all three present, this click finally sends one request.
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(Saves().size(), 1u);
    });
}

// ---- history rows and the reaction edit ------------------------------------------------

TEST_F(ImmEntry, APressAlongARowPicksItAndLoadingFillsTheFields) {
    InWindow(true, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvImmAddHistory;
        ASSERT_EQ(list.ListItems().Count(), 4);
        // The vertical middle of row 3. A press is matched to a row by its height, wherever it
        // falls across the columns.
        const float y = list.RowTop(3) + list.RowHeight() / 2.0f;
        // Enter with nothing selected loads nothing.
        r.PressKey(list, zor::vbKeyReturn);
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
        // A press right of the first column picks the row of that line.
        r.ClickAt(list, list.ColumnLeft(3) + 60, y);
        EXPECT_EQ(w.nPickedRow, 3);
        // A press below the last row changes nothing.
        r.ClickAt(list, 200, list.RowTop(4) + 4 * list.RowHeight());
        EXPECT_EQ(w.nPickedRow, 3);
        // The double-click loads the picked row, row 3 (hepatitis B dose 2, entry 2). It fills the
        // fields and locks everything but the reaction.
        r.DblClick(list);
        const zor::ListItem &row = list.ListItems()(3);
        EXPECT_TRUE(row.Selected());
        EXPECT_TRUE(w.frDateGiven.Visible());
        EXPECT_EQ(w.dtpImmAddDateGiven.Text().substr(0, 5), "04/10");
        EXPECT_FALSE(w.dtpImmAddDateGiven.Enabled());
        EXPECT_EQ(Selected(w.cbImmAddReaction), "(none)");
        EXPECT_EQ(w.lblImmAddVac.Caption(), "2-HEPB  HEPATITIS B");
        EXPECT_FALSE(w.cmdImmAddVac.Visible());
        EXPECT_FALSE(w.lblImmAddVac.Enabled());
        EXPECT_EQ(w.lblImmAddProv.Caption(), "ALDRIDGE,MARISA");
        EXPECT_FALSE(w.cmdImmAddProv.Visible());
        EXPECT_EQ(w.lblImmAddLocation.Caption(), "NORTHSIDE CLINIC");
        EXPECT_FALSE(w.cmdImmAddLocation.Visible());
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
        // The loaded entry's IEN is what a reaction save writes to.
        EXPECT_EQ(w.sLoadedVFIEN, "2");

        // A row whose reaction is "Other" or "Fever" selects it.
        r.ClickAt(list, 200, list.RowTop(1) + list.RowHeight() / 2.0f);
        r.PressKey(list, zor::vbKeyReturn);
        EXPECT_EQ(Selected(w.cbImmAddReaction), "Other");
        r.ClickAt(list, 200, list.RowTop(2) + list.RowHeight() / 2.0f);
        r.DblClick(list);
        EXPECT_EQ(Selected(w.cbImmAddReaction), "Fever");
        EXPECT_EQ(w.sLoadedVFIEN, "3");
    });
}

TEST_F(ImmEntry, TheReactionEditWritesOnlyTheLoadedEntry) {
    InWindow(true, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvImmAddHistory;
        // Row 2 is influenza entry 3 (fever).
        r.ClickAt(list, 200, list.RowTop(2) + list.RowHeight() / 2.0f);
        r.DblClick(list);
        // Another row clicked afterwards does not redirect the save.
        r.ClickAt(list, 200, list.RowTop(4) + list.RowHeight() / 2.0f);
        r.Choose(w.cbImmAddReaction, "Rash or Itching");
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Immunization Reaction Updated Successfully");
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
        EXPECT_EQ(list.ListItems()(2).SubItem(2), "RASH OR ITCHING");
    });
    // Entry 3's reaction piece becomes 5 ("Rash or Itching"), and its 801 node becomes 1.
    EXPECT_EQ(Split(Node("KEMRAVIMM", {"3", "0"}), '^')[5], "5");
    EXPECT_EQ(Node("KEMRAVIMM", {"3", "801"}), "1");
    // Entry 1 keeps 0 and gets no 801 node, so only the loaded entry was written.
    EXPECT_EQ(Split(Node("KEMRAVIMM", {"1", "0"}), '^')[5], "0");
    EXPECT_EQ(Node("KEMRAVIMM", {"1", "801"}), "");
}

TEST_F(ImmEntry, AReactionEditWithoutAReactionOrOnAnEmptyRowWritesNothing) {
    // Patient 2 has no history, so the list holds only a placeholder row.
    gsPatientIEN = "2";
    InWindow(true, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvImmAddHistory;
        // The placeholder row is the only row; loading it gives no reaction frame and no Save.
        ASSERT_EQ(list.ListItems().Count(), 1);
        EXPECT_EQ(list.ListItems()(1).Text(), "No Immunization Or Skin Test History On File");
        r.ClickAt(list, 200, list.RowTop(1) + list.RowHeight() / 2.0f);
        r.DblClick(list);
        EXPECT_TRUE(list.ListItems()(1).Selected());
        EXPECT_FALSE(w.frReaction.Visible());
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
        // A picked row past the list's end loads nothing.
        w.nPickedRow = 9;
        r.DblClick(list);
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
    });
    // Back to patient 1 for the case of an entry with no reaction recorded.
    gsPatientIEN = "1";
    InWindow(true, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvImmAddHistory;
        r.ClickAt(list, 200, list.RowTop(3) + list.RowHeight() / 2.0f);
        r.DblClick(list); // hepatitis B dose 2: no reaction recorded
        r.ExpectMsgBox("No Reaction Selected!");
        r.Click(w.cmdImmAddSave);
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
    });
    // Entry 2 gets no 801 node, so the refused edit wrote nothing.
    EXPECT_EQ(Node("KEMRAVIMM", {"2", "801"}), "");
}

TEST_F(ImmEntry, ARefusedReactionEditShowsTheErrorAndKeepsSave) {
    // The nurse may add but not change immunizations on the server.
    Start("NURSE123", "NURSE!456", false);
    InWindow(true, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvImmAddHistory;
        r.ClickAt(list, 200, list.RowTop(2) + list.RowHeight() / 2.0f);
        r.DblClick(list);
        r.Choose(w.cbImmAddReaction, "None");
        // The server's refusal names the missing key, and the window shows it in a message box.
        r.ExpectMsgBox("ZORIME");
        r.Click(w.cmdImmAddSave);
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
        EXPECT_EQ(w.lblImmAddTip.Caption(), "");
    });
    // Entry 3 keeps its reaction piece 1, because the refused change wrote nothing.
    EXPECT_EQ(Split(Node("KEMRAVIMM", {"3", "0"}), '^')[5], "1");
}

// Calls the highest-dose procedure directly. Patient 1 has hepatitis B (2) doses up to 2 and no
// influenza (1). Patient 2 has none.
TEST_F(ImmEntry, TheHighestDoseIsTheLargestNumberedSeriesOnFile) {
    struct Case {
        const char *patient, *vaccine, *dose;
    } const cases[] = {{"1", "2", "2"}, {"1", "1", "0"}, {"2", "2", "0"}};
    for (const Case &c : cases) {
        std::string reply;
        goServer->Execute(std::string("ZOR IMM HIDOSE^") + c.patient + "^" + c.vaccine, reply);
        // The reply is count, RS, dose, RS, so piece 1 is the dose.
        EXPECT_EQ(Split(reply, '\x1e')[1], c.dose) << c.patient << "/" << c.vaccine;
    }
}

// ---- cut connections ---------------------------------------------------------------

// Hepatitis A given to the patient (the fixture holds none).
int HepatitisAGiven(varnix::Server &server) {
    // Counts entries in the store, not requests, so an immunization filed twice shows up as 2.
    auto &g = server.globals();
    int n = 0;
    // Walks the entry subscripts in order from just after "0". An empty subscript from order ends
    // the walk.
    for (std::string e = g.order("KEMRAVIMM", {"0"}); !e.empty(); e = g.order("KEMRAVIMM", {e})) {
        const std::vector<std::string> p = Split(g.get("KEMRAVIMM", {e, "0"}), '^');
        // Piece 0 is the vaccine (4, hepatitis A) and piece 1 the patient (1).
        if (p.size() > 1 && p[0] == "4" && p[1] == "1") ++n;
    }
    return n;
}

// The Immunizations page of the chart's Educ tab is hidden for every user:
// no user opens the window from the chart, nor sees what it files there.
const sweep_env::Look kNoLook{
    .none = "the Immunizations page of the chart's Educ tab is hidden for every user"};

TEST_F(ImmEntry, ACutConnectionNeverFilesAnImmunizationTwice) {
    Robot &r = Robot::Get();
    // Each case of the sweep cuts the connection at a different point around the save and checks
    // that "the immunization" ends up filed at most once.
    sweep_env::SaveSweep sweep({"the immunization"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        InWindow(false, [&](frmImmAdd &w) {
            ChooseVaccine(w, "HEPATITIS A");
            r.Choose(w.cbImmAddReaction, "Fever");
            // AtSave gets the action that saves, a check that the window is still open, the count
            // of what the server holds, and kNoLook, since no user sees the result in the chart.
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdImmAddSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{
                        {"the immunization", HepatitisAGiven(env->Server())}};
                },
                kNoLook);
        });
    });
    // The sweep must have run at least one case.
    EXPECT_GT(sweep.Cases(), 0);
}

// A change sent again leaves the same values: the count is of the changes
// the server carried out, so that one filed again after it was found shows.
TEST_F(ImmEntry, ACutConnectionDuringAReactionEditTellsWhatTheEntryHolds) {
    Robot &r = Robot::Get();
    // Counts runs of the server's WEX FILER procedure, per file, from the point it is cleared.
    requests_env::RunCount filers(env->Server(), "WEX FILER");
    sweep_env::SaveSweep sweep({"the change of the reaction"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        filers.Clear();
        InWindow(true, [&](frmImmAdd &w) {
            zor::ListView &list = w.lvImmAddHistory;
            r.ClickAt(list, 200, list.RowTop(2) + list.RowHeight() / 2.0f);
            r.DblClick(list); // influenza entry 3, fever
            r.Choose(w.cbImmAddReaction, "Rash or Itching");
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdImmAddSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    // The filer runs for V IMMUNIZATION are counted only when the entry holds the
                    // new reaction (5). A resent change leaves the same value, so the runs show
                    // whether it was filed again.
                    const bool changed = Split(Node("KEMRAVIMM", {"3", "0"}), '^')[5] == "5";
                    return std::map<std::string, int>{
                        {"the change of the reaction",
                         changed ? filers.Count("V IMMUNIZATION") : 0}};
                },
                kNoLook);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(ImmEntry, AnImmunizationThatMayHaveBeenSavedIsLookedForBeforeTheNextSave) {
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        ChooseVaccine(w, "HEPATITIS A");
        // The save request is filed, but its reply and then the server are lost.
        ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "ZOR IMM VISIT SAVE", [&] { r.Click(w.cmdImmAddSave); }));
        const std::string said = sweep_env::LastMessage();
        EXPECT_NE(said.find("May have been saved:\r\n  the immunization"), std::string::npos) << said;
        // Exactly one immunization was filed, even though the window does not know it.
        EXPECT_EQ(HepatitisAGiven(env->Server()), 1);
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
        // While the server cannot be reached the next Save files nothing.
        r.Click(w.cmdImmAddSave);
        EXPECT_NE(sweep_env::LastMessage().find("May have been saved:"), std::string::npos);
        // Once it can, the immunization found counts as saved.
        // Once the server can be reached, Save connects again by itself.
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        // The number of message boxes so far. The third click must add none.
        const size_t seen = r.MessageBoxes().size();
        r.Click(w.cmdImmAddSave);
        // The immunization is found on the server and taken as saved, so no second save request is
        // sent.
        EXPECT_EQ(r.MessageBoxes().size(), seen);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Immunization HEPATITIS A Saved!");
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
    });
    EXPECT_EQ(HepatitisAGiven(env->Server()), 1);
    // Only the first Save sent a save request, so the entry count stays 1.
    EXPECT_EQ(env->Server().requestCount("ZOR IMM VISIT SAVE"), 1);
}

// The doses given before could not be read when the vaccine was chosen (the
// server gone): the series cannot be checked, so Save reads them again, and
// while it cannot, says what it could not read and that the immunization is
// not saved; once the server is back, Save reads them and files it.
TEST_F(ImmEntry, DosesThatCouldNotBeReadAreReadAgainBeforeTheSaveFiles) {
    // The reply to the highest-dose lookup is lost while the vaccine is chosen, so the series
    // check has no dose to compare with.
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the doses of HEPATITIS A given before\r\n";
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        varnix::Server &server = env->Server();
        // The server goes away when a dropped request arrives, so the connection fails as well.
        server.setAwayAtDrop(true);
        server.dropRequestNamed("ZOR IMM HIDOSE", false);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead);
        ChooseVaccine(w, "HEPATITIS A");
        // Confirms the dropped lookup was actually sent and consumed.
        ASSERT_FALSE(server.dropPending());
        // The server stays unreachable, but later requests are no longer dropped, so the Save
        // below fails only for lack of a connection.
        server.setAwayAtDrop(false);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(
            notRead +
            "\r\nNot saved:\r\n  the immunization\r\n\r\nSave again to save what is not saved.");
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(HepatitisAGiven(server), 0);

        // The server is reachable again. Save reads the doses first and then files the
        // immunization.
        ASSERT_TRUE(server.comeBack());
        r.Click(w.cmdImmAddSave);
        // rfind from position 0 returns 0 only if the tip starts with this text; the date may
        // follow it.
        EXPECT_EQ(w.lblImmAddTip.Caption().rfind("Immunization HEPATITIS A Recorded", 0), 0u)
            << w.lblImmAddTip.Caption();
    });
    EXPECT_EQ(HepatitisAGiven(env->Server()), 1);
}

// Without the visit file's last entry read first, a lost reply could not be
// looked for: nothing is sent (a reply that would have been lost files no
// second immunization), the window says so, and Save again files it once.
TEST_F(ImmEntry, NothingIsFiledWhenTheLastEntryCannotBeReadFirst) {
    InWindow(false, [&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        ChooseVaccine(w, "HEPATITIS A");
        {
            // While refused is in scope, every WEX GENLIST request is refused. That is the read of
            // what the server holds before filing.
            requests_env::RefusedRequest refused(env->Server(), "WEX GENLIST");
            // Any save request sent now would lose its reply. The count of 0 below shows none was
            // sent.
            env->Server().dropRequestNamed("ZOR IMM VISIT SAVE", true);
            r.ExpectMsgBox("A read of the server failed. Not read:\r\n  what the server holds "
                           "before the immunization is filed\r\n\r\n"
                           "Not saved:\r\n  the immunization\r\n");
            r.Click(w.cmdImmAddSave);
            // The refused read was attempted exactly once.
            EXPECT_EQ(refused.Count(), 1);
        }
        EXPECT_EQ(env->Server().requestCount("ZOR IMM VISIT SAVE"), 0);
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
        // An empty name stops dropping, so the next Save files the immunization once.
        env->Server().dropRequestNamed("");
        r.Click(w.cmdImmAddSave);
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
    });
    EXPECT_EQ(HepatitisAGiven(env->Server()), 1);
}

} // namespace clinical_imm_test_cases
