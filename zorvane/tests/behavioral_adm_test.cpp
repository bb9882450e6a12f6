// Administrative entries (behavioral-health entries without a patient): the
// list with its pages, the editor's defaults and checks, and the save read
// back from the stand-in.
#include "chart_bh_env.h"
#include "sweep_env.h"
#include "zorvane/common/unsettled.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmAdmin.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/places.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_adm_test_cases {

using namespace zorvane;
using namespace bh_env;

class AdmTest : public BHTest {
protected:
    void SetUp() override {
        BHTest::SetUp();
        Prepare();
    }
    void Prepare() {
        gsDataViewStart = "01/01/11";
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gbDataChanged = kFalse;
        links.clear();
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT",
                                        [this](varnix::Session &, const varnix::Request &r) {
                                            links.push_back(r.piece(2));
                                            return std::string(linkReply);
                                        });
    }
    void TearDown() override {
        zor::DiscardDefaultForm<frmAdmin>();
        zor::DiscardDefaultForm<frmAdm>();
        ChartOpeners() = {};
        BHOpeners() = {};
        Openers() = {};
        BHTest::TearDown();
    }

    // Internal date of the day-th day from 01/01/11 (1 is that day).
    static std::string Internal(int day) {
        const rt::DateTime d = *rt::DateAdd("d", day - 1, *rt::CDate("01/01/2011"));
        return std::to_string(std::stoi(rt::Format(d, "yyyy")) - 1700) + rt::Format(d, "mmdd");
    }
    static std::string TodayInternal() {
        return std::to_string(std::stoi(rt::Format(rt::Date(), "yyyy")) - 1700) +
               rt::Format(rt::Date(), "mmdd");
    }
    void Load(const std::string &text) {
        std::string err;
        ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), text, &err)) << err;
    }
    // `n` administrative entries from 2001, the k-th (from 0) on the day
    // `days(k)` at 09:00, program M, activity 3, 45 minutes; each with the
    // provider 5 and the POV 2 ("ANXIETY STATE") narrated "STAFF TRAINING".
    // A patient's visit (1999) on the first day is never listed.
    template <typename Days> void AddEntries(int n, Days days) {
        std::string text = "^ZORPN(900,0)=\"STAFF TRAINING\"\n^ZORPN(\"B\",\"STAFF TRAINING\",900)=\"\"\n";
        for (int k = 0; k < n; ++k) {
            const std::string ien = std::to_string(2001 + k), date = Internal(days(k));
            text += "^KELVOREC(" + ien + ",0)=\"" + date + ".09^M^" + date + "^1^1^3^1^^4^^^45^^^^^^^2\"\n";
            text += "^KELVORPRV(" + ien + ",0)=\"5^^" + ien + "^P\"\n^KELVORPRV(\"AD\"," + ien + "," + ien + ")=\"\"\n";
            text += "^KELVORPOV(" + ien + ",0)=\"2^^" + ien + "^900\"\n^KELVORPOV(\"AD\"," + ien + "," + ien +
                    ")=\"\"\n";
        }
        text += "^KELVOREC(1999,0)=\"" + Internal(days(0)) + ".1^M^" + Internal(days(0)) + "^^^1^1^1\"\n";
        Load(text);
    }
    void Kill(const std::string &global, const varnix::Subs &subs) {
        varnix::Globals &g = env->Server().globals();
        varnix::Globals::Transaction tx(g);
        g.kill(global, subs);
        ASSERT_TRUE(tx.commit());
    }
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    // Entry numbers under ^global("AD",record).
    std::vector<std::string> ByRecord(const std::string &global, const std::string &record) {
        std::vector<std::string> out;
        varnix::Globals &g = env->Server().globals();
        varnix::Subs where{"AD", record, ""};
        for (std::string e = g.order(global, where); !e.empty(); where.back() = e, e = g.order(global, where))
            out.push_back(e);
        return out;
    }
    std::vector<std::string> History(const std::string &record) {
        std::vector<std::string> out;
        varnix::Globals &g = env->Server().globals();
        varnix::Subs where{record, "51", ""};
        for (std::string e = g.order("KELVOREC", where); !e.empty(); where.back() = e, e = g.order("KELVOREC", where))
            if (e != "0") out.push_back(g.get("KELVOREC", {record, "51", e, "0"}));
        return out;
    }
    // Every record of KELVOREC that names no patient.
    std::vector<std::string> AdminRecords() {
        std::vector<std::string> out;
        varnix::Globals &g = env->Server().globals();
        varnix::Subs where{""};
        for (std::string e = g.order("KELVOREC", where); !e.empty(); where.back() = e, e = g.order("KELVOREC", where)) {
            if (!varnix::IsCanonicalNumber(e) || e == "0") continue;
            const std::string zero = g.get("KELVOREC", {e, "0"});
            if (varnix::Piece(zero, '^', 8).empty()) out.push_back(e);
        }
        return out;
    }
    static std::vector<std::string> IENs(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).SubItem(frmAdm::colIEN));
        return out;
    }
    static std::vector<std::string> Dates(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }

    // The editor on a new entry, with the activity and the POV chosen and
    // 60 minutes: everything the checks ask for.
    frmAdmin &OpenNewEntry() {
        gbEditMode = kFalse;
        frmAdmin &w = zor::DefaultForm<frmAdmin>();
        w.Show();
        FillNewEntry(w);
        return w;
    }
    static void FillNewEntry(frmAdmin &w) {
        ChooseNext("CASE");
        Robot::Get().Click(w.cmdActivity);
        ChooseNext("ANXIETY");
        Robot::Get().Click(w.cmdPrimaryProblem);
        Robot::Get().Retype(w.txtTime, "60");
    }

    std::vector<std::string> links;
    std::string linkReply = "1\x1e";
};

// ---------------------------------------------------------------------------
// The editor: defaults and checks

