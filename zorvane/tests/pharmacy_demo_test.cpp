// The pharmacy windows in the demo clinic: "Med Profile" of a patient with
// every status code, filtered, sorted and printed to PDF; "Allergies" of a
// patient with drug allergies; and a benchmark of the longest history.
#include "chart_meds_env.h"
#include "pharmacy_env.h"

#include "platform/printer/printer.h"
#include "varnix/server/reply.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/frmMedProf.h"
#include "zorvane/pharmacy/frmRXAllergy.h"
#include "zorvane/pharmacy/pharmacy.h"
#include "zorvane/pharmacy/rxentry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_demo_test_cases {

using namespace zorvane;
using namespace meds_env;

// Each test gets a fresh demo environment with one division, a year-long view window and the
// pharmacy arrays marked unloaded; TearDown undoes every global hook SetUp installs.
class DemoPharmacy : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        zorvane::testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n";
        // Replies come fast unless ZOR_REAL_WAIT is set in the process environment, whatever its
        // value.
        o.fastReplies = std::getenv("ZOR_REAL_WAIT") == nullptr;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        // An ASSERT in SetUp stops the test before its body runs, so no test runs against a
        // half-built environment.
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTRX", "ZORTLR", "ZORRXMP", "ZORRXMPD", "ZORRXMPR", "ZORRXMPP"});
        goPackageVersions->put_Value("Pharmacy", "7.0");
        // The view window opens 365 days before today and closes today, both formatted mm/dd/yy.
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gnViewOption = 2;
        gnViewNumber = 10;
        // Both flags are cleared so the meds tab reads the arrays again for this test's patient
        // instead of keeping what an earlier test loaded.
        gbRXArraysLoaded = kFalse;
        gbRXAllergyLoaded = kFalse;
        // The loader and opener tables are emptied before the meds tab and pharmacy connect, so
        // only their registrations are in force.
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::MedsTab::Connect();
        ConnectPharmacy();
    }
    void TearDown() override {
        // Fails the test if a scripted modal handler or message-box answer was queued but never
        // consumed.
        Robot::Get().CheckAllUsed();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = nullptr;
        PolvanMedsTextWidth() = nullptr;
        // The environment is reset last, after every hook that may refer to it has been cleared.
        ClearCurrentPatient();
        env.reset();
    }
    void InChart(const std::function<void(frmChart &)> &inside) {
        // The handler must be registered before ShowChart, which shows the chart modally and does
        // not return until it closes; closing it here when the body left it open lets ShowChart
        // return.
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }
    template <class W>
    void InWindow(const std::string &name, zor::CommandButton &button,
                  const std::function<void(W &)> &inside) {
        // Same pattern as InChart: the handler is queued first, then the click opens the window
        // modally and blocks until the handler unloads it.
        Robot::Get().OnModal(name, [&](zor::Form &f) {
            auto &w = dynamic_cast<W &>(f);
            inside(w);
            if (w.IsLoaded()) w.Unload();
        });
        Robot::Get().Click(button);
    }
    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

// Runs pdftotext with layout kept and output to stdout; if it does not finish within 30 seconds or
// fails to start, an empty string comes back and the text checks fail instead of hanging.
std::string PdfText(const std::string &path) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(30000)) return {};
    return p.readAllStandardOutput().toStdString();
}

