// The chart's print buttons: the print dialog and its flags, Cancel, the
// no-problems test, F1 on the face sheet's button and the Specials print by the view shown, with
// the referral-letter sequence.
#include "chart_env.h"
#include "chart_referral_env.h"

#include "platform/forms/event.h"
#include "platform/printer/printer.h"

#include <QApplication>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_print_commands_test_cases {

using namespace zorvane;
using chart_env::ChartTest;
using zor::robot::Robot;
namespace printer = zor::printer;

constexpr long kHidden = zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile;

class PrintCommandsTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        env->SetUserKeys({"ZORTLR", "ZORTPV"}, true);
        ConnectChartPrinting();
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        // Every dialog answers Cancel and keeps the flags it was shown with.
        printer::SetPrintDialogHook([this](printer::DialogRequest &r) {
            flags.push_back(r.flags);
            return false;
        });
    }
    void TearDown() override {
        printer::SetPrintDialogHook(nullptr);
        printer::SetRenderHook(nullptr);
        printer::Printer().KillDoc();
        ChartTest::TearDown();
    }

    // Clicks a print button on its tab (and page of tabPolvan).
    static void ClickPrint(frmChart &c, zor::CommandButton &button, int tab) {
        Robot::Get().ClickTab(c.tabChart, tab);
        if (&button == &c.cmdEdProPrint) Robot::Get().ClickTab(c.tabPolvan, 1);
        button.SetEnabled(true);
        Robot::Get().Click(button);
    }

    std::vector<long> flags;
};

TEST_F(PrintCommandsTest, CancelPrintsNothingAndTheUnmarkedCommandsKeepTheFlags) {
    InChart([&](frmChart &c) {
        // A problem highlighted for "Print Problem".
        gaProblemRecords = {"", "PROB^1^I10^ACTIVE^^NARRATIVE^1^3200115^3260301^P^1"};
        c.lvProblems.ListItems().Add(-1, "", "1").SetTag("1");
        Robot::Get().ClickTab(c.tabChart, frmChart::TabProb);
        Robot::Get().ChooseRow(c.lvProblems, 1);
        // Before any marked command: the four unmarked ones show the
        // dialog as it was designed, print-to-file offered.
        ClickPrint(c, c.cmdPrint, frmChart::TabProb);
        ClickPrint(c, c.cmdPrintList, frmChart::TabProb);
        ClickPrint(c, c.cmdPrintLabs, frmChart::TabLabs);
        EXPECT_EQ(flags, (std::vector<long>{0, 0, 0}));
        EXPECT_TRUE(c.cdlprinter.CancelError());
        EXPECT_EQ(c.cdlprinter.ErrorNumber(), zor::cdlCancel);

        // The eight marked ones hide it, and it stays hidden after them.
        struct Marked {
            zor::CommandButton *button;
            int tab;
        } marked[] = {
            {&c.cmdPrintFaceSheet, frmChart::TabFace}, {&c.cmdMedPrint, frmChart::TabMeds},
            {&c.cmdPOVPrint, frmChart::TabPOVs},       {&c.cmdPrintHealthSum, frmChart::TabHlthSum},
            {&c.cmdPrintRadiology, frmChart::TabXRay}, {&c.cmdPrintWomensHlth, frmChart::TabWomens},
            {&c.cmdPrintSDAppt, frmChart::TabAppts},   {&c.cmdEdProPrint, frmChart::TabEduc},
        };
        for (const Marked &m : marked) {
            SCOPED_TRACE(m.button->Name());
            flags.clear();
            c.cdlprinter.SetFlags(0);
            ClickPrint(c, *m.button, m.tab);
            EXPECT_EQ(flags, std::vector<long>{kHidden});
        }
        flags.clear();
        ClickPrint(c, c.cmdPrint, frmChart::TabProb);
        ClickPrint(c, c.cmdPrintList, frmChart::TabProb);
        ClickPrint(c, c.cmdPrintLabs, frmChart::TabLabs);
        EXPECT_EQ(flags, (std::vector<long>{kHidden, kHidden, kHidden}));
    });
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
    EXPECT_TRUE(printer::FinishedDocuments().empty());
    EXPECT_FALSE(printer::Printer().Printing());
}

TEST_F(PrintCommandsTest, TheProblemListPrintsOnlyProblems) {
    struct Case {
        std::vector<std::string> rows;
        bool dialog;
    } cases[] = {
        {{"No Problems"}, false},
        {{}, false}, // the problem request failed
        {{"1", "No Problems"}, true},
        {{"No Problems."}, true},
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.rows.empty() ? "(empty)" : k.rows[0]);
            c.lvProblems.ListItems().Clear();
            for (const std::string &r : k.rows)
                c.lvProblems.ListItems().Add(-1, "", r);
            flags.clear();
            if (!k.dialog)
                Robot::Get().ExpectMsgBox("There Are No Problems To Print On This Patient!");
            ClickPrint(c, c.cmdPrintList, frmChart::TabProb);
            EXPECT_EQ(flags.size(), k.dialog ? 1u : 0u);
        }
    });
}

