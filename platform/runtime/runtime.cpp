/*
 * Runtime helpers: Latin-1 conversion between std::string and QString, case folding and trimming,
 * strict and lenient number reading, rounding and integer conversion, dates, and pattern
 * formatting of dates and numbers. A DateTime holds a whole day count from 1899-12-30 plus the
 * seconds into that day. The civil-date routines turn it into a year, month and day, and every
 * date routine goes through them. A process-wide clock function, guarded by a mutex, is read by
 * Now and replaced by SetClock, SetFixedNow and ResetClock. DecimalRound is the one decimal
 * rounder, shared by RoundTo and the number patterns. Format(double) sends a pattern either to the
 * date path or to the number path.
 */
#include "platform/runtime/runtime.h"

#include <QDateTime>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace rt {

// ================================================================ text

QString ToQt(const std::string &text) {
    // Each byte becomes the code point of the same value, so bytes 0x80-0xFF come back as
    // U+0080-U+00FF. The length is passed explicitly, so embedded NUL bytes are kept.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Works on UTF-16 units, so a character written as a surrogate pair always fails. Empty text gives
// true.
bool IsLatin1(const QString &text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

std::string FromQt(const QString &text, bool *ok) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    bool fits = true;
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            out.push_back('?');
            fits = false;
        } else {
            out.push_back(static_cast<char>(c.unicode()));
        }
    }
    if (ok) *ok = fits;
    return out;
}

// Turns the lossy conversion into all-or-nothing: nullopt as soon as any unit would have been
// replaced.
std::optional<std::string> FromQtStrict(const QString &text) {
    bool ok = false;
    std::string s = FromQt(text, &ok);
    if (!ok) return std::nullopt;
    return s;
}

// Does not depend on the locale. ASCII a-z and the Latin-1 bytes 0xE0-0xFE, except 0xF7, move down
// by 0x20. Every other byte, 0xFF included, is left as it is.
std::string UCase(const std::string &text) {
    std::string s = text;
    for (char &ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            ch = static_cast<char>(c - 0x20);
    }
    return s;
}

// Mirror of UCase: A-Z and 0xC0-0xDE, except 0xD7, move up by 0x20.
std::string LCase(const std::string &text) {
    std::string s = text;
    for (char &ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
    }
    return s;
}

// Strips only the space character 0x20. Tabs and line breaks stay.
std::string LTrim(const std::string &text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return text.substr(i);
}

// Same rule at the right end; Trim strips the right end first, then the left.
std::string RTrim(const std::string &text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

std::string Trim(const std::string &text) { return LTrim(RTrim(text)); }

// ================================================================ numbers

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Uses the same strict grammar as ToNumber, so "1,000" and "12abc" are not numeric.
bool IsNumeric(const std::string &text) { return ToNumber(text).has_value(); }

// Strict reading. Blanks and tabs may surround the number. A sign is optional, the digits may have
// one point, and an exponent is optional. Anything else fails. " -1.5e3 " gives -1500, ".5" gives
// 0.5, "5." gives 5, and "1e" fails. Because letters are rejected, strtod never sees "inf" or
// hexadecimal text.
std::optional<double> ToNumber(const std::string &text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < e && IsDigit(text[i])) ++i, ++digits;
    if (i < e && text[i] == '.') {
        ++i;
        while (i < e && IsDigit(text[i])) ++i, ++digits;
    }
    // Counts digits on both sides of the point, so "+", "." or "-." alone fail.
    if (digits == 0) return std::nullopt;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
        size_t ed = 0;
        while (i < e && IsDigit(text[i])) ++i, ++ed;
        if (ed == 0) return std::nullopt;
    }
    // Trailing characters make the whole text fail, for example "12 kg".
    if (i != e) return std::nullopt;
    // Only the span already checked is handed to strtod. A result that overflows, such as "1e999",
    // becomes infinite and is rejected just below.
    std::string core = text.substr(b, e - b);
    double v = std::strtod(core.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Lenient reading. Blanks, tabs, CR and LF are removed everywhere first, so "1 2 3" reads 123.
// Then the longest numeric prefix is taken and the rest ignored: "12abc" gives 12. No digits, or
// an overflow, gives 0.
double Val(const std::string &text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s.push_back(c);
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) num.push_back(s[i++]), ++digits;
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && IsDigit(s[i])) num.push_back(s[i++]), ++digits;
    }
    if (digits == 0) return 0.0;
    // 'd' or 'D' also marks an exponent and is rewritten as 'e' for strtod, so "1d3" gives 1000.
    // An exponent letter with no digits after it is dropped: "12e" gives 12.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string ex = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex.push_back(s[j++]);
        size_t ed = 0;
        while (j < s.size() && IsDigit(s[j])) ex.push_back(s[j++]), ++ed;
        if (ed > 0) num += ex;
    }
    double v = std::strtod(num.c_str(), nullptr);
    if (!std::isfinite(v)) return 0.0;
    return v;
}

double RoundHalfEven(double value) { return std::nearbyint(value); }

// Half away from zero: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double value) { return std::round(value); }

// Int floors and Fix truncates, so they differ only for negative values: -1.5 gives -2 from Int
// and -1 from Fix.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

// Rounds half to even before the range check, so 32767.4 gives 32767 but 32767.5 rounds to 32768
// and fails. NaN and infinity give nullopt.
std::optional<int16_t> CInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double r = RoundHalfEven(value);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

