// The pharmacy display windows' world: the stand-in with the pharmacy
// fixture (tests/pharmacy under the demo clinic's dictionary), the chart
// opened with its medication steps alone, the pharmacy windows connected as
// the program connects them, and a record of the prescription walks the
// stand-in was asked for.
#pragma once

#include "chart_meds_env.h"

#include "platform/printer/printer.h"
#include "zorvane/common/filing.h"
#include "zorvane/pharmacy/pharmacy.h"

namespace pharmacy_env {

using meds_env::Captions;
using meds_env::Rows;
using zor::robot::Robot;

inline std::string Dictionary() {
    return window_env::DemoDictionary(
        {"site.dd", "patients.dd", "choosers.dd", "chart.dd", "meds.dd", "summary.dd", "interactions.dd"});
}

// The chart's users; the clinician has an electronic signature code.
inline std::string Site() {
    std::string text = meds_env::Site();
    const std::string clinician = "user 2 \"CLINICIAN,CASEY\" initials=CC";
    const size_t at = text.find(clinician);
    if (at != std::string::npos) text.insert(at + clinician.size(), " esig=SIGN2ME");
    return text;
}

// Nodes the stand-in's filing could not have written, which these tests read
// on purpose; given in code, as a fixture folder holds only nodes that agree
// with the dictionary: a drug name longer than its field (indexed under the
// whole name too), a quantity wider than its field, an interaction of
// severity 3, a status of -1, a days supply of 0, and a visit medication
// without its visit.
inline const char *kOddNodes = R"(
^ZORDRG(1,0)="AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE"
^ZORDRG("B","AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE",1)=""
^KEMRAVMED(3,0)="2^1^1^^1 TAB PO Q6H PRN^1234567^5"
^PS(56,300,0)="DIAZEPAM/ZINC OXIDE^5^7^3"
^PSRX(8,"STA")="-1"
^PSRX(809,0)="800010^8^1^20^1^12^30^0^2^1 CAP PO QD^^^3240201"
^PSRX(901,9999999)="^Y^^^^^^^^^901"
^KEMRAVMED(901,0)="7^9^^^APPLY BID^1^30"
^KEMRAVMED(901,11)="^890002"
^KEMRAVMED("C",9,901)=""
)";

// The chooser's next showing picks `name` (one match closes it by itself).
inline void PickNext(const std::string &name) { window_env::AnswerChooser(name, name); }

// The medication world with the pharmacy fixture.
class PharmacyTest : public meds_env::MedsTest {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    void Start(const std::string &access, const std::string &verify,
               const std::string &dictionary = Dictionary()) {
        using namespace zorvane;
        TearDownWorld();
        zorvane::testenv::Options o;
        o.fixture = "tests/pharmacy";
        o.globalsText = kOddNodes;
        o.dictionaryText = dictionary;
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, {"ZORTRX"}));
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
        const ChartWindowOpeners openers = ConnectMedicationSteps();
        ChartOpeners().MedProf = openers.MedProf;
        ChartOpeners().RXAllergy = openers.RXAllergy;
        ChartOpeners().PolvanMeds = openers.PolvanMeds;
    }
    // The chart's keys for the pharmacy buttons, and more.
    void SetKeys(std::vector<std::string> keys, bool programmer = false) {
        keys.push_back("ZORTRX");
        env->SetUserKeys(keys, programmer);
    }

    // A sweep's case starts signed on: a window that closed after the
    // connection was lost left it closed.
    void SignedOnForTheCase() {
        if (zorvane::ConnectionOpen()) return;
        ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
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
};

} // namespace pharmacy_env
