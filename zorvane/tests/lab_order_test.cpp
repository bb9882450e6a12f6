// The lab order window end to end: opened as the chart's "Order Labs" opens
// it, over a real connection with the stand-in and the lab order fixture
// (tests/laborder beside the demo's dictionaries). Tests move through the
// lists by double-click, Enter and drag and drop, choose other orders and
// the other entries in the real chooser, place orders the stand-in files,
// and print them to the page model and to a PDF file.
#include "opener_env.h"
#include "requests_env.h"
#include "sweep_env.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/lab/frmOrderTests.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_order_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// The separator placed after each piece of the replies this file builds for tap.Answer. The first
// piece is a count or -1, for example "-1" + RS + message + RS.
const std::string RS = "\x1e";

// Reads the whole file into one string.
std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// All seven order keys. The collection-type cases pass smaller sets.
const std::vector<std::string> kAllKeys = {"ZORLO",   "ZORLOSP", "ZORLOWC", "ZORLOLO",
                                           "ZORLOOO", "ZORLOPO", "ZORLOCM"};

// Builds a site with one division and one user. The user's keys are "ZORVANE" followed by each key
// after ";", so {"ZORLO"} gives keys="ZORVANE;ZORLO".
std::string Site(const std::vector<std::string> &keys) {
    std::string k = "ZORVANE";
    for (const std::string &key : keys)
        k += ";" + key;
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "provider-class=PHYSICIAN keys=\"" +
           k + "\"\n";
}

// Today as (year - 1700) * 10000 + month * 100 + day. For example, 20 March 2026 gives 326 * 10000
// + 300 + 20 = 3260320. This is the date piece expected in the order requests.
std::string TodayInternal() {
    int y = 0, m = 0, d = 0;
    zor::DateParts(rt::Date().Serial(), y, m, d);
    return std::to_string((y - 1700) * 10000 + m * 100 + d);
}

// The text of a pick-list row. A two-character number such as "9." is followed by 9 spaces, and
// any longer one such as "10." by 7, which gives "9.         TSH" and "10.       LIPID PANEL".
std::string Row(int k, const std::string &name) {
    const std::string n = std::to_string(k) + ".";
    return n + std::string(n.size() == 2 ? 9 : 7, ' ') + name;
}

std::vector<std::string> Texts(zor::ListView &lv) {
    std::vector<std::string> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i)
        out.push_back(lv.ListItems()(i).Text());
    return out;
}

// The row numbers a list shows, in order.
std::vector<int> Numbers(zor::ListView &lv) {
    std::vector<int> out;
    for (const std::string &t : Texts(lv))
        out.push_back(std::stoi(t.substr(0, t.find('.'))));
    return out;
}

// Returns the 1-based index of the first row whose text matches exactly, or 0 when no row does.
// Callers use 0 as "not offered".
int RowOf(zor::ListView &lv, const std::string &text) {
    for (int i = 1; i <= lv.ListItems().Count(); ++i)
        if (lv.ListItems()(i).Text() == text) return i;
    return 0;
}

// Leaves the fixture's file of priorities out of a dictionary text.
std::string WithoutFile(const std::string &dd, const std::string &fileLine) {
    const size_t at = dd.find(fileLine);
    if (at == std::string::npos) return dd;
    const size_t end = dd.find("\n\n", at);
    return dd.substr(0, at) + (end == std::string::npos ? "" : dd.substr(end + 2));
}

// Answers the next chooser: searches for `search` and takes the row whose
// first column is exactly `row` (a search with one match chooses by itself).
void PickIn(const std::string &search, const std::string &row) {
    Robot &r = Robot::Get();
    r.OnModal("frmChoose", [=, &r](zor::Form &f) {
        auto &lv = r.Get<zor::ListView>(f, "lvItems");
        // A row already listed is chosen without searching. Each step after that checks IsLoaded,
        // because the chooser may close itself when a search finds a single match.
        if (RowOf(lv, row) == 0) {
            r.Retype(f, "txtEntry", search);
            if (!f.IsLoaded()) return;
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return;
        }
        const int at = RowOf(lv, row);
        ASSERT_GT(at, 0) << row << " is not offered";
        r.ChooseRow(lv, at);
        r.Click(f, "cmdOK");
    });
}

class LabOrder : public ::testing::Test {
protected:
    // Every LabOrder test starts with all the keys. Some tests call Start again to change the keys
    // or the dictionary.
    void SetUp() override { Start(kAllKeys); }

