// The Printer end to end: reports rendered to PDF files and read back with
// the poppler tools, as a person reading the printout would.
#include "platform/printer/printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace zor::printer;

namespace {

// Output of a command, or "" with a test failure.
std::string RunTool(const QString &program, const QStringList &args) {
    // Waits up to 30 seconds. A timeout or a non-zero exit adds a failure but does not stop the
    // test, and the empty result then makes the caller's own checks fail.
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
        return std::string();
    }
    return process.readAllStandardOutput().toStdString();
}

// Splits pdftotext output at form feeds. It starts with one page, so text with no "\f" comes back
// as a single page. For example, "a\fb\f" gives "a", "b" and "", and the empty last entry is then
// dropped.
std::vector<std::string> SplitPages(const std::string &text) {
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f')
            pages.emplace_back();
        else
            pages.back() += c;
    }
    if (pages.back().empty()) pages.pop_back();  // pdftotext ends every page with \f
    return pages;
}

// A word's bounding box as read from pdftotext -bbox, in points.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// Words with their boxes (points from the page's top-left corner).
std::vector<Word> Words(const QString &pdf) {
    // The -bbox output is HTML in which each word is an element carrying its four coordinates.
    // Capture groups 1 to 4 fill xMin, yMin, xMax and yMax in that order, and group 5 is the word
    // itself.
    const std::string html = RunTool("pdftotext", {"-bbox", pdf, "-"});
    // Static, so the pattern is compiled only once across calls.
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    auto it = re.globalMatch(QString::fromStdString(html));
    while (it.hasNext()) {
        auto m = it.next();
        words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(),
                         m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// Returns the first word whose text matches exactly, or null if none does.
const Word *FindWord(const std::vector<Word> &words, const std::string &text) {
    for (const Word &w : words)
        if (w.text == text) return &w;
    return nullptr;
}
// The result points into `words`: a list that is gone by the next line may not be searched.
const Word *FindWord(std::vector<Word> &&words, const std::string &text) = delete;

// 18 points is a quarter inch at 72 points to the inch, matching the quarter-inch margin the page
// test derives from ScaleWidth.
constexpr double kMarginPoints = 18;  // printable area starts a quarter inch in

// Each test writes into a temporary folder of its own, which is deleted along with the fixture.
// With the render hook removed, EndDoc really renders to the file set by ToPdf.
class PrinterPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PrinterObject &p = Printer();
        p.KillDoc();
        p.SetPaperSize(kPaperLetter);
        p.SetOrientation(kPortrait);
        p.SetFontName("Courier New");
        p.SetFontSize(10);
        p.SetFontBold(false);
        p.SetFontItalic(false);
        p.SetFontUnderline(false);
        ClearFinishedDocuments();
        SetRenderHook(nullptr);
    }
    // Gives each test its own output file inside the temporary folder; tests call it before
    // changing the orientation.
    QString ToPdf(const QString &name) {
        const QString path = dir.filePath(name);
        PrintSettings settings;
        settings.outputFile = path.toStdString();
        Printer().SetSettings(settings);
        return path;
    }
    QTemporaryDir dir;
};

// A paged report laid out the way the program's reports are: a heading on
// every page, rows on a line grid, "Continued" at the foot of a full page.
void PrintReport(int rows) {
    PrinterObject &p = Printer();
    auto centre = [&](const std::string &text, double y) {
        // The left edge is floored so the centred text starts on a whole twip.
        p.SetCurrentX(std::floor((p.ScaleWidth() - p.TextWidth(text)) / 2));
        p.SetCurrentY(y);
        p.Print(text);
    };
    auto heading = [&] {
        p.Print(" ");
        p.SetFontName("Courier New");
        p.SetFontSize(8);
        const double th = p.TextHeight("X");
        // Only page 1 gets the two corner stamps; every later page gets a centred "Page - N" in
        // their place.
        if (p.Page() == 1) {
            p.SetCurrentX(1);
            p.SetCurrentY(1);
            p.Print("12/11/26");
            // The time is right-aligned, rounded to a whole twip.
            p.SetCurrentX(std::round(p.ScaleWidth() - p.TextWidth("09:30")));
            p.SetCurrentY(1);
            p.Print("09:30");
        } else {
            centre("Page - " + std::to_string(p.Page()), 1);
        }
        centre("*** CONFIDENTIAL PATIENT INFORMATION ***", th);
        centre("HEALTH SUMMARY", 3 * th);
        // Draws a rule across the full printable width, seven lines down, under the heading.
        p.Line(1, 7 * th, p.ScaleWidth(), 7 * th);
    };

    p.SetPaperSize(kPaperLetter);
    p.Print(" ");
    p.SetFontName("Courier New");
    p.SetFontSize(8);
    const double th = p.TextHeight("X");
    const double linesPerPage = p.ScaleHeight() / th - 3;
    heading();
    int line = 10;
    for (int row = 1; row <= rows; ++row) {
        char text[64];
        std::snprintf(text, sizeof text, "Row %03d of the report", row);
        p.SetCurrentX(1);
        p.SetCurrentY(line * th);
        p.Print(text);
        if (++line > linesPerPage) {
            // `line` has already been moved on, so "Continued" lands two lines below the last row
            // printed.
            centre("Continued", (line + 1) * th);
            p.NewPage();
            heading();
            line = 10;
        }
    }
    ASSERT_TRUE(p.EndDoc()) << p.LastError();
}

