/*
 * Text helpers for delimited pieces, character translation, replacement, blank stripping and
 * upper-casing, plus a formatter that labels a registry-style value by its type code and renders
 * its bytes. Each helper takes string_views, returns a new std::string and keeps no state. The
 * extern "C" wrappers at the end expose four helpers to C callers: null arguments become empty
 * text, and results come back as malloc'd C strings, or null when the result is empty.
 */
#include "vantor/pieces.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vantor {

// Returns pieces first..last (counting from 1) together with the delimiters between them; a last
// of -1 means first alone. It walks delimiter by delimiter: start marks where piece first begins
// and endOfLast where piece last ends, and running out of delimiters takes the rest of the text.
// E.g. Piece("a^b^c","^",2) gives "b" and Piece("a^b","^",2,3) gives "b". A first beyond the piece
// count, a first below 1, or a last below first gives empty.
std::string Piece(std::string_view text, std::string_view delim, int first, int last) {
    if (text.empty() || delim.empty()) return {};
    if (last == -1) last = first;
    size_t start = std::string_view::npos;
    size_t pos = 0;
    size_t endOfLast = std::string_view::npos; // start of the delimiter that ends piece `last`
    bool found = true;
    for (int n = 1; n <= last; ++n) {
        if (n == first) start = pos;
        size_t at = text.find(delim, pos);
        if (at == std::string_view::npos) {
            found = false;
            break;
        }
        endOfLast = at;
        pos = at + delim.size();
    }
    if (start == std::string_view::npos) return {};
    if (!found) return std::string(text.substr(start));
    return std::string(text.substr(start, endOfLast - start));
}

// Counts the delimiters found plus one, so text with no delimiter, empty text included, is one
// piece: "a^b^c" with "^" gives 3.
int NumOfPieces(std::string_view text, std::string_view delim) {
    int count = 1;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(delim, pos);
        if (at == std::string_view::npos || pos > text.size()) return count;
        ++count;
        pos = at + 1;
    }
}

// Maps each byte found in from to the byte at the same place in to, and drops it when to is too
// short; bytes not in from pass through. Only a byte's first place in from counts. E.g.
// Translate("abca","ab","x") gives "xcx".
std::string Translate(std::string_view text, std::string_view from, std::string_view to) {
    if (text.empty()) return {};
    // First position of each byte in the from-set, -1 when absent.
    int place[256];
    for (int &p : place) p = -1;
    for (size_t i = 0; i < from.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(from[i]);
        if (place[c] < 0) place[c] = static_cast<int>(i);
    }
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        int k = place[static_cast<unsigned char>(ch)];
        if (k < 0)
            out += ch;
        else if (static_cast<size_t>(k) < to.size())
            out += to[k];
    }
    return out;
}

// Replaces every occurrence, scanning left to right and resuming past each match, so replaced text
// is never rescanned: ReplaceStr("aaa","aa","b") gives "ba". An empty find returns the text
// unchanged rather than looping.
std::string ReplaceStr(std::string_view text, std::string_view find, std::string_view repl) {
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(find, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(repl);
        pos = at + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Removes only the space character; tabs and other whitespace stay.
std::string StripBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Upper-cases byte by byte through toupper. The unsigned char cast keeps bytes above 127 from
// reaching toupper as negative values.
std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Returns a label for the type code and, for some types, the separator byte 30 followed by the
// data. Strings stop at the first zero byte or at length. Binary data becomes two upper-case hex
// digits and a space per byte, so bytes 0x0A, 0xFF give "0A FF ". Codes 4, 5 and 7 return the
// label and separator with no data, and codes outside 0..8 give "Invalid Type".
std::string RegistryValueText(const unsigned char *bytes, int type, int length) {
    const char sep = 30;
    // A null buffer or a negative length is read as no bytes, so neither the string loop nor the
    // hex loop reads memory.
    if (length < 0 || !bytes) length = 0;
    auto upToZero = [&] {
        std::string s;
        for (int i = 0; i < length && bytes[i] != 0; ++i) s += static_cast<char>(bytes[i]);
        return s;
    };
    switch (type) {
    case 0: return "Undefined Value Type";
    case 1: return std::string("String") + sep + upToZero();
    case 2: return std::string("Expandable String") + sep + upToZero();
    case 3: {
        static const char hex[] = "0123456789ABCDEF";
        std::string s = std::string("Binary Data") + sep;
        for (int i = 0; i < length; ++i) {
            s += hex[bytes[i] >> 4];
            s += hex[bytes[i] & 15];
            s += ' ';
        }
        return s;
    }
    case 4: return std::string("Little Endian") + sep;
    case 5: return std::string("Big Endian") + sep;
    case 6: return "Unicode Link";
    case 7: return std::string("Multiple Strings") + sep;
    case 8: return "Resource List";
    default: return "Invalid Type";
    }
}

} // namespace vantor

namespace {

// Turns null C pointers into empty views, so the helpers below never see null.
std::string_view Arg(const char *p) { return p ? std::string_view(p) : std::string_view(); }

// Copies the result into malloc'd memory that the caller owns and must release with free. It
// returns null both for an empty result and when allocation fails, so the pointer alone cannot
// tell those two cases apart.
char *Result(const std::string &s) {
    if (s.empty()) return nullptr;
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

} // namespace

extern "C" {

// Exported with C linkage and default visibility so callers outside this library can find it by
// its plain name; it returns null when the piece is empty.
__attribute__((visibility("default"))) char *GetPiece(const char *text, const char *delim,
                                                      int32_t first, int32_t last) {
    return Result(vantor::Piece(Arg(text), Arg(delim), first, last));
}

__attribute__((visibility("default"))) int32_t GetNumOfPieces(const char *text,
                                                              const char *delim) {
    // Returns the count directly, so nothing here needs freeing. Null text with a non-empty
    // delimiter counts as one piece.
    return vantor::NumOfPieces(Arg(text), Arg(delim));
}

__attribute__((visibility("default"))) char *GetTranslate(const char *text, const char *fromSet,
                                                          const char *toSet) {
    return Result(vantor::Translate(Arg(text), Arg(fromSet), Arg(toSet)));
}

__attribute__((visibility("default"))) char *GetReplaceStr(const char *text, const char *find,
                                                           const char *repl) {
    return Result(vantor::ReplaceStr(Arg(text), Arg(find), Arg(repl)));
}

} // extern "C"
