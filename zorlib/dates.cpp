// Server dates (YYYMMDD[.HHMMSS]) and the date expressions users type.
#include "zorlib/detail.h"

#include "platform/runtime/runtime.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace zorlib::detail {

namespace {

std::string UTrim(const std::string &s) { return rt::UCase(rt::Trim(s)); }

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// Splits a trailing "AM"/"PM" off `u` (already upper-cased and trimmed).
void SplitSuffix(std::string &u, std::string &suffix) {
    suffix.clear();
    if (u.size() >= 2) {
        std::string last = u.substr(u.size() - 2);
        if (last == "AM" || last == "PM") {
            suffix = last;
            u = rt::Trim(u.substr(0, u.size() - 2));
        }
    }
}

// Digits without ":" shaped as hours and minutes ("930" -> "09:30", "5" -> "00:05").
std::string ShapeDigits(const std::string &d, bool withSuffix) {
    // With AM or PM only three or four digits take a shape ("930" -> "9:30", hour not padded), so
    // "5PM" is refused as a time; without one, one or two digits are minutes ("15" -> "00:15") and
    // three get a padded hour ("930" -> "09:30").
    if (withSuffix) {
        if (d.size() == 3) return d.substr(0, 1) + ":" + d.substr(1);
        if (d.size() == 4) return d.substr(0, 2) + ":" + d.substr(2);
        return std::string();
    }
    switch (d.size()) {
        case 1: return "00:0" + d;
        case 2: return "00:" + d;
        case 3: return "0" + d.substr(0, 1) + ":" + d.substr(1);
        case 4: return d.substr(0, 2) + ":" + d.substr(2);
        default: return std::string();
    }
}

// The compact date shapes spaced out ("2JAN05" -> "2 JAN 05"); "" for other lengths.
std::string SpacedCompact(const std::string &u) {
    // Seven characters: two leading digits mean day first ("01JAN05" -> "01 JAN 05"); anything
    // else is month name first ("JAN0105" -> "JAN 01 05").
    if (u.size() == 7) {
        if (rt::IsNumeric(u.substr(0, 2))) return u.substr(0, 2) + " " + u.substr(2, 3) + " " + u.substr(5, 2);
        return u.substr(0, 3) + " " + u.substr(3, 2) + " " + u.substr(5, 2);
    }
    // Six characters: all digits split into pairs ("010205" -> "01 02 05"), one leading digit is a
    // one-digit day ("2JAN05"), and otherwise a month name with a one-digit day ("JAN205" -> "JAN
    // 2 05"); "123456" becomes "12 34 56", which the runtime does not read as a date.
    if (u.size() == 6) {
        if (rt::IsNumeric(u)) return u.substr(0, 2) + " " + u.substr(2, 2) + " " + u.substr(4, 2);
        if (rt::IsNumeric(u.substr(0, 1))) return u.substr(0, 1) + " " + u.substr(1, 3) + " " + u.substr(4, 2);
        return u.substr(0, 3) + " " + u.substr(3, 1) + " " + u.substr(4, 2);
    }
    return std::string();
}

// At least three digits, zero-padded; a larger value keeps all its digits, so year 2700 gives
// "1000" and VADT returns an eight-digit date.
std::string Pad3(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03ld", v);
    return buf;
}

// The time text of a time part after "@", or nothing when it is none.
std::optional<std::string> TimePart(const std::string &part) {
    // An ordinary time text is tried first and cut to hours and minutes. MID is sent as "12:00 AM"
    // so AtTime lands on midnight, and shorthand is normalised ("930AM" -> "9:30 AM").
    if (auto d = rt::CDate(part)) return rt::Format(*d, "hh:nn");
    if (part == "MID") return std::string("12:00 AM");
    if (part == "NOON") return std::string("12:00 PM");
    if (TimeOK(part)) return NormalizeTimeText(part);
    return std::nullopt;
}

// A day offset "n", "nD", "nW" or "nM" applied to `base`; nothing when the
// offset is not of that form.
std::optional<rt::DateTime> ApplyDayOffset(const std::string &offset, rt::DateTime base, int sign, bool allowHours,
                                           bool bareDigitsAreMinutes) {
    // Bare digits count days for T forms and minutes for N forms ("N+30" at 10:15 gives 10:45). At
    // most nine digits always fit a long, so stol cannot throw.
    if (IsInteger(offset)) {
        if (offset.size() > 9) return std::nullopt;
        long n = std::stol(offset);
        return rt::DateAdd(bareDigitsAreMinutes ? "n" : "d", sign * n, base);
    }
    if (offset.size() < 2) return std::nullopt;
    std::string digits = offset.substr(0, offset.size() - 1);
    char unit = offset.back();
    if (!IsInteger(digits) || digits.size() > 9) return std::nullopt;
    long n = sign * std::stol(digits);
    switch (unit) {
        case 'D': return rt::DateAdd("d", n, base);
        // "ww" moves whole weeks; "m" moves months, and the tests show the day clipped to the
        // month's end (Jan 31 + 1M -> Feb 28, 2026).
        case 'W': return rt::DateAdd("ww", n, base);
        case 'M': return rt::DateAdd("m", n, base);
        // Hours are allowed only when the caller asks for them, as the N forms do, so "T+2H" finds
        // no value and DT hands it back as typed.
        case 'H':
            if (allowHours) return rt::DateAdd("h", n, base);
            return std::nullopt;
        default: return std::nullopt;
    }
}

// `day`'s calendar date at the time of a time part.
std::optional<rt::DateTime> AtTime(const rt::DateTime &day, const std::string &part) {
    // The day's own clock time is dropped and replaced by the time part: "T-2@0930" takes Jan 29's
    // date with 09:30; a time part CDate cannot read leaves no value.
    auto t = TimePart(part);
    if (!t) return std::nullopt;
    return rt::CDate(rt::Format(day, "mm/dd/yyyy") + " " + *t);
}

// The rest after a prefix, cut at any later occurrence of the same prefix.
std::string RestAfter(const std::string &u, const std::string &prefix) {
    // "T+1T+5" gives the rest "1T+5", which is cut at the second "T+" to "1", so only the first
    // offset counts.
    std::string rest = u.substr(prefix.size());
    size_t again = rest.find(prefix);
    if (again != std::string::npos) rest = rest.substr(0, again);
    return rest;
}

// True when the last character is one of `units` and everything before it is an integer: "10D"
// with "DMW" passes, "2H" with "DMW" does not.
bool IsDigitsAndUnit(const std::string &s, const char *units) {
    if (s.size() < 2) return false;
    std::string digits = s.substr(0, s.size() - 1);
    char unit = s.back();
    for (const char *u = units; *u; ++u)
        if (unit == *u) return IsInteger(digits);
    return false;
}

}  // namespace

