// The robot's scripts: message boxes answered and recorded, unexpected ones
// failing the test with their text, input boxes, print dialogs, help and
// documents captured, and scripts that never ran reported.
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"

#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

// Every test in the fixture uses the object that Robot::Get returns. TearDown calls CheckAllUsed,
// so a script that a test queued but never used is reported against that test.
class RobotScripts : public ::testing::Test {
  protected:
    void TearDown() override { r.CheckAllUsed(); }
    Robot &r = Robot::Get();
};

// Scripts are used in the order they were queued. The hook splits the style vbYesNo + vbQuestion +
// vbDefaultButton2 into Buttons vbYesNo, Icon vbQuestion and DefaultAnswer vbNo, because the
// second button of a Yes/No box is No.
TEST_F(RobotScripts, MessageBoxesAreAnsweredInOrderAndRecorded) {
    App::SetTitle("Zorvane");
    r.ExpectMsgBox("Delete this entry?", vbNo);
    r.ExpectMsgBox("Saved", vbOK);
    EXPECT_EQ(MsgBox("Delete this entry?", vbYesNo + vbQuestion + vbDefaultButton2, "Confirm"), vbNo);
    EXPECT_EQ(MsgBox("Saved"), vbOK);
    ASSERT_EQ(r.MessageBoxes().size(), 2u);
    const auto &m = r.MessageBoxes()[0];
    EXPECT_EQ(m.Text, "Delete this entry?");
    EXPECT_EQ(m.Caption, "Confirm");
    EXPECT_EQ(m.Buttons, vbYesNo);
    EXPECT_EQ(m.Icon, vbQuestion);
    EXPECT_EQ(m.DefaultAnswer, vbNo);
    EXPECT_TRUE(m.Expected);
    // An empty title is the application's title.
    EXPECT_EQ(r.MessageBoxes()[1].Caption, "Zorvane");
}

// No script is queued here, so FailureCapture collects the failure. The box answers with its own
// default: vbYesNoCancel with vbDefaultButton3 gives vbCancel, the third button.
TEST_F(RobotScripts, AnUnexpectedMessageBoxFailsWithItsTextAndTakesTheDefault) {
    robot::FailureCapture cap;
    EXPECT_EQ(MsgBox("Patient record is sensitive", vbYesNoCancel + vbExclamation + vbDefaultButton3), vbCancel);
    ASSERT_EQ(cap.Messages().size(), 1u);
    EXPECT_NE(cap.Messages()[0].find("unexpected message box \"Patient record is sensitive\""), std::string::npos);
    EXPECT_FALSE(r.MessageBoxes().back().Expected);
    // A box whose text does not match the script is unexpected too, and the
    // script stays for the next box.
    r.ExpectMsgBox("Other text", vbOK);
    // The text does not match the queued "Other text", so the box is unexpected and answers vbOK,
    // the first button of vbOKCancel. The failure message quotes the script it was waiting for.
    EXPECT_EQ(MsgBox("Something else", vbOKCancel), vbOK);
    EXPECT_TRUE(cap.Has("expected one with \"Other text\""));
    EXPECT_EQ(MsgBox("Other text"), vbOK);
}

// vbCancel is not a button of a Yes/No box. The failure is reported and the box falls back to its
// default, Yes, because no vbDefaultButton flag was given.
TEST_F(RobotScripts, AScriptedAnswerTheBoxDoesNotOfferIsReported) {
    robot::FailureCapture cap;
    r.ExpectMsgBox("Continue?", vbCancel);
    EXPECT_EQ(MsgBox("Continue?", vbYesNo), vbYes);
    EXPECT_TRUE(cap.Has("no button for the scripted answer"));
}

TEST_F(RobotScripts, StyleValuesSplitIntoButtonsIconAndDefault) {
    struct Case {
        int style, buttons, icon, def;
    } cases[] = {
        {vbOKOnly, vbOKOnly, 0, vbOK},
        {vbOKCancel + vbCritical, vbOKCancel, vbCritical, vbOK},
        {vbAbortRetryIgnore + vbDefaultButton3, vbAbortRetryIgnore, 0, vbIgnore},
        {vbYesNo + vbInformation + vbDefaultButton2, vbYesNo, vbInformation, vbNo},
        {vbRetryCancel + vbExclamation + vbDefaultButton2, vbRetryCancel, vbExclamation, vbCancel},
        {vbYesNo + vbDefaultButton3, vbYesNo, 0, vbYes}, // no third button: the first
    };
    // Streaming c.style into each expectation names the row that failed.
    for (auto &c : cases) {
        MsgBoxRequest m = DescribeMsgBox("t", c.style, "x");
        EXPECT_EQ(m.Buttons, c.buttons) << c.style;
        EXPECT_EQ(m.Icon, c.icon) << c.style;
        EXPECT_EQ(m.DefaultAnswer, c.def) << c.style;
    }
}

