/*
 * Splits text into pieces by a delimiter to count, read and replace them, and also repeats,
 * replaces and translates text, steps numeric strings and filters typed key codes. Counts and
 * positions are held to the signed 16-bit range, and going past it calls Raise with kErrOverflow.
 * SetPiece is built from PieceNo, GetPiece and StringOf. The key filters rely on DecPlace, and
 * TextAfterSelection splits its packed argument with LoWord and HiWord.
 */
#include "zorlib/detail.h"

#include "platform/runtime/runtime.h"
#include "zorlib/clib.h"

namespace zorlib::detail {

// Every error check in these routines leaves through this throw, carrying a run-time error number.
void Raise(int number) { throw RunTimeError{number}; }

namespace {

// The upper bound of a signed 16-bit value: counts and positions above it raise kErrOverflow
// instead of wrapping.
constexpr long kMaxInt16 = 32767;

// 0-based position of `what` at or after `from`, or npos. An empty `what`
// is found at `from` itself (as long as `from` lies within the text).
size_t Find(const std::string &s, const std::string &what, size_t from) {
    if (from > s.size()) return std::string::npos;
    return s.find(what, from);
}

}  // namespace

int16_t PieceNo(const std::string &sStr, const std::string &sDelim) {
    if (sStr.empty()) return 1;
    // An empty delimiter is found again and again at the same place: the
    // count runs past the 16-bit range.
    if (sDelim.empty()) Raise(kErrOverflow);
    // Counts delimiters that do not overlap, since each search resumes just past the previous
    // match. Example: "a,b,,c" with "," finds 3 delimiters and returns 4, and text with no
    // delimiter returns 1.
    long count = 0;
    size_t at = Find(sStr, sDelim, 0);
    while (at != std::string::npos) {
        ++count;
        // Checked on every step so that the returned count plus one still fits in int16_t.
        if (count + 1 > kMaxInt16) Raise(kErrOverflow);
        at = Find(sStr, sDelim, at + sDelim.size());
    }
    return static_cast<int16_t>(count + 1);
}

std::string GetPiece(const std::string &sStr, const std::string &sDelim, int16_t &iStart, int16_t &iEnd) {
    // Both bounds are corrected through the references, so the caller sees the range actually
    // used. An iEnd below iStart narrows the range to the single piece iStart.
    if (iStart < 1) iStart = 1;
    if (iEnd < iStart) iEnd = iStart;
    const int n = PieceNo(sStr, sDelim);
    // With no delimiter in the text, the whole text is piece 1 and any later piece is empty.
    if (n == 1) return iStart == 1 ? sStr : std::string();
    std::string result;
    size_t pos = 0;
    // Walks the pieces in order, joining each piece from iStart onward with the delimiter, and
    // stops at iEnd or at the last piece. Example: "a,b,c,d" with iStart 2 and iEnd 3 gives "b,c".
    for (int k = 1; k <= n; ++k) {
        size_t at = Find(sStr, sDelim, pos);
        size_t end = at == std::string::npos ? sStr.size() : at;
        // After a trailing delimiter, pos equals the size, which yields an empty last piece.
        std::string piece = pos <= sStr.size() ? sStr.substr(pos, end - pos) : std::string();
        if (k == iStart) result = piece;
        else if (k > iStart) result += sDelim + piece;
        if (k == iEnd || at == std::string::npos) break;
        pos = at + sDelim.size();
    }
    return result;
}

std::string GetPiece(const std::string &sStr, const std::string &sDelim, int first, int last) {
    // Clamps to the int16_t range before calling the reference overload, and the clamped copies
    // take its bound corrections. Example: 40000 becomes 32767.
    auto clamp16 = [](int v) { return static_cast<int16_t>(v > kMaxInt16 ? kMaxInt16 : (v < -32768 ? -32768 : v)); };
    int16_t a = clamp16(first), b = clamp16(last);
    return GetPiece(sStr, sDelim, a, b);
}

std::string StringOf(int16_t nNumber, const std::string &sS) {
    // An empty pattern or a count of zero or less gives an empty string.
    if (sS.empty() || nNumber <= 0) return std::string();
    // The 16-bit loop counter cannot step past its last value.
    if (nNumber == kMaxInt16) Raise(kErrOverflow);
    std::string out;
    out.reserve(sS.size() * static_cast<size_t>(nNumber));
    for (int i = 0; i < nNumber; ++i) out += sS;
    return out;
}

std::string SetPiece(const std::string &sStr, const std::string &sPiece, const std::string &sDelim, int16_t nPiece) {
    // A piece number of zero or less leaves the text unchanged.
    if (nPiece <= 0) return sStr;
    int n = PieceNo(sStr, sDelim);
    std::string work = sStr;
    // Pads the text with delimiters until piece nPiece exists. Example: "a,b" with nPiece 4
    // becomes "a,b,,", and with sPiece "x" the result is "a,b,,x".
    if (nPiece > n) {
        work = sStr + StringOf(static_cast<int16_t>(nPiece - n), sDelim);
        n = nPiece;
    }
    // A single piece is replaced whole.
    if (n == 1) return sPiece;
    if (nPiece == 1) return sPiece + sDelim + GetPiece(work, sDelim, 2, n);
    if (nPiece == n) return GetPiece(work, sDelim, 1, n - 1) + sDelim + sPiece;
    // For a middle piece, the pieces before and after are read from the padded text and rejoined
    // around sPiece.
    return GetPiece(work, sDelim, 1, nPiece - 1) + sDelim + sPiece + sDelim + GetPiece(work, sDelim, nPiece + 1, n);
}

std::string ReplaceStr(const std::string &sSource, const std::string &sReplace, const std::string &sReplaceWith) {
    // Nothing to search for: the text stays as it is.
    if (sReplace.empty()) return sSource;
    std::string work = sSource;
    size_t at = Find(work, sReplace, 0);
    while (at != std::string::npos) {
        // A match position or resume position beyond the 16-bit range raises kErrOverflow.
        if (static_cast<long>(at) + 1 > kMaxInt16) Raise(kErrOverflow);
        // Each match is spliced into a new string, and the search resumes after the inserted text,
        // so a replacement that contains the search text is not scanned again. Example: "aa" with
        // "a" replaced by "ba" gives "baba".
        work = work.substr(0, at) + sReplaceWith + work.substr(at + sReplace.size());
        size_t next = at + sReplaceWith.size();
        if (static_cast<long>(next) + 1 > kMaxInt16) Raise(kErrOverflow);
        at = Find(work, sReplace, next);
    }
    return work;
}

std::string TR(const std::string &x, const std::string &from, const std::string &to) {
    constexpr size_t kBuffer = 20;
    // Input longer than 20 characters raises kErrSubscriptOutOfRange.
    if (x.size() > kBuffer) Raise(kErrSubscriptOutOfRange);
    std::string buf = x;
    // Each character of `from` is applied in turn to the whole buffer. If `to` has a character at
    // the same index, it replaces it; if not, the character is deleted. Because the passes run in
    // order, `from` "ab" with `to` "bc" turns "a" into "c".
    for (size_t k = 0; k < from.size(); ++k) {
        char f = from[k];
        if (k < to.size()) {
            for (char &c : buf)
                if (c == f) c = to[k];
        } else {
            std::string kept;
            for (char c : buf)
                if (c != f) kept.push_back(c);
            buf = kept;
        }
    }
    return buf;
}

bool IsInteger(const std::string &sVal) {
    // Only unsigned decimal digits count, so "", "-1" and "1.5" are all false.
    if (sVal.empty()) return false;
    for (char c : sVal)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

int64_t DigitsValue(const std::string &digits) {
    int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Checked after every digit so the running value never passes the int32 maximum before the
        // sum in IncStr or DecStr.
        if (v > 2147483647LL) Raise(kErrOverflow);
    }
    return v;
}

int32_t Checked32(int64_t v) {
    if (v > 2147483647LL || v < -2147483648LL) Raise(kErrOverflow);
    return static_cast<int32_t>(v);
}

}  // namespace

