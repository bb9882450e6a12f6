// The group tests' world: groups, their visits and patients written into
// the stand-in's globals, the group list and the encounter window shown
// modally around a test's steps.
#pragma once

#include "chart_bh_env.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmGroupEncounter.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

#include <cstring>

namespace group_env {

using namespace zorvane;
using namespace bh_env;

inline const std::string kRS(1, '\x1e');

inline std::string Q(const std::string &s) { return "\"" + s + "\""; }

// Internal date of a day (0 today, -7 a week ago) at `hhmm`.
inline std::string GroupDay(int days, const std::string &hhmm = "1400") {
    const rt::DateTime d = *rt::DateAdd("d", days, rt::Date());
    std::string time = hhmm;
    while (!time.empty() && time.back() == '0') time.pop_back();
    return std::to_string(rt::Year(d) - 1700) + rt::Format(d, "mmdd") + (time.empty() ? "" : "." + time);
}

// One group: header, providers ("ien^P|S"), topics, note lines, CPTs,
// patients and their visits.
struct GroupSpec {
    std::string ien, date, name;
    std::vector<std::string> providers = {"5^P", "6^S"};
    std::vector<std::string> povs = {"1"};
    std::vector<std::string> note = {"Group met.", "All took part."};
    std::vector<std::string> cpts = {"1"};
    std::vector<std::string> patients;
    std::vector<std::string> visits;
    std::string time = "60";
};

inline GroupSpec Spec(const std::string &ien, const std::string &date, const std::string &name) {
    GroupSpec s;
    s.ien = ien;
    s.date = date;
    s.name = name;
    return s;
}

inline std::string Multiple(const std::string &ien, const char *node, const std::vector<std::string> &values) {
    std::string g;
    if (values.empty()) return g;
    g += "^KELVOGRP(" + ien + "," + node + ",0)=" + Q("^^" + std::to_string(values.size()) + "^" +
                                                      std::to_string(values.size())) + "\n";
    for (size_t k = 0; k < values.size(); ++k)
        g += "^KELVOGRP(" + ien + "," + node + "," + std::to_string(k + 1) + ",0)=" + Q(values[k]) + "\n";
    return g;
}

inline std::string GroupGlobals(const GroupSpec &s) {
    std::string g = "^KELVOGRP(" + s.ien + ",0)=" +
                    Q(s.date + "^M^" + s.name + "^^1^1^5^1^^^" + s.time + "^2^^1^2") + "\n";
    g += "^KELVOGRP(\"B\"," + s.date + "," + s.ien + ")=\"\"\n";
    g += Multiple(s.ien, "11", s.providers) + Multiple(s.ien, "21", s.povs) + Multiple(s.ien, "31", s.note) +
         Multiple(s.ien, "41", s.cpts) + Multiple(s.ien, "51", s.patients) + Multiple(s.ien, "61", s.visits);
    return g;
}

// A visit of patient `patient` made by a group: its POVs (code entry and
// narrative entry), note, comment and minutes.
inline std::string VisitGlobals(const std::string &visit, const std::string &patient, const std::string &date,
                         const std::string &minutes, const std::string &note, const std::string &comment,
                         const std::vector<std::pair<std::string, std::string>> &povs, int &povEntry) {
    std::string g = "^KELVOREC(" + visit + ",0)=" + Q(date + "^M^" + date.substr(0, 7) + "^^^5^1^" + patient) + "\n";
    g += "^KELVOREC(" + visit + ",11)=" + Q("^^^" + minutes + "^^^^^GROUP") + "\n";
    g += "^KELVOREC(" + visit + ",31,0)=\"^^1^1\"\n^KELVOREC(" + visit + ",31,1,0)=" + Q(note) + "\n";
    g += "^KELVOREC(" + visit + ",81,0)=\"^^1^1\"\n^KELVOREC(" + visit + ",81,1,0)=" + Q(comment) + "\n";
    g += "^KELVOREC(\"AC\"," + patient + "," + visit + ")=\"\"\n";
    for (const auto &[code, narrative] : povs) {
        const std::string e = std::to_string(++povEntry);
        g += "^KELVORPOV(" + e + ",0)=" + Q(code + "^" + patient + "^" + visit + "^" + narrative) + "\n";
        g += "^KELVORPOV(\"AD\"," + visit + "," + e + ")=\"\"\n";
    }
    return g;
}

inline std::string Patient(int ien, const std::string &name, const std::string &sex, const std::string &ssn,
                    const std::string &chart) {
    const std::string n = std::to_string(ien);
    std::string g = "^DPT(" + n + ",0)=" + Q(name + "^" + sex + "^2800101^^^^^^" + ssn) + "\n";
    g += "^DPT(\"B\"," + Q(name) + "," + n + ")=\"\"\n";
    g += "^KEMRAPAT(" + n + ",0)=" + Q(n) + "\n^KEMRAPAT(" + n + ",41,1,0)=" + Q("1^" + chart) + "\n";
    return g;
}

// Codes the window looks up, the CPT and narrative entries the groups
// point to, and three patients with charts at the division.
inline std::string BaseGlobals(bool withCodes) {
    std::string g;
    if (withCodes) {
        g += "^KELVOACT(5,0)=\"91^GROUP COUNSELING SESSION^MH^^^1\"\n^KELVOACT(\"B\",\"91\",5)=\"\"\n";
        g += "^KELVOPOV(5,0)=\"8^FAILED APPOINTMENT/NO SHOW\"\n^KELVOPOV(\"B\",\"8\",5)=\"\"\n";
    }
    // Codes that only begin with the looked-up ones.
    g += "^KELVOACT(6,0)=\"910^GROUP OUTREACH^MH^^^1\"\n^KELVOACT(\"B\",\"910\",6)=\"\"\n";
    g += "^KEMRACPT(1,0)=\"90853^GROUP PSYCHOTHERAPY\"\n^ZORCPT(1,0)=\"90853^^GROUP PSYCHOTHERAPY\"\n";
    g += "^ZORPN(1,0)=\"LOW MOOD THIS WEEK\"\n^ZORPN(2,0)=\"WORRIES ABOUT WORK\"\n^ZORPN(3,0)=\"SLEEPING BETTER\"\n";
    g += Patient(21, "GROUP,ANNA", "F", "900000021", "2121");
    g += Patient(22, "GROUP,BEN", "M", "900000022", "2222");
    g += Patient(23, "GROUP,CARA", "F", "900000023", "2323");
    return g;
}

class GroupTest : public BHTest {
protected:
    void SetUp() override {
        StartUser();
        gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -3, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gsGroupEntryMode.clear();
        gbPIMS53 = kFalse;
        gbCheckOwnRecord = kFalse;
        Load(BaseGlobals(true));
        ChartOpeners().VisitBrowse = [this] { reports.push_back(VisitBrowseRequest()); };
    }
    void TearDown() override {
        ChartOpeners().VisitBrowse = nullptr;
        gbPIMS53 = kFalse;
        gbCheckOwnRecord = kFalse;
        BHTest::TearDown();
    }
    // The behavioral tab's world with the procedure and security files too
    // (the group's procedure names, the access gate).
    void StartAs(const std::vector<std::string> &keys, const char *access, const char *verify) {
        zorvane::testenv::Options o;
        o.fixture = "tests/behavioral";
        o.globalsText = kNodesUnlikeFiling;
        o.dictionaryText = window_env::DemoDictionary({"patients.dd", "site.dd", "security.dd", "choosers.dd",
                                                       "chart.dd", "lists.dd", "referrals.dd", "specials.dd",
                                                       "behavioral.dd"});
        o.siteText = SiteText();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, keys));
        OpenChartWorld("BEHAV,BETTY");
        gbEditMode = kFalse;
    }
    virtual void StartUser() { StartAs(kKeys, "CLIN1234", "CLIN!5678"); }
    // The users and keys the stand-in knows.
    virtual std::string SiteText() { return Site(); }
    void Load(const std::string &text) {
        std::string err;
        ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), text, &err)) << err;
    }
    // `n` groups, one a day back from yesterday, entry numbers from 101;
    // groups `sameFrom` .. `sameFrom + sameCount - 1` (newest first, from
    // 1) share one date and time.
    void AddGroups(int n, int sameFrom = 0, int sameCount = 0) {
        std::string g;
        for (int k = 1; k <= n; ++k) {
            const bool same = sameCount && k >= sameFrom && k < sameFrom + sameCount;
            GroupSpec s;
            s.ien = std::to_string(100 + k);
            s.date = GroupDay(-(same ? sameFrom : k));
            s.name = "GROUP " + std::to_string(k);
            s.povs = {k % 2 ? "1" : "2"};
            s.providers = {k % 3 ? "5^P" : "6^P"};
            g += GroupGlobals(s);
        }
        Load(g);
    }
    // Shows the list modally and runs `inside`; closes it afterwards.
    void InList(const std::function<void(frmGroup &)> &inside) {
        bool ran = false;
        Robot::Get().OnModal("frmGroup", [&](zor::Form &f) {
            ran = true;
            inside(dynamic_cast<frmGroup &>(f));
            if (f.IsLoaded()) f.Unload();
        });
        ShowGroup();
        EXPECT_TRUE(ran);
    }
    // Runs `inside` in the encounter window the list opens next; the
    // window is closed afterwards (answering No to the close question).
    void NextEncounter(const std::function<void(frmGroupEncounter &)> &inside, bool expectQuestion = false) {
        Robot::Get().OnModal("frmGroupEncounter", [&, inside, expectQuestion](zor::Form &f) {
            auto &w = dynamic_cast<frmGroupEncounter &>(f);
            modeInside = gsGroupEntryMode;
            inside(w);
            if (!w.IsLoaded()) return;
            if (expectQuestion) Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
            Robot::Get().Click(w.cmdClose);
        });
    }
    static std::vector<std::string> Column(zor::ListView &list, int sub) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(sub ? list.ListItems()(i).SubItem(sub) : list.ListItems()(i).Text());
        return out;
    }
    std::vector<VisitBrowseMembers> reports;
    std::string modeInside;
};

