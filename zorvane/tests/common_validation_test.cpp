// Entry checks and their messages, and the text routines, with the general
// routine object from the built library.
#include "testenv.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_validation_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Fixture for the entry checks. It runs without a server connection and with a fixed clock, so
// relative dates such as T+3 have known results.
class CheckTest : public ::testing::Test {
  protected:
    static testenv::Options Offline() {
        testenv::Options o;
        o.connect = false;
        return o;
    }
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 10, 9, 30));
    }
    void TearDown() override {
        rt::ResetClock();
        Robot::Get().CheckAllUsed();
    }
    // The one error box the last check showed ("" when none).
    std::string LastBox(size_t before) {
        const auto &boxes = Robot::Get().MessageBoxes();
        if (boxes.size() == before) return "";
        EXPECT_EQ(boxes.size(), before + 1);
        return boxes.back().Caption + ": " + boxes.back().Text;
    }
    // Runs a check expecting at most one box, which it answers.
    template <class F> std::string Boxed(F check, const std::string &expected) {
        const size_t before = Robot::Get().MessageBoxes().size();
        if (!expected.empty()) Robot::Get().ExpectMsgBox(expected);
        check();
        return LastBox(before);
    }
    testenv::TestEnv env{Offline()};
};

// An empty value fails with a box, but a single blank counts as a value. A caller's message comes
// before the standard one, separated by a blank line; with no caller's message, only the standard
// one is shown.
TEST_F(CheckTest, RequiredValues) {
    bool ok = true;
    EXPECT_EQ(Boxed([&] { ok = RequireValue("Date", ""); }, "No value entered for required field Date!"),
              "Error: No value entered for required field Date!");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Boxed([&] { ok = RequireValue("Date", " "); }, ""), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Boxed([&] {
                  ok = RequireFieldValue("Alcohol", "The screening result is required when a comment is entered!", "");
              },
                    "No value was entered for field Alcohol!"),
              "Error: The screening result is required when a comment is entered!\r\n\r\n"
              "No value was entered for field Alcohol!");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Boxed([&] { ok = RequireFieldValue("Alcohol", "", ""); }, "No value"),
              "Error: No value was entered for field Alcohol!");
    // The box names the field as "Provider", which appears in the list only in the second item's
    // text before its comma.
    EXPECT_EQ(Boxed([&] { RequireListColumn(1, {"x^y", "Provider,.01^P200", "z"}); }, "Provider"),
              "Error: No value entered for Provider!");
}

// Both checks refuse text and empty input with the same message. Only the whole-number check
// refuses a decimal, with its own wording.
TEST_F(CheckTest, Numbers) {
    struct Case {
        const char *value;
        bool whole;
        bool ok;
        std::string box;
    };
    const Case cases[] = {
        {"12", true, true, ""},
        {"2.5", false, true, ""},
        {"2.5", true, false, "Error: Enter a whole number for Visits, no decimal!"},
        {"abc", true, false, "Error: Enter a number for Visits!"},
        {"abc", false, false, "Error: Enter a number for Visits!"},
        {"", false, false, "Error: Enter a number for Visits!"},
    };
    for (const Case &c : cases) {
        // ok starts as the opposite of the expected result, so a check that never assigned it
        // would fail.
        bool ok = !c.ok;
        const std::string box = Boxed(
            [&] { ok = c.whole ? CheckWholeNumber("Visits", c.value) : CheckNumber("Visits", c.value); },
            c.box.empty() ? "" : c.box.substr(7));
        EXPECT_EQ(ok, c.ok) << c.value;
        EXPECT_EQ(box, c.box) << c.value;
    }
}

// The internal forms in this table follow the year less 1700, then month and day: 2005 gives 305,
// 1925 gives 225 and the current year gives 326. T plus or minus a count of days is read against
// the fixed clock, and T-10 crosses back into the previous month. Other letters, or a sign with no
// number, are refused.
TEST_F(CheckTest, Dates) {
    struct Case {
        const char *value;
        bool ok;
        std::string internal;
    };
    const Case cases[] = {
        {"", true, ""},
        {"1/2/05", true, "3050102"},
        {"010205", true, "3050102"},
        {"01022005", true, "3050102"},
        {"0102", true, "3260102"},       // the current year
        {"1.2.05", false, ""},
        {"01/02/1925", true, "2250102"}, // keeps its century
        {"Jan 2, 2005", true, "3050102"},
        {"T", true, "3260310"},
        {"t+3", true, "3260313"},
        {"T-10", true, "3260228"},
        {"12345", false, ""},
        {"T+", false, ""},
        {"TODAY", false, ""},
        {"13/45/05", false, ""},
        {"T+3x", false, ""},
    };
    for (const Case &c : cases) {
        // "left" shows that the check writes the internal form in every case, clearing it to empty
        // on refusal and on empty input.
        std::string internal = "left";
        bool ok = !c.ok;
        const std::string box = Boxed([&] { ok = CheckDate("Visit Date", c.value, internal); },
                                      c.ok ? "" : "Enter a date for Visit Date!");
        EXPECT_EQ(ok, c.ok) << c.value;
        EXPECT_EQ(internal, c.internal) << c.value;
        EXPECT_EQ(box, c.ok ? "" : "Error: Enter a date for Visit Date!") << c.value;
    }
}