// Same rule as CInt over the 32-bit range: 2147483647.5 rounds to 2147483648 and fails.
std::optional<int32_t> CLng(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

namespace {

// A non-negative number as decimal digits, read at 15 significant digits
// (so 2.675 rounds as written, to 2.68) and rounded half away from zero to
// a number of decimals.
struct Decimal {
    std::string whole;  // no leading zeros; "" for zero
    std::string frac;   // exactly `decimals` digits
};

// Expects a finite value, because the parsing below assumes the d.dddde±xx shape. "%.14e" keeps 15
// significant digits, so binary noise below that is gone before rounding. Trace for 2.675 at 2
// decimals: the mantissa is "267500000000000" with exp10 = 0, so pointPos = 1 and cut = 3.
// digits[3] is '5', so "267" rounds up to "268", giving whole "2" and frac "68".
Decimal DecimalRound(double value, int decimals) {
    Decimal out;
    value = std::fabs(value);
    if (decimals < 0) decimals = 0;
    char buf[64];
    // fabs removed any sign, so buf[0] is the first digit and buf[1] is the point.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: d.dddddddddddddde[+-]xx
    std::string mant;
    mant.push_back(buf[0]);
    const char *p = buf + 2;
    while (*p && *p != 'e') mant.push_back(*p++);
    int exp10 = std::atoi(p + 1);
    // Digits: mant with the point after (exp10 + 1) digits.
    int pointPos = exp10 + 1;  // digits before the point
    std::string digits = mant;
    // Pad so that the point and `decimals` places exist.
    if (pointPos <= 0) {
        // A value below 1 gets enough leading zeros for one integer digit. For 0.004, exp10 = -3
        // gives pointPos = -2, so three zeros are prepended and pointPos becomes 1.
        digits = std::string(static_cast<size_t>(-pointPos + 1), '0') + digits;
        pointPos = 1;
    }
    while (static_cast<int>(digits.size()) < pointPos + decimals + 1) digits.push_back('0');
    // Round at pointPos + decimals.
    int cut = pointPos + decimals;
    // Half up on the first dropped digit of the 15-digit string. The sign was removed, so for the
    // caller this is half away from zero.
    bool up = digits[static_cast<size_t>(cut)] >= '5';
    digits.resize(static_cast<size_t>(cut));
    if (up) {
        int k = cut - 1;
        while (k >= 0) {
            if (digits[static_cast<size_t>(k)] == '9') {
                digits[static_cast<size_t>(k)] = '0';
                --k;
            } else {
                ++digits[static_cast<size_t>(k)];
                break;
            }
        }
        // A carry out of the top digit adds a new leading 1 and moves the point right. 9.996 at 2
        // decimals becomes "999", then "000" with a carry, then "1000", giving whole "10" and frac
        // "00".
        if (k < 0) {
            digits.insert(digits.begin(), '1');
            ++pointPos;
        }
    }
    out.whole = digits.substr(0, static_cast<size_t>(pointPos));
    out.frac = digits.substr(static_cast<size_t>(pointPos));
    // A zero integer part ends up as "", so every caller prints its own "0" when it needs one.
    size_t nz = 0;
    while (nz < out.whole.size() && out.whole[nz] == '0') ++nz;
    out.whole = out.whole.substr(nz);
    return out;
}

}  // namespace

// Infinity and NaN come back unchanged. Negative decimals round to a whole number. The sign is put
// back after reading, so -0.004 at 2 decimals gives a negative zero.
double RoundTo(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    Decimal d = DecimalRound(value, decimals);
    std::string s = (d.whole.empty() ? "0" : d.whole);
    if (!d.frac.empty()) s += "." + d.frac;
    double r = std::strtod(s.c_str(), nullptr);
    return value < 0 ? -r : r;
}

// Zero is handled first, so -0.0 also prints "0". "%.15g" hides binary noise: 0.1+0.2 prints
// "0.3". Exponent forms are rewritten with an upper-case E and an explicit sign: 1e20 gives
// "1E+20", 1e-5 gives "1E-05" and 1e100 gives "1E+100".
std::string NumberToText(double value) {
    if (value == 0.0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    size_t e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string ex = s.substr(e + 1);
        char sign = '+';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0];
            ex = ex.substr(1);
        }
        while (ex.size() > 2 && ex[0] == '0') ex = ex.substr(1);
        s = mant + "E" + sign + ex;
    }
    return s;
}

// A non-negative value, negative zero included, gets a leading space in the place where a negative
// value has its '-'.
std::string Str(double value) {
    std::string s = NumberToText(value);
    if (value >= 0) s = " " + s;
    return s;
}

// ================================================================ dates

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from 1 March, so a leap day is the last day of its year. Days are grouped into
    // 400-year eras of 146097 days. Trace for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306
    // and doe = 135080. 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Exact inverse of DaysFromCivil over the same March-based eras. It returns the civil year, month
