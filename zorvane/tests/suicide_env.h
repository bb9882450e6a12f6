// The suicide form's tests' world: the stand-in with the suicide fixture
// (tests/suicide beside the demo's dictionaries), the clinician signed on
// with every key of the chart's lists, patient 1 current, today 06/15/25,
// and a scripted text dialog for "OTHER" entries.
#pragma once

#include "chart_bh_env.h"

#include "zorvane/behavioral/frmSuicide.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/startup_globals.h"

#include <deque>

namespace suicide_env {

using zor::robot::Robot;

class SuicideTest : public specials_env::SpecialsTest {
protected:
    void SetUp() override { StartAs("CLIN1234", "CLIN!5678", specials_env::kAllKeys); }
    // Signs on as the site's user of these codes, holding these keys.
    void StartAs(const char *access, const char *verify, const std::vector<std::string> &keys) {
        zorvane::testenv::Options o;
        o.fixture = "tests/suicide";
        o.dictionaryText = window_env::DemoDictionary(
            {"patients.dd", "site.dd", "security.dd", "choosers.dd", "chart.dd", "lists.dd", "specials.dd",
             "behavioral.dd"});
        o.siteText = bh_env::Site();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, keys));
        OpenChartWorld("SUICIDE,SAM");
        using namespace zorvane;
        gbEditMode = kFalse;
        gbChartMode = kFalse;
        rt::SetClock([] { return *rt::CDate("06/15/25 10:00"); });
        ConnectSuicide();
        frmChart::BHTab::Connect();
        SuicideDrugTextOpener() = [this](const DrugTextRequest &r) {
            textRequests.push_back(r);
            if (textAnswers.empty()) {
                ADD_FAILURE() << "no text scripted for " << r.sCode;
                return zorvane::kDrugTextCancel;
            }
            std::string answer = textAnswers.front();
            textAnswers.pop_front();
            return answer;
        };
    }
    void TearDown() override {
        EXPECT_TRUE(textAnswers.empty()) << "text answers left";
        zorvane::SuicideDrugTextOpener() = nullptr;
        zorvane::SuicidePresets() = {};
        zorvane::gbPIMS53 = zorvane::kFalse;
        SpecialsTest::TearDown();
    }

    // Opens the form (edit mode for an entry number) by the patient
    // window's opener and runs `inside`; a form still open afterwards is
    // closed unsaved.
    void InForm(const std::string &ien, const std::function<void(zorvane::frmSuicide &)> &inside) {
        using namespace zorvane;
        gbEditMode = ien.empty() ? kFalse : kTrue;
        gsBHRecordIEN = ien;
        bool ran = false;
        Robot::Get().OnModal("frmSuicide", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmSuicide &>(f);
            ran = true;
            inside(w);
            CloseUnsaved(w);
        });
        PatientOpeners().Suicide();
        EXPECT_TRUE(ran);
    }
    static void CloseUnsaved(zorvane::frmSuicide &w) {
        if (!w.IsLoaded()) return;
        if (!zorvane::gbDataChanged) Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
        w.CloseBox();
    }

    // Chooses these entries in the chooser the button opens.
    static void ChooseEntries(zor::CommandButton &button, const std::vector<std::string> &names) {
        auto &r = Robot::Get();
        r.OnModal("frmChoose", [&, names](zor::Form &f) {
            zor::ListView &items = dynamic_cast<zorvane::frmChoose &>(f).lvItems;
            bool first = true;
            for (const std::string &name : names)
                for (int i = 1; i <= items.ListItems().Count(); ++i)
                    if (items.ListItems()(i).Text() == name) {
                        r.ChooseRow(items, i, first ? 0 : zor::vbCtrlMask);
                        first = false;
                    }
            r.Click(f, "cmdOK");
        });
        r.Click(button);
    }
    // Form 1 edited as a user edits it: a second drug on the stored
    // overdose and a new method, the stored "Other:" unchecked; substances
    // cleared ("None" instead); factor 3 removed, the stored factor 13 kept
    // with a new text.
    static void EditStoredForm(zorvane::frmSuicide &w) {
        auto &r = Robot::Get();
        ChooseEntries(w.cmdMethodAdd, {"ANTIDEPRESSANT"});
        r.Click(w.chkMethod[8]);
        r.Click(w.chkMethod[3]);
        r.ClickTab(w.SSTab1, zorvane::frmSuicide::kPageSubstance);
        r.Click(w.chkSubstance[1]);
        r.ClickTab(w.SSTab1, zorvane::frmSuicide::kPageFactors);
        r.Click(w.chkConFact[3]);
        r.Retype(w.txtConFactOther, "LOST HIS JOB");
    }
    static void Check(zor::CheckBox &box, bool on) {
        if ((box.Value() == zor::vbChecked) != on) Robot::Get().Click(box);
    }

    // A node of the stand-in's suicide forms.
    std::string Node(std::initializer_list<std::string> subs) {
        return env->Server().globals().get("KELVOSUI", varnix::Subs(subs));
    }
    bool Exists(std::initializer_list<std::string> subs) {
        return env->Server().globals().data("KELVOSUI", varnix::Subs(subs)) != 0;
    }
    // The newest entry number of the file.
    std::string LastForm() { return zorvane::GetPiece(Node({"0"}), "^", 3); }

    std::vector<zorvane::DrugTextRequest> textRequests;
    std::deque<std::string> textAnswers;
};

} // namespace suicide_env