    // Can run more than once in a test. env is reset first, so the old environment is gone before
    // the new one is built.
    void Start(const std::vector<std::string> &keys, bool withPriorities = true) {
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "tests/laborder";
        // The dictionary is the demo's files joined together. With withPriorities false, the
        // URGENCY file is cut out of each file that contains it.
        for (const char *dd :
             {"site.dd", "patients.dd", "chart.dd", "choosers.dd", "lists.dd", "laborders.dd"}) {
            std::string text = ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + dd);
            if (!withPriorities) text = WithoutFile(text, "file 9001006 \"URGENCY\"");
            o.dictionaryText += text + "\n";
        }
        o.siteText = Site(keys);
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
        // Clears any reply an earlier case set, so each procedure answers for itself again.
        for (const char *name :
             {"ZOR GETPICKLIST", "ZOR ORDERSCREEN", "ZOR ORDER LABS", "ZOR PRINT LAB ORDER"}) {
            tap.Answer(name, std::nullopt);
        }
        // Only the order filing is wrapped with transaction set. The other three use default
        // options.
        varnix::ProcedureOptions write;
        write.transaction = true;
        // The stand-in's own procedures stay behind the tap (its keys too).
        Wrap("ZOR GETPICKLIST", {});
        Wrap("ZOR ORDERSCREEN", {});
        Wrap("ZOR ORDER LABS", write);
        Wrap("ZOR PRINT LAB ORDER", {});
        // These globals outlive a test, so each one is set or cleared before the window reads it.
        gsPatientIEN = "1";
        gsPatientName = "ORDER,OLIVE";
        gsUserName = "CLINICIAN,CASEY";
        gsPickListIEN.clear();
        gsPickListName.clear();
        gsPriority.clear();
        gsPriorityIEN.clear();
        gsChosenProvider.clear();
        gsChosenProviderIEN.clear();
        gsChosenLocation.clear();
        gsChosenLocationIEN.clear();
        gnLabCollectTypes = 0;
        // The chart openers are emptied before ConnectOrderTests, so that OrderTests is the only
        // opener set; InWindow asserts it is set.
        ChartOpeners() = {};
        ConnectOrderTests();
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
    }
    // Puts the tap in front of the server's own procedure. A missing procedure fails the setup.
    void Wrap(const std::string &name, const varnix::ProcedureOptions &options) {
        varnix::Procedure real = env->Server().procedure(name);
        ASSERT_TRUE(real) << name;
        tap.Tap(env->Server(), name, real, options);
    }
    // Forms are discarded before env is reset. The globals go after env.
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        zor::DiscardDefaultForm<frmOrderTests>();
        printer::Printer().KillDoc();
        printer::SetRenderHook(nullptr);
        printer::Printer().SetSettings({});
        env.reset();
        ChartOpeners() = {};
        ClearCurrentPatient();
        gnLabCollectTypes = 0;
        rt::ResetClock();
    }

    // Opens the window through the chart's opener and runs `inside` while it
    // is shown; closes it after.
    void InWindow(const std::function<void(frmOrderTests &)> &inside) {
        Robot &r = Robot::Get();
        bool shown = false;
        r.OnModal("frmOrderTests", [&](zor::Form &f) {
            shown = true;
            auto &w = dynamic_cast<frmOrderTests &>(f);
            inside(w);
            if (w.IsLoaded()) r.Click(w, "cmdExit");
        });
        ASSERT_TRUE(ChartOpeners().OrderTests);
        ChartOpeners().OrderTests();
        EXPECT_TRUE(shown);
    }

    void Pick(const std::string &search, const std::string &row) { PickIn(search, row); }
    // Queues an Exit for the next chooser to open.
    void CancelChooser() {
        Robot &r = Robot::Get();
        r.OnModal("frmChoose", [&r](zor::Form &f) { r.Click(f, "cmdExit"); });
    }
    // Moves pick-list row `k` (by its number) to the chosen list by a
    // double-click.
    void Choose(frmOrderTests &w, int k) {
        Robot &r = Robot::Get();
        const int at = RowOf(w.lvTests, Row(k, TestName(w, k)));
        ASSERT_GT(at, 0) << "test " << k;
        w.lvTests.ListItems()(at).EnsureVisible(); // scrolled to, as the user does
        r.ChooseRow(w.lvTests, at);
        r.DblClick(w.lvTests);
    }
    // Returns the name after the number and its padding, or "?" when no row has number k. RowOf
    // then finds nothing and Choose fails its assert.
    std::string TestName(frmOrderTests &w, int k) {
        for (const std::string &t : Texts(w.lvTests))
            if (std::stoi(t.substr(0, t.find('.'))) == k)
                return t.substr(t.find_first_not_of(' ', t.find('.') + 1));
        return "?";
    }
    // The Pick handler is queued before the click that opens the chooser. The window is found
    // through the robot, so no window argument is needed.
    void AddOther(const std::string &search, const std::string &name) {
        Pick(search, name);
        Robot::Get().Click(dynamic_cast<frmOrderTests &>(Robot::Get().FindForm("frmOrderTests")),
                           "cmdOtherOrders");
    }
    // Fills what Save needs besides the tests.
    void ReadyToSave(frmOrderTests &w, const std::string &sign = "FEVER") {
        Robot &r = Robot::Get();
        Pick("CLIN", "CLINICIAN,CASEY");
        r.Click(w, "cmdOrderingProvider");
        Pick("GEN", "GENERAL MEDICINE");
        r.Click(w, "cmdLocation");
        r.Retype(w, "txtComments", sign);
    }

    // Held by pointer so that Start can rebuild it.
    std::unique_ptr<testenv::TestEnv> env;
    // Records the requests sent to each wrapped procedure and serves any reply set with Answer.
    testenv::ProcedureTap tap;
};

// ---- opening ------------------------------------------------------------------

TEST_F(LabOrder, OpensWithTheUsersPickListNumberedByItsTests) {
    InWindow([&](frmOrderTests &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Order Lab Tests");
        EXPECT_EQ(w.lblPickList.Caption(), "SHORT LIST");
        EXPECT_EQ(gsPickListIEN, "1");
        EXPECT_EQ(w.lblPriority.Caption(), "ROUTINE");
        EXPECT_EQ(gsPriorityIEN, "3");
        EXPECT_EQ(w.lblName.Caption(), "ORDER,OLIVE");
        // rfind at position 0 tests that the caption starts with this text.
        EXPECT_EQ(w.panStatus.Caption().rfind("CLINICIAN,CASEY in ", 0), 0u);
        EXPECT_TRUE(w.rbType[0].Value());
        EXPECT_EQ(w.nCollectionType, 0);
        EXPECT_FALSE(w.cmdPrint.Visible());
        EXPECT_DOUBLE_EQ(w.DTPickerCollDt.Value(), rt::Date().Serial());
        // The header and the note take no number: twelve tests, 1 to 12.
        const std::vector<std::string> names = {
            "CBC", "GLUCOSE", "SODIUM", "POTASSIUM",   "NA.K RATIO", "CREATININE",
            "ALT", "AST",     "TSH",    "LIPID PANEL", "URINALYSIS", "PSA"};
        std::vector<std::string> expected;
        for (size_t i = 0; i < names.size(); ++i)
            expected.push_back(Row(int(i) + 1, names[i]));
        EXPECT_EQ(Texts(w.lvTests), expected);
        EXPECT_EQ(w.lvTests.ListItems()(9).Text(), "9.         TSH");
        EXPECT_EQ(w.lvTests.ListItems()(10).Text(), "10.       LIPID PANEL");
        EXPECT_EQ(w.lvTests.ListItems()(10).SubItem(1), "SERUM");
        EXPECT_EQ(w.lvTests.ListItems()(10).SubItem(2), "FASTING 12 HOURS");
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
        // Column widths are checked in widths of "X": 30 each, and 10 for the IEN column of the
        // other orders.
        const int x = w.TextWidth("X");
        const std::vector<std::pair<std::string, int>> columns = {
            {"Order", 30}, {"Required Specimen", 30}, {"Required Order Comment", 30}};
        for (zor::ListView *lv : {&w.lvTests, &w.lvChosenTests}) {
            ASSERT_EQ(lv->ColumnHeaders().Count(), 3);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(lv->ColumnHeaders()(i).Text(), columns[size_t(i - 1)].first);
                EXPECT_EQ(lv->ColumnHeaders()(i).Width(), columns[size_t(i - 1)].second * x);
            }
        }
        EXPECT_EQ(w.lvOtherOrders.ColumnHeaders()(2).Text(), "IEN");
        EXPECT_EQ(w.lvOtherOrders.ColumnHeaders()(2).Width(), 10 * x);
        EXPECT_EQ(zor::robot::ControlsNotWhole(w), std::vector<std::string>{});
    });
    // A request is recorded as the procedure name followed by its parameters after "^". The screen
    // is asked for pick list 1.
    EXPECT_EQ(tap.Requests("ZOR GETPICKLIST"), std::vector<std::string>{"ZOR GETPICKLIST"});
    EXPECT_EQ(tap.Requests("ZOR ORDERSCREEN"), std::vector<std::string>{"ZOR ORDERSCREEN^1"});
}

