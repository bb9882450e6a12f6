// The lab, microbiology and problem reports in the demo clinic: a
// rheumatology patient's years of results (ANA titres that hold a blank)
// and her problems with their notes, and a patient's recurrent urine
// cultures, each report printed from its tab over several pages.
#include "demo_env.h"

#include "platform/printer/printer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_labs_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

class DemoLabPrints : public demo_env::DemoTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        ShowOptions();
    }
    void TearDown() override {
        printer::SetRenderHook(nullptr);
        DemoTest::TearDown();
    }
    static const printer::Document &Print(zor::CommandButton &button) {
        printer::ClearFinishedDocuments();
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(button);
        const printer::Document *doc = printer::LastDocument();
        EXPECT_TRUE(doc && doc->printed);
        static const printer::Document none;
        return doc ? *doc : none;
    }
    static size_t Count(const printer::Document &doc, const std::string &part) {
        size_t n = 0;
        for (const printer::Page &p : doc.pages)
            n += p.Find(part).size();
        return n;
    }
    // Prints from the button to a PDF file and gives the file's words.
    struct Word {
        int page = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::string text;
    };
    std::vector<Word> PrintToPdf(zor::CommandButton &button, const std::string &name) {
        printer::SetRenderHook(nullptr);
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(button);
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        const printer::Document *doc = printer::LastDocument();
        EXPECT_TRUE(doc && doc->printed);
        QProcess p;
        p.start("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        std::vector<Word> words;
        int page = 0;
        static const QRegularExpression tag(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        for (auto m = tag.globalMatch(html); m.hasNext();) {
            const auto g = m.next();
            if (g.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            words.push_back({page, g.captured(1).toDouble(), g.captured(2).toDouble(),
                             g.captured(3).toDouble(), g.captured(4).toDouble(),
                             g.captured(5).toStdString()});
        }
        return words;
    }
    // Words of one line of a page that run into each other.
    static std::vector<std::string> Overprinted(const std::vector<Word> &words) {
        std::vector<std::string> out;
        for (size_t i = 0; i < words.size(); ++i)
            for (size_t j = i + 1; j < words.size(); ++j) {
                const Word &a = words[i], &b = words[j];
                const bool line = a.page == b.page && a.y0 < b.y1 - 1 && b.y0 < a.y1 - 1;
                if (line && a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5)
                    out.push_back(a.text + " / " + b.text + " on page " + std::to_string(a.page));
            }
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(DemoLabPrints, HerResultsAndProblemsPrintOverPages) {
    ASSERT_TRUE(ServerOpen());
    InChartOf(
        "winterbourne",
        [&](frmChart &c) {
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabLabs);
            const printer::Document &labs = Print(c.cmdPrintLabs);
            EXPECT_GE(labs.pages.size(), 3u);
            EXPECT_EQ(Count(labs, "Patient Result Report"), labs.pages.size());
            EXPECT_EQ(Count(labs, "WINTERBOURNE,LAVINIA"), labs.pages.size());
            EXPECT_GE(Count(labs, "ANA SCREEN"), 8u);
            // A titre prints whole under "Result" (on two lines), its flag
            // under "Flags".
            EXPECT_GE(Count(labs, "1:160"), 2u);
            EXPECT_EQ(Count(labs, "Continued"), labs.pages.size() - 1);

            r.ClickTab(c.tabChart, frmChart::TabProb);
            const printer::Document &list = Print(c.cmdPrintList);
            EXPECT_GE(list.pages.size(), 2u);
            EXPECT_GE(Count(list, "Problem ID: "), 12u);
            EXPECT_GE(Count(list, "Notes:"), 12u);

            int followed = 0;
            for (int i = 1; i <= c.lvProblems.ListItems().Count(); ++i)
                if (c.lvProblems.ListItems()(i).SubItem(1).find("SEROPOSITIVE") !=
                    std::string::npos)
                    followed = i;
            ASSERT_GT(followed, 0);
            r.ChooseRow(c.lvProblems, followed);
            ASSERT_TRUE(c.cmdPrint.Enabled());
            const printer::Document &problem = Print(c.cmdPrint);
            EXPECT_GE(problem.pages.size(), 2u);
            EXPECT_EQ(Count(problem, " Note "), size_t(c.lvNotes.ListItems().Count()));
            EXPECT_EQ(Count(problem, "Problem ID: "), 1u);
            EXPECT_EQ(problem.pages[1].Find("Page -  2").size(), 1u);
        },
        -1, 8);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

// Her eight years of results and her problems printed to PDF files: every
// field whole and clear of the next, the titres that hold a blank with their
// flags beside them, the diagnoses clear of Status and Onset.
TEST_F(DemoLabPrints, HerReportsPrintEveryFieldClear) {
    ASSERT_TRUE(ServerOpen());
    std::vector<Word> labs, list;
    InChartOf(
        "winterbourne",
        [&](frmChart &c) {
            auto &r = Robot::Get();
            r.ClickTab(c.tabChart, frmChart::TabLabs);
            labs = PrintToPdf(c.cmdPrintLabs, "labs.pdf");
            r.ClickTab(c.tabChart, frmChart::TabProb);
            list = PrintToPdf(c.cmdPrintList, "problems.pdf");
        },
        -1, 8);
    ASSERT_FALSE(labs.empty());
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(Overprinted(labs), std::vector<std::string>{});
    EXPECT_EQ(Overprinted(list), std::vector<std::string>{});
    // Every titre whole, "1:" and its digits, its flag a word of its own.
    size_t titres = 0, longTitres = 0;
    for (const Word &w : labs) {
        if (w.text.rfind("1:", 0) != 0) continue;
        ++titres;
        EXPECT_EQ(w.text.find_first_not_of("0123456789", 2), std::string::npos) << w.text;
        if (w.text.size() > 4) ++longTitres;
    }
    EXPECT_GE(titres, 8u);
    EXPECT_GE(longTitres, 2u);
    // Every problem's diagnosis and status printed.
    size_t status = 0;
    for (const Word &w : list)
        status += w.text == "Status:";
    EXPECT_GE(status, 12u);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DemoLabPrints, HerUrineCulturesPrintOverPages) {
    ASSERT_TRUE(ServerOpen());
    // Two years of cultures every six weeks.
    InChartOf(
        "saltonstall",
        [&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabLabs);
        // A visit with cultures opens the microbiology view.
        int visit = 0;
        for (int i = 1; i <= c.lvLabVisit.ListItems().Count() && !visit; ++i)
            if (c.lvLabVisit.ListItems()(i).SubItem(2).find('B') != std::string::npos) visit = i;
        ASSERT_GT(visit, 0);
        zor::ListView &visits = c.lvLabVisit;
        r.ClickAt(visits, float(visits.ColumnLeft(2) + 200),
                  float(visits.RowTop(visit) + visits.RowHeight() / 2));
        r.Click(c, "cmdMicro");
        ASSERT_NE(c.frLabResults.Caption().find("Microbiology"), std::string::npos);
        const printer::Document &micro = Print(c.cmdPrintLabs);
        EXPECT_GE(micro.pages.size(), 2u);
        EXPECT_EQ(Count(micro, "Culture"), micro.pages.size());
        EXPECT_GE(Count(micro, "URINE CULTURE"), 10u);
        EXPECT_GE(Count(micro, "NITROFURANTOIN"), 10u);
        EXPECT_EQ(micro.pages[1].Find("Page -  2").size(), 1u);
    },
        -1, 3);
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

} // namespace chart_print_labs_demo_test_cases