// (1-12) and day.
void CivilFromDays(int64_t z, int &y, int &m, int &d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// The 1970-based day number of 1899-12-30, which is -25569. Adding it to DateTime::days gives the
// input that CivilFromDays expects, and subtracting it does the reverse.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// Rounds toward negative infinity where plain '/' truncates: FloorDiv(-1, 86400) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Keeps seconds in [0, 86400) whatever the sign of total: -1 gives day -1 at 86399 seconds.
DateTime FromTotalSeconds(int64_t total) {
    DateTime d;
    d.days = FloorDiv(total, kSecondsPerDay);
    d.seconds = static_cast<int32_t>(total - d.days * kSecondsPerDay);
    return d;
}

// Inverse of FromTotalSeconds. Day -1 at 21600 seconds gives -64800, which is 6 hours after the
// start of day -1 on a plain time line.
int64_t TotalSeconds(const DateTime &d) { return d.days * kSecondsPerDay + d.seconds; }

// The range accepted for every date built or reached by arithmetic.
bool YearInRange(int y) { return y >= 100 && y <= 9999; }

const char *const kMonthAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kMonthName[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char *const kDayAbbrev[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kDayName[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Guards gClock. An empty gClock means that Now reads the system clock.
std::mutex gClockMutex;
std::function<DateTime()> gClock;

// Local time from Qt, to whole seconds; milliseconds are dropped.
DateTime SystemNow() {
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    DateTime out;
    out.days = DaysFromCivil(d.year(), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())) -
               kEpochOffset;
    out.seconds = t.hour() * 3600 + t.minute() * 60 + t.second();
    return out;
}

}  // namespace

// The time fraction is added to a non-negative day and subtracted from a negative one. Day -1 at
// 21600 seconds gives -1.25, not -0.75: the fraction's sign follows the day number.
double DateTime::Serial() const {
    double frac = static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay);
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// The day comes from truncating toward zero, and the time from |fraction| rounded to the nearest
// second. 2.5 gives day 2 at 43200 seconds, and -1.25 gives day -1 at 21600 seconds, matching
// Serial.
DateTime DateTime::FromSerial(double serial) {
    DateTime d;
    // Beyond the years 100-9999 a serial names no date: day 0 stands for it.
    if (!std::isfinite(serial) || serial < -657435.0 || serial >= 2958466.0) return d;
    double whole = serial >= 0 ? std::floor(serial) : std::ceil(serial);
    double frac = std::fabs(serial - whole);
    int64_t secs = std::llround(frac * static_cast<double>(kSecondsPerDay));
    d.days = static_cast<int64_t>(whole);
    // Rounding can reach a full day: 0.9999999999 gives 86400 seconds, which becomes day 1 at 0
    // seconds.
    if (secs >= kSecondsPerDay) {
        secs -= kSecondsPerDay;
        d.days += 1;
    }
    d.seconds = static_cast<int32_t>(secs);
    return d;
}

// Gregorian leap rule: 1900 has 28 February days and 2000 has 29. A month outside 1-12 gives 0,
// which callers use to reject the date.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

// Strict, with no rollover: February 29 of 2023, month 13 and day 0 all give nullopt, as does any
// year outside 100-9999.
std::optional<DateTime> DateSerial(int year, int month, int day) {
    if (!YearInRange(year) || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    DateTime d;
    d.days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
    return d;
}

// Adds a clock time to a checked date; hour 24 and second 60 are rejected.
std::optional<DateTime> MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    auto d = DateSerial(year, month, day);
    if (!d || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    d->seconds = hour * 3600 + minute * 60 + second;
    return d;
}

// No range checks: out-of-range parts roll into whole days. (25,0,0) gives day 1 at 3600 seconds,
// and (-1,0,0) gives day -1 at 82800 seconds.
DateTime TimeSerial(int hour, int minute, int second) {
    return FromTotalSeconds(static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second);
}

// Each of Year, Month and Day runs the full civil conversion again. Callers that need all three,
// such as Format, call CivilFromDays once themselves.
int Year(const DateTime &d) {
    int y, m, dd;
    CivilFromDays(d.days + kEpochOffset, y, m, dd);
    return y;
}
int Month(const DateTime &d) {
    int y, m, dd;
    CivilFromDays(d.days + kEpochOffset, y, m, dd);
    return m;
}
int Day(const DateTime &d) {
    int y, m, dd;
    CivilFromDays(d.days + kEpochOffset, y, m, dd);
    return dd;
}
// These assume seconds lie in [0, 86400), which FromTotalSeconds, FromSerial and MakeDateTime
// keep.
int Hour(const DateTime &d) { return d.seconds / 3600; }
int Minute(const DateTime &d) { return (d.seconds / 60) % 60; }
int Second(const DateTime &d) { return d.seconds % 60; }
// Returns 1 for Sunday through 7 for Saturday. Day 0 gives (0+6) % 7 = 6, so it returns 7.
int Weekday(const DateTime &d) {
    // Day 0 was a Saturday.
    int64_t w = (d.days + 6) % 7;
    // C++ '%' keeps the sign of the dividend. Day -7 gives -1, which is corrected to 6, so it
    // returns 7, again a Saturday.
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

DateTime DateValue(const DateTime &d) { return DateTime{d.days, 0}; }
DateTime TimeValue(const DateTime &d) { return DateTime{0, d.seconds}; }

// The clock is copied under the lock and called after the lock is released. A clock function may
// therefore call SetClock without deadlocking, and slow clocks do not block each other.
DateTime Now() {
    std::function<DateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(gClockMutex);
        clock = gClock;
    }
    return clock ? clock() : SystemNow();
}

// Date keeps only the day of Now and Time only its seconds, so Time() lies on day 0.
DateTime Date() { return DateValue(Now()); }
DateTime Time() { return TimeValue(Now()); }

// Passing an empty function, as ResetClock does, returns to the system clock.
void SetClock(std::function<DateTime()> clock) {
    std::lock_guard<std::mutex> lock(gClockMutex);
    gClock = std::move(clock);
}

// The moment is captured by value, so Now keeps returning it until the clock is replaced.
void SetFixedNow(const DateTime &moment) {
    SetClock([moment] { return moment; });
}

void ResetClock() { SetClock(nullptr); }

// A month outside 1-12 gives an empty string rather than failing.
const char *MonthAbbrev(int month) { return (month >= 1 && month <= 12) ? kMonthAbbrev[month - 1] : ""; }
const char *MonthName(int month) { return (month >= 1 && month <= 12) ? kMonthName[month - 1] : ""; }

// ---------------------------------------------------------------- parsing

namespace {

// Num is a run of digits, Word a run of ASCII letters, and Sep one of '/', '-' or ','.
enum class Tok { Num, Word, Colon, Sep };

struct Token {
    Tok kind;
    std::string text;
    bool spaceBefore = false;  // a blank stood right before it
};

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Blanks and tabs make no token; they only set spaceBefore on the next token. Words are
// upper-cased. "Mar 5, 2024 3:07 pm" gives MAR, 5, ",", 2024, 3, ":", 07, PM.
bool Tokenize(const std::string &text, std::vector<Token> &out) {
    size_t i = 0;
    bool space = false;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t') {
            space = true;
            ++i;
            continue;
        }
        Token t;
        t.spaceBefore = space;
        space = false;
        if (IsDigit(c)) {
            t.kind = Tok::Num;
            while (i < text.size() && IsDigit(text[i])) t.text.push_back(text[i++]);
        } else if (IsAlpha(c)) {
            t.kind = Tok::Word;
            while (i < text.size() && IsAlpha(text[i])) t.text.push_back(static_cast<char>(std::toupper(text[i++])));
        } else if (c == ':') {
            t.kind = Tok::Colon;
            t.text = ":";
            ++i;
        } else if (c == '/' || c == '-' || c == ',') {
            t.kind = Tok::Sep;
            t.text = std::string(1, c);
            ++i;
        } else {
            // Any other character, such as a '.', a non-ASCII byte or a line break, makes the
            // whole text fail.
            return false;
        }
        out.push_back(t);
    }
    return true;
}

// Accepts a three-letter abbreviation, a full name or "SEPT". 0 means the word is no month.
int MonthFromWord(const std::string &w) {
    for (int m = 0; m < 12; ++m) {
        std::string abbr = UCase(kMonthAbbrev[m]);
        std::string full = UCase(kMonthName[m]);
        if (w == abbr || w == full) return m + 1;
    }
    if (w == "SEPT") return 9;
    return 0;
}

// Callers reject numbers longer than four digits before calling, so the int cannot overflow.
int ToInt(const std::string &digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// A year as written: one or two digits through the 2029 window.
int WindowYear(const std::string &digits) {
    // One or two digits map 0-29 to 2000-2029 and 30-99 to 1930-1999: "29" gives 2029, "30" gives
    // 1930 and "5" gives 2005. Three or four digits stand as written, so "024" gives year 24,
    // which MakeDateTime later rejects.
    int v = ToInt(digits);
    if (digits.size() <= 2) return v < 30 ? 2000 + v : 1900 + v;
    return v;
}

// Two passes. The first finds at most one time and marks its tokens as used. The second builds the
// date from the unused tokens. A text that holds only a time gives that time on day 0. Every date
// and time is checked at the end by MakeDateTime.
bool ParseDateTime(const std::string &text, DateTime &result) {
    std::vector<Token> toks;
    if (!Tokenize(text, toks) || toks.empty()) return false;

    // The time: h:mm[:ss] [AM|PM], or h AM|PM.
    bool haveTime = false;
    int hour = 0, minute = 0, second = 0;
    std::vector<bool> used(toks.size(), false);
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Tok::Num) continue;
        size_t j = i;
        int h = -1, mi = 0, se = 0;
        bool colonForm = false;
        // The colon form needs no blanks around its colons: "3:07" is a time, but "3 :07" is not.
        // A stray colon later fails the date pass.
        if (j + 2 < toks.size() && toks[j + 1].kind == Tok::Colon &&
            toks[j + 2].kind == Tok::Num && !toks[j + 1].spaceBefore && !toks[j + 2].spaceBefore) {
            // An hour or minute of three or more digits fails the whole text, not just this
            // candidate.
            if (toks[j].text.size() > 2 || toks[j + 2].text.size() > 2) return false;
            h = ToInt(toks[j].text);
            mi = ToInt(toks[j + 2].text);
            j += 2;
            colonForm = true;
            if (j + 2 < toks.size() && toks[j + 1].kind == Tok::Colon && toks[j + 2].kind == Tok::Num &&
                !toks[j + 1].spaceBefore && !toks[j + 2].spaceBefore) {
                if (toks[j + 2].text.size() > 2) return false;
                se = ToInt(toks[j + 2].text);
                j += 2;
            }
        }
        int meridian = 0;  // 1 AM, 2 PM
        if (j + 1 < toks.size() && toks[j + 1].kind == Tok::Word &&
            (toks[j + 1].text == "AM" || toks[j + 1].text == "PM")) {
            meridian = toks[j + 1].text == "AM" ? 1 : 2;
        }
        if (!colonForm) {
            // A bare number is an hour only when AM or PM follows it: "3 PM" is 15:00, while the 5
            // in "Mar 5" stays for the date.
            if (meridian == 0 || toks[j].text.size() > 2) continue;
            h = ToInt(toks[j].text);
        }
        // A second time anywhere in the text fails it.
        if (haveTime) return false;  // two times
        if (meridian) {
            if (h > 12) return false;
            // 12 AM becomes hour 0, 12 PM stays 12, and 1-11 PM add 12. "12:30 AM" is 00:30, and
            // "13 PM" fails the check above.
            if (meridian == 1 && h == 12) h = 0;
            if (meridian == 2 && h < 12) h += 12;
            // Takes in the AM/PM word so that it is marked as used and the date pass does not see
            // it as a stray word.
            ++j;
        }
        if (h > 23 || mi > 59 || se > 59) return false;
        for (size_t k = i; k <= j; ++k) used[k] = true;
        haveTime = true;
        hour = h;
        minute = mi;
        second = se;
        // The loop's own ++i then resumes just after the time.
        i = j;
    }

    // The date from what is left.
    std::vector<Token> rest;
    for (size_t i = 0; i < toks.size(); ++i)
        if (!used[i]) rest.push_back(toks[i]);
    // A colon or a stray word outside the time spoils the text.
    int month = 0;
    bool haveComma = false;
    std::vector<std::string> nums;
    for (size_t i = 0; i < rest.size(); ++i) {
        const Token &t = rest[i];
        if (t.kind == Tok::Colon) return false;
        if (t.kind == Tok::Word) {
            int m = MonthFromWord(t.text);
            if (m == 0 || month != 0) return false;
            // A month name must stand apart from the numbers around it.
            if (i > 0 && rest[i - 1].kind == Tok::Num && !t.spaceBefore) return false;
            if (i + 1 < rest.size() && rest[i + 1].kind == Tok::Num && !rest[i + 1].spaceBefore) return false;
            month = m;
        } else if (t.kind == Tok::Num) {
            if (t.text.size() > 4) return false;
            nums.push_back(t.text);
        } else if (t.kind == Tok::Sep) {
            if (t.text == ",") {
                haveComma = true;
                continue;
            }
            // "/" and "-" only between two parts of the date.
            if (i == 0 || i + 1 >= rest.size()) return false;
            if (rest[i - 1].kind == Tok::Sep || rest[i + 1].kind == Tok::Sep) return false;
        }
    }
    // A comma is accepted only beside a month name, as in "March 5, 2024"; "3,5,2024" fails.
    if (haveComma && month == 0) return false;

    // Nothing but separators and commas left, or nothing at all, means a time on day 0, or failure
    // when there was no time.
    if (rest.empty() || (nums.empty() && month == 0)) {
        if (!haveTime) return false;
        result = TimeSerial(hour, minute, second);
        return true;
    }

    int y = 0, m = 0, d = 0;
    // Only texts without a year read the clock: it is costly and dates are many.
    int year = 0;
    // Year 0 doubles as "not read yet", so the clock is read at most once per text. Year(Now())
    // follows any clock set by SetClock.
    auto currentYear = [&year] { return year ? year : (year = Year(Now())); };
    if (month != 0) {
        m = month;
        if (nums.size() == 1) {
            // One number beside a month name is a day in the current year when it has one or two
            // digits and lies in 1-31: "Mar 5". Otherwise it is a year with day 1: "Mar 2024"
            // gives 2024-03-01 and "Mar 45" gives 1945-03-01.
            if (nums[0].size() <= 2 && ToInt(nums[0]) >= 1 && ToInt(nums[0]) <= 31) {
                d = ToInt(nums[0]);
                y = currentYear();
            } else {
                y = WindowYear(nums[0]);
                d = 1;
            }
        } else if (nums.size() == 2) {
            // With two numbers, a first of three or more digits is the year and the second the day
            // ("2024 Mar 5"). Otherwise the first is the day and the second the year, so "Mar 5,
            // 2024" and "5 Mar 24" both give 2024-03-05.
            if (nums[0].size() >= 3) {
                y = WindowYear(nums[0]);
                d = ToInt(nums[1]);
                if (nums[1].size() > 2) return false;
            } else {
                d = ToInt(nums[0]);
                y = WindowYear(nums[1]);
            }
        } else {
            return false;
        }
    } else {
        // Three numbers read as year-month-day when the first has three or more digits
        // ("2024-03-05"), else month-day-year ("3/5/24" gives 2024-03-05).
        if (nums.size() == 3) {
            if (nums[0].size() >= 3) {
                y = WindowYear(nums[0]);
                m = ToInt(nums[1]);
                d = ToInt(nums[2]);
                if (nums[1].size() > 2 || nums[2].size() > 2) return false;
            } else {
                m = ToInt(nums[0]);
                d = ToInt(nums[1]);
                y = WindowYear(nums[2]);
                if (nums[1].size() > 2) return false;
            }
        } else if (nums.size() == 2) {
            if (nums[0].size() > 2) return false;
            m = ToInt(nums[0]);
            int second_ = ToInt(nums[1]);
            // Two numbers are month then day when the second fits the month in the current year,
            // else month then year. "3/24" is March 24 of the current year, "3/2024" is
            // 2024-03-01, and "2/30" falls to the year 1930, giving 1930-02-01.
            if (nums[1].size() <= 2 && second_ >= 1 && second_ <= DaysInMonth(currentYear(), m)) {
                d = second_;
                y = currentYear();
            } else {
                y = WindowYear(nums[1]);
                d = 1;
            }
        } else {
            return false;  // a lone number is no date
        }
    }
    // The final check rejects impossible dates and years outside 100-9999, such as "2/30/2024" or
    // a month 13.
    auto dt = MakeDateTime(y, m, d, hour, minute, second);
    if (!dt) return false;
    result = *dt;
    return true;
}

}  // namespace

