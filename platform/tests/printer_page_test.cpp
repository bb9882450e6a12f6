// The Printer's page model: positions, fonts, pages and documents as a report
// sees them, captured through the render hook (no printer or file involved).
#include "platform/printer/printer.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace zor::printer;

namespace {

// Puts the one shared Printer() object back into a known state before each test: any open document
// is dropped, the paper, font and settings are reset, and the finished-document list is cleared.
// Without this, a font size or paper set by an earlier test would carry over.
class PrinterPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrinterObject &p = Printer();
        p.KillDoc();
        PrintSettings settings;
        // With this setting the page geometry is the PDF one. Each test that ends a document needs
        // the hook installed below, or EndDoc would try to write into a folder that does not
        // exist.
        settings.outputFile = "/nonexistent/never-written.pdf";  // PDF geometry, hook renders
        p.SetSettings(settings);
        p.SetPaperSize(kPaperLetter);
        p.SetFontName("Courier New");
        p.SetFontSize(8);
        p.SetFontBold(false);
        p.SetFontItalic(false);
        p.SetFontUnderline(false);
        // LastDocument() and FinishedDocuments() then show only this test's documents;
        // KillDocPrintsNothing relies on LastDocument() being null here.
        ClearFinishedDocuments();
        // Counts each document handed over for rendering. Returning true makes EndDoc count as
        // printed. The lambda captures `this`, so TearDown must remove it before the fixture is
        // gone.
        SetRenderHook([this](const Document &, std::string *) {
            ++rendered;
            return true;
        });
    }
    void TearDown() override {
        // The hook refers to this fixture, so it has to be removed before the fixture is
        // destroyed.
        SetRenderHook(nullptr);
        Printer().KillDoc();
    }
    int rendered = 0;
};

// Each case sets its own start position, so no case depends on the one before. Positions are in
// twips, as `w` and `h` are. A semicolon leaves x where the text ends. A comma moves x to the next
// multiple of `zone`: "ABC" from 0 ends at 3w and goes on to 14w, while 15 letters end at 15w,
// past the first zone, and go on to 28w. For "AB\r\nCDE" the first line feeds down by h and x
// restarts at 0, so the run ends at 3w on y 100 + h.
TEST_F(PrinterPageTest, PrintMovesThePositionByItsEnding) {
    PrinterObject &p = Printer();
    const double w = p.TextWidth("X");
    const double h = p.TextHeight("X");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const double zone = p.TextWidth(std::string(14, 'X'));  // fixed pitch: 14 columns

    struct Case {
        const char *what;
        double x0;
        std::string text;
        PrintEnd end;
        double x, y;  // position after, relative to y0 = 100
    } cases[] = {
        {"new line", 300, "ABC", PrintEnd::NewLine, 0, 100 + h},
        {"semicolon stays on the line", 300, "ABC", PrintEnd::Semicolon, 300 + 3 * w, 100},
        {"comma to the next zone", 0, "ABC", PrintEnd::Comma, zone, 100},
        {"comma past a full zone", 0, std::string(15, 'A'), PrintEnd::Comma, 2 * zone, 100},
        {"empty text is a line feed", 300, "", PrintEnd::NewLine, 0, 100 + h},
        {"empty text with semicolon stays", 300, "", PrintEnd::Semicolon, 300, 100},
        {"two lines then semicolon", 300, "AB\r\nCDE", PrintEnd::Semicolon, 3 * w, 100 + h},
        {"three lines", 300, "A\nB\nC", PrintEnd::NewLine, 0, 100 + 3 * h},
    };
    // SCOPED_TRACE puts the case's name on any failure raised inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        p.SetCurrentX(c.x0);
        p.SetCurrentY(100);
        p.Print(c.text, c.end);
        EXPECT_NEAR(p.CurrentX(), c.x, 1e-6);
        EXPECT_NEAR(p.CurrentY(), c.y, 1e-6);
    }
}