TEST_F(LabOrder, LoadFailuresLeaveTheListsEmptyAndTheBannerFilled) {
    struct Case {
        const char *what;
        std::optional<std::string> pickList, screen;
        const char *message; // "" none
        int rows;
        bool screenAsked;
    };
    // The first piece of each reply decides the case: -1 carries a message, an empty reply stops
    // with no message, and nullopt lets the procedure answer for itself.
    const Case cases[] = {
        {"no pick list", "-1" + RS + "No lab pick list is set up for you." + RS, std::nullopt,
         "No lab pick list is set up for you.", 0, false},
        {"an empty pick-list reply", std::string(), std::nullopt, "", 0, false},
        {"a screen with count 0", "2" + RS + "2" + RS + "EMPTY LIST" + RS, std::nullopt,
         "No Data Received!  Data: 0", 0, true},
        {"a screen refused", std::nullopt, "-1" + RS + "Pick list 1 is gone." + RS,
         "Pick list 1 is gone.", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment for each case, so the tap's replies and requests start empty.
        Start(kAllKeys);
        tap.Answer("ZOR GETPICKLIST", c.pickList);
        tap.Answer("ZOR ORDERSCREEN", c.screen);
        // An empty message means no message box is expected.
        if (*c.message) Robot::Get().ExpectMsgBox(c.message);
        InWindow([&](frmOrderTests &w) {
            EXPECT_EQ(w.lvTests.ListItems().Count(), c.rows);
            EXPECT_EQ(w.lblName.Caption(), "ORDER,OLIVE");
            EXPECT_FALSE(w.panStatus.Caption().empty());
            EXPECT_EQ(w.lblPriority.Caption(), "ROUTINE");
        });
        // The screen is asked only when the pick-list reply named a list.
        EXPECT_EQ(!tap.Requests("ZOR ORDERSCREEN").empty(), c.screenAsked);
        Robot::Get().CheckAllUsed();
    }
}

// The opening through an outage: the connection cut at each of its reads,
// the server back at once or gone until the window told. The priority, the
// pick list and its tests show the server's data or the message names
// them; once the server is back, opening again reads them all.
TEST_F(LabOrder, OpeningReadsThroughAnOutage) {
    // The window is opened through this opener form, which the sweep's action opens again in each
    // case.
    opener_env::frmOpener opener(ChartOpeners().OrderTests);
    opener.Show();
    std::string priority, pickList;
    std::vector<std::string> tests;
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        s.AtAction(
            [&] {
                // Cleared before each opening, so a case that does not show the window leaves
                // empty values behind.
                priority.clear();
                pickList.clear();
                tests.clear();
                opener_env::Open(opener, "frmOrderTests", [&](zor::Form &f) {
                    auto &w = dynamic_cast<frmOrderTests &>(f);
                    priority = w.lblPriority.Caption();
                    pickList = w.lblPickList.Caption();
                    tests = Texts(w.lvTests);
                });
            },
            {{"the default priority", [&] { return priority == "ROUTINE"; }},
             {"your pick list", [&] { return pickList == "SHORT LIST"; }},
             {"the tests of", [&] { return tests.size() == 12; }}});
    });
    // A sweep with no cases would prove nothing.
    EXPECT_GT(sweep.Cases(), 0);
    opener.Unload();
}

// Opened while the server cannot be reached, the window has no tests to
// choose: Save says that the order is not saved and why, and reads the
// pick list again once the server is back, so that the tests can be chosen.
TEST_F(LabOrder, ASaveWithThePickListUnreadSaysTheOrderIsNotSaved) {
    Robot &r = Robot::Get();
    varnix::Server &server = env->Server();
    // Every message box takes its default answer, so that a message does not stop the test.
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    // A short wait while the server is gone, so that reconnecting gives up quickly. It is set back
    // to 30000 once the server returns.
    testenv::SetCallbackWait(300);
    server.goAway();
    InWindow([&](frmOrderTests &w) {
        EXPECT_EQ(w.lvTests.ListItems().Count(), 0);
        // The count of boxes seen so far, so the one Save shows can be found.
        const size_t seen = r.MessageBoxes().size();
        r.Click(w, "cmdPlaceOrder");
        ASSERT_GT(r.MessageBoxes().size(), seen);
        const std::string said = r.MessageBoxes().back().Text;
        EXPECT_NE(said.find("Not read:\r\n  the tests of your pick list"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Not saved:\r\n  the lab order"), std::string::npos) << said;

        ASSERT_TRUE(server.comeBack());
        testenv::SetCallbackWait(30000);
        // Save first reads the pick list again, which now has tests. With none chosen yet, it then
        // refuses with this message.
        r.ExpectMsgBox("No Test Orders Selected!");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(w.lvTests.ListItems().Count(), 12) << "the pick list was not read again";
        ReadyToSave(w);
        Choose(w, 1);
        r.Click(w, "cmdPlaceOrder");
        // The first order filed gets number 1001.
        EXPECT_EQ(w.sOrderNumber, "1001");
    });
    r.OnAnyMsgBox(nullptr);
    // The Save during the outage sent no order, so only one filing request was made.
    EXPECT_EQ(tap.Requests("ZOR ORDER LABS").size(), 1u);
}

TEST_F(LabOrder, WithoutPriorityFileTheWindowStillOpens) {
    // Starts again without the priority file: its message shows, the priority stays empty, and the
    // tests still load.
    Start(kAllKeys, false);
    Robot::Get().ExpectMsgBox("Unable To Open Ordering Priority Codes File!");
    InWindow([&](frmOrderTests &w) {
        EXPECT_EQ(w.lblPriority.Caption(), "");
        EXPECT_EQ(w.lvTests.ListItems().Count(), 12);
    });
}

// ---- moving tests -------------------------------------------------------------

TEST_F(LabOrder, TestsMoveBothWaysInNumberOrderByEveryGesture) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // 3 by double-click, 1 by Enter, 2 by drag and drop.
        Choose(w, 3);
        w.lvTests.ListItems()(1).EnsureVisible();
        r.ChooseRow(w.lvTests, 1);
        r.PressKey(w.lvTests, zor::vbKeyReturn);
        // DragRow returns true when a drag took place. The dragged row is found by its text,
        // because the rows have moved.
        EXPECT_TRUE(r.DragRow(w.lvTests, RowOf(w.lvTests, Row(2, "GLUCOSE")), w.lvChosenTests));
        EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(Numbers(w.lvTests), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // Row 2 of the chosen list is GLUCOSE, and its required comment travels with it.
        EXPECT_EQ(w.lvChosenTests.ListItems()(2).SubItem(2), "FASTING");

        // 2 back by double-click: between 1 and 3 of the pick list once 1 is
        // back by a drop.
        EXPECT_TRUE(r.DragRow(w.lvChosenTests, 1, w.lvTests));
        r.ChooseRow(w.lvChosenTests, 1);
        r.DblClick(w.lvChosenTests);
        EXPECT_EQ(Numbers(w.lvTests), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{3}));

        // A drop on the list the drag came from, or on the order date,
        // moves nothing.
        EXPECT_TRUE(r.DragRow(w.lvChosenTests, 1, w.lvChosenTests));
        EXPECT_TRUE(r.DragRow(w.lvTests, 1, w.lvTests));
        EXPECT_TRUE(r.DragRow(w.lvChosenTests, 1, w.Frame6));
        EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{3}));
        EXPECT_EQ(w.lvTests.ListItems().Count(), 11);
        // After these drops, no drag is left armed.
        EXPECT_EQ(zor::DraggedControl(), nullptr);

        // A press on empty space arms no drag.
        EXPECT_FALSE(
            r.DragTo(w.lvTests, 30, float(w.lvTests.Height() - 30), w.lvChosenTests, 30, 30));
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 1);
        // A double-click on empty space, no row pressed, moves nothing.
        r.DblClickAt(w.lvTests, 30, float(w.lvTests.Height() - 30));
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 1);
        EXPECT_FALSE(w.lvTests.DragIcon().isNull());
    });
}

