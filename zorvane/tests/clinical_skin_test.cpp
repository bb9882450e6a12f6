// The skin-test window and the immunization window's contraindication
// mode, end to end: opened as the chart's buttons open them, over a real
// connection with the stand-in and the immunization fixture (tests/imm
// beside the demo's dictionaries).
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
#include "zorvane/clinical/frmSkinAdd.h"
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
namespace clinical_skin_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// The ASCII record-separator character, used to join the fields of the canned reply that
// CaptureSave hands back to the window.
const std::string RS = "\x1e";

// Returns the whole file as one string; a path that cannot be opened gives an empty string rather
// than an error.
std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the site text for one division and one clinician; the keys string goes inside the quotes
// as given, so the caller must already have joined the keys with semicolons.
std::string Site(const std::string &clinicianKeys) {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "provider-class=PHYSICIAN keys=\"" +
           clinicianKeys + "\"\n";
}

// Splits on every separator and keeps empty fields: "a^^b" gives {"a","","b"}, "" gives {""}, and
// a trailing separator adds a final empty field. That is why tests can index p[4] of a node whose
// fourth field is blank.
std::vector<std::string> Split(const std::string &text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Returns "(none)" when no item is chosen, so an empty selection and an empty item text cannot be
// confused.
std::string Selected(const zor::ComboBox &box) {
    return box.ListIndex() < 0 ? "(none)" : box.List(box.ListIndex());
}

// Today's date in the store's internal form, built as (year-1700)*10000 + month*100 + day: for 5
// March 2026 that is 326*10000 + 3*100 + 5 = 3260305.
std::string TodayInternal() {
    int y = 0, m = 0, d = 0;
    zor::DateParts(rt::Date().Serial(), y, m, d);
    return std::to_string((y - 1700) * 10000 + m * 100 + d);
}

class SkinEntry : public ::testing::Test {
protected:
    // The default key set; the date-key test calls Start again with fewer keys.
    void SetUp() override { Start({"ZORIMA", "ZORIME", "ZORSKA", "ZORSKE", "ZORRXPMD"}); }

    // Rebuilds the whole environment, so it can run again within a test after SetUp has already
    // run.
    void Start(const std::vector<std::string> &keys) {
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "tests/imm";
        for (const char *dd : {"site.dd", "patients.dd", "chart.dd", "choosers.dd", "lists.dd",
                               "immunizations.dd"})
            o.dictionaryText += ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + dd) + "\n";
        // The server's key list always starts with ZORVANE, and the test's keys are appended after
        // semicolons: {"ZORSKA","ZORSKE"} gives "ZORVANE;ZORSKA;ZORSKE".
        std::string serverKeys = "ZORVANE";
        for (const std::string &k : keys)
            serverKeys += ";" + k;
        o.siteText = Site(serverKeys);
        env = std::make_unique<testenv::TestEnv>(o);
        // ASSERT only ends this helper, not the test; the rest of the setup is skipped when the
        // environment failed to start.
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
        // Every case works on patient 1 of the fixture; tests that change this value set it back
        // before the window closes.
        gsPatientIEN = "1";
        gsPatientName = "SHOTS,SAM";
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 2;
        gnViewNumber = 10;
        gsImmLotRequired.clear();
        // The chart hooks are emptied before ConnectChart and the loaders again after it, so the
        // chart starts each test with no loader left from the connection step or an earlier test.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ImmEntryWindows() = {};
        ConnectChart();
        ChartLoaders() = {};
    }
    void TearDown() override {
        // Runs first so an expectation a test queued but never used is reported before the windows
        // are discarded.
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        zor::DiscardDefaultForm<frmImmAdd>();
        zor::DiscardDefaultForm<frmSkinAdd>();
        env.reset();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = nullptr;
        ImmEntryWindows() = {};
        ClearCurrentPatient();
    }

    // Registers the chart's modal handler before ShowChart, because ShowChart does not return
    // until the chart closes. Inside that handler the immunization history and forecast are read,
    // the target window's handler is registered, and the chart button that opens the window is
    // clicked. Each window is closed only if it is still loaded, so the modal calls return even
    // when the test body already closed it.
    template <class W>
    void InWindow(const char *name, bool edit, const std::function<void(W &)> &inside) {
        Robot &r = Robot::Get();
        r.OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            GetImmHistoryData();
            GetImmForecastData();
            r.OnModal(name, [&](zor::Form &w) {
                auto &window = dynamic_cast<W &>(w);
                inside(window);
                if (window.IsLoaded()) window.CloseBox();
            });
            // The chart's Immunizations page is hidden for every user: its
            // buttons' handlers open the windows.
            if (std::string(name) == "frmSkinAdd")
                (edit ? chart.cmdSkinEdit : chart.cmdSkinAdd).Click();
            else
                (edit ? chart.cmdImmEdit : chart.cmdImmAdd).Click();
            if (chart.IsLoaded()) r.CloseWindow(chart);
        });
        ShowChart();
    }
    void InSkin(bool edit, const std::function<void(frmSkinAdd &)> &inside) {
        InWindow<frmSkinAdd>("frmSkinAdd", edit, inside);
    }
    void InImm(const std::function<void(frmImmAdd &)> &inside) {
        InWindow<frmImmAdd>("frmImmAdd", false, inside);
    }

    // The chooser opens modally on the click, so its handler has to be queued before the button is
    // clicked.
    void Choose(zor::CommandButton &button, const std::string &row) {
        Robot &r = Robot::Get();
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), row);
            r.Click(f, "cmdOK");
        });
        r.Click(button);
    }
    // Loads history row n of the list as a double click does.
    void LoadRow(zor::ListView &list, int n) {
        Robot &r = Robot::Get();
        // Clicks at x=200 at the vertical middle of row n, that is RowTop(n) plus half a row
        // height, so the double click lands on that row.
        r.ClickAt(list, 200, list.RowTop(n) + list.RowHeight() / 2.0f);
        r.DblClick(list);
    }

    // Replaces the server's save procedure: each request text is recorded and the given reply is
    // returned. The lock guards saves, because the handler and the test both touch it.
    void CaptureSave(const std::string &reply) {
        env->Server().registerProcedure(
            "ZOR IMM VISIT SAVE", [this, reply](varnix::Session &, const varnix::Request &r) {
                std::lock_guard<std::mutex> lock(mutex);
                saves.push_back(r.text);
                return reply;
            });
    }
    // Returns a copy taken under the lock, so callers can index it without holding the mutex.
    std::vector<std::string> Saves() {
        std::lock_guard<std::mutex> lock(mutex);
        return saves;
    }
    std::string Node(const std::string &global, const std::vector<std::string> &subs) {
        return env->Server().globals().get(global, subs);
    }

    // The store as the fixture left it, and the connection open, for each
    // case of a sweep.
    void NextCase() {
        // Each sweep case starts from the snapshot of the store and with a connection; a case that
        // ended with the connection cut is reconnected first.
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
    }

    std::unique_ptr<testenv::TestEnv> env;
    std::mutex mutex;
    std::vector<std::string> saves;
    sweep_env::StoreSnapshot stored;
};

