// The read sweeps of behavioral health: the chart's BH tab read as the chart
// opens, the chart's visit list read again after a visit is saved from it,
// the encounter form, and the lists of every patient's visits and suicide
// forms. The connection is cut at each read request in turn, the server back
// at once or gone until the program has told; each list then shows what the
// server holds or a message names it as not read, and once the server is
// back the next action reads it whole without a dialog.
#include "chart_bh_env.h"
#include "sweep_env.h"
#include "visitreg_env.h"

#include "platform/forms/defaultform.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <chrono>
#include <iostream>

namespace sweep_reads_bh_test_cases {

using namespace zorvane;
using bh_env::Rows;
using zor::robot::Robot;

// The window a chart is opened from: the user's click on its button opens
// the chart, as choosing a patient does.
class frmOpener : public zor::Form {
public:
    frmOpener() : Form("frmOpener") {
        cmdChart.Move(120, 120, 1200, 375);
        cmdChart.Click = [] { ShowChart(); };
    }
    zor::CommandButton cmdChart{*this, "cmdChart", "&Chart"};
};

// Opens the chart with the user's click and runs `inside` while it shows;
// the chart is closed afterwards.
void InChartFrom(frmOpener &opener, const std::function<void(frmChart &)> &inside) {
    auto &r = Robot::Get();
    bool shown = false;
    r.OnModal("frmChart", [&](zor::Form &f) {
        shown = true;
        auto &c = dynamic_cast<frmChart &>(f);
        inside(c);
        if (c.IsLoaded()) r.CloseWindow(c);
    });
    r.Click(opener.cmdChart);
    EXPECT_TRUE(shown) << "the chart did not open";
}

// The time a sweep took, shown with its cases.
void Report(const char *what, const sweep_env::ReadSweep &sweep, std::chrono::steady_clock::time_point start) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << what << ": " << sweep.Cases() << " requests cut, " << ms << " ms\n";
}

// ---- the BH tab as the chart opens ------------------------------------------------

// What the BH tab shows, each list as its rows.
struct BHTabShows {
    std::string patientData;
    std::vector<std::string> history, visits, cases, plans, wellness, suicide;
};

BHTabShows ShownBy(frmChart &c) {
    BHTabShows out;
    for (zor::Label *l : {&c.lblProviderMH, &c.lblProviderSS, &c.lblProviderCD, &c.lblProviderOthr1,
                          &c.lblProviderOthr2, &c.lblPatientFlag, &c.lblPatientFlagNarr})
        out.patientData += l->Caption() + "|";
    out.history = Rows(c.lvPersonalHistory);
    out.visits = Rows(c.lvVisit);
    out.cases = Rows(c.lvCase);
    out.plans = Rows(c.lvTreatPlan);
    out.wellness = Rows(c.lvPolvanWellNess);
    out.suicide = Rows(c.lvSuicide);
    return out;
}

class BHReadSweep : public bh_env::BHTest {
protected:
    void TearDown() override {
        opener.Unload();
        BHTest::TearDown();
    }
    // What the tab shows of the chart opened now.
    BHTabShows OpenChart() {
        BHTabShows seen;
        InChartFrom(opener, [&](frmChart &c) { seen = ShownBy(c); });
        return seen;
    }
    frmOpener opener;
};

// A user with the tab's key opens the chart: the tab's loaders read the
// patient's record, history, visits, cases, plans, Polvan wellness activity
// and suicide forms.
TEST_F(BHReadSweep, TheBHTabAsTheChartOpens) {
    opener.Show();
    const BHTabShows server = OpenChart();
    ASSERT_NE(server.patientData.find("THERAPIST,TOM"), std::string::npos);
    for (const auto *list : {&server.history, &server.visits, &server.cases, &server.plans, &server.wellness,
                             &server.suicide})
        ASSERT_FALSE(list->empty()) << "a list of the fixture is empty: it would prove nothing";

    const auto start = std::chrono::steady_clock::now();
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        if (!ConnectionOpen()) ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
        BHTabShows seen;
        s.AtAction([&] { seen = OpenChart(); },
                   {{"the designated providers and patient flag", [&] { return seen.patientData == server.patientData; }},
                    {"the personal history", [&] { return seen.history == server.history; }},
                    {"the behavioral health visits", [&] { return seen.visits == server.visits; }},
                    {"the behavioral health cases", [&] { return seen.cases == server.cases; }},
                    {"the treatment plans", [&] { return seen.plans == server.plans; }},
                    {"the Polvan wellness activity", [&] { return seen.wellness == server.wellness; }},
                    {"the suicide forms", [&] { return seen.suicide == server.suicide; }}});
    });
    Report("the BH tab as the chart opens", sweep, start);
    EXPECT_GT(sweep.Cases(), 0);
}

