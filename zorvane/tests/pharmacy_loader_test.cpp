// The prescription windows' loader: the last 365 days of the patient's
// prescriptions in the shared arrays, through the chart's own read.
#include "pharmacy_env.h"

#include "varnix/recordset/entrycondition.h"
#include "zorvane/pharmacy/prescriptions.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_loader_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

class LoaderTest : public PharmacyTest {
protected:
    void TearDown() override {
        varnix::ObserveListConditions(nullptr);
        PharmacyTest::TearDown();
    }
    int Reads() { return env->Server().requestCount("WEX GENLIST"); }
    // The Conditions the stand-in was sent, in order.
    std::vector<std::string> Conditions() {
        std::lock_guard<std::mutex> lock(mutex);
        return conditions;
    }
    void ObserveConditions() {
        varnix::ObserveListConditions([this](const std::string &c) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!c.empty()) conditions.push_back(c);
        });
    }
    std::vector<std::string> conditions;
};

TEST_F(LoaderTest, TheLastYearOnceUntilTheFlagIsCleared) {
    // The window runs from 01/01/05 (a month's first day) through 01/01/06.
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    gsDefaultPatientStatus = "OUTPATIENT";
    LoadPatientPrescriptions();
    EXPECT_EQ(gbRXArraysLoaded, kTrue);
    EXPECT_EQ(gbPharmacyPatient, kTrue);
    ASSERT_EQ(gnRXCount, 2);
    EXPECT_EQ(gaRXNumber[1], "200001");
    EXPECT_EQ(gaRXIssueDate[1], "01/10/05");
    EXPECT_EQ(gaRXNumber[2], "200002");
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    const int reads = Reads();
    LoadPatientPrescriptions();
    EXPECT_EQ(Reads(), reads) << "current arrays are not read again";
    EXPECT_EQ(gnRXCount, 2);

    // A year later neither is in the window.
    rt::SetFixedNow(*rt::MakeDateTime(2007, 1, 1, 10, 0));
    gbRXArraysLoaded = kFalse;
    LoadPatientPrescriptions();
    EXPECT_EQ(gbRXArraysLoaded, kTrue);
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gaRXNumber.size(), 2u) << "one empty element";
}

TEST_F(LoaderTest, NoPharmacyRecordAndAFailedRead) {
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    gsPatientIEN = "4";
    LoadPatientPrescriptions();
    EXPECT_EQ(gbPharmacyPatient, kFalse);
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gbRXArraysLoaded, kTrue);

    // A read without the server leaves nothing loaded, and says so.
    gsPatientIEN = "1";
    gbRXArraysLoaded = kFalse;
    env->Disconnect();
    Robot::Get().ExpectMsgBox("Not read:\r\n  the patient's prescriptions\r\n");
    LoadPatientPrescriptions();
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gbRXArraysLoaded, kFalse);
}

TEST_F(LoaderTest, TheConditionAtTheStandInCountsOnTheNumberNotTheCalendar) {
    ObserveConditions();
    gsPatientIEN = "5";
    struct Case {
        int y, m, d;
        const char *condition;
    };
    const Case cases[] = {
        // A window from a month's first day: the lower bound ends in "00".
        {2006, 1, 1, "52!.01 .GT. \"0\" AND 52;1 .GT. \"3050100\" AND 52;1 .LT. \"3060102\""},
        // A window to the 31st: the upper bound ends in "32".
        {2005, 12, 31, "52!.01 .GT. \"0\" AND 52;1 .GT. \"3041230\" AND 52;1 .LT. \"3051232\""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.condition);
        rt::SetFixedNow(*rt::MakeDateTime(k.y, k.m, k.d, 10, 0));
        gbRXArraysLoaded = kFalse;
        const size_t before = Conditions().size();
        LoadPatientPrescriptions();
        ASSERT_EQ(Conditions().size(), before + 1);
        EXPECT_EQ(Conditions().back(), k.condition);
    }
}

TEST_F(LoaderTest, RefillsDoneLeftAndLastFill) {
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    gsPatientIEN = "5";
    LoadPatientPrescriptions();
    EXPECT_EQ(gsPharmacyPatientStatus, "NURSING HOME");
    // The one issued late on the day before the window stays out; the one
    // issued late on its last day is in.
    struct Row {
        const char *number, *ordered, *done, *left, *lastFill, *status;
    };
    const Row rows[] = {
        {"500001", "0", "", "0", "01/15/05", "ACTIVE"},
        {"500002", "1", "3", "0", "04/01/05", "ACTIVE"},
        {"500003", "2", "1", "1", "06/01/05", "EXPIRED"},
        {"500005", "2", "", "2", "", "ACTIVE"},
    };
    ASSERT_EQ(gnRXCount, 4);
    for (int n = 1; n <= 4; ++n) {
        const Row &r = rows[n - 1];
        SCOPED_TRACE(r.number);
        EXPECT_EQ(gaRXNumber[n], r.number);
        EXPECT_EQ(gaRXRefillsOrdered[n], r.ordered);
        EXPECT_EQ(gaRXRefillsDone[n], r.done);
        EXPECT_EQ(gaRXRefillsLeft[n], r.left);
        EXPECT_EQ(gaRXLastFill[n], r.lastFill);
        EXPECT_EQ(gaRXStatus[n], r.status);
    }
}

} // namespace pharmacy_loader_test_cases