// ---- adding --------------------------------------------------------------------------

TEST_F(SkinEntry, ANewSkinTestSendsItsResultWithoutReadingOrDateRead) {
    // The reply's second field is what the window shows as its tip, checked below.
    CaptureSave("1" + RS + "Skin Test PPD Recorded" + RS);
    InSkin(false, [&](frmSkinAdd &w) {
        Robot &r = Robot::Get();
        EXPECT_EQ(w.Caption(), "Skin Test Add");
        EXPECT_EQ(w.lblTitle.Caption(), "Add Skin Test");
        EXPECT_FALSE(w.cmdSkinAddSave.Enabled());
        EXPECT_EQ(w.lblSkinAddProv.Caption(), "CLINICIAN,CASEY");
        Choose(w.cmdSkinAddType, "PPD");
        EXPECT_TRUE(w.frDateRead.Visible());
        EXPECT_TRUE(w.dtpSkinAddDateRead.IsNull());
        EXPECT_FALSE(w.frReading.Visible());
        EXPECT_EQ(w.cbSkinAddResults.ListCount(), 4);
        EXPECT_EQ(Selected(w.cbSkinAddResults), "(none)");
        // Message boxes are modal, so each expected one is queued before the click that raises it.
        r.ExpectMsgBox("No Results Selected!");
        r.Click(w.cmdSkinAddSave);
        r.Choose(w.cbSkinAddResults, "Not Taken");
        r.Click(w.rbMechanism[1]);
        r.Click(w.cmdSkinAddSave);
        ASSERT_EQ(Saves().size(), 1u);
        // The saved request holds three ^-fields; the second is the |-joined skin-test record,
        // with no reading and no date read between its bars.
        const std::vector<std::string> p = Split(Saves()[0], '^');
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[1], "S|1|1|||" + TodayInternal() + ".12|1||I|True||O||||||2");
        EXPECT_EQ(p[2], "1");
        EXPECT_EQ(w.lblSkinAddTip.Caption(), "Skin Test PPD Recorded");
        EXPECT_FALSE(w.cmdSkinAddSave.Enabled());
    });
}

