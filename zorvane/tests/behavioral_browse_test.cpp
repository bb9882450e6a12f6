// The behavioral-health report window against the stand-in: the request of
// each report kind, the encounter copies and their form breaks, the
// encounter option carried from one showing to the next, the replies
// without lines or with an error, and the printing of the list (heading,
// rule, footer, "Continued", one job per form break), read from the
// recorded pages and from real PDF files.
#include "chart_bh_env.h"
#include "chart_print_env.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/printer/printer.h"
#include "varnix/server/reply.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/reports.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_browse_test_cases {

using namespace zorvane;
using bh_env::BHTest;
using zor::robot::Robot;
namespace printer = zor::printer;

// RS separates the pieces of a reply: a count or error code first, then each record, each followed
// by RS, as Counted and the "-1" error replies below build them.
const std::string RS = "\x1e";

// Visit 11 with its chief complaint, S/O/A/P and comment; patient 1's
// chart number; details of suicide form 1.
const char *const kMoreGlobals =
    "^KELVOREC(11,21)=\"TROUBLE SLEEPING SINCE MOVE\"\n"
    "^KELVOREC(11,31,0)=\"^^2^2\"\n"
    "^KELVOREC(11,31,1,0)=\"S: WAKES AT 3 AM MOST NIGHTS\"\n"
    "^KELVOREC(11,31,2,0)=\"P: SLEEP HYGIENE, RETURN IN 2 WEEKS\"\n"
    "^KELVOREC(11,81,0)=\"^^1^1\"\n"
    "^KELVOREC(11,81,1,0)=\"NEXT APPOINTMENT IN TWO WEEKS\"\n"
    "^KEMRAPAT(1,0)=\"1\"\n"
    "^KEMRAPAT(1,41,0)=\"^9000001.41P^1^1\"\n"
    "^KEMRAPAT(1,41,1,0)=\"1^10234\"\n"
    "^KELVOSUI(1,11,0)=\"^9002011.651^2^2\"\n"
    "^KELVOSUI(1,11,1,0)=\"7\"\n"
    "^KELVOSUI(1,11,2,0)=\"8^CUT WRIST\"\n"
    "^KELVOSUI(1,13,0)=\"^9002011.652^1^1\"\n"
    "^KELVOSUI(1,13,1,0)=\"8\"\n";

// Each of these procedures is tapped with its current implementation. Requests are recorded and
// replies stay as they were, unless a test sets one through tap.Answer.
const std::vector<std::string> kReports = {
    "ZORBH ENCOUNTER FORM",      "ZORBH RECORD DISPLAY",    "ZORBH SUICIDE FORM DSP",
    "ZORBH TP PRINT",            "ZORBH RPT TP NEED REVIEWED", "ZORBH RPT ACTIVE CLIENT",
    "ZORBH RPT SUICIDE STANDARD"};

// For example, {"ONE", "TWO"} gives "2", RS, "ONE", RS, "TWO", RS. An empty list gives "0"
// followed by RS.
std::string Counted(const std::vector<std::string> &lines) {
    std::string out = std::to_string(lines.size()) + RS;
    for (const std::string &l : lines)
        out += l + RS;
    return out;
}

// The footer of visit 11 as the chart's "Print Encounter" sets it.
void SetFooter(VisitBrowseMembers &m) {
    // SetFooter is passed as InBrowse's `more` step to fill the request, or copied member by
    // member onto the window in PrintRows.
    m.bPrintFooter = true;
    m.sPatName = "BEHAV,BETTY";
    m.sPatChartNo = "10234";
    m.sPatDOB = "01/01/80";
    m.sPatSSN = "000-00-1111";
    m.sReportDate = "03/15/24";
    m.sReportTime = "14:30";
}