// A plain Print after a semicolon starts where the semicolon run ended, which is 1 +
// TextWidth("Page - "), on the same y. That Print then ends its line, so the third run starts at x
// 0 one TextHeight lower. Text() joins runs on one line with no separator and ends each line with
// "\n".
TEST_F(PrinterPageTest, SemicolonRunsFollowEachOtherOnOneLine) {
    PrinterObject &p = Printer();
    p.SetCurrentX(1);
    p.SetCurrentY(1);
    p.Print("Page - ", PrintEnd::Semicolon);
    p.Print("2");
    p.Print("next");
    ASSERT_TRUE(p.EndDoc());
    // at() fails loudly if the document has no page, where [] would read out of range.
    const Page &page = LastDocument()->pages.at(0);
    ASSERT_EQ(page.texts.size(), 3u);
    EXPECT_DOUBLE_EQ(page.texts[1].x, 1 + p.TextWidth("Page - "));
    EXPECT_DOUBLE_EQ(page.texts[1].y, 1);
    EXPECT_DOUBLE_EQ(page.texts[2].x, 0);
    EXPECT_DOUBLE_EQ(page.texts[2].y, 1 + p.TextHeight("X"));
    EXPECT_EQ(page.Text(), "Page - 2\nnext\n");
}

// A NewPage before anything is drawn opens no document and adds no sheet, but it still resets the
// position to 0, 0. Once "one" is printed, each NewPage adds a page, so two in a row leave page 3
// empty. Text() separates pages with "\f", which gives "\f\f" around the empty page. EndDoc puts
// Page() back to 1 and renders the whole document once.
TEST_F(PrinterPageTest, PagesAreNumberedAndAnEmptyFirstSheetIsNeverMade) {
    PrinterObject &p = Printer();
    EXPECT_EQ(p.Page(), 1);
    p.SetCurrentX(300);
    p.SetCurrentY(400);
    p.NewPage();  // nothing drawn yet: no blank sheet in front of the report
    EXPECT_EQ(p.Page(), 1);
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 0);

    p.Print("one");
    p.SetCurrentX(500);
    p.NewPage();
    EXPECT_EQ(p.Page(), 2);
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 0);
    p.Print("two");
    p.NewPage();
    p.NewPage();  // an asked-for empty page is kept
    p.Print("four");
    EXPECT_EQ(p.Page(), 4);
    ASSERT_TRUE(p.EndDoc());
    EXPECT_EQ(p.Page(), 1);

    const Document *doc = LastDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pages.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->pages[i].number, i + 1);
    EXPECT_TRUE(doc->pages[2].Empty());
    EXPECT_EQ(doc->Text(), "one\n\ftwo\n\f\ffour\n");
    EXPECT_EQ(rendered, 1);
}

// KillDoc throws the open document away: it is not rendered, it does not appear in
// FinishedDocuments, and the page, position and Printing() state are reset. The next Print then
// starts a new document of its own.
TEST_F(PrinterPageTest, KillDocPrintsNothingAndTheNextDocumentStartsClean) {
    PrinterObject &p = Printer();
    p.Print("abandoned");
    p.NewPage();
    p.SetCurrentY(700);
    p.KillDoc();
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.Page(), 1);
    EXPECT_EQ(p.CurrentY(), 0);
    EXPECT_EQ(LastDocument(), nullptr);
    EXPECT_EQ(rendered, 0);

    p.Print("fresh");
    ASSERT_TRUE(p.EndDoc());
    ASSERT_EQ(FinishedDocuments().size(), 1u);
    EXPECT_EQ(FinishedDocuments()[0].Text(), "fresh\n");
}

// EndDoc with no document open still reports success, but it renders nothing and records no
// document.
TEST_F(PrinterPageTest, EndDocWithoutOutputPrintsNothing) {
    EXPECT_TRUE(Printer().EndDoc());
    EXPECT_EQ(rendered, 0);
    EXPECT_TRUE(FinishedDocuments().empty());
}