// ---- other orders and duplicates -------------------------------------------------

TEST_F(LabOrder, DuplicatesAreRefusedBothWaysWhateverTheCase) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // An other order that stands in the pick list is taken; the pick-list
        // test then is not.
        AddOther("CBC", "CBC");
        // The other order keeps its IEN in the second column.
        EXPECT_EQ(Texts(w.lvOtherOrders), std::vector<std::string>{"CBC"});
        EXPECT_EQ(w.lvOtherOrders.ListItems()(1).SubItem(1), "1");
        // The refusal of a pick-list test begins with spaces. The refusal of an other order,
        // below, does not.
        r.ExpectMsgBox("         CBC Is A Duplicate Order!");
        Choose(w, 1);
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
        // The refused test stays at row 1 of the pick list.
        EXPECT_EQ(RowOf(w.lvTests, Row(1, "CBC")), 1);
        // The same other order again.
        r.ExpectMsgBox("CBC Is A Duplicate Order!");
        AddOther("CBC", "CBC");
        EXPECT_EQ(w.lvOtherOrders.ListItems().Count(), 1);

        // Letters' case: "Alt" after the chosen ALT, and ALT after "Alt".
        Choose(w, 7);
        r.ExpectMsgBox("Alt Is A Duplicate Order!");
        AddOther("A", "Alt");
        EXPECT_EQ(Texts(w.lvOtherOrders), std::vector<std::string>{"CBC"});
        // ALT is moved back, which lets "Alt" be taken and then refuses ALT from the pick list.
        r.ChooseRow(w.lvChosenTests, 1);
        r.DblClick(w.lvChosenTests);
        AddOther("A", "Alt");
        r.ExpectMsgBox("         ALT Is A Duplicate Order!");
        Choose(w, 7);
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);

        // A name with a "." is compared by its part before the ".".
        AddOther("NA", "NA");
        r.ExpectMsgBox("         NA Is A Duplicate Order!");
        Choose(w, 5);
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);

        // Removing an other order, then cancelling the chooser: nothing comes
        // back.
        EXPECT_EQ(Texts(w.lvOtherOrders), (std::vector<std::string>{"CBC", "Alt", "NA"}));
        // Presses row 3 by its position, then double-clicks to remove it.
        r.ClickAt(w.lvOtherOrders, 30, float(w.lvOtherOrders.RowTop(3) + 30));
        r.DblClick(w.lvOtherOrders);
        EXPECT_EQ(Texts(w.lvOtherOrders), (std::vector<std::string>{"CBC", "Alt"}));
        CancelChooser();
        r.Click(w, "cmdOtherOrders");
        EXPECT_EQ(Texts(w.lvOtherOrders), (std::vector<std::string>{"CBC", "Alt"}));
        // A double-click on empty space removes nothing.
        r.DblClickAt(w.lvOtherOrders, 30, float(w.lvOtherOrders.Height() - 30));
        EXPECT_EQ(w.lvOtherOrders.ListItems().Count(), 2);
    });
}

// ---- the other entries --------------------------------------------------------

TEST_F(LabOrder, PickListChooserFetchesTheScreenAgainAndEmptiesTheChosenList) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // One pick-list test and one other order, to show that a new pick list empties only the
        // chosen tests.
        Choose(w, 2);
        AddOther("THROAT", "THROAT CULTURE");
        // SECOND LIST is pick list 3, as the screen requests at the end show.
        Pick("SEC", "SECOND LIST");
        r.Click(w, "cmdPickList");
        EXPECT_EQ(w.lblPickList.Caption(), "SECOND LIST");
        EXPECT_EQ(Texts(w.lvTests),
                  (std::vector<std::string>{Row(1, "CBC"), Row(2, "URINALYSIS"), Row(3, "TSH")}));
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
        EXPECT_EQ(Texts(w.lvOtherOrders), std::vector<std::string>{"THROAT CULTURE"});

        // Cancel fetches the current pick list again.
        Choose(w, 3);
        CancelChooser();
        r.Click(w, "cmdPickList");
        EXPECT_EQ(w.lvTests.ListItems().Count(), 3);
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
    });
    // Three screen requests: the opening, the new list, and the fetch after the cancel.
    EXPECT_EQ(
        tap.Requests("ZOR ORDERSCREEN"),
        (std::vector<std::string>{"ZOR ORDERSCREEN^1", "ZOR ORDERSCREEN^3", "ZOR ORDERSCREEN^3"}));
}

TEST_F(LabOrder, ChoosersFillTheLabelsAndTheLocationStaysTheWindows) {
    // Globals set before opening, to show that the window's location does not write them back.
    gsChosenLocation = "NORTHSIDE CLINIC";
    gsChosenLocationIEN = "1";
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        Pick("PED", "PEDIATRICS");
        r.Click(w, "cmdLocation");
        EXPECT_EQ(w.lblLocation.Caption(), "PEDIATRICS");
        EXPECT_EQ(gsChosenLocation, "NORTHSIDE CLINIC");
        EXPECT_EQ(gsChosenLocationIEN, "1");
        // Cancel keeps what the label showed.
        CancelChooser();
        r.Click(w, "cmdLocation");
        EXPECT_EQ(w.lblLocation.Caption(), "PEDIATRICS");
        Pick("STAT", "STAT");
        // Choosing STAT sets gsPriorityIEN to 4. The provider chooser likewise sets
        // gsChosenProviderIEN.
        r.Click(w, "cmdPriority");
        EXPECT_EQ(w.lblPriority.Caption(), "STAT");
        EXPECT_EQ(gsPriorityIEN, "4");
        Pick("ALD", "ALDRIDGE,MARISA");
        r.Click(w, "cmdOrderingProvider");
        EXPECT_EQ(w.lblOrderingProvider.Caption(), "ALDRIDGE,MARISA");
        EXPECT_EQ(gsChosenProviderIEN, "20");
    });
}

