// The chart's appointment, radiology, education and immunization lists, end
// to end: the chart window loaded over a real connection with the stand-in
// and the lists fixture (tests/lists beside the demo's dictionaries), and
// the replies of the three last-record procedures written by the tests
// where their edge cases need it.
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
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
namespace chart_lists_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Separates the count from the records, and each record from the next, in the replies these tests
// build; two in a row make an empty record.
const std::string RS = "\x1e";

// Reads the whole file into a string. A file that cannot be opened raises no error here.
std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One division and two users. The clinician holds every list key; the clerk holds only ZORVANE and
// ZORTAP. AFileThatWillNotOpenIsReportedAndTheListKept relies on that gap when the keys on the
// server are left as these.
std::string Site() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORTAP;ZORTXR;ZORTEP;ZORIMDH;ZORIMDF\"\n"
           "user 3 \"CLERK,CORA\" initials=CO access=CLERK123 verify=CLERK!456 divisions=1 "
           "keys=\"ZORVANE;ZORTAP\"\n";
}

// A list's rows: the text and every sub-item up to the last column, joined by "|".
std::vector<std::string> Rows(const zor::ListView &list) {
    // The count of joined sub-items comes from the column headers, not from the row. A five-column
    // list whose row carries only its text still gives four separators, as in "No Appointments
    // Found||||".
    std::vector<std::string> out;
    const int columns = list.ColumnHeaders().Count();
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        // ListItems() is reached through the non-const list; the row is only read.
        const zor::ListItem &row = const_cast<zor::ListView &>(list).ListItems()(i);
        std::string text = row.Text();
        // Sub-item s sits under column s + 1, so the loop stops one short of the column count.
        for (int s = 1; s < columns; ++s)
            text += "|" + row.SubItem(s);
        out.push_back(text);
    }
    return out;
}

// Column captions in display order, for checking that a reload leaves the headers as they were.
std::vector<std::string> Captions(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ColumnHeaders().Count(); ++i)
        out.push_back(list.ColumnHeaders()(i).Text());
    return out;
}

// Column widths as multiples of "X" ('X') or "9" ('9') of the window's font.
struct Width {
    // 'X' measures against "X", any other value against "9".
    char unit;
    // The column's width is this many units of the measured text.
    int times;
};

// Checks the column count first, then each caption, its width and its alignment. The width is
// times multiplied by the window's TextWidth of "X" or "9", so it follows the font of the window
// passed in. rightAligned is the 1-based column to expect right-aligned; 0 expects every column
// left. For example, the education list passes 3, so only "Length" must be right-aligned.
void ExpectColumns(zor::ListView &list, const zor::Form &window,
                   const std::vector<std::pair<std::string, Width>> &columns,
                   int rightAligned = 0) {
    // A fatal check, so a short header list stops the helper before it indexes past the last
    // column.
    ASSERT_EQ(list.ColumnHeaders().Count(), static_cast<int>(columns.size())) << list.Name();
    for (size_t i = 0; i < columns.size(); ++i) {
        zor::ColumnHeader &h = list.ColumnHeaders()(static_cast<int>(i) + 1);
        const auto &[caption, width] = columns[i];
        EXPECT_EQ(h.Text(), caption);
        // If "9" measures w in this window, a {'9', 35} column must be exactly 35 * w wide.
        const int unit = window.TextWidth(width.unit == 'X' ? "X" : "9");
        EXPECT_EQ(h.Width(), width.times * unit) << caption;
        EXPECT_EQ(h.Alignment(), static_cast<int>(i) + 1 == rightAligned ? zor::lvwColumnRight
                                                                         : zor::lvwColumnLeft)
            << caption;
    }
}

// A stand-in for an immunization entry window: its two lists alone.
class BareEntryWindow : public zor::Form {
public:
    // Both lists are built with the form as their owner, so they load and unload with it. The form
    // starts unloaded until a loader or a test loads it.
    BareEntryWindow(const std::string &name, const std::string &forecast,
                    const std::string &history)
        : Form(name), lvForecast(*this, forecast), lvHistory(*this, history) {}
    zor::ListView lvForecast;
    zor::ListView lvHistory;
};

// An education entry without its topic, one whose level of understanding is
// 9 (outside its codes) and a radiology entry without its procedure: nodes
// the stand-in's filing could not have written, given in code as a fixture
// folder holds only nodes that agree with the dictionary.
const char *kEntriesUnlikeFiling = R"(
^KEMRAVPED(2,0)="2^1^1^^21^9^G^5"
^KEMRAVPED(7,0)="^4^6^^20^3^I^15"
^KEMRAVPED("C",4,7)=""
^KEMRAVPED("AD",6,7)=""
^KEMRAVRAD(6,0)="^4^6^^N^1"
^KEMRAVRAD(6,11)="NO PROCEDURE"
^KEMRAVRAD(6,12)="^20"
^KEMRAVRAD("C",4,6)=""
^KEMRAVRAD("AD",6,6)=""
)";