std::vector<std::string> Lines(int n, const std::string &prefix = "LINE ") {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

class BrowseTest : public BHTest {
protected:
    void SetUp() override {
        Start(bh_env::kKeys, "CLIN1234", "CLIN!5678", kMoreGlobals);
        // The default window and the shared request are both cleared, so no choice or footer
        // member from an earlier test carries over.
        zor::DiscardDefaultForm<frmVisitBrowse>();
        VisitBrowseRequest() = VisitBrowseMembers{};
        for (const std::string &name : kReports)
            tap.Tap(env->Server(), name, env->Server().procedure(name), {});
        // The fixed clock is where the range dates of the report requests come from, and also the
        // date and time printed in each page heading.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 7, 45));
    }
    void TearDown() override {
        // The render hook is removed, any open job killed and the printer settings reset before
        // the base teardown. A test that stops mid-print therefore leaves no job or output file
        // setting behind.
        printer::SetRenderHook(nullptr);
        printer::Printer().KillDoc();
        printer::Printer().SetSettings({});
        BHTest::TearDown();
        zor::DiscardDefaultForm<frmVisitBrowse>();
    }

    // Opens the window for the kind and key as an opener does and runs
    // `inside` while it is shown; it is closed afterwards.
    void InBrowse(const std::string &kind, const std::string &key,
                  const std::function<void(frmVisitBrowse &)> &inside,
                  const std::function<void(VisitBrowseMembers &)> &more = {}) {
        // The shared request is cleared before the kind and key are set, so members from a
        // previous InBrowse do not leak in. Only `more` may add footer members.
        VisitBrowseMembers &request = VisitBrowseRequest();
        request = VisitBrowseMembers{};
        request.gsReportRequested = kind;
        request.gsKey = key;
        if (more) more(request);
        bool ran = false;
        // If `inside` left the window loaded, Close is clicked here. Without that the blocking
        // opener call below would not return.
        Robot::Get().OnModal("frmVisitBrowse", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitBrowse &>(f);
            ran = true;
            inside(w);
            if (w.IsLoaded()) Robot::Get().Click(w.cmdClose);
        });
        // Calling an empty std::function would throw std::bad_function_call, so the opener's
        // presence is asserted first.
        ASSERT_TRUE(ChartOpeners().VisitBrowse);
        ChartOpeners().VisitBrowse();
        // `ran` confirms that the opener actually showed the window modally.
        EXPECT_TRUE(ran);
    }

    static std::vector<std::string> Texts(frmVisitBrowse &w) {
        std::vector<std::string> out;
        // ListItems is indexed from 1 to Count inclusive.
        auto &rows = w.lvReportOutput.ListItems();
        for (int i = 1; i <= rows.Count(); ++i)
            out.push_back(rows(i).Text());
        return out;
    }
    // The rows whose "Form Break" is "1", by number.
    static std::vector<int> Breaks(frmVisitBrowse &w) {
        std::vector<int> out;
        auto &rows = w.lvReportOutput.ListItems();
        for (int i = 1; i <= rows.Count(); ++i)
            if (rows(i).SubItem(1) == "1") out.push_back(i);
        return out;
    }
    // optEF has five options, 0 to 4; -1 means none is selected.
    static int SelectedEF(frmVisitBrowse &w) {
        for (int i = 0; i < 5; ++i)
            if (w.optEF[i].Value()) return i;
        return -1;
    }
    // Fills the list with these rows ("|1" at the end marks a form break).
    static void FillList(frmVisitBrowse &w, const std::vector<std::string> &rows) {
        w.lvReportOutput.ListItems().Clear();
        for (std::string text : rows) {
            // A row ending in "|1" is marked. For example, "FIRST B|1" becomes the row "FIRST B"
            // with SubItem 1 set to "1". The text "|1" on its own is too short and stays literal.
            const bool mark = text.size() > 2 && text.substr(text.size() - 2) == "|1";
            if (mark) text.resize(text.size() - 2);
            zor::ListItem &row = w.lvReportOutput.ListItems().Add(-1, "", text);
            row.SetSubItem(1, mark ? "1" : "");
        }
    }

    // The tap records each tapped procedure's requests in order and can replace its reply.
    testenv::ProcedureTap tap;
};

// ---- requests ---------------------------------------------------------------------

TEST_F(BrowseTest, EachKindSendsItsRequest) {
    // The clock says 03/09/2026: the ranges start 30 days earlier.
    struct Case {
        // Each case names the kind and key opened, the procedure tapped, the exact request
        // expected, and an optional step run before Generate.
        std::string kind, key, procedure, request;
        std::function<void(frmVisitBrowse &)> choose;
    };
    // A request is the procedure name, a caret, then the key or the two range dates, followed by
    // option letters. TP PRINT sends T unless the second rbOpt is chosen, which sends R. Treatment
    // plans send A for all providers, or O plus the provider number for one. The range kinds end
    // with an empty piece.
    const std::vector<Case> cases = {
        {"SUICIDE", "1", "ZORBH SUICIDE FORM DSP", "ZORBH SUICIDE FORM DSP^1", {}},
        {"TP PRINT", "1", "ZORBH TP PRINT", "ZORBH TP PRINT^1^T", {}},
        {"TP PRINT", "1", "ZORBH TP PRINT", "ZORBH TP PRINT^1^R",
         [](frmVisitBrowse &w) { Robot::Get().Click(w.rbOpt[1]); }},
        {"TREATPLANS", "", "ZORBH RPT TP NEED REVIEWED",
         "ZORBH RPT TP NEED REVIEWED^02/07/2026^03/09/2026^A",
         [](frmVisitBrowse &w) { Robot::Get().Click(w.optTPR_OP[1]); }},
        {"TREATPLANS", "", "ZORBH RPT TP NEED REVIEWED",
         "ZORBH RPT TP NEED REVIEWED^02/07/2026^03/09/2026^O^5",
         [](frmVisitBrowse &w) {
             // The chooser's results are set directly instead of opening it, and the request then
             // carries O and 5.
             w.sChoiceText = "THERAPIST,TOM";
             w.sChoiceIEN = "5";
         }},
        // The community button does nothing for this kind: no chooser opens.
        {"ACTIVECLIENTLIST", "", "ZORBH RPT ACTIVE CLIENT",
         "ZORBH RPT ACTIVE CLIENT^02/07/2026^03/09/2026^",
         [](frmVisitBrowse &w) { Robot::Get().Click(w.cmdStd01); }},
        {"SUICIDEAGGREGATE", "", "ZORBH RPT SUICIDE STANDARD",
         "ZORBH RPT SUICIDE STANDARD^02/07/2026^03/09/2026^", {}},
    };
    size_t seen = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        InBrowse(c.kind, c.key, [&](frmVisitBrowse &w) {
            // Before Generate, only Generate shows. After it, Print takes Generate's place at top
            // 90, with Close just below it.
            EXPECT_TRUE(w.cmdGenerateReport.Visible());
            EXPECT_FALSE(w.cmdPrintReport.Visible());
            if (c.choose) c.choose(w);
            Robot::Get().Click(w.cmdGenerateReport);
            EXPECT_FALSE(w.cmdGenerateReport.Visible());
            EXPECT_TRUE(w.cmdPrintReport.Visible());
            EXPECT_EQ(w.cmdPrintReport.Top(), 90);
            // Close directly below Print.
            EXPECT_EQ(w.cmdClose.Top(), 90 + w.cmdPrintReport.Height());
            EXPECT_GT(w.lvReportOutput.ListItems().Count(), 3);
        });
        // back() is used because earlier cases with the same procedure have already recorded
        // requests.
        const auto sent = tap.Requests(c.procedure);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.request);
        ++seen;
    }
    // Counting the iterations confirms that no case was skipped.
    EXPECT_EQ(seen, cases.size());
}