// ---- the visit list after a save ----------------------------------------------------

// The visit fixture's patient 1 in the chart, the BH tab's loaders and the
// visit form connected.
class VisitListReadSweep : public visitreg_env::VisitRegTest {
protected:
    void SetUp() override {
        VisitRegTest::SetUp();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = LoadChartData;
        frmChart::BHTab::Connect();
        ConnectVisitReg();
        opener.Show();
    }
    void TearDown() override {
        opener.Unload();
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartDataLoader() = nullptr;
        VisitRegTest::TearDown();
    }

    // Visit 101 opened from the chart's visit list, its arrival time
    // retyped and saved: the form closes and the list is read again.
    static void EditAndSave(frmChart &c) {
        auto &r = Robot::Get();
        bh_env::ShowPageOf(c.lvVisit);
        int row = 0;
        for (int i = 1; i <= c.lvVisit.ListItems().Count(); ++i)
            if (c.lvVisit.ListItems()(i).SubItem(8) == "101") row = i;
        ASSERT_GT(row, 0) << "visit 101 is not listed";
        r.ChooseRow(c.lvVisit, row);
        r.OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
            r.Retype(w.txtVisitFlag, "");
            r.Retype(w.txtArrivalTime, "1015");
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded()) << "the visit was not saved";
        });
        r.DblClick(c.lvVisit);
    }
    // A case's start: the store as first taken, signed on.
    void Fresh() {
        stored.Restore(env->Server().globals());
        if (!ConnectionOpen()) ASSERT_TRUE(EnsureConnection());
    }

    // The number (from 1) of the first request of `action` that reads the
    // chart's visit list: its field definitions, then its walk.
    int FirstListRead(const std::function<void()> &action) {
        const int walk = sweep_env::RequestNumberOf(
            env->Server(), "WEX GENLIST", "WEX GENLIST^KELVO RECORD^^1^SC:MHRC|ZORBHSC",
            {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR", "ZORBH POLVAN LINK ADD/EDIT"}, action);
        return walk - 1;
    }

    sweep_env::StoreSnapshot stored;
    frmOpener opener;
};

// The list read again after a visit saved from the chart: what the server
// holds, or kept as it was with a message naming it.
TEST_F(VisitListReadSweep, TheVisitListReadAgainAfterASave) {
    // What the list shows after the save with the server up, and where its
    // reads stand among the requests of the save (the filings before them
    // are the save sweep's).
    std::vector<std::string> server;
    int from = 0;
    Fresh();
    InChartFrom(opener, [&](frmChart &c) {
        from = FirstListRead([&] { EditAndSave(c); });
        server = Rows(c.lvVisit);
    });
    ASSERT_GT(from, 1);
    ASSERT_EQ(server.size(), 10u);

    const auto start = std::chrono::steady_clock::now();
    sweep_env::ReadSweep sweep;
    sweep.Run(
        env->Server(),
        [&](sweep_env::ReadSweep &s) {
            Fresh();
            InChartFrom(opener, [&](frmChart &c) {
                s.AtAction([&] { EditAndSave(c); },
                           {{"the behavioral health visits", [&] { return Rows(c.lvVisit) == server; }}});
            });
        },
        from);
    Report("the visit list read again after a save", sweep, start);
    EXPECT_GT(sweep.Cases(), 0);
}

// The outage of the issue: the visit saved whole, the server gone as the
// list is read again. Nothing says the list or a filing failed; the list
// keeps its rows, and the message names it; the visit stands on the server.
TEST_F(VisitListReadSweep, AVisitSavedWholeIsNotToldFailedWhenItsListCannotBeRead) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    Fresh();
    int from = 0;
    InChartFrom(opener, [&](frmChart &c) { from = FirstListRead([&] { EditAndSave(c); }); });
    ASSERT_GT(from, 1);
    Fresh();
    InChartFrom(opener, [&](frmChart &c) {
        const std::vector<std::string> before = Rows(c.lvVisit);
        const int filings = server.requestCount("WEX FILER");
        const size_t seen = r.MessageBoxes().size();
        r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        server.setAwayAtDrop(true);
        server.dropRequestAt(from + 1, true); // the list's walk
        EditAndSave(c);
        server.setAwayAtDrop(false);
        EXPECT_FALSE(server.dropPending());
        std::vector<std::string> said;
        for (size_t i = seen; i < r.MessageBoxes().size(); ++i) said.push_back(r.MessageBoxes()[i].Text);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), UnreadMessage({"the behavioral health visits"}));
        for (const std::string &text : said) {
            EXPECT_EQ(text.find("is not open"), std::string::npos) << text;
            EXPECT_EQ(text.find("File Update failed"), std::string::npos) << text;
        }
        EXPECT_EQ(Rows(c.lvVisit), before);
        // The visit stands filed whole, and reading its list filed nothing.
        EXPECT_EQ(GetPiece(server.globals().get("KELVOREC", {"101", "0"}), "^", 1), "3241105.1015");
        EXPECT_EQ(server.requestCount("WEX FILER"), filings + 1);
        ASSERT_TRUE(server.comeBack());
    });
}