TEST_F(AdmTest, AddStartsFromTodayTheUserAndTheSitesValues) {
    gbEditMode = kFalse;
    frmAdmin &w = zor::DefaultForm<frmAdmin>();
    w.Show();
    EXPECT_EQ(w.Caption(), "Administrative Entry Add");
    EXPECT_FALSE(w.frAdmin.Visible());
    EXPECT_EQ(w.txtDate.Text(), rt::Format(rt::Date(), "mm/dd/yy"));
    EXPECT_EQ(w.dtpDate.MaxDate(), rt::Date().Serial());
    EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
    EXPECT_EQ(w.cmbProgram.Text(), "MENTAL HEALTH");
    EXPECT_EQ(w.cmbProgram.ListCount(), 4);
    EXPECT_EQ(w.lblFacility.Caption(), "NORTHSIDE CLINIC");
    // The comment takes the room of the hidden list.
    EXPECT_EQ(w.txtComment.Top() + w.txtComment.Height(),
              w.frAdmin.Top() + w.lvAdmin.Top() + w.lvAdmin.Height());

    // The POV's choice starts the narrative over, also when left with Cancel.
    ChooseNext("MAJOR");
    Robot::Get().Click(w.cmdPrimaryProblem);
    EXPECT_EQ(w.lblPrimaryProblem.Caption(), "MAJOR DEPRESSION");
    EXPECT_EQ(w.txtProvNarr.Text(), "MAJOR DEPRESSION");
    Robot::Get().Retype(w.txtProvNarr, "Suicide prevention training");
    Robot::Get().OnModal("frmChoose", [](zor::Form &f) { Robot::Get().Click(f, "cmdExit"); });
    Robot::Get().Click(w.cmdPrimaryProblem);
    EXPECT_EQ(w.txtProvNarr.Text(), "MAJOR DEPRESSION");

    Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
    w.Unload();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(AdminRecords().empty());
}

TEST_F(AdmTest, TheChecksInTheirOrder) {
    struct Case {
        const char *date, *time, *narrative, *served;
        const char *message; // "" saves
        const char *focus;
    };
    const Case cases[] = {
        {"", "60", "x", "", "No value entered for required field Encounter Date!", "txtDate"},
        {"13/45/20", "60", "x", "", "Enter a date for Encounter Date!", "txtDate"},
        {"T+1", "60", "x", "", "Encounter Date cannot be later than Today!", "txtDate"},
        {"T", "", "x", "", "Enter a number for Activity Time!", "txtTime"},
        {"T", "1.5", "x", "", "Enter a whole number for Activity Time, no decimal!", "txtTime"},
        {"T", "0", "x", "", "Activity Time must be greater than 0!", "txtTime"},
        {"T", "60", "", "", "No value entered for required field Provider Narrative!", "txtProvNarr"},
        {"T", "60", "x", "many", "Enter a number for Number Served!", "txtNbrServed"},
        {"T", "60", "x", "2.5", "Enter a whole number for Number Served, no decimal!", "txtNbrServed"},
        {"T", "60", "x", "-1", "Number Served cannot be less than 0!", "txtNbrServed"},
        {"T", "60", "x", "1000", "Number Served must be less than 1000!", "txtNbrServed"},
        {"T-1", "1", "x", "999", "", ""},
        {"T", "60", "x", "0", "", ""},
        {"T", "60", "x", "", "", ""},
    };
    size_t saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date) + "/" + c.time + "/" + c.served);
        frmAdmin &w = OpenNewEntry();
        Robot::Get().Retype(w.txtDate, c.date);
        Robot::Get().Retype(w.txtTime, c.time);
        Robot::Get().Retype(w.txtProvNarr, c.narrative);
        Robot::Get().Retype(w.txtNbrServed, c.served);
        if (*c.message) Robot::Get().ExpectMsgBox(c.message);
        Robot::Get().Click(w.cmdSave);
        if (*c.message) {
            ASSERT_TRUE(w.IsLoaded());
            ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
            EXPECT_EQ(zor::Screen::ActiveControl()->Name(), c.focus);
            Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
            w.Unload();
        } else {
            EXPECT_FALSE(w.IsLoaded());
            ++saved;
        }
        EXPECT_EQ(AdminRecords().size(), saved);
    }
    // Yesterday's date as filed; an empty number served files none.
    const auto records = AdminRecords();
    ASSERT_EQ(records.size(), 3u);
    const rt::DateTime yesterday = *rt::DateAdd("d", -1, rt::Date());
    const std::string first = Node("KELVOREC", {records[0], "0"});
    EXPECT_EQ(varnix::Piece(first, '^', 1),
              std::to_string(std::stoi(rt::Format(yesterday, "yyyy")) - 1700) + rt::Format(yesterday, "mmdd"));
    EXPECT_EQ(varnix::Piece(first, '^', 9), "999");
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {records[1], "0"}), '^', 9), "0");
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {records[2], "0"}), '^', 9), "");
}

