// The referral form's tests' world: the stand-in with the referral fixture
// (tests/referral beside the demo's dictionaries), the clinician signed on,
// today 14 March 2026, and the form opened through the chart's Add or Edit.
#pragma once

#include "chart_specials_env.h"

#include "zorvane/common/frmChoose.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmPatType.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/referral/referralsave.h"

namespace referral_form_env {

using namespace specials_env;
using namespace zorvane;

// The EYE CLINIC template's payor is 9, outside the payors' codes: a node the
// stand-in's filing could not have written, given in code as a fixture
// folder holds only nodes that agree with the dictionary.
inline const char *kTemplateWithAnUnknownPayor = R"(
^SIVRATMP(2,0)="EYE CLINIC^N^1^^^^^9^2^2^^^1^^2"
)";

class ReferralForm : public SpecialsTest {
protected:
    void SetUp() override {
        env.reset();
        Robot::Get().Reset();
        rt::ResetClock();
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 14, 10, 0));
        zorvane::testenv::Options o;
        o.fixture = "tests/referral";
        o.globalsText = kTemplateWithAnUnknownPayor;
        const std::string dd = std::string(VARNIX_FIXTURE_DIR) + "/demo/";
        o.dictionaryText = ReadText(dd + "patients.dd") + ReadText(dd + "site.dd") +
                           ReadText(dd + "choosers.dd") + ReadText(dd + "problems.dd") +
                           ReadText(dd + "referrals.dd");
        o.siteText = Site();
        o.accessCode = kClinician.access;
        o.verifyCode = kClinician.verify;
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(kClinician.keys, kClinician.programmer);
        if (auto versions = goPackageVersions.Get()) versions->put_Value("Referred Care", "3.0");
        gsPatientIEN = "1";
        gsPatientName = "REFERRAL,RUTH";
        gsUserName = "CLINICIAN,CASEY";
        gbChartMode = kTrue;
        gsLastError.clear();
        gsReferralIEN.clear();
        gsRefNumber.clear();
        gnReferralMode = 0;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ReferralOpeners() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::SpecialsTab::Connect();
    }
    void TearDown() override {
        ReferralOpeners() = {};
        SpecialsTest::TearDown();
    }

    // The chart's Add (row 0) or Edit of a row of the referral list, with
    // the form's steps; closes the form when the steps leave it open.
    void OpenForm(int row, const std::function<void(frmSivra &)> &steps) {
        InChart([&](frmChart &c) {
            Robot::Get().Click(c.cmdReferredCare);
            bool ran = false;
            Robot::Get().OnModal("frmSivra", [&](zor::Form &f) {
                ran = true;
                auto &form = dynamic_cast<frmSivra &>(f);
                steps(form);
                if (form.IsLoaded()) {
                    form.bChanged = false;
                    form.Unload();
                }
            });
            if (row == 0) {
                Robot::Get().Click(c.Specials().cmdAdd);
            } else {
                auto &list = c.lvSpecials;
                list.ListItems()(row).EnsureVisible();
                Robot::Get().ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
                Robot::Get().Click(c.Specials().cmdModify);
            }
            EXPECT_TRUE(ran);
        });
    }

    // The referral list's row of a referral number.
    static int RowOf(const std::string &number) { return number == "2025-0022" ? 1 : 2; }

    // Chooses the row whose text is `text` in the chooser, after listing.
    static void ChooseIn(zor::Form &f, const std::string &text) {
        auto &r = Robot::Get();
        auto &dlg = dynamic_cast<frmChoose &>(f);
        if (dlg.lvItems.ListItems().Count() == 0) {
            // A chooser that opens empty lists everything for "?".
            r.Retype(dlg.txtEntry, "?");
            r.Click(dlg.cmdDisplay);
        }
        r.ChooseRow(dlg.lvItems, text);
        r.Click(dlg.cmdOK);
    }

    // Diagnoses (or procedures) chosen with the form's button: each code,
    // found alone, is chosen at once and asks for its narrative; then OK.
    static void ChooseCodes(zor::CommandButton &button,
                            const std::vector<std::pair<std::string, std::string>> &codesAndNarratives) {
        auto &r = Robot::Get();
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            for (const auto &[code, narrative] : codesAndNarratives) {
                r.Retype(d.txtDx, code);
                r.ExpectInputBox("Enter Narrative:", narrative);
                r.Click(d.cmdDisplay);
            }
            r.Click(d.cmdOK);
        });
        r.Click(button);
    }

    // The least a new referral needs to pass the checks.
    static void FillNew(frmSivra &f, const std::string &purpose = "knee") {
        auto &r = Robot::Get();
        r.Type(f.txtPurpose, purpose);
        r.Type(f.txtPriority, "2");
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "MUSCULOSKELETAL"); });
        r.Click(f.cmdICD);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SURGERY"); });
        r.Click(f.cmdCPT);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
        r.Click(f.cmdVendor);
    }

    static std::vector<std::string> Visible(std::initializer_list<zor::Control *> controls) {
        std::vector<std::string> out;
        for (zor::Control *c : controls)
            if (c->Visible()) out.push_back(c->Name());
        return out;
    }
};

} // namespace referral_form_env