// Accepted times come back as four-digit 24-hour text: "930" gives "0930" and "12:15A" gives
// "0015". With a colon, hours above 12 or below 1 are refused. Without one, 2400 is refused as not
// less than 24.
TEST_F(CheckTest, Times) {
    struct Case {
        const char *value;
        std::string out;   // the time when accepted
        std::string error; // the message when refused
    };
    const Case cases[] = {
        {"1430", "1430", ""},
        {"2:30", "1430", ""},
        {"2:30 am", "0230", ""},
        {"12:15", "1215", ""},
        {"12:15A", "0015", ""},
        {"7p", "1900", ""},
        {"9", "0900", ""},
        {"1030", "1030", ""},
        {"930", "0930", ""},
        {"14:30", "", "Time hours cannot be greater than 12!"},
        {"2400", "", "Time hours must be less than 24!"},
        {"0:30", "", "Time hours cannot be less than 1!"},
        {"10:75", "", "Time minutes must be less than 60!"},
        {"12345", "", "Invalid value entered for Time!"},
        {"", "", "Invalid value entered for Time!"},
        {"x:15", "", "Enter a number for Time!"},
        {"2.5:10", "", "Enter a whole number for Time, no decimal!"},
    };
    for (const Case &c : cases) {
        std::string out = "left";
        bool ok = c.error.empty();
        const std::string box = Boxed([&] { ok = CheckTime("Time", c.value, out); }, c.error);
        EXPECT_EQ(ok, c.error.empty()) << c.value;
        if (c.error.empty()) {
            EXPECT_EQ(out, c.out) << c.value;
            EXPECT_EQ(box, "") << c.value;
        } else {
            EXPECT_EQ(box, "Error: " + c.error) << c.value;
        }
    }
}

// The check returns true when the order is wrong. later picks the direction. Without must, equal
// values pass and only the wrong direction fails ("cannot be"). With must, equal values fail too
// ("must be").
TEST_F(CheckTest, OrderOfTwoValues) {
    struct Case {
        const char *v1, *v2;
        bool later, must;
        std::string message; // "" when the order is right
    };
    const Case cases[] = {
        {"3050102", "3050102", true, false, ""},
        {"3050102", "3050102", true, true, "Closed must be later than Opened!"},
        {"3050103", "3050102", true, false, "Closed cannot be later than Opened!"},
        {"3050101", "3050102", false, false, "Closed cannot be earlier than Opened!"},
        {"3050102", "3050102", false, true, "Closed must be earlier than Opened!"},
        {"3050101", "3050102", false, true, ""},
        {"3050102.1430", "3050102.09", true, true, ""},
    };
    for (const Case &c : cases) {
        bool wrong = false;
        const std::string box =
            Boxed([&] { wrong = CheckDateOrder("Closed", c.v1, "Opened", c.v2, c.later, c.must); }, c.message);
        EXPECT_EQ(wrong, !c.message.empty()) << c.v1 << " " << c.v2;
        EXPECT_EQ(box, c.message.empty() ? "" : "Error: " + c.message);
    }
    bool wrong = false;
    // The values are compared as numbers: 10 is above 5, which breaks the "cannot be greater"
    // rule.
    EXPECT_EQ(Boxed([&] { wrong = CheckNumberOrder("Minimum", "10", "Maximum", "5", true, false); }, "Minimum"),
              "Error: Minimum cannot be greater than Maximum!");
    EXPECT_TRUE(wrong);
}

class frmLimit : public zor::Form {
  public:
    frmLimit() : Form("frmLimit") {}
    zor::TextBox txtComment{*this, "txtComment"};
};

// The Change handler runs the limit on every keystroke. Five characters pass silently. A sixth
// shows the box, is cut back off the text, and makes the check report true.
TEST_F(CheckTest, TextLength) {
    frmLimit f;
    bool limited = false;
    f.txtComment.Change = [&] { limited = LimitTextLength("Comment", f.txtComment, 5); };
    f.Show();
    auto &r = Robot::Get();
    r.Type(f.txtComment, "12345");
    EXPECT_FALSE(limited);
    EXPECT_EQ(f.txtComment.Text(), "12345");
    r.ExpectMsgBox("You have entered the maximum characters allowed for Comment!");
    r.Type(f.txtComment, "6");
    EXPECT_TRUE(limited);
    EXPECT_EQ(f.txtComment.Text(), "12345");
    // The queued box must have been used before the form is unloaded.
    r.CheckAllUsed();
    f.Unload();
}