bool IsDate(const std::string &text) { return CDate(text).has_value(); }

std::optional<DateTime> CDate(const std::string &text) {
    DateTime d;
    if (!ParseDateTime(text, d)) return std::nullopt;
    return d;
}

// ---------------------------------------------------------------- arithmetic

static std::optional<DateTime> AddMonths(const DateTime &d, int64_t months) {
    // Works on a running month count y*12 + (m-1) and clamps the day to the end of the target
    // month. Jan 31 plus one month gives Feb 28 or Feb 29. The time of day is kept.
    int y = Year(d), m = Month(d), dd = Day(d);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    int64_t ny = FloorDiv(total, 12);
    int nm = static_cast<int>(total - ny * 12) + 1;
    // The year is checked before narrowing to int and calling DateSerial.
    if (ny < 100 || ny > 9999) return std::nullopt;
    int nd = std::min(dd, DaysInMonth(static_cast<int>(ny), nm));
    auto r = DateSerial(static_cast<int>(ny), nm, nd);
    if (!r) return std::nullopt;
    r->seconds = d.seconds;
    return r;
}

// Interval codes ignore case. "yyyy", "q" and "m" move by calendar months with the day clamped;
// "d", "y" and "w" add days; "ww" adds weeks; "h", "n" and "s" add on the seconds line, carrying
// into days. An unknown code, or a result outside years 100-9999, gives nullopt.
std::optional<DateTime> DateAdd(const std::string &interval, int64_t number, const DateTime &d) {
    std::string iv = LCase(interval);
    std::optional<DateTime> r;
    // Bounding `number` keeps number*12 and number*3600 within int64; the year check afterwards
    // rejects such distant results anyway.
    constexpr int64_t kLimit = 4000000000LL;  // beyond any representable year span
    if (number > kLimit || number < -kLimit) return std::nullopt;
    if (iv == "yyyy") {
        r = AddMonths(d, number * 12);
    } else if (iv == "q") {
        r = AddMonths(d, number * 3);
    } else if (iv == "m") {
        r = AddMonths(d, number);
    } else if (iv == "d" || iv == "y" || iv == "w") {
        r = DateTime{d.days + number, d.seconds};
    } else if (iv == "ww") {
        r = DateTime{d.days + number * 7, d.seconds};
    } else if (iv == "h") {
        r = FromTotalSeconds(TotalSeconds(d) + number * 3600);
    } else if (iv == "n") {
        r = FromTotalSeconds(TotalSeconds(d) + number * 60);
    } else if (iv == "s") {
        r = FromTotalSeconds(TotalSeconds(d) + number);
    } else {
        return std::nullopt;
    }
    if (!r || !YearInRange(Year(*r))) return std::nullopt;
    return r;
}