TEST_F(BrowseTest, RecordDisplayIsRequestedAtLoad) {
    InBrowse("RECORD DISPLAY", "11", [&](frmVisitBrowse &w) {
        // Exactly one request is sent while loading, before any click, and no Generate button is
        // offered.
        EXPECT_EQ(tap.Requests("ZORBH RECORD DISPLAY"),
                  std::vector<std::string>{"ZORBH RECORD DISPLAY^11"});
        EXPECT_FALSE(w.cmdGenerateReport.Visible());
        EXPECT_TRUE(w.cmdPrintReport.Visible());
        EXPECT_EQ(w.lvReportOutput.Top(), 1200);
        EXPECT_FALSE(w.frmEncounter.Visible());
        const auto rows = Texts(w);
        ASSERT_FALSE(rows.empty());
        EXPECT_NE(rows[0].find("BEHAVIORAL HEALTH RECORD DISPLAY"), std::string::npos);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string &r) {
            return r.find("THERAPIST,TOM") != std::string::npos;
        }));
    });
}

TEST_F(BrowseTest, OneProviderWithoutAProviderIsRefused) {
    InBrowse("TREATPLANS", "", [&](frmVisitBrowse &w) {
        // For treatment plans the window opens scoped to one provider, O, with none chosen.
        EXPECT_TRUE(w.optTPR_OP[0].Value());
        EXPECT_EQ(w.sProviderScope, "O");
        Robot::Get().ExpectMsgBox("Please enter a Provider prior to generating a report.");
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_TRUE(w.cmdGenerateReport.Visible());
        EXPECT_TRUE(tap.Requests("ZORBH RPT TP NEED REVIEWED").empty());

        // A provider chosen, then "All" and back: the provider is gone, on
        // the label and in the request alike.
        w.sChoiceText = "THERAPIST,TOM";
        w.sChoiceIEN = "5";
        w.lblTPR_Provider.SetCaption("THERAPIST,TOM");
        Robot::Get().Click(w.optTPR_OP[1]);
        // Choosing all providers disables the provider label and button. Returning to one provider
        // clears the label, so the second Generate is refused again and still sends nothing.
        EXPECT_FALSE(w.lblTPR_Provider.Enabled());
        EXPECT_FALSE(w.cmdTPR_Provider.Enabled());
        Robot::Get().Click(w.optTPR_OP[0]);
        EXPECT_TRUE(w.cmdTPR_Provider.Enabled());
        EXPECT_EQ(w.lblTPR_Provider.Caption(), "");
        Robot::Get().ExpectMsgBox("Please enter a Provider prior to generating a report.");
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_TRUE(tap.Requests("ZORBH RPT TP NEED REVIEWED").empty());
    });
}

TEST_F(BrowseTest, EveryKindsFrameFitsTheWindow) {
    for (const char *kind : {"TP PRINT", "TREATPLANS", "ACTIVECLIENTLIST", "SUICIDEAGGREGATE", "VISIT"}) {
        SCOPED_TRACE(kind);
        InBrowse(kind, "1", [&](frmVisitBrowse &w) {
            // For VISIT the third optBV option is chosen before the layout is checked.
            if (std::string(kind) == "VISIT") Robot::Get().Click(w.optBV[2]);
            EXPECT_EQ(zor::robot::ControlsNotWhole(w), std::vector<std::string>{});
        });
    }
}

// ---- encounter forms --------------------------------------------------------------

TEST_F(BrowseTest, GroupOfThreeWithBothCopies) {
    // The key lists three visits. The third optEF option sets B, so each visit is requested twice,
    // first with S and then with F, giving six requests in visit order.
    InBrowse("GROUP", "11,12,13", [&](frmVisitBrowse &w) {
        Robot::Get().Click(w.optEF[2]);
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_EQ(w.sReportType, "B");
    });
    EXPECT_EQ(tap.Requests("ZORBH ENCOUNTER FORM"),
              (std::vector<std::string>{"ZORBH ENCOUNTER FORM^11^S", "ZORBH ENCOUNTER FORM^11^F",
                                        "ZORBH ENCOUNTER FORM^12^S", "ZORBH ENCOUNTER FORM^12^F",
                                        "ZORBH ENCOUNTER FORM^13^S", "ZORBH ENCOUNTER FORM^13^F"}));
    // Shown again to read the list as it was left: each copy begins with the
    // form's title; the row before every title but the first carries the mark.
    InBrowse("GROUP", "11,12,13", [&](frmVisitBrowse &w) {
        // The option chosen in the first showing carries over, so this Generate again yields both
        // copies without a click.
        Robot::Get().Click(w.cmdGenerateReport);
        const auto rows = Texts(w);
        // The entries of starts are the 1-based rows of each copy's title.
        std::vector<int> starts;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find("BEHAVIORAL HEALTH ENCOUNTER RECORD") != std::string::npos)
                starts.push_back(int(i) + 1);
        ASSERT_EQ(starts.size(), 6u);
        std::vector<int> expected;
        for (size_t i = 1; i < starts.size(); ++i)
            expected.push_back(starts[i] - 1);
        EXPECT_EQ(Breaks(w), expected);
        // The suppressed copy of visit 11 leaves out the complaint and the
        // note; its full copy that follows shows them.
        auto has = [&](int from, int to, const std::string &text) {
            // has searches rows from..to-1, counting from 1, the way starts numbers them.
            for (int i = from; i < to; ++i)
                if (rows[size_t(i - 1)].find(text) != std::string::npos) return true;
            return false;
        };
        // Rows between the first two titles are visit 11's S copy, and rows between the second and
        // third titles are its F copy.
        EXPECT_FALSE(has(starts[0], starts[1], "TROUBLE SLEEPING"));
        EXPECT_FALSE(has(starts[0], starts[1], "WAKES AT 3 AM"));
        EXPECT_TRUE(has(starts[0], starts[1], "NEXT APPOINTMENT IN TWO WEEKS"));
        EXPECT_TRUE(has(starts[1], starts[2], "TROUBLE SLEEPING SINCE MOVE"));
        EXPECT_TRUE(has(starts[1], starts[2], "S: WAKES AT 3 AM MOST NIGHTS"));
        // No empty row: a blank line of the form comes as one blank.
        for (const std::string &r : rows)
            EXPECT_FALSE(r.empty());
    });
}