TEST_F(AdmTest, RequiredChoicesAndAUserWhoIsNoProvider) {
    Start(kClerkKeys, "CLERK123", "CLERK!456");
    Prepare();
    gbEditMode = kFalse;
    frmAdmin &w = zor::DefaultForm<frmAdmin>();
    w.Show();
    EXPECT_EQ(w.lblPrimaryProvider.Caption(), "");
    struct Step {
        const char *message, *focus;
        std::function<void()> then;
    };
    const Step steps[] = {
        {"No value entered for required field Primary Provider!", "cmdPrimaryProvider",
         [&] {
             ChooseNext("CLINICIAN");
             Robot::Get().Click(w.cmdPrimaryProvider);
         }},
        {"No value entered for required field Activity Code!", "cmdActivity",
         [&] {
             ChooseNext("CASE");
             Robot::Get().Click(w.cmdActivity);
             Robot::Get().Retype(w.txtTime, "30");
         }},
        {"No value entered for required field Primary Problem (POV)!", "cmdPrimaryProblem", [] {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.message);
        Robot::Get().ExpectMsgBox(s.message);
        Robot::Get().Click(w.cmdSave);
        ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
        EXPECT_EQ(zor::Screen::ActiveControl()->Name(), s.focus);
        s.then();
    }
    EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
    // Yes to the close question: a failed check keeps the window.
    Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbYes);
    Robot::Get().ExpectMsgBox("No value entered for required field Primary Problem (POV)!");
    w.Unload();
    EXPECT_TRUE(w.IsLoaded());
    // Yes with everything given: saved and closed.
    ChooseNext("ANXIETY");
    Robot::Get().Click(w.cmdPrimaryProblem);
    Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbYes);
    w.Unload();
    EXPECT_FALSE(w.IsLoaded());
    ASSERT_EQ(AdminRecords().size(), 1u);
    const std::string record = AdminRecords()[0];
    EXPECT_EQ(Node("KELVORPRV", {ByRecord("KELVORPRV", record).at(0), "0"}), "2^^" + record + "^P");
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {record, "0"}), '^', 19), "3");
}

// ---------------------------------------------------------------------------
// The save