// Returns b minus a. "yyyy", "q", "m", "ww", "h" and "n" count boundaries crossed, not amounts
// elapsed: Dec 31 to Jan 1 is 1 "yyyy", and 23:59:59 to midnight is 1 "h". "w" counts whole 7-day
// spans truncated toward zero: 13 days gives 1 and -13 gives -1.
std::optional<int64_t> DateDiff(const std::string &interval, const DateTime &a, const DateTime &b) {
    std::string iv = LCase(interval);
    if (iv == "yyyy") return static_cast<int64_t>(Year(b)) - Year(a);
    if (iv == "q")
        return (static_cast<int64_t>(Year(b)) * 4 + (Month(b) - 1) / 3) -
               (static_cast<int64_t>(Year(a)) * 4 + (Month(a) - 1) / 3);
    if (iv == "m") return (static_cast<int64_t>(Year(b)) * 12 + Month(b)) - (static_cast<int64_t>(Year(a)) * 12 + Month(a));
    if (iv == "d" || iv == "y") return b.days - a.days;
    if (iv == "w") return (b.days - a.days) / 7;
    // Weeks start on Sunday: day 1 is a Sunday, and FloorDiv(days - 1, 7) changes there. Saturday
    // to the next Sunday is therefore 1.
    if (iv == "ww") return FloorDiv(b.days - 1, 7) - FloorDiv(a.days - 1, 7);
    if (iv == "h") return FloorDiv(TotalSeconds(b), 3600) - FloorDiv(TotalSeconds(a), 3600);
    if (iv == "n") return FloorDiv(TotalSeconds(b), 60) - FloorDiv(TotalSeconds(a), 60);
    if (iv == "s") return TotalSeconds(b) - TotalSeconds(a);
    return std::nullopt;
}