TEST_F(BrowseTest, AFailingSecondCopyKeepsTheFirstAndStops) {
    std::atomic<int> calls{0};
    const varnix::Procedure real = env->Server().procedure("ZORBH ENCOUNTER FORM");
    // The second call made to the procedure gets the error reply, whichever visit or copy it asks
    // for.
    env->Server().registerProcedure("ZORBH ENCOUNTER FORM",
                                    [&](varnix::Session &s, const varnix::Request &r) {
                                        if (++calls == 2) return "-1" + RS + "The form broke." + RS;
                                        return real(s, r);
                                    });
    InBrowse("ENCOUNTER", "11", [&](frmVisitBrowse &w) {
        // The fourth option asks for two full copies of the one visit. The first copy arrives, the
        // second fails, and the list keeps the first with a mark on its last row.
        Robot::Get().Click(w.optEF[3]);
        Robot::Get().ExpectMsgBox("The form broke.");
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_EQ(gsLastError, "The form broke.");
        const int count = w.lvReportOutput.ListItems().Count();
        ASSERT_GT(count, 5);
        EXPECT_EQ(Breaks(w), std::vector<int>{count});
        EXPECT_NE(Texts(w)[0].find("BEHAVIORAL HEALTH ENCOUNTER RECORD"), std::string::npos);
    });
    // Two calls only: the failure is not retried.
    EXPECT_EQ(calls, 2);

    // A group stops at the visit whose copy failed.
    calls = 0;
    InBrowse("GROUP", "11,12,13", [&](frmVisitBrowse &w) {
        Robot::Get().Click(w.optEF[0]);
        Robot::Get().ExpectMsgBox("The form broke.");
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_EQ(Breaks(w).size(), 1u);
    });
    EXPECT_EQ(calls, 2);
}

TEST_F(BrowseTest, TheEncounterOptionComesFromTheSiteOnceThenCarriesOver) {
    // setSitePrint rewrites piece 23 of the site node KELVOSP(1,0), the letter read when no option
    // carries over.
    auto setSitePrint = [this](const std::string &letter) {
        varnix::Globals &g = env->Server().globals();
        const std::string node = g.get("KELVOSP", {"1", "0"});
        g.set("KELVOSP", {"1", "0"}, varnix::SetPiece(node, '^', 23, letter));
    };
    // The site's "B" while nothing was chosen.
    InBrowse("ENCOUNTER", "11", [&](frmVisitBrowse &w) {
        // The letters map to options as follows: "" gives 0, S gives 1, B gives 2, E gives 3 and T
        // gives 4. Here the site's B selects index 2.
        EXPECT_EQ(SelectedEF(w), 2);
        EXPECT_EQ(w.sReportType, "B");
        Robot::Get().Click(w.optEF[3]);
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_EQ(w.sReportType, "E");
    });
    // The next showing keeps "2 Copies of  Full"; the site is not read again.
    setSitePrint("S");
    // The site now says S, but the carried E keeps index 3.
    InBrowse("ADMIN", "11", [&](frmVisitBrowse &w) { EXPECT_EQ(SelectedEF(w), 3); });
    // A plan print leaves "R", no encounter option: the site's letter again.
    zor::DefaultForm<frmVisitBrowse>().sReportType = "R";
    InBrowse("GROUP", "11", [&](frmVisitBrowse &w) {
        // R matches no option, so the site's S is read again, giving index 1, and it also replaces
        // sReportType.
        EXPECT_EQ(SelectedEF(w), 1);
        EXPECT_EQ(w.sReportType, "S");
    });
    // "T" of a plan print is an encounter option as it stands.
    zor::DefaultForm<frmVisitBrowse>().sReportType = "T";
    InBrowse("ENCOUNTER", "11", [&](frmVisitBrowse &w) { EXPECT_EQ(SelectedEF(w), 4); });
    // An empty site letter selects the full form.
    setSitePrint("");
    zor::DefaultForm<frmVisitBrowse>().sReportType.clear();
    InBrowse("ENCOUNTER", "11", [&](frmVisitBrowse &w) {
        EXPECT_EQ(SelectedEF(w), 0);
        EXPECT_EQ(w.sReportType, "");
    });
}

// ---- replies ----------------------------------------------------------------------

