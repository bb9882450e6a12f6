// The group list and the group encounter window against the stand-in: the
// pages of groups newest first, the list's buttons, and the window's three
// modes (add, view, duplicate) with what each shows when it opens.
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

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_group_test_cases {

using namespace zorvane;
using namespace bh_env;

const std::string kRS(1, '\x1e');

std::string Q(const std::string &s) { return "\"" + s + "\""; }

// Internal date of a day (0 today, -7 a week ago) at `hhmm`.
std::string GroupDay(int days, const std::string &hhmm = "1400") {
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

GroupSpec Spec(const std::string &ien, const std::string &date, const std::string &name) {
    GroupSpec s;
    s.ien = ien;
    s.date = date;
    s.name = name;
    return s;
}

std::string Multiple(const std::string &ien, const char *node, const std::vector<std::string> &values) {
    std::string g;
    if (values.empty()) return g;
    g += "^KELVOGRP(" + ien + "," + node + ",0)=" + Q("^^" + std::to_string(values.size()) + "^" +
                                                      std::to_string(values.size())) + "\n";
    for (size_t k = 0; k < values.size(); ++k)
        g += "^KELVOGRP(" + ien + "," + node + "," + std::to_string(k + 1) + ",0)=" + Q(values[k]) + "\n";
    return g;
}

std::string GroupGlobals(const GroupSpec &s) {
    std::string g = "^KELVOGRP(" + s.ien + ",0)=" +
                    Q(s.date + "^M^" + s.name + "^^1^1^5^1^^^" + s.time + "^2^^1^2") + "\n";
    g += "^KELVOGRP(\"B\"," + s.date + "," + s.ien + ")=\"\"\n";
    g += Multiple(s.ien, "11", s.providers) + Multiple(s.ien, "21", s.povs) + Multiple(s.ien, "31", s.note) +
         Multiple(s.ien, "41", s.cpts) + Multiple(s.ien, "51", s.patients) + Multiple(s.ien, "61", s.visits);
    return g;
}

// A visit of patient `patient` made by a group: its POVs (code entry and
// narrative entry), note, comment and minutes.
std::string VisitGlobals(const std::string &visit, const std::string &patient, const std::string &date,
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

std::string Patient(int ien, const std::string &name, const std::string &sex, const std::string &ssn,
                    const std::string &chart) {
    const std::string n = std::to_string(ien);
    std::string g = "^DPT(" + n + ",0)=" + Q(name + "^" + sex + "^2800101^^^^^^" + ssn) + "\n";
    g += "^DPT(\"B\"," + Q(name) + "," + n + ")=\"\"\n";
    g += "^KEMRAPAT(" + n + ",0)=" + Q(n) + "\n^KEMRAPAT(" + n + ",41,1,0)=" + Q("1^" + chart) + "\n";
    return g;
}

// Codes the window looks up, the CPT and narrative entries the groups
// point to, and three patients with charts at the division.
std::string BaseGlobals(bool withCodes) {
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
        o.dictionaryText = window_env::DemoDictionary({"patients.dd", "site.dd", "security.dd", "choosers.dd",
                                                       "chart.dd", "lists.dd", "referrals.dd", "specials.dd",
                                                       "behavioral.dd"});
        o.siteText = Site();
        o.accessCode = access;
        o.verifyCode = verify;
        ASSERT_TRUE(window_env::StartEnv(env, o, keys));
        OpenChartWorld("BEHAV,BETTY");
        gbEditMode = kFalse;
    }
    virtual void StartUser() { StartAs(kKeys, "CLIN1234", "CLIN!5678"); }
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

// ---------------------------------------------------------------------------
// The list

TEST_F(GroupTest, PagesOfFiftyNewestFirstWithProviderAndPOVFromTheServer) {
    // Groups 50 to 52 (newest first) share one date and time: the first
    // page ends among them, the second goes on after the last one shown.
    AddGroups(120, 50, 3);
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
        r.Click(w.cmdDisplay);
        std::vector<std::string> seen;
        auto page = Column(w.lvGroup, frmGroup::kIENColumn);
        ASSERT_EQ(page.size(), 50u);
        EXPECT_EQ(page.front(), "101");
        EXPECT_TRUE(w.cmdNext.Enabled());
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        // Provider and POV columns come from the server's 88888 and 99999.
        const zor::ListItem &first = w.lvGroup.ListItems()(1);
        EXPECT_EQ(first.SubItem(1), "GROUP 1");
        EXPECT_EQ(first.SubItem(2), "GROUP COUNSELING SESSION");
        EXPECT_EQ(first.SubItem(5), "THERAPIST,TOM");
        EXPECT_EQ(first.SubItem(7), "MAJOR DEPRESSION");
        EXPECT_EQ(w.lvGroup.ListItems()(3).SubItem(5), "WORKER,SOCIAL");
        EXPECT_EQ(w.lvGroup.ListItems()(2).SubItem(7), "ANXIETY STATE");
        EXPECT_EQ(first.SubItem(9), "60");
        seen.insert(seen.end(), page.begin(), page.end());
        r.Click(w.cmdNext);
        page = Column(w.lvGroup, frmGroup::kIENColumn);
        ASSERT_EQ(page.size(), 50u);
        seen.insert(seen.end(), page.begin(), page.end());
        EXPECT_TRUE(w.cmdPrevious.Enabled());
        r.Click(w.cmdNext);
        page = Column(w.lvGroup, frmGroup::kIENColumn);
        EXPECT_EQ(page.size(), 20u);
        seen.insert(seen.end(), page.begin(), page.end());
        EXPECT_FALSE(w.cmdNext.Enabled());
        // Every group once, newest first, none repeated at the page edges.
        ASSERT_EQ(seen.size(), 120u);
        for (int k = 0; k < 120; ++k) {
            const int n = k + 1;
            // Groups sharing a date come the higher entry number first.
            const int expected = (n >= 50 && n <= 52) ? 52 - (n - 50) : n;
            EXPECT_EQ(seen[k], std::to_string(100 + expected)) << k;
        }
        // Previous reads the page before again, and page 1 ends the way back.
        r.Click(w.cmdPrevious);
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn).front(), "151");
        EXPECT_TRUE(w.cmdNext.Enabled());
        r.Click(w.cmdPrevious);
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn).front(), "101");
        EXPECT_FALSE(w.cmdPrevious.Enabled());
    });
}