TEST_F(PrinterPdfTest, TwoPageReportReadsBackFromPagesAndPdf) {
    const QString pdf = ToPdf("report.pdf");
    PrintReport(100);

    // The page model.
    const Document *doc = LastDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->printed);
    ASSERT_EQ(doc->pages.size(), 2u);
    const std::string page1 = doc->pages[0].Text();
    const std::string page2 = doc->pages[1].Text();
    // rfind(…, 0) == 0 checks that the page starts with this text. The two corner stamps are on
    // one line and are read with a blank between them.
    EXPECT_EQ(page1.rfind("12/11/26 09:30\n*** CONFIDENTIAL PATIENT INFORMATION ***\n", 0), 0u)
        << page1;
    EXPECT_NE(page1.find("Row 001 of the report\n"), std::string::npos);
    EXPECT_NE(page1.find("\nContinued\n"), std::string::npos);
    EXPECT_EQ(page2.rfind("Page - 2\n", 0), 0u) << page2;
    EXPECT_NE(page2.find("Row 100 of the report\n"), std::string::npos);
    EXPECT_EQ(page2.find("Continued"), std::string::npos);
    // Every row on exactly one page.
    for (int row = 1; row <= 100; ++row) {
        char text[32];
        std::snprintf(text, sizeof text, "Row %03d ", row);
        EXPECT_EQ(doc->pages[0].Find(text).size() + doc->pages[1].Find(text).size(), 1u) << row;
    }

    // The PDF, as a reader of the printout sees it.
    ASSERT_TRUE(QFile::exists(pdf));
    // -layout keeps the spacing and order of the page, and each page ends with a form feed that
    // SplitPages cuts on.
    const std::vector<std::string> pages = SplitPages(RunTool("pdftotext", {"-layout", pdf, "-"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("*** CONFIDENTIAL PATIENT INFORMATION ***"), std::string::npos);
    EXPECT_NE(pages[0].find("Row 001 of the report"), std::string::npos);
    EXPECT_NE(pages[0].find("Continued"), std::string::npos);
    EXPECT_EQ(pages[0].find("Page - 2"), std::string::npos);
    EXPECT_NE(pages[1].find("Page - 2"), std::string::npos);
    EXPECT_NE(pages[1].find("Row 100 of the report"), std::string::npos);
    EXPECT_EQ(pages[1].find("Row 001"), std::string::npos);

    const std::string info = RunTool("pdfinfo", {pdf});
    // 612 by 792 points is 8.5 by 11 inches at 72 points to the inch.
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
}

// Each case prints its runs one inch in, at x 1440 twips. In the PDF that is 18 + 1440 / 20 = 90
// points from the left edge. The ends of the words must agree with TextWidth to within 0.6 point,
// for fixed-pitch and proportional fonts alike.
TEST_F(PrinterPdfTest, TextLandsWhereTextWidthSaysItEnds) {
    const QString pdf = ToPdf("widths.pdf");
    PrinterObject &p = Printer();
    struct Case {
        const char *font;
        double size;
        bool bold;
        double y;
    } cases[] = {
        {"Courier New", 8, false, 1440},
        {"Courier New", 10, true, 2880},
        {"Arial", 12, false, 4320},
        {"Times New Roman", 9, true, 5760},
    };
    for (const Case &c : cases) {
        p.SetFontName(c.font);
        p.SetFontSize(c.size);
        p.SetFontBold(c.bold);
        p.SetCurrentX(1440);
        p.SetCurrentY(c.y);
        // Two runs joined with ";" read as one word; a third after a blank.
        p.Print("Wide", PrintEnd::Semicolon);
        p.Print("lymph", PrintEnd::Semicolon);
        p.Print(" Moxa");
    }
    ASSERT_TRUE(p.EndDoc()) << p.LastError();

    const std::vector<Word> words = Words(pdf);
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        // TextWidth measures with the current font, and the printing loop left the last case's
        // font in place, so each case's font is set again before measuring.
        p.SetFontName(c.font);
        p.SetFontSize(c.size);
        p.SetFontBold(c.bold);
        // pdftotext reports one word per line of the same font; find them in order.
        ASSERT_LT(i + 1, int(words.size()));
        const Word &joined = words[i++];
        const Word &last = words[i++];
        EXPECT_EQ(joined.text, "Widelymph");
        EXPECT_EQ(last.text, "Moxa");
        const double x0 = kMarginPoints + 1440 / kTwipsPerPoint;
        EXPECT_NEAR(joined.xMin, x0, 0.6);
        EXPECT_NEAR(joined.xMax, x0 + p.TextWidth("Widelymph") / kTwipsPerPoint, 0.6);
        EXPECT_NEAR(last.xMax, x0 + p.TextWidth("Widelymph Moxa") / kTwipsPerPoint, 0.6);
        // The cell's top is at y: the glyphs sit inside the line's height.
        const double top = kMarginPoints + c.y / kTwipsPerPoint;
        EXPECT_GE(joined.yMin, top - 0.6);
        EXPECT_LE(joined.yMax, top + p.TextHeight("X") / kTwipsPerPoint + 0.6);
    }
}

