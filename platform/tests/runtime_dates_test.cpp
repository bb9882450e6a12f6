/*
 * Tests the date part of the rt runtime. DateTime counts days from 30 December 1899, with the time
 * as a fraction of a day. CDate and IsDate parse text by US month/day/year rules, Format and
 * DateToText write dates as text, and DateAdd and DateDiff do date arithmetic. The fixture pins
 * the clock before each test and restores it afterwards. Every result that takes the current year,
 * such as "1/2" or "Mar 5", therefore comes out in 2026.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

namespace {

// Builds an expected value. If MakeDateTime refuses the fields, the test records a failure and
// gets DateTime{} (day 0) so it can keep running. Hour, minute and second default to midnight.
rt::DateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    auto v = rt::MakeDateTime(y, m, d, h, n, s);
    EXPECT_TRUE(v.has_value());
    return v.value_or(rt::DateTime{});
}

class RuntimeDates : public ::testing::Test {
protected:
    // SetFixedNow makes Now, Date and Time return 15 March 2026 09:45:30. ResetClock in TearDown
    // stops this pinned value from reaching other suites.
    void SetUp() override { rt::SetFixedNow(At(2026, 3, 15, 9, 45, 30)); }
    void TearDown() override { rt::ResetClock(); }
};

// Day 0 is 30 December 1899, so 31 December is day 1 and 1 January 1900 is day 2. Noon adds 0.5 to
// the serial. A serial of -1.25 is day -1 plus a quarter day (06:00), and the fraction's sign
// follows the day. FromSerial turns serials outside the supported years into DateTime{}, while
// 2958465.5 is still 31 December 9999 at noon. Weekday numbers run from 1 for Sunday to 7 for
// Saturday.
TEST_F(RuntimeDates, SerialScaleStartsOn30December1899) {
    EXPECT_EQ(rt::DateTime{}, At(1899, 12, 30));
    EXPECT_EQ(At(1900, 1, 1).days, 2);
    EXPECT_EQ(At(2005, 1, 2).days, 38354);
    EXPECT_DOUBLE_EQ(At(2005, 1, 2, 12).Serial(), 38354.5);
    EXPECT_EQ(rt::DateTime::FromSerial(38354.5), At(2005, 1, 2, 12));
    // Before day 0 the time still counts forward from midnight.
    EXPECT_DOUBLE_EQ(At(1899, 12, 29, 6).Serial(), -1.25);
    EXPECT_EQ(rt::DateTime::FromSerial(-1.25), At(1899, 12, 29, 6));
    // Serials beyond the years 100-9999 name no date.
    EXPECT_EQ(rt::DateTime::FromSerial(1e300), rt::DateTime{});
    EXPECT_EQ(rt::DateTime::FromSerial(-1e9), rt::DateTime{});
    EXPECT_EQ(rt::DateTime::FromSerial(2958465.5), At(9999, 12, 31, 12));
    EXPECT_EQ(rt::Weekday(At(2005, 1, 2)), 1);  // a Sunday
    EXPECT_EQ(rt::Weekday(rt::DateTime{}), 7);  // a Saturday
}

TEST_F(RuntimeDates, ClockCanBeSetAndReset) {
    EXPECT_EQ(rt::Now(), At(2026, 3, 15, 9, 45, 30));
    EXPECT_EQ(rt::Date(), At(2026, 3, 15));
    EXPECT_EQ(rt::Time(), rt::TimeSerial(9, 45, 30));
    // Once reset, Now reads the real clock, so only a lower bound on the year can be checked.
    rt::ResetClock();
    int year = rt::Year(rt::Now());
    EXPECT_GE(year, 2024);
}

// A row with y equal to 0 must be refused, and its other fields are ignored.
struct ParseCase {
    const char *text;
    int y, m, d, h, n, s;  // y == 0: refused
};

// The year may be left out, in which case it is the clock's year: "1/2" gives 2026. Month and year
// alone give day 1: "1/2005" is 1 January 2005. Two-digit years 00 to 29 fall in the 2000s and 30
// to 99 in the 1900s. The parser refuses unseparated digit runs, impossible dates, words like NOW,
// separators such as comma, dot or @, doubled or leading separators, years of five digits, and
// extra fields.
TEST_F(RuntimeDates, CDateByUsRules) {
    const ParseCase cases[] = {
        // numeric month/day/year
        {"1/2/05", 2005, 1, 2, 0, 0, 0},
        {"01/02/2005", 2005, 1, 2, 0, 0, 0},
        {"1-2-05", 2005, 1, 2, 0, 0, 0},
        {"01 02 05", 2005, 1, 2, 0, 0, 0},
        {"  1/2/05  ", 2005, 1, 2, 0, 0, 0},
        {"2005-01-02", 2005, 1, 2, 0, 0, 0},
        {"1/2", 2026, 1, 2, 0, 0, 0},
        {"1/2005", 2005, 1, 1, 0, 0, 0},
        {"2/29/04", 2004, 2, 29, 0, 0, 0},
        // the two-digit year window
        {"1/2/29", 2029, 1, 2, 0, 0, 0},
        {"1/2/30", 1930, 1, 2, 0, 0, 0},
        {"1/2/99", 1999, 1, 2, 0, 0, 0},
        {"1/2/00", 2000, 1, 2, 0, 0, 0},
        {"12/30/1899", 1899, 12, 30, 0, 0, 0},
        {"1/2/1799", 1799, 1, 2, 0, 0, 0},
        // month names
        {"Jan 2, 2005", 2005, 1, 2, 0, 0, 0},
        {"2 JAN 05", 2005, 1, 2, 0, 0, 0},
        {"01 JAN 05", 2005, 1, 1, 0, 0, 0},
        {"JAN 01 05", 2005, 1, 1, 0, 0, 0},
        {"JAN 2 05", 2005, 1, 2, 0, 0, 0},
        {"january 2 2005", 2005, 1, 2, 0, 0, 0},
        {"Sep 30, 2026", 2026, 9, 30, 0, 0, 0},
        {"Mar 5", 2026, 3, 5, 0, 0, 0},
        {"May 2005", 2005, 5, 1, 0, 0, 0},
        // with a time
        {"01/02/2005 14:30", 2005, 1, 2, 14, 30, 0},
        {"1/2/05 10:00 AM", 2005, 1, 2, 10, 0, 0},
        {"1/2/05 12:00 AM", 2005, 1, 2, 0, 0, 0},
        {"1/2/05 12:15 PM", 2005, 1, 2, 12, 15, 0},
        {"01/02/2005 00:00:01", 2005, 1, 2, 0, 0, 1},
        {"1/2/05 9:30PM", 2005, 1, 2, 21, 30, 0},
        {"1/2/05 10 PM", 2005, 1, 2, 22, 0, 0},
        {"Jan 2, 2005 23:59:59", 2005, 1, 2, 23, 59, 59},
        {"10:30 1/2/05", 2005, 1, 2, 10, 30, 0},
        // a time alone is a moment of day 0
        {"10:30", 1899, 12, 30, 10, 30, 0},
        {"10:30:15", 1899, 12, 30, 10, 30, 15},
        {"9:30 PM", 1899, 12, 30, 21, 30, 0},
        {"12:00 PM", 1899, 12, 30, 12, 0, 0},
        // refused
        {"", 0, 0, 0, 0, 0, 0},
        {"   ", 0, 0, 0, 0, 0, 0},
        {"1030", 0, 0, 0, 0, 0, 0},
        {"3050102", 0, 0, 0, 0, 0, 0},
        {"2005", 0, 0, 0, 0, 0, 0},
        {"010205", 0, 0, 0, 0, 0, 0},
        {"13/45/05", 0, 0, 0, 0, 0, 0},
        {"13/1/05", 0, 0, 0, 0, 0, 0},
        {"2/30/05", 0, 0, 0, 0, 0, 0},
        {"2/29/05", 0, 0, 0, 0, 0, 0},
        {"0/1/05", 0, 0, 0, 0, 0, 0},
        {"T", 0, 0, 0, 0, 0, 0},
        {"NOW", 0, 0, 0, 0, 0, 0},
        {"NOON", 0, 0, 0, 0, 0, 0},
        {"TOMORROW", 0, 0, 0, 0, 0, 0},
        {"2JAN05", 0, 0, 0, 0, 0, 0},
        {"JAN", 0, 0, 0, 0, 0, 0},
        {"1/2/05@10:00", 0, 0, 0, 0, 0, 0},
        {"24:00", 0, 0, 0, 0, 0, 0},
        {"10:60", 0, 0, 0, 0, 0, 0},
        {"13:00 PM", 0, 0, 0, 0, 0, 0},
        {"1/2/05 10:00 11:00", 0, 0, 0, 0, 0, 0},
        {"/1/2/05", 0, 0, 0, 0, 0, 0},
        {"1//2/05", 0, 0, 0, 0, 0, 0},
        {"1,2,05", 0, 0, 0, 0, 0, 0},
        {"1.2.05", 0, 0, 0, 0, 0, 0},
        {"-5", 0, 0, 0, 0, 0, 0},
        {"1/2/12345", 0, 0, 0, 0, 0, 0},
        {"Jan 2 3 2005", 0, 0, 0, 0, 0, 0},
        {"Jan Feb 2005", 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        auto v = rt::CDate(c.text);
        // IsDate must agree with CDate on every row, the refused rows included.
        EXPECT_EQ(rt::IsDate(c.text), v.has_value()) << c.text;
        if (c.y == 0) {
            EXPECT_FALSE(v.has_value()) << c.text;
        } else {
            // ASSERT ends the loop on a refusal, so *v is never read from an empty optional.
            ASSERT_TRUE(v.has_value()) << c.text;
            EXPECT_EQ(*v, At(c.y, c.m, c.d, c.h, c.n, c.s)) << c.text;
        }
    }
}

// Pattern letters are case-insensitive, and 'n' is minutes. After an hour, 'mm' means minutes
// ("hh:mm" gives 14:30); elsewhere it means the month. AMPM and AM/PM switch to a 12-hour clock,
// where hour 0 prints as 12 AM and hour 12 as 12 PM. 'y' is the day of the year: 31 December 2000,
// a leap year, is day 366. Quoted text and '0' are copied as they stand. A time with no date
// prints day 0 as 12/30/1899.
TEST_F(RuntimeDates, FormatByPattern) {
    const rt::DateTime afternoon = At(2005, 1, 2, 14, 30, 5);
    const rt::DateTime morning = At(2005, 1, 2, 9, 5, 0);
    const struct {
        rt::DateTime d;
        const char *pattern;
        const char *out;
    } cases[] = {
        {afternoon, "mm/dd/yy", "01/02/05"},
        {afternoon, "mm/dd/yyyy", "01/02/2005"},
        {afternoon, "m/d/yy", "1/2/05"},
        {afternoon, "mm/dd/yy@hh:nn", "01/02/05@14:30"},
        {afternoon, "mm/dd/yy@hh:nn ", "01/02/05@14:30 "},
        {afternoon, "mm/dd/yy @ hh:nn", "01/02/05 @ 14:30"},
        {afternoon, "mm/dd/yy@hh:mm", "01/02/05@14:30"},
        {afternoon, "mmm d, yyyy", "Jan 2, 2005"},
        {afternoon, "mmm dd, yyyy", "Jan 02, 2005"},
        {afternoon, "mmm d, yyyy@hh:nn", "Jan 2, 2005@14:30"},
        {afternoon, "mmm d, yyyy@hh:mm", "Jan 2, 2005@14:30"},
        {afternoon, "mmm ,d yyyy@hh:nn", "Jan ,2 2005@14:30"},
        {afternoon, "mmm d, yyyy@h:nn AMPM", "Jan 2, 2005@2:30 PM"},
        {morning, "mmm d, yyyy@h:nn AMPM", "Jan 2, 2005@9:05 AM"},
        {At(2005, 1, 2, 0, 15), "h:nn AMPM", "12:15 AM"},
        {At(2005, 1, 2, 12, 15), "hh:nn AM/PM", "12:15 PM"},
        {afternoon, "mmm d, yyyy hh:nn", "Jan 2, 2005 14:30"},
        {afternoon, "mmm d, yyyy hh:nn:ss", "Jan 2, 2005 14:30:05"},
        {afternoon, "hh:nn", "14:30"},
        {morning, "h:n", "9:5"},
        {afternoon, "mmddyyyyhhnnss", "01022005143005"},
        {afternoon, "mmddyyyy000000", "01022005000000"},
        {afternoon, "MM/DD/YYYY", "01/02/2005"},
        {afternoon, "mmmm d", "January 2"},
        {afternoon, "ddd dddd", "Sun Sunday"},
        {afternoon, "hh:mm:ss", "14:30:05"},
        {afternoon, "\"on\" mm/dd", "on 01/02"},
        {At(1799, 7, 4), "mm/dd/yyyy", "07/04/1799"},
        {At(2000, 12, 31), "y", "366"},
        {rt::TimeSerial(10, 30, 0), "mm/dd/yyyy", "12/30/1899"},
    };
    for (const auto &c : cases) EXPECT_EQ(rt::Format(c.d, c.pattern), c.out) << c.pattern;
}

TEST_F(RuntimeDates, TextFormattedAsADate) {
    // Month and day alone take the current year of the clock.
    EXPECT_EQ(rt::FormatText("01/02", "mm/dd/yy"), "01/02/26");
    // The parsed text had no seconds, so the ss field prints 00.
    EXPECT_EQ(rt::FormatText("Jan 2, 2005 14:30", "mmm d, yyyy hh:nn:ss"), "Jan 2, 2005 14:30:00");
    // Text that CDate refuses comes back unchanged instead of failing.
    EXPECT_EQ(rt::FormatText("13/45/05", "mm/dd/yy"), "13/45/05");
}

// A date at midnight prints without a time, and a day-0 value prints the time alone. Any other
// value prints both, with a 12-hour time that includes seconds. An empty Format pattern gives the
// same form.
TEST_F(RuntimeDates, DateToTextIsThePlainForm) {
    EXPECT_EQ(rt::DateToText(At(2005, 1, 2)), "1/2/2005");
    EXPECT_EQ(rt::DateToText(At(2005, 1, 2, 14, 30)), "1/2/2005 2:30:00 PM");
    EXPECT_EQ(rt::DateToText(rt::TimeSerial(10, 30, 0)), "10:30:00 AM");
    EXPECT_EQ(rt::Format(At(2005, 1, 2), ""), "1/2/2005");
}

// Month, quarter and year steps clip to the end of the target month: 31 January 2026 plus one
// month is 28 February, but in 2024 it is 29 February. A quarter is three months, so 30 November
// plus one quarter is 28 February 2027. "ww" steps seven days, and interval letters are
// case-insensitive. The time of day carries over unchanged.
TEST_F(RuntimeDates, DateAddClipsToMonthEnd) {
    const struct {
        const char *interval;
        int64_t n;
        rt::DateTime from, to;
    } cases[] = {
        {"d", 3, At(2026, 3, 15, 9), At(2026, 3, 18, 9)},
        {"d", -15, At(2026, 3, 15), At(2026, 2, 28)},
        {"ww", 2, At(2026, 3, 15), At(2026, 3, 29)},
        {"m", 1, At(2026, 1, 31, 8), At(2026, 2, 28, 8)},
        {"m", 1, At(2024, 1, 31), At(2024, 2, 29)},
        {"m", -1, At(2026, 3, 31), At(2026, 2, 28)},
        {"m", 13, At(2026, 1, 15), At(2027, 2, 15)},
        {"yyyy", 1, At(2024, 2, 29), At(2025, 2, 28)},
        {"q", 1, At(2026, 11, 30), At(2027, 2, 28)},
        {"h", 20, At(2026, 3, 15, 9), At(2026, 3, 16, 5)},
        {"n", -30, At(2026, 3, 15, 0, 10), At(2026, 3, 14, 23, 40)},
        {"s", 61, At(2026, 3, 15), At(2026, 3, 15, 0, 1, 1)},
        {"D", 1, At(2026, 12, 31), At(2027, 1, 1)},
        {"d", -1, At(1899, 12, 30, 6), At(1899, 12, 29, 6)},
    };
    for (const auto &c : cases) {
        auto r = rt::DateAdd(c.interval, c.n, c.from);
        ASSERT_TRUE(r.has_value()) << c.interval << c.n;
        EXPECT_EQ(*r, c.to) << c.interval << c.n;
    }
    // An unknown interval gives no result. So does a result past year 9999: 99999999 days or
    // 100000 months from 2026 lands thousands of years beyond it.
    EXPECT_FALSE(rt::DateAdd("x", 1, At(2026, 1, 1)));
    EXPECT_FALSE(rt::DateAdd("d", 99999999, At(2026, 1, 1)));
    EXPECT_FALSE(rt::DateAdd("m", 100000, At(2026, 1, 1)));
}

// DateDiff counts boundaries crossed, not whole units elapsed: 23:00 to 01:00 the next day crosses
// midnight once, so the answer is 1. "w" counts whole seven-day spans, so 1 to 14 March (13 days)
// gives 1. "ww" counts week starts crossed.
TEST_F(RuntimeDates, DateDiffCountsBoundaries) {
    EXPECT_EQ(rt::DateDiff("d", At(2026, 3, 15, 23), At(2026, 3, 16, 1)), 1);
    EXPECT_EQ(rt::DateDiff("d", At(2026, 3, 16), At(2026, 3, 15)), -1);
    EXPECT_EQ(rt::DateDiff("m", At(2026, 1, 31), At(2026, 2, 1)), 1);
    EXPECT_EQ(rt::DateDiff("yyyy", At(2025, 12, 31), At(2026, 1, 1)), 1);
    EXPECT_EQ(rt::DateDiff("h", At(2026, 3, 15, 9, 59), At(2026, 3, 15, 10, 0)), 1);
    EXPECT_EQ(rt::DateDiff("n", At(2026, 3, 15, 9, 0, 59), At(2026, 3, 15, 9, 1, 0)), 1);
    EXPECT_EQ(rt::DateDiff("w", At(2026, 3, 1), At(2026, 3, 14)), 1);
    // 14 March 2026 is a Saturday, 15 March a Sunday.
    EXPECT_EQ(rt::DateDiff("ww", At(2026, 3, 14), At(2026, 3, 15)), 1);
    EXPECT_FALSE(rt::DateDiff("zz", At(2026, 3, 14), At(2026, 3, 15)));
}

}  // namespace
