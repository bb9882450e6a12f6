// Behavioral-health windows whose reads meet the server gone: a save that
// stops before it files says first that the server could not be reached and
// names what it did not save, the server holding none of it; a window whose
// record could not be read names it as not read. A server that answers but
// refuses the read keeps the window's own text.
#include "behavioral_away_env.h"
#include "chart_bh_env.h"
#include "suicide_env.h"
#include "visitreg_env.h"

#include "platform/forms/defaultform.h"
#include "zorvane/behavioral/frmAdmin.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/referral/referralform.h"

namespace behavioral_notreached_test_cases {

using namespace zorvane;
using away_env::ReadOfFile;
using zor::robot::Robot;

constexpr const char *kNoConnect = "Couldn't connect to 127.0.0.1";

// Every message shown from now on, answered with its default.
std::vector<std::string> &Said() {
    static std::vector<std::string> said;
    said.clear();
    Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
        said.push_back(m.Prompt);
        return m.DefaultAnswer;
    });
    return said;
}
// The messages of a save whose read met the server gone: the library's, then
// one naming the server first and every part in `notSaved` under "Not
// saved:"; never a file "not open" nor a list of what was not read apart.
void ExpectNotReached(const std::vector<std::string> &said, const std::string &lead,
                      const std::vector<std::string> &notSaved) {
    ASSERT_EQ(said.size(), 2u) << (said.empty() ? "" : said.back());
    EXPECT_EQ(said[0], kNoConnect);
    const std::string &text = said[1];
    EXPECT_EQ(text.rfind(lead + "\r\n\r\n", 0), 0u) << text;
    const size_t heading = text.find("Not saved:");
    ASSERT_NE(heading, std::string::npos) << text;
    for (const std::string &part : notSaved)
        EXPECT_NE(text.find("\r\n  " + part, heading), std::string::npos)
            << part << " in \"" << text << "\"";
}

// ---- the visit's save ------------------------------------------------------------------

class VisitNotReachedTest : public visitreg_env::VisitRegTest {
protected:
    // The first visit the test filed, "" for none.
    std::string NewVisit() {
        auto &g = env->Server().globals();
        for (int ien = 802; ien < 810; ++ien)
            if (!g.get("KELVOREC", {std::to_string(ien), "0"}).empty()) return std::to_string(ien);
        return "";
    }
    // Entries of a visit's file (its node 0 piece 3 naming the visit) whose
    // piece 4 is `role` (any, when empty).
    int EntriesOf(const std::string &global, const std::string &visit,
                  const std::string &role = "") {
        auto &g = env->Server().globals();
        int n = 0;
        for (std::string e = g.order(global, {""}); !e.empty(); e = g.order(global, {e})) {
            if (!varnix::IsCanonicalNumber(e)) continue;
            const std::string zero = g.get(global, {e, "0"});
            if (GetPiece(zero, "^", 3) == visit && (role.empty() || GetPiece(zero, "^", 4) == role))
                ++n;
        }
        return n;
    }
    // What of a new visit the server holds, by the parts of its messages.
    std::map<std::string, int> Filed() {
        const std::string v = NewVisit();
        return {{"the visit record", v.empty() ? 0 : 1},
                {"the primary provider", v.empty() ? 0 : EntriesOf("KELVORPRV", v, "P")},
                {"the purposes of visit", v.empty() ? 0 : EntriesOf("KELVORPOV", v)}};
    }
};

