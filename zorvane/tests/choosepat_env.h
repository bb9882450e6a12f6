// The patient-selection tests' world: a small clinic on the stand-in (two
// divisions, patients with charts at one or both, sensitive patients and an
// inpatient, a page and more of patients), users with and without the keys
// that matter, and helpers that drive the patient window through the robot.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmSensitivePatient.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

#include <any>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace choosepat_env {

using zor::robot::Robot;

// Reads a demo fixture file whole. If the file cannot be opened, nothing is inserted and the
// result is an empty string.
inline std::string ReadDemo(const std::string &name) {
    std::ifstream in(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Users (access / verify): every one at division 1.
struct User {
    // These are the codes that sign-on sends. Each pair must match a user line in Site.
    const char *access, *verify;
};
inline const User kProgrammer{"PROG1234", "PROG!5678"};   // 1, "@", no DG keys
inline const User kClinician{"CLIN1234", "CLIN!5678"};    // 2, SSN 900000002
inline const User kRover{"ROVER123", "ROVER!456"};        // 3, ZORDIVALL
inline const User kSensitivity{"SENSE123", "SENSE!456"};  // 4, DG SENSITIVITY
inline const User kOfficer{"OFFICE12", "OFFICE!34"};      // 5, DG SECURITY OFFICER
inline const User kNoSSN{"NOSSN123", "NOSSN!456"};        // 6, no SSN
inline const User kRecordAccess{"ACCESS12", "ACCESS!34"}; // 7, no SSN, DG RECORD ACCESS

inline std::string Site() {
    // Two divisions and seven users, all at division 1, with the keys their User constants note.
    // Users 6 and 7 have no ssn field.
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
           "user 1 \"PROGRAMMER,PAT\" access=PROG1234 verify=PROG!5678 access-string=\"@\" "
           "ssn=900000001 "
           "divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 ssn=900000002 divisions=1 "
           "keys=\"ZORVANE\"\n"
           "user 3 \"ROVER,RAY\" access=ROVER123 verify=ROVER!456 ssn=900000003 divisions=1 "
           "keys=\"ZORVANE;ZORDIVALL\"\n"
           "user 4 \"SENSE,SANDY\" access=SENSE123 verify=SENSE!456 ssn=900000004 divisions=1 "
           "keys=\"ZORVANE;DG SENSITIVITY\"\n"
           "user 5 \"OFFICER,OLIVE\" access=OFFICE12 verify=OFFICE!34 ssn=900000005 divisions=1 "
           "keys=\"ZORVANE;DG SECURITY OFFICER\"\n"
           "user 6 \"NOSSN,NOEL\" access=NOSSN123 verify=NOSSN!456 divisions=1 keys=\"ZORVANE\"\n"
           "user 7 \"ACCESS,ABE\" access=ACCESS12 verify=ACCESS!34 divisions=1 "
           "keys=\"ZORVANE;DG RECORD ACCESS\"\n";
}

// Wraps the text in double quotes without escaping anything, so the text must not hold a quote of
// its own.
inline std::string Quote(const std::string &s) {
    return "\"" + s + "\"";
}

// One patient: its registration node, charts by division and security level.
inline std::string Patient(int ien, const std::string &name, const std::string &sex,
                           const std::string &dob, const std::string &ssn,
                           const std::vector<std::pair<int, std::string>> &charts,
                           const std::string &ward = "", const std::string &level = "") {
    // Builds global-set lines for one patient. Node 0 holds the name, sex, date of birth and SSN
    // in pieces one, two, three and nine. Then come the B and SSN index entries, an optional ward,
    // and one node per chart.
    const std::string n = std::to_string(ien);
    std::string g =
        "^DPT(" + n + ",0)=" + Quote(name + "^" + sex + "^" + dob + "^^^^^^" + ssn) + "\n";
    g += "^DPT(\"B\"," + Quote(name) + "," + n + ")=\"\"\n";
    g += "^DPT(\"SSN\"," + Quote(ssn) + "," + n + ")=\"\"\n";
    if (!ward.empty()) g += "^DPT(" + n + ",.1)=" + Quote(ward) + "\n";
    g += "^KEMRAPAT(" + n + ",0)=" + Quote(n) + "\n";
    for (const auto &[division, chart] : charts) {
        const std::string status =
            chart.size() > 2 && chart.substr(chart.size() - 2) == ":I" ? "I" : "";
        const std::string number = status.empty() ? chart : chart.substr(0, chart.size() - 2);
        g += "^KEMRAPAT(" + n + ",41," + std::to_string(division) +
             ",0)=" + Quote(std::to_string(division) + "^" + number + "^^^" + status) + "\n";
    }
    // A security level adds a DGSL node and its B index entry. An empty level adds neither.
    if (!level.empty()) {
        g += "^DGSL(" + n + ",0)=" + Quote(name + "^" + level + "^1^3240115.093") + "\n";
        g += "^DGSL(\"B\"," + Quote(name) + "," + n + ")=\"\"\n";
    }
    return g;
}

// An internal date (YYYMMDD) of a date.
inline std::string Internal(const rt::DateTime &d) {
    // Gives three digits of years past 1700, then two digits of month and two of day. A month of 3
    // and a day of 9 make the last four digits 0309.
    return std::to_string((rt::Year(d) - 1700) * 10000 + rt::Month(d) * 100 + rt::Day(d));
}

inline rt::DateTime EighteenMonthsAgo() {
    // Eighteen months before the date rt::Date returns, which follows the clock that SetUp resets.
    return *rt::DateAdd("m", -18, rt::Date());
}

inline std::string Globals() {
    // Fifteen named patients followed by sixty page patients. All have charts at division 1 except
    // patient 2 (division 2 only) and patient 3 (both divisions).
    std::string g;
    g += Patient(1, "ADAMS,ALICE", "F", "2800101", "900000101", {{1, "1234"}});
    g += Patient(2, "ADAMS,BOB", "M", "2900102", "900000102", {{2, "1234"}});
    g += Patient(3, "BAKER,CARL", "M", "2900102", "900000103", {{1, "5678"}, {2, "1234"}});
    g += Patient(4, "CLOSED,CHART", "F", "2700505", "900000104", {{1, "4444:I"}});
    g += Patient(5, "EVERS,EVE", "F", "2750606", "900000105", {{1, "5005"}}, "", "1");
    g += Patient(6, "INWARD,IRIS", "F", "2600707", "900000106", {{1, "6006"}}, "3 WEST", "1");
    g += Patient(7, "LEVEL,ZERO", "M", "2650808", "900000107", {{1, "7007"}}, "", "0");
    g += Patient(8, "SMITH,JOHN", "M", "2700909", "900001234", {{1, "8008"}});
    g += Patient(9, "SMITH,JOHNNY", "M", "2711010", "900005678", {{1, "9009"}});
    g += Patient(10, "SMITH,JANE", "F", "2721111", "900009999", {{1, "1010"}});
    // This patient's SSN is the clinician's, matching the gsUserSSN that SetUp sets.
    g += Patient(11, "OWN,ORSON", "M", "2550101", "900000002", {{1, "1111"}});
    // The date of birth moves with the clock, so this patient is always eighteen months old on the
    // day the test runs.
    g += Patient(12, "TODDLER,TIM", "M", Internal(EighteenMonthsAgo()), "900000112", {{1, "1212"}});
    g += Patient(13, "DAVIS,DORA", "F", "2900102", "900000113", {{1, "1313"}});
    g += Patient(14, "LEVEL,TWO", "F", "2660909", "900000114", {{1, "1414"}}, "", "2");
    g += Patient(15, "EVANS,EVAN", "M", "2700101", "900000115", {{1, "1515"}});
    // For i=7 the suffix is "07", giving name PAGE,P07, SSN 910000107 and chart 2007. Odd values
    // of i are F.
    for (int i = 1; i <= 60; ++i) {
        const std::string two = std::to_string(100 + i).substr(1);
        g += Patient(100 + i, "PAGE,P" + two, i % 2 ? "F" : "M", "2800101", "9100001" + two,
                     {{1, std::to_string(2000 + i)}});
    }
    return g;
}

inline varnix::RecordSetSession &WalksOf(varnix::Session &s) {
    // One RecordSetSession per server session, made on first use and kept in the session's data,
    // so later calls for the same session share it.
    auto &slot = s.data["recordset.walks"];
    if (!slot.has_value()) slot = std::make_shared<varnix::RecordSetSession>();
    return *std::any_cast<std::shared_ptr<varnix::RecordSetSession> &>(slot);
}

inline varnix::RecordSetContext ContextOf(varnix::Session &s) {
    varnix::RecordSetContext ctx(s.globals(), s.dictionary());
    ctx.signedOn = s.signedOn;
    ctx.duz = s.duz;
    ctx.duz2 = s.duz2;
    // The key check captures the session by reference, so the context must not outlive the
    // session.
    ctx.hasKey = [&s](const std::string &key) { return s.hasKey(key); };
    ctx.session = &WalksOf(s);
    return ctx;
}

class PatientSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the robot, the clock and the start-up globals before each test, then sets the
        // chart opener to record the chosen patient.
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        gbPIMS53 = kTrue;
        gbCheckOwnRecord = kFalse;
        gbLogAllAccess = kFalse;
        gsUserSSN = "900000002";
        gbChartMode = kTrue;
        gnSelectFor = 0;
        gbReturnToMain = kFalse;
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gsDataViewStartFM.clear();
        gsDataViewEndFM.clear();
        ClearCurrentPatient();
        PatientOpeners() = {};
        // The opener captures this, which is why TearDown clears the openers. When mainMenu is
        // set, it also sets gbReturnToMain.
        PatientOpeners().Chart = [this] {
            charts.push_back(gsPatientName);
            if (mainMenu) gbReturnToMain = kTrue;
        };
    }
    void TearDown() override {
        // The robot's checks run first, then open forms are discarded before the environment is
        // released.
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        zorvane::PatientOpeners() = {};
        rt::ResetClock();
    }

    // Starts the stand-in and signs on; `keys` is what start-up would load
    // (and, unless `keysOnServer` is off, what the user holds on the stand-in).
    void Start(const User &user, const std::vector<std::string> &keys = {"ZORVANE"},
               bool programmer = false, bool keysOnServer = true) {
        zorvane::testenv::Options o;
        o.keysOnServer = keysOnServer;
        // No fixture is used: the server is built from the three demo dictionaries plus Globals
        // and Site.
        o.fixture.clear();
        o.dictionaryText = ReadDemo("site.dd") + ReadDemo("patients.dd") + ReadDemo("security.dd");
        o.globalsText = Globals();
        o.siteText = Site();
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys, programmer);
        // The list requests of the patient search, as they arrive.
        env->Server().registerProcedure("WEX GENLIST",
                                        [this](varnix::Session &s, const varnix::Request &r) {
                                            // Only patient-search list requests, the ones holding
                                            // "SC:PAT|ZORSC1", are recorded. Every request is
                                            // still answered by GetRecordList with this session's
                                            // context.
                                            if (r.text.find("SC:PAT|ZORSC1") != std::string::npos) {
                                                // Taken because Searches reads the same vector under
                                                // the mutex.
                                                std::lock_guard lock(mutex);
                                                searches.push_back(r.text);
                                            }
                                            auto ctx = ContextOf(s);
                                            return varnix::GetRecordList(ctx, r.text);
                                        });
    }

    // The demo clinic as varnixd serves it, signed on with these codes.
    void StartDemo(const User &user, const std::vector<std::string> &keys) {
        zorvane::testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"; // the demo's own users stay
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(keys);
    }

    // Every filing of "DG SECURITY LOG" is refused (and counted).
    void RefuseLogFilings() {
        env->Server().registerProcedure(
            "WEX FILER", [this](varnix::Session &s, const varnix::Request &r) {
                // Only filings whose second piece is DG SECURITY LOG are refused, with a -1 reply,
                // and recorded. All others go to FileRecords as usual.
                if (r.piece(2) == "DG SECURITY LOG") {
                    std::lock_guard lock(mutex);
                    refusedFilings.push_back(r.text);
                    return std::string("-1\x1e") + "The log is out of order.\x1e";
                }
                auto ctx = ContextOf(s);
                return varnix::FileRecords(ctx, r.text);
            });
    }

    std::vector<std::string> Searches() {
        // Returns a copy taken while holding the lock.
        std::lock_guard lock(mutex);
        return searches;
    }

    // Shows the patient window and runs `steps` in it; the window is
    // closed afterwards when the steps left it open.
    void InWindow(const std::function<void(zorvane::frmChoosePat &)> &steps) {
        bool ran = false;
        // Registered before ShowChoosePatient opens the modal window. The ran flag shows that the
        // window actually appeared.
        Robot::Get().OnModal("frmChoosePat", [&](zor::Form &f) {
            auto &w = dynamic_cast<zorvane::frmChoosePat &>(f);
            ran = true;
            steps(w);
            // Exit is clicked only when the steps left the window loaded.
            if (w.IsLoaded()) Robot::Get().Click(w, "cmdExit");
        });
        zorvane::ShowChoosePatient();
        EXPECT_TRUE(ran);
    }

    // Types the text and presses Display.
    static void Search(zorvane::frmChoosePat &w, const std::string &text) {
        Robot::Get().Retype(w.txtEntry, text);
        Robot::Get().Click(w, "cmdDisplay");
    }

    // Column 0 gives each item's text and any other number gives that sub-item. Items are counted
    // from 1.
    static std::vector<std::string> Rows(zorvane::frmChoosePat &w, int column = 0) {
        std::vector<std::string> rows;
        for (int i = 1; i <= w.lvChoosePat.ListItems().Count(); ++i) {
            zor::ListItem &it = w.lvChoosePat.ListItems()(i);
            rows.push_back(column == 0 ? it.Text() : it.SubItem(column));
        }
        return rows;
    }

    // Double-clicks the listed row.
    static void Choose(zorvane::frmChoosePat &w, int row) {
        // The row is selected before the double click reaches the list.
        Robot::Get().ChooseRow(w.lvChoosePat, row);
        Robot::Get().DblClick(w.lvChoosePat);
    }

    std::vector<std::string> Recorded(const std::string &kind) {
        return env->Server().recorded(kind);
    }

    // The access entries filed for a patient: entry number to node 0.
    std::vector<std::pair<std::string, std::string>> Accesses(const std::string &patient) {
        std::vector<std::pair<std::string, std::string>> out;
        auto &g = env->Server().globals();
        // Walks DGSL(patient,50,*) with order, starting after "0", so entries come in collating
        // order. The walk ends at the empty subscript that order returns after the last entry.
        for (std::string e = g.order("DGSL", {patient, "50", "0"}); !e.empty();
             e = g.order("DGSL", {patient, "50", e}))
            out.emplace_back(e, g.get("DGSL", {patient, "50", e, "0"}));
        return out;
    }
    std::string LogNode(const std::string &patient) {
        // Node 0 of the patient's DGSL entry, the one Patient writes for a security level.
        return env->Server().globals().get("DGSL", {patient, "0"});
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
    std::vector<std::string> charts; // patients whose chart opened
    bool mainMenu = false;           // the chart leaves through "Main Menu"
    // Guards searches and refusedFilings, which the server procedures write and the tests read.
    std::mutex mutex;
    std::vector<std::string> searches, refusedFilings;
};

} // namespace choosepat_env
