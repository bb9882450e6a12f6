// A patient search through a server outage: the connection cut at each
// request of a search and of the restricted-record check that decides
// whether a chart opens; the window lists what the server holds or says
// what it could not read, never "no match" for a search it could not make,
// and the next search reads again with no sign-on dialog.
#include "choosepat_env.h"
#include "sweep_env.h"

#include "platform/controls/listview.h"
#include "zorvane/common/reads.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace sweep_reads_search_test_cases {

using namespace zorvane;
using namespace choosepat_env;

class SearchReads : public PatientSelectionTest {
protected:
    // What message boxes said since `from`.
    static std::vector<std::string> Said(size_t from) {
        std::vector<std::string> out;
        const auto &boxes = Robot::Get().MessageBoxes();
        for (size_t i = from; i < boxes.size(); ++i)
            out.push_back(boxes[i].Text);
        return out;
    }
    static bool AnySays(const std::vector<std::string> &said, const std::string &text) {
        return std::any_of(said.begin(), said.end(),
                           [&](const std::string &s) { return s.find(text) != std::string::npos; });
    }
};

const std::vector<std::string> kSmiths = {"SMITH,JANE", "SMITH,JOHN", "SMITH,JOHNNY"};

TEST_F(SearchReads, EveryRequestOfASearchCutListsTheMatchesOrSaysTheyWereNotRead) {
    Start(kClinician);
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        InWindow([&](frmChoosePat &w) {
            s.AtAction([&] { Search(w, "smith"); },
                       {{"the patients matching SMITH", [&] { return Rows(w) == kSmiths; }}});
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
    EXPECT_TRUE(charts.empty());
}

// The sixty "PAGE" patients, in the order of the index.
std::vector<std::string> PagePatients() {
    std::vector<std::string> pages;
    for (int i = 1; i <= 60; ++i)
        pages.push_back("PAGE,P" + std::to_string(100 + i).substr(1));
    return pages;
}

// "More Patients": the next page read, or the page shown kept and the rest
// named as not read; then More again lists the next page.
TEST_F(SearchReads, EveryRequestOfMorePatientsCutListsTheNextPageOrSaysItWasNotRead) {
    Start(kClinician);
    const std::vector<std::string> pages = PagePatients();
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        InWindow([&](frmChoosePat &w) {
            Search(w, "page");
            ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 50);
            s.AtAction(
                [&] { Robot::Get().Click(w, "cmdMore"); },
                {{"the rest of the patients matching PAGE", [&] { return Rows(w) == pages; }}});
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// A More that could not read keeps the page shown and can be pressed again:
// with the server still away it says so again, once it is back it lists the
// next page, once, and then has nothing left. A search that could not be
// made in between leaves the list, and its More, with the search listed.
TEST_F(SearchReads, AMoreThatCouldNotReadCanBePressedAgainAndListsTheNextPageOnce) {
    Start(kClinician);
    varnix::Server &server = env->Server();
    auto &r = Robot::Get();
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    const std::vector<std::string> all = PagePatients();
    const std::vector<std::string> firstPage(all.begin(), all.begin() + 50);
    const std::string notRead = UnreadMessage({"the rest of the patients matching PAGE"});
    InWindow([&](frmChoosePat &w) {
        Search(w, "page");
        ASSERT_EQ(Rows(w), firstPage);
        server.goAway();
        for (const char *step : {"More", "More again", "a search", "More after the search"}) {
            SCOPED_TRACE(step);
            const size_t seen = r.MessageBoxes().size();
            if (std::string(step) == "a search")
                Search(w, "smith");
            else
                r.Click(w, "cmdMore");
            EXPECT_EQ(Rows(w), firstPage);
            EXPECT_TRUE(w.cmdMore.Enabled());
            if (std::string(step) != "a search") EXPECT_TRUE(AnySays(Said(seen), notRead));
        }
        ASSERT_TRUE(server.comeBack());
        const size_t seen = r.MessageBoxes().size();
        r.Click(w, "cmdMore");
        EXPECT_EQ(Rows(w), all);
        EXPECT_EQ(Said(seen), std::vector<std::string>{});
        EXPECT_FALSE(w.cmdMore.Enabled());
    });
    EXPECT_TRUE(charts.empty());
}

// The check whether a record is restricted decides whether the chart opens:
// not read, the chart stays shut (a restricted record would open without
// its warning) and the user is told.
TEST_F(SearchReads, EveryRequestOfTheRestrictedRecordCheckCutOpensTheChartOrSaysWhy) {
    Start(kClinician);
    ASSERT_EQ(gbPIMS53, kTrue);
    sweep_env::ReadSweep sweep;
    sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
        InWindow([&](frmChoosePat &w) {
            Search(w, "level");
            ASSERT_EQ(Rows(w), (std::vector<std::string>{"LEVEL,TWO", "LEVEL,ZERO"}));
            charts.clear();
            s.AtAction(
                [&] {
                    Robot::Get().ChooseRow(w.lvChoosePat, 2);
                    Robot::Get().DblClick(w.lvChoosePat);
                },
                {{"whether the record of LEVEL,ZERO is restricted",
                  [&] { return charts == std::vector<std::string>{"LEVEL,ZERO"}; }}},
                [&] {
                    charts.clear();
                    Robot::Get().ChooseRow(w.lvChoosePat, 2);
                    Robot::Get().DblClick(w.lvChoosePat);
                });
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// With the server gone the list keeps what it listed, nothing is called a
// match or no match, a "More" keeps the page shown; once the server is back
// the next search connects again by itself.
TEST_F(SearchReads, AListKeepsItsRowsThroughAnOutageAndTheNextSearchReadsAgain) {
    Start(kClinician);
    varnix::Server &server = env->Server();
    auto &r = Robot::Get();
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    InWindow([&](frmChoosePat &w) {
        Search(w, "page");
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 50);
        ASSERT_TRUE(w.cmdMore.Enabled());

        server.goAway();
        size_t seen = r.MessageBoxes().size();
        r.Click(w, "cmdMore");
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 50);
        std::vector<std::string> said = Said(seen);
        EXPECT_TRUE(AnySays(said, UnreadMessage({"the rest of the patients matching PAGE"})))
            << said.size();

        // One patient was listed, so a search that found one opens its chart:
        // a search that could not be made opens none.
        Search(w, "adams");
        ASSERT_EQ(w.lvChoosePat.ListItems().Count(), 50);
        seen = r.MessageBoxes().size();
        Search(w, "smith");
        EXPECT_EQ(w.lvChoosePat.ListItems().Count(), 50);
        EXPECT_EQ(w.lvChoosePat.ListItems()(1).Text(), "PAGE,P01");
        said = Said(seen);
        EXPECT_TRUE(AnySays(said, UnreadMessage({"the patients matching SMITH"})));
        EXPECT_FALSE(AnySays(said, "No Records Were Sent Back!"));
        EXPECT_TRUE(charts.empty());

        ASSERT_TRUE(server.comeBack());
        const int signOns = server.requestCount("WEX AVLOGON");
        seen = r.MessageBoxes().size();
        Search(w, "smith");
        EXPECT_EQ(Rows(w), kSmiths);
        EXPECT_EQ(Said(seen), std::vector<std::string>{});
        EXPECT_EQ(server.requestCount("WEX AVLOGON"), signOns + 1)
            << "signed on again with the kept codes";
        Search(w, "adams");
    });
    EXPECT_EQ(charts, std::vector<std::string>{"ADAMS,ALICE"});
}

} // namespace sweep_reads_search_test_cases