// ---------------------------------------------------------------- shorthand tests

bool ValidTimeText(const std::string &s) {
    // Accepts h:mm or hh:mm, or up to four bare digits, with an optional AM/PM. Bare digits are
    // shaped first and then checked like a typed colon form, and anything longer than "hh:mm"
    // ("10:30:15") fails.
    std::string u = UTrim(s), suffix;
    SplitSuffix(u, suffix);
    if (u.size() > 5) return false;
    size_t colons = 0;
    for (char c : u)
        if (c == ':') ++colons;
    if (colons > 1) return false;
    if (colons == 0) {
        if (!IsInteger(u) || u.size() > 4) return false;
        u = ShapeDigits(u, !suffix.empty());
        if (u.empty()) return false;
    }
    size_t colon = u.find(':');
    // A colon first or last leaves no hours or minutes, so ":30" and "10:" are refused.
    if (colon == 0 || colon + 1 == u.size()) return false;
    std::string hours = u.substr(0, colon), minutes = u.substr(colon + 1);
    if (hours.size() > 2 || !IsInteger(hours) || minutes.size() != 2 || !IsInteger(minutes)) return false;
    int h = std::stoi(hours), m = std::stoi(minutes);
    if (m > 59) return false;
    // Without a suffix hours run 0-23; with one they run 1-12, so "0:30AM" and "13:00PM" fail.
    // Minutes must be exactly two digits ("10:3" fails).
    if (suffix.empty()) return h <= 23;
    return h >= 1 && h <= 12;
}