TEST_F(DemoPharmacy, AProfileOfEveryStatusFilteredSortedAndPrinted) {
    gsPatientIEN = "1";
    gsPatientName = "ALDERWOOD,ADA";
    // Her whole history: every status code, some without an issue date.
    gsDataViewStart = "01/01/1990";
    QTemporaryDir dir;
    const std::string pdf = QDir(dir.path()).filePath("profile.pdf").toStdString();
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InWindow<frmMedProf>("frmMedProf", c.cmdMedProfile, [&](frmMedProf &w) {
            // The profile first lists active prescriptions only; clicking ckActiveOnly then lists
            // all of them, so the second count must be larger.
            const int active = w.lvMedications.ListItems().Count();
            EXPECT_GT(active, 0);
            Robot::Get().Click(w.ckActiveOnly);
            const int all = w.lvMedications.ListItems().Count();
            EXPECT_GT(all, active);
            // Rows() holds every prescription read, while the list leaves out those without an
            // issue date, so it holds fewer.
            EXPECT_LT(all, int(w.Rows().size())) << "those without an issue date are not listed";
            std::set<std::string> statuses;
            // List items are counted from 1; SubItem(3) is read as the status column.
            for (int i = 1; i <= all; ++i)
                statuses.insert(w.lvMedications.ListItems()(i).SubItem(3));
            for (const char *s : {"ACTIVE", "NON-VERIFIED", "REFILL", "FOR HOLD", "PENDING",
                                  "SUSPENDED", "DONE", "EXPIRED", "CANCELLED", "DELETED"})
                EXPECT_TRUE(statuses.count(s)) << s;
            // After the column click the first two rows must have dates in SubItem(6) in
            // descending order.
            Robot::Get().ClickColumn(w.lvMedications, 7);
            const auto first = rt::CDate(w.lvMedications.ListItems()(1).SubItem(6));
            const auto second = rt::CDate(w.lvMedications.ListItems()(2).SubItem(6));
            // CDate yields nothing for text it cannot parse; the ASSERT stops this body before
            // either is dereferenced.
            ASSERT_TRUE(first && second);
            EXPECT_GE(*first, *second);
            // The print dialog's answer is queued before Print, so the printout goes to the
            // temporary PDF path.
            Robot::Get().AnswerPrintDialogToPdf(pdf);
            Robot::Get().Click(w.cmdPrint);
        });
    });
    // The PDF is read only after InChart returns, when both windows have been closed.
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("MEDICATION PROFILE"), std::string::npos) << text;
    EXPECT_NE(text.find("ALDERWOOD,ADA"), std::string::npos);
    EXPECT_NE(text.find("CANCELLED"), std::string::npos);
}

TEST_F(DemoPharmacy, AllergiesOfAPatient) {
    gsPatientIEN = "1";
    gsPatientName = "ALDERWOOD,ADA";
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InWindow<frmRXAllergy>("frmRXAllergy", c.cmdMedAllergy, [&](frmRXAllergy &w) {
            EXPECT_EQ(w.lvRXAllergy.ListItems().Count(), 4);
            EXPECT_EQ(w.lvRXAllergy.ColumnHeaders()(4).Text(), "Sign/Symptoms");
        });
    });
}