class GroupViewTest : public GroupTest {
protected:
    void SetUp() override {
        GroupTest::SetUp();
        GroupSpec s = Spec("300", GroupDay(-7, "1030"), "TUESDAY MOOD GROUP");
        s.providers = {"6^S", "5^P", "2^P"};
        s.povs = {"1", "2"};
        s.patients = {"21", "22", "23"};
        // The visits are filed in another order than the patients.
        s.visits = {"8003", "8001", "8002"};
        s.time = "90";
        int pov = 0;
        Load(GroupGlobals(s) +
             VisitGlobals("8001", "21", s.date, "90", "Anna spoke first.", "Next week", {{"1", "1"}}, pov) +
             VisitGlobals("8002", "22", s.date, "45", "Ben left early.", "Call Ben", {{"2", "2"}}, pov) +
             VisitGlobals("8003", "23", s.date, "80", "Cara listened.", "Review meds",
                          {{"1", "3"}, {"2", "2"}}, pov));
    }
    void Open(const char *button, const std::function<void(frmGroupEncounter &)> &inside, bool question) {
        InList([&](frmGroup &w) {
            Robot::Get().Click(w.cmdDisplay);
            ASSERT_EQ(w.lvGroup.ListItems().Count(), 1);
            Robot::Get().ChooseRow(w.lvGroup, 1);
            NextEncounter(inside, question);
            Robot::Get().Click(w, button);
            EXPECT_EQ(gsGroupEntryMode, "");
        });
    }
    static std::string Row(zor::ListView &l, int row) {
        std::string out = l.ListItems()(row).Text();
        for (int i = 1; i < l.ColumnHeaders().Count(); ++i) out += "|" + l.ListItems()(row).SubItem(i);
        return out;
    }
};