// ---------------------------------------------------------------- formatting

namespace {

enum class Code { Literal, Day, Month, Year, Hour, Minute, Second, AmPm };

struct FmtTok {
    Code code = Code::Literal;
    int width = 0;         // run length of the code letter
    std::string text;      // literal text, or the AM/PM style
};

// Case-sensitive. When fewer than n characters remain, the compare simply finds no match.
bool StartsWithAt(const std::string &s, size_t i, const char *what) {
    size_t n = std::char_traits<char>::length(what);
    return s.compare(i, n, what) == 0;
}

// Only the pattern side is upper-cased, so `what` must be given in upper case.
bool StartsWithAtNoCase(const std::string &s, size_t i, const char *what) {
    size_t n = std::char_traits<char>::length(what);
    if (i + n > s.size()) return false;
    for (size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != what[k]) return false;
    return true;
}

// A backslash makes the next character literal. A quoted run is literal, and an unclosed quote
// runs to the end. AMPM in any case, and AM/PM, am/pm, A/P or a/p, become the AM/PM marker. A run
// of one code letter in any case (d, m, y, h, n, s) becomes one code with its run length as width.
// Adjacent literals are merged.
std::vector<FmtTok> ParseDatePattern(const std::string &p) {
    std::vector<FmtTok> toks;
    auto literal = [&](const std::string &t) {
        if (!toks.empty() && toks.back().code == Code::Literal)
            toks.back().text += t;
        else
            toks.push_back(FmtTok{Code::Literal, 0, t});
    };
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A backslash that ends the pattern falls through to the literal branch.
        if (c == '\\' && i + 1 < p.size()) {
            literal(std::string(1, p[i + 1]));
            i += 2;
        } else if (c == '"') {
            size_t e = p.find('"', i + 1);
            if (e == std::string::npos) e = p.size();
            literal(p.substr(i + 1, e - i - 1));
            i = e + 1;
        } else if (StartsWithAtNoCase(p, i, "AMPM")) {
            toks.push_back(FmtTok{Code::AmPm, 0, "AMPM"});
            i += 4;
        } else if (StartsWithAt(p, i, "AM/PM") || StartsWithAt(p, i, "am/pm")) {
            toks.push_back(FmtTok{Code::AmPm, 0, p.substr(i, 5)});
            i += 5;
        } else if (StartsWithAt(p, i, "A/P") || StartsWithAt(p, i, "a/p")) {
            toks.push_back(FmtTok{Code::AmPm, 0, p.substr(i, 3)});
            i += 3;
        } else if (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 'n' || lc == 's') {
            size_t j = i;
            while (j < p.size() && std::tolower(static_cast<unsigned char>(p[j])) == lc) ++j;
            FmtTok t;
            t.width = static_cast<int>(j - i);
            switch (lc) {
                case 'd': t.code = Code::Day; break;
                case 'm': t.code = Code::Month; break;
                case 'y': t.code = Code::Year; break;
                case 'h': t.code = Code::Hour; break;
                case 'n': t.code = Code::Minute; break;
                default: t.code = Code::Second; break;
            }
            toks.push_back(t);
            i = j;
        } else {
            literal(std::string(1, c));
            ++i;
        }
    }
    // "m"/"mm" right after an hour code, or right before a seconds code, is minutes.
    for (size_t k = 0; k < toks.size(); ++k) {
        // Three or more m's always mean a month name. Only literals are skipped when looking for
        // neighbours, so "hh:mm" and "mm:ss" give minutes while "mm/dd" stays a month.
        if (toks[k].code != Code::Month || toks[k].width > 2) continue;
        int prev = -1, next = -1;
        for (int q = static_cast<int>(k) - 1; q >= 0; --q)
            if (toks[static_cast<size_t>(q)].code != Code::Literal) {
                prev = q;
                break;
            }
        for (size_t q = k + 1; q < toks.size(); ++q)
            if (toks[q].code != Code::Literal) {
                next = static_cast<int>(q);
                break;
            }
        if ((prev >= 0 && toks[static_cast<size_t>(prev)].code == Code::Hour) ||
            (next >= 0 && toks[static_cast<size_t>(next)].code == Code::Second))
            toks[k].code = Code::Minute;
    }
    return toks;
}

// At least two digits: 5 gives "05" and 123 gives "123".
std::string Pad2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Zero-padded to n digits: (24, 4) gives "0024".
std::string PadN(int v, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", n, v);
    return buf;
}

// True when the pattern holds any date or time code; a pattern of only literals is not a date
// pattern.
bool IsDatePattern(const std::string &p) {
    for (const FmtTok &t : ParseDatePattern(p))
        if (t.code != Code::Literal) return true;
    return false;
}

}  // namespace