TEST_F(LabOrder, CollectionTypesFollowTheSiteAndTheKeys) {
    struct Case {
        std::vector<std::string> keys;
        int16_t siteTypes;
        bool send, ward;
    };
    // Without ZORLOSP and ZORLOWC and with site value 0, both types are disabled. The same keys
    // with site value 3 enable both. rbType[1] and rbType[3] are disabled in every case here.
    const Case cases[] = {
        {kAllKeys, 0, true, true},
        {{"ZORLO", "ZORLOLO", "ZORLOOO", "ZORLOPO", "ZORLOCM"}, 0, false, false},
        {{"ZORLO", "ZORLOLO", "ZORLOOO", "ZORLOPO", "ZORLOCM"}, 3, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.siteTypes);
        Start(c.keys);
        // Set after Start, because Start resets it to 0.
        gnLabCollectTypes = c.siteTypes;
        InWindow([&](frmOrderTests &w) {
            EXPECT_EQ(w.rbType[0].Enabled(), c.send);
            EXPECT_FALSE(w.rbType[1].Enabled());
            EXPECT_EQ(w.rbType[2].Enabled(), c.ward);
            EXPECT_FALSE(w.rbType[3].Enabled());
            EXPECT_TRUE(w.rbType[0].Value());
            if (c.ward) {
                // Ward collection is type 2.
                Robot::Get().Click(w.rbType[2]);
                EXPECT_EQ(w.nCollectionType, 2);
            }
        });
    }
}

TEST_F(LabOrder, SignOrSymptomRefusesSeparatorsTypedAndPasted) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // "?", ";" and "^" are dropped whether typed or pasted, and the field takes at most 80
        // characters.
        r.Retype(w, "txtComments", "a?b;c^d");
        EXPECT_EQ(w.txtComments.Text(), "abcd");
        r.Retype(w, "txtComments", "");
        testenv::Paste(w.txtComments, "COUGH^FEVER;?");
        EXPECT_EQ(w.txtComments.Text(), "COUGHFEVER");
        EXPECT_EQ(w.txtComments.MaxLength(), 80);
    });
}

// ---- placing the order --------------------------------------------------------

TEST_F(LabOrder, TheOrderRequestCarriesEveryPieceAndResetsTheLists) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // Chosen out of order. The request below lists the tests sorted, as "1,4,10".
        for (int k : {10, 1, 4})
            Choose(w, k);
        AddOther("THROAT", "THROAT CULTURE");
        ReadyToSave(w);
        // Ward collection goes out as "WC" in the request. The second order, left at rbType[0],
        // goes out as "SP".
        r.Click(w.rbType[2]);
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(w.panOrder.Caption(), "Lab Order 1001 Placed For ORDER,OLIVE");
        EXPECT_EQ(w.sOrderNumber, "1001");
        EXPECT_TRUE(w.cmdPrint.Visible());
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
        EXPECT_EQ(w.lvOtherOrders.ListItems().Count(), 0);
        // The nine tests not ordered stay in the pick list. The ordered ones do not return to it.
        EXPECT_EQ(w.lvTests.ListItems().Count(), 9);
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.lvTests);
        // The location stays after a save. Clear, below, empties the priority and resets the
        // collection type.
        EXPECT_EQ(w.lblLocation.Caption(), "GENERAL MEDICINE");

        // Other orders only; after Clear the priority goes out empty.
        r.Click(w, "cmdClearCancel");
        EXPECT_FALSE(w.cmdPrint.Visible());
        EXPECT_EQ(w.panOrder.Caption(), "");
        EXPECT_EQ(w.lblPriority.Caption(), "");
        EXPECT_TRUE(w.rbType[0].Value());
        AddOther("CBC", "CBC");
        Pick("GEN", "GENERAL MEDICINE");
        r.Click(w, "cmdLocation");
        // Blanks only pass and go as they are.
        r.Retype(w, "txtComments", "   ");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(w.sOrderNumber, "1002");
    });
    const std::string today = TodayInternal();
    EXPECT_EQ(tap.Requests("ZOR ORDER LABS"),
              (std::vector<std::string>{
                  "ZOR ORDER LABS^1;1,4,10;WC;ROUTINE;GENERAL MEDICINE;" + today + ";FEVER;15;2;1",
                  "ZOR ORDER LABS^1;;SP;;GENERAL MEDICINE;" + today + ";   ;1;2;1"}));
}

// Once an order is placed Print is shown, and it is the window's default
// button; Enter in the pick list still moves the highlighted test there,
// and presses Print only from outside the list.
TEST_F(LabOrder, EnterInThePickListMovesTheTestAfterAnOrder) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        Choose(w, 1);
        ReadyToSave(w);
        r.Click(w, "cmdPlaceOrder");
        ASSERT_TRUE(w.cmdPrint.Visible());
        ASSERT_EQ(zor::Screen::ActiveControl(), &w.lvTests);
        // The first row is test 2 now: Down and Enter move test 3.
        r.ChooseRow(w.lvTests, 1);
        r.PressKey(w.lvTests, zor::vbKeyDown);
        r.PressKey(w.lvTests, zor::vbKeyReturn);
        EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{3}));
        EXPECT_EQ(r.PrintDialogsShown(), 0);
        // From the sign or symptom, Enter presses Print.
        r.AnswerPrintDialog(false);
        r.PressKey(w.txtComments, zor::vbKeyReturn);
        EXPECT_EQ(r.PrintDialogsShown(), 1);
        EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{3}));
    });
    EXPECT_TRUE(tap.Requests("ZOR PRINT LAB ORDER").empty());
}

TEST_F(LabOrder, SaveChecksInOrderAndSendsNothingUntilAllIsThere) {
    // A provider set in the globals before opening is not enough: Save still asks for the
    // provider.
    gsChosenProvider = "EARLIER,EMMA";
    gsChosenProviderIEN = "20";
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // Each check stops Save with its message and puts the focus on the field that is missing,
        // in the order tests, provider, location, sign or symptom.
        r.ExpectMsgBox("No Test Orders Selected!");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.lvTests);
        Choose(w, 1);
        // A provider chosen in another window does not pass unseen.
        r.ExpectMsgBox("No value entered for required field  Ordering Provider !");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.cmdOrderingProvider);
        Pick("CLIN", "CLINICIAN,CASEY");
        r.Click(w, "cmdOrderingProvider");
        r.ExpectMsgBox("No value entered for required field Location!");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.cmdLocation);
        Pick("GEN", "GENERAL MEDICINE");
        r.Click(w, "cmdLocation");
        r.ExpectMsgBox("No value entered for required field Sign/Symptom!");
        r.Click(w, "cmdPlaceOrder");
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.txtComments);
    });
    EXPECT_TRUE(tap.Requests("ZOR ORDER LABS").empty());
}