TEST_F(GroupTest, EmptyRangeAndButtonsWithoutASelection) {
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.Click(w.cmdDisplay);
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
        // Nothing is opened or printed without a selected row.
        r.Click(w.cmdView);
        r.Click(w.cmdDuplicate);
        r.Click(w.cmdPrint);
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(gsGroupEntryMode.empty());
    });
    EXPECT_TRUE(Robot::Get().ModalShows().end() ==
                std::find(Robot::Get().ModalShows().begin(), Robot::Get().ModalShows().end(), "frmGroupEncounter"));
}

TEST_F(GroupTest, PrintHandsTheVisitsToTheReportWindow) {
    GroupSpec with = Spec("201", GroupDay(-1), "WITH VISITS");
    with.patients = {"21", "22"};
    with.visits = {"7002", "7001"};
    GroupSpec without = Spec("202", GroupDay(-2), "NO VISITS");
    Load(GroupGlobals(with) + GroupGlobals(without));
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.Click(w.cmdDisplay);
        ASSERT_EQ(w.lvGroup.ListItems().Count(), 2);
        r.ChooseRow(w.lvGroup, 1);
        r.Click(w.cmdPrint);
        r.ChooseRow(w.lvGroup, 2);
        r.Click(w.cmdPrint);
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].gsReportRequested, "GROUP");
    EXPECT_EQ(reports[0].gsKey, "7002,7001");
    EXPECT_EQ(reports[1].gsReportRequested, "GROUP");
    EXPECT_EQ(reports[1].gsKey, "");
}

TEST_F(GroupTest, AFailingPageReadIsShownAndTheListStaysOpen) {
    AddGroups(3);
    env->Server().registerProcedure("WEX GENLIST", FailingList("KELVO GROUP"));
    InList([&](frmGroup &w) {
        Robot::Get().ExpectMsgBox("KELVO GROUP is not open!");
        Robot::Get().Click(w.cmdDisplay);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 0);
        EXPECT_FALSE(w.cmdNext.Enabled());
    });
}