TEST_F(PrintCommandsTest, F1OnTheFaceSheetsPrintShowsItsHelpAndPrintsNothing) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabFace);
        c.cmdPrintFaceSheet.SetEnabled(true);
        EXPECT_EQ(c.cmdPrintFaceSheet.ToolTipText(),
                  "Prints Patient Demographics (FaceSheet) Display to your Local Printer");
        EXPECT_EQ(c.cmdPrintSDAppt.ToolTipText(),
                  "Prints Appointnents Display for Date Range to your Local Printer");
        EXPECT_EQ(c.cmdEdProPrint.ToolTipText(),
                  "Prints the Educaton Protocols for this Patient to your local printer");
        Robot::Get().Focus(c.cmdPrintFaceSheet);
        Robot::Get().PressKey(c.cmdPrintFaceSheet, zor::vbKeyF1);
        bool shown = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown |= w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat";
        EXPECT_TRUE(shown);
        // Other keys do nothing of the kind.
        Robot::Get().PressKey(c.cmdPrintFaceSheet, zor::vbKeyF1 + 1);
    });
    EXPECT_TRUE(flags.empty());
    EXPECT_TRUE(Robot::Get().HelpShown().empty());
    EXPECT_TRUE(printer::FinishedDocuments().empty());
}

// ---- the Specials print -----------------------------------------------------

class SpecialsPrintTest : public referral_env::ReferralTest {
protected:
    void SetUp() override {
        ReferralTest::SetUp();
        ConnectLetters();
    }
    // The print commands, and the letter windows standing in for their own.
    void ConnectLetters() {
        ConnectChartPrinting();
        ChartOpeners().SivraLetter = [this] {
            letterDialogs.push_back(gsReferralIEN + " " + gsLetterReferralIEN + " " + gsRefNumber);
            if (chooseType) {
                gnRefLetterType = static_cast<int16_t>(chooseType);
                gbDialogOK = kTrue;
            }
        };
        ChartReferralLetters().PrintReferralLetter = [this] {
            letters.push_back(gsLetterReferralIEN + " type " + std::to_string(gnRefLetterType));
        };
    }
    void TearDown() override {
        ChartReferralLetters() = {};
        ReferralTest::TearDown();
    }

    int chooseType = 0; // 0: Cancel in the letter-type dialog
    std::vector<std::string> letterDialogs, letters;
};

TEST_F(SpecialsPrintTest, TheReferralLetterOfTheSelectedRow) {
    InChart([&](frmChart &c) {
        Robot::Get().Click(c.cmdReferredCare);
        ASSERT_EQ(c.Specials().CurrentView(), frmChart::SpecialsTab::View::Referral);
        PressRow(c.lvSpecials, 1);
        const std::string first = c.lvSpecials.ListItems()(1).SubItem(4);

        // Cancel in the print dialog: nothing at all.
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(c.cmdPrintSpec);
        EXPECT_TRUE(letterDialogs.empty());

        // Cancel in the letter-type dialog: nothing printed.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintSpec);
        ASSERT_EQ(letterDialogs.size(), 1u);
        EXPECT_EQ(letterDialogs[0].substr(0, first.size() * 2 + 1), first + " " + first);
        EXPECT_TRUE(letters.empty());

        // A type: that letter for the selected row, whatever row the mouse
        // pressed last.
        PressRow(c.lvSpecials, 2);
        const std::string second = c.lvSpecials.ListItems()(2).SubItem(4);
        c.nHitRow = 1;
        chooseType = 1;
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintSpec);
        EXPECT_EQ(letters, std::vector<std::string>{second + " type 1"});

        // A referral that cannot be fetched stops before the letter-type dialog.
        env->Server().registerProcedure(
            "ZOR GETREFERRALDATA",
            [](varnix::Session &, const varnix::Request &) { return std::string(); });
        letterDialogs.clear();
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().ExpectMsgBox("No Data Returned! (Referral Data)");
        Robot::Get().Click(c.cmdPrintSpec);
        EXPECT_TRUE(letterDialogs.empty());
        EXPECT_EQ(letters.size(), 1u);

        // The server gone at the referral's read: not printed, for want of it.
        env->Server().setAwayAtDrop(true);
        env->Server().dropRequestNamed("ZOR GETREFERRALDATA");
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().ExpectMsgBox("Couldn't connect to 127.0.0.1");
        Robot::Get().ExpectMsgBox("The server could not be reached. Not read:\r\n  the referral\r\n\r\n"
                                  "Not printed:\r\n  the referral letter\r\n\r\n"
                                  "Print again once the server is back.");
        Robot::Get().Click(c.cmdPrintSpec);
        env->Server().setAwayAtDrop(false);
        EXPECT_FALSE(env->Server().dropPending());
        EXPECT_TRUE(letterDialogs.empty());
        EXPECT_EQ(letters.size(), 1u);
        ASSERT_TRUE(env->Server().comeBack());
    });
}

TEST_F(SpecialsPrintTest, ADiabetesKeyMissingDoesNotMakeTheDiabetesViewTheOneShown) {
    // The clerk lacks the diabetes key: its view button is disabled, yet
    // the referral view's Print still prints the letter.
    StartReferrals(referral_env::kClerk);
    ConnectLetters();
    chooseType = 2;
    InChart([&](frmChart &c) {
        EXPECT_FALSE(c.cmdDiabCare.Enabled());
        Robot::Get().Click(c.cmdReferredCare);
        PressRow(c.lvSpecials, 1);
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(c.cmdPrintSpec);
        EXPECT_EQ(letters.size(), 1u);
    });
}

} // namespace chart_print_commands_test_cases
