// The visit form's tests' world: the stand-in with the visit fixture
// (tests/visit beside the demo's dictionaries), patient 1 in the chart, and
// the form opened modally through its opener around a test's steps.
#pragma once

#include "chart_bh_env.h"

#include "platform/forms/environment.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/startup_globals.h"

namespace visitreg_env {

using namespace zorvane;
using bh_env::ReadText;
using zor::robot::Robot;

// The fixture's day: the young patients' ages are counted to it.
inline const char *kToday = "12/13/26 10:00";

class VisitRegTest : public ::testing::Test {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    void Start(const char *access, const char *verify, const char *today = kToday, const std::string &globals = "") {
        env.reset();
        Robot::Get().Reset();
        const std::string day = today;
        rt::SetClock([day] { return *rt::CDate(day); });
        testenv::Options o;
        o.fixture = "tests/visit";
        o.globalsText = globals;
        const std::string dd = std::string(VARNIX_FIXTURE_DIR) + "/demo/";
        for (const char *name : {"patients.dd", "site.dd", "security.dd", "choosers.dd", "chart.dd", "lists.dd",
                                 "referrals.dd", "specials.dd", "behavioral.dd", "meds.dd"})
            o.dictionaryText += ReadText(dd + name);
        o.siteText = bh_env::Site();
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(bh_env::kKeys);
        gbPIMS53 = kTrue;
        gbCheckOwnRecord = kFalse;
        gbLogAllAccess = kFalse;
        gsUserSSN = "900000002";
        Patient("1", "VISIT,REGINA");
        gbChartMode = kTrue;
        gsDataViewStart = "01/01/24";
        gsDataViewEnd = "12/31/26";
        gsLastError.clear();
        PatientOpeners() = {};
        ConnectVisitReg();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms()) f->Discard();
        env.reset();
        PatientOpeners() = {};
        ClearCurrentPatient();
        gbChartMode = kFalse;
        gbEditMode = kFalse;
        gsBHRecordIEN.clear();
        rt::ResetClock();
    }

    static void Patient(const std::string &ien, const std::string &name) {
        ClearCurrentPatient();
        gsPatientIEN = ien;
        gsPatientName = name;
    }

    // Opens a new visit of the type (edit empty) or the stored visit, and
    // runs `inside` while the window shows.
    void Open(const std::string &type, const std::string &visit, const std::function<void(frmVisitReg &)> &inside) {
        gbEditMode = visit.empty() ? kFalse : kTrue;
        gsBHRecordIEN = visit;
        gsVisitTypeCode = type;
        bool ran = false;
        Robot::Get().OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            ran = true;
            inside(w);
            if (w.IsLoaded()) {
                // Closed unsaved, the window asks; the test's steps are done.
                if (!gbDataChanged && !w.bClosedAtLoad)
                    Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        ASSERT_TRUE(PatientOpeners().VisitReg);
        PatientOpeners().VisitReg();
        EXPECT_TRUE(ran) << "the window did not show";
    }

    // What a new visit needs besides its pages to pass the save's checks:
    // the header and one problem.
    static void FillNewVisitHeader(frmVisitReg &w) {
        Robot::Get().Choose(w.cmbProgram, "MENTAL HEALTH");
        w.sProgramCode = "M";
        // The programme's parameters may leave these empty: the division.
        w.sLocationIEN = "1";
        w.sLocationName = "NORTHSIDE CLINIC";
        w.sClinicIEN = "1";
        w.sClinicName = "MENTAL HEALTH";
        w.sTypeOfContactIEN = "1";
        w.sTypeOfContactName = "OUTPATIENT";
        w.sCommunityIEN = "1";
        w.sCommunityName = "EAGLE BUTTE";
        w.sActivityIEN = "1";
        w.sActivityText = "INDIVIDUAL THERAPY";
        bh_env::Enter(w.txtActivityTime, "45");
        // One problem, as the problem chooser adds it.
        w.aPOVRows.assign({"", "+^1^LOW MOOD SINCE SPRING^A"});
        w.nPOVRows = 1;
        zor::ListItem &row = w.lvAxis1.ListItems().Add(-1, "", "1");
        row.SetSubItem(1, "+");
        row.SetSubItem(2, "296.20");
        row.SetSubItem(3, "LOW MOOD SINCE SPRING");
        row.SetSubItem(4, "A");
    }

    static std::vector<int> VisiblePages(frmVisitReg &w) {
        std::vector<int> pages;
        for (int i = 0; i < frmVisitReg::kPageCount; ++i)
            if (w.SSTab1.TabVisible(i)) pages.push_back(i);
        return pages;
    }

    std::unique_ptr<testenv::TestEnv> env;
};

} // namespace visitreg_env