TEST_F(BrowseTest, RepliesWithoutLinesOrWithAnError) {
    struct Case {
        std::string reply;
        std::string box; // "" none
        std::vector<std::string> rows;
    };
    // An empty reply shows "No Data Returned!" and a placeholder row. A zero count gives only the
    // placeholder row. A "-1" reply shows its text and leaves the list empty. A count of 4 with
    // one empty record yields three rows.
    const std::vector<Case> cases = {
        {"", "No Data Returned!", {"No Encounter Data Returned!"}},
        {"0" + RS, "", {"No Encounter Data Returned!"}},
        {"-1" + RS + "Suicide form 99 does not exist." + RS, "Suicide form 99 does not exist.", {}},
        // Empty records make no row.
        {"4" + RS + "FIRST" + RS + RS + " " + RS + "LAST" + RS, "", {"FIRST", " ", "LAST"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case's reply replaces the procedure's own.
        tap.Answer("ZORBH SUICIDE FORM DSP", c.reply);
        InBrowse("SUICIDE", "99", [&](frmVisitBrowse &w) {
            if (!c.box.empty()) Robot::Get().ExpectMsgBox(c.box);
            Robot::Get().Click(w.cmdGenerateReport);
            EXPECT_EQ(Texts(w), c.rows);
        });
    }
    // The real stand-in answers an unknown entry with the error reply.
    tap.Answer("ZORBH SUICIDE FORM DSP", std::nullopt);
    InBrowse("SUICIDE", "99", [&](frmVisitBrowse &w) {
        Robot::Get().ExpectMsgBox("Suicide form 99 does not exist.");
        Robot::Get().Click(w.cmdGenerateReport);
        EXPECT_TRUE(Texts(w).empty());
    });
}

// ---- printing (recorded pages) -----------------------------------------------------

class BrowsePrintTest : public BrowseTest {
protected:
    void SetUp() override {
        BrowseTest::SetUp();
        // rec.h and rec.w, used below as the row and column units of positions, are taken after
        // this measurement.
        rec.StartRecording();
        rec.Measure("Courier New", 10);
    }
    void TearDown() override {
        rec.StopRecording();
        BrowseTest::TearDown();
    }
    // Prints these rows with the footer members set (or not).
    void PrintRows(const std::vector<std::string> &rows, bool footer) {
        // A one-row reply lets Generate succeed. FillList then replaces that row with the rows
        // under test.
        tap.Answer("ZORBH SUICIDE FORM DSP", Counted({"X"}));
        InBrowse("SUICIDE", "1", [&](frmVisitBrowse &w) {
            Robot::Get().Click(w.cmdGenerateReport);
            FillList(w, rows);
            VisitBrowseMembers m;
            SetFooter(m);
            // The footer members are always copied, so only the flag differs between calls.
            w.bPrintFooter = footer;
            w.sPatName = m.sPatName;
            w.sPatChartNo = m.sPatChartNo;
            w.sPatDOB = m.sPatDOB;
            w.sPatSSN = m.sPatSSN;
            w.sReportDate = m.sReportDate;
            w.sReportTime = m.sReportTime;
            Robot::Get().AnswerPrintDialog(true);
            Robot::Get().Click(w.cmdPrintReport);
        });
    }
    // Rows per full page: r runs from 4 and the page ends once r > L.
    int RowsPerPage(const printer::Document &doc) const {
        const double L = doc.scaleHeight / rec.h - 5;
        int r = 4, rows = 0;
        do {
            ++r;
            ++rows;
        } while (!(r > L));
        return rows;
    }
    // Only runs at x 1, from the fourth row down, count as body. The half-row tolerance drops the
    // heading at rows 1 and h, and the rule at 3h.
    static std::vector<std::string> BodyTexts(const printer::Page &page, double h) {
        std::vector<std::string> out;
        for (const printer::TextRun &t : page.texts)
            if (t.x == 1 && t.y >= 4 * h - 0.5) out.push_back(t.text);
        return out;
    }

    chart_print_env::RecordedReports rec;
};

TEST_F(BrowsePrintTest, PagesCarryHeadingRuleFooterAndContinued) {
    // Probe the page size with an empty list first.
    PrintRows({}, false);
    const auto &probe = printer::FinishedDocuments();
    ASSERT_EQ(probe.size(), 1u);
    // An empty list prints one page holding only the heading.
    ASSERT_EQ(probe[0].pages.size(), 1u);
    // perPage is measured rather than fixed, so the test follows whatever page height the printer
    // reports.
    const int perPage = RowsPerPage(probe[0]);
    printer::ClearFinishedDocuments();

    // Two full pages plus three rows make exactly three pages. For example, with perPage 52, total
    // is 107.
    const int total = 2 * perPage + 3;
    PrintRows(Lines(total), true);
    const auto &docs = printer::FinishedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const printer::Document &doc = docs[0];
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(doc.paperSize, printer::kPaperLetter);
    const double h = rec.h, w = rec.w, W = doc.scaleWidth;

    // Page 1: the date at 1 and the time at the right edge, both on y = 1.
    const printer::Page &p1 = doc.pages[0];
    const auto *date = rec.Printed(p1, "03/09/26");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->x, 1);
    EXPECT_EQ(date->y, 1);
    const auto *time = rec.Printed(p1, "07:45");
    ASSERT_TRUE(time);
    // The time is right-aligned: its x is the page width less its own width, rounded down.
    EXPECT_EQ(time->x, std::floor(W - time->width));
    for (const printer::Page &page : doc.pages) {
        const auto *conf = rec.Printed(page, "*** CONFIDENTIAL PATIENT INFORMATION ***");
        ASSERT_TRUE(conf);
        EXPECT_EQ(conf->y, h);
        // Centring rounds down twice. For example, a width of 40 on a page 101 wide gives
        // floor(61) / 2, truncated to 30.
        EXPECT_EQ(conf->x, std::trunc(std::floor(W - conf->width) / 2));
        EXPECT_EQ(conf->font.size, 10);
        ASSERT_FALSE(page.lines.empty());
        // Every page's first line is the heading rule at row 3, spanning from x 1 to the full
        // width.
        EXPECT_EQ(page.lines[0].y1, 3 * h);
        EXPECT_EQ(page.lines[0].x1, 1);
        EXPECT_EQ(page.lines[0].x2, W);
    }
    // Later pages: the page number centred, rounded down.
    for (int n : {2, 3}) {
        const printer::Page &page = doc.pages[size_t(n - 1)];
        const auto *num = rec.Printed(page, "Page - " + std::to_string(n));
        ASSERT_TRUE(num) << n;
        EXPECT_EQ(num->y, 1);
        EXPECT_EQ(num->x, std::trunc(std::floor(W - num->width) / 2));
        EXPECT_FALSE(rec.Printed(page, "03/09/26"));
    }
    // Full pages: the rule, the footer and "Continued" below the last row.
    const int lastRow = 4 + perPage; // r after the page's last row
    for (int n : {0, 1}) {
        const printer::Page &page = doc.pages[size_t(n)];
        // Page n+1 starts at row n*perPage+1, so no row is lost or repeated across the break.
        EXPECT_EQ(BodyTexts(page, h).front(), "LINE " + std::to_string(n * perPage + 1));
        ASSERT_EQ(page.lines.size(), 2u);
        EXPECT_EQ(page.lines[1].y1, (lastRow + 1) * h);
        const auto *name = rec.Printed(page, "BEHAV,BETTY");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->y, (lastRow + 2) * h);
        EXPECT_EQ(name->x, 1);
        const auto *hrn = rec.Printed(page, "HRN: 10234 DOB: 01/01/80  SSN: 000-00-1111");
        ASSERT_TRUE(hrn);
        // The chart number, birth date and SSN piece starts at column 26, measured in character
        // widths.
        EXPECT_EQ(hrn->x, report::ToWhole(26 * w));
        const auto *when = rec.Printed(page, "03/15/24  14:30");
        ASSERT_TRUE(when);
        EXPECT_EQ(when->x, report::ToWhole(W - when->width));
        const auto *cont = rec.Printed(page, "Continued");
        ASSERT_TRUE(cont);
        EXPECT_EQ(cont->y, (lastRow + 3) * h);
        EXPECT_EQ(cont->x, report::ToWhole((W - cont->width) / 2));
    }
    // The last page: its rows, no rule, footer or "Continued".
    const printer::Page &p3 = doc.pages[2];
    EXPECT_EQ(BodyTexts(p3, h), (std::vector<std::string>{
                                    "LINE " + std::to_string(total - 2),
                                    "LINE " + std::to_string(total - 1),
                                    "LINE " + std::to_string(total)}));
    // The last page keeps only its heading rule.
    EXPECT_EQ(p3.lines.size(), 1u);
    EXPECT_FALSE(rec.Printed(p3, "Continued"));
    EXPECT_FALSE(rec.Printed(p3, "BEHAV,BETTY"));

    // Without the footer "Continued" moves up a row; a list that ends on a
    // full page is followed by a page with the heading alone.
    printer::ClearFinishedDocuments();
    // Exactly one full page of rows, printed without a footer: "Continued" sits at lastRow+2, and
    // the second page holds only the heading.
    PrintRows(Lines(perPage), false);
    const auto &again = printer::FinishedDocuments();
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(again[0].pages.size(), 2u);
    const auto *cont = rec.Printed(again[0].pages[0], "Continued");
    ASSERT_TRUE(cont);
    EXPECT_EQ(cont->y, (lastRow + 2) * h);
    EXPECT_FALSE(rec.Printed(again[0].pages[0], "BEHAV,BETTY"));
    EXPECT_TRUE(BodyTexts(again[0].pages[1], h).empty());
    EXPECT_TRUE(rec.Printed(again[0].pages[1], "Page - 2"));
}