TEST_F(GroupTest, DeleteAsksAndRemovesTheGroup) {
    AddGroups(2);
    // With the key: asked, then the group goes and its row with it.
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        EXPECT_TRUE(w.cmdDelete.Enabled());
        r.Click(w.cmdDisplay);
        r.ChooseRow(w.lvGroup, 1);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
        r.Click(w.cmdDelete);
        EXPECT_EQ(w.lvGroup.ListItems().Count(), 2);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        r.Click(w.cmdDelete);
        EXPECT_EQ(Column(w.lvGroup, frmGroup::kIENColumn), std::vector<std::string>{"102"});
    });
    EXPECT_EQ(env->Server().globals().get("KELVOGRP", {"101", "0"}), "");
    EXPECT_NE(env->Server().globals().get("KELVOGRP", {"102", "0"}), "");
}

class GroupClerkTest : public GroupTest {
protected:
    void StartUser() override { StartAs(kClerkKeys, "CLERK123", "CLERK!456"); }
};

TEST_F(GroupClerkTest, WithoutTheKeyDeleteIsOffAndTheServerRefusesIt) {
    AddGroups(2);
    InList([&](frmGroup &w) { EXPECT_FALSE(w.cmdDelete.Enabled()); });
    auto file = NewRecordSet();
    ASSERT_TRUE(file);
    file->put_File("KELVO GROUP");
    file->put_IEN("102");
    file->put_Field(".01", ".01");
    ASSERT_TRUE(OpenFileByIEN(file, "102"));
    file->Delete();
    file->Update();
    std::string error;
    file->get_LastError(error);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(env->Server().globals().get("KELVOGRP", {"102", "0"}), "");
}

// ---------------------------------------------------------------------------
// The encounter window: add