// After the save, the fixture's two entries are followed by this one, so the new test is entry 3.
TEST_F(SkinEntry, ADateReadIsSentWithoutItsTimeAndTheTestIsFiled) {
    InSkin(false, [&](frmSkinAdd &w) {
        Robot &r = Robot::Get();
        Choose(w.cmdSkinAddType, "PPD");
        r.Choose(w.cbSkinAddResults, "Positive");
        // Its "no date" box ticked, then today typed.
        r.ClickAt(w.dtpSkinAddDateRead, 105, float(w.dtpSkinAddDateRead.Height() / 2));
        r.Type(w.dtpSkinAddDateRead, rt::Format(rt::Date(), "mm/dd/yyyy"));
        r.Click(w.cmdSkinAddSave);
        EXPECT_FALSE(w.cmdSkinAddSave.Enabled());
        EXPECT_EQ(w.lvSkinAddHistory.ListItems()(1).SubItem(1), "PPD");
        EXPECT_EQ(w.lvSkinAddHistory.ListItems()(1).SubItem(2), "POSITIVE");
    });
    const std::vector<std::string> p = Split(Node("KEMRAVSK", {"3", "0"}), '^');
    ASSERT_GE(p.size(), 6u);
    EXPECT_EQ(p[0], "1");
    EXPECT_EQ(p[3], "P");
    // The fifth field (reading) is empty; the sixth is the date read, today's date with no time
    // part after a point.
    EXPECT_EQ(p[4], "");
    EXPECT_EQ(p[5], TodayInternal());
}

TEST_F(SkinEntry, TheAddChecksComeInTurn) {
    InSkin(false, [&](frmSkinAdd &w) {
        Robot &r = Robot::Get();
        // Save is enabled by hand so the first check, the missing skin test, can be reached.
        w.cmdSkinAddSave.SetEnabled(true);
        r.ExpectMsgBox("No Skin Test Selected!");
        r.Click(w.cmdSkinAddSave);
        // The steps clear one field at a time, in the order the window checks them: type,
        // provider, location, then result. Each missing provider or location opens a chooser,
        // which is left with Exit.
        Choose(w.cmdSkinAddType, "PPD");
        w.lblSkinAddProv.SetCaption("");
        r.ExpectMsgBox("No Provider Chosen!");
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdSkinAddSave);
        w.lblSkinAddLocation.SetCaption("");
        r.ExpectMsgBox("No Location Chosen!");
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(w.cmdSkinAddSave);
        r.ExpectMsgBox("No Results Selected!");
        r.Click(w.cmdSkinAddSave);
    });
}