// ---- the windows of behavioral health ------------------------------------------------

// The encounter form of a visit, both copies, asked for from the chart's
// "Print Encounter": what the server sends, or the lines shown before and a
// message naming the form; never half of it, nor "no data".
TEST_F(BHReadSweep, TheEncounterFormFromTheChart) {
    auto &r = Robot::Get();
    opener.Show();
    // Opens the form of the newest visit and runs `inside` in it.
    auto inEncounter = [&](const std::function<void(frmVisitBrowse &)> &inside) {
        zor::DiscardDefaultForm<frmVisitBrowse>();
        InChartFrom(opener, [&](frmChart &c) {
            bh_env::ShowPageOf(c.lvVisit);
            r.ChooseRow(c.lvVisit, 1);
            r.OnModal("frmVisitBrowse", [&](zor::Form &f) {
                auto &w = dynamic_cast<frmVisitBrowse &>(f);
                r.Click(w.optEF[2]); // both copies: two requests
                inside(w);
                if (w.IsLoaded()) r.Click(w.cmdClose);
            });
            r.Click(c.BH().cmdVisitPrint);
        });
        zor::DiscardDefaultForm<frmVisitBrowse>();
    };
    std::vector<std::string> server;
    inEncounter([&](frmVisitBrowse &w) {
        r.Click(w.cmdGenerateReport);
        server = Rows(w.lvReportOutput);
    });
    ASSERT_GT(server.size(), 2u);

    const auto start = std::chrono::steady_clock::now();
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        if (!ConnectionOpen()) ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
        inEncounter([&](frmVisitBrowse &w) {
            s.AtAction([&] { r.Click(w.cmdGenerateReport); },
                       {{"the encounter form", [&] { return Rows(w.lvReportOutput) == server; }}});
        });
    });
    Report("the encounter form", sweep, start);
    EXPECT_GT(sweep.Cases(), 0);
}

// The lists of every patient's visits and suicide forms: Display reads the
// first page into a window just opened.
TEST_F(BHReadSweep, TheListsOfEveryPatient) {
    auto &r = Robot::Get();
    gbChartMode = kFalse;
    gsDataViewStart = "01/01/23";
    gsDataViewEnd = "12/31/25";
    struct Case {
        const char *name;
        std::function<zor::Form &()> open;
        std::function<zor::ListView &(zor::Form &)> list;
        std::function<zor::CommandButton &(zor::Form &)> display;
        std::function<void()> discard;
    };
    const Case cases[] = {
        {"the behavioral health visits of every patient", [] () -> zor::Form & { return zor::DefaultForm<frmVisit>(); },
         [](zor::Form &f) -> zor::ListView & { return dynamic_cast<frmVisit &>(f).lvVisit; },
         [](zor::Form &f) -> zor::CommandButton & { return dynamic_cast<frmVisit &>(f).cmdDisplay; },
         [] { zor::DiscardDefaultForm<frmVisit>(); }},
        {"the suicide forms of every patient", [] () -> zor::Form & { return zor::DefaultForm<frmSui>(); },
         [](zor::Form &f) -> zor::ListView & { return dynamic_cast<frmSui &>(f).lvSuicide; },
         [](zor::Form &f) -> zor::CommandButton & { return dynamic_cast<frmSui &>(f).cmdDisplay; },
         [] { zor::DiscardDefaultForm<frmSui>(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // What Display shows in a window just opened.
        auto inWindow = [&](const std::function<void(zor::Form &)> &inside) {
            k.discard();
            zor::Form &w = k.open();
            w.Show();
            inside(w);
            w.Unload();
            k.discard();
        };
        std::vector<std::string> server;
        inWindow([&](zor::Form &w) {
            r.Click(k.display(w));
            server = Rows(k.list(w));
        });
        ASSERT_GT(server.size(), 1u);
        sweep_env::ReadSweep sweep;
        sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
            if (!ConnectionOpen()) ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
            inWindow([&](zor::Form &w) {
                s.AtAction([&] { r.Click(k.display(w)); },
                           {{k.name, [&] { return Rows(k.list(w)) == server; }}});
            });
        });
        EXPECT_GT(sweep.Cases(), 0);
    }
}

} // namespace sweep_reads_bh_test_cases