std::string NormalizeTimeText(const std::string &s) {
    std::string u = UTrim(s);
    // Texts the runtime already reads as dates come back upper-cased but otherwise as typed. Only
    // shorthand is reshaped, and "" means it had no shape.
    if (rt::IsDate(u)) return u;
    std::string suffix;
    SplitSuffix(u, suffix);
    if (!suffix.empty()) {
        if (rt::IsDate(u)) return u + " " + suffix;
        std::string shaped = IsInteger(u) ? ShapeDigits(u, true) : std::string();
        return shaped.empty() ? std::string() : shaped + " " + suffix;
    }
    return IsInteger(u) ? ShapeDigits(u, false) : std::string();
}

bool ValidDateText(const std::string &s) {
    std::string u = UTrim(s);
    if (rt::IsDate(u)) return true;
    // A slashed text that the runtime refuses ("13/45/05") never reaches the compact forms.
    if (s.find('/') != std::string::npos) return false;
    std::string spaced = SpacedCompact(u);
    return !spaced.empty() && rt::IsDate(spaced);
}

std::string NormalizeDateText(const std::string &s) {
    std::string u = UTrim(s);
    if (rt::IsDate(u)) return u;
    if (s.find('/') != std::string::npos) return std::string();
    std::string spaced = SpacedCompact(u);
    if (spaced.empty()) return std::string();
    // Compact dates come back as mm/dd/yy, so "2jan05" -> "01/02/05".
    if (auto d = rt::CDate(spaced)) return rt::Format(*d, "mm/dd/yy");
    return std::string();
}

bool TimeOK(const std::string &sTime) {
    if (ValidTimeText(sTime)) return true;
    std::string u = UTrim(sTime);
    // MID and NOON count as times here, although ValidTimeText alone refuses them.
    return u == "MID" || u == "NOON";
}

// ---------------------------------------------------------------- StripTrailZ, VADT, ConvertDT

std::string StripTrailZ(const std::string &sNum) {
    // Any numeric text loses its trailing zeros, with or without a point: "100000" -> "1", "1.50"
    // -> "1.5", "000000" -> "". VADT uses this to shorten the time digits.
    if (!rt::IsNumeric(sNum)) return std::string();
    size_t n = sNum.size();
    while (n > 0 && sNum[n - 1] == '0') --n;
    return sNum.substr(0, n);
}

std::string VADT(const std::string &sDateTime) {
    const std::string s = rt::UCase(sDateTime);
    if (DateOK(s)) {
        // Every T+ or T- expression, even "T+1@10:00", is formatted with a forced 000000 time and
        // so carries no time part. "T@10:00" matches none of these prefixes and keeps its time.
        const bool dayForm = s == "T" || s == "TODAY" || StartsWith(s, "T+") || StartsWith(s, "T-") ||
                             StartsWith(s, "TODAY+") || StartsWith(s, "TODAY-");
        const std::string d = DT(s, dayForm ? "mmddyyyy000000" : "mmddyyyyhhnnss");
        // Only a full MMDDYYYYHHNNSS answer is a date; an expression DT could
        // not evaluate comes back as typed and converts to nothing.
        if (d.size() != 14 || !IsInteger(d)) return std::string();
        // The year is stored less 1700 (2005 -> 305) and followed by MMDD, so Jan 2, 2005 is
        // "3050102"; a year before 1700 gives "".
        long y = std::lround(rt::Val(d.substr(4, 4))) - 1700;
        if (y < 0) return std::string();
        std::string out = Pad3(y) + d.substr(0, 4);
        // "143000" -> "143" gives "3050102.143"; midnight strips to "", and then no point is
        // written.
        std::string time = StripTrailZ(d.substr(8, 6));
        if (!time.empty()) out += "." + time;
        return out;
    }
    // A bare four-digit year that DateOK refused gets month and day 0000, so "2005" -> "3050000".
    // "1030" falls below 1700 and gives "".
    if (s.size() == 4 && rt::IsNumeric(s)) {
        double y = std::round(rt::Val(s) - 1700);
        if (y >= 0 && y <= 8299) return Pad3(static_cast<long>(y)) + "0000";
    }
    return std::string();
}