TEST_F(AdmTest, AddFilesTheEntryItsHistoryProviderPOVAndLink) {
    Load("^KELVOREC(1,0)=\"" + Internal(1) + "^M^" + Internal(1) + "^^^3\"\n");
    frmAdm &list = zor::DefaultForm<frmAdm>();
    list.Show();
    Robot::Get().Click(list.cmdDisplay);
    ASSERT_EQ(IENs(list.lvAdmin), (std::vector<std::string>{"1"}));

    Robot::Get().OnModal("frmAdmin", [&](zor::Form &f) {
        frmAdmin &w = dynamic_cast<frmAdmin &>(f);
        FillNewEntry(w);
        // The program's site values: social services' community.
        Robot::Get().Choose(w.cmbProgram, "SOCIAL SERVICES");
        Robot::Get().Retype(w.txtProvNarr, "Crisis team training");
        Robot::Get().Retype(w.txtNbrServed, "12");
        Robot::Get().Retype(w.txtComment, "Quarterly refresher");
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    Robot::Get().Click(list.cmdAdd);
    EXPECT_EQ(gbDataChanged, kTrue);

    const auto records = AdminRecords();
    ASSERT_EQ(records.size(), 2u);
    const std::string r = records[1], today = TodayInternal();
    const std::string zero = Node("KELVOREC", {r, "0"});
    using varnix::Piece;
    EXPECT_EQ(Piece(zero, '^', 1), today);
    EXPECT_EQ(Piece(zero, '^', 2), "S");
    EXPECT_EQ(Piece(zero, '^', 3), today);
    EXPECT_EQ(Piece(zero, '^', 4), "1");
    EXPECT_EQ(Piece(zero, '^', 5), "2");
    EXPECT_EQ(Piece(zero, '^', 6), "3");
    EXPECT_EQ(Piece(zero, '^', 7), "1");
    EXPECT_EQ(Piece(zero, '^', 8), "");
    EXPECT_EQ(Piece(zero, '^', 9), "12");
    EXPECT_EQ(Piece(zero, '^', 12), "60");
    EXPECT_EQ(Piece(zero, '^', 19), "2");
    EXPECT_EQ(Piece(zero, '^', 21), today);
    EXPECT_EQ(Piece(zero, '^', 22), "A");
    EXPECT_EQ(Piece(zero, '^', 28), "2");
    EXPECT_EQ(Node("KELVOREC", {r, "81", "1", "0"}), "Quarterly refresher");
    const auto history = History(r);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(Piece(history[0], '^', 1).substr(0, 7), today);
    EXPECT_EQ(Piece(history[0], '^', 2), "2");
    const auto providers = ByRecord("KELVORPRV", r);
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(Node("KELVORPRV", {providers[0], "0"}), "2^^" + r + "^P");
    const auto povs = ByRecord("KELVORPOV", r);
    ASSERT_EQ(povs.size(), 1u);
    const std::string pov = Node("KELVORPOV", {povs[0], "0"});
    EXPECT_EQ(Piece(pov, '^', 1), "2");
    EXPECT_EQ(Node("ZORPN", {Piece(pov, '^', 4), "0"}), "Crisis team training");
    EXPECT_EQ(links, (std::vector<std::string>{r}));

    // The list was read again: the new entry on top.
    EXPECT_EQ(IENs(list.lvAdmin), (std::vector<std::string>{r, "1"}));
    EXPECT_EQ(list.lvAdmin.ListItems()(1).SubItem(frmAdm::colProgram), "SOCIAL SERVICES");
    EXPECT_EQ(list.lvAdmin.ListItems()(1).SubItem(frmAdm::colActivity), "CASE REVIEW");
    EXPECT_EQ(list.lvAdmin.ListItems()(1).SubItem(frmAdm::colPOV), "ANXIETY STATE");
    EXPECT_EQ(list.lvAdmin.ListItems()(1).SubItem(frmAdm::colProvider), "CLINICIAN,CASEY");
    EXPECT_EQ(list.lvAdmin.ListItems()(1).SubItem(frmAdm::colNarrative), "Crisis team training");
    list.Unload();
}

TEST_F(AdmTest, AFailedAddThenASecondSaveFilesOneEntry) {
    frmAdmin &w = OpenNewEntry();
    // The choosers have filed their recent choices: the next filing is the entry's.
    FilerTap tap;
    tap.failAt = 1;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    Robot::Get().ExpectMsgBox("KELVO Record Update failed! - The filing broke.");
    Robot::Get().Click(w.cmdSave);
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_TRUE(AdminRecords().empty());
    EXPECT_TRUE(links.empty());
    Robot::Get().Click(w.cmdSave);
    EXPECT_FALSE(w.IsLoaded());
    const auto records = AdminRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(History(records[0]).size(), 1u);
    EXPECT_EQ(ByRecord("KELVORPRV", records[0]).size(), 1u);
    EXPECT_EQ(ByRecord("KELVORPOV", records[0]).size(), 1u);
    EXPECT_EQ(links, records);
}

// The link is a part of the entry: a reply of "1" dressed as a decimal is
// taken; a refusal keeps the editor, says what is saved, and the next Save
// sends only the link.
TEST_F(AdmTest, ALinkTheServerRefusesKeepsTheEditorAndIsSentAgain) {
    linkReply = ".1\x1e";
    frmAdmin &first = OpenNewEntry();
    Robot::Get().Click(first.cmdSave);
    EXPECT_FALSE(first.IsLoaded());

    linkReply = "-1\x1eThe Polvan link failed.\x1e";
    links.clear();
    frmAdmin &w = OpenNewEntry();
    Robot::Get().ExpectMsgBox(
        "The Polvan link failed.\r\n\r\nSaved:\r\n  the administrative entry\r\n"
        "  the primary provider\r\n  the provider narrative\r\n  the purpose of visit\r\nNot saved:\r\n"
        "  the Polvan link");
    Robot::Get().Click(w.cmdSave);
    ASSERT_TRUE(w.IsLoaded());
    linkReply = "1\x1e";
    Robot::Get().Click(w.cmdSave);
    EXPECT_FALSE(w.IsLoaded());
    const auto records = AdminRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(links, (std::vector<std::string>{records[1], records[1]}));
    EXPECT_EQ(ByRecord("KELVORPRV", records[1]).size(), 1u);
    EXPECT_EQ(ByRecord("KELVORPOV", records[1]).size(), 1u);
}

TEST_F(AdmTest, EditsFileOnlyWhatChanged) {
    AddEntries(3, [](int k) { return 10 + k; });
    // 2003 (newest) has no POV entry; 20031 is another record's number
    // that begins with 2003's, whose POV entry must stay untouched.
    Kill("KELVORPOV", {"2003"});
    Kill("KELVORPOV", {"AD", "2003"});
    Load("^KELVOREC(20031,0)=\"" + Internal(5) + ".09^M^" + Internal(5) + "^1^1^3^1^1\"\n"
         "^KELVORPOV(7000,0)=\"2^1^20031^900\"\n^KELVORPOV(\"AD\",20031,7000)=\"\"\n"
         "^KELVOREC(2001,0)=\"" + Internal(10) + ".09^M^" + Internal(10) + "^1^1^3^1^^4^^^45^^^^^^^6\"\n");
    frmAdm &list = zor::DefaultForm<frmAdm>();
    list.Show();
    Robot::Get().Click(list.cmdDisplay);
    ASSERT_EQ(IENs(list.lvAdmin), (std::vector<std::string>{"2003", "2002", "2001"}));
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());

    struct Case {
        int row;
        std::function<void(frmAdmin &)> change;
        std::vector<std::string> files; // files filed, in order
    };
    const Case cases[] = {
        // The comment alone: the record (with its history) and the link.
        {3, [](frmAdmin &w) { Robot::Get().Retype(w.txtComment, "Moved to Tuesday"); }, {"KELVO RECORD"}},
        // The narrative alone: the POV entry is edited.
        {2, [](frmAdmin &w) { Robot::Get().Retype(w.txtProvNarr, "Board meeting"); },
         {"KELVO RECORD", "PROVIDER NARRATIVE", "KELVO RECORD PROBLEMS (POVS)"}},
        // An entry without a POV gets one.
        {1, [](frmAdmin &w) {
             Robot::Get().Retype(w.txtNbrServed, "");
             ChooseNext("MAJOR");
             Robot::Get().Click(w.cmdPrimaryProblem);
         },
         {"KELVO RECORD", "PROVIDER NARRATIVE", "KELVO RECORD PROBLEMS (POVS)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        tap.requests.clear();
        links.clear();
        Robot::Get().ChooseRow(list.lvAdmin, c.row);
        const std::string ien = list.lvAdmin.ListItems()(c.row).SubItem(frmAdm::colIEN);
        Robot::Get().OnModal("frmAdmin", [&](zor::Form &f) {
            frmAdmin &w = dynamic_cast<frmAdmin &>(f);
            EXPECT_EQ(w.Caption(), "Administrative Entry Edit");
            EXPECT_TRUE(w.frAdmin.Visible());
            EXPECT_EQ(w.lvAdmin.ListItems().Count(), 3);
            EXPECT_EQ(w.txtTime.Text(), "45");
            EXPECT_EQ(w.txtNbrServed.Text(), "4");
            c.change(w);
            Robot::Get().Click(w.cmdSave);
        });
        Robot::Get().Click(list.cmdEdit);
        std::vector<std::string> files;
        for (const std::string &r : tap.requests)
            if (varnix::Piece(r, '^', 2) != "WEX MOST RECENTLY USED ITEMS") files.push_back(varnix::Piece(r, '^', 2));
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(links, (std::vector<std::string>{ien}));
        EXPECT_EQ(History(ien).size(), 1u);
        const std::string zero = Node("KELVOREC", {ien, "0"});
        // Who entered stays; the editor is the last to modify.
        EXPECT_EQ(varnix::Piece(zero, '^', 19), ien == "2001" ? "6" : "2");
        EXPECT_EQ(varnix::Piece(zero, '^', 28), "2");
        EXPECT_EQ(ByRecord("KELVORPRV", ien).size(), 1u);
    }
    EXPECT_EQ(Node("KELVOREC", {"2001", "81", "1", "0"}), "Moved to Tuesday");
    const std::string narrated = Node("KELVORPOV", {"2002", "0"});
    EXPECT_EQ(varnix::Piece(narrated, '^', 1), "2");
    EXPECT_EQ(Node("ZORPN", {varnix::Piece(narrated, '^', 4), "0"}), "Board meeting");
    const auto added = ByRecord("KELVORPOV", "2003");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(varnix::Piece(Node("KELVORPOV", {added[0], "0"}), '^', 1), "1");
    EXPECT_EQ(Node("KELVORPOV", {"7000", "0"}), "2^1^20031^900");
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {"2003", "0"}), '^', 9), "");
    list.Unload();
}