// The edit row is loaded first so the reading box is in use.
TEST_F(SkinEntry, TheReadingTakesDigitsOnlyTypedOrPasted) {
    InSkin(true, [&](frmSkinAdd &w) {
        Robot &r = Robot::Get();
        LoadRow(w.lvSkinAddHistory, 1);
        zor::TextBox &box = w.txtSkinAddReading;
        r.Retype(box, "");
        // The letter and the carriage return are dropped: "1a\r2" leaves "12".
        r.Type(box, "1a\r2");
        EXPECT_EQ(box.Text(), "12");
        r.Type(box, "\b");
        EXPECT_EQ(box.Text(), "1");
        // Pasted: cut to the two characters the box holds, then to digits.
        r.Retype(box, "");
        // "|9^" is cut to its first two characters, "|9", and then to the digit "9".
        testenv::Paste(box, "|9^");
        EXPECT_EQ(box.Text(), "9");
    });
}

// ---- editing -------------------------------------------------------------------------

TEST_F(SkinEntry, HistoryRowsFillTheEditFields) {
    InSkin(true, [&](frmSkinAdd &w) {
        EXPECT_EQ(w.Caption(), "Skin Test Edit");
        EXPECT_FALSE(w.frSkinTest.Visible());
        zor::ListView &list = w.lvSkinAddHistory;
        // Row 1 holds entry 2 and row 2 holds entry 1, as the edit tests below load them.
        ASSERT_EQ(list.ListItems().Count(), 2);
        // Row 1: a "No Take" read on a date; row 2: no date read, no result known.
        LoadRow(list, 1);
        EXPECT_EQ(Selected(w.cbSkinAddResults), "Not Taken");
        EXPECT_FALSE(w.dtpSkinAddDateRead.IsNull());
        EXPECT_TRUE(w.dtpSkinAddDateRead.Enabled());
        EXPECT_EQ(w.txtSkinAddReading.Text(), "0");
        EXPECT_EQ(w.lblSkinAddType.Caption(), "PPD");
        EXPECT_FALSE(w.cmdSkinAddType.Visible());
        EXPECT_EQ(w.lblSkinAddProv.Caption(), "ALDRIDGE,MARISA");
        EXPECT_TRUE(w.cmdSkinAddSave.Enabled());
        LoadRow(list, 2);
        EXPECT_TRUE(w.dtpSkinAddDateRead.IsNull());
        EXPECT_EQ(Selected(w.cbSkinAddResults), "(none)");
        Robot::Get().ExpectMsgBox("No Results Selected!");
        Robot::Get().Click(w.cmdSkinAddSave);
    });
}

// The second row is loaded, and then row 1 is only clicked, not double-clicked. The save must
// still write to entry 1, which is the loaded row, and leave entry 2 alone.
TEST_F(SkinEntry, AnEditWritesResultReadingAndDateReadToTheLoadedRowOnly) {
    InSkin(true, [&](frmSkinAdd &w) {
        Robot &r = Robot::Get();
        zor::ListView &list = w.lvSkinAddHistory;
        LoadRow(list, 2); // entry 1, given without a reading
        r.ClickAt(list, 200, list.RowTop(1) + list.RowHeight() / 2.0f);
        r.Choose(w.cbSkinAddResults, "Negative");
        r.Retype(w.txtSkinAddReading, "4");
        r.Click(w.cmdSkinAddSave);
        EXPECT_EQ(w.lblSkinAddTip.Caption(), "Skin Test Updated Successfully");
        EXPECT_FALSE(w.cmdSkinAddSave.Enabled());
    });
    // Entry 1 now holds result N and reading 4; its date-read field is still blank or absent.
    const std::vector<std::string> p = Split(Node("KEMRAVSK", {"1", "0"}), '^');
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p[3], "N");
    EXPECT_EQ(p[4], "4");
    EXPECT_EQ(p.size() > 5 ? p[5] : "", ""); // still no date read
    EXPECT_EQ(Node("KEMRAVSK", {"1", "801"}), "1");
    // Entry 2 keeps its fixture result O, so the click on row 1 changed nothing there.
    EXPECT_EQ(Split(Node("KEMRAVSK", {"2", "0"}), '^')[3], "O");
}