// An empty pattern gives DateToText. Any AM/PM marker switches every hour code to 12-hour form,
// where 0 and 12 show as 12. For day and month, width 1 is unpadded, 2 padded, 3 abbreviated and 4
// or more the full name. Hour, minute and second show unpadded at width 1 and as two digits
// otherwise.
std::string Format(const DateTime &d, const std::string &pattern) {
    if (pattern.empty()) return DateToText(d);
    std::vector<FmtTok> toks = ParseDatePattern(pattern);
    bool twelve = false;
    for (const FmtTok &t : toks)
        if (t.code == Code::AmPm) twelve = true;
    int y, mo, dd;
    CivilFromDays(d.days + kEpochOffset, y, mo, dd);
    int h = Hour(d);
    int h12 = h % 12 == 0 ? 12 : h % 12;
    std::string out;
    for (const FmtTok &t : toks) {
        switch (t.code) {
            case Code::Literal: out += t.text; break;
            case Code::Day:
                if (t.width == 1) out += std::to_string(dd);
                else if (t.width == 2) out += Pad2(dd);
                else if (t.width == 3) out += kDayAbbrev[Weekday(d) - 1];
                else out += kDayName[Weekday(d) - 1];
                break;
            case Code::Month:
                if (t.width == 1) out += std::to_string(mo);
                else if (t.width == 2) out += Pad2(mo);
                else if (t.width == 3) out += kMonthAbbrev[mo - 1];
                else out += kMonthName[mo - 1];
                break;
            case Code::Year:
                // Year width 1 is the day of the year (Jan 1 is 1), widths 2-3 give the last two
                // digits, and 4 or more give four digits zero-padded.
                if (t.width == 1) {
                    int64_t jan1 = DaysFromCivil(y, 1, 1) - kEpochOffset;
                    out += std::to_string(d.days - jan1 + 1);
                } else if (t.width <= 3) {
                    // 2024 gives "24" and 2005 gives "05"; adding 100 keeps the remainder
                    // non-negative.
                    out += Pad2(((y % 100) + 100) % 100);
                } else {
                    out += PadN(y, 4);
                }
                break;
            case Code::Hour: {
                int hv = twelve ? h12 : h;
                out += t.width == 1 ? std::to_string(hv) : Pad2(hv);
                break;
            }
            case Code::Minute: out += t.width == 1 ? std::to_string(Minute(d)) : Pad2(Minute(d)); break;
            case Code::Second: out += t.width == 1 ? std::to_string(Second(d)) : Pad2(Second(d)); break;
            case Code::AmPm: {
                bool pm = h >= 12;
                const std::string &s = t.text;
                if (s == "AMPM" || s == "AM/PM") out += pm ? "PM" : "AM";
                else if (s == "am/pm") out += pm ? "pm" : "am";
                else if (s == "A/P") out += pm ? "P" : "A";
                else if (s == "a/p") out += pm ? "p" : "a";
                else out += pm ? "PM" : "AM";
                break;
            }
        }
    }
    return out;
}

// The date shows as "m/d/yyyy" when the day is not 0, and the time as "h:nn:ss AM/PM" when the
// seconds are not 0 or the day is 0. Day 0 at midnight therefore gives "12:00:00 AM", and a date
// at midnight shows only the date.
std::string DateToText(const DateTime &d) {
    std::string out;
    if (d.days != 0) out = Format(DateTime{d.days, 0}, "m/d/yyyy");
    if (d.seconds != 0 || d.days == 0) {
        if (!out.empty()) out += " ";
        out += Format(d, "h:nn:ss AM/PM");
    }
    return out;
}

namespace {

// Splits on ';' outside quotes. An escaped pair is kept whole, so "\;" does not split. Quotes and
// escapes stay in the text for ParseNumberSection. There is always at least one section, and "0;;"
// gives three with the last two empty.
std::vector<std::string> SplitSections(const std::string &p) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && i + 1 < p.size()) {
            parts.back() += c;
            parts.back() += p[++i];
            continue;
        }
        if (c == ';' && !quoted) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

struct NumItem {
    enum Kind { Digit0, DigitHash, Point, Comma, Percent, Text } kind;
    std::string text;
};

// Each pattern character becomes one item, except a quoted run or an escaped character, which
// becomes one Text item. Commas are classified later by FormatSection.
std::vector<NumItem> ParseNumberSection(const std::string &p) {
    std::vector<NumItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '\\' && i + 1 < p.size()) {
            items.push_back({NumItem::Text, std::string(1, p[++i])});
        } else if (c == '"') {
            size_t e = p.find('"', i + 1);
            if (e == std::string::npos) e = p.size();
            items.push_back({NumItem::Text, p.substr(i + 1, e - i - 1)});
            // Moves to the closing quote, or to the end, so that the loop's ++i steps past it.
            i = e;
        } else if (c == '0') {
            items.push_back({NumItem::Digit0, ""});
        } else if (c == '#') {
            items.push_back({NumItem::DigitHash, ""});
        } else if (c == '.') {
            items.push_back({NumItem::Point, ""});
        } else if (c == ',') {
            items.push_back({NumItem::Comma, ""});
        } else if (c == '%') {
            items.push_back({NumItem::Percent, ""});
        } else {
            items.push_back({NumItem::Text, std::string(1, c)});
        }
    }
    return items;
}