std::string IncStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin) {
    int32_t value;
    // A non-number restarts at lValue, and a result above lMax wraps to lMin. Example: "9" with
    // step 1, max 9 and min 0 gives "0".
    if (IsInteger(sVal)) {
        value = Checked32(DigitsValue(sVal) + lValue);
        if (value > lMax) value = lMin;
    } else {
        value = lValue;
    }
    return std::to_string(value);
}

std::string DecStr(const std::string &sVal, int32_t lValue, int32_t lMax, int32_t lMin) {
    int32_t value;
    // "0" and non-numbers give lMin, and a result below lMin wraps to lMax.
    if (sVal != "0" && IsInteger(sVal)) {
        value = Checked32(DigitsValue(sVal) - lValue);
        if (value < lMin) value = lMax;
    } else {
        value = lMin;
    }
    return std::to_string(value);
}

int16_t DecPlace(const std::string &sNum) {
    size_t dot = sNum.find('.');
    if (dot == std::string::npos) return 0;
    // Counts every character after the first dot, so "3.140" gives 3 and text with no dot gives 0.
    size_t n = sNum.size() - dot - 1;
    if (n > static_cast<size_t>(kMaxInt16)) Raise(kErrOverflow);
    return static_cast<int16_t>(n);
}

// Returns the lowest 16 bits as a non-negative value, so -1 gives 65535.
int32_t LoWord(int32_t lNum) { return static_cast<int32_t>(static_cast<uint32_t>(lNum) & 0xFFFFu); }