// Clear behaves differently by mode. In edit mode it hides the entry frames and leaves the history
// usable. In add mode it empties the type and frees the forecast list, and sSkinTestIEN still
// reads "1".
TEST_F(SkinEntry, ClearHidesTheEntryFramesInEitherMode) {
    InSkin(true, [&](frmSkinAdd &w) {
        LoadRow(w.lvSkinAddHistory, 1);
        Robot::Get().Click(w.cmdSkinAddClear);
        EXPECT_FALSE(w.frSkinTest.Visible());
        EXPECT_FALSE(w.lvSkinAddForecast.Enabled());
        EXPECT_FALSE(w.frResults.Visible());
        EXPECT_TRUE(w.lvSkinAddHistory.Enabled());
    });
    InSkin(false, [&](frmSkinAdd &w) {
        Choose(w.cmdSkinAddType, "PPD");
        Robot::Get().Click(w.cmdSkinAddClear);
        EXPECT_EQ(w.lblSkinAddType.Caption(), "");
        EXPECT_TRUE(w.lvSkinAddForecast.Enabled());
        EXPECT_FALSE(w.frDateGiven.Visible());
        EXPECT_EQ(w.sSkinTestIEN, "1");
    });
}

TEST_F(SkinEntry, WithoutTheDateKeyTheDateGivenPickerStaysDisabled) {
    // The environment is rebuilt with only the skin-test keys, so the date-given picker stays
    // disabled both before and after a row is loaded, while the date-read picker stays usable.
    Start({"ZORSKA", "ZORSKE"});
    InSkin(true, [&](frmSkinAdd &w) {
        EXPECT_FALSE(w.dtpSkinAddDateGiven.Enabled());
        LoadRow(w.lvSkinAddHistory, 1);
        EXPECT_FALSE(w.dtpSkinAddDateGiven.Enabled());
        EXPECT_TRUE(w.dtpSkinAddDateRead.Enabled());
    });
}

// ---- contraindications --------------------------------------------------------------

