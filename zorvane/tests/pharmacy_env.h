// The pharmacy display windows' world: the stand-in with the pharmacy
// fixture (tests/pharmacy under the demo clinic's dictionary), the chart
// opened with its medication steps alone, the pharmacy windows connected as
// the program connects them, and a record of the prescription walks the
// stand-in was asked for.
#pragma once

#include "chart_meds_env.h"

#include "platform/printer/printer.h"
#include "zorvane/pharmacy/pharmacy.h"

namespace pharmacy_env {

using meds_env::Captions;
using meds_env::Rows;
using zor::robot::Robot;

inline std::string Dictionary() {
    std::string text = meds_env::Dictionary();
    std::string path = VARNIX_FIXTURE_DIR;
    path += "/demo/summary.dd";
    text += meds_env::ReadText(path);
    text += '\n';
    path = VARNIX_FIXTURE_DIR;
    path += "/demo/interactions.dd";
    text += meds_env::ReadText(path);
    text += '\n';
    return text;
}

// The chart's users; the clinician has an electronic signature code.
inline std::string Site() {
    std::string text = meds_env::Site();
    const std::string clinician = "user 2 \"CLINICIAN,CASEY\" initials=CC";
    const size_t at = text.find(clinician);
    if (at != std::string::npos) text.insert(at + clinician.size(), " esig=SIGN2ME");
    return text;
}

// The chooser's next showing picks `name` (one match closes it by itself).
inline void PickNext(const std::string &name) {
    Robot &r = Robot::Get();
    r.OnModal("frmChoose", [&r, name](zor::Form &f) {
        r.Retype(f, "txtEntry", name);
        r.Click(f, "cmdDisplay");
        if (!f.IsLoaded()) return;
        r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), name);
        r.Click(f, "cmdOK");
    });
}

class PharmacyTest : public ::testing::Test {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    void Start(const std::string &access, const std::string &verify) {
        using namespace zorvane;
        TearDownWorld();
        Robot::Get().Reset();
        rt::ResetClock();
        zorvane::testenv::Options o;
        o.fixture = "tests/pharmacy";
        o.dictionaryText = Dictionary();
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        SetKeys({});
        if (auto versions = goPackageVersions.Get()) versions->put_Value("Pharmacy", "7.0");
        RecordWalks(varnix::PrescriptionWalk);
        gsPatientIEN = "1";
        gsPatientName = "PROFILER,PAULA";
        gsPatientSex = "F";
        gsPatientDOB = "01/01/50";
        gsPatientSSN = "000-11-2222";
        gsPatientChartNo = "1001";
        gsDataViewStart = "01/01/05";
        gsDataViewEnd = "12/31/05";
        gnViewOption = 2;
        gnViewNumber = 10;
        gaChartRecords.assign(1, std::string());
        gbRXArraysLoaded = kFalse;
        gbRXAllergyLoaded = kFalse;
        gsRXAllergyData.clear();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        PolvanMedsTextWidth() = nullptr;
        ConnectChart();
        // The medication steps alone; other tabs test their own.
        const ChartLoaderSteps connected = ChartLoaders();
        ChartLoaders() = {};
        ChartLoaders().GetPolvanMedData = connected.GetPolvanMedData;
        ChartLoaders().LoadPharmacySiteParameters = connected.LoadPharmacySiteParameters;
        const ChartWindowOpeners openers = ChartOpeners();
        ChartOpeners() = {};
        ChartOpeners().MedProf = openers.MedProf;
        ChartOpeners().RXAllergy = openers.RXAllergy;
        ChartOpeners().PolvanMeds = openers.PolvanMeds;
        ChartPrinters() = {};
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        TearDownWorld();
    }
    void TearDownWorld() {
        for (zor::Form *f : zor::Forms())
            f->Discard();
        if (!env) return;
        env.reset();
        using namespace zorvane;
        varnix::RegisterScreenedXRef("RXMED", "ZORSC1", varnix::PrescriptionWalk);
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        PolvanMedsTextWidth() = nullptr;
        ClearCurrentPatient();
        rt::ResetClock();
    }

    // The chart's keys for the pharmacy buttons, and more.
    void SetKeys(std::vector<std::string> keys, bool programmer = false) {
        keys.push_back("ZORTRX");
        env->SetUserKeys(keys, programmer);
    }

    // Every prescription walk is kept as the stand-in got it, then `walk` runs.
    void RecordWalks(varnix::ScreenedWalker walk) {
        varnix::RegisterScreenedXRef(
            "RXMED", "ZORSC1",
            [this, walk](const varnix::ScreenedWalk &w, std::vector<std::string> &iens,
                         std::string &error) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    finishes.push_back(w.finish);
                }
                return walk(w, iens, error);
            });
    }
    std::vector<std::string> Finishes() {
        std::lock_guard<std::mutex> lock(mutex);
        return finishes;
    }

    // Shows the chart modally and runs `inside` while it is open.
    void InChart(const std::function<void(zorvane::frmChart &)> &inside) {
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<zorvane::frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        zorvane::ShowChart();
    }

    // Opens the window `name` from the chart by `open` and runs `inside`
    // while it shows; it is closed afterwards when `inside` left it open.
    template <class W>
    void InWindow(const std::string &name, const std::function<void()> &open,
                  const std::function<void(W &)> &inside) {
        bool shown = false;
        Robot::Get().OnModal(name, [&](zor::Form &f) {
            shown = true;
            auto &w = dynamic_cast<W &>(f);
            inside(w);
            if (w.IsLoaded()) w.Unload();
        });
        open();
        EXPECT_TRUE(shown) << name << " was not shown";
    }

    std::unique_ptr<zorvane::testenv::TestEnv> env;
    std::mutex mutex;
    std::vector<std::string> finishes;
};

} // namespace pharmacy_env
