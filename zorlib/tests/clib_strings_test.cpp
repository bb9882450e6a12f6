// Strings and pieces of CLib, beside WexLib's piece rules.
#include "zorlib/tests/clib_fixture.h"

#include "platform/com/com.h"

#include <cstdlib>

namespace {

using zorlib::RunTimeErrorNumber;

// Copies a buffer returned by a WexLib export and releases it with free, so the test owns each
// result it takes. A null result reads as an empty string.
std::string Take(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

class CLibStrings : public CLibTest {};

TEST_F(CLibStrings, TwoPieceRulesSideBySide) {
    // Both exports are looked up by name in wexlib and cast to the given signatures; if either is
    // missing, the test stops before any call.
    auto *wexCount = zor::com::ResolveExportAs<int32_t(const char *, const char *)>("wexlib", "PieceNo");
    auto *wexPiece =
        zor::com::ResolveExportAs<char *(const char *, const char *, int32_t, int32_t)>("wexlib", "GetPiece");
    ASSERT_TRUE(wexCount && wexPiece);

    // text, delimiter, first, last, WexLib count and piece, CLib count and piece
    const struct {
        const char *text, *delim;
        int16_t first, last;
        int wexN;
        const char *wexOut;
        int libN;
        const char *libOut;
    } cases[] = {
        {"a^b^c", "^", 2, 2, 3, "b", 3, "b"},
        {"a^b^c", "^", 2, 9, 3, "b^c", 3, "b^c"},
        {"a^b^c", "^", 4, 4, 3, "", 3, ""},
        {"a^b^c", "^", 0, 1, 3, "a", 3, "a"},
        {"a^b^", "^", 3, 3, 3, "", 3, ""},
        {"", "^", 1, 1, 1, "", 1, ""},
        // Overlapping occurrences count for WexLib only.
        {"a^^^^b", "^^", 1, 1, 4, "a", 3, "a"},
        {"a^^^^b", "^^", 2, 2, 4, "", 3, ""},
        {"a^^^^b", "^^", 3, 3, 4, "", 3, "b"},
        {"a^^^^b", "^^", 4, 4, 4, "b", 3, ""},
        {"a^^^^b", "^^", 2, 3, 4, "", 3, "^^b"},
        {"xxxx", "xx", 1, 9, 4, "xxxx", 3, "xxxx"},
        // Exact comparison: case matters.
        {"aXbxc", "x", 2, 2, 2, "c", 2, "c"},
    };
    // The libraries differ only on overlapping delimiters: in "a^^^^b" with "^^", WexLib counts a
    // match at each of the three middle offsets, giving 4 pieces "a", "", "", "b", while CLib
    // resumes after each match, giving 3 pieces "a", "", "b". Both read a first of 0 as 1, stop a
    // last past the count at the count, and give "" for a first past the count.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.delim + " " + std::to_string(c.first) + "," +
                     std::to_string(c.last));
        EXPECT_EQ(wexCount(c.text, c.delim), c.wexN);
        EXPECT_EQ(Take(wexPiece(c.text, c.delim, c.first, c.last)), c.wexOut);
        int16_t n = 0;
        ASSERT_EQ(lib->PieceNo(c.text, c.delim, n), 0);
        EXPECT_EQ(n, c.libN);
        // GetPiece takes the bounds by reference and may rewrite them, so copies are passed rather
        // than the table's values.
        int16_t a = c.first, b = c.last;
        std::string out;
        ASSERT_EQ(lib->GetPiece(c.text, c.delim, a, b, out), 0);
        EXPECT_EQ(out, c.libOut);
    }
}

TEST_F(CLibStrings, GetPieceWritesItsCorrectionsBack) {
    // Bounds of 0 and 0 come back as 1 and 1, because first is raised to 1 and last is raised to
    // first; the -1 below is raised to 2 the same way.
    int16_t a = 0, b = 0;
    std::string out;
    ASSERT_EQ(lib->GetPiece("a^b^c", "^", a, b, out), 0);
    EXPECT_EQ(out, "a");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    a = 2;
    b = -1;
    ASSERT_EQ(lib->GetPiece("a^b^c", "^", a, b, out), 0);
    EXPECT_EQ(out, "b");
    EXPECT_EQ(b, 2);
}