TEST_F(SkinEntry, AContraindicationIsFiledWithAListedReason) {
    InImm([&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        // Picking a vaccine shows the contraindication frame; the mechanism button at index 3 then
        // enters the mode with category 3.
        Choose(w.cmdImmAddVac, "INFLUENZA");
        EXPECT_TRUE(w.frContra.Visible());
        r.Click(w.rbMechanism[3]);
        EXPECT_TRUE(w.bContraMode);
        EXPECT_EQ(w.nCategory, 3);
        for (zor::Frame *hidden : {&w.frDateGiven, &w.frReaction, &w.frLot, &w.frCategory,
                                   &w.frProvider, &w.frSeries, &w.frLocation})
            EXPECT_FALSE(hidden->Visible()) << hidden->Name();
        // Two reasons of one text show once, with the first entry's number.
        ASSERT_EQ(w.cbImmAddReason.ListCount(), 2);
        EXPECT_EQ(w.cbImmAddReason.List(0), "EGG ALLERGY");
        // ItemData 2 is the entry number that is filed, and it reappears as the third field of the
        // ULVOPC node checked after the window closes.
        EXPECT_EQ(w.cbImmAddReason.ItemData(0), 2);
        EXPECT_EQ(Selected(w.cbImmAddReason), "(none)");
        r.ExpectMsgBox("No Contraindication Reason Selected!");
        r.Click(w.cmdImmAddSave);
        // Text typed into the box that is not one of the listed reasons is refused like an empty
        // choice.
        r.Retype(w.cbImmAddReason, "SOMETHING ELSE");
        r.ExpectMsgBox("No Contraindication Reason Selected!");
        r.Click(w.cmdImmAddSave);
        // A second click reloads the list with none chosen.
        r.Choose(w.cbImmAddReason, "PREVIOUS REACTION");
        r.Click(w.rbMechanism[3]);
        EXPECT_EQ(w.cbImmAddReason.ListCount(), 2);
        EXPECT_EQ(w.cbImmAddReason.Text(), "");
        r.Choose(w.cbImmAddReason, "EGG ALLERGY");
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Contraindication Updated Successfully");
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
        // A new vaccine choice leaves the mode.
        Choose(w.cmdImmAddVac, "HEPATITIS B");
        EXPECT_FALSE(w.bContraMode);
        EXPECT_EQ(w.nCategory, 0);
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
    });
    // Exactly one contraindication node is written, and no immunization entry is created beside
    // it.
    EXPECT_EQ(Node("ULVOPC", {"1", "0"}), "1^1^2^" + TodayInternal());
    EXPECT_EQ(Node("KEMRAVIMM", {"5", "0"}), ""); // no immunization filed
}

TEST_F(SkinEntry, AContraindicationTheServerRefusesSaysSo) {
    InImm([&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        Choose(w.cmdImmAddVac, "INFLUENZA");
        r.Click(w.rbMechanism[3]);
        r.Choose(w.cbImmAddReason, "EGG ALLERGY");
        // Patient 99 is not in the fixture, so the server refuses the filing. The value is set
        // back to 1 straight after the click.
        gsPatientIEN = "99"; // no such patient
        r.ExpectMsgBox("PATIENT");
        r.Click(w.cmdImmAddSave);
        gsPatientIEN = "1";
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Contraindication COULD NOT be UPDATED");
        EXPECT_FALSE(w.cmdImmAddSave.Enabled());
        // Save is not offered again, and the message does not offer it.
        EXPECT_EQ(r.MessageBoxes().back().Text.find("Save again"), std::string::npos)
            << r.MessageBoxes().back().Text;
    });
    // The refused save leaves no contraindication in the store.
    EXPECT_EQ(Node("ULVOPC", {"1", "0"}), "");
}

// The reasons could not be read when the mode was entered (the server
// gone): a reason typed is not refused for that. Save reads the reasons
// again, keeping the text typed; while it cannot, it says what it could not
// read and that the contraindication is not saved; once it can, the typed
// reason is found among them and filed.
TEST_F(SkinEntry, AReasonTypedWhileTheReasonsCannotBeReadIsFiledOnceTheyCan) {
    // The message lists each read that failed; the save message later adds a Not saved part to the
    // same text.
    const std::string notRead =
        "The server could not be reached. Not read:\r\n  the contraindication reasons\r\n";
    InImm([&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        Choose(w.cmdImmAddVac, "INFLUENZA");
        // The server goes away after the vaccine is chosen, so only the reading of the reasons,
        // done on entering the mode, fails.
        env->Server().goAway();
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead);
        r.Click(w.rbMechanism[3]);
        EXPECT_EQ(w.cbImmAddReason.ListCount(), 0);
        r.Retype(w.cbImmAddReason, "EGG ALLERGY");
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(notRead + "\r\nNot saved:\r\n  the contraindication\r\n\r\n"
                                 "Save again to save what is not saved.");
        r.Click(w.cmdImmAddSave);
        // The failed save keeps the typed text and leaves Save enabled, so the user can press it
        // again.
        EXPECT_EQ(w.cbImmAddReason.Text(), "EGG ALLERGY");
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());

        // Once the server is back, the same Save reads the reasons, matches the typed text and
        // files it.
        ASSERT_TRUE(env->Server().comeBack());
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Contraindication Updated Successfully");
    });
    EXPECT_EQ(Node("ULVOPC", {"1", "0"}), "1^1^2^" + TodayInternal());
}

