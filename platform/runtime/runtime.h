// The run time's text, number and date facilities.
//
// Text is 8-bit Latin-1 in std::string; QString appears only at the Qt
// boundary (ToQt / FromQt).
//
// Dates: DateTime counts whole days from 30 December 1899 (day 0, the zero
// of the date scale) and seconds since midnight. Day 0 at 00:00 is the value
// a failed conversion or a time alone stands on. Times are kept to the
// second. "Now" is read only through the clock here, which tests may set.
//
// Text to date (IsDate / CDate) follows US rules:
//   - numbers in month/day/year order separated by "/", "-" or blanks
//     ("1/2/05", "01-02-2005", "01 02 05"); month/day alone takes the current
//     year; month/year ("1/2005") takes day 1; a first number of three or four
//     digits reads as year/month/day ("2005-01-02");
//   - month names or three-letter abbreviations in any case, with the day
//     and year in either order and optional commas ("Jan 2, 2005",
//     "2 JAN 05", "JAN 01 05", "January 2005");
//   - two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999; years of
//     three or four digits stand as written (100-9999);
//   - an optional time "h:mm" or "h:mm:ss" with optional "AM"/"PM" (or an
//     hour with "AM"/"PM" alone), before or after the date; a time alone is a
//     moment on 30 December 1899;
//   - a lone number ("1030", "3050102") is never a date; day and month are
//     never swapped to make an impossible date fit ("13/1/05" is refused).
//
// Errors of the run time (overflow 6, subscript 9, type mismatch 13) are
// reported by return value (std::optional, false), never by exception.
#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rt {

// Run-time error numbers the callers pass on.
enum ErrorNumber : int {
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrTypeMismatch = 13,
};

// ---------------------------------------------------------------- text

// Latin-1 bytes to QString (every byte maps to one character).
QString ToQt(const std::string &text);
// QString to Latin-1. Characters outside Latin-1 become "?"; *ok (when
// given) tells whether every character fitted.
std::string FromQt(const QString &text, bool *ok = nullptr);
// QString to Latin-1, or nothing when a character lies outside Latin-1.
std::optional<std::string> FromQtStrict(const QString &text);
bool IsLatin1(const QString &text);

// Upper/lower case of Latin-1 letters (accented letters included).
std::string UCase(const std::string &text);
std::string LCase(const std::string &text);
// Blanks (" " only) removed from both ends / the left / the right.
std::string Trim(const std::string &text);
std::string LTrim(const std::string &text);
std::string RTrim(const std::string &text);

// ---------------------------------------------------------------- numbers

// Whole text is a number: optional blanks around, optional sign, digits
// with an optional decimal point, optional exponent ("E" or "e" with
// optional sign and digits). "" and "." are not numbers. No thousands
// separators, currency signs or hexadecimal forms.
bool IsNumeric(const std::string &text);
// The number of a text that passes IsNumeric.
std::optional<double> ToNumber(const std::string &text);
// Leading number of a text: blanks, tabs and line feeds anywhere are
// skipped; reading stops at the first character that cannot continue the
// number; 0 when there is none ("12abc" 12, " 5 mg" 5, "abc" 0, "1 2" 12).
double Val(const std::string &text);

// Rounding to whole numbers.
double RoundHalfEven(double value);  // 2.5 -> 2, 3.5 -> 4 (conversions to whole numbers)
double RoundHalfAway(double value);  // 2.5 -> 3, -2.5 -> -3 (number formatting)
// Round to a number of decimals, halves away from zero.
double RoundTo(double value, int decimals);
// Conversions to 16- and 32-bit whole numbers: halves to even, nothing when
// the result leaves the range (the overflow error).
std::optional<int16_t> CInt(double value);
std::optional<int32_t> CLng(double value);
double Int(double value);  // next whole number below (floor)
double Fix(double value);  // whole part (toward zero)

// Number as text: CStr form ("12", "-3.5", "0.25", up to 15 significant
// digits, "1E+20"), and Str form (the same with a leading blank for numbers
// that are not negative: " 2").
std::string NumberToText(double value);
std::string Str(double value);

