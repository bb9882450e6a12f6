/*
 * Checks the delimiter-piece routines, piece counting, character translation, substring
 * replacement, clamped number parsing, blank stripping and registry-value text. The piece, count,
 * translate and replace tables run twice: once against the C++ functions and once against the
 * exported C entry points found by name in the "vantor" library. Both forms must give the same
 * answers. Each exported result is released through Take.
 */
#include "vantor/numbers.h"
#include "vantor/pieces.h"

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using namespace vantor;

namespace {

// Pieces are numbered from 1. A last of -1 means the first piece alone, and a last past the end is
// clipped, so (2, 99) gives "b^c". A first of 0, a last below first, or any other negative last
// gives "". Delimiters may be several bytes long and are matched by exact bytes, so "aXbxc" split
// by "x" starts with "aXb".
struct PieceCase {
    const char *text;
    const char *delim;
    int first, last;
    const char *want;
};

const PieceCase kPieceCases[] = {
    {"a^b^c", "^", 2, -1, "b"},
    {"a^b^c", "^", 2, 3, "b^c"},
    {"a^b^c", "^", 2, 99, "b^c"},
    {"a^b^c", "^", 4, -1, ""},
    {"a^b^c", "^", 0, -1, ""},
    {"a^b^c", "^", 0, 2, ""},
    {"a^b^c", "^", 3, 2, ""},
    {"a^b^c", "^", 1, -2, ""},
    {"a^b^c", "^", 1, -1, "a"},
    {"a^b^c", "^", 3, -1, "c"},
    {"a^b^c", "^", 1, 3, "a^b^c"},
    {"abc", "^", 1, -1, "abc"},
    {"abc", "^", 2, -1, ""},
    {"a^^c", "^", 2, -1, ""},
    {"a^^c", "^", 3, -1, "c"},
    {"a^", "^", 2, -1, ""},
    {"^a", "^", 1, -1, ""},
    {"abc", "", 1, -1, ""},
    {"", "^", 1, -1, ""},
    {"", "^", 0, -1, ""},
    {"a<>b<>c", "<>", 2, -1, "b"},
    {"a<>b<>c", "<>", 3, -1, "c"},
    {"a^^^b", "^^", 2, -1, "^b"},
    {"a^^^b", "^^", 1, -1, "a"},
    {"aXbxc", "x", 1, -1, "aXb"},
    {"1\x1e" "2\x1e" "3", "\x1e", 2, -1, "2"},
    {"\xaf" "a\xaf" "b", "\xaf", 3, -1, "b"},
};

// A text holds one more piece than it has delimiters, so "" counts 1 and "a^" counts 2. With an
// empty delimiter the table expects the length plus two: "abc" gives 5 and "" gives 2.
struct CountCase {
    const char *text;
    const char *delim;
    int want;
};

const CountCase kCountCases[] = {
    {"", "^", 1},       {"abc", "^", 1},      {"a^b^c", "^", 3},    {"a^^c", "^", 3},
    {"a^", "^", 2},     {"^", "^", 2},        {"abc", "", 5},       {"", "", 2},
    {"a^^^b", "^^", 3}, {"a<>b<>c", "<>", 3}, {"aXbxc", "x", 2},    {"aaaa", "aa", 4},
};

// For Translate, each character of a becomes the character at the same place in b, or is dropped
// when b is shorter, as in "a-b c" becoming "a_bc". A repeated character takes its first position,
// so "aab" with "aa" to "xy" gives "xxb". For ReplaceStr the matches go left to right without
// rescanning the inserted text, so "aaa" gives "ba" and "a" gives "aa". An empty search text
// leaves the input unchanged.
struct Triple {
    const char *text, *a, *b, *want;
};

const Triple kTranslateCases[] = {
    {"12:30", ":", "", "1230"},  {"a.b", ".", "/", "a/b"},   {"aab", "aa", "xy", "xxb"},
    {"abc", "abc", "x", "x"},    {"abc", "", "xyz", "abc"},  {"", "a", "b", ""},
    {"abc", "cba", "xyz", "zyx"}, {"a-b c", "- ", "_", "a_bc"},
};

const Triple kReplaceCases[] = {
    {"1-5", "-", " to ", "1 to 5"}, {"aaa", "aa", "b", "ba"}, {"a", "a", "aa", "aa"},
    {"abc", "", "x", "abc"},        {"xx", "xx", "", ""},     {"a^b^c", "^", "", "abc"},
    {"", "a", "b", ""},             {"abab", "ab", "ba", "baba"},
};

// Reads an exported result and frees it the way callers do.
std::string Take(char *p) {
    // The exports return null for an empty result. Any other result is copied and then released
    // with std::free.
    if (!p) return {};
    std::string s(p);
    std::free(p);
    return s;
}

} // namespace

TEST(PieceCore, PieceTable) {
    for (const auto &c : kPieceCases) {
        EXPECT_EQ(Piece(c.text, c.delim, c.first, c.last), c.want)
            << "'" << c.text << "' by '" << c.delim << "' " << c.first << "," << c.last;
    }
}

TEST(PieceCore, CountTable) {
    for (const auto &c : kCountCases)
        EXPECT_EQ(NumOfPieces(c.text, c.delim), c.want) << "'" << c.text << "' by '" << c.delim << "'";
}

TEST(PieceCore, TranslateTable) {
    for (const auto &c : kTranslateCases)
        EXPECT_EQ(Translate(c.text, c.a, c.b), c.want) << c.text << " " << c.a << " " << c.b;
}

TEST(PieceCore, ReplaceTable) {
    for (const auto &c : kReplaceCases)
        EXPECT_EQ(ReplaceStr(c.text, c.a, c.b), c.want) << c.text << " " << c.a << " " << c.b;
}