std::string ConvertDT(const std::string &sDateTime, const std::string &sFormatString) {
    static const std::string kInvalidDate = "INVALID DATE STRING SENT";
    // An empty pattern means "mm/dd/yy@hh:mm", so "3050102.1" shows as "01/02/05@10:00".
    const std::string pattern = sFormatString.empty() ? "mm/dd/yy@hh:mm" : sFormatString;
    if (sDateTime.empty()) return kInvalidDate;
    std::string work = sDateTime;
    if (work.find('.') == std::string::npos) work += ".0";
    size_t dot = work.find('.');
    std::string datePart = work.substr(0, dot);
    std::string timePart = work.substr(dot + 1);
    size_t dot2 = timePart.find('.');
    // Only the text up to a second point counts as time, so "3050102.1.5" reads as 10:00.
    if (dot2 != std::string::npos) timePart = timePart.substr(0, dot2);
    // The time is padded on the right and cut to four digits: "1" -> "1000" -> 10:00, and "143059"
    // -> "1430", so seconds are dropped.
    timePart = (timePart + "0000").substr(0, 4);
    const std::string hhmm = timePart.substr(0, 2) + ":" + timePart.substr(2, 2);
    // "25" pads to "25:00" and fails, and the message repeats the whole input.
    if (!ValidTimeText(hhmm)) return "INVALID TIME STRING SENT: " + sDateTime;
    // A date part must be digits with at least the month and day.
    if (datePart.size() < 4 || !IsInteger(datePart)) return kInvalidDate;
    const std::string yearDigits = datePart.substr(0, datePart.size() - 4);
    const std::string mmdd = datePart.substr(datePart.size() - 4);
    // More than four year digits are refused; "10000101" has "1000", which is year 2700.
    if (yearDigits.size() > 4) return kInvalidDate;
    const long year = std::lround(rt::Val(yearDigits)) + 1700;
    const std::string yearText = std::to_string(year);
    // Month and day 0000 mean a year alone, returned without using the pattern: "3050000" ->
    // "2005".
    if (mmdd == "0000") return yearText;
    const std::string mm = mmdd.substr(0, 2), dd = mmdd.substr(2, 2);
    // Day 00 with a real month gives "mm/yyyy" ("3051200" -> "12/2005"); month 13 falls through
    // and fails below.
    if (dd == "00") {
        int m = std::stoi(mm);
        if (m >= 1 && m <= 12) return mm + "/" + yearText;
    }
    char yy[8];
    std::snprintf(yy, sizeof yy, "%02ld", year % 100);
    // The calendar check uses a two-digit-year text, so Feb 29, 2005 is refused. The four-digit
    // year and the time are then parsed together and formatted.
    if (ValidDateText(mm + "/" + dd + "/" + yy)) {
        if (auto d = rt::CDate(mm + "/" + dd + "/" + yearText + " " + hhmm)) return rt::Format(*d, pattern);
    }
    return kInvalidDate;
}

// ---------------------------------------------------------------- DT and DateOK