TEST_F(CLibStrings, SetPiece) {
    const struct {
        const char *text, *piece, *delim;
        int16_t n;
        const char *out;
    } cases[] = {
        {"a^b", "X", "^", 4, "a^b^^X"}, {"a^b", "X", "^", 1, "X^b"}, {"a", "X", "^", 2, "a^X"},
        {"a^b", "X", "^", 0, "a^b"},    {"", "X", "^", 3, "^^X"},     {"", "X", "^", 1, "X"},
        {"a^b^c", "X", "^", 2, "a^X^c"}, {"a^b^c", "X", "^", 3, "a^b^X"}, {"a::b", "X", "::", 2, "a::X"},
        {"a^b^c", "", "^", 2, "a^^c"},
    };
    // SetPiece pads with delimiters up to piece n, so "a^b" with n 4 gains an empty third piece
    // and becomes "a^b^^X". An n of 0 leaves the text as it is, and an empty piece empties that
    // slot.
    for (const auto &c : cases) {
        std::string out;
        ASSERT_EQ(lib->SetPiece(c.text, c.piece, c.delim, c.n, out), 0);
        EXPECT_EQ(out, c.out) << c.text << " " << c.n;
    }
}

TEST_F(CLibStrings, ReplacementsAndTranslations) {
    const struct {
        const char *src, *find, *with, *out;
    } replaces[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"", "a", "b", ""},      {"a^b^c", "^", "~", "a~b~c"},
        {"abc", "x", "y", "abc"},     {"abcabc", "bc", "", "aa"}, {"Abc", "a", "x", "Abc"},
        {"abc", "", "x", "abc"},
    };
    // Each match is replaced once and inserted text is not rescanned, so "aaa" becomes six a's.
    // Case matters, and an empty search text leaves the source unchanged.
    for (const auto &c : replaces) {
        std::string out;
        ASSERT_EQ(lib->ReplaceStr(c.src, c.find, c.with, out), 0);
        EXPECT_EQ(out, c.out) << c.src << " " << c.find << " " << c.with;
    }
    const struct {
        const char *x, *from, *to, *out;
    } trs[] = {
        {"ab", "ab", "bc", "cc"},  {"bab", "b", "", "a"}, {"", "a", "b", ""},
        {"a-b-c", "-", "/", "a/b/c"}, {"abc", "ac", "C", "Cb"}, {"12345678901234567890", "0", "O", "123456789O123456789O"},
    };
    // TR maps each character of from to the one at the same place in to, and drops it when to is
    // shorter. The mappings act one after another, so for "ab" with a to b and b to c, the first
    // step gives "bb" and the second gives "cc".
    for (const auto &c : trs) {
        std::string out;
        ASSERT_EQ(lib->TR(c.x, c.from, c.to, out), 0);
        EXPECT_EQ(out, c.out) << c.x;
    }
    std::string out;
    // Twenty characters translate, as the last row shows; twenty-one fail with the subscript
    // error.
    EXPECT_EQ(RunTimeErrorNumber(lib->TR("123456789012345678901", "1", "2", out)), zorlib::kErrSubscriptOutOfRange);

    const struct {
        int16_t n;
        const char *s, *out;
    } strings[] = {{3, "ab", "ababab"}, {0, "ab", ""}, {-2, "ab", ""}, {5, "", ""}, {1, "x", "x"}};
    // A count of zero or below, or an empty s, gives an empty result.
    for (const auto &c : strings) {
        ASSERT_EQ(lib->StringOf(c.n, c.s, out), 0);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(CLibStrings, NumbersHeldAsText) {
    const struct {
        bool up;
        const char *val;
        int32_t step, max, min;
        const char *out;
    } steps[] = {
        {true, "97", 5, 99, 1, "1"},  {true, "", 5, 99, 1, "5"},   {true, "10", 5, 99, 1, "15"},
        {true, "abc", 5, 99, 1, "5"}, {true, "-5", 5, 99, 1, "5"}, {true, "0", 5, 99, 1, "5"},
        {false, "3", 5, 99, 1, "99"}, {false, "", 5, 99, 1, "1"},  {false, "0", 5, 99, 1, "1"},
        {false, "00", 5, 99, 1, "99"}, {false, "50", 5, 99, 1, "45"}, {false, "x", 5, 99, 1, "1"},
        {true, "150", 5, 99, 1, "1"},  {false, "150", 5, 99, 1, "145"},
    };
    // Values wrap between min and max: "97" up by 5 passes 99 and gives 1, and "3" down by 5 drops
    // below 1 and gives 99. Empty, "0", negative and non-numeric text step up from 0. On DecStr
    // the same texts give min, while "00" gives max. "150" steps down to 145 with no check against
    // max.
    for (const auto &c : steps) {
        std::string out;
        long rc = c.up ? lib->IncStr(c.val, c.step, c.max, c.min, out) : lib->DecStr(c.val, c.step, c.max, c.min, out);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(out, c.out) << (c.up ? "IncStr " : "DecStr ") << c.val;
    }
    // A result beyond the 32-bit range, a text too long for it, and a step of the lowest 32-bit
    // value all fail with the overflow error.
    std::string out;
    EXPECT_EQ(RunTimeErrorNumber(lib->IncStr("2147483647", 1, 99, 1, out)), zorlib::kErrOverflow);
    EXPECT_EQ(RunTimeErrorNumber(lib->IncStr("99999999999", 1, 99, 1, out)), zorlib::kErrOverflow);
    EXPECT_EQ(RunTimeErrorNumber(lib->DecStr("5", -2147483647 - 1, 99, 1, out)), zorlib::kErrOverflow);

    const struct {
        const char *text;
        zorlib::VBool integer;
        int16_t decimals;
    } tests[] = {
        {"", 0, 0}, {"-5", 0, 0}, {"1.5", 0, 1}, {"12a", 0, 0}, {"007", -1, 0},
        {"12", -1, 0}, {"12.", 0, 0}, {"12.345", 0, 3}, {" 1", 0, 0}, {"1.2.3", 0, 3},
    };
    for (const auto &c : tests) {
        zorlib::VBool b = 1;
        int16_t d = -1;
        // IsInteger is true (-1) only for nonempty all-digit text. DecPlace counts every character
        // after the first point, so "1.2.3" gives 3, "12." gives 0, and text with no point gives
        // 0.
        ASSERT_EQ(lib->IsInteger(c.text, b), 0);
        ASSERT_EQ(lib->DecPlace(c.text, d), 0);
        EXPECT_EQ(b, c.integer) << c.text;
        EXPECT_EQ(d, c.decimals) << c.text;
    }

    const struct {
        int32_t n, lo, hi;
    } words[] = {{65536, 0, 1}, {-1, 65535, 0}, {98304, 32768, 2}, {0x00050003, 3, 5}, {65535, 65535, 1}};
    // HiWord is expected to take the low word as signed: 98304 has low word 32768, which reads as
    // -32768, so (98304 + 32768) / 65536 gives 2, and -1 gives 0. LoWord gives the low 16 bits
    // unsigned.
    for (const auto &c : words) {
        int32_t lo = -9, hi = -9;
        ASSERT_EQ(lib->LoWord(c.n, lo), 0);
        ASSERT_EQ(lib->HiWord(c.n, hi), 0);
        EXPECT_EQ(lo, c.lo) << c.n;
        EXPECT_EQ(hi, c.hi) << c.n;
    }
}

TEST_F(CLibStrings, LimitsFailWithRunTimeErrors) {
    int16_t n = 0;
    std::string out;
    // An empty delimiter overflows on nonempty text but gives one piece on empty text.
    EXPECT_EQ(RunTimeErrorNumber(lib->PieceNo("abc", "", n)), zorlib::kErrOverflow);
    ASSERT_EQ(lib->PieceNo("", "", n), 0);
    EXPECT_EQ(n, 1);
    int16_t a = 1, b = 1;
    EXPECT_EQ(RunTimeErrorNumber(lib->GetPiece("abc", "", a, b, out)), zorlib::kErrOverflow);
    EXPECT_EQ(RunTimeErrorNumber(lib->SetPiece("abc", "x", "", 2, out)), zorlib::kErrOverflow);
    // The result length must stay below 32767; 32766 copies pass.
    EXPECT_EQ(RunTimeErrorNumber(lib->StringOf(32767, "a", out)), zorlib::kErrOverflow);
    ASSERT_EQ(lib->StringOf(32766, "a", out), 0);
    EXPECT_EQ(out.size(), 32766u);

    // 32767 pieces fit, one more does not.
    std::string many(32766, '^');
    ASSERT_EQ(lib->PieceNo(many, "^", n), 0);
    EXPECT_EQ(n, 32767);
    EXPECT_EQ(RunTimeErrorNumber(lib->PieceNo(many + "^", "^", n)), zorlib::kErrOverflow);

    // A replacement found beyond position 32767.
    std::string longText(32767, 'a');
    // The match here sits at position 32768, past the 16-bit range, while a match at 101 is
    // replaced normally.
    EXPECT_EQ(RunTimeErrorNumber(lib->ReplaceStr(longText + "b", "b", "c", out)), zorlib::kErrOverflow);
    ASSERT_EQ(lib->ReplaceStr(std::string(100, 'a') + "b", "b", "c", out), 0);
    EXPECT_EQ(out.back(), 'c');
}

}  // namespace