// A new group in the encounter window, shown modally around a test's steps
// and closed unsaved afterwards.
class GroupEntryTest : public GroupTest {
protected:
    // The therapist and the social worker are providers too.
    std::string SiteText() override {
        std::string site = Site();
        for (const char *user : {"verify=THER!5678 divisions=1", "verify=WORK!5678 divisions=1"}) {
            const size_t at = site.find(user);
            if (at != std::string::npos) site.insert(at + std::strlen(user), " provider-class=COUNSELOR");
        }
        return site;
    }
    void InNewGroup(const std::function<void(frmGroupEncounter &)> &inside) {
        bool ran = false;
        gsGroupEntryMode = "A";
        Robot::Get().OnModal("frmGroupEncounter", [&](zor::Form &f) {
            ran = true;
            auto &e = dynamic_cast<frmGroupEncounter &>(f);
            inside(e);
            if (!e.IsLoaded()) return;
            Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
            e.Unload();
        });
        ShowGroupEncounter("");
        gsGroupEntryMode.clear();
        EXPECT_TRUE(ran);
    }
    // Answers the chooser that opens next: `typed` searched, then the row
    // whose text is `row` (the first row when empty) taken; with `row`
    // "-" the chooser is left with Cancel.
    static void Pick(const std::string &typed, const std::string &row = "") {
        Robot::Get().OnModal("frmChoose", [typed, row](zor::Form &f) {
            auto &r = Robot::Get();
            if (row == "-") {
                r.Click(f, "cmdExit");
                return;
            }
            // Without a search text the chooser shows its whole list.
            if (!typed.empty()) {
                r.Retype(f, "txtEntry", typed);
                r.Click(f, "cmdDisplay");
            }
            if (!f.IsLoaded()) return;
            if (row.empty())
                r.ChooseRow(f, "lvItems", 1);
            else
                r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), row);
            r.Click(f, "cmdOK");
        });
    }
    // A header that passes its check: the program's defaults, a name and
    // 60 minutes; the group's topic and note too with `topic`.
    static void FillHeader(frmGroupEncounter &e, bool topic = true) {
        auto &r = Robot::Get();
        r.Choose(e.cmbProgram, "MENTAL HEALTH");
        r.Retype(e.txtName, "MOOD GROUP");
        r.Retype(e.txtActivityTime, "60");
        if (!topic) return;
        zor::ListItem &pov = e.lvAxis1.ListItems().Add(-1, "", "296.2");
        pov.SetSubItem(1, "MAJOR DEPRESSION");
        pov.SetSubItem(2, "1");
        pov.SetSubItem(3, "A");
        bh_env::Enter(e.txtSOAP, "Group met.");
    }
    // Patient rows as the patient page adds them, with their minutes.
    static void AddEntryRows(frmGroupEncounter &e, const std::vector<std::string> &minutes) {
        int ien = 21;
        for (const std::string &m : minutes) {
            for (zor::ListView *list : {&e.lvPatients, &e.lvPatEntry}) {
                zor::ListItem &row = list->ListItems().Add(-1, "", "PATIENT," + std::to_string(ien));
                row.SetSubItem(5, std::to_string(ien));
                if (list == &e.lvPatEntry) row.SetSubItem(9, m);
            }
            ++ien;
        }
    }
    static std::string Focused() {
        zor::Control *c = zor::Screen::ActiveControl();
        return c ? c->Name() : "";
    }
};

} // namespace group_env