// Sizes are in twips, 20 to a point. At 8 points the em is 160 twips, and a 0.6 em fixed cell is
// 96. At 10 points the em is 200 twips, and the cell is 120. Because "i" and "X" have the same
// width, the measuring font is fixed pitch.
TEST_F(PrinterPageTest, CourierNewIsMeasuredInAnInstalledFixedPitchFont) {
    PrinterObject &p = Printer();
    const Font font = p.CurrentFont();
    EXPECT_EQ(font.name, "Courier New");
    EXPECT_EQ(font.family, "Liberation Mono");  // metric-compatible stand-in
    const double w = p.TextWidth("X");
    EXPECT_NEAR(p.TextWidth("XXXXXXXXXX"), 10 * w, 1e-6);
    EXPECT_NEAR(p.TextWidth("iiiiiiiiii"), 10 * w, 1e-6);
    // Courier's cell is 0.6 em: 8 points are 160 twips, a cell 96 twips.
    EXPECT_NEAR(w, 96, 0.5);
    // Line height between 1 and 1.3 em.
    EXPECT_GT(p.TextHeight("X"), 160);
    EXPECT_LT(p.TextHeight("X"), 208);
    // The height of text over several lines is the line height times the number of lines, and its
    // width is that of the widest line ("abcd").
    EXPECT_NEAR(p.TextHeight("a\nb"), 2 * p.TextHeight("X"), 1e-6);
    EXPECT_NEAR(p.TextWidth("ab\nabcd\nabc"), p.TextWidth("abcd"), 1e-6);

    p.SetFontSize(10);
    EXPECT_NEAR(p.TextWidth("X"), 120, 0.5);
    p.SetFontBold(true);
    EXPECT_NEAR(p.TextWidth("X"), 120, 0.5);  // bold keeps the pitch

    // A proportional family is chosen for this name, so a narrow letter measures less than a wide
    // one.
    p.SetFontName("Arial");
    EXPECT_EQ(p.CurrentFont().family, "Liberation Sans");
    EXPECT_LT(p.TextWidth("i"), p.TextWidth("W"));
}

// The first Print of a blank opens the document. Bold and underline are captured in each run at
// the moment it is printed. Line() leaves the current position at its end point, (ScaleWidth,
// 700). The title keeps size 8 from SetUp because the size is never changed here.
TEST_F(PrinterPageTest, TextRunsKeepTheirPlaceAndFont) {
    PrinterObject &p = Printer();
    p.Print(" ");
    p.SetFontBold(true);
    p.SetFontUnderline(true);
    p.SetCurrentX(250);
    p.SetCurrentY(400);
    p.Print("Title");
    p.SetFontBold(false);
    p.SetFontUnderline(false);
    p.Line(1, 700, p.ScaleWidth(), 700);
    EXPECT_DOUBLE_EQ(p.CurrentX(), p.ScaleWidth());
    EXPECT_DOUBLE_EQ(p.CurrentY(), 700);
    ASSERT_TRUE(p.EndDoc());

    const Page &page = LastDocument()->pages.at(0);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(page.texts[0].text, " ");
    const TextRun &title = page.texts[1];
    EXPECT_EQ(title.text, "Title");
    EXPECT_DOUBLE_EQ(title.x, 250);
    EXPECT_DOUBLE_EQ(title.y, 400);
    EXPECT_TRUE(title.font.bold);
    EXPECT_TRUE(title.font.underline);
    EXPECT_EQ(title.font.size, 8);
    // Find matches part of a run's text, so "itl" finds "Title".
    EXPECT_EQ(page.Find("itl").size(), 1u);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(page.lines[0].x2, LastDocument()->scaleWidth);
    EXPECT_EQ(page.Text(), "Title\n");  // the blank that opened the page is not read
}

// Letter is 8.5 by 11 inches; less a quarter inch on each side, that leaves 8 by 10.5 inches, at
// 1440 twips an inch. Legal is 14 inches tall, which leaves 13.5. An unknown paper code is refused
// and the paper stays as it was. Landscape swaps the width and height.
TEST_F(PrinterPageTest, PrintableAreaFollowsPaperAndOrientation) {
    PrinterObject &p = Printer();
    // Letter less a quarter inch all round.
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 8 * 1440);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 10.5 * 1440);
    EXPECT_TRUE(p.SetPaperSize(kPaperLegal));
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 13.5 * 1440);
    EXPECT_FALSE(p.SetPaperSize(77));
    EXPECT_EQ(p.PaperSize(), kPaperLegal);
    EXPECT_TRUE(p.SetPaperSize(kPaperLetter));
    EXPECT_TRUE(p.SetOrientation(kLandscape));
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 10.5 * 1440);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 8 * 1440);

    // A document keeps the set-up it started with.
    p.Print("x");
    // While a document is open, changes to paper or orientation do not alter its ScaleWidth. They
    // take effect after EndDoc, which is why the printer ends up portrait Legal: 8 by 13.5 inches.
    p.SetOrientation(kPortrait);
    p.SetPaperSize(kPaperLegal);
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 10.5 * 1440);
    ASSERT_TRUE(p.EndDoc());
    EXPECT_DOUBLE_EQ(LastDocument()->scaleWidth, 10.5 * 1440);
    EXPECT_EQ(LastDocument()->settings.orientation, kLandscape);
    EXPECT_EQ(LastDocument()->paperSize, kPaperLetter);
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 8 * 1440);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 13.5 * 1440);
}