TEST_F(LabOrder, FailedRepliesChangeNothing) {
    struct Case {
        std::optional<std::string> reply;
        std::string message;
    };
    const Case cases[] = {
        {"-1" + RS + "The location \"X\" is not known." + RS, "The location \"X\" is not known."},
        {"0" + RS, "No Data Returned! :0"},
        {std::string(), "No Data Returned! :"},
        // The stand-in's own refusal: the provider is no provider.
        {std::nullopt, "Provider 30 is not a provider here."},
    };
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        Choose(w, 2);
        ReadyToSave(w);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.message);
            tap.Answer("ZOR ORDER LABS", c.reply);
            // With no reply set, the procedure answers for itself and refuses provider 30.
            if (!c.reply) gsChosenProviderIEN = "30";
            r.ExpectMsgBox(c.message);
            r.Click(w, "cmdPlaceOrder");
            // After each failure the chosen test stays, and no order number, caption or Print
            // button appears.
            EXPECT_EQ(Numbers(w.lvChosenTests), std::vector<int>{2});
            EXPECT_FALSE(w.cmdPrint.Visible());
            EXPECT_EQ(w.panOrder.Caption(), "");
            EXPECT_EQ(w.sOrderNumber, "");
        }
    });
    // One filing request per case, four in all.
    EXPECT_EQ(tap.Requests("ZOR ORDER LABS").size(), 4u);
}

// ---- the printed order --------------------------------------------------------

class LabOrderPrint : public LabOrder {
protected:
    // Places an order of test 1 and runs `then` in the window.
    void Placed(const std::function<void(frmOrderTests &)> &then) {
        // Each print test starts from order 1001 for test 1, already placed.
        InWindow([&](frmOrderTests &w) {
            Choose(w, 1);
            ReadyToSave(w);
            Robot::Get().Click(w, "cmdPlaceOrder");
            ASSERT_EQ(w.sOrderNumber, "1001");
            then(w);
        });
    }
};

TEST_F(LabOrderPrint, PrintsTheServersLinesFromLineTen) {
    Placed([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        r.AnswerPrintDialog(true);
        r.Click(w, "cmdPrint");
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages.size(), 1u);
        const printer::Page &page = doc->pages[0];
        ASSERT_GE(page.texts.size(), 2u);
        // The page begins with a " " run. The heading follows at ten text lines down, at x 1, in
        // 10 point Courier New.
        EXPECT_EQ(page.texts[0].text, " ");
        const printer::TextRun &first = page.texts[1];
        EXPECT_EQ(first.text, "LABORATORY ORDER 1001");
        EXPECT_EQ(first.font.name, "Courier New");
        EXPECT_EQ(first.font.size, 10);
        EXPECT_EQ(first.x, 1);
        auto &p = printer::Printer();
        EXPECT_DOUBLE_EQ(first.y, 10 * p.TextHeight("X"));
        const std::string text = page.Text();
        for (const char *part : {"PATIENT: ORDER,OLIVE", "CBC", "BLOOD", "COLLECTION: SEND PATIENT",
                                 "PRIORITY: ROUTINE", "LOCATION: GENERAL MEDICINE",
                                 "ORDERING PROVIDER: CLINICIAN,CASEY", "SIGN/SYMPTOM: FEVER"})
            EXPECT_NE(text.find(part), std::string::npos) << part;
        // After printing, the focus goes to cmdClearCancel.
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.cmdClearCancel);

        // Cancel prints nothing and says nothing.
        printer::ClearFinishedDocuments();
        r.AnswerPrintDialog(false);
        r.Click(w, "cmdPrint");
        EXPECT_TRUE(printer::FinishedDocuments().empty());
        EXPECT_EQ(zor::Screen::ActiveControl(), &w.cmdClearCancel);
    });
    EXPECT_EQ(tap.Requests("ZOR PRINT LAB ORDER"),
              std::vector<std::string>{"ZOR PRINT LAB ORDER^1001"});
}

TEST_F(LabOrderPrint, LongOrdersBreakWithContinued) {
    Placed([&](frmOrderTests &w) {
        // The reply's first piece is "121", followed by 120 lines, which run over more than one
        // page.
        std::string reply = "121";
        for (int i = 1; i <= 120; ++i)
            reply += RS + "LINE " + std::to_string(i);
        tap.Answer("ZOR PRINT LAB ORDER", reply + RS);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(w, "cmdPrint");
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc);
        auto &p = printer::Printer();
        const double h = p.TextHeight("X");
        const double limit = doc->scaleHeight / h - 3;
        ASSERT_NE(limit, std::floor(limit)) << "the page limit has a fraction";
        const int last = int(std::floor(limit)); // lines 10 to last fill a page
        const int perPage = last - 9;
        ASSERT_GE(doc->pages.size(), 2u);
        const printer::Page &one = doc->pages[0];
        const auto lastRun = one.Find("LINE " + std::to_string(perPage));
        ASSERT_EQ(lastRun.size(), 1u);
        EXPECT_DOUBLE_EQ(lastRun[0]->y, last * h);
        const auto continued = one.Find("Continued");
        ASSERT_EQ(continued.size(), 1u);
        // "Continued" sits two lines below the last line, centred within 1 unit and at a whole x.
        EXPECT_DOUBLE_EQ(continued[0]->y, (last + 2) * h);
        EXPECT_NEAR(continued[0]->x, (doc->scaleWidth - continued[0]->width) / 2, 1);
        EXPECT_EQ(continued[0]->x, std::round(continued[0]->x));
        const auto next = doc->pages[1].Find("LINE " + std::to_string(perPage + 1));
        ASSERT_EQ(next.size(), 1u);
        EXPECT_DOUBLE_EQ(next[0]->y, 10 * h);
        EXPECT_EQ(doc->pages.back().Find("LINE 120").size(), 1u);
    });
}

TEST_F(LabOrderPrint, RepliesWithoutLinesPrintNothing) {
    struct Case {
        std::string reply, message;
    };
    const Case cases[] = {
        {"-1" + RS + "Lab order 1001 is not on file." + RS, "Lab order 1001 is not on file."},
        {"1" + RS, "No Order Data Found!"},
        {"0" + RS, "No Order Data Found!"},
        {"", "No Order Data Found!"},
    };
    Placed([&](frmOrderTests &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.message);
            // Cleared for each case, so the empty check applies to this case alone.
            printer::ClearFinishedDocuments();
            tap.Answer("ZOR PRINT LAB ORDER", c.reply);
            Robot::Get().AnswerPrintDialog(true);
            Robot::Get().ExpectMsgBox(c.message);
            Robot::Get().Click(w, "cmdPrint");
            EXPECT_TRUE(printer::FinishedDocuments().empty());
        }
    });
}