// The 40 by 20 pixel picture is placed at 1440, 1440 twips, 2880 by 1440 twips in size. At 72 dpi
// that covers pixels 90 to 234 across and 90 to 162 down. The sample at 2880, 2160 becomes pixel
// 162, 126, which is inside it; the sample at 4520, 2160 becomes 244, 126, which is to its right.
// The rule at 4320 twips falls on pixel row 234.
TEST_F(PrinterPdfTest, PicturesAndRulesArePaintedWhereAsked) {
    const QString pdf = ToPdf("picture.pdf");
    PrinterObject &p = Printer();
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath("trend.png");
    ASSERT_TRUE(red.save(png));
    // Twips chosen so that 72-dpi pixels fall on whole numbers: 20 twips a pixel.
    ASSERT_TRUE(p.PaintPicture(png.toStdString(), 1440, 1440, 2880, 1440));
    p.Line(0, 4320, p.ScaleWidth(), 4320);
    ASSERT_TRUE(p.EndDoc()) << p.LastError();

    // With -singlefile, pdftoppm writes exactly one file, "page.png".
    RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, dir.filePath("page")});
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), QSize(612, 792));
    auto at = [&](double xTwips, double yTwips) {
        return page.pixelColor(int(kMarginPoints + xTwips / 20), int(kMarginPoints + yTwips / 20));
    };
    // Colours within a little of what was drawn: the image may be stored lossily.
    auto near = [](QColor c, QColor want) {
        return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
               std::abs(c.blue() - want.blue()) < 40;
    };
    EXPECT_TRUE(near(at(2880, 2160), Qt::red));                  // inside the picture
    EXPECT_TRUE(near(at(1440 + 2880 + 200, 2160), Qt::white));   // right of it
    EXPECT_TRUE(near(at(2880, 1440 + 1440 + 200), Qt::white));   // below it
    EXPECT_TRUE(near(at(1440 - 200, 2160), Qt::white));          // left of it
    const QColor rule = at(5000, 4320);
    EXPECT_LT(rule.lightness(), 128) << rule.name().toStdString();
    EXPECT_TRUE(near(at(5000, 4320 + 200), Qt::white));
}

// ToPdf comes first and the orientation is set after it. The word is right-aligned to ScaleWidth,
// so its right edge should be 792 - 18 = 774 points on the 792-point-wide landscape page.
TEST_F(PrinterPdfTest, LandscapeJobMakesLandscapePages) {
    const QString pdf = ToPdf("landscape.pdf");
    PrinterObject &p = Printer();
    p.SetOrientation(kLandscape);
    p.SetCurrentX(p.ScaleWidth() - p.TextWidth("edge"));
    p.Print("edge");
    ASSERT_TRUE(p.EndDoc()) << p.LastError();
    p.SetOrientation(kPortrait);
    EXPECT_NE(RunTool("pdfinfo", {pdf}).find("792 x 612 pts"), std::string::npos);
    const std::vector<Word> words = Words(pdf);
    const Word *edge = FindWord(words, "edge");
    ASSERT_NE(edge, nullptr);
    EXPECT_NEAR(edge->xMax, 792 - kMarginPoints, 0.6);
}

// The folder does not exist, so the file cannot be created. EndDoc fails, the error names the
// path, and the document is still recorded, with printed false.
TEST_F(PrinterPdfTest, AFileThatCannotBeWrittenFailsTheDocument) {
    PrintSettings settings;
    settings.outputFile = dir.filePath("no-such-folder/out.pdf").toStdString();
    Printer().SetSettings(settings);
    Printer().Print("x");
    EXPECT_FALSE(Printer().EndDoc());
    EXPECT_NE(Printer().LastError().find("no-such-folder/out.pdf"), std::string::npos)
        << Printer().LastError();
    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_FALSE(LastDocument()->printed);
}

}  // namespace
