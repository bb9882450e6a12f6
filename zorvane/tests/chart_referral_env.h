// The referral view's tests' world: the stand-in with the referral fixture
// (tests/referrals beside the demo's patient, site and referral
// dictionaries), the Specials tab's users, and the chart shown modally
// around a test's steps.
#pragma once

#include "chart_specials_env.h"

#include "zorvane/referral/currentreferral.h"

namespace referral_env {

using namespace specials_env;

// Without "ZORSPRC".
inline const User kNoReferrals{"NORF1234", "NORF!5678", {"ZORVANE", "ZORTSP"}};

// Referral 12's type is X, outside the types' codes, and referral 13 has no
// date initiated: nodes the stand-in's filing could not have written, given
// in code as a fixture folder holds only nodes that agree with the
// dictionary.
inline const char *kReferralsUnlikeFiling = R"(
^SIVRAREF(12,0)="3250610^2025-0012^1^X^^^^^^^^^^^A"
^SIVRAREF(13,0)="^2024-0013^1"
^SIVRAREF("D","2024-0013",13)=""
^SIVRAREF("AC",1,13)=""
)";

class ReferralTest : public SpecialsTest {
protected:
    void SetUp() override { StartReferrals(kClinician); }

    void StartReferrals(const User &user, const std::string &moreGlobals = "") {
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        using namespace zorvane;
        zorvane::testenv::Options o;
        o.fixture = "tests/referrals";
        const std::string dd = std::string(VARNIX_FIXTURE_DIR) + "/demo/";
        o.dictionaryText =
            ReadText(dd + "patients.dd") + ReadText(dd + "site.dd") + ReadText(dd + "choosers.dd") +
            ReadText(dd + "referrals.dd");
        o.globalsText = kReferralsUnlikeFiling + moreGlobals;
        o.siteText = Site() + "user 5 \"NOREF,NED\" initials=NR access=NORF1234 verify=NORF!5678 "
                              "divisions=1 keys=\"ZORVANE;ZORTSP\"\n";
        o.accessCode = user.access;
        o.verifyCode = user.verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(user.keys, user.programmer);
        // The view's button needs the referral package on the server.
        if (auto versions = goPackageVersions.Get()) versions->put_Value("Referred Care", "3.0");
        gsPatientIEN = "1";
        gsPatientName = "REFERRAL,RUTH";
        gbChartMode = kTrue;
        gsLastError.clear();
        gsReferralIEN.clear();
        gsRefNumber.clear();
        gsLetterReferralIEN.clear();
        gnReferralMode = 0;
        gnRefDisplayMode = 0;
        gbRefUseCategories = false;
        gnRefServiceCategoryRule = 0;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::SpecialsTab::Connect();
    }

    // The request texts the stand-in's referral procedures received.
    std::vector<std::string> Requests() { return env->Server().recorded("referrals"); }

    // Presses row `index` of the list with the mouse.
    static void PressRow(zor::ListView &list, int index) {
        list.ListItems()(index).EnsureVisible();
        Robot::Get().ClickAt(list, 200, float(list.RowTop(index) + list.RowHeight() / 2));
    }
};

} // namespace referral_env
