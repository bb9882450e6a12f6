/*
 * Builds the reply texts that remote procedures return, and provides the '^'-piece helpers that
 * split requests and assemble data.
 */
#include "varnix/server/reply.h"

namespace varnix {

// Example: {"a","b"} gives "2" RS "a" RS "b" RS; an empty list gives "0" RS, the same as
// EmptyCountedReply.
std::string CountedReply(const std::vector<std::string> &records) {
    std::string out = std::to_string(records.size());
    out += kRecordSep;
    for (const auto &r : records) {
        out += r;
        out += kRecordSep;
    }
    return out;
}

std::string EmptyCountedReply() {
    return std::string("0") + kRecordSep;
}

std::string ErrorReply(const std::string &text) {
    return std::string("-1") + kRecordSep + text + kRecordSep;
}

std::string ServerErrorReply(const std::string &text) {
    return std::string(1, kServerErrorMark) + text + kServerErrorMark;
}

std::string JoinPieces(const std::vector<std::string> &parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Neighbouring separators give empty pieces: "a^^b" gives "a", "", "b", and a trailing separator
// adds a final empty piece.
std::vector<std::string> SplitPieces(const std::string &text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        if (pos == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

// Skips n-1 separators. Piece("a^b", '^', 3) is "" because the second separator is missing; piece
// 2 runs to the end of the string.
std::string Piece(const std::string &s, char sep, int n) {
    if (n < 1) return "";
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t p = s.find(sep, start);
        if (p == std::string::npos) return "";
        start = p + 1;
    }
    size_t end = s.find(sep, start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// n must be at least 1. Example: SetPiece("a", '^', 3, "c") pads to "a", "", "c", giving "a^^c";
// setting piece 3 of that to "" trims it back to "a".
std::string SetPiece(const std::string &s, char sep, int n, const std::string &value) {
    std::vector<std::string> parts = SplitPieces(s, sep);
    if (int(parts.size()) < n) parts.resize(size_t(n));
    parts[size_t(n - 1)] = value;
    while (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    return JoinPieces(parts, sep);
}

} // namespace varnix