// Divides by 65536 and rounds to the nearest whole number, with ties going to even. Example:
// 327682 (5 * 65536 + 2) gives 5.
int32_t HiWord(int32_t lNum) { return static_cast<int32_t>(rt::RoundHalfEven(static_cast<double>(lNum) / 65536.0)); }

// ---------------------------------------------------------------- key filters

namespace {

// Enter gives 13 only when text is required and still empty; otherwise it gives 0.
int16_t EnterRule(const std::string &sText, bool textRequired) { return (textRequired && sText.empty()) ? 13 : 0; }

}  // namespace

int16_t NumberOnly(const std::string &sText, int16_t keyAscii, int16_t bTextRequired) {
    // Backspace (8) and the digits 48–57 pass through, Enter follows EnterRule, and every other
    // key gives 13.
    if (keyAscii == 8 || (keyAscii >= 48 && keyAscii <= 57)) return keyAscii;
    if (keyAscii == 13) return EnterRule(sText, bTextRequired != 0);
    return 13;
}

int16_t MakeUpper(const std::string &sText, int16_t keyAscii, int16_t bTextRequired) {
    // Lower-case codes 97–122 are shifted down by 32 to upper case. Other keys pass unchanged,
    // apart from Enter.
    if (keyAscii >= 97 && keyAscii <= 122) return static_cast<int16_t>(keyAscii - 32);
    if (keyAscii == 13) return EnterRule(sText, bTextRequired != 0);
    return keyAscii;
}

int16_t FloatOnly(const std::string &text, int16_t keyAscii, int16_t nDecimalPlace, bool bTextRequired) {
    if (keyAscii == 8) return keyAscii;
    if (keyAscii == 13) return EnterRule(text, bTextRequired);
    // A dot passes only while the text has none.
    if (keyAscii == 46) return text.find('.') != std::string::npos ? 13 : keyAscii;
    // Digits pass until DecPlace reaches nDecimalPlace. With "3.14" and 2 places, another digit
    // gives 13.
    if (keyAscii >= 48 && keyAscii <= 57) return DecPlace(text) >= nDecimalPlace ? 13 : keyAscii;
    return 13;
}

std::string TextAfterSelection(const std::string &text, int32_t selectionAnswer) {
    if (text.empty() || selectionAnswer <= 0) return text;
    // selectionAnswer packs the start in its low word and the end in its high word.
    int32_t start = LoWord(selectionAnswer);
    int32_t end = HiWord(selectionAnswer);
    if (start < 0) start = 0;
    if (end > static_cast<int32_t>(text.size())) end = static_cast<int32_t>(text.size());
    // An empty or inverted range, or a start at or past the end, leaves the text unchanged.
    if (end <= start || start >= static_cast<int32_t>(text.size())) return text;
    // Removes the characters from start up to end, after clamping end to the text's length.
    // Example: "abcdefg" with 327682 (start 2, end 5) gives "abfg".
    return text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end));
}

}  // namespace zorlib::detail