// The editor shows an entry's date without its time of day; an edit keeps
// the time, also when the day is changed.
TEST_F(AdmTest, AnEditKeepsTheTimeOfTheEncounterDate) {
    AddEntries(1, [](int) { return 10; });
    Load("^KELVOREC(2001,0)=\"" + Internal(10) + ".133^M^" + Internal(10) +
         "^1^1^3^1^^4^^^45^^^^^^^2\"\n");
    frmAdm &list = zor::DefaultForm<frmAdm>();
    list.Show();
    Robot::Get().Click(list.cmdDisplay);
    const struct {
        const char *what;
        std::function<void(frmAdmin &)> change;
        int day;
    } cases[] = {
        {"the activity time", [](frmAdmin &w) { Robot::Get().Retype(w.txtTime, "50"); }, 10},
        {"the day",
         [](frmAdmin &w) {
             Robot::Get().Retype(
                 w.txtDate,
                 rt::Format(*rt::DateAdd("d", 10, *rt::CDate("01/01/2011")), "mm/dd/yy"));
         },
         11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Robot::Get().ChooseRow(list.lvAdmin, 1);
        Robot::Get().OnModal("frmAdmin", [&](zor::Form &f) {
            frmAdmin &w = dynamic_cast<frmAdmin &>(f);
            c.change(w);
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        Robot::Get().Click(list.cmdEdit);
        EXPECT_EQ(varnix::Piece(Node("KELVOREC", {"2001", "0"}), '^', 1), Internal(c.day) + ".133");
    }
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {"2001", "0"}), '^', 12), "50");
    list.Unload();
}

// ---------------------------------------------------------------------------
// The list