// Bytes above 127 are compared one by one as raw bytes, with no decoding of characters.
TEST(PieceCore, BytesAboveAsciiAreComparedAsBytes) {
    const std::string text = "caf\xe9^\xff\xfe^end";
    EXPECT_EQ(Piece(text, "^", 2, -1), "\xff\xfe");
    EXPECT_EQ(NumOfPieces(text, "\xff"), 2);
    EXPECT_EQ(Translate("\xe9t\xe9", "\xe9", "e"), "ete");
}

// LeadingNumber reads optional blanks, a sign and digits, then clamps the value to [lo, hi]. Text
// with no digits reads as 0 and is then clamped, so "" with lo 5 gives 5. Values too large for a
// long long saturate, so "9223372036854775808" gives LLONG_MAX.
TEST(PieceCore, LeadingNumbersHeldToTheirRange) {
    struct Case {
        const char *text;
        long long lo, hi, want;
    } cases[] = {
        {"42abc", 0, 100, 42},
        {"  -7", -10, 10, -7},
        {"+3", 0, 10, 3},
        {"x12", 0, 10, 0},
        {"", 5, 10, 5},
        {"99999999999999999999", 0, 65535, 65535},
        {"-99999999999999999999", -5, 5, -5},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, LLONG_MAX},
        {"9223372036854775808", LLONG_MIN, LLONG_MAX, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, LLONG_MIN},
        {"-99999999999999999999999999", LLONG_MIN, LLONG_MAX, LLONG_MIN},
    };
    for (const auto &c : cases) EXPECT_EQ(LeadingNumber(c.text, c.lo, c.hi), c.want) << c.text;
}

// StripBlanks removes every space, including the inner ones. RegistryValueText writes the type
// name, then the byte in rs, then the content. Type 3 prints each byte as two uppercase hex digits
// and a space. Types 1 and 2 stop at the first zero byte. The other types shown give only the
// name, or the name and rs.
TEST(PieceCore, StripBlanksAndRegistryText) {
    EXPECT_EQ(StripBlanks(" 0A 1B  2C "), "0A1B2C");
    const std::string rs(1, '\x1e');
    const unsigned char bin[] = {10, 255};
    EXPECT_EQ(RegistryValueText(bin, 3, 2), "Binary Data" + rs + "0A FF ");
    EXPECT_EQ(RegistryValueText(bin, 3, 0), "Binary Data" + rs);
    const unsigned char str[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(RegistryValueText(str, 1, 4), "String" + rs + "ab");
    EXPECT_EQ(RegistryValueText(str, 2, 4), "Expandable String" + rs + "ab");
    EXPECT_EQ(RegistryValueText(str, 4, 4), "Little Endian" + rs);
    EXPECT_EQ(RegistryValueText(str, 5, 4), "Big Endian" + rs);
    EXPECT_EQ(RegistryValueText(str, 0, 4), "Undefined Value Type");
    EXPECT_EQ(RegistryValueText(str, 6, 4), "Unicode Link");
    EXPECT_EQ(RegistryValueText(str, 7, 4), "Multiple Strings" + rs);
    EXPECT_EQ(RegistryValueText(str, 8, 4), "Resource List");
    EXPECT_EQ(RegistryValueText(str, 42, 4), "Invalid Type");
}

// The exports as a caller reaches them: looked up by name in the built library.
TEST(PieceExports, LookedUpByNameInTheLibrary) {
    using PieceFn = char *(const char *, const char *, int32_t, int32_t);
    using CountFn = int32_t(const char *, const char *);
    using TripleFn = char *(const char *, const char *, const char *);
    // error receives the text of a failed lookup, which the assertion below prints.
    std::string error;
    // Each export is found by name and used as a plain function of the declared signature. A null
    // result fails the ASSERT before any call is made.
    auto piece = zor::com::ResolveExportAs<PieceFn>("vantor", "GetPiece", &error);
    auto count = zor::com::ResolveExportAs<CountFn>("vantor", "GetNumOfPieces", &error);
    auto tr = zor::com::ResolveExportAs<TripleFn>("vantor", "GetTranslate", &error);
    auto rep = zor::com::ResolveExportAs<TripleFn>("vantor", "GetReplaceStr", &error);
    ASSERT_TRUE(piece && count && tr && rep) << error;

    // The exports are fed the same tables as the C++ functions and must agree with them entry by
    // entry.
    for (const auto &c : kPieceCases)
        EXPECT_EQ(Take(piece(c.text, c.delim, c.first, c.last)), c.want) << c.text;
    for (const auto &c : kCountCases) EXPECT_EQ(count(c.text, c.delim), c.want) << c.text;
    for (const auto &c : kTranslateCases) EXPECT_EQ(Take(tr(c.text, c.a, c.b)), c.want);
    for (const auto &c : kReplaceCases) EXPECT_EQ(Take(rep(c.text, c.a, c.b)), c.want);

    // Empty results come back as null; null arguments count as empty texts.
    EXPECT_EQ(piece("a^b", "^", 3, -1), nullptr);
    EXPECT_EQ(rep("xx", "xx", ""), nullptr);
    EXPECT_EQ(piece(nullptr, "^", 1, -1), nullptr);
    // These match the table entries for an empty text (1 piece) and for an empty delimiter on
    // "abc" (5).
    EXPECT_EQ(count(nullptr, "^"), 1);
    EXPECT_EQ(count("abc", nullptr), 5);
    EXPECT_EQ(Take(tr("a.b", ".", nullptr)), "ab");
    EXPECT_EQ(Take(rep("abc", nullptr, "x")), "abc");
}