// EndDoc resets the position to 0 but keeps the font name and size for the next document. Font
// sizes of zero or below are refused, and the size in force is kept.
TEST_F(PrinterPageTest, FontStaysFromOneDocumentToTheNext) {
    PrinterObject &p = Printer();
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    p.Print("a");
    p.SetCurrentX(900);
    ASSERT_TRUE(p.EndDoc());
    EXPECT_EQ(p.FontName(), "Courier New");
    EXPECT_EQ(p.FontSize(), 10);
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_FALSE(p.SetFontSize(0));
    EXPECT_FALSE(p.SetFontSize(-3));
    EXPECT_EQ(p.FontSize(), 10);
}

// When the hook fails, EndDoc returns false and passes on the hook's message through LastError.
// The document is still kept, with printed false, the same error and all of its text, and no
// document stays open.
TEST_F(PrinterPageTest, AFailingPrinterIsReportedAndThePagesKept) {
    SetRenderHook([](const Document &, std::string *error) {
        *error = "The printer is out of paper.";
        return false;
    });
    PrinterObject &p = Printer();
    p.Print("lost?");
    EXPECT_FALSE(p.EndDoc());
    EXPECT_EQ(p.LastError(), "The printer is out of paper.");
    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_FALSE(LastDocument()->printed);
    EXPECT_EQ(LastDocument()->error, "The printer is out of paper.");
    EXPECT_EQ(LastDocument()->Text(), "lost?\n");
    EXPECT_FALSE(p.Printing());
}

// With no hook and a printer name that does not exist, the job is expected to fail with an error
// message rather than succeed. The document still records the settings it was started with.
TEST_F(PrinterPageTest, APrinterJobNeverLeavesAHeadlessRun) {
    SetRenderHook(nullptr);
    PrinterObject &p = Printer();
    PrintSettings settings;
    settings.printerName = "zor-test-no-such-printer";
    p.SetSettings(settings);
    EXPECT_GT(p.ScaleWidth(), 0);  // still a page to lay out on
    p.Print("x");
    EXPECT_FALSE(p.EndDoc());
    EXPECT_FALSE(p.LastError().empty());
    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_FALSE(LastDocument()->printed);
    EXPECT_EQ(LastDocument()->settings.printerName, "zor-test-no-such-printer");
}

// A null image, or a file that cannot be loaded, is refused without opening a document. An
// accepted picture is recorded with its place and size in twips and its size in pixels. Once a
// later document is finished, the earlier one keeps the picture's geometry and pixel width but no
// longer holds its image, while the newest document keeps its pixels.
TEST_F(PrinterPageTest, PicturesAreRecordedAndBadOnesRefused) {
    PrinterObject &p = Printer();
    EXPECT_FALSE(p.PaintPicture(QImage(), 1, 1, 100, 100));
    EXPECT_FALSE(p.PaintPicture("/nonexistent/trend.png", 1, 1, 100, 100));
    EXPECT_FALSE(p.Printing());  // a refused picture opens no document
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(p.PaintPicture(image, 1, 500, 4000, 2000));
    ASSERT_TRUE(p.EndDoc());
    const Page &page = LastDocument()->pages.at(0);
    ASSERT_EQ(page.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(page.pictures[0].y, 500);
    EXPECT_DOUBLE_EQ(page.pictures[0].width, 4000);
    EXPECT_EQ(page.pictures[0].image.size(), QSize(20, 10));

    // A later document: the earlier one keeps where its picture was, not its pixels.
    EXPECT_TRUE(p.PaintPicture(image, 1, 1, 100, 100));
    ASSERT_TRUE(p.EndDoc());
    ASSERT_EQ(FinishedDocuments().size(), 2u);
    const PictureItem &older = FinishedDocuments()[0].pages[0].pictures.at(0);
    EXPECT_TRUE(older.image.isNull());
    EXPECT_EQ(older.pixelWidth, 20);
    EXPECT_DOUBLE_EQ(older.width, 4000);
    EXPECT_FALSE(FinishedDocuments()[1].pages[0].pictures.at(0).image.isNull());
    EXPECT_FALSE(LastDocument()->pages[0].pictures.at(0).image.isNull());
}

}  // namespace