// ---------------------------------------------------------------- dates

struct DateTime {
    int64_t days = 0;     // days since 30 December 1899
    int32_t seconds = 0;  // 0 .. 86399 since midnight

    auto operator<=>(const DateTime &) const = default;
    bool operator==(const DateTime &) const = default;

    // The serial number (days and fraction of a day; negative days count
    // as whole days with the time added, as in "-1.25").
    double Serial() const;
    static DateTime FromSerial(double serial);
    bool IsZero() const { return days == 0 && seconds == 0; }
};

// Builds a date; nothing when the parts do not form a real day or time.
std::optional<DateTime> DateSerial(int year, int month, int day);
std::optional<DateTime> MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0);
DateTime TimeSerial(int hour, int minute, int second);  // a moment on day 0

int Year(const DateTime &d);
int Month(const DateTime &d);
int Day(const DateTime &d);
int Hour(const DateTime &d);
int Minute(const DateTime &d);
int Second(const DateTime &d);
int Weekday(const DateTime &d);  // 1 Sunday .. 7 Saturday
int DaysInMonth(int year, int month);
DateTime DateValue(const DateTime &d);  // the day at 00:00
DateTime TimeValue(const DateTime &d);  // the time on day 0

// The clock. Now() is read only through it; tests set a fixed moment.
DateTime Now();
DateTime Date();  // today at 00:00
DateTime Time();  // the time of day on day 0
void SetClock(std::function<DateTime()> clock);
void SetFixedNow(const DateTime &moment);
void ResetClock();  // back to the system's local time

// Text to date by the rules above.
bool IsDate(const std::string &text);
std::optional<DateTime> CDate(const std::string &text);

// Date arithmetic. Intervals: "yyyy" years, "q" quarters, "m" months,
// "y"/"d"/"w" days, "ww" weeks, "h" hours, "n" minutes, "s" seconds (any
// case). Month and year steps keep the day of month, clipped to the last
// day of the month reached. Nothing for an unknown interval or a result
// outside years 100-9999.
std::optional<DateTime> DateAdd(const std::string &interval, int64_t number, const DateTime &d);
// Number of interval boundaries from a to b (negative when b is earlier):
// "d" calendar days, "ww" weeks (Sundays), "w" whole 7-day spans, "m"
// months, "q" quarters, "yyyy" years, "h", "n", "s".
std::optional<int64_t> DateDiff(const std::string &interval, const DateTime &a, const DateTime &b);

// Date by pattern. Codes: d dd ddd dddd, m mm mmm mmmm, yy yyyy (y day of
// the year), h hh, n nn, s ss, AMPM / AM/PM / am/pm / A/P / a/p. "m" or
// "mm" directly after an hour code (literal characters between them
// allowed), or directly before a seconds code, means minutes. Hours run
// 0-23, or 1-12 when the pattern holds an AM/PM code. "\x" and "..." copy
// text as it stands; every other character is copied unchanged.
std::string Format(const DateTime &d, const std::string &pattern);
// Number by pattern: "0" digit, "#" digit shown only when significant, "."
// decimal point, "," between digit places groups thousands, "%" percent,
// "\x" and "..." literals, other characters copied; up to three sections
// split by ";" (positive;negative;zero). The last shown decimal is rounded
// half away from zero. An empty pattern gives NumberToText. A pattern with
// date codes and no "0" or "#" formats the number as a serial date; other
// letters of a number pattern are copied ("0.0 sec").
std::string Format(double value, const std::string &pattern);
// Text by pattern: an empty pattern gives the text unchanged; numeric text
// is formatted as a number, date text as a date; any other text unchanged.
std::string FormatText(const std::string &text, const std::string &pattern);
// Date as plain text ("standard" conversion): "m/d/yyyy", with
// " h:mm:ss AM" when it has a time; a moment of day 0 shows the time alone.
std::string DateToText(const DateTime &d);

// Month names for "mmm"/"mmmm" (1-12).
const char *MonthAbbrev(int month);
const char *MonthName(int month);

}  // namespace rt