// A new visit saved while one of its reads meets the server gone: nothing it
// names under "Not saved:" is on the server, and once the server is back
// Save again files the visit whole. With the server refusing the read, the
// window's own text.
TEST_F(VisitNotReachedTest, AReadOfTheSaveTheServerCannotBeReachedFor) {
    struct Case {
        const char *file;
        std::string lead;                  // of the message, the server gone
        std::vector<std::string> notSaved; // the server gone
        const char *refused;               // the message's text, the server refusing
        bool refusedSaves;                 // the save goes on without it
    } const cases[] = {
        // Whether the new visit is linked asking the user.
        {"KELVO SITE PARAMETERS",
         "The server could not be reached. The site's defaults for the program could not be read.",
         {"the visit record", "the primary provider", "the purposes of visit", "the Polvan link"},
         "KELVO SITE PARAMETERS is not open!",
         true},
        // The record's providers before its primary one is filed.
        {"KELVO RECORD PROVIDERS",
         kServerNotReached,
         {"the primary provider", "the provider narratives", "the purposes of visit",
          "the Polvan link"},
         " File Update failed! - KELVO RECORD PROVIDERS is not open!",
         false},
        // The problem's narrative looked up before its purpose of visit.
        {"PROVIDER NARRATIVE",
         "The server could not be reached. The provider narrative could not be looked up.",
         {"the provider narratives", "the purposes of visit", "the Polvan link"},
         " File Update failed! - PROVIDER NARRATIVE is not open!",
         false},
    };
    for (const Case &c : cases)
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (refuse ? ", refused" : ", the server gone"));
            Start("CLIN1234", "CLIN!5678");
            Open("B", "", [&](frmVisitReg &w) {
                FillNewVisitHeader(w);
                std::vector<std::string> &said = Said();
                {
                    ReadOfFile read(env->Server(), c.file, refuse);
                    Robot::Get().Click(w.cmdSave);
                    ASSERT_TRUE(read.Met()) << "the save did not read " << c.file;
                }
                if (!refuse) {
                    ExpectNotReached(said, c.lead, c.notSaved);
                    for (const auto &[part, count] : Filed())
                        if (std::find(c.notSaved.begin(), c.notSaved.end(), part) !=
                            c.notSaved.end())
                            EXPECT_EQ(count, 0) << part;
                    ASSERT_TRUE(w.IsLoaded());
                    ASSERT_TRUE(env->Server().comeBack());
                } else {
                    ASSERT_FALSE(said.empty());
                    EXPECT_NE(said.front().find(c.refused), std::string::npos) << said.front();
                    EXPECT_EQ(w.IsLoaded(), !c.refusedSaves);
                }
                if (w.IsLoaded()) {
                    // Save again (the site's link is not asked for: none is set).
                    said.clear();
                    Robot::Get().Click(w.cmdSave);
                    EXPECT_TRUE(said.empty()) << said.back();
                    EXPECT_FALSE(w.IsLoaded());
                }
            });
            Robot::Get().OnAnyMsgBox(nullptr);
            for (const auto &[part, count] : Filed())
                EXPECT_EQ(count, 1) << part;
        }
}

// ---- a window's own record -------------------------------------------------------------

// A stored visit whose record the server cannot be reached for is named as
// not read, and the window does not open; refused, its own text.
TEST_F(VisitNotReachedTest, TheVisitTheServerCannotBeReachedFor) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "the server gone");
        Start("CLIN1234", "CLIN!5678");
        gbEditMode = kTrue;
        gsBHRecordIEN = "101";
        std::vector<std::string> &said = Said();
        {
            ReadOfFile read(env->Server(), frmVisitReg::kVisitFile, refuse);
            // An unscripted showing of the visit form would fail the test.
            PatientOpeners().VisitReg();
            EXPECT_TRUE(read.Met());
        }
        EXPECT_FALSE(Robot::Get().IsLoaded("frmVisitReg"));
        EXPECT_EQ(said,
                  (refuse ? std::vector<std::string>{"KELVO RECORD is not open!"}
                          : std::vector<std::string>{kNoConnect, UnreadMessage({"the visit"})}));
        Robot::Get().OnAnyMsgBox(nullptr);
        if (env->Server().isAway()) ASSERT_TRUE(env->Server().comeBack());
    }
}

class RecordsNotReachedTest : public bh_env::BHTest {};