TEST_F(GroupTest, AddStartsFromTheDefaultsWithEmptyLists) {
    InList([&](frmGroup &w) {
        NextEncounter(
            [&](frmGroupEncounter &e) {
                EXPECT_EQ(e.Caption(), "Group Encounter");
                EXPECT_EQ(e.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
                EXPECT_EQ(e.msPrimaryProviderIEN, "2");
                EXPECT_EQ(e.lblLocation.Caption(), "NORTHSIDE CLINIC");
                EXPECT_EQ(e.msLocationIEN, "1");
                EXPECT_EQ(e.msActivityIEN, "5");
                EXPECT_EQ(e.msActivityText, "GROUP COUNSELING SESSION");
                EXPECT_EQ(e.msNoShowPOVIEN, "5");
                EXPECT_EQ(e.txtArrivalTime.Text(), "1200");
                EXPECT_EQ(e.txtEncounterDate.Text(), rt::Format(rt::Date(), "mm/dd/yy"));
                EXPECT_EQ(e.txtName.Text(), "");
                EXPECT_EQ(e.lblFacility.Caption(), "NORTHSIDE CLINIC");
                EXPECT_FALSE(e.cmdDeletePts.Enabled());
                EXPECT_GT(e.cmbProgram.ListCount(), 0);
                for (zor::ListView *l : {&e.lvAxis1, &e.lvCpt, &e.lvSecondaryProviders, &e.lvPatients,
                                         &e.lvPatEntry, &e.lvPatAxis1})
                    EXPECT_EQ(l->ListItems().Count(), 0) << l->Name();
                EXPECT_EQ(e.lvPatEntry.ColumnHeaders().Count(), 10);
                EXPECT_EQ(e.SSTab1.Tab(), 0);
            },
            true);
        Robot::Get().Click(w.cmdAdd);
        EXPECT_EQ(modeInside, "A");
        EXPECT_EQ(gsGroupEntryMode, "");
    });
}

TEST_F(GroupTest, CodesAreLookedUpExactly) {
    // Without "91" and "8" only "910" and "8.1" begin with them: neither is taken.
    env->Server().globals().kill("KELVOACT", {"5"});
    env->Server().globals().kill("KELVOACT", {"B", "91"});
    env->Server().globals().kill("KELVOPOV", {"5"});
    env->Server().globals().kill("KELVOPOV", {"B", "8"});
    InList([&](frmGroup &w) {
        NextEncounter(
            [&](frmGroupEncounter &e) {
                EXPECT_EQ(e.msActivityIEN, "");
                EXPECT_EQ(e.msActivityText, "");
                EXPECT_EQ(e.lblActivity.Caption(), "");
                EXPECT_EQ(e.msNoShowPOVIEN, "");
            },
            true);
        Robot::Get().Click(w.cmdAdd);
    });
}

TEST_F(GroupTest, TheCloseQuestionInAddMode) {
    InList([&](frmGroup &w) {
        auto &r = Robot::Get();
        r.OnModal("frmGroupEncounter", [&](zor::Form &f) {
            auto &e = dynamic_cast<frmGroupEncounter &>(f);
            // Cancel keeps the window, and so does Yes while the save does
            // not complete; No closes it unsaved.
            r.ExpectMsgBox("Save Data before closing?", zor::vbCancel);
            r.Click(e.cmdClose);
            EXPECT_TRUE(e.IsLoaded());
            r.ExpectMsgBox("Save Data before closing?", zor::vbYes);
            r.Click(e.cmdClose);
            EXPECT_TRUE(e.IsLoaded());
            r.ExpectMsgBox("Save Data before closing?", zor::vbNo);
            r.Click(e.cmdClose);
            EXPECT_FALSE(e.IsLoaded());
        });
        r.Click(w.cmdAdd);
        EXPECT_EQ(gsGroupEntryMode, "");
        EXPECT_TRUE(w.IsLoaded());
    });
    EXPECT_EQ(env->Server().globals().order("KELVOGRP", {""}), "");
}

// ---------------------------------------------------------------------------
// View and duplicate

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

TEST_F(GroupViewTest, ViewShowsEachPatientsOwnVisitLockedButClose) {
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            EXPECT_EQ(modeInside, "R");
            // Header: the first "P" is primary, the second "P" a secondary.
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(Column(e.lvSecondaryProviders, 2), (std::vector<std::string>{"WORKER,SOCIAL", "CLINICIAN,CASEY"}));
            EXPECT_EQ(e.txtName.Text(), "TUESDAY MOOD GROUP");
            EXPECT_EQ(e.txtArrivalTime.Text(), "1030");
            EXPECT_EQ(e.txtActivityTime.Text(), "90");
            EXPECT_EQ(e.cmbProgram.Text(), "MENTAL HEALTH");
            EXPECT_EQ(e.lblClinic.Caption(), "MH");
            EXPECT_EQ(e.lblTypeofContact.Caption(), "OUTPATIENT");
            EXPECT_EQ(e.lblCommunityOfService.Caption(), "EAGLE BUTTE");
            EXPECT_EQ(e.txtSOAP.Text(), "Group met.\r\nAll took part.");
            EXPECT_EQ(Row(e.lvAxis1, 1), "296.2|MAJOR DEPRESSION|1|A");
            EXPECT_EQ(Row(e.lvAxis1, 2), "300.0|ANXIETY STATE|2|A");
            EXPECT_EQ(e.msGroupPOVs, "296.2^MAJOR DEPRESSION^1^A" + kRS + "300.0^ANXIETY STATE^2^A");
            EXPECT_EQ(Row(e.lvCpt, 1), "1|+|90853|GROUP PSYCHOTHERAPY|A|");
            // Patients with sex, DOB and chart number.
            EXPECT_EQ(Column(e.lvPatients, 0), (std::vector<std::string>{"GROUP,ANNA", "GROUP,BEN", "GROUP,CARA"}));
            EXPECT_EQ(Column(e.lvPatients, 1), (std::vector<std::string>{"F", "M", "F"}));
            EXPECT_EQ(e.lvPatients.ListItems()(1).SubItem(3), "01/01/80");
            EXPECT_EQ(Column(e.lvPatEntry, 4), (std::vector<std::string>{"2121", "2222", "2323"}));
            // Each row from its own patient's visit.
            EXPECT_EQ(Column(e.lvPatEntry, 7),
                      (std::vector<std::string>{"Anna spoke first.", "Ben left early.", "Cara listened."}));
            EXPECT_EQ(Column(e.lvPatEntry, 8), (std::vector<std::string>{"Next week", "Call Ben", "Review meds"}));
            EXPECT_EQ(Column(e.lvPatEntry, 9), (std::vector<std::string>{"90", "45", "80"}));
            EXPECT_EQ(Column(e.lvPatEntry, 6),
                      (std::vector<std::string>{"296.2^LOW MOOD THIS WEEK", "300.0^WORRIES ABOUT WORK",
                                                "296.2^SLEEPING BETTER" + kRS + "300.0^WORRIES ABOUT WORK"}));
            // Locked: every button but Close, the combo and the picker off, text boxes read-only.
            for (zor::Control *c : e.Controls()) {
                const std::string n = c->Name();
                if (n.rfind("cmd", 0) == 0 || n.rfind("cmb", 0) == 0 || n.rfind("dtp", 0) == 0) {
                    EXPECT_EQ(c->Enabled(), n == "cmdClose") << n;
                }
            }
            EXPECT_TRUE(e.txtName.Locked());
            EXPECT_TRUE(e.txtSOAP.Locked());
            // A row opened reads the patient's values and makes the patient current.
            Robot::Get().ClickTab(e.SSTab1, 2);
            Robot::Get().ChooseRow(e.lvPatEntry, 2);
            Robot::Get().DblClick(e.lvPatEntry);
            EXPECT_EQ(e.txtPatSoap.Text(), "Ben left early.");
            EXPECT_EQ(e.txtTimeInGroup.Text(), "45");
            EXPECT_EQ(Column(e.lvPatAxis1, 1), std::vector<std::string>{"WORRIES ABOUT WORK"});
            EXPECT_FALSE(e.cmdOK.Visible());
            EXPECT_EQ(gsPatientIEN, "22");
        },
        false);
    EXPECT_EQ(gsPatientIEN, "22");
}

