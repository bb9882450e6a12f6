// The common dialog: the print dialog in front of a report (answered by the
// hook a test robot installs) and the help guide.
#include "platform/controls/commondialog.h"
#include "platform/printer/printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using namespace zor::controls;
using namespace zor::printer;

namespace {

class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Printer().KillDoc();
        Printer().SetSettings(PrintSettings{});
        ClearFinishedDocuments();
    }
    void TearDown() override {
        SetPrintDialogHook(nullptr);
        SetHelpHook(nullptr);
        SetOpenWithDesktopHook(nullptr);
        SetRenderHook(nullptr);
        Printer().KillDoc();
    }
    // The dialog answers OK with a PDF file in the test folder, or Cancel.
    void AnswerDialog(bool ok, int copies = 1, int orientation = kPortrait) {
        SetPrintDialogHook([=, this](PrintDialogRequest &request) {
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
        cdl.SetCancelError(true);
        cdl.SetFlags(kPdNoSelection | kPdHidePrintToFile);
        if (!cdl.ShowPrinter()) return false;
        Printer().Print("Report body");
        return Printer().EndDoc();
    }
    QTemporaryDir dir;
    std::optional<PrintDialogRequest> seen;
};

TEST_F(CommonDialogTest, CancelPrintsNothing) {
    AnswerDialog(false);
    CommonDialog cdlprinter("cdlprinter");
    EXPECT_FALSE(PrintCommand(cdlprinter));
    EXPECT_EQ(cdlprinter.ErrorNumber(), kCdlCancel);
    EXPECT_TRUE(FinishedDocuments().empty());
    EXPECT_FALSE(Printer().Printing());
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_EQ(Printer().Settings(), PrintSettings{});  // the printer is left as it was

    // Without CancelError, Cancel is still not an OK.
    cdlprinter.SetCancelError(false);
    EXPECT_FALSE(cdlprinter.ShowPrinter());
    EXPECT_EQ(cdlprinter.ErrorNumber(), 0);
}

TEST_F(CommonDialogTest, OkPrintsOnTheChosenDestinationWithItsCopiesAndOrientation) {
    AnswerDialog(true, 2, kLandscape);
    CommonDialog cdlPrinter("cdlPrinter");
    cdlPrinter.SetDialogTitle("Print Graph");
    ASSERT_TRUE(PrintCommand(cdlPrinter)) << Printer().LastError();
    EXPECT_EQ(cdlPrinter.ErrorNumber(), 0);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "Print Graph");
    EXPECT_EQ(seen->flags, 0x100004);
    EXPECT_EQ(cdlPrinter.Copies(), 2);
    EXPECT_EQ(cdlPrinter.Orientation(), kLandscape);
    EXPECT_EQ(Printer().Copies(), 2);
    EXPECT_EQ(Printer().Orientation(), kLandscape);

    ASSERT_NE(LastDocument(), nullptr);
    EXPECT_TRUE(LastDocument()->printed);
    EXPECT_EQ(LastDocument()->settings.outputFile, dir.filePath("out.pdf").toStdString());
    EXPECT_EQ(LastDocument()->Text(), "Report body\n");
    QProcess pdftotext;
    pdftotext.start("pdftotext", {dir.filePath("out.pdf"), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_NE(pdftotext.readAllStandardOutput().indexOf("Report body"), -1);
}

TEST_F(CommonDialogTest, FlagsStayAsLastSetAndTheDialogSeesThem) {
    AnswerDialog(false);
    CommonDialog cdl;
    EXPECT_EQ(cdl.Flags(), 0);
    cdl.ShowPrinter();
    EXPECT_EQ(seen->flags, 0);  // print-to-file box shown
    cdl.SetFlags(kPdNoSelection | kPdHidePrintToFile);
    cdl.ShowPrinter();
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
    CommonDialog cdl;
    cdl.ShowPrinter();
    EXPECT_EQ(seen->settings, current);
}

TEST_F(CommonDialogTest, AnAcceptedDialogDropsAReportLeftUnfinished) {
    // A report that failed half-way never reached EndDoc.
    Printer().Print("half of an earlier report");
    AnswerDialog(true);
    CommonDialog cdl;
    ASSERT_TRUE(PrintCommand(cdl));
    ASSERT_EQ(FinishedDocuments().size(), 1u);
    EXPECT_EQ(FinishedDocuments()[0].Text(), "Report body\n");
}

TEST_F(CommonDialogTest, HeadlessWithoutAHookTheDialogIsCancelled) {
    CommonDialog cdl;
    cdl.SetCancelError(true);
    EXPECT_FALSE(cdl.ShowPrinter());
    EXPECT_EQ(cdl.ErrorNumber(), kCdlCancel);
}

TEST_F(CommonDialogTest, HelpFileNamesItsHtmlGuide) {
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

TEST_F(CommonDialogTest, ShowHelpGoesToTheHelpHook) {
    std::optional<HelpRequest> asked;
    SetHelpHook([&](const HelpRequest &request) {
        asked = request;
        return true;
    });
    CommonDialog cdl;
    cdl.SetHelpFile("/opt/zorvane\\Help\\zor_015h.hlp");
    cdl.SetHelpCommand(kHelpContents);
    EXPECT_TRUE(cdl.ShowHelp());
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->guide, "/opt/zorvane/Help/zor_015h.html");
    EXPECT_EQ(asked->command, 3);
}

TEST_F(CommonDialogTest, ShowHelpOpensTheGuideWithTheDesktopOrSaysWhyNot) {
    std::vector<std::string> opened;
    SetOpenWithDesktopHook([&](const std::string &path) {
        opened.push_back(path);
        return true;
    });
    CommonDialog cdl;
    EXPECT_FALSE(cdl.ShowHelp());  // no help file named
    EXPECT_FALSE(cdl.LastError().empty());

    const std::string hlp = dir.filePath("Help\\zor_015h.hlp").toStdString();
    cdl.SetHelpFile(hlp);
    cdl.SetHelpCommand(kHelpContents);
    EXPECT_FALSE(cdl.ShowHelp());  // the guide is not there
    EXPECT_NE(cdl.LastError().find("zor_015h.html"), std::string::npos) << cdl.LastError();
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("Help"));
    QFile guide(dir.filePath("Help/zor_015h.html"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("<html><body>Guide</body></html>");
    guide.close();
    EXPECT_TRUE(cdl.ShowHelp()) << cdl.LastError();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dir.filePath("Help/zor_015h.html").toStdString());

    SetOpenWithDesktopHook([](const std::string &) { return false; });
    EXPECT_FALSE(cdl.ShowHelp());
    EXPECT_FALSE(cdl.LastError().empty());
}

TEST_F(CommonDialogTest, OpenWithDesktopIsNeverAttemptedHeadless) {
    EXPECT_FALSE(OpenWithDesktop(dir.filePath("any.xlsx").toStdString()));
}

}  // namespace