// The case and the treatment plan whose record the server cannot be reached
// for: named as not read, the window offering only Close; refused, the
// window's own text.
TEST_F(RecordsNotReachedTest, ARecordTheServerCannotBeReachedFor) {
    struct Case {
        const char *window, *file, *shownAs;
        std::function<void()> open;
        std::function<bool(zor::Form &)> saveOffered;
    } const cases[] = {
        {"frmCase", frmCase::kCaseFile, "the case",
         [] {
             gbEditMode = kTrue;
             gsBHRecordIEN = "1";
             ChartOpeners().Case();
         },
         [](zor::Form &f) { return dynamic_cast<frmCase &>(f).cmdSave.Enabled(); }},
        {"frmTreatmentPlan", "KELVO PATIENT TREATMENT PLANS", "the treatment plan",
         [] {
             gbEditMode = kTrue;
             TreatmentPlanRequest().sTreatmentPlanIEN = "1";
             ChartOpeners().TreatmentPlan();
         },
         [](zor::Form &f) { return dynamic_cast<frmTreatmentPlan &>(f).cmdSave.Enabled(); }},
    };
    for (const Case &c : cases)
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.window) + (refuse ? ", refused" : ", the server gone"));
            if (!ConnectionOpen())
                ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
            std::vector<std::string> &said = Said();
            bool shown = false;
            Robot::Get().OnModal(c.window, [&](zor::Form &f) {
                shown = true;
                EXPECT_FALSE(c.saveOffered(f));
                f.CloseBox();
            });
            {
                ReadOfFile read(env->Server(), c.file, refuse);
                c.open();
                EXPECT_TRUE(read.Met());
            }
            EXPECT_TRUE(shown);
            EXPECT_EQ(said,
                      (refuse ? std::vector<std::string>{std::string(c.file) + " is not open!"}
                              : std::vector<std::string>{kNoConnect, UnreadMessage({c.shownAs})}));
            Robot::Get().OnAnyMsgBox(nullptr);
            if (env->Server().isAway()) ASSERT_TRUE(env->Server().comeBack());
        }
}

// ---- saves of patient records and administrative entries ------------------------------

