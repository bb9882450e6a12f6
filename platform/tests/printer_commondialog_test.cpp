// The common dialog: the print dialog in front of a report (answered by the
// hook a test robot installs) and the help guide.
#include "platform/controls/commondialog.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/printer/printer.h"
#include "platform/testing/robot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using namespace zor;
using namespace zor::printer;
using zor::robot::Robot;

namespace {

// A window with the two common dialogs the program's windows carry.
class frmReport : public Form {
public:
    frmReport() : Form("frmReport") {}
    // The dialogs appear among the form's controls in declaration order, which
    // IsAControlOfItsWindow checks; the second member's control name is CommonDialog.
    CommonDialog cdlprinter{*this, "cdlprinter"};
    CommonDialog CommonDialog1{*this, "CommonDialog"};
};

class CommonDialogTest : public ::testing::Test {
protected:
    // Each test starts with no open document, default print settings and an empty list of finished
    // documents, so every document it checks is its own.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Printer().KillDoc();
        Printer().SetSettings(PrintSettings{});
        ClearFinishedDocuments();
    }
    void TearDown() override {
        // Clearing the hooks lets later tests fall back to the robot's answers.
        SetPrintDialogHook(nullptr);
        SetRenderHook(nullptr);
        Printer().KillDoc();
    }
    // The dialog answers OK with a PDF file in the test folder, or Cancel.
    void AnswerDialog(bool ok, int copies = 1, int orientation = kPortrait) {
        // The hook captures by copy and records the request before answering, so seen is filled on
        // Cancel too; OK replaces the settings with defaults plus the test's PDF path, copies and
        // orientation.
        SetPrintDialogHook([=, this](zor::printer::DialogRequest &request) {
            seen = request;
            if (!ok) return false;
            request.settings = PrintSettings{};
            request.settings.outputFile = dir.filePath("out.pdf").toStdString();
            request.settings.copies = copies;
            request.settings.orientation = orientation;
            return true;
        });
    }
    // A report as the program prints it: dialog first, Cancel prints nothing.
    bool PrintCommand(CommonDialog &cdl) {
        // With CancelError on, Cancel sets ErrorNumber to cdlCancel and ShowPrinter returns false,
        // so nothing reaches the printer.
        cdl.SetCancelError(true);
        cdl.SetFlags(cdlPDNoSelection | cdlPDHidePrintToFile);
        if (!cdl.ShowPrinter()) return false;
        Printer().Print("Report body");
        // The result is EndDoc's, so a print that fails after OK also returns false.
        return Printer().EndDoc();
    }
    // Members are destroyed in reverse order, so the form goes first, then seen, then the
    // temporary folder.
    QTemporaryDir dir;
    std::optional<zor::printer::DialogRequest> seen;
    frmReport form;
};

TEST_F(CommonDialogTest, CancelPrintsNothing) {
    AnswerDialog(false);
    CommonDialog &cdlprinter = form.cdlprinter;
    EXPECT_FALSE(PrintCommand(cdlprinter));
    EXPECT_EQ(cdlprinter.ErrorNumber(), cdlCancel);
    // Cancel leaves no finished document, no open document, no file, and the printer's settings
    // unchanged.
    EXPECT_TRUE(FinishedDocuments().empty());
    EXPECT_FALSE(Printer().Printing());
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_EQ(Printer().Settings(), PrintSettings{});  // the printer is left as it was

    // Without CancelError, Cancel is still not an OK.
    cdlprinter.SetCancelError(false);
    // With CancelError off, Cancel still returns false but leaves ErrorNumber at 0.
    EXPECT_FALSE(cdlprinter.ShowPrinter());
    EXPECT_EQ(cdlprinter.ErrorNumber(), 0);
}