std::string DT(const std::string &sDateTime, const std::string &sFormatString) {
    // Any text the runtime parses is formatted; with an empty pattern it comes back untouched
    // ("1/2/05" stays "1/2/05").
    if (auto d = rt::CDate(sDateTime)) return sFormatString.empty() ? sDateTime : rt::Format(*d, sFormatString);
    // Time shorthand ignores the pattern, so "1030" gives "10:30" even with "mm/dd/yyyy".
    if (ValidTimeText(sDateTime)) {
        std::string t = NormalizeTimeText(sDateTime);
        return rt::IsDate(t) ? t : sDateTime;
    }
    if (ValidDateText(sDateTime)) {
        std::string t = NormalizeDateText(sDateTime);
        if (auto d = rt::CDate(t)) return sFormatString.empty() ? t : rt::Format(*d, sFormatString);
        return sDateTime;
    }

    // Relative expressions are all evaluated against one reading of the clock.
    const std::string u = UTrim(sDateTime);
    const rt::DateTime now = rt::Now();
    const char *kDatePattern = "mmm d, yyyy";
    const char *kDateTimePattern = "mmm d, yyyy hh:nn";
    std::optional<rt::DateTime> value;
    // T forms default to the date alone; N, NOON, MID and "T@" switch to date and time.
    const char *defaultPattern = kDatePattern;

    if (u == "T" || u == "TODAY") {
        value = now;
    } else if (u == "N" || u == "NOW") {
        value = now;
        defaultPattern = kDateTimePattern;
    } else if (u == "NOON") {
        value = rt::DateAdd("h", 12, rt::DateValue(now));
        defaultPattern = kDateTimePattern;
    } else if (u == "MID") {
        value = rt::DateValue(now);
        defaultPattern = kDateTimePattern;
    } else {
        // "N@" is not a prefix, so "N@10:00" finds no value and comes back as typed.
        static const char *const kTPrefixes[] = {"T+", "T-", "T@", "TODAY+", "TODAY-", "TODAY@"};
        static const char *const kNPrefixes[] = {"N+", "N-", "NOW+", "NOW-"};
        const char *tPrefix = nullptr;
        for (const char *p : kTPrefixes)
            if (StartsWith(u, p)) {
                tPrefix = p;
                break;
            }
        const char *nPrefix = nullptr;
        if (!tPrefix)
            for (const char *p : kNPrefixes)
                if (StartsWith(u, p)) {
                    nPrefix = p;
                    break;
                }
        if (tPrefix) {
            const std::string prefix = tPrefix;
            const char op = prefix.back();
            const std::string rest = RestAfter(u, prefix);
            const int sign = op == '-' ? -1 : 1;
            if (op == '@') {
                defaultPattern = kDateTimePattern;
                if (!rest.empty()) value = AtTime(now, rest);
            } else if (rest.empty()) {
                // "T+" or "T-" with nothing after moves one day.
                value = rt::DateAdd("d", sign, now);
            } else if (rest.find('@') == std::string::npos) {
                value = ApplyDayOffset(rest, now, sign, false, false);
            } else {
                size_t at = rest.find('@');
                auto day = ApplyDayOffset(rest.substr(0, at), now, sign, false, false);
                if (day) value = AtTime(*day, rest.substr(at + 1));
            }
        } else if (nPrefix) {
            const std::string prefix = nPrefix;
            const int sign = prefix.back() == '-' ? -1 : 1;
            const std::string rest = RestAfter(u, prefix);
            defaultPattern = kDateTimePattern;
            if (!rest.empty()) value = ApplyDayOffset(rest, now, sign, true, true);
        }
    }
    // When there is no value, or the value is not after a default DateTime, the text comes back as
    // typed; in the tests "T-46054" is the first day refused.
    if (!value || *value <= rt::DateTime{}) return sDateTime;
    return rt::Format(*value, sFormatString.empty() ? defaultPattern : sFormatString);
}

bool DateOK(const std::string &sDate) {
    if (ValidDateText(sDate)) return true;
    const std::string u = UTrim(sDate);
    if (u == "TODAY" || u == "T" || u == "NOW" || u == "N") return true;
    bool tFamily;
    size_t prefixLen;
    // TODAY is tested before T and NOW before N, so the longer keyword wins; prefixLen counts the
    // operator after the keyword. "NOON" takes the N path and fails on 'O', as "TOMORROW" does on
    // the T path.
    if (StartsWith(u, "TODAY")) {
        tFamily = true;
        prefixLen = 6;
    } else if (StartsWith(u, "NOW")) {
        tFamily = false;
        prefixLen = 4;
    } else if (StartsWith(u, "T")) {
        tFamily = true;
        prefixLen = 2;
    } else if (StartsWith(u, "N")) {
        tFamily = false;
        prefixLen = 2;
    } else {
        return false;
    }
    if (u.size() < prefixLen) return false;
    const char op = u[prefixLen - 1];
    // "@" may follow only the T family, so "N@10:00" is false.
    if (!(op == '+' || op == '-' || (tFamily && op == '@'))) return false;
    const std::string rest = RestAfter(u, u.substr(0, prefixLen));
    // "T+" and "TODAY-" are refused here although DT evaluates them as one day.
    if (rest.empty()) return false;
    if (op != '@' && IsInteger(rest)) return true;
    if (op == '@') return tFamily && TimeOK(rest);
    size_t at = rest.find('@');
    // Without a time, the N forms also take hours: "NOW+2H" passes, "T+2H" does not.
    if (at == std::string::npos) return IsDigitsAndUnit(rest, tFamily ? "DMW" : "DMWH");
    // A time after an offset needs the T family and a non-empty offset, so "T+@10:00" fails.
    if (!tFamily || at == 0) return false;
    const std::string left = rest.substr(0, at), right = rest.substr(at + 1);
    return TimeOK(right) && (IsInteger(left) || IsDigitsAndUnit(left, "DMW"));
}

}  // namespace zorlib::detail