// The message comes back either way; true as the second argument suppresses the box.
TEST_F(CheckTest, DataAccessMessages) {
    EXPECT_EQ(Boxed([&] { EXPECT_EQ(FileObjectFailed("CPT", false), "File Object Creation failed for CPT!"); },
                    "File Object Creation failed for CPT!"),
              "Error: File Object Creation failed for CPT!");
    EXPECT_EQ(Boxed([&] { EXPECT_EQ(FileObjectFailed("CPT", true), "File Object Creation failed for CPT!"); }, ""),
              "");
}

// ---- text routines --------------------------------------------------------

TEST_F(CheckTest, DeleteMarkerAndBlanks) {
    // Only empty text becomes "@", and only a lone "@" becomes empty; a blank or "@@" passes
    // through unchanged.
    EXPECT_EQ(NullToAt(""), "@");
    EXPECT_EQ(NullToAt(" "), " ");
    EXPECT_EQ(NullToAt("x"), "x");
    EXPECT_EQ(AtToNull("@"), "");
    EXPECT_EQ(AtToNull("@@"), "@@");
    const std::pair<const char *, const char *> names[] = {
        {"", ""},
        {"   ", ""},
        {"SMITH   ,   JOHN", "SMITH,JOHN"},
        {"  SMITH,  JOHN  Q ", "SMITH,JOHN Q"},
        {"SMITH , JOHN", "SMITH,JOHN"},
        {"A  B", "A B"},
    };
    // Blanks at the ends and around the comma go, and inner runs of blanks shrink to one.
    for (const auto &[typed, tidy] : names) EXPECT_EQ(CollapseBlanks(typed), tidy) << typed;
}

// The shown form is returned, and the typed text may be rewritten. A time alone gains today's date
// in front. For MID and NOON, only the hour is checked below, since their shown form is not fixed
// here.
TEST_F(CheckTest, FreeDateAndTimeText) {
    struct Case {
        std::string typed, shown, changedTo;
    };
    const Case cases[] = {
        {"1/2/2005", "Jan 2, 2005", "1/2/2005"},
        {"1/2/2005 14:30", "Jan 2, 2005 14:30", "1/2/2005 14:30"},
        {"1/2/2005 14:30:15", "Jan 2, 2005 14:30:15", "1/2/2005 14:30:15"},
        {"T", "Mar 10, 2026", "T"},
        {"T+3", "Mar 13, 2026", "T+3"},
        {"14:30", "Mar 10, 2026 14:30", "03/10/2026 14:30"},
        {"MID", "", "MID"},
        {"NOON", "", "NOON"},
    };
    for (const Case &c : cases) {
        std::string text = c.typed;
        const std::string shown = ParseDateTimeText(text);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown) << c.typed;
        }
        EXPECT_EQ(text, c.changedTo) << c.typed;
    }
    std::string noon = "NOON";
    EXPECT_NE(ParseDateTimeText(noon).find("12:00"), std::string::npos);
    std::string mid = "MID";
    EXPECT_NE(ParseDateTimeText(mid).find("00:00"), std::string::npos);
    // What the date routine cannot read comes back as it answered.
    std::string junk = "not a date";
    EXPECT_EQ(ParseDateTimeText(junk), "not a date");
}

TEST_F(CheckTest, WrapToThePrintedWidth) {
    auto &printer = zor::printer::Printer();
    printer.SetFontName("Courier New");
    printer.SetFontSize(10);
    const double x = printer.TextWidth("X");
    // perLine counts the X widths that fit across the page; at least 20 are needed so the test
    // words fit several to a line.
    const int perLine = static_cast<int>(printer.ScaleWidth() / x);
    ASSERT_GT(perLine, 20);
    // Fits at the width of "X": unchanged.
    const std::string shortText = "A short line.";
    EXPECT_EQ(WrapToPrinterWidth(shortText), shortText);
    // Words break at blanks, which vanish at the breaks.
    std::string words;
    while (static_cast<int>(words.size()) < perLine * 3) words += "word" + std::to_string(words.size() % 7) + " ";
    words.pop_back();
    const std::string lines = WrapToPrinterWidth(words);
    std::string rejoined;
    size_t start = 0;
    int count = 0;
    for (;;) {
        size_t p = lines.find('^', start);
        const std::string line = lines.substr(start, p == std::string::npos ? std::string::npos : p - start);
        EXPECT_LE(printer.TextWidth(line), printer.ScaleWidth()) << line;
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        // Joining the lines with single blanks must rebuild the text, which proves each break
        // replaced exactly one blank.
        rejoined += (rejoined.empty() ? "" : " ") + line;
        ++count;
        if (p == std::string::npos) break;
        start = p + 1;
    }
    EXPECT_EQ(rejoined, words);
    EXPECT_GE(count, 3);
    // A word longer than a line is cut and goes on, nothing lost.
    const std::string longWord(perLine * 2 + 5, 'M');
    const std::string cut = WrapToPrinterWidth(longWord);
    std::string joined;
    for (char c : cut)
        if (c != '^') joined += c;
    EXPECT_EQ(joined, longWord);
    EXPECT_NE(cut.find('^'), std::string::npos);
}

} // namespace common_validation_test_cases