TEST_F(CommonDialogTest, OkPrintsOnTheChosenDestinationWithItsCopiesAndOrientation) {
    AnswerDialog(true, 2, kLandscape);
    CommonDialog &cdlPrinter = form.cdlprinter;
    cdlPrinter.SetDialogTitle("Print Graph");
    ASSERT_TRUE(PrintCommand(cdlPrinter)) << Printer().LastError();
    EXPECT_EQ(cdlPrinter.ErrorNumber(), 0);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "Print Graph");
    // The two flags that PrintCommand sets read 0x100004 together.
    EXPECT_EQ(seen->flags, 0x100004);
    EXPECT_EQ(cdlPrinter.Copies(), 2);
    EXPECT_EQ(cdlPrinter.Orientation(), kLandscape);
    // The dialog's copies and orientation are applied to the printer as well as to the control.
    EXPECT_EQ(Printer().Copies(), 2);
    EXPECT_EQ(Printer().Orientation(), kLandscape);

    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_TRUE(LastDocument()->printed);
    EXPECT_EQ(LastDocument()->settings.outputFile, dir.filePath("out.pdf").toStdString());
    EXPECT_EQ(LastDocument()->Text(), "Report body\n");
    QProcess pdftotext;
    // pdftotext writes the PDF's text to standard output; it must be on the path, and the test
    // waits up to 30 s for it.
    pdftotext.start("pdftotext", {dir.filePath("out.pdf"), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_NE(pdftotext.readAllStandardOutput().indexOf("Report body"), -1);
}

TEST_F(CommonDialogTest, FlagsStayAsLastSetAndTheDialogSeesThem) {
    AnswerDialog(false);
    CommonDialog &cdl = form.cdlprinter;
    // Flags start at 0, so the dialog first receives 0.
    EXPECT_EQ(cdl.Flags(), 0);
    cdl.ShowPrinter();
    EXPECT_EQ(seen->flags, 0);  // print-to-file box shown
    cdl.SetFlags(cdlPDNoSelection | cdlPDHidePrintToFile);
    cdl.ShowPrinter();
    // ShowPrinter does not reset the flags, so this third call still passes 0x100004.
    cdl.ShowPrinter();  // a later command that sets no flags gets the last ones
    EXPECT_EQ(seen->flags, 0x100004);
    EXPECT_EQ(cdl.Flags(), 0x100004);
}

TEST_F(CommonDialogTest, TheDialogStartsFromThePrinterInUse) {
    PrintSettings current;
    current.outputFile = "/tmp/earlier.pdf";
    current.copies = 3;
    Printer().SetSettings(current);
    AnswerDialog(false);
    form.cdlprinter.ShowPrinter();
    // The request starts from the printer's current settings, with the output file and three
    // copies set above.
    EXPECT_EQ(seen->settings, current);
}

TEST_F(CommonDialogTest, AnAcceptedDialogDropsAReportLeftUnfinished) {
    // A report that failed half-way never reached EndDoc.
    Printer().Print("half of an earlier report");
    AnswerDialog(true);
    ASSERT_TRUE(PrintCommand(form.cdlprinter));
    // Accepting the dialog dropped the half-finished text, so the one finished document holds only
    // the new report.
    ASSERT_EQ(FinishedDocuments().size(), 1u);
    EXPECT_EQ(FinishedDocuments()[0].Text(), "Report body\n");
}

TEST_F(CommonDialogTest, TheRobotAnswersWhenNoPrinterHookIsSet) {
    Robot &robot = Robot::Get();
    // No hook is set after SetUp, so the dialog gets the robot's answer.
    robot.AnswerPrintDialog(false);
    form.cdlprinter.SetCancelError(true);
    EXPECT_FALSE(form.cdlprinter.ShowPrinter());
    EXPECT_EQ(form.cdlprinter.ErrorNumber(), cdlCancel);

    robot.AnswerPrintDialog(true, 2);
    ASSERT_TRUE(form.cdlprinter.ShowPrinter());
    EXPECT_EQ(form.cdlprinter.Copies(), 2);
    // Both dialogs are counted, the Cancel and the OK.
    EXPECT_EQ(robot.PrintDialogsShown(), 2);
    // A headless run never reaches a real printer; the pages are kept.
    Printer().Print("To the default printer");
    // EndDoc reports failure with a reason, while LastDocument still holds the text and the two
    // copies.
    EXPECT_FALSE(Printer().EndDoc());
    EXPECT_FALSE(Printer().LastError().empty());
    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_EQ(LastDocument()->Text(), "To the default printer\n");
    EXPECT_EQ(LastDocument()->settings.copies, 2);
}

TEST_F(CommonDialogTest, IsAControlOfItsWindow) {
    std::vector<std::string> names;
    // Each entry joins the control's name and type name, in the order the form holds them.
    for (Control *c : form.Controls()) names.push_back(c->Name() + ":" + c->TypeName());
    EXPECT_EQ(names, (std::vector<std::string>{"cdlprinter:CommonDialog", "CommonDialog:CommonDialog"}));
}

TEST_F(CommonDialogTest, HelpFileNamesItsHtmlGuide) {
    // Backslashes become slashes, and a .hlp ending in either case becomes .html with the base
    // name's case kept; other names come back unchanged.
    struct Case {
        const char *helpFile, *guide;
    } cases[] = {
        {"/opt/zorvane\\Help\\zor_015h.hlp", "/opt/zorvane/Help/zor_015h.html"},
        {"/opt/zorvane/Help/ZOR_015H.HLP", "/opt/zorvane/Help/ZOR_015H.html"},
        {"/opt/zorvane/Help/guide.html", "/opt/zorvane/Help/guide.html"},
        {"/opt/zorvane/Help/readme", "/opt/zorvane/Help/readme"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommonDialog::HelpGuidePath(c.helpFile), c.guide) << c.helpFile;
}

TEST_F(CommonDialogTest, ShowHelpIsCapturedByTheRobot) {
    CommonDialog &cdl = form.CommonDialog1;
    cdl.SetHelpFile("/opt/zorvane\\Help\\zor_015h.hlp");
    cdl.SetHelpCommand(cdlHelpContents);
    EXPECT_TRUE(cdl.ShowHelp());
    ASSERT_EQ(Robot::Get().HelpShown().size(), 1u);
    EXPECT_EQ(Robot::Get().HelpShown()[0].HelpFile, "/opt/zorvane\\Help\\zor_015h.hlp");
    // The help file is recorded as given, backslashes included, and cdlHelpContents is recorded as
    // 3.
    EXPECT_EQ(Robot::Get().HelpShown()[0].Command, 3);
}

TEST_F(CommonDialogTest, ShowHelpOpensTheGuideWithTheDesktopOrSaysWhyNot) {
    // Without a help viewer standing in, the guide goes to the desktop (the
    // robot's document hook here).
    auto saved = Hooks().help;
    // With the help hook cleared, ShowHelp opens the guide through the document hook instead.
    Hooks().help = nullptr;
    // Puts the saved hook back in its destructor, so an ASSERT that returns early still restores
    // it.
    struct Restore {
        std::function<void(const HelpRequest &)> help;
        ~Restore() { Hooks().help = help; }
    } restore{saved};

    CommonDialog &cdl = form.CommonDialog1;
    EXPECT_FALSE(cdl.ShowHelp());  // no help file named
    EXPECT_FALSE(cdl.LastError().empty());

    // The backslash in this name maps to the Help folder inside the temporary folder, where the
    // guide is then looked for as Help/zor_015h.html.
    const std::string hlp = dir.filePath("Help\\zor_015h.hlp").toStdString();
    cdl.SetHelpFile(hlp);
    cdl.SetHelpCommand(cdlHelpContents);
    EXPECT_FALSE(cdl.ShowHelp());  // the guide is not there
    EXPECT_NE(cdl.LastError().find("zor_015h.html"), std::string::npos) << cdl.LastError();
    // A failed ShowHelp opens no document.
    EXPECT_TRUE(Robot::Get().DocumentsOpened().empty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("Help"));
    QFile guide(dir.filePath("Help/zor_015h.html"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("<html><body>Guide</body></html>");
    guide.close();
    // With the guide in place the same call succeeds, and the robot records the guide's path
    // rather than the .hlp name.
    EXPECT_TRUE(cdl.ShowHelp()) << cdl.LastError();
    ASSERT_EQ(Robot::Get().DocumentsOpened().size(), 1u);
    EXPECT_EQ(Robot::Get().DocumentsOpened()[0], dir.filePath("Help/zor_015h.html").toStdString());
}

// A window whose Print button asks the print dialog, then prints a two-page
// report, as the program's report windows do.
class frmPrintTwo : public Form {
public:
    frmPrintTwo() : Form("frmPrintTwo") {
        Move(0, 0, 4800, 3000);
        cmdPrint.Move(120, 120, 1215, 375);
        // Returns before printing when the dialog is cancelled, so printed stays false.
        cmdPrint.Click = [this] {
            cdlprinter.SetCancelError(true);
            cdlprinter.SetFlags(cdlPDNoSelection | cdlPDHidePrintToFile);
            if (!cdlprinter.ShowPrinter()) return;
            PrinterObject &p = Printer();
            p.SetFontName("Courier New");
            p.SetFontSize(10);
            p.Print("FIRST PAGE HEADING");
            p.Print("Line on the first page");
            // NewPage starts the second page, and the heading there is the only bold text.
            p.NewPage();
            p.SetFontBold(true);
            p.Print("SECOND PAGE HEADING");
            p.SetFontBold(false);
            p.Print("Line on the second page");
            // printed keeps EndDoc's result for the test to check.
            printed = p.EndDoc();
        };
    }
    CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    CommonDialog cdlprinter{*this, "cdlprinter"};
    bool printed = false;
};

TEST_F(CommonDialogTest, TheRobotPrintsATwoPageReportToAPdfFile) {
    Robot &robot = Robot::Get();
    frmPrintTwo f;
    f.Show();
    const std::string pdf = dir.filePath("two pages.pdf").toStdString();

    // Cancel first: nothing is printed, no file is written.
    robot.AnswerPrintDialog(false);
    // Click runs the button's handler, whose print dialog the robot answers.
    robot.Click(f, "cmdPrint");
    EXPECT_FALSE(f.printed);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));

    // This answer sends the output of the next accepted dialog to the given PDF path.
    robot.AnswerPrintDialogToPdf(pdf);
    robot.Click(f, "cmdPrint");
    ASSERT_TRUE(f.printed) << Printer().LastError();

    // The page model.
    const Document *doc = LastDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->settings.outputFile, pdf);
    ASSERT_EQ(doc->pages.size(), 2u);
    EXPECT_EQ(doc->pages[0].Text(), "FIRST PAGE HEADING\nLine on the first page\n");
    EXPECT_EQ(doc->pages[1].Text(), "SECOND PAGE HEADING\nLine on the second page\n");
    auto heading = doc->pages[1].Find("SECOND PAGE HEADING");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_TRUE(heading[0]->font.bold);
    // The heading sits at the top-left of page 2, so NewPage resets the print position to 0, 0.
    EXPECT_EQ(heading[0]->x, 0);
    EXPECT_EQ(heading[0]->y, 0);

    // The PDF, read back page by page.
    QProcess pdftotext;
    // With -layout, page breaks come out as form feeds; SkipEmptyParts drops the empty piece after
    // the last one.
    pdftotext.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QStringList pages =
        QString::fromLatin1(pdftotext.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("FIRST PAGE HEADING"));
    EXPECT_TRUE(pages[0].contains("Line on the first page"));
    // Page 1 must carry none of page 2's text.
    EXPECT_FALSE(pages[0].contains("SECOND"));
    EXPECT_TRUE(pages[1].contains("SECOND PAGE HEADING"));
    EXPECT_TRUE(pages[1].contains("Line on the second page"));
    // Both clicks opened the print dialog, so the count is 2.
    EXPECT_EQ(robot.PrintDialogsShown(), 2);
    // Unload closes the shown window before the test ends.
    f.Unload();
}

}  // namespace
