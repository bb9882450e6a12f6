// The POV narrative dialog: what each way out hands back, and the
// narratives it refuses.
#include <gtest/gtest.h>

#include "platform/forms/environment.h"
#include "platform/testing/robot.h"
#include "zorvane/behavioral/frmAlterPOV.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_alterpov_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Each test starts from a robot reset with no scripted answers. Afterwards CheckAllUsed runs
// first, and only then is every form in zor::Forms() discarded, so no dialog stays loaded into the
// next test.
class AlterPOVTest : public ::testing::Test {
protected:
    void SetUp() override { Robot::Get().Reset(); }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms()) f->Discard();
    }
};

TEST_F(AlterPOVTest, ShowsTheCodeAndNarrative) {
    auto &r = Robot::Get();
    // The handler has to be registered before the call that opens the dialog, because that call
    // blocks until the handler has closed the window.
    r.OnModal("frmAlterPOV", [&](zor::Form &f) {
        auto &d = dynamic_cast<frmAlterPOV &>(f);
        EXPECT_EQ(d.Caption(), "Alter POV Narrative");
        EXPECT_EQ(d.lblDx.Caption(), "296.32");
        EXPECT_EQ(d.txtDXOut.Text(), "MAJOR DEPRESSION, RECURRENT");
        EXPECT_FALSE(d.cmdOriginal.Visible());
        EXPECT_TRUE(d.cmdOK.Default());
        EXPECT_TRUE(d.cmdCancel.Cancel());
        // An empty list from ControlsNotWhole means no control is reported for this dialog.
        EXPECT_EQ(zor::robot::ControlsNotWhole(d), std::vector<std::string>{});
        r.Click(d.cmdCancel);
    });
    std::string text = "MAJOR DEPRESSION, RECURRENT";
    // Leaving by Cancel makes AlterPOVNarrative report no change, so it returns false.
    EXPECT_FALSE(AlterPOVNarrative("296.32", text));
}

// Each row pairs a way out with what the dialog's sText holds afterwards and with
// AlterPOVNarrative's result. Cancel and Esc leave the Cancel marker between separators in sText,
// while the close box leaves the starting text untouched. Only OK with a different text, or Enter,
// counts as a change.
TEST_F(AlterPOVTest, EachWayOutHandsBackItsText) {
    auto &r = Robot::Get();
    const struct {
        const char *name;
        std::function<void(frmAlterPOV &)> act;
        std::string sText; // what the dialog hands back
        bool changed;
    } cases[] = {
        {"OK with a new narrative",
         [&](frmAlterPOV &d) {
             // Retype replaces the box's whole content, so the starting "DEPRESSION" is gone
             // before OK.
             r.Retype(d.txtDXOut, "DEPRESSION, WORSE IN WINTER");
             r.Click(d.cmdOK);
         },
         "DEPRESSION, WORSE IN WINTER", true},
        {"OK with the same narrative", [&](frmAlterPOV &d) { r.Click(d.cmdOK); }, "DEPRESSION", false},
        {"Cancel",
         [&](frmAlterPOV &d) {
             r.Retype(d.txtDXOut, "SOMETHING ELSE");
             r.Click(d.cmdCancel);
         },
         "\x1e" "Cancel" "\x1e", false},
        {"Esc",
         [&](frmAlterPOV &d) {
             r.Retype(d.txtDXOut, "SOMETHING ELSE");
             // The Esc character typed into the box closes the dialog the way Cancel does, marker
             // included.
             r.Type(d.txtDXOut, "\x1b");
         },
         "\x1e" "Cancel" "\x1e", false},
        {"the close box",
         [&](frmAlterPOV &d) {
             r.Retype(d.txtDXOut, "SOMETHING ELSE");
             // Unlike Cancel, closing the window leaves sText as it was set before showing.
             r.CloseWindow(d);
         },
         "DEPRESSION", false},
        {"Enter takes the typed narrative", [&](frmAlterPOV &d) { r.Retype(d.txtDXOut, "DYSTHYMIA\r"); },
         "DYSTHYMIA", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog is used for each case, with sCode and sText set before Show.
        // Show(vbModal) returns only once the case's action has closed the dialog.
        frmAlterPOV dlg;
        dlg.sCode = "311";
        dlg.sText = "DEPRESSION";
        r.OnModal("frmAlterPOV", [&](zor::Form &f) { c.act(dynamic_cast<frmAlterPOV &>(f)); });
        dlg.Show(zor::vbModal);
        EXPECT_EQ(dlg.sText, c.sText);
        // No way out alters sCode.
        EXPECT_EQ(dlg.sCode, "311");

        // The same action is registered again for the second modal showing, which
        // AlterPOVNarrative opens.
        r.OnModal("frmAlterPOV", [&](zor::Form &f) { c.act(dynamic_cast<frmAlterPOV &>(f)); });
        std::string text = "DEPRESSION";
        EXPECT_EQ(AlterPOVNarrative("311", text), c.changed);
        // When nothing changed, the caller's text stays as passed. For example, in the Cancel case
        // sText above held the marker, yet text is still "DEPRESSION".
        EXPECT_EQ(text, c.changed ? c.sText : "DEPRESSION");
    }
}

// An empty box gets the required-field message, and a caret or a tab gets the separator message.
// After each refusal the dialog stays open with the typed text intact. The valid "ANXIETY" that
// follows is then accepted and reported as a change from "PANIC".
TEST_F(AlterPOVTest, RefusesAnEmptyNarrativeAndSeparators) {
    auto &r = Robot::Get();
    const struct {
        const char *typed;
        const char *message;
    } cases[] = {
        {"", "No value entered for required field Narrative!"},
        {"ANXIETY ^ PANIC", "Remove ^ and control characters from Narrative!"},
        {"ANXIETY\tPANIC", "Remove ^ and control characters from Narrative!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        r.OnModal("frmAlterPOV", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmAlterPOV &>(f);
            // A tab cannot be typed there (it moves on): it is pasted.
            if (std::string(c.typed).find('\t') != std::string::npos) {
                // The box is emptied first so that the paste leaves exactly c.typed, which the
                // check after the refusal compares.
                r.Retype(d.txtDXOut, "");
                zorvane::testenv::Paste(d.txtDXOut, c.typed);
            } else {
                r.Retype(d.txtDXOut, c.typed);
            }
            // The message box appears during the OK click, so its expected text has to be
            // registered before the click.
            r.ExpectMsgBox(c.message);
            r.Click(d.cmdOK);
            ASSERT_TRUE(d.IsLoaded()) << "the dialog closed on a refused narrative";
            EXPECT_EQ(d.txtDXOut.Text(), c.typed);
            r.Retype(d.txtDXOut, "ANXIETY");
            r.Click(d.cmdOK);
        });
        std::string text = "PANIC";
        // The result is true because the accepted "ANXIETY" differs from the "PANIC" passed in.
        EXPECT_TRUE(AlterPOVNarrative("300.01", text));
        EXPECT_EQ(text, "ANXIETY");
    }
}

} // namespace behavioral_alterpov_test_cases
