// The "OTHER" text dialog of the suicide form: its captions, what each way
// out hands back, and the empty text it refuses.
#include <gtest/gtest.h>

#include "platform/testing/robot.h"
#include "zorvane/behavioral/frmDrugText.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_drugtext_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Each test shows the dialog through ShowDrugText and answers it inside a Robot::OnModal handler.
// Every handler ends the dialog by OK, Cancel, Esc, Enter or the close box, and the test then
// checks the string that ShowDrugText returned.
class DrugTextTest : public ::testing::Test {
protected:
    void SetUp() override { Robot::Get().Reset(); }
    void TearDown() override {
        // CheckAllUsed runs after each test and fails it if a handler or message box the test
        // queued was never used.
        Robot::Get().CheckAllUsed();
        // Forms left loaded, for example after an expectation failed inside a handler, are
        // discarded so the next test does not find them.
        for (zor::Form *f : zor::Forms()) f->Discard();
    }
    // The five request fields are, in order, the window caption, the frame caption, the two label
    // captions and the text the box starts with. The first test checks each of them against its
    // control.
    static DrugTextRequest Method(const std::string &text) {
        return {"Other Method", "Method Involved", "Method", "OTHER", text};
    }
};

TEST_F(DrugTextTest, ShowsTheOpenersCaptionsTheEntryAndItsText) {
    auto &r = Robot::Get();
    r.OnModal("frmDrugText", [&](zor::Form &f) {
        auto &d = dynamic_cast<frmDrugText &>(f);
        EXPECT_EQ(d.Caption(), "Other Method");
        EXPECT_EQ(d.frSubstance.Caption(), "Method Involved");
        EXPECT_EQ(d.lblSubstnce.Caption(), "Method");
        EXPECT_EQ(d.lblSubstance.Caption(), "OTHER");
        EXPECT_EQ(d.txtText.Text(), "JUMPED FROM A BRIDGE");
        EXPECT_TRUE(d.cmdOk.Default());
        EXPECT_TRUE(d.cmdCancel.Cancel());
        EXPECT_EQ(zor::robot::ControlsNotWhole(d), std::vector<std::string>{});
        r.Click(d.cmdOk);
    });
    // The text comes back unchanged because OK was pressed without editing the box.
    EXPECT_EQ(ShowDrugText(Method("JUMPED FROM A BRIDGE")), "JUMPED FROM A BRIDGE");
}

TEST_F(DrugTextTest, EachWayOutHandsBackItsText) {
    auto &r = Robot::Get();
    // Each case pairs an action on the open dialog with what ShowDrugText must return when the box
    // started as "CUT WRISTS".
    const struct {
        const char *name;
        std::function<void(frmDrugText &)> act;
        std::string handedBack;
    } cases[] = {
        {"OK with a new text",
         [&](frmDrugText &d) {
             r.Retype(d.txtText, "HANGING");
             r.Click(d.cmdOk);
         },
         "HANGING"},
        {"OK with blanks only", [&](frmDrugText &d) {
             // A text of blanks only passes the empty check and is returned untrimmed.
             r.Retype(d.txtText, "   ");
             r.Click(d.cmdOk);
         },
         "   "},
        {"a typed Cancel is a text", [&](frmDrugText &d) {
             // The word Cancel typed and confirmed with OK comes back as plain text, the same as
             // any other word.
             r.Retype(d.txtText, "Cancel");
             r.Click(d.cmdOk);
         },
         "Cancel"},
        {"Cancel", [&](frmDrugText &d) {
             r.Retype(d.txtText, "HANGING");
             r.Click(d.cmdCancel);
         },
         kDrugTextCancel},
        {"Esc", [&](frmDrugText &d) { r.Type(d.txtText, "\x1b"); }, kDrugTextCancel},
        {"Enter takes the typed text", [&](frmDrugText &d) { r.Retype(d.txtText, "HANGING\r"); }, "HANGING"},
        {"the close box keeps the old text", [&](frmDrugText &d) {
             r.Retype(d.txtText, "HANGING");
             // The close box neither confirms nor cancels: the request's starting text comes back
             // and the retyped one is dropped.
             r.CloseWindow(d);
         },
         "CUT WRISTS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        r.OnModal("frmDrugText", [&](zor::Form &f) { c.act(dynamic_cast<frmDrugText &>(f)); });
        EXPECT_EQ(ShowDrugText(Method("CUT WRISTS")), c.handedBack);
    }
}

TEST_F(DrugTextTest, AnEmptyTextIsRefusedByTheLabelsName) {
    auto &r = Robot::Get();
    r.OnModal("frmDrugText", [&](zor::Form &f) {
        auto &d = dynamic_cast<frmDrugText &>(f);
        r.Retype(d.txtText, "");
        // The refusal names the request's third field, here "Substance", followed by an
        // exclamation mark.
        r.ExpectMsgBox("No value entered for required field Substance!");
        r.Click(d.cmdOk);
        // After the refusal the dialog is still loaded and focus is back in the text box, so a
        // second OK with text can close it.
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_EQ(d.ActiveControl(), &d.txtText);
        r.Retype(d.txtText, "GLUE");
        r.Click(d.cmdOk);
    });
    // A request may start with an empty text; only confirming the empty box is refused.
    EXPECT_EQ(ShowDrugText({"Other Substance", "Substance Involved", "Substance", "OTHER", ""}), "GLUE");
}

} // namespace behavioral_drugtext_test_cases
