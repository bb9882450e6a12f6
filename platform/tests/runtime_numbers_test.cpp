/*
 * Tests the numeric part of the rt runtime. IsNumeric and ToNumber accept only a whole, plainly
 * written number. Val reads whatever number leads the text. The rounding helpers, CInt and CLng
 * turn doubles into integers, and the conversions return an empty optional when the value is out
 * of range. NumberToText and Str write numbers as text, and Format applies numeric patterns.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A plain number has an optional sign, digits with at most one dot, and an optional exponent that
// must have digits. Blanks are allowed around it. Thousands commas, currency signs, hex prefixes,
// inner blanks and units are refused.
TEST(RuntimeNumbers, IsNumericAcceptsPlainNumbersOnly) {
    const struct {
        const char *text;
        bool numeric;
    } cases[] = {
        {"12", true},     {"007", true},   {" 12 ", true},  {"-5", true},   {"+5", true},
        {"1.5", true},    {"1.", true},    {".5", true},    {"1e5", true},  {"1.5E-3", true},
        {"143000", true}, {"", false},     {" ", false},    {".", false},   {"-", false},
        {"12A0", false},  {"1e", false},   {"1,000", false}, {"$5", false}, {"&H1F", false},
        {"1 2", false},   {"1.2.3", false}, {"abc", false},  {"5 mg", false},
    };
    for (const auto &c : cases) EXPECT_EQ(rt::IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(*rt::ToNumber(" -1.5e2 "), -150.0);
}

// Val ignores blanks between digits ("1 2 3" gives 123) and stops at the first other character. A
// comma, a second dot or an exponent with no digits ends the number, and no number at all gives 0.
TEST(RuntimeNumbers, ValReadsTheLeadingNumber) {
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12abc", 12}, {" 5 mg", 5},    {"abc", 0},      {"", 0},        {"1 2 3", 123},
        {"-3.5x", -3.5}, {"1.2.3", 1.2}, {".5", 0.5},    {"1e3", 1000},  {"1e", 1},
        {"+7", 7},     {"-", 0},        {"12,000", 12},
    };
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(rt::Val(c.text), c.value) << '"' << c.text << '"';
}

// RoundHalfEven sends .5 to the even neighbour, and RoundHalfAway sends it away from zero. RoundTo
// takes 2.675 to 2.68 and -1.005 to -1.01. CInt rounds half-even (0.5 gives 0, 1.5 gives 2) before
// its range check, so 32767.5 becomes 32768, which does not fit. Int floors, so -1.5 gives -2; Fix
// drops the fraction, so -1.5 gives -1.
TEST(RuntimeNumbers, RoundingRules) {
    EXPECT_EQ(rt::RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(rt::RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(rt::RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(rt::RoundHalfAway(2.5), 3.0);
    EXPECT_EQ(rt::RoundHalfAway(-2.5), -3.0);
    EXPECT_EQ(rt::RoundTo(2.675, 2), 2.68);
    EXPECT_EQ(rt::RoundTo(-1.005, 2), -1.01);
    EXPECT_EQ(rt::CInt(1.5), 2);
    EXPECT_EQ(rt::CInt(0.5), 0);
    EXPECT_EQ(rt::CInt(32767.4), 32767);
    EXPECT_FALSE(rt::CInt(32767.5));
    EXPECT_FALSE(rt::CInt(-32769));
    EXPECT_EQ(rt::CInt(-32768), -32768);
    EXPECT_EQ(rt::CLng(2147483647.0), 2147483647);
    EXPECT_FALSE(rt::CLng(2147483648.0));
    EXPECT_FALSE(rt::CLng(NAN));
    EXPECT_EQ(rt::Int(-1.5), -2.0);
    EXPECT_EQ(rt::Fix(-1.5), -1.0);
}

TEST(RuntimeNumbers, NumberAsText) {
    EXPECT_EQ(rt::NumberToText(12), "12");
    EXPECT_EQ(rt::NumberToText(-3.5), "-3.5");
    EXPECT_EQ(rt::NumberToText(0.25), "0.25");
    EXPECT_EQ(rt::NumberToText(0), "0");
    EXPECT_EQ(rt::NumberToText(1e20), "1E+20");
    // Str leaves room for the sign, so a number that is not negative starts with a blank.
    EXPECT_EQ(rt::Str(2), " 2");
    EXPECT_EQ(rt::Str(-2), "-2");
}

TEST(RuntimeNumbers, FormatByNumericPattern) {
    const struct {
        double value;
        const char *pattern;
        const char *out;
    } cases[] = {
        {0, "#", ""},
        {7, "#", "7"},
        {0, "##", ""},
        {2, "##", "2"},
        {123, "##", "123"},
        {12, "###", "12"},
        {5, "##.", "5."},
        {5, "00", "05"},
        {123, "00", "123"},
        {0, "0", "0"},
        {1234567, "#,# K", "1,234,567 K"},
        {512, "#,# K", "512 K"},
        {1234.5, "####.##", "1234.5"},
        {1234.567, "####.##", "1234.57"},
        {0.5, "#.##", ".5"},
        {0.5, "0.00", "0.50"},
        {2.675, "0.00", "2.68"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0.00"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"none\"", "none"},
        {0.256, "0%", "26%"},
        {1234567, "#,##0", "1,234,567"},
        {1500000, "#,##0,", "1,500"},
        {3.5, "", "3.5"},
        {2.5, "0.0 sec", "2.5 sec"},
        {0.5, "hh:nn", "12:00"},
    };
    for (const auto &c : cases) EXPECT_EQ(rt::Format(c.value, c.pattern), c.out) << c.value << " " << c.pattern;
}

// Text that parses as a number is formatted as a number, and text that parses as a date is
// formatted as a date. Text that is neither, or an empty pattern, returns the text unchanged.
TEST(RuntimeNumbers, FormatTextPicksNumberOrDate) {
    EXPECT_EQ(rt::FormatText("1/2/05", "mm/dd/yyyy"), "01/02/2005");
    EXPECT_EQ(rt::FormatText("5", "00"), "05");
    EXPECT_EQ(rt::FormatText("abc", "mm/dd/yy"), "abc");
    EXPECT_EQ(rt::FormatText("1/2/05", ""), "1/2/05");
    // A number under a date pattern is a serial date.
    EXPECT_EQ(rt::Format(38354.5, "mm/dd/yyyy hh:nn"), "01/02/2005 12:00");
}

}  // namespace