// An order whose lines cannot be read, the server gone at their read: the
// message says the cause first, what was not read and that it was not
// printed; nothing is printed. Once the server is back, Print prints it.
TEST_F(LabOrderPrint, AnOrderThatCannotBeReadIsNotPrinted) {
    Placed([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        // The reply is lost either before or after the read ran on the server, and setAwayAtDrop
        // takes the server away at the drop.
        for (bool after : {false, true}) {
            SCOPED_TRACE(after ? "cut after the read ran" : "cut before the read ran");
            printer::ClearFinishedDocuments();
            env->Server().setAwayAtDrop(true);
            env->Server().dropRequestNamed("ZOR PRINT LAB ORDER", after);
            std::vector<std::string> errors;
            // Keeps the prompts of the "Error" boxes only, and answers every box with its default.
            r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                if (m.Title == "Error") errors.push_back(m.Prompt);
                return m.DefaultAnswer;
            });
            r.AnswerPrintDialog(true);
            r.Click(w, "cmdPrint");
            r.OnAnyMsgBox(nullptr);
            env->Server().setAwayAtDrop(false);
            EXPECT_EQ(errors, std::vector<std::string>{
                                  "The server could not be reached. Not read:\r\n  lab order "
                                  "1001\r\n\r\nNot printed:\r\n  lab order 1001\r\n\r\n"
                                  "Print again once the server is back."});
            EXPECT_TRUE(printer::FinishedDocuments().empty());
            // With the server back, the same Print prints once. This also leaves the next case
            // starting with the server reachable.
            ASSERT_TRUE(env->Server().comeBack());
            r.AnswerPrintDialog(true);
            r.Click(w, "cmdPrint");
            EXPECT_EQ(printer::FinishedDocuments().size(), 1u);
        }
    });
}

TEST_F(LabOrderPrint, PrintsToAPdfFileAndSaysWhyWhenItCannot) {
    // With the hook removed, the document goes to the PDF file.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = dir.filePath("order.pdf").toStdString();
    Placed([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        r.AnswerPrintDialogToPdf(pdf);
        r.Click(w, "cmdPrint");
        QProcess text;
        // Reads the PDF's text with pdftotext, allowing up to 20 seconds.
        text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
        ASSERT_TRUE(text.waitForFinished(20000));
        const std::string out = text.readAllStandardOutput().toStdString();
        EXPECT_NE(out.find("LABORATORY ORDER 1001"), std::string::npos) << out;
        EXPECT_NE(out.find("SIGN/SYMPTOM: FEVER"), std::string::npos) << out;

        // A path in a folder that does not exist cannot be written, so the message is shown.
        r.AnswerPrintDialogToPdf(dir.filePath("no/such/folder/order.pdf").toStdString());
        r.ExpectMsgBox("The lab order could not be printed");
        r.Click(w, "cmdPrint");
    });
}

// ---- the demo clinic ------------------------------------------------------------

class LabOrderDemo : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "demo";
        // A site text of only a space, so the demo's own users stay.
        o.siteText = " "; // the demo clinic's own users
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        std::vector<std::string> keys = kAllKeys;
        keys.insert(keys.end(), {"ZORTLR", "ZORTPV", "ZORTMS", "ZORLM", "ZORLT", "ZORLP"});
        env->SetUserKeys(keys);
        auto versions = goPackageVersions.Get();
        ASSERT_TRUE(versions);
        versions->put_Value("Lab", "5.2");
        // The chart's data view covers the last 365 days.
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gnViewOption = 2;
        gnViewNumber = 10;
        gsUserName = "CLINICIAN,CASEY";
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ConnectChart();
        // Emptied again after ConnectChart, so none of the loaders it set stays.
        ChartLoaders() = {};
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
    }
    std::unique_ptr<testenv::TestEnv> env;
};