TEST_F(GroupViewTest, APatientRefusedByTheGateShiftsNoOtherPatientsValues) {
    gbPIMS53 = kTrue;
    gbCheckOwnRecord = kTrue;
    gsUserSSN = "900000022"; // Ben's: the user's own record
    Robot::Get().ExpectMsgBox("Security regulations prohibit computer access to your own medical record.");
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            EXPECT_EQ(Column(e.lvPatEntry, 0), (std::vector<std::string>{"GROUP,ANNA", "GROUP,CARA"}));
            EXPECT_EQ(Column(e.lvPatEntry, 7), (std::vector<std::string>{"Anna spoke first.", "Cara listened."}));
            EXPECT_EQ(Column(e.lvPatEntry, 9), (std::vector<std::string>{"90", "80"}));
        },
        false);
}

TEST_F(GroupViewTest, ProviderMultipleWithoutAPrimary) {
    Load("^KELVOGRP(300,11,2,0)=\"5^S\"\n^KELVOGRP(300,11,3,0)=\"2^S\"\n");
    Open(
        "cmdView",
        [&](frmGroupEncounter &e) {
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "");
            EXPECT_EQ(e.msPrimaryProviderIEN, "");
            EXPECT_EQ(e.mnSecondaryCount, 3);
        },
        false);
}

TEST_F(GroupViewTest, DuplicateCopiesTheGroupDatedTodayAndEndsInAdd) {
    Open(
        "cmdDuplicate",
        [&](frmGroupEncounter &e) {
            EXPECT_EQ(modeInside, "A");
            EXPECT_EQ(e.txtEncounterDate.Text(), rt::Format(rt::Date(), "mm/dd/yy"));
            EXPECT_EQ(e.txtName.Text(), "TUESDAY MOOD GROUP");
            EXPECT_EQ(e.txtArrivalTime.Text(), "1030");
            EXPECT_EQ(e.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(e.mnSecondaryCount, 2);
            EXPECT_EQ(e.maSecondaryProviders[1], "+^6^WORKER,SOCIAL^A");
            EXPECT_EQ(e.lvAxis1.ListItems().Count(), 2);
            EXPECT_EQ(e.mnCPTCount, 1);
            EXPECT_EQ(e.maCPTs[1], "+^1^GROUP PSYCHOTHERAPY^A");
            EXPECT_EQ(e.msNoShowPOVIEN, "5");
            EXPECT_TRUE(e.cmdDeletePts.Enabled());
            EXPECT_TRUE(e.cmdSave.Enabled());
            EXPECT_FALSE(e.txtName.Locked());
            // Every row starts from the group's values, not the old visits'.
            ASSERT_EQ(e.lvPatEntry.ListItems().Count(), 3);
            for (int i = 1; i <= 3; ++i) {
                const zor::ListItem &row = e.lvPatEntry.ListItems()(i);
                EXPECT_EQ(row.SubItem(6), e.msGroupPOVs);
                EXPECT_EQ(row.SubItem(7), "Group met.\r\nAll took part.");
                EXPECT_EQ(row.SubItem(8), "");
                EXPECT_EQ(row.SubItem(9), "90");
            }
            EXPECT_FALSE(e.moGroupFile);
        },
        true);
    // The saved group is not changed.
    EXPECT_EQ(GetPiece(env->Server().globals().get("KELVOGRP", {"300", "0"}), "^", 3), "TUESDAY MOOD GROUP");
}

} // namespace behavioral_group_test_cases