// ---- cut connections ---------------------------------------------------------------

// Entries of a file whose zero node passes `matches`.
int EntriesWhere(varnix::Server &server, const std::string &global,
                 const std::function<bool(const std::vector<std::string> &)> &matches) {
    auto &g = server.globals();
    int n = 0;
    for (std::string e = g.order(global, {"0"}); !e.empty(); e = g.order(global, {e}))
        if (matches(Split(g.get(global, {e, "0"}), '^'))) ++n;
    return n;
}

// The Immunizations page of the chart's Educ tab is hidden for every user:
// no user opens the skin-test and immunization windows from the chart, nor
// sees what they file there.
const sweep_env::Look kNoLook{
    .none = "the Immunizations page of the chart's Educ tab is hidden for every user"};

// For each case the sweep cuts the connection at some point of the save. Each case reports how
// many positive PPD entries for patient 1 exist, and since the fixture has none, any count comes
// from the save itself.
TEST_F(SkinEntry, ACutConnectionNeverFilesASkinTestTwice) {
    Robot &r = Robot::Get();
    sweep_env::SaveSweep sweep({"the skin test"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        InSkin(false, [&](frmSkinAdd &w) {
            Choose(w.cmdSkinAddType, "PPD");
            r.Choose(w.cbSkinAddResults, "Positive");
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSkinAddSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    // The fixture's PPD tests have no positive result.
                    const int n = EntriesWhere(env->Server(), "KEMRAVSK", [](const std::vector<std::string> &p) {
                        return p.size() > 3 && p[0] == "1" && p[1] == "1" && p[3] == "P";
                    });
                    return std::map<std::string, int>{{"the skin test", n}};
                },
                kNoLook);
        });
    });
    // Fails when the sweep produced no cases at all.
    EXPECT_GT(sweep.Cases(), 0);
}