// Each test gets a fresh server, a connected chart for patient 1 in a fixed view, and empty hooks.
// TearDown fails the test on any unused message-box expectation and discards every form.
class ChartLists : public ::testing::Test {
protected:
    // Logs in as the clinician, who holds every list key.
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    // `keysOnServer` off: the user's keys on the stand-in stay the fixture's.
    void Start(const std::string &access, const std::string &verify, bool keysOnServer = true) {
        // The previous environment is dropped first, so a second Start within a test (as the clerk
        // test does) never leaves two servers alive at once.
        env.reset();
        // Clears queued message-box expectations and modal handlers left by an earlier Start or
        // test.
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "tests/lists";
        // Adds the entries that disagree with the dictionary on top of the lists folder's nodes.
        o.globalsText = kEntriesUnlikeFiling;
        // Joins five demo dictionaries with a newline between each, so one file's last line cannot
        // run into the next file's first.
        for (const char *dd : {"site.dd", "patients.dd", "chart.dd", "choosers.dd", "lists.dd"})
            o.dictionaryText += ReadText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + dd) + "\n";
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        o.keysOnServer = keysOnServer;
        env = std::make_unique<testenv::TestEnv>(o);
        // A failure here ends Start before the globals are set and the chart is connected.
        ASSERT_TRUE(env->Ok()) << env->Error();
        // The chart's appointment, radiology and education tabs, and the
        // immunization history and forecast lists.
        env->SetUserKeys({"ZORTAP", "ZORTXR", "ZORTEP", "ZORIMDH", "ZORIMDF"});
        gsPatientIEN = "1";
        gsPatientName = "LISTS,LARA";
        // The view runs from 01/01/26 to 12/12/26. The load test expects the 11/04/2026
        // appointment inside it and an earlier one left out.
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 2;
        gnViewNumber = 10;
        // Cleared so that any error a test compares was raised within that test.
        gsLastError.clear();
        // Hooks left by an earlier test would otherwise run in this one. An empty ImmEntryWindows
        // means the loaders have no entry windows to fill.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ImmEntryWindows() = {};
        // Connects the chart's data layer to the new environment; ShowChart depends on it.
        ConnectChart();
    }
    // Runs even after a failed test, so forms, hooks and the current patient never carry over.
    void TearDown() override {
        // Fails the test if any expected message box was never shown.
        Robot::Get().CheckAllUsed();
        // Discards every form, the bare entry windows included, so each test begins with them
        // unloaded.
        for (zor::Form *f : zor::Forms())
            f->Discard();
        // Dropped after the forms so nothing the forms do on discard finds the server already
        // gone.
        env.reset();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = nullptr;
        ImmEntryWindows() = {};
        ClearCurrentPatient();
    }

    // Shows the chart (loading it) and runs `inside` while it is open.
    void InChart(const std::function<void(frmChart &)> &inside) {
        // Runs when the chart is shown modally, after its load has filled the lists, so inside
        // sees loaded rows. The handler captures inside by reference, which is valid because
        // ShowChart returns before InChart does.
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            inside(chart);
            // Closing ends the modal showing so ShowChart can return. The check skips the close
            // when inside has already unloaded the chart.
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }

    // Makes the stand-in answer `procedure` with what Reply() holds.
    void Serve(const std::string &procedure) {
        // Replaces the server's handler for procedure. Each call returns a copy of reply taken
        // under the lock, so a SetReply between two loader calls changes what the next call
        // receives.
        env->Server().registerProcedure(procedure,
                                        [this](varnix::Session &, const varnix::Request &) {
                                            std::lock_guard<std::mutex> lock(mutex);
                                            return reply;
                                        });
    }
    // Takes the same lock as the handler, because the server may read reply from another thread.
    void SetReply(const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex);
        reply = text;
    }

    // Gives the loaders two bare entry windows.
    void UseBareEntryWindows() {
        // Each accessor hands back the form and its forecast and history lists. They capture this,
        // so they hold only while the fixture lives; TearDown clears them.
        ImmEntryWindows().ImmAdd = [this] {
            return ImmEntryLists{&immAdd, &immAdd.lvForecast, &immAdd.lvHistory};
        };
        ImmEntryWindows().SkinAdd = [this] {
            return ImmEntryLists{&skinAdd, &skinAdd.lvForecast, &skinAdd.lvHistory};
        };
    }

    // Owned here so Start and TearDown can drop the server and the connection at set points.
    std::unique_ptr<testenv::TestEnv> env;
    // Guards reply between SetReply on the test thread and the handler registered by Serve.
    std::mutex mutex;
    std::string reply;
    // Built per test with the list names the loaders look for; each starts unloaded.
    BareEntryWindow immAdd{"frmImmAdd", "lvImmAddForecast", "lvImmAddHistory"};
    BareEntryWindow skinAdd{"frmSkinAdd", "lvSkinAddForecast", "lvSkinAddHistory"};
};

// ---- the chart load ---------------------------------------------------------