TEST_F(AdmTest, PagesOfFiftyNewestFirst) {
    struct Case {
        const char *name;
        int entries;
        std::vector<int> pages; // rows of each page reached by Next
    };
    const Case cases[] = {
        {"49 entries", 49, {49}},
        {"exactly 50: no Next onto an empty page", 50, {50}},
        {"120 over three pages", 120, {50, 50, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(kKeys, "CLIN1234", "CLIN!5678");
        Prepare();
        // Two entries a day.
        AddEntries(c.entries, [](int k) { return 1 + k / 2; });
        frmAdm &w = zor::DefaultForm<frmAdm>();
        w.Show();
        Robot::Get().Click(w.cmdDisplay);
        EXPECT_EQ(w.lvAdmin.ColumnHeaders().Count(), 11);
        std::vector<std::vector<std::string>> seen;
        std::set<std::string> all;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            if (p > 0) Robot::Get().Click(w.cmdNext);
            EXPECT_EQ(w.PageNo(), static_cast<int>(p + 1));
            ASSERT_EQ(w.lvAdmin.ListItems().Count(), c.pages[p]);
            seen.push_back(IENs(w.lvAdmin));
            for (const std::string &ien : seen.back())
                EXPECT_TRUE(all.insert(ien).second) << ien << " twice";
            // Newest first; the second of a day continues its date.
            std::string previous;
            for (const std::string &date : Dates(w.lvAdmin)) {
                if (previous.empty()) EXPECT_NE(date, " ");
                if (date == " ") continue;
                if (!previous.empty()) EXPECT_GT(VADT(previous), VADT(date));
                previous = date;
            }
            EXPECT_EQ(w.cmdNext.Enabled(), p + 1 < c.pages.size()) << "Next";
            EXPECT_EQ(w.cmdPrevious.Enabled(), p > 0) << "Previous";
        }
        EXPECT_EQ(static_cast<int>(all.size()), c.entries);
        EXPECT_EQ(all.count("1999"), 0u);
        for (size_t p = c.pages.size(); p-- > 1;) {
            Robot::Get().Click(w.cmdPrevious);
            EXPECT_EQ(IENs(w.lvAdmin), seen[p - 1]) << "page " << p;
        }
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        w.Unload();
        zor::DiscardDefaultForm<frmAdm>();
    }
}

TEST_F(AdmTest, RowsContinuationDatesDeleteAndEditOnAContinuationRow) {
    AddEntries(3, [](int k) { return k < 2 ? 20 : 21; });
    frmAdm &w = zor::DefaultForm<frmAdm>();
    w.Show();
    // Nothing listed: nothing can be opened, printed or deleted.
    for (zor::CommandButton *b : {&w.cmdEdit, &w.cmdPrint, &w.cmdDelete})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    Robot::Get().Click(w.cmdDisplay);
    ASSERT_EQ(IENs(w.lvAdmin), (std::vector<std::string>{"2003", "2002", "2001"}));
    EXPECT_EQ(Dates(w.lvAdmin), (std::vector<std::string>{"01/21/11", "01/20/11", " "}));
    const zor::ListItem &row = w.lvAdmin.ListItems()(2);
    EXPECT_EQ(row.SubItem(frmAdm::colProgram), "MENTAL HEALTH");
    EXPECT_EQ(row.SubItem(frmAdm::colActivity), "CASE REVIEW");
    EXPECT_EQ(row.SubItem(frmAdm::colPOV), "ANXIETY STATE");
    EXPECT_EQ(row.SubItem(frmAdm::colTime), "45");
    EXPECT_EQ(row.SubItem(frmAdm::colProvider), "THERAPIST,TOM");
    EXPECT_EQ(row.SubItem(frmAdm::colNarrative), "STAFF TRAINING");
    EXPECT_EQ(row.SubItem(frmAdm::colProviderIEN), "5");
    EXPECT_EQ(row.SubItem(frmAdm::colPOVIEN), "2");

    // Edit on the continuation row: the date comes from the entry; another
    // row double-clicked in the editor is loaded in its place.
    Robot::Get().ChooseRow(w.lvAdmin, 3);
    Robot::Get().OnModal("frmAdmin", [&](zor::Form &f) {
        frmAdmin &e = dynamic_cast<frmAdmin &>(f);
        EXPECT_EQ(e.txtDate.Text(), "01/20/11");
        EXPECT_EQ(e.lblPrimaryProvider.Caption(), "THERAPIST,TOM");
        Robot::Get().Retype(e.txtTime, "99");
        Robot::Get().ChooseRow(e.lvAdmin, 1);
        Robot::Get().DblClick(e.lvAdmin);
        EXPECT_EQ(e.txtDate.Text(), "01/21/11");
        EXPECT_EQ(e.txtTime.Text(), "45");
        Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
        Robot::Get().Click(e.cmdClose);
    });
    Robot::Get().PressKey(w.lvAdmin, zor::vbKeyReturn);
    EXPECT_EQ(varnix::Piece(Node("KELVOREC", {"2001", "0"}), '^', 12), "45");

    std::string printed;
    ChartOpeners().VisitBrowse = [&] {
        printed = VisitBrowseRequest().gsReportRequested + "/" + VisitBrowseRequest().gsKey;
    };
    Robot::Get().ChooseRow(w.lvAdmin, 2);
    Robot::Get().Click(w.cmdPrint);
    EXPECT_EQ(printed, "ADMIN/2002");

    // Deleting the first of a day hands its date to the next row.
    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
    Robot::Get().Click(w.cmdDelete);
    EXPECT_EQ(IENs(w.lvAdmin), (std::vector<std::string>{"2003", "2001"}));
    EXPECT_EQ(Dates(w.lvAdmin), (std::vector<std::string>{"01/21/11", "01/20/11"}));
    EXPECT_EQ(Node("KELVOREC", {"2002", "0"}), "");
    EXPECT_TRUE(ByRecord("KELVORPOV", "2002").empty());
    w.Unload();
}

TEST_F(AdmTest, NothingFoundAndDeleteNeedsTheKey) {
    frmAdm &w = zor::DefaultForm<frmAdm>();
    w.Show();
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(Dates(w.lvAdmin), (std::vector<std::string>{"No Administration Data Found"}));
    EXPECT_FALSE(w.cmdNext.Enabled());
    Robot::Get().ChooseRow(w.lvAdmin, 1);
    // The row names no entry: nothing to edit, print or delete.
    for (zor::CommandButton *b : {&w.cmdEdit, &w.cmdPrint, &w.cmdDelete})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    w.Unload();
    zor::DiscardDefaultForm<frmAdm>();

    Start(kClerkKeys, "CLERK123", "CLERK!456");
    Prepare();
    AddEntries(1, [](int) { return 3; });
    frmAdm &clerk = zor::DefaultForm<frmAdm>();
    clerk.Show();
    EXPECT_FALSE(clerk.cmdDelete.Enabled());
    clerk.Unload();
    std::string error;
    CallServer("ZORBH DELETE RECORD", "2001", true, error);
    EXPECT_NE(error, "");
    EXPECT_NE(Node("KELVOREC", {"2001", "0"}), "");
}

TEST_F(AdmTest, TheOptionsWindowOpensTheList) {
    env->SetUserKeys({"ZORBHA"});
    const auto patientOpeners = PatientOpeners();
    ConnectBehavioral();
    PatientOpeners() = patientOpeners;
    frmBHOptions options;
    options.Show();
    Robot::Get().OnModal("frmAdm", [](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Administrative Entry");
        Robot::Get().Click(f, "cmdClose");
    });
    Robot::Get().Click(options.cmdOption[1]);
    options.Unload();
}

// ---------------------------------------------------------------------------
// A connection cut during the save

// The stand-in's own link, and what a new entry of the sweep holds on the
// server, part by part, in the words of the save's messages (-1 for a
// purpose of visit without its narrative).
class AdmSweepTest : public AdmTest {
protected:
    static constexpr const char *kNarrative = "Crisis team training";
    void SetUp() override {
        BHTest::SetUp();
        const varnix::Procedure standInLink = env->Server().procedure("ZORBH POLVAN LINK ADD/EDIT");
        Prepare();
        env->Server().registerProcedure("ZORBH POLVAN LINK ADD/EDIT", standInLink);
    }
    std::map<std::string, int> Filed() {
        auto &g = env->Server().globals();
        std::vector<std::string> records;
        for (const std::string &r : AdminRecords())
            if (!fixtureRecords.count(r)) records.push_back(r);
        std::map<std::string, int> parts;
        parts["the administrative entry"] = int(records.size());
        const std::string r = records.empty() ? "-" : records[0];
        auto node = [&](const std::string &global, const std::string &e, int piece) {
            return varnix::Piece(g.get(global, {e, "0"}), '^', piece);
        };
        int primary = 0, povs = 0, narrated = 0;
        for (const std::string &e : ByRecord("KELVORPRV", r))
            primary += node("KELVORPRV", e, 4) == "P";
        for (const std::string &e : ByRecord("KELVORPOV", r)) {
            ++povs;
            narrated += g.get("ZORPN", {node("KELVORPOV", e, 4), "0"}) == kNarrative;
        }
        parts["the primary provider"] = primary;
        parts["the purpose of visit"] = narrated < povs ? -1 : povs;
        int narratives = 0;
        for (std::string e = g.order("ZORPN", {""}); !e.empty(); e = g.order("ZORPN", {e}))
            if (varnix::IsCanonicalNumber(e) && g.get("ZORPN", {e, "0"}) == kNarrative)
                ++narratives;
        parts["the provider narrative"] = narratives;
        parts["the Polvan link"] = !records.empty() && !node("KELVOREC", r, 16).empty() ? 1 : 0;
        return parts;
    }
    sweep_env::StoreSnapshot stored;
    std::set<std::string> fixtureRecords;
    // An administrative entry names no patient: no chart shows it, and what
    // may have been saved is looked for in its own list.
    inline static const sweep_env::Look kNoChart{
        .place = chartplace::kAdminEntries,
        .none = "an administrative entry belongs to no patient's chart"};
};

// The connection cut at each request of a new entry's save (the record, its
// primary provider, its purpose of visit with a narrative new to the
// server, the Polvan link), before the server runs it and after: nothing is
// filed twice, and what the editor says is what the server holds.
TEST_F(AdmSweepTest, ACutConnectionNeverFilesAPartTwice) {
    for (const std::string &r : AdminRecords())
        fixtureRecords.insert(r);
    sweep_env::SaveSweep sweep({"the administrative entry", "the primary provider",
                                "the purpose of visit", "the provider narrative",
                                "the Polvan link"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        stored.Restore(env->Server().globals());
        // A cut that fell after the window closed may have left the
        // connection closed.
        ASSERT_TRUE(EnsureConnection());
        frmAdmin &w = OpenNewEntry();
        Robot::Get().Retype(w.txtProvNarr, kNarrative);
        s.AtSave(
            env->Server(), [&] { Robot::Get().Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
            [&] { return Filed(); }, kNoChart);
        zor::DiscardDefaultForm<frmAdmin>();
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The connection cut at each request of the save of an edited entry (its
// comment, and its purpose of visit narrated anew), before the server runs
// it and after: the change of the entry is read back by its edit history,
// that of the purpose of visit by its values; nothing is filed twice or
// left out, and what the editor says is what the server holds.
TEST_F(AdmSweepTest, ACutConnectionNeverFilesAPartOfAnEditTwice) {
    AddEntries(1, [](int) { return 10; });
    const std::string comment = "Moved to Tuesday";
    auto edited = [&] {
        auto &g = env->Server().globals();
        std::map<std::string, int> parts;
        // As the entry was, as the edit leaves it, or something between.
        auto state = [](bool before, bool after) { return after ? 1 : before ? 0 : -1; };
        // Each Save files the entry with an entry of its edit history.
        const bool commented = Node("KELVOREC", {"2001", "81", "1", "0"}) == comment;
        const size_t edits = History("2001").size();
        parts["the administrative entry"] = state(edits == 0 && !commented, edits > 0 && commented);
        int narratives = 0, narrated = 0, before = 0, primary = 0;
        for (std::string e = g.order("ZORPN", {""}); !e.empty(); e = g.order("ZORPN", {e}))
            if (varnix::IsCanonicalNumber(e) && g.get("ZORPN", {e, "0"}) == kNarrative)
                ++narratives;
        parts["the provider narrative"] = narratives;
        const std::vector<std::string> povs = ByRecord("KELVORPOV", "2001");
        for (const std::string &e : povs) {
            const std::string text =
                g.get("ZORPN", {varnix::Piece(Node("KELVORPOV", {e, "0"}), '^', 4), "0"});
            narrated += text == kNarrative;
            before += text == "STAFF TRAINING";
        }
        parts["the purpose of visit"] =
            povs.size() != 1 ? int(povs.size()) : state(before == 1, narrated == 1);
        for (const std::string &e : ByRecord("KELVORPRV", "2001"))
            primary += varnix::Piece(Node("KELVORPRV", {e, "0"}), '^', 4) == "P";
        parts["the primary provider"] = primary;
        parts["the Polvan link"] =
            varnix::Piece(Node("KELVOREC", {"2001", "0"}), '^', 16).empty() ? 0 : 1;
        return parts;
    };
    auto &r = Robot::Get();
    sweep_env::SaveSweep sweep({"the administrative entry", "the provider narrative",
                                "the purpose of visit", "the Polvan link"});
    sweep.Run([&](sweep_env::SaveSweep &s) {
        stored.Restore(env->Server().globals());
        ASSERT_TRUE(EnsureConnection());
        frmAdm &list = zor::DefaultForm<frmAdm>();
        list.Show();
        r.Click(list.cmdDisplay);
        r.ChooseRow(list.lvAdmin, 1);
        r.OnModal("frmAdmin", [&](zor::Form &f) {
            frmAdmin &w = dynamic_cast<frmAdmin &>(f);
            r.Retype(w.txtComment, comment);
            r.Retype(w.txtProvNarr, kNarrative);
            s.AtSave(
                env->Server(), [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); }, edited,
                kNoChart);
            if (w.IsLoaded()) w.Discard();
        });
        r.Click(list.cmdEdit);
        list.Unload();
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The entry's filing run by the server, its reply lost and the connection
// not to be had again: the editor says the entry may have been saved; Save
// again files nothing while the server cannot be asked; connected again, it
// finds the entry and files the rest once.
TEST_F(AdmSweepTest, AnEntryThatMayHaveBeenSavedIsLookedForFirst) {
    auto &r = Robot::Get();
    for (const std::string &record : AdminRecords())
        fixtureRecords.insert(record);
    stored.Restore(env->Server().globals());
    frmAdmin &probe = OpenNewEntry();
    r.Retype(probe.txtProvNarr, kNarrative);
    const int place =
        sweep_env::FilingPlace(env->Server(), "KELVO RECORD", [&] { r.Click(probe.cmdSave); });
    ASSERT_GT(place, 0);
    zor::DiscardDefaultForm<frmAdmin>();
    stored.Restore(env->Server().globals());
    frmAdmin &w = OpenNewEntry();
    r.Retype(w.txtProvNarr, kNarrative);
    sweep_env::CutAndUnreachable(
        env->Server(), place,
        "Not saved:\r\n  the primary provider\r\n  the provider narrative\r\n  the purpose of visit\r\n"
        "  the Polvan link\r\n"
        "May have been saved:\r\n  the administrative entry\r\n\r\nThe server could not be asked",
        [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); },
        [&] {
            EXPECT_EQ(Filed()["the administrative entry"], 1);
            // Nothing can be changed while the entry is in doubt.
            EXPECT_FALSE(w.txtProvNarr.Enabled());
            EXPECT_TRUE(w.cmdSave.Enabled());
        });
    for (const auto &[part, count] : Filed())
        EXPECT_EQ(count, 1) << part;
}

// The entry's filing run by the server, its reply lost and the server gone
// until the editor has told: the rest of the save is not sent. The server
// back, the user closes the editor without saving: the close looks for the
// entry and finds it, and its message leads with the save that reached the
// server, though the rest of the whole save is not saved, then names each
// part as the server holds it.
TEST_F(AdmSweepTest, TheCloseLeadsWithAKeptSaveThatReachedTheServerWhenTheRestIsNotSaved) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    for (const std::string &record : AdminRecords())
        fixtureRecords.insert(record);
    stored.Restore(server.globals());
    frmAdmin &probe = OpenNewEntry();
    r.Retype(probe.txtProvNarr, kNarrative);
    const int place = sweep_env::FilingPlace(server, "KELVO RECORD", [&] { r.Click(probe.cmdSave); });
    ASSERT_GT(place, 0);
    zor::DiscardDefaultForm<frmAdmin>();
    stored.Restore(server.globals());
    frmAdmin &w = OpenNewEntry();
    r.Retype(w.txtProvNarr, kNarrative);

    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    testenv::SetCallbackWait(300);
    server.setAwayAtDrop(true);
    server.dropRequestAt(place, true);
    size_t seen = r.MessageBoxes().size();
    r.Click(w.cmdSave);
    const bool cut = !server.dropPending();
    server.dropRequestAt(0);
    server.setAwayAtDrop(false);
    std::string why;
    ASSERT_TRUE(server.comeBack(&why)) << why;
    testenv::SetCallbackWait(30000);
    ASSERT_TRUE(cut) << "the save sent no request " << place;
    ASSERT_TRUE(w.IsLoaded());
    ASSERT_GT(r.MessageBoxes().size(), seen);
    ASSERT_NE(r.MessageBoxes().back().Text.find("May have been saved:\r\n  the administrative entry"),
              std::string::npos)
        << r.MessageBoxes().back().Text;
    std::map<std::string, int> filed = Filed();
    ASSERT_EQ(filed["the administrative entry"], 1);

    // Closed by its title bar, not saved; closed anyway.
    seen = r.MessageBoxes().size();
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) {
        if (m.Prompt == "Save Data before closing?") return int(zor::vbNo);
        return m.Buttons == zor::vbYesNo ? int(zor::vbYes) : m.DefaultAnswer;
    });
    r.CloseWindow(w);
    r.OnAnyMsgBox(nullptr);
    std::vector<std::string> said;
    for (size_t i = seen; i < r.MessageBoxes().size(); ++i)
        said.push_back(r.MessageBoxes()[i].Text);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Save Data before closing?",
                        "The save whose answer was lost reached the server.\r\n\r\n"
                        "Saved:\r\n  the administrative entry\r\n"
                        "Not saved:\r\n  the primary provider\r\n  the provider narrative\r\n"
                        "  the purpose of visit\r\n  the Polvan link\r\n\r\n"
                        "Close anyway? No keeps the window open with what you entered, to save "
                        "again."}));
    EXPECT_FALSE(w.IsLoaded()) << "the user closed it";
    filed = Filed();
    EXPECT_EQ(filed["the administrative entry"], 1);
    for (const char *part : {"the primary provider", "the provider narrative",
                             "the purpose of visit", "the Polvan link"})
        EXPECT_EQ(filed[part], 0) << part;
}

// Without the file's last entry read first, a lost reply to an add could
// never be looked for: the entry, or its purpose of visit, is not sent, the
// editor says so, and Save again files it once.
TEST_F(AdmSweepTest, NothingIsSentWhenTheLastEntryCannotBeReadFirst) {
    const struct {
        const char *file;
        std::string said;
    } cases[] = {
        {"KELVO RECORD",
         "A read of the server failed. Not read:\r\n  what the server holds before the "
         "administrative entry is filed"
         "\r\n\r\nNot saved:\r\n"
         "  the administrative entry\r\n  the primary provider\r\n  the provider narrative\r\n"
         "  the purpose of visit\r\n  the Polvan link\r\n\r\nSave again to save what is not "
         "saved."},
        {"KELVO RECORD PROBLEMS (POVS)",
         "A read of the server failed. Not read:\r\n  what the server holds before the purpose of "
         "visit is filed"
         "\r\n\r\nSaved:\r\n"
         "  the administrative entry\r\n  the primary provider\r\n  the provider narrative\r\n"
         "  the Polvan link\r\nNot saved:\r\n  the purpose of visit\r\n\r\n"
         "Save again to save what is not saved."},
    };
    auto &r = Robot::Get();
    for (const std::string &record : AdminRecords())
        fixtureRecords.insert(record);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        stored.Restore(env->Server().globals());
        frmAdmin &w = OpenNewEntry();
        r.Retype(w.txtProvNarr, kNarrative);
        bh_env::SaveWithoutTheLastEntry(
            env->Server(), c.file, c.said, [&] { r.Click(w.cmdSave); }, [&] { return w.IsLoaded(); });
        for (const auto &[part, count] : Filed())
            EXPECT_EQ(count, 1) << part;
        zor::DiscardDefaultForm<frmAdmin>();
    }
}

} // namespace behavioral_adm_test_cases