TEST_F(BrowsePrintTest, AFormBreakStartsANewJob) {
    // Two marks split the rows into three jobs. Each mark ends its job after the marked row, which
    // is printed first.
    PrintRows({"FIRST A", "FIRST B|1", "SECOND A", "SECOND B|1", "THIRD A"}, false);
    const auto &docs = printer::FinishedDocuments();
    ASSERT_EQ(docs.size(), 3u);
    const std::vector<std::vector<std::string>> bodies = {
        {"FIRST A", "FIRST B"}, {"SECOND A", "SECOND B"}, {"THIRD A"}};
    for (size_t i = 0; i < docs.size(); ++i) {
        ASSERT_EQ(docs[i].pages.size(), 1u) << i;
        // Every job starts with the first page's date and time.
        EXPECT_TRUE(rec.Printed(docs[i].pages[0], "03/09/26")) << i;
        EXPECT_TRUE(rec.Printed(docs[i].pages[0], "07:45")) << i;
        EXPECT_EQ(BodyTexts(docs[i].pages[0], rec.h), bodies[i]);
    }
}

// The first job spans two pages because of the two extra rows. The second job's perPage+1 rows
// also need two pages, and its second page reads "Page - 2", not a continuation of the first job's
// count.
TEST_F(BrowsePrintTest, PageNumbersGoOnAfterABreakFromOne) {
    // A job broken after its second page: the next job counts from 1 again.
    PrintRows({}, false);
    const int perPage = RowsPerPage(printer::FinishedDocuments()[0]);
    printer::ClearFinishedDocuments();
    auto rows = Lines(perPage + 2);
    rows.back() += "|1";
    for (const std::string &r : Lines(perPage + 1, "NEXT "))
        rows.push_back(r);
    PrintRows(rows, false);
    const auto &docs = printer::FinishedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    ASSERT_EQ(docs[1].pages.size(), 2u);
    EXPECT_TRUE(rec.Printed(docs[1].pages[0], "03/09/26"));
    EXPECT_TRUE(rec.Printed(docs[1].pages[1], "Page - 2"));
}