TEST_F(ChartLists, AChartLoadListsTheViewsAppointmentsRadiologyAndEducation) {
    // Everything below is checked after the chart's own load, with no loader called by the test.
    InChart([&](frmChart &c) {
        ExpectColumns(c.lvSDAppt, c,
                      {{"Date", {'X', 10}},
                       {"Time", {'X', 6}},
                       {"Clinic", {'9', 35}},
                       {"Length", {'9', 18}},
                       {"Type", {'9', 20}}});
        // The coming appointment and the one in the view; not the one before it
        // nor another patient's.
        EXPECT_EQ(Rows(c.lvSDAppt), (std::vector<std::string>{
                                        "12/31/2099|14:00|PEDIATRICS|45 MINUTES|FOLLOW-UP",
                                        "11/04/2026|09:30|GENERAL MEDICINE|30 MINUTES|REGULAR"}));

        // Radiology columns. The third row's single-space date means it shares the day of the row
        // above, as with education.
        ExpectColumns(c.lvXRAY, c,
                      {{"Date", {'9', 15}},
                       {"Radiology Procedure", {'X', 25}},
                       {"Impression", {'9', 30}},
                       {"DX Code", {'9', 6}},
                       {"Provider", {'9', 20}},
                       {"Abnormal", {'X', 6}}});
        EXPECT_EQ(Rows(c.lvXRAY),
                  (std::vector<std::string>{
                      "11/04/26@09:30|CHEST 2 VIEWS PA&LAT|NO ACUTE FINDINGS|1|ALDRIDGE,MARISA|N",
                      "10/20/26@14:00|KNEE 2 VIEWS|MILD DEGENERATIVE CHANGES|4|BECKETT,OWEN|Y",
                      " |US RENAL|NORMAL STUDY|1|BECKETT,OWEN|N"}));

        // Nine columns, with the third, "Length", right-aligned. The last two carry the provider's
        // and the entry's numbers.
        ExpectColumns(c.lvEDProto, c,
                      {{"Date", {'9', 15}},
                       {"Topic", {'X', 20}},
                       {"Length", {'9', 5}},
                       {"Level", {'9', 10}},
                       {"Provider", {'9', 15}},
                       {"IG", {'X', 6}},
                       {"Comment", {'X', 6}},
                       {"Prov IEN", {'9', 6}},
                       {"V ED IEN", {'9', 7}}},
                      3);
        // Two visits on one day give one date; level code 9 is no code of
        // the field; the provider's and the entry's numbers come last.
        EXPECT_EQ(Rows(c.lvEDProto),
                  (std::vector<std::string>{
                      "11/04/26@09:30|MEDICATION SAFETY|10|POOR|ALDRIDGE,MARISA|I||20|3",
                      " |DIABETES-DIET|15|GOOD|ALDRIDGE,MARISA|I|BROUGHT LOG|20|1",
                      " |EXERCISE|5||BECKETT,OWEN|G||21|2",
                      "10/20/26@14:00|EXERCISE|20|FAIR|BECKETT,OWEN|I||21|4"}));
    });
    // The loaders must restore the mouse pointer even after a load that showed rows, and no
    // message box may appear.
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

// Patient 5 has 30 entries in each file, more than one batch of the walk. Every one must still be
// listed.
TEST_F(ChartLists, MoreThanOneBatchIsListedWhole) {
    gsPatientIEN = "5";
    InChart([&](frmChart &c) {
        // Fatal checks, so the loop below never indexes a missing row.
        ASSERT_EQ(c.lvEDProto.ListItems().Count(), 30);
        ASSERT_EQ(c.lvXRAY.ListItems().Count(), 30);
        // The newest first, one a week: every row has its own date.
        for (int i = 1; i <= 30; ++i) {
            // The third column is Length for education and Impression for radiology. Row i holds
            // i, or "STUDY i", only if the order is newest first and no entry was lost between
            // batches.
            EXPECT_EQ(c.lvEDProto.ListItems()(i).SubItem(2), std::to_string(i));
            EXPECT_EQ(c.lvXRAY.ListItems()(i).SubItem(2), "STUDY " + std::to_string(i));
            // With one entry a week, no row shares its day, so no row may show the single-space
            // date.
            EXPECT_NE(c.lvXRAY.ListItems()(i).Text(), " ");
        }
    });
}

// Each pass first loads patient 1 (4 education rows, 3 radiology rows), then calls the loaders for
// another patient. The no-data row must then replace every earlier row rather than be added to
// them.
TEST_F(ChartLists, NoDataRowsReplaceEveryEarlierRow) {
    // Patient 2 has nothing; patient 4's first entry names no topic or
    // procedure, though another follows.
    for (const char *patient : {"2", "4"}) {
        SCOPED_TRACE(patient);
        // Reset every pass, because the previous pass left gsPatientIEN at 2.
        gsPatientIEN = "1";
        InChart([&](frmChart &c) {
            ASSERT_EQ(c.lvEDProto.ListItems().Count(), 4);
            ASSERT_EQ(c.lvXRAY.ListItems().Count(), 3);
            gsPatientIEN = patient;
            GetEducationData(c.lvEDProto);
            GetRadiologyData();
            EXPECT_EQ(Rows(c.lvEDProto).size(), 1u);
            EXPECT_EQ(c.lvEDProto.ListItems()(1).Text(), "No Education Data Found");
            // The no-data row carries no sub-items, whatever the column count.
            EXPECT_EQ(c.lvEDProto.ListItems()(1).SubItemCount(), 0);
            EXPECT_EQ(c.lvXRAY.ListItems().Count(), 1);
            EXPECT_EQ(c.lvXRAY.ListItems()(1).Text(), "No Radiology Data Found");
            // The columns stay as they were.
            EXPECT_EQ(c.lvEDProto.ColumnHeaders().Count(), 9);
            EXPECT_EQ(c.lvXRAY.ColumnHeaders().Count(), 6);
        });
        // Checked per patient, since each pass opens and closes its own chart.
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    }
}

// A fresh load of patient 2 shows only the no-data rows. The appointments row has four empty
// sub-items while the education row has none.
TEST_F(ChartLists, AnEmptyChartShowsTheNoDataRows) {
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        EXPECT_EQ(Rows(c.lvEDProto), std::vector<std::string>{"No Education Data Found"});
        EXPECT_EQ(c.lvXRAY.ListItems().Count(), 1);
        EXPECT_EQ(c.lvXRAY.ListItems()(1).Text(), "No Radiology Data Found");
        EXPECT_EQ(Rows(c.lvSDAppt), std::vector<std::string>{"No Appointments Found||||"});
    });
}

