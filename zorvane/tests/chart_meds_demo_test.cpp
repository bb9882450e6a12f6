// The "Meds" tab in the demo clinic: a chart's visit medications of the
// default view (the last 365 days), another range by Refresh, and the
// prescriptions "Med Profile" loads.
#include "chart_meds_env.h"

#include "varnix/store/globals.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/common/libcalls.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_meds_demo_test_cases {

using namespace zorvane;
using namespace meds_env;

// Fixture for the demo clinic with one division. Each test sets a patient and a view, then opens
// the chart through InChart.
class DemoMeds : public ::testing::Test {
protected:
    void SetUp() override {
        // The robot is reset before the environment is built, so modal handlers and message boxes
        // queued by an earlier test cannot answer this one.
        Robot::Get().Reset();
        zorvane::testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n";
        // Replies are fast unless ZOR_REAL_WAIT is set. Any value turns fast replies off,
        // including an empty one.
        o.fastReplies = std::getenv("ZOR_REAL_WAIT") == nullptr;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTRX", "ZORTLR", "ZORRXMP", "ZORRXPMR", "ZORRXPMD"});
        goPackageVersions->put_Value("Pharmacy", "7.0");
        const std::string today = rt::Format(rt::Date(), "mm/dd/yy");
        // The default view runs from 365 days ago to today. Tests that need another range
        // overwrite gsDataViewStart before InChart.
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = today;
        gnViewOption = 2;
        gnViewNumber = 10;
        // The flag starts cleared so that Med Profile reads the prescriptions instead of reusing
        // arrays left by an earlier test.
        gbRXArraysLoaded = kFalse;
        // Loaders and openers are emptied before Connect. Only the chart data loader and the Meds
        // tab's own connections are then in place.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::MedsTab::Connect();
    }
    void TearDown() override {
        // The check runs before anything is cleared. A handler or expected message box that
        // nothing used fails the test.
        Robot::Get().CheckAllUsed();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
        env.reset();
    }
    // The handler is registered first, because ShowChart shows the chart modally and only returns
    // after the handler closes it. If `inside` left the chart loaded, it is closed here.
    void InChart(const std::function<void(frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }
    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

TEST_F(DemoMeds, TheYearOfAChronicPatientAndHisPrescriptions) {
    gsPatientIEN = "4";
    gsPatientName = "DUNMORROW,BRUNO D";
    int16_t count = -1;
    VBool pharmacyPatient = kFalse;
    // The opener takes its snapshot at the moment the profile window would open, after the
    // prescriptions were read.
    ChartOpeners().MedProf = [&] {
        count = gnRXCount;
        pharmacyPatient = gbPharmacyPatient;
    };
    InChart([&](frmChart &c) {
        const auto rows = Rows(c.lvMedications);
        EXPECT_GT(rows.size(), 25u) << "more than a batch in the default view";
        ASSERT_FALSE(rows.empty());
        // Only the first row of a visit carries its date. Later rows of the same visit start with
        // a blank, as " |".
        EXPECT_NE(rows.front()[0], ' ') << "the newest visit is dated";
        EXPECT_EQ(gsOutpatientSiteIEN, "1");
        EXPECT_EQ(gbPolvanRunning, kTrue);
        EXPECT_EQ(gsDefaultPatientStatus, "OUTPATIENT");

        // Another range: the first year of the history, ten years back.
        const double start = c.DTPickerMedStartDate.Value();
        // Turns a date serial into the mm/dd/yyyy text a user would type.
        auto typed = [](double d) { return rt::Format(rt::DateTime::FromSerial(d), "mm/dd/yyyy"); };
        // Picks the 730 days before the default start. With the start 365 days ago, the range runs
        // from 1095 to 366 days before today.
        Robot::Get().Type(c.DTPickerMedStartDate, typed(start - 730));
        Robot::Get().Type(c.DTPickerMedEndDate, typed(start - 1));
        Robot::Get().Click(c.cmdMedRefresh);
        const auto older = Rows(c.lvMedications);
        EXPECT_GT(older.size(), 1u);
        EXPECT_NE(older, rows);

        Robot::Get().Click(c.cmdMedProfile);
        EXPECT_GT(count, 0);
        EXPECT_EQ(pharmacyPatient, kTrue);
        // The prescription arrays are 1-based: entries 1 to count hold prescriptions.
        for (int b = 1; b <= count; ++b) {
            EXPECT_FALSE(gaRXNumber[b].empty()) << b;
            EXPECT_FALSE(gaRXIssueDate[b].empty()) << b;
        }
    });
}

TEST_F(DemoMeds, APatientWithoutAPharmacyRecord) {
    gsPatientIEN = "7";
    gsPatientName = "GALLOWAY,DELPHINE";
    // The flag starts true, so the test can only pass if the opener sets it false.
    VBool pharmacyPatient = kTrue;
    ChartOpeners().MedProf = [&] { pharmacyPatient = gbPharmacyPatient; };
    // The view reaches back to 01/01/00 so the list is not empty.
    gsDataViewStart = "01/01/00";
    InChart([&](frmChart &c) {
        EXPECT_GT(c.lvMedications.ListItems().Count(), 0);
        Robot::Get().Click(c.cmdMedProfile);
        EXPECT_EQ(pharmacyPatient, kFalse);
        EXPECT_EQ(gnRXCount, 0);
    });
}

// A date range lists the medications of every visit in it, not of the
// newest ten: two years of monthly visits show as many visits on the Meds
// tab as on the POVs tab.
TEST_F(DemoMeds, ADateRangeListsEveryVisitInIt) {
    // ZORTPV takes the place of ZORRXMP among the keys, and the test then compares the POVs list
    // with the Meds list.
    env->SetUserKeys({"ZORTRX", "ZORTLR", "ZORTPV", "ZORRXPMR", "ZORRXPMD"});
    gsPatientIEN = "4";
    gsPatientName = "DUNMORROW,BRUNO D";
    gsDataViewStart = rt::Format(*rt::DateAdd("d", -730, rt::Date()), "mm/dd/yy");
    // Collects each non-blank first-column text, which is one per visit date. The set drops
    // duplicates and ignores order.
    auto dated = [](zor::ListView &list) {
        std::set<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            const std::string text = list.ListItems()(i).Text();
            if (text.find_first_not_of(' ') != std::string::npos) out.insert(text);
        }
        return out;
    };
    InChart([&](frmChart &c) {
        const std::set<std::string> visits = dated(c.lvPOVs), meds = dated(c.lvMedications);
        EXPECT_GE(visits.size(), 20u);
        EXPECT_EQ(meds, visits);
        // Refresh over the same two years lists them again.
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(dated(c.lvMedications), visits);
    });
}

// The medication step of a chart load for ten years of visit medications;
// run by hand: --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'.
TEST_F(DemoMeds, DISABLED_BenchmarkTenYearsOfVisitMedications) {
    // About 2,000 medications at monthly visits of a patient without history.
    std::string more;
    // Medication numbers count up from 900000. Visit numbers are 900000 plus the month offset, so
    // the two kinds of number never need to differ.
    long med = 900000;
    const rt::DateTime today = rt::Date();
    // 120 monthly visits with 17 medications each make 2,040 medications over ten years.
    for (int visit = 0; visit < 120; ++visit) {
        const std::string when =
            VADT(rt::Format(*rt::DateAdd("m", -visit, today), "mm/dd/yyyy")) + ".1";
        const std::string v = std::to_string(900000 + visit);
        // Patient 10 sits in the fifth piece of the visit record. Each medication points to
        // patient 10 and to visit v, and is indexed under "C" by patient.
        more += "^KEMRAVSIT(" + v + ",0)=\"" + when + "^^^^10^1^A\"\n";
        for (int k = 0; k < 17; ++k, ++med)
            more += "^KEMRAVMED(" + std::to_string(med) + ",0)=\"" + std::to_string(1 + k % 6) +
                    "^10^" + v + "^^1 TAB PO QD^30^30\"\n^KEMRAVMED(\"C\",10," +
                    std::to_string(med) + ")=\"\"\n";
    }
    // The records must be in the globals before the chart opens, or the load cannot find them.
    ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), more, nullptr));
    gsPatientIEN = "10";
    // Eleven years back covers all 120 months. View number 9999 leaves the count of visits
    // unbounded.
    gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -11, today), "mm/dd/yy");
    gnViewNumber = 9999;
    InChart([&](frmChart &c) {
        const auto begin = std::chrono::steady_clock::now();
        // The step already ran once when the chart loaded. This call times a second run on its
        // own.
        c.GetPolvanMedData();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
        std::printf("medication step: %d rows in %lld ms\n", c.lvMedications.ListItems().Count(),
                    static_cast<long long>(ms));
        const auto readBegin = std::chrono::steady_clock::now();
        // The read is timed separately over the same range, so it can be told apart from filling
        // the list.
        VisitMedicationRead read;
        ASSERT_TRUE(read.Create());
        read.SetUp(gsDataViewStart, gsDataViewEnd);
        ASSERT_TRUE(read.Read());
        std::printf("of which the read: %zu records in %lld ms\n", read.Rows().size(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - readBegin)
                                               .count()));
    });
}

} // namespace chart_meds_demo_test_cases