TEST_F(BrowsePrintTest, CancelPrintsNothingAndAFailureSaysSo) {
    tap.Answer("ZORBH SUICIDE FORM DSP", Counted({"ONE", "TWO"}));
    InBrowse("SUICIDE", "1", [&](frmVisitBrowse &w) {
        Robot::Get().Click(w.cmdGenerateReport);
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(w.cmdPrintReport);
        // Declining the dialog starts no job at all.
        EXPECT_TRUE(printer::FinishedDocuments().empty());
        EXPECT_FALSE(printer::Printer().Printing());

        // The hook replaces rendering, reporting the error text and failure, so the print must
        // fail, end the job and restore the mouse pointer.
        printer::SetRenderHook([](const printer::Document &, std::string *error) {
            *error = "the printer is out of paper.";
            return false;
        });
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().ExpectMsgBox("could not be printed");
        Robot::Get().Click(w.cmdPrintReport);
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

// ---- real PDF files ----------------------------------------------------------------

TEST_F(BrowseTest, EveryKindPrintsToAPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    printer::ClearFinishedDocuments();
    struct Case {
        std::string kind, key, body; // a line the report must hold
        bool footer = false;
    };
    const std::vector<Case> cases = {
        {"ENCOUNTER", "11", "S: WAKES AT 3 AM MOST NIGHTS", true},
        {"RECORD DISPLAY", "11", "BEHAVIORAL HEALTH RECORD DISPLAY"},
        {"SUICIDE", "1", "FINANCIAL STRESS"},
        {"TP PRINT", "1", "GOAL: SLEEP THROUGH THE NIGHT"},
        {"TREATPLANS", "", "TREATMENT PLANS NEEDING REVIEW"},
        {"ACTIVECLIENTLIST", "", "BEHAVIORAL HEALTH ACTIVE CLIENT LIST"},
        {"SUICIDEAGGREGATE", "", "STANDARD AGGREGATE REPORT"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind gets its own numbered file in the temporary folder.
        const std::string pdf = dir.filePath(QString::number(++n) + ".pdf").toStdString();
        std::string first, last;
        InBrowse(
            c.kind, c.key,
            [&](frmVisitBrowse &w) {
                // Choosing all providers avoids the provider refusal, and the first encounter
                // option prints one full copy.
                if (c.kind == "TREATPLANS") Robot::Get().Click(w.optTPR_OP[1]);
                if (c.kind == "ENCOUNTER") Robot::Get().Click(w.optEF[0]);
                // Record display has already filled its list at load and hides Generate, so the
                // click happens only for the other kinds.
                if (w.cmdGenerateReport.Visible()) Robot::Get().Click(w.cmdGenerateReport);
                auto &rows = w.lvReportOutput.ListItems();
                ASSERT_GT(rows.Count(), 2);
                // Trimming matches the PDF text, which does not keep a row's leading or trailing
                // blanks.
                first = rt::Trim(rows(1).Text());
                last = rt::Trim(rows(rows.Count()).Text());
                Robot::Get().AnswerPrintDialogToPdf(pdf);
                Robot::Get().Click(w.cmdPrintReport);
            },
            [&](VisitBrowseMembers &m) {
                // Only the encounter case sets the footer members.
                if (c.footer) SetFooter(m);
            });
        const std::string text = chart_print_env::RecordedReports::PdfText(pdf);
        // InOrder requires the heading's date, the confidentiality line and the list's first row
        // in that order.
        EXPECT_TRUE(chart_print_env::RecordedReports::InOrder(
            text, {"03/09/26", "*** CONFIDENTIAL PATIENT INFORMATION ***", first}));
        EXPECT_NE(text.find(c.body), std::string::npos) << text;
        EXPECT_NE(text.find(last), std::string::npos) << text;
    }
}

TEST_F(BrowseTest, AVisitOfSeveralPagesPrintsItsFooterToPdf) {
    // Seventy lines of S/O/A/P make the visit's full form run past a page.
    env->Server().globals().kill("KELVOREC", {"11", "31"});
    for (int i = 1; i <= 70; ++i)
        env->Server().globals().set("KELVOREC", {"11", "31", std::to_string(i), "0"},
                                    "NOTE LINE " + std::to_string(i));
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("visit.pdf").toStdString();
    InBrowse(
        "ENCOUNTER", "11",
        [&](frmVisitBrowse &w) {
            Robot::Get().Click(w.optEF[0]);
            Robot::Get().Click(w.cmdGenerateReport);
            Robot::Get().AnswerPrintDialogToPdf(pdf);
            Robot::Get().Click(w.cmdPrintReport);
        },
        SetFooter);
    const std::string text = chart_print_env::RecordedReports::PdfText(pdf);
    // The footer and "Continued" close page 1 before the second page's number, and the last note
    // line follows after it.
    EXPECT_TRUE(chart_print_env::RecordedReports::InOrder(
        text, {"03/09/26", "NOTE LINE 1", "BEHAV,BETTY", "HRN: 10234 DOB: 01/01/80", "SSN: 000-00-1111",
               "03/15/24", "14:30", "Continued", "Page - 2", "NOTE LINE 70"}));
}

TEST_F(BrowseTest, EachJobOfAGroupGetsItsOwnPdf) {
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("group.pdf").toStdString();
    // With the first option, a group of two visits gives two jobs. The second job is written to
    // group-2.pdf, next to the chosen file.
    InBrowse("GROUP", "11,12", [&](frmVisitBrowse &w) {
        Robot::Get().Click(w.optEF[0]);
        Robot::Get().Click(w.cmdGenerateReport);
        Robot::Get().AnswerPrintDialogToPdf(pdf);
        Robot::Get().Click(w.cmdPrintReport);
    });
    const std::string first = chart_print_env::RecordedReports::PdfText(pdf);
    const std::string second =
        chart_print_env::RecordedReports::PdfText(dir.filePath("group-2.pdf").toStdString());
    EXPECT_TRUE(chart_print_env::RecordedReports::InOrder(
        first, {"03/09/26", "*** CONFIDENTIAL PATIENT INFORMATION ***", "TROUBLE SLEEPING"}));
    EXPECT_TRUE(chart_print_env::RecordedReports::InOrder(
        second, {"03/09/26", "*** CONFIDENTIAL PATIENT INFORMATION ***", "BEHAVIORAL HEALTH ENCOUNTER"}));
    // The complaint text belongs to visit 11 only, so it must not reach visit 12's file.
    EXPECT_EQ(second.find("TROUBLE SLEEPING"), std::string::npos);
    // The user's choice is back for the next print.
    EXPECT_EQ(printer::Printer().Settings().outputFile, pdf);
}

// ---- openers ----------------------------------------------------------------------

TEST_F(BrowseTest, TheChartOpensTheWindowWithTheVisitsFooter) {
    InChart([&](frmChart &c) {
        Robot::Get().ChooseRow(c.lvVisit, 4); // visit 11
        bool shown = false;
        Robot::Get().OnModal("frmVisitBrowse", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitBrowse &>(f);
            shown = true;
            EXPECT_EQ(w.gsReportRequested, "ENCOUNTER");
            EXPECT_EQ(w.gsKey, "11");
            EXPECT_TRUE(w.bPrintFooter);
            EXPECT_EQ(w.sPatName, "BEHAV,BETTY");
            EXPECT_EQ(w.sReportDate, "03/15/24");
            EXPECT_EQ(w.sReportTime, "14:30");
            Robot::Get().Click(w.cmdGenerateReport);
            EXPECT_GT(w.lvReportOutput.ListItems().Count(), 10);
            Robot::Get().Click(w.cmdClose);
        });
        // Print Encounter opens the window for the chosen visit, with its footer members already
        // set.
        Robot::Get().Click(c.BH().cmdVisitPrint);
        EXPECT_TRUE(shown);
    });
    // Unloading cleared the footer members; the kind and key stay.
    frmVisitBrowse &w = zor::DefaultForm<frmVisitBrowse>();
    EXPECT_FALSE(w.bPrintFooter);
    EXPECT_EQ(w.sPatName, "");
    EXPECT_EQ(w.sReportTime, "");
    EXPECT_EQ(w.gsKey, "11");
    EXPECT_FALSE(VisitBrowseRequest().bPrintFooter);
}

// Not a timed test: run with --gtest_also_run_disabled_tests to see how long
// a group report of about forty printed pages takes to display and to print
// to a PDF file.
TEST_F(BrowseTest, DISABLED_FortyPageGroupReport) {
    varnix::Globals &g = env->Server().globals();
    // Visits 100 to 119 each copy visit 11's zero node and get seventy note lines.
    const std::string visit0 = g.get("KELVOREC", {"11", "0"});
    std::string key;
    for (int v = 100; v < 120; ++v) {
        const std::string ien = std::to_string(v);
        g.set("KELVOREC", {ien, "0"}, visit0);
        for (int i = 1; i <= 70; ++i)
            g.set("KELVOREC", {ien, "31", std::to_string(i), "0"},
                  "S/O/A/P LINE " + std::to_string(i) + " OF VISIT " + ien);
        // The key joins the visit numbers with commas, as GROUP reads them.
        key += (key.empty() ? "" : ",") + ien;
    }
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("group.pdf").toStdString();
    double display = 0, print = 0;
    size_t pages = 0;
    InBrowse("GROUP", key, [&](frmVisitBrowse &w) {
        Robot::Get().Click(w.optEF[0]);
        auto t0 = std::chrono::steady_clock::now();
        Robot::Get().Click(w.cmdGenerateReport);
        auto t1 = std::chrono::steady_clock::now();
        // The finished documents are cleared between Generate and Print, so the page count covers
        // only this print.
        printer::ClearFinishedDocuments();
        Robot::Get().AnswerPrintDialogToPdf(pdf);
        // One job per visit: each goes to the same file, the last one stays.
        Robot::Get().Click(w.cmdPrintReport);
        auto t2 = std::chrono::steady_clock::now();
        display = std::chrono::duration<double>(t1 - t0).count();
        print = std::chrono::duration<double>(t2 - t1).count();
        for (const auto &doc : printer::FinishedDocuments())
            pages += doc.pages.size();
        std::printf("rows %d\n", w.lvReportOutput.ListItems().Count());
    });
    std::printf("group of 20 visits: %zu pages; display %.3f s, print %.3f s\n", pages, display, print);
}

} // namespace behavioral_browse_test_cases