// Restarts as the clerk with the fixture's keys left on the server, so the radiology and education
// files refuse to open.
TEST_F(ChartLists, AFileThatWillNotOpenIsReportedAndTheListKept) {
    // The clerk's keys on the server lack education and radiology.
    Start("CLERK123", "CLERK!456", false);
    // Expectations are queued in the order the chart load reaches the files: radiology before
    // education.
    Robot::Get().ExpectMsgBox("V RADIOLOGY is not open!");
    Robot::Get().ExpectMsgBox("V PATIENT ED is not open!");
    InChart([&](frmChart &) {});
    // Exactly two boxes: the appointments read raises none.
    ASSERT_EQ(Robot::Get().MessageBoxes().size(), 2u);
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Text, "V RADIOLOGY is not open!");
    EXPECT_EQ(Robot::Get().MessageBoxes()[0].Caption, "Error");
    EXPECT_EQ(Robot::Get().MessageBoxes()[1].Text, "V PATIENT ED is not open!");
    // gsLastError keeps only the latest error, here the education one.
    EXPECT_EQ(gsLastError, "V PATIENT ED is not open!");
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

// Without a connection nothing is read: each list keeps its rows and the
// user is told which could not be read, never shown an empty list.
TEST_F(ChartLists, WithoutAConnectionTheListsAreKept) {
    // Snapshots of all three lists before the connection drops, to prove that each loader leaves
    // its list untouched.
    InChart([&](frmChart &c) {
        const auto education = Rows(c.lvEDProto), radiology = Rows(c.lvXRAY),
                   appointments = Rows(c.lvSDAppt);
        env->Disconnect();
        gsLastError.clear();
        Robot::Get().ExpectMsgBox(UnreadMessage({"the radiology exams"}));
        GetRadiologyData();
        // The radiology loader records the connection error in gsLastError as well as showing its
        // message.
        EXPECT_EQ(gsLastError, "The server could not be reached.");
        Robot::Get().ExpectMsgBox(UnreadMessage({"the patient education"}));
        GetEducationData(c.lvEDProto);
        Robot::Get().ExpectMsgBox(UnreadMessage({"the appointments"}));
        GetAppointmentData();
        EXPECT_EQ(Rows(c.lvEDProto), education);
        EXPECT_EQ(Rows(c.lvXRAY), radiology);
        EXPECT_EQ(Rows(c.lvSDAppt), appointments);
    });
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

// The walks take the view's days in either form; a day that is none refuses
// the walk.
TEST_F(ChartLists, TheEducationAndRadiologyWalksReadDaysInEitherForm) {
    // finish packs five pieces separated by backquotes: the first and last day of the walk, then
    // three more that stay the same in every case. The expected entry numbers are listed in the
    // walk's order. Both days may be empty, or the first alone. A first day that is not a date
    // leaves the walk unopened and returns no entries.
    struct Case {
        std::string finish;
        std::vector<std::string> education, radiology; // entry numbers
    } cases[] = {
        {"10/01/26`10/31/26`10`0`2", {"4"}, {"2", "3"}},
        {"10/1/2026`10/20/2026`10`0`2", {"4"}, {"2", "3"}},
        {"3261001`3261031`10`0`2", {"4"}, {"2", "3"}},
        {"3261104`3261104.2359`1`0`2", {"3", "1", "2"}, {"1"}},
        {"`06/30/25`10`0`2", {"5"}, {"4"}},
        {"``10`0`2", {"3", "1", "2", "4", "5"}, {"1", "2", "3", "4"}},
        {"13/45/26``10`0`2", {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.finish);
        for (const bool education : {true, false}) {
            // Each file is walked through its own record set, opened, read to the end and closed.
            auto rs = NewRecordSet();
            ASSERT_TRUE(rs);
            rs->put_File(education ? "V PATIENT ED" : "V RADIOLOGY");
            // The cross-reference differs per file; the walk starts at "1" and stops at the case's
            // finish string.
            rs->put_XRef(education ? "SC:VED|ZORSC2" : "SC:RAD|ZORSC1");
            rs->put_Start("1");
            rs->put_Finish(k.finish);
            rs->put_Field("Date", ".03");
            int16_t opened = 0;
            rs->OpenFile(opened);
            std::vector<std::string> iens;
            // get_EOF reports through its out parameter, and the comma makes the test read the
            // value just set. An unopened walk skips the loop entirely.
            for (int16_t eof = 0; opened && (rs->get_EOF(eof), !eof); rs->MoveNext())
                iens.push_back(FieldValue(*rs, "IEN"));
            const auto &want = education ? k.education : k.radiology;
            EXPECT_EQ(iens, want);
            // Only the case whose first day begins "13/" may fail to open.
            EXPECT_EQ(opened != 0, !(k.finish.rfind("13/", 0) == 0));
            int16_t closed = 0;
            rs->CloseFile(closed);
        }
    }
}

// ---- appointments -------------------------------------------------------------

TEST_F(ChartLists, AppointmentRepliesOfEveryForm) {
    // Every case below goes through the loader with reply as the server's answer.
    Serve("ZOR GET SD APPT DATA");
    const std::string a = "01/05/2027^09:00^GENERAL MEDICINE^30 MINUTES^REGULAR";
    const std::string b = "01/06/2027^10:00^PEDIATRICS^15 MINUTES^WALK-IN";
    const std::string rowA = "01/05/2027|09:00|GENERAL MEDICINE|30 MINUTES|REGULAR";
    const std::string rowB = "01/06/2027|10:00|PEDIATRICS|15 MINUTES|WALK-IN";
    // The traced rules: the leading number N of the reply counts itself, so up to N - 1 records
    // follow it. "3" with a and b lists both, "2" lists a only, and "1" alone lists nothing. When
    // N is 1, a following record's first piece is shown as a text row, but an empty record there
    // shows nothing. Empty records inside the count are skipped. Short records are padded with
    // empty columns. Records past the last one sent are not waited for. Text after the number is
    // ignored. An empty reply, or one with no number, lists nothing.
    struct Case {
        const char *name;
        std::string reply;
        std::vector<std::string> rows;
    } cases[] = {
        {"one with a text",
         "1" + RS + "NO APPOINTMENTS SCHEDULED^X" + RS,
         {"NO APPOINTMENTS SCHEDULED||||"}},
        {"one alone", "1" + RS, {}},
        {"one with an empty record", "1" + RS + RS + a + RS, {}},
        {"two records", "3" + RS + a + RS + b + RS, {rowA, rowB}},
        {"N below the records sent", "2" + RS + a + RS + b + RS, {rowA}},
        {"an empty record skipped", "4" + RS + a + RS + RS + b + RS, {rowA, rowB}},
        {"a short record", "2" + RS + "01/05/2027^09:00" + RS, {"01/05/2027|09:00|||"}},
        {"N above the records sent", "9" + RS + a + RS + b + RS, {rowA, rowB}},
        {"a count with text after it", "3^more" + RS + a + RS + b + RS, {rowA, rowB}},
        {"an empty reply", "", {}},
        {"no number", "ERROR" + RS + a + RS, {}},
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            // Seeding one earlier row shows that each case replaces the list: a case expecting no
            // rows proves that the seed was cleared.
            c.lvSDAppt.ListItems().Clear();
            c.lvSDAppt.ListItems().Add(-1, "", "EARLIER ROW");
            SetReply(k.reply);
            GetAppointmentData();
            EXPECT_EQ(Rows(c.lvSDAppt), k.rows);
            EXPECT_EQ(Captions(c.lvSDAppt),
                      (std::vector<std::string>{"Date", "Time", "Clinic", "Length", "Type"}));
            EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        }
        // A failure keeps the list as it was.
        SetReply("-1" + RS + "Scheduling is not available." + RS);
        const auto before = Rows(c.lvSDAppt);
        Robot::Get().ExpectMsgBox("Scheduling is not available.");
        GetAppointmentData();
        EXPECT_EQ(Rows(c.lvSDAppt), before);
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

// The stand-in's refusals come back as the error form: shown, the lists kept.
TEST_F(ChartLists, TheStandInRefusesAnUnknownPatientOrDay) {
    // The bare windows let the check cover the entry windows' lists as well as the chart's.
    UseBareEntryWindows();
    InChart([&](frmChart &c) {
        // Filled first so there are rows whose survival can be checked.
        GetImmHistoryData();
        GetImmForecastData();
        const auto appts = Rows(c.lvSDAppt), forecast = Rows(c.lvImmForecast),
                   skin = Rows(skinAdd.lvHistory);
        // The server refuses an unknown patient. Each of the three loaders then shows the refusal.
        gsPatientIEN = "999";
        auto &r = Robot::Get();
        r.ExpectMsgBox("Patient 999 does not exist.");
        GetAppointmentData();
        r.ExpectMsgBox("Patient 999 does not exist.");
        GetImmForecastData();
        r.ExpectMsgBox("Patient 999 does not exist.");
        GetImmHistoryData();
        EXPECT_EQ(Rows(c.lvSDAppt), appts);
        EXPECT_EQ(Rows(c.lvImmForecast), forecast);
        // The immunization window's forecast is the same as the chart's, and it too survives the
        // refusal.
        EXPECT_EQ(Rows(immAdd.lvForecast), forecast);
        EXPECT_EQ(Rows(skinAdd.lvHistory), skin);
        // The history failure empties the chart's history list, unlike the failures of the other
        // loaders.
        EXPECT_EQ(c.lvImmHistory.ListItems().Count(), 0);
        gsPatientIEN = "1";
        // Not a real day. The server refuses it for appointments, and the radiology walk refuses
        // to open.
        gsDataViewStart = "02/30/26";
        r.ExpectMsgBox("Not a date: 02/30/26.");
        GetAppointmentData();
        EXPECT_EQ(Rows(c.lvSDAppt), appts);
        r.ExpectMsgBox("V RADIOLOGY is not open!");
        GetRadiologyData();
    });
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

// ---- immunizations ------------------------------------------------------------

const std::vector<std::string> kChartHistoryCaptions = {
    "Visit Date",         "Series-Vaccine/Skin Test",
    "Reaction",           "Result",
    "Location",           "Skin Reading",
    "Skin Reading Date",  "Vaccine/Skin Test Name",
    "Encounter Provider", "Type"};

TEST_F(ChartLists, TheStandInsHistoryAndForecastFillAllThreeWindows) {
    UseBareEntryWindows();
    InChart([&](frmChart &c) {
        GetImmHistoryData();
        ExpectColumns(c.lvImmHistory, c,
                      {{"Visit Date", {'X', 15}},
                       {"Series-Vaccine/Skin Test", {'X', 10}},
                       {"Reaction", {'9', 15}},
                       {"Result", {'9', 10}},
                       {"Location", {'9', 25}},
                       {"Skin Reading", {'9', 10}},
                       {"Skin Reading Date", {'9', 15}},
                       {"Vaccine/Skin Test Name", {'9', 30}},
                       {"Encounter Provider", {'9', 25}},
                       {"Type", {'9', 1}}});
        // Ten columns, the last four being the entry, the visit-file entry, the visit and the
        // internal date.
        ExpectColumns(immAdd.lvHistory, immAdd,
                      {{"Date", {'X', 15}},
                       {"Series-Vaccine", {'X', 10}},
                       {"Reaction", {'9', 15}},
                       {"Location", {'9', 25}},
                       {"Vaccine Name", {'9', 25}},
                       {"Encounter Provider", {'9', 25}},
                       {"ImmIEN", {'9', 3}},
                       {"VFIEN", {'9', 8}},
                       {"VIEN", {'9', 8}},
                       {"VFMDate", {'9', 15}}});
        // Eleven columns: the skin-test list adds result, reading and reading date.
        ExpectColumns(skinAdd.lvHistory, skinAdd,
                      {{"Date", {'X', 15}},
                       {"Skin Test Name", {'X', 10}},
                       {"Result", {'X', 10}},
                       {"Location", {'X', 25}},
                       {"Reading", {'X', 10}},
                       {"Reading Date", {'9', 15}},
                       {"Encounter Provider", {'X', 25}},
                       {"SkinIEN", {'9', 3}},
                       {"VFIEN", {'9', 8}},
                       {"VIEN", {'9', 8}},
                       {"VFMDate", {'9', 15}}});
        EXPECT_EQ(
            Rows(c.lvImmHistory),
            (std::vector<std::string>{
                "11/04/26@09:30|PPD||NEGATIVE|GENERAL MEDICINE|0|11/06/2026|PPD|BECKETT,OWEN|S",
                "10/20/26@14:00|FLU|||GENERAL MEDICINE|||INFLUENZA||I"}));
        EXPECT_EQ(Rows(immAdd.lvHistory),
                  (std::vector<std::string>{
                      "10/20/26@14:00|FLU||GENERAL MEDICINE|INFLUENZA||1|3|3|3261020.14"}));
        EXPECT_EQ(Rows(skinAdd.lvHistory),
                  (std::vector<std::string>{"11/04/26@09:30|PPD|NEGATIVE|GENERAL MEDICINE|0|"
                                            "11/06/2026|BECKETT,OWEN|1|1|1|3261104.093"}));

        // A child: immunizations alone, and a forecast.
        gsPatientIEN = "6";
        GetImmHistoryData();
        EXPECT_EQ(
            Rows(c.lvImmHistory),
            (std::vector<std::string>{"10/10/26@09:15|FLU|||PEDIATRICS|||INFLUENZA|BECKETT,OWEN|I",
                                      "03/15/26@10:00|1-MMR|FEVER||PEDIATRICS|||MEASLES MUMPS "
                                      "RUBELLA|ALDRIDGE,MARISA|I"}));
        // Both of the child's immunizations reach the immunization window.
        EXPECT_EQ(immAdd.lvHistory.ListItems().Count(), 2);
        // The skin-test window's no-data row is padded across all eleven columns.
        EXPECT_EQ(Rows(skinAdd.lvHistory),
                  (std::vector<std::string>{"No Skin Test History Records Found||||||||||"}));

        GetImmForecastData();
        const std::vector<std::string> forecast = {
            "MEASLES MUMPS RUBELLA|DUE NOW|06/01/2024|MMR|2|3",
            "INFLUENZA|PAST DUE|10/01/2026|FLU||1"};
        // The forecast is checked the same way in all three windows, each window's columns
        // measured in its own font.
        for (const auto &pair : {std::pair<zor::ListView *, zor::Form *>{&c.lvImmForecast, &c},
                                 {&immAdd.lvForecast, &immAdd},
                                 {&skinAdd.lvForecast, &skinAdd}}) {
            ExpectColumns(*pair.first, *pair.second,
                          {{"Immunization", {'X', 30}},
                           {"Due Status", {'X', 10}},
                           {"Date Required", {'9', 15}},
                           {"Vaccine Name", {'9', 25}},
                           {"Series", {'9', 5}},
                           {"IEN", {'9', 10}}});
            EXPECT_EQ(Rows(*pair.first), forecast);
        }
        // Patient 1 has nothing due, so every forecast list shows a single padded no-data row.
        gsPatientIEN = "1";
        GetImmForecastData();
        EXPECT_EQ(Rows(c.lvImmForecast), std::vector<std::string>{"No Immunizations Are Due|||||"});
    });
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
}

// The first history load loads both entry windows hidden. Later loads refill the same windows, and
// closing the chart unloads only the windows the loaders loaded.
TEST_F(ChartLists, EntryWindowsLoadedHiddenStayUntilTheChartUnloads) {
    UseBareEntryWindows();
    InChart([&](frmChart &c) {
        ASSERT_FALSE(immAdd.IsLoaded());
        GetImmHistoryData();
        EXPECT_TRUE(immAdd.IsLoaded());
        EXPECT_TRUE(skinAdd.IsLoaded());
        EXPECT_FALSE(immAdd.Visible());
        EXPECT_FALSE(skinAdd.Visible());
        // Again: the same windows, filled again.
        GetImmHistoryData();
        // One row each after a second load: the lists are replaced, not appended to.
        EXPECT_EQ(immAdd.lvHistory.ListItems().Count(), 1);
        EXPECT_EQ(skinAdd.lvHistory.ListItems().Count(), 1);
        GetImmForecastData();
        EXPECT_EQ(Rows(immAdd.lvForecast), Rows(c.lvImmForecast));
    });
    // No row of this patient waits for the next chart.
    EXPECT_FALSE(immAdd.IsLoaded());
    EXPECT_FALSE(skinAdd.IsLoaded());

    // A window that was loaded before stays as its own code left it.
    immAdd.Load();
    InChart([&](frmChart &) { GetImmHistoryData(); });
    EXPECT_TRUE(immAdd.IsLoaded());
    EXPECT_FALSE(skinAdd.IsLoaded());
}

// With no accessor set, the loaders fill the chart's lists and never load an entry window.
TEST_F(ChartLists, WithoutTheAccessorOnlyTheChartsListsAreFilled) {
    InChart([&](frmChart &c) {
        GetImmHistoryData();
        GetImmForecastData();
        EXPECT_EQ(c.lvImmHistory.ListItems().Count(), 2);
        EXPECT_EQ(c.lvImmForecast.ListItems().Count(), 1);
    });
    EXPECT_FALSE(immAdd.IsLoaded());
    EXPECT_FALSE(skinAdd.IsLoaded());
}

TEST_F(ChartLists, HistoryRepliesOfEveryForm) {
    UseBareEntryWindows();
    Serve("ZOR GET IMM HISTORY DATA");
    // Fourteen pieces: date, series-vaccine, reaction, result, location,
    // reading, reading date, name, entry, visit, type, visit-file entry,
    // provider, internal date.
    const std::string imm =
        "11/04/2026@09:30^2-MMR^FEVER^^CLINIC^^^MMR VACCINE^3^40^I^77^DOC,A^3261104.093";
    const std::string skin =
        "11/05/2026^PPD^^NEGATIVE^CLINIC^0^11/07/2026^PPD^1^41^S^78^DOC,B^3261105";
    const std::string other = "11/06/2026^OTHER^^^CLINIC^^^OTHER^9^42^X^79^DOC,C^3261106";
    struct Case {
        const char *name;
        std::string reply;
        std::vector<std::string> chart, imm, skin;
    } cases[] = {
        {"zero",
         "0" + RS,
         {},
         {"No Immunization History Records Found"},
         {"No Skin Test History Records Found"}},
        {"immunizations only",
         "2" + RS + imm + RS,
         {"11/04/26@09:30"},
         {"11/04/26@09:30"},
         {"No Skin Test History Records Found"}},
        {"one of each, an empty record and another type",
         "5" + RS + imm + RS + RS + skin + RS + other + RS,
         {"11/04/26@09:30", "11/05/26", "11/06/26"},
         {"11/04/26@09:30"},
         {"11/05/26"}},
        {"one with a text",
         "1" + RS + "NOTHING ON FILE^X" + RS,
         {"NOTHING ON FILE"},
         {"NOTHING ON FILE"},
         {"NOTHING ON FILE"}},
        {"one with an empty record", "1" + RS + RS + imm + RS, {}, {}, {}},
        {"a date that is none, and a second @",
         "3" + RS + "UNKNOWN^X^^^^^^^^^I" + RS + "11/04/2026@09:30@EXTRA^X^^^^^^^^^I" + RS,
         {"UNKNOWN", "11/04/26@09:30"},
         {"UNKNOWN", "11/04/26@09:30"},
         {"No Skin Test History Records Found"}},
        {"an empty reply",
         "",
         {"No Immunization or Skin Test History Data Returned!"},
         {"No Immunization History Data Returned!"},
         {"No Skin Test History Data Returned!"}},
    };
    // First-column texts only, because the case table fixes the row texts alone.
    auto texts = [](zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            SetReply(k.reply);
            GetImmHistoryData();
            EXPECT_EQ(texts(c.lvImmHistory), k.chart);
            EXPECT_EQ(texts(immAdd.lvHistory), k.imm);
            EXPECT_EQ(texts(skinAdd.lvHistory), k.skin);
            EXPECT_EQ(Captions(c.lvImmHistory), kChartHistoryCaptions);
            EXPECT_EQ(immAdd.lvHistory.ColumnHeaders().Count(), 10);
            EXPECT_EQ(skinAdd.lvHistory.ColumnHeaders().Count(), 11);
            EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        }
        // Every column of each list in its place.
        SetReply("3" + RS + imm + RS + skin + RS);
        GetImmHistoryData();
        EXPECT_EQ(
            Rows(c.lvImmHistory),
            (std::vector<std::string>{"11/04/26@09:30|2-MMR|FEVER||CLINIC|||MMR VACCINE|DOC,A|I",
                                      "11/05/26|PPD||NEGATIVE|CLINIC|0|11/07/2026|PPD|DOC,B|S"}));
        EXPECT_EQ(Rows(immAdd.lvHistory),
                  (std::vector<std::string>{
                      "11/04/26@09:30|2-MMR|FEVER|CLINIC|MMR VACCINE|DOC,A|3|77|40|3261104.093"}));
        EXPECT_EQ(Rows(skinAdd.lvHistory),
                  (std::vector<std::string>{
                      "11/05/26|PPD|NEGATIVE|CLINIC|0|11/07/2026|DOC,B|1|78|41|3261105"}));

        // A failure empties the chart's and the immunization window's rows
        // and keeps the skin-test window's.
        SetReply("-1" + RS + "History is not available." + RS);
        Robot::Get().ExpectMsgBox("History is not available.");
        GetImmHistoryData();
        EXPECT_EQ(c.lvImmHistory.ListItems().Count(), 0);
        EXPECT_EQ(immAdd.lvHistory.ListItems().Count(), 0);
        EXPECT_EQ(skinAdd.lvHistory.ListItems().Count(), 1);
        EXPECT_EQ(Captions(c.lvImmHistory), kChartHistoryCaptions);
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

// The same count rule as for the other replies: N counts itself, empty records are skipped and
// short ones are padded to six columns. Unlike the history loader, an empty reply lists nothing
// and shows no message row.
TEST_F(ChartLists, ForecastRepliesOfEveryForm) {
    UseBareEntryWindows();
    Serve("ZOR GET IMM FORECAST DATA");
    const std::string a = "INFLUENZA^DUE NOW^12/01/2026^FLU^1^1";
    struct Case {
        const char *name;
        std::string reply;
        std::vector<std::string> rows;
    } cases[] = {
        {"one record", "2" + RS + a + RS, {"INFLUENZA|DUE NOW|12/01/2026|FLU|1|1"}},
        {"an empty record and a short one",
         "4" + RS + RS + a + RS + "MMR^DUE" + RS,
         {"INFLUENZA|DUE NOW|12/01/2026|FLU|1|1", "MMR|DUE||||"}},
        {"one with a text", "1" + RS + "NONE DUE^X" + RS, {"NONE DUE|||||"}},
        {"one with an empty record", "1" + RS + RS + a + RS, {}},
        {"an empty reply", "", {}},
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            SetReply(k.reply);
            GetImmForecastData();
            EXPECT_EQ(Rows(c.lvImmForecast), k.rows);
            EXPECT_EQ(Rows(immAdd.lvForecast), k.rows);
            EXPECT_EQ(Rows(skinAdd.lvForecast), k.rows);
            EXPECT_EQ(c.lvImmForecast.ColumnHeaders().Count(), 6);
        }
        // A known row before the failure, so that the three lists can be shown to keep it.
        SetReply("2" + RS + a + RS);
        GetImmForecastData();
        // A failure keeps all three lists as they were.
        SetReply("-1" + RS + "Forecast is not available." + RS);
        Robot::Get().ExpectMsgBox("Forecast is not available.");
        GetImmForecastData();
        for (zor::ListView *list : {&c.lvImmForecast, &immAdd.lvForecast, &skinAdd.lvForecast})
            EXPECT_EQ(Rows(*list),
                      std::vector<std::string>{"INFLUENZA|DUE NOW|12/01/2026|FLU|1|1"});
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

// ---- the demo clinic ------------------------------------------------------------

// The demo clinic in the default view, the last 365 days: DUNMORROW,BRUNO D
// (4) has more than a page of education and radiology and coming
// appointments; JUNIPERO,ELLIOT (10) has nothing; QUILLWORTH,AUGUSTIN (44), a
// child, has a forecast and immunizations.
class DemoLists : public ChartLists {
protected:
    // Uses the demo folder with its own dictionaries and users instead of Start. The view covers
    // the 365 days up to today, read from the runtime's clock.
    void SetUp() override {
        Robot::Get().Reset();
        testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"; // the demo's own users
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTAP", "ZORTXR", "ZORTEP", "ZORIMDH", "ZORIMDF"});
        // The two ends of the view are formatted as mm/dd/yy, the same form ChartLists uses.
        const rt::DateTime today = rt::Date();
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, today), "mm/dd/yy");
        gsDataViewEnd = rt::Format(today, "mm/dd/yy");
        gnViewOption = 2;
        gnViewNumber = 10;
        ChartLoaders() = {};
        ImmEntryWindows() = {};
        ConnectChart();
    }
};

// Patient 4's tabs each hold more than one page.
TEST_F(DemoLists, TheTabsListThePatientsYear) {
    gsPatientIEN = "4";
    InChart([&](frmChart &c) {
        EXPECT_GT(c.lvEDProto.ListItems().Count(), 25);
        EXPECT_GT(c.lvXRAY.ListItems().Count(), 25);
        // Past appointments of the view and coming ones, the latest first.
        const int appts = c.lvSDAppt.ListItems().Count();
        ASSERT_GT(appts, 1);
        // The first row is later than today and the last is earlier, so coming appointments are
        // listed ahead of past ones.
        const auto first = rt::CDate(c.lvSDAppt.ListItems()(1).Text());
        const auto last = rt::CDate(c.lvSDAppt.ListItems()(appts).Text());
        ASSERT_TRUE(first && last);
        EXPECT_GT(*first, rt::Date());
        EXPECT_LT(*last, rt::Date());
        for (zor::ListView *list : {&c.lvEDProto, &c.lvXRAY}) {
            const std::string date = list->ListItems()(1).Text();
            // Only the part before "@" is parsed; a date without a time parses whole.
            const auto when = rt::CDate(date.substr(0, date.find('@')));
            ASSERT_TRUE(when) << date;
            // The newest education and radiology row must fall inside the view.
            EXPECT_GE(*when, *rt::DateAdd("d", -365, rt::Date()));
        }
    });
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());

    // The second chart of this test, for patient 10, who has nothing on file.
    gsPatientIEN = "10";
    InChart([&](frmChart &c) {
        EXPECT_EQ(Rows(c.lvEDProto), std::vector<std::string>{"No Education Data Found"});
        EXPECT_EQ(c.lvXRAY.ListItems()(1).Text(), "No Radiology Data Found");
        EXPECT_EQ(c.lvXRAY.ListItems().Count(), 1);
        EXPECT_EQ(Rows(c.lvSDAppt), std::vector<std::string>{"No Appointments Found||||"});
    });
}

// Patient 44's forecast and immunization history are real rows, not no-data rows. The skin-test
// list holds exactly one row.
TEST_F(DemoLists, AChildHasAForecastAndImmunizations) {
    UseBareEntryWindows();
    gsPatientIEN = "44";
    InChart([&](frmChart &c) {
        GetImmForecastData();
        GetImmHistoryData();
        ASSERT_GT(c.lvImmForecast.ListItems().Count(), 0);
        EXPECT_NE(c.lvImmForecast.ListItems()(1).Text(), "No Immunizations Are Due");
        EXPECT_GT(immAdd.lvHistory.ListItems().Count(), 0);
        EXPECT_NE(immAdd.lvHistory.ListItems()(1).Text(), "No Immunization History Records Found");
        EXPECT_EQ(Rows(skinAdd.lvHistory).size(), 1u);
    });
}

} // namespace chart_lists_test_cases