// Inserts a comma every three digits from the right: "1234567" gives "1,234,567" and "" stays "".
std::string GroupThousands(const std::string &digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// One section applied to a value that is not negative.
std::string FormatSection(double value, const std::string &section) {
    // The value is already non-negative; the caller handles the sign.
    std::vector<NumItem> items = ParseNumberSection(section);
    // Locate the point and classify commas.
    int pointAt = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == NumItem::Point) {
            pointAt = static_cast<int>(i);
            break;
        }
    size_t intEnd = pointAt >= 0 ? static_cast<size_t>(pointAt) : items.size();
    int lastIntDigit = -1;
    for (size_t i = 0; i < intEnd; ++i)
        if (items[i].kind == NumItem::Digit0 || items[i].kind == NumItem::DigitHash) lastIntDigit = static_cast<int>(i);
    bool grouping = false;
    int scale = 0;
    bool percent = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == NumItem::Percent) percent = true;
        if (items[i].kind != NumItem::Comma) continue;
        // A comma between integer digit places with a digit before it turns on grouping, as in
        // "#,##0". One before any digit, as in ",0", becomes literal text.
        if (i < intEnd && static_cast<int>(i) < lastIntDigit) {
            bool before = false;
            for (size_t k = 0; k < i; ++k)
                if (items[k].kind == NumItem::Digit0 || items[k].kind == NumItem::DigitHash) before = true;
            if (before) grouping = true;
            else items[i].kind = NumItem::Text, items[i].text = ",";
        } else if (i < intEnd && static_cast<int>(i) > lastIntDigit && lastIntDigit >= 0 &&
                   (i + 1 == intEnd || items[i + 1].kind == NumItem::Comma)) {
            // "0,," divides by 1000 twice, so 1234567 shows as "1".
            ++scale;  // commas right after the digits divide by 1000 each
        } else {
            items[i].kind = NumItem::Text;
            items[i].text = ",";
        }
    }
    // Multiplies by 100 only once, however many '%' the section has.
    if (percent) value *= 100.0;
    for (int k = 0; k < scale; ++k) value /= 1000.0;

    // From the first '0' place rightwards, places are always filled: "#0" gives at least one digit
    // and "000" shows 5 as "005".
    int intPlaces = 0, firstZero = -1;
    for (size_t i = 0; i < intEnd; ++i) {
        if (items[i].kind == NumItem::Digit0 || items[i].kind == NumItem::DigitHash) {
            if (items[i].kind == NumItem::Digit0 && firstZero < 0) firstZero = intPlaces;
            ++intPlaces;
        }
    }
    int decPlaces = 0;
    for (size_t i = intEnd; i < items.size(); ++i)
        if (items[i].kind == NumItem::Digit0 || items[i].kind == NumItem::DigitHash) ++decPlaces;

    Decimal dec = DecimalRound(value, decPlaces);
    std::string whole = dec.whole;
    // With no '0' place, a zero whole part stays empty: 0.5 under "#.##" gives ".5", while under
    // "0.00" it gives "0.50".
    int minWhole = firstZero < 0 ? 0 : intPlaces - firstZero;
    while (static_cast<int>(whole.size()) < minWhole) whole.insert(whole.begin(), '0');

    // Decimals: trailing zeros at "#" places are dropped.
    std::string frac = dec.frac;
    {
        // Frac digit i belongs to the i-th decimal place. Trailing zeros are dropped only while
        // they sit on '#' places, so 1.5 under "0.0#" gives "1.5" but under "0.#0" gives "1.50".
        std::vector<NumItem::Kind> kinds;
        for (size_t i = intEnd; i < items.size(); ++i)
            if (items[i].kind == NumItem::Digit0 || items[i].kind == NumItem::DigitHash) kinds.push_back(items[i].kind);
        while (!frac.empty() && frac.back() == '0' && kinds[frac.size() - 1] == NumItem::DigitHash) frac.pop_back();
    }

    std::string out;
    // Integer part.
    if (intPlaces == 0) {
        // With no integer places, as in ".00", the integer literals come first and then the whole
        // part only when it is not zero: 0.25 gives ".25" and 1.25 gives "1.25".
        for (size_t i = 0; i < intEnd; ++i)
            if (items[i].kind == NumItem::Text) out += items[i].text;
            else if (items[i].kind == NumItem::Percent) out += '%';
        // No integer places: the whole part still shows when it is not zero.
        if (!whole.empty()) out += whole;
    } else if (grouping) {
        // The full grouped number goes in at the first digit place and later digit places add
        // nothing; literal text between them still prints.
        bool placed = false;
        for (size_t i = 0; i < intEnd; ++i) {
            const NumItem &it = items[i];
            if (it.kind == NumItem::Digit0 || it.kind == NumItem::DigitHash) {
                if (!placed) out += GroupThousands(whole);
                placed = true;
            } else if (it.kind == NumItem::Text) {
                out += it.text;
            } else if (it.kind == NumItem::Percent) {
                out += '%';
            }
        }
    } else {
        // extra is negative when there are more places than digits, and those leading places print
        // nothing: 5 under "##0" gives "5".
        int extra = static_cast<int>(whole.size()) - intPlaces;  // digits beyond the places
        int place = 0;
        for (size_t i = 0; i < intEnd; ++i) {
            const NumItem &it = items[i];
            if (it.kind == NumItem::Digit0 || it.kind == NumItem::DigitHash) {
                // Place k (from the left) shows digit index k + extra of `whole`.
                int idx = place + extra;
                // Surplus digits all go in the first place, so 12345 under "00" gives "12345", not
                // a cut number.
                if (place == 0 && extra > 0) out += whole.substr(0, static_cast<size_t>(extra + 1));
                else if (idx >= 0) out += whole[static_cast<size_t>(idx)];
                ++place;
            } else if (it.kind == NumItem::Text) {
                out += it.text;
            } else if (it.kind == NumItem::Percent) {
                out += '%';
            }
        }
    }
    // Point and decimals.
    if (pointAt >= 0) {
        // A '#' place whose zero was dropped prints nothing. Commas after the point print as plain
        // commas.
        out += '.';
        size_t k = 0;
        for (size_t i = intEnd + 1; i < items.size(); ++i) {
            const NumItem &it = items[i];
            if (it.kind == NumItem::Digit0 || it.kind == NumItem::DigitHash) {
                if (k < frac.size()) out += frac[k];
                ++k;
            } else if (it.kind == NumItem::Text || it.kind == NumItem::Comma) {
                out += it.kind == NumItem::Comma ? "," : it.text;
            } else if (it.kind == NumItem::Percent) {
                out += '%';
            }
        }
    }
    return out;
}

}  // namespace

// An empty pattern, or a value that is not finite, gives NumberToText. Sections are
// positive;negative;zero. The zero section is used only for an exact 0.0 and needs three sections
// with a non-empty third.
std::string Format(double value, const std::string &pattern) {
    if (pattern.empty() || !std::isfinite(value)) return NumberToText(value);
    // A pattern of date codes without digit places shows the number as a
    // serial date ("mm/dd/yy"); "0.0 sec" stays a number pattern.
    if (pattern.find_first_of("0#") == std::string::npos && IsDatePattern(pattern))
        return Format(DateTime::FromSerial(value), pattern);
    // Under "0;(0)", -5 gives "(5)": the negative section gets the magnitude and no minus sign is
    // added.
    std::vector<std::string> sections = SplitSections(pattern);
    bool negative = value < 0;
    // Zero section: the value that shows as zero in the first section.
    if (sections.size() >= 3 && !sections[2].empty() && value == 0.0) return FormatSection(0.0, sections[2]);
    // An empty negative section, as in "0;", falls back to the first section with a minus sign.
    if (negative && sections.size() >= 2 && !sections[1].empty()) return FormatSection(-value, sections[1]);
    std::string body = FormatSection(std::fabs(value), sections[0]);
    // The minus is added only when a digit 1-9 shows, so -0.004 under "0.00" gives "0.00", not
    // "-0.00".
    if (negative) {
        // No minus sign in front of a value that rounds to nothing.
        bool anyDigit = false;
        for (char c : body)
            if (c >= '1' && c <= '9') anyDigit = true;
        if (anyDigit) body = "-" + body;
    }
    return body;
}

// Text that reads as a strict number is formatted as a number. Otherwise text that parses as a
// date or time is formatted as a date. Anything else comes back unchanged, as it does for an empty
// pattern. "2024" takes the number path, and "3/5/2024" the date path.
std::string FormatText(const std::string &text, const std::string &pattern) {
    if (pattern.empty()) return text;
    if (auto n = ToNumber(text)) return Format(*n, pattern);
    if (auto d = CDate(text)) return Format(*d, pattern);
    return text;
}

}  // namespace rt