TEST_F(LabOrderDemo, AClinicianOrdersFromTheChartAndPrintsTheOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = dir.filePath("order.pdf").toStdString();
    gsPatientIEN = "1";
    Robot &r = Robot::Get();
    bool ordered = false;
    r.OnModal("frmChart", [&](zor::Form &f) {
        auto &chart = dynamic_cast<frmChart &>(f);
        r.ClickTab(chart.tabChart, frmChart::TabLabs);
        // The order window's handler is registered inside the chart's handler, before cmdOrderLabs
        // opens it.
        r.OnModal("frmOrderTests", [&](zor::Form &of) {
            auto &w = dynamic_cast<frmOrderTests &>(of);
            EXPECT_EQ(w.lblPickList.Caption(), "CHEMISTRY PANEL");
            ASSERT_EQ(w.lvTests.ListItems().Count(), 20);
            EXPECT_EQ(w.lvTests.ListItems()(10).Text(), "10.       ALT");
            // Two by dragging, one by double-click, one other order.
            EXPECT_TRUE(r.DragRow(w.lvTests, 5, w.lvChosenTests));
            // Once row 5 has moved, row 10 holds test 11, so the chosen list reads 1, 5, 11.
            EXPECT_TRUE(r.DragRow(w.lvTests, 10, w.lvChosenTests));
            w.lvTests.ListItems()(1).EnsureVisible();
            r.ChooseRow(w.lvTests, 1);
            r.DblClick(w.lvTests);
            EXPECT_EQ(Numbers(w.lvChosenTests), (std::vector<int>{1, 5, 11}));
            PickIn("THROAT", "THROAT CULTURE");
            r.Click(w, "cmdOtherOrders");
            PickIn("CLIN", "CLINICIAN,CASEY");
            r.Click(w, "cmdOrderingProvider");
            PickIn("GEN", "GENERAL MEDICINE");
            r.Click(w, "cmdLocation");
            r.Retype(w, "txtComments", "FATIGUE AND THIRST");
            r.Click(w, "cmdPlaceOrder");
            EXPECT_EQ(w.panOrder.Caption(), "Lab Order 1001 Placed For ALDERWOOD,ADA");
            r.AnswerPrintDialogToPdf(pdf);
            r.Click(w, "cmdPrint");
            ordered = true;
            r.Click(w, "cmdExit");
        });
        r.Click(chart, "cmdOrderLabs");
        // Closes the chart if it is still open, so that ShowChart returns.
        if (chart.IsLoaded()) chart.CloseBox();
    });
    ShowChart();
    // Checks that the inner handler ran to its end.
    ASSERT_TRUE(ordered);
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const std::string out = text.readAllStandardOutput().toStdString();
    for (const char *part :
         {"LABORATORY ORDER 1001", "ALDERWOOD,ADA", "BASIC METABOLIC PANEL", "LIPID PANEL", "AST",
          "THROAT CULTURE", "GENERAL MEDICINE", "FATIGUE AND THIRST"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

// ---- cut connections -------------------------------------------------------------

class LabOrderSweep : public LabOrder {
protected:
    // The store as the fixture left it, and the connection open, for each
    // case of a sweep.
    void NextCase() {
        // Each case starts from the stored data and an open connection.
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
    }
    // Holds the stored data that NextCase restores at each case.
    sweep_env::StoreSnapshot stored;
    // Two pick-list tests and an other order, for the sign or symptom SWEPT.
    void FillOrder(frmOrderTests &w) {
        for (int k : {1, 4})
            Choose(w, k);
        AddOther("THROAT", "THROAT CULTURE");
        ReadyToSave(w, "SWEPT");
    }
    // Orders of SWEPT for the patient; -1 when one lacks some of its tests.
    int OrdersPlaced() {
        // Walks the ZORLOR entries after "0". An entry counts only when piece 2 of its zero node
        // is "1" (the patient) and piece 8 is "SWEPT". Each counted entry must hold three tests,
        // the two from the pick list and the other order. Any other number returns -1.
        auto &g = env->Server().globals();
        int n = 0;
        for (std::string e = g.order("ZORLOR", {"0"}); !e.empty(); e = g.order("ZORLOR", {e})) {
            const std::string zero = g.get("ZORLOR", {e, "0"});
            if (varnix::Piece(zero, '^', 2) != "1" || varnix::Piece(zero, '^', 8) != "SWEPT")
                continue;
            int tests = 0;
            for (std::string t = g.order("ZORLOR", {e, "1", "0"}); !t.empty();
                 t = g.order("ZORLOR", {e, "1", t}))
                ++tests;
            if (tests != 3) return -1;
            ++n;
        }
        return n;
    }
};

TEST_F(LabOrderSweep, ACutConnectionNeverPlacesAnOrderTwice) {
    Robot &r = Robot::Get();
    sweep_env::SaveSweep sweep({"the lab order"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        NextCase();
        InWindow([&](frmOrderTests &w) {
            FillOrder(w);
            // The arguments are the Save click, whether the window is still open, the orders
            // found, and what the chart's lists must show.
            s.AtSave(
                env->Server(), [&] { r.Click(w, "cmdPlaceOrder"); }, [&] { return w.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{{"the lab order", OrdersPlaced()}};
                },
                // The chart's lists show results, never the orders placed.
                sweep_env::Look{.none = "no list of the chart shows lab orders"});
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

TEST_F(LabOrderSweep, AnOrderThatMayHaveBeenPlacedIsLookedForBeforeTheNextSave) {
    InWindow([&](frmOrderTests &w) {
        Robot &r = Robot::Get();
        FillOrder(w);
        // The reply of the filing is lost and the server goes away, so the order may or may not
        // have been filed.
        ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "ZOR ORDER LABS",
                                                  [&] { r.Click(w, "cmdPlaceOrder"); }));
        const std::string said = sweep_env::LastMessage();
        EXPECT_NE(said.find("May have been saved:\r\n  the lab order"), std::string::npos) << said;
        // The window keeps the chosen tests, because the order is not known to be placed.
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 2);
        EXPECT_FALSE(w.cmdPrint.Visible());
        // While the server cannot be reached the next Save places nothing.
        r.Click(w, "cmdPlaceOrder");
        EXPECT_NE(sweep_env::LastMessage().find("May have been saved:\r\n  the lab order"),
                  std::string::npos);
        // Once the server can be reached, Save connects again by itself.
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        const size_t seen = r.MessageBoxes().size();
        r.Click(w, "cmdPlaceOrder");
        // No new message: the order is looked for first and found, not filed again.
        EXPECT_EQ(r.MessageBoxes().size(), seen);
        // The order found is the one placed: its number prints.
        EXPECT_EQ(w.panOrder.Caption(), "Lab Order 1001 Placed");
        EXPECT_EQ(w.sOrderNumber, "1001");
        EXPECT_TRUE(w.cmdPrint.Visible());
        EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
    });
    EXPECT_EQ(OrdersPlaced(), 1);
    // Only one filing request was ever sent.
    EXPECT_EQ(tap.Requests("ZOR ORDER LABS").size(), 1u);
}

// Without the order file's last entry read first, a lost reply could not be
// looked for: the order is not placed, the window says why (the read
// refused, or the server gone at it: that cause first), and Save again
// places it once.
TEST_F(LabOrderSweep, NothingIsPlacedWhenTheLastOrderCannotBeReadFirst) {
    const std::pair<bool, const char *> cases[] = {{false, "A read of the server failed."},
                                                   {true, "The server could not be reached."}};
    varnix::Server &server = env->Server();
    // The store as it is now, rewound before each case.
    const std::string store = server.globals().snapshot();
    for (const auto &c : cases) {
        const bool away = c.first;
        const char *const cause = c.second;
        SCOPED_TRACE(cause);
        sweep_env::Rewind(server.globals(), store);
        if (!ConnectionOpen()) ASSERT_TRUE(sweep_env::Reconnect(*env));
        const size_t placed = tap.Requests("ZOR ORDER LABS").size();
        InWindow([&](frmOrderTests &w) {
            Robot &r = Robot::Get();
            FillOrder(w);
            {
                // A WEX GENLIST request refused once in the case where the server stays, and not
                // at all when it goes away.
                requests_env::RefusedRequest refused(server, "WEX GENLIST", away ? 0 : 1);
                server.setAwayAtDrop(away);
                // When the server goes away, the drop is at WEX GENLIST. Otherwise the read is
                // refused and the drop waits on the filing, which is never sent.
                server.dropRequestNamed(away ? "WEX GENLIST" : "ZOR ORDER LABS", true);
                std::vector<std::string> errors;
                r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                    if (m.Title == "Error") errors.push_back(m.Prompt);
                    return m.DefaultAnswer;
                });
                r.Click(w, "cmdPlaceOrder");
                r.OnAnyMsgBox(nullptr);
                server.setAwayAtDrop(false);
                EXPECT_EQ(refused.Count(), away ? 0 : 1);
                EXPECT_EQ(errors, std::vector<std::string>{
                                      std::string(cause) +
                                      " Not read:\r\n  what the server holds before the lab "
                                      "order is filed\r\n\r\nNot saved:\r\n  the lab "
                                      "order\r\n\r\nSave again to save what is not saved."});
            }
            EXPECT_EQ(tap.Requests("ZOR ORDER LABS").size(), placed);
            EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 2);
            // An empty name ends the drop. The block above has closed, so the refused request is
            // gone before Save runs again.
            server.dropRequestNamed("");
            if (away) ASSERT_TRUE(server.comeBack());
            r.Click(w, "cmdPlaceOrder");
            EXPECT_EQ(w.lvChosenTests.ListItems().Count(), 0);
        });
        // The second Save of each case places exactly one order.
        EXPECT_EQ(OrdersPlaced(), 1);
    }
}

} // namespace lab_order_test_cases