// PEBBLECOMBE takes sertraline and had cyclobenzaprine: a new tramadol meets a
// critical and a significant interaction; both are shown, then intervened on
// (the clinician's signature for the critical one) and filed.
TEST_F(DemoPharmacy, ANewDrugMeetsTheCurrentPrescriptions) {
    gsPatientIEN = "63";
    gsPatientName = "PEBBLECOMBE,MORDECAI D";
    // The intervention data show to holders of ZORVANE; a new prescription
    // is the New RX button's ("ZORRXNx").
    env->SetUserKeys({"ZORVANE", "ZORTRX", "ZORTLR", "ZORRXNX"});
    Robot &r = Robot::Get();
    InChart([&](frmChart &c) {
        // Site parameters are read before New RX opens the entry window.
        ReadPharmacySiteParameters(false);
        r.OnModal("frmAddRx", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmAddRx &>(f);
            pharmacy_env::PickNext("TRAMADOL 50MG TAB");
            r.Click(w.cmdDrug);
            r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!");
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!");
            r.Click(w.cmdInteraction);

            // Quantity and clinic complete the entry so Save can reach the interaction checks.
            r.Retype(w.txtQty, "30");
            r.Focus(w.txtDaysSupply);
            pharmacy_env::PickNext("GENERAL MEDICINE");
            r.Click(w.cmdClinic);
            // The answers below are queued in order and only consumed by Save: Yes to the critical
            // check opens an intervention, Yes to the significant one opens a second, then No
            // declines printing.
            r.ExpectMsgBox("CRITICAL DRUG INTERACTION DETECTED !!", zor::vbYes);
            r.OnModal("frmIntervene", [&r](zor::Form &f) {
                auto &i = dynamic_cast<frmIntervene &>(f);
                // The signature is typed with a carriage return, as Enter ends it.
                r.Type(i.txtSig, "caseysign\r");
                EXPECT_EQ(i.cbType.Text(), "CRITICAL DRUG INTERACTION");
                EXPECT_EQ(i.cbType.ListCount(), 7) << "PROVIDER CONTACTED once";
                r.Type(i.txtReason, "WATCH FOR SEROTONIN SYNDROME");
                r.Click(i.cmdOK);
            });
            r.ExpectMsgBox("SIGNIFICANT DRUG INTERACTION DETECTED !!", zor::vbYes);
            r.OnModal("frmIntervene", [&r](zor::Form &f) {
                auto &i = dynamic_cast<frmIntervene &>(f);
                EXPECT_EQ(i.cbType.Text(), "SIGNIFICANT DRUG INTERACTION");
                r.Type(i.txtReason, "PATIENT TOLD");
                r.Click(i.cmdOK);
            });
            r.ExpectMsgBox("Print this Prescription Request", zor::vbNo);
            r.Click(w.cmdSave);
            // The caption must carry the prescription number the save put in gsRXEntryNumber.
            EXPECT_EQ(w.lblStatus.Caption(),
                      "RX #  " + gsRXEntryNumber + "  Request Sent to Pharmacy");
            w.Unload();
        });
        // The entry window is opened through the meds tab's New RX handler after its handler is
        // queued.
        c.Meds().cmdNewRX_Click();
    });
    varnix::Globals &g = env->Server().globals();
    // Two intervention entries must be on file: the first for patient 63, the second with "PATIENT
    // TOLD" as its reason text.
    EXPECT_EQ(varnix::Piece(g.get("ZORIVN", {"1", "0"}), '^', 2), "63");
    EXPECT_EQ(varnix::Piece(g.get("ZORIVN", {"2", "0"}), '^', 7), "2");
    EXPECT_EQ(g.get("ZORIVN", {"2", "1300", "1", "0"}), "PATIENT TOLD");
}

// Opening the profile of the longest history over eleven years and
// printing it whole; run by hand:
//   --gtest_also_run_disabled_tests --gtest_filter='*BenchmarkLongestProfile*'
TEST_F(DemoPharmacy, DISABLED_BenchmarkLongestProfile) {
    gsPatientIEN = "4";
    gsPatientName = "DUNMORROW,BRUNO D";
    // The window opens eleven years back so the longest history is read whole.
    gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -11, rt::Date()), "mm/dd/yy");
    // For this test every document goes through a hook that returns true; the hook is removed at
    // the end of the test.
    zor::printer::SetRenderHook([](const zor::printer::Document &, std::string *) { return true; });
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        // The clock starts before the profile button is clicked, so "open" includes reading and
        // listing the prescriptions.
        const auto begin = std::chrono::steady_clock::now();
        // Milliseconds elapsed since the given time point, as long long to match the %lld format.
        auto ms = [](auto since) {
            return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - since)
                                              .count());
        };
        InWindow<frmMedProf>("frmMedProf", c.cmdMedProfile, [&](frmMedProf &w) {
            std::printf("open: %zu prescriptions read, %d listed, %lld ms\n", w.Rows().size(),
                        w.lvMedications.ListItems().Count(), ms(begin));
            // Each later step is timed from a fresh time point, not from the opening.
            auto step = std::chrono::steady_clock::now();
            Robot::Get().Click(w.ckActiveOnly);
            std::printf("all listed: %d rows, %lld ms\n", w.lvMedications.ListItems().Count(),
                        ms(step));
            step = std::chrono::steady_clock::now();
            Robot::Get().ClickColumn(w.lvMedications, 6);
            std::printf("sorted by issue date: %lld ms\n", ms(step));
            step = std::chrono::steady_clock::now();
            Robot::Get().AnswerPrintDialog(true);
            Robot::Get().Click(w.cmdPrint);
            // The page count is taken from the last document the printer produced.
            std::printf("printed: %zu pages, %lld ms\n",
                        zor::printer::LastDocument()->pages.size(), ms(step));
        });
    });
    zor::printer::SetRenderHook(nullptr);
}

} // namespace pharmacy_demo_test_cases