// A change sent again leaves the same values: the count is of the changes
// the server carried out, so that one filed again after it was found shows.
TEST_F(SkinEntry, ACutConnectionDuringAnEditTellsWhatTheEntryHolds) {
    Robot &r = Robot::Get();
    requests_env::RunCount filers(env->Server(), "WEX FILER");
    sweep_env::SaveSweep sweep({"the change of the skin test"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        // The filer count is restarted for each case, so earlier cases do not add to it.
        filers.Clear();
        InSkin(true, [&](frmSkinAdd &w) {
            LoadRow(w.lvSkinAddHistory, 1); // entry 2: no take, read on a date
            r.Choose(w.cbSkinAddResults, "Negative");
            r.Retype(w.txtSkinAddReading, "4");
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSkinAddSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    const std::vector<std::string> p = Split(Node("KEMRAVSK", {"2", "0"}), '^');
                    const bool changed = p.size() > 4 && p[3] == "N" && p[4] == "4";
                    return std::map<std::string, int>{
                        {"the change of the skin test", changed ? filers.Count("V SKIN TEST") : 0}};
                },
                kNoLook);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(SkinEntry, ACutConnectionNeverFilesAContraindicationTwice) {
    Robot &r = Robot::Get();
    // A contraindication is counted only when its node matches this exact line: patient entry,
    // vaccine entry, reason 2 and today.
    const std::string filed = "1^1^2^" + TodayInternal();
    sweep_env::SaveSweep sweep({"the contraindication"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        InImm([&](frmImmAdd &w) {
            Choose(w.cmdImmAddVac, "INFLUENZA");
            r.Click(w.rbMechanism[3]);
            r.Choose(w.cbImmAddReason, "EGG ALLERGY");
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdImmAddSave); }, [&] { return w.IsLoaded(); },
                [&] {
                    int n = 0;
                    auto &g = env->Server().globals();
                    for (std::string e = g.order("ULVOPC", {"0"}); !e.empty(); e = g.order("ULVOPC", {e}))
                        if (g.get("ULVOPC", {e, "0"}) == filed) ++n;
                    return std::map<std::string, int>{{"the contraindication", n}};
                },
                kNoLook);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(SkinEntry, AContraindicationThatMayHaveBeenSavedIsLookedForBeforeTheNextSave) {
    InImm([&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        Choose(w.cmdImmAddVac, "INFLUENZA");
        r.Click(w.rbMechanism[3]);
        r.Choose(w.cbImmAddReason, "EGG ALLERGY");
        // The filer's reply is lost and the server goes too, so the window cannot tell whether the
        // contraindication was filed.
        ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "WEX FILER", [&] { r.Click(w.cmdImmAddSave); }));
        const std::string said = sweep_env::LastMessage();
        EXPECT_NE(said.find("May have been saved:\r\n  the contraindication"), std::string::npos) << said;
        EXPECT_TRUE(w.cmdImmAddSave.Enabled());
        // While the server cannot be reached the next Save files nothing.
        r.Click(w.cmdImmAddSave);
        EXPECT_NE(sweep_env::LastMessage().find("May have been saved:\r\n  the contraindication"),
                  std::string::npos);
        // Once the server can be reached, Save connects again by itself.
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        // The number of message boxes so far, so that the check below shows the reconnecting save
        // raised none.
        const size_t seen = r.MessageBoxes().size();
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(r.MessageBoxes().size(), seen);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Contraindication Updated Successfully");
    });
    EXPECT_EQ(Node("ULVOPC", {"1", "0"}), "1^1^2^" + TodayInternal());
    // No second node exists, so the lost save was found and not filed again.
    EXPECT_EQ(Node("ULVOPC", {"2", "0"}), "");
}

// Without the file's last entry read first, a lost reply could not be
// looked for: nothing is sent, the window says so, and Save again files the
// contraindication once.
TEST_F(SkinEntry, NothingIsFiledWhenTheLastContraindicationCannotBeReadFirst) {
    InImm([&](frmImmAdd &w) {
        Robot &r = Robot::Get();
        Choose(w.cmdImmAddVac, "INFLUENZA");
        r.Click(w.rbMechanism[3]);
        r.Choose(w.cbImmAddReason, "EGG ALLERGY");
        // The filer count taken before the save, to show that the failed save sends no filing at
        // all.
        const int filers = env->Server().requestCount("WEX FILER");
        {
            // Inside this block the list read is refused and filer requests are dropped. The
            // refused read must stop the save before the filer is reached, as the unchanged count
            // below shows.
            requests_env::RefusedRequest refused(env->Server(), "WEX GENLIST");
            env->Server().dropRequestNamed("WEX FILER", true);
            r.ExpectMsgBox("A read of the server failed. Not read:\r\n  what the server holds "
                           "before the contraindication is filed\r\n\r\n"
                           "Not saved:\r\n  the contraindication\r\n");
            r.Click(w.cmdImmAddSave);
            EXPECT_EQ(refused.Count(), 1);
        }
        EXPECT_EQ(env->Server().requestCount("WEX FILER"), filers);
        // An empty name stops dropping requests, so the next Save can file.
        env->Server().dropRequestNamed("");
        r.Click(w.cmdImmAddSave);
        EXPECT_EQ(w.lblImmAddTip.Caption(), "Contraindication Updated Successfully");
    });
    // Filed once: node 1 holds the contraindication and node 2 is empty.
    EXPECT_EQ(Node("ULVOPC", {"1", "0"}), "1^1^2^" + TodayInternal());
    EXPECT_EQ(Node("ULVOPC", {"2", "0"}), "");
}

} // namespace clinical_skin_test_cases