// A save whose read before a filing meets the server gone: the message names
// the server first and the parts not saved, the server holding none of them;
// refused, the window's own text. The window stays for Save again.
TEST_F(RecordsNotReachedTest, AReadOfASaveTheServerCannotBeReachedFor) {
    auto &r = Robot::Get();
    // A new administrative entry filled as the checks ask.
    auto newEntry = [&]() -> zor::Form & {
        gbEditMode = kFalse;
        frmAdmin &w = zor::DefaultForm<frmAdmin>();
        w.Show();
        bh_env::ChooseNext("CASE");
        r.Click(w.cmdActivity);
        bh_env::ChooseNext("ANXIETY");
        r.Click(w.cmdPrimaryProblem);
        r.Retype(w.txtTime, "60");
        return w;
    };
    // Patient 1's information with its flag changed.
    auto patientInformation = [&]() -> zor::Form & {
        frmBHPatInfo &w = zor::DefaultForm<frmBHPatInfo>();
        w.Show();
        r.Retype(w.txtPatientFlag, "7");
        return w;
    };
    auto admin = [](zor::Form &f) -> zor::CommandButton & {
        return dynamic_cast<frmAdmin &>(f).cmdSave;
    };
    auto patInfo = [](zor::Form &f) -> zor::CommandButton & {
        return dynamic_cast<frmBHPatInfo &>(f).cmdSave;
    };
    auto &g = env->Server().globals();
    // The newest record of KELVOREC, and patient 1's information, before a save.
    auto newest = [&] {
        std::string last;
        for (std::string e = g.order("KELVOREC", {""}); !e.empty(); e = g.order("KELVOREC", {e}))
            if (varnix::IsCanonicalNumber(e) && e != "0") last = e;
        return last;
    };
    std::string lastBefore, flagBefore;
    struct Case {
        const char *name, *file;
        std::function<zor::Form &()> open;
        std::function<zor::CommandButton &(zor::Form &)> save;
        std::string lead;                  // the server gone
        std::vector<std::string> notSaved; // the server gone
        const char *refused;               // the message begins so, the server refusing
        std::function<bool()> noneFiled;   // of what is not saved, the server gone
    } const cases[] = {
        // The entry set up again for the filing.
        {"administrative entry",
         "KELVO RECORD",
         newEntry,
         admin,
         "The server could not be reached. The administrative entry could not be read.",
         {"the administrative entry", "the primary provider", "the purpose of visit",
          "the Polvan link"},
         "KELVO RECORD File Open failed!",
         [&] { return newest() == lastBefore; }},
        // Its providers before the primary one is filed.
        {"administrative entry",
         "KELVO RECORD PROVIDERS",
         newEntry,
         admin,
         "The server could not be reached. The record's providers could not be read.",
         {"the primary provider"},
         "KELVO RECORD PROVIDERS is not open!",
         [&] {
             return newest() != lastBefore && g.data("KELVORPRV", {"AD", newest()}) == 0;
         }},
        // The record read again before it is changed.
        {"patient information",
         "KELVO PATIENT DATA",
         patientInformation,
         patInfo,
         "The server could not be reached. The patient's information could not be read.",
         {"the designated providers and patient flag"},
         "KELVO PATIENT DATA is not open!",
         [&] {
             return g.get("KELVOPD", {"1", "0"}) == flagBefore;
         }},
    };
    for (const Case &c : cases)
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", " + c.file +
                         (refuse ? ", refused" : ", the server gone"));
            if (!ConnectionOpen())
                ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
            gbDataChanged = kFalse;
            zor::Form &w = c.open();
            lastBefore = newest();
            flagBefore = g.get("KELVOPD", {"1", "0"});
            std::vector<std::string> &said = Said();
            {
                ReadOfFile read(env->Server(), c.file, refuse);
                r.Click(c.save(w));
                ASSERT_TRUE(read.Met());
            }
            EXPECT_TRUE(w.IsLoaded());
            if (refuse) {
                ASSERT_FALSE(said.empty());
                EXPECT_EQ(said.back().rfind(std::string(c.refused) + "\r\n\r\n", 0), 0u)
                    << said.back();
            } else {
                ExpectNotReached(said, c.lead, c.notSaved);
                EXPECT_TRUE(c.noneFiled());
                ASSERT_TRUE(env->Server().comeBack());
            }
            // Save again files the rest.
            said.clear();
            r.Click(c.save(w));
            EXPECT_TRUE(said.empty()) << said.back();
            EXPECT_FALSE(w.IsLoaded());
            zor::DiscardDefaultForm<frmAdmin>();
            zor::DiscardDefaultForm<frmBHPatInfo>();
            Robot::Get().OnAnyMsgBox(nullptr);
        }
}

// ---- the suicide form ------------------------------------------------------------------

class SuicideNotReachedTest : public suicide_env::SuicideTest {};

// A form whose reads as it opens meet the server gone (its facility's code,
// read first, or the form itself) names what it could not read, and the
// window does not open; the facility is never taken as unknown. Refused,
// the form's own text.
TEST_F(SuicideNotReachedTest, AFormTheServerCannotBeReachedFor) {
    struct Case {
        const char *file;
        bool refuse;
        std::vector<std::string> said;
    } const cases[] = {
        {frmSuicide::kSuicideFile, false, {kNoConnect, UnreadMessage({"the suicide form"})}},
        {frmSuicide::kSuicideFile, true, {"KELVO SUICIDE FORMS is not open!"}},
        {"LOCATION", false, {kNoConnect, UnreadMessage({"the facility code", "the suicide form"})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.refuse ? ", refused" : ", the server gone"));
        if (!ConnectionOpen()) ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
        gbEditMode = kTrue;
        gsBHRecordIEN = "1";
        std::vector<std::string> &said = Said();
        {
            ReadOfFile read(env->Server(), c.file, c.refuse);
            PatientOpeners().Suicide();
            EXPECT_TRUE(read.Met());
        }
        EXPECT_FALSE(Robot::Get().IsLoaded("frmSuicide"));
        EXPECT_EQ(said, c.said);
        Robot::Get().OnAnyMsgBox(nullptr);
        if (env->Server().isAway()) ASSERT_TRUE(env->Server().comeBack());
    }
}

} // namespace behavioral_notreached_test_cases