// One of each kind of script is queued and none is used. Each kind yields its own message, and
// CheckAllUsed leaves nothing pending, so the TearDown call finds nothing more.
TEST_F(RobotScripts, ScriptsThatNeverRanAreReported) {
    robot::FailureCapture cap;
    r.ExpectMsgBox("Never shown", vbOK);
    r.OnModal("frmNever", [](Form &) {});
    r.ExpectInputBox("Never asked", "x");
    r.AnswerPrintDialog(true);
    r.CheckAllUsed();
    EXPECT_TRUE(cap.Has("\"Never shown\" was expected"));
    EXPECT_TRUE(cap.Has("frmNever was expected"));
    EXPECT_TRUE(cap.Has("\"Never asked\" was expected"));
    EXPECT_TRUE(cap.Has("print dialog was expected"));
    EXPECT_FALSE(r.PendingScripts());
}

// The script text "Host name" answers the prompt "Host name:", and "Reason" answers "Reason for
// access", so a script need not repeat the whole prompt. An empty reply is the Cancel result. The
// record keeps the prompt's default and title even though the script supplied the answer.
TEST_F(RobotScripts, InputBoxesAreAnsweredAndCancelIsEmpty) {
    r.ExpectInputBox("Host name", "varnix.example");
    r.ExpectInputBox("Reason", "");
    EXPECT_EQ(InputBox("Host name:", "Telnet", "localhost"), "varnix.example");
    EXPECT_EQ(InputBox("Reason for access"), "");
    ASSERT_EQ(r.InputBoxes().size(), 2u);
    EXPECT_EQ(r.InputBoxes()[0].Default, "localhost");
    EXPECT_EQ(r.InputBoxes()[0].Title, "Telnet");
}

TEST_F(RobotScripts, PrintDialogHelpAndDocumentsAreCapturedNeverShown) {
    // Print dialog answers are used in order. The first call is cancelled and returns false. The
    // second call accepts and writes 2 into p.Copies. PrintDialogsShown counts both calls.
    r.AnswerPrintDialog(false);
    r.AnswerPrintDialog(true, 2);
    PrintDialogRequest p;
    EXPECT_FALSE(Hooks().printDialog(p));
    EXPECT_TRUE(Hooks().printDialog(p));
    EXPECT_EQ(p.Copies, 2);
    EXPECT_EQ(r.PrintDialogsShown(), 2);
    {
        // The inner scope limits this capture to the unscripted third call, which fails and
        // returns false.
        robot::FailureCapture cap;
        EXPECT_FALSE(Hooks().printDialog(p));
        EXPECT_TRUE(cap.Has("unexpected print dialog"));
    }
    // Help requests and opened documents are only recorded. OpenDocument returns true here without
    // opening anything.
    Hooks().help(HelpRequest{"/opt/zorvane/Help/zor_015h.hlp", 3, "", 0});
    ASSERT_EQ(r.HelpShown().size(), 1u);
    EXPECT_EQ(r.HelpShown()[0].Command, 3);
    EXPECT_TRUE(OpenDocument("/tmp/trend.xlsx"));
    EXPECT_EQ(r.DocumentsOpened(), (std::vector<std::string>{"/tmp/trend.xlsx"}));
}

TEST_F(RobotScripts, MessageBoxFromAModalWindowsHandler) {
    class frmAsk : public Form {
      public:
        frmAsk() : Form("frmAsk") {
            cmdSave.Click = [this] {
                if (MsgBox("Save changes?", vbYesNo + vbQuestion, "Confirm") == vbYes) saved = true;
                Unload();
            };
        }
        CommandButton cmdSave{*this, "cmdSave", "&Save"};
        bool saved = false;
    } f;
    // The script runs when f.Show(vbModal) opens frmAsk. It queues the box answer before clicking,
    // so the MsgBox inside the Click handler finds it. The handler's Unload closes the window, so
    // the script leaves nothing open.
    r.OnModal("frmAsk", [&](Form &w) {
        r.ExpectMsgBox("Save changes?", vbYes);
        r.Click(w, "cmdSave");
    });
    f.Show(vbModal);
    EXPECT_TRUE(f.saved);
    EXPECT_FALSE(f.IsLoaded());
}

TEST_F(RobotScripts, AScriptThatLeavesItsWindowOpenFailsAndTheWindowCloses) {
    Form f("frmStays");
    robot::FailureCapture cap;
    // This script neither clicks nor unloads. The robot reports that the window was left open and
    // unloads it itself, so Show returns and IsLoaded is false.
    r.OnModal("frmStays", [](Form &) {});
    f.Show(vbModal);
    EXPECT_TRUE(cap.Has("frmStays was left open by its script"));
    EXPECT_FALSE(f.IsLoaded());
}

TEST_F(RobotScripts, MousePointerHourglassIsGlobal) {
    // Screen and Clipboard are global to the process. The pointer is put back to vbDefault so
    // later tests start from the default.
    Screen::SetMousePointer(vbHourglass);
    EXPECT_EQ(Screen::MousePointer(), vbHourglass);
    Screen::SetMousePointer(vbDefault);
    EXPECT_EQ(Screen::MousePointer(), vbDefault);
    EXPECT_GT(Screen::Width(), 0);
    Clipboard::SetText("copied");
    EXPECT_EQ(Clipboard::GetText(), "copied");
}

} // namespace
