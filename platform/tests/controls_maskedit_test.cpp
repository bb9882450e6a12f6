// Masked edit box: typing held to the mask, text from code, Change, and
// Validate with its Cancel flag as the focus moves to controls that cause
// validation or not.
#include "platform/controls/listview.h"
#include "platform/controls/maskedit.h"
#include "platform/forms/form.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

// Fixture: a form with two one-digit boxes and a list, built and shown before each test. edtStage
// records each Change and Validate in events, and its Validate refuses the text "0" through
// Cancel.
struct MaskEditTest : ::testing::Test {
    MaskEditTest() {
        f.Move(0, 0, 6000, 3000);
        edtStage.Move(120, 120, 495, 315);
        edtStage.SetMask("#");
        edtOther.Move(120, 600, 495, 315);
        edtOther.SetMask("#");
        lvList.Move(1200, 120, 3000, 1500);
        // Moving the focus to this list must not run edtStage's Validate; the validation test
        // relies on that.
        lvList.CausesValidation = false;
        edtStage.Change = [this] { events.push_back("Change:" + edtStage.Text()); };
        edtStage.Validate = [this](bool &Cancel) {
            events.push_back("Validate:" + edtStage.Text());
            // Cancel is set only for "0", so the focus stays on edtStage for that value alone.
            Cancel = edtStage.Text() == "0";
        };
        f.Show();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        f.Discard();
    }
    Form f{"frmMask"};
    MaskEdBox edtStage{f, "edtStage"};
    MaskEdBox edtOther{f, "edtOther"};
    ListView lvList{f, "lvList"};
    std::vector<std::string> events;
};

TEST_F(MaskEditTest, TypingTakesOnlyWhatTheMaskAllows) {
    auto &r = Robot::Get();
    const struct {
        const char *typed;
        const char *text;
    } cases[] = {{"4", "4"}, {"x", ""}, {"45", "4"}, {"-3", "3"}, {" ", ""}, {"^9", "9"}, {"0", "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty box, so one case's text cannot carry into the next.
        edtStage.SetText("");
        r.Retype(edtStage, c.typed);
        EXPECT_EQ(edtStage.Text(), c.text);
    }
    // A typed digit replaces the selected one.
    edtStage.SetText("2");
    edtStage.SetSelStart(0);
    edtStage.SetSelLength(1);
    r.Type(edtStage, "5");
    EXPECT_EQ(edtStage.Text(), "5");
    // The one-place mask allows a single character.
    EXPECT_EQ(edtStage.MaxLength(), 1);
}

TEST_F(MaskEditTest, PastingIsHeldToTheMaskToo) {
    auto *e = static_cast<QLineEdit *>(edtStage.Widget());
    edtStage.SetText("");
    for (const char *pasted : {"7a", "ab", "12"}) {
        QApplication::clipboard()->setText(pasted);
        // Selecting everything first makes each paste replace the whole text rather than add to
        // it.
        e->selectAll();
        e->paste();
        EXPECT_TRUE(edtStage.FitsMask(edtStage.Text())) << pasted << " gave " << edtStage.Text();
        EXPECT_LE(edtStage.Text().size(), 1u);
    }
}

TEST_F(MaskEditTest, MasksOfSeveralPlaces) {
    MaskEdBox code{f, "edtCode"};
    // There are five places: letter, digit, digit, "A", "&". Shorter texts fit. "112" fails at the
    // letter place, "B1X" at a digit place, six characters run past the mask, and \x01 fails the
    // "&" place.
    code.SetMask("?##A&");
    const struct {
        const char *text;
        bool fits;
    } cases[] = {{"", true},        {"B", true},      {"B12", true},  {"B12Z-", true}, {"112", false},
                 {"B1X", false},    {"B12Z-9", false}, {"B12\x01", false}, {"B12", true}};
    for (const auto &c : cases) EXPECT_EQ(code.FitsMask(c.text), c.fits) << c.text;
    // The "q" falls on a digit place and is refused, giving "b74x!".
    Robot::Get().Retype(code, "b7q4x!");
    EXPECT_EQ(code.Text(), "b74x!");
}

TEST_F(MaskEditTest, CodeSetsAnyTextAndRaisesChange) {
    edtStage.SetText("7");
    // Setting the same text again raises no second Change.
    edtStage.SetText("7");
    edtStage.SetText("");
    EXPECT_EQ(events, (std::vector<std::string>{"Change:7", "Change:"}));
    // Typing raises Change as well.
    events.clear();
    Robot::Get().Type(edtStage, "3");
    EXPECT_EQ(events, (std::vector<std::string>{"Change:3"}));
}

TEST_F(MaskEditTest, ValidateRunsForControlsThatCauseIt) {
    auto &r = Robot::Get();
    r.Focus(edtStage);
    r.Type(edtStage, "0");
    events.clear();
    // Refused: the focus stays.
    r.Focus(edtOther);
    EXPECT_EQ(events, (std::vector<std::string>{"Validate:0"}));
    EXPECT_EQ(f.ActiveControl(), &edtStage);
    // A list that causes no validation takes the focus and the value stays.
    events.clear();
    r.Focus(lvList);
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(f.ActiveControl(), &lvList);
    EXPECT_EQ(edtStage.Text(), "0");
    // Accepted: the focus moves on.
    r.Retype(edtStage, "4");
    events.clear();
    r.Focus(edtOther);
    EXPECT_EQ(events, (std::vector<std::string>{"Validate:4"}));
    EXPECT_EQ(f.ActiveControl(), &edtOther);
    // Nor does a box that causes no validation.
    edtStage.SetText("0");
    r.Focus(edtStage);
    edtOther.CausesValidation = false;
    events.clear();
    r.Focus(edtOther);
    EXPECT_EQ(events, std::vector<std::string>{});
}

} // namespace
