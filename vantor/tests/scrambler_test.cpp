// Golden vectors fix the scrambler rows: the client and the stand-in server
// both depend on them, and codes remembered by either side stop matching if a
// row ever changes.
#include "vantor/scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using vantor::EncriptSig;
using vantor::ScrambleCode;
using vantor::ScramblerRow;

namespace {

// Each entry pairs a plain text with the exact scrambled text expected for it, escapes included.
struct Golden {
    const char *plain;
    const char *scrambled;
};

// Builds the characters 32 through 126 in ascending order, leaving out '^', which makes 94
// characters. Since they are built in order, the result can be compared directly with a sorted
// row.
std::string allPrintable() {
    std::string s;
    for (int c = 32; c < 127; ++c)
        if (c != '^') s += static_cast<char>(c);
    return s;
}

} // namespace

// Sets 1 and 2 each hold rows 0 to 19. Every row, once sorted, must equal the printable alphabet,
// and no row may repeat within its set. Set 0 and row 20 give null.
TEST(Scrambler, RowsAreDistinctArrangementsOfThePrintableCharacters) {
    const std::string expected = allPrintable();
    for (int set = 1; set <= 2; ++set) {
        std::set<std::string> seen;
        for (int row = 0; row < 20; ++row) {
            // The row is checked for null first, because building a std::string from a null
            // pointer is undefined.
            ASSERT_NE(ScramblerRow(set, row), nullptr);
            std::string r = ScramblerRow(set, row);
            std::string sorted = r;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, expected) << "set " << set << " row " << row;
            EXPECT_TRUE(seen.insert(r).second) << "set " << set << " row " << row << " repeats";
        }
    }
    EXPECT_EQ(ScramblerRow(0, 0), nullptr);
    EXPECT_EQ(ScramblerRow(1, 20), nullptr);
}

// The 20- and 23-character inputs share one expected output, since only the first twenty
// characters count. Outputs here vary in length, up to 20.
TEST(Scrambler, CodeGoldenVectors) {
    const Golden cases[] = {{"A", ":~0~t}%u!/{)|B;5jzr"},
                            {"DOC1234!", "B1sgWa?OAc7DUE&\\ab5Y"},
                            {"DOC1234!X", "y\\3-=526Df:GXH)CYns"},
                            {"CLERK99#", "jm=@J+G5T$XP]pL2Ga)-"},
                            {"PROG!2024", "yS!L<dy!.#PW~oV}Szo{"},
                            {"EXPIRED1.", "M#:iPToL/x6~VQy;=}Eo"},
                            {"NEWCODE9-", "z.1|Xs~UeGe1tPgD,e"},
                            {"ABCDEFGHIJ0123456789", "T.tE81#6Ugn_eGn/V.|#"},
                            {"ABCDEFGHIJ0123456789KLM", "T.tE81#6Ugn_eGn/V.|#"},
                            {" ", "#3+63>kyq!#9#m7mxl|"},
                            {"~~~~", "RFJ=#c/)txI4)xu=|&"},
                            {"doc1234!", "[!=[/g}tZn4CTD%&6ki"},
                            {"ZZZZZZZZZZ", "'0zi$/r!!g6!IVY<u"},
                            {"1234567890", "XQET(+]&$QIc3d9NjB4V"},
                            {"!@#$%&*()_+", "MA[qMA:ijS<do-`6ernX"}};
    for (const auto &g : cases)
        EXPECT_EQ(ScrambleCode(g.plain), g.scrambled) << "plain \"" << g.plain << "\"";
}

// Signature outputs are always 20 characters long, unlike the code outputs.
TEST(Scrambler, SignatureGoldenVectors) {
    const Golden cases[] = {{"A", "9jXuN}[zc$6W$WK xO?v"},
                            {"JONES", "eg8vX2=e74*! <iawMfO"},
                            {"smith123", "vQ[Biu3e;rSO#k%K%x2W"},
                            {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "bToX{FEkP\"iH~jvwEQ\\K"},
                            {"PHARM-42", "`]#+)eUEt@h;<T>,7]aW"},
                            {"AAAA", "[`L7cST}\\[jBX[OP[, \""},
                            {"~", "(P4-m6ZIG4eN;-P[jk'i"}};
    for (const auto &g : cases)
        EXPECT_EQ(EncriptSig(g.plain), g.scrambled) << "plain \"" << g.plain << "\"";
}

TEST(Scrambler, EmptyTextGivesEmptyText) {
    EXPECT_EQ(ScrambleCode(""), "");
    EXPECT_EQ(EncriptSig(""), "");
}

// Characters after the twentieth change neither output.
TEST(Scrambler, OnlyTheFirstTwentyCharactersCount) {
    const std::string twenty = "ABCDEFGHIJ0123456789";
    EXPECT_EQ(ScrambleCode(twenty + "XYZ"), ScrambleCode(twenty));
    EXPECT_EQ(EncriptSig(twenty + "xyz"), EncriptSig(twenty));
}

// Only the signature scrambler folds case: lowercase and uppercase inputs give the same signature
// but different codes.
TEST(Scrambler, CodeScramblerKeepsCaseSignatureScramblerDoesNot) {
    EXPECT_NE(ScrambleCode("doc1234!"), ScrambleCode("DOC1234!"));
    EXPECT_EQ(EncriptSig("doc1234!"), EncriptSig("DOC1234!"));
}

// Every text the wire may carry: no "^" ever comes out (it would split the
// sign-on request), and the lengths stay within bounds, whatever goes in,
// including bytes above 127 and control characters.
TEST(Scrambler, OutputStaysWithinItsAlphabetAndLength) {
    // Covers '^' itself, a long run of '~', blanks, control bytes and bytes above 127.
    std::vector<std::string> inputs = {" ",
                                       "^",
                                       "^^^^^^^^",
                                       "~~~~~~~~~~~~~~~~~~~~~~~~",
                                       std::string(20, ' '),
                                       "\x01\x1e\x7f",
                                       "\xe9\xff\x80\x81"};
    // Generates texts of lengths 1 to 24 from characters 32 + (i*37 + len*11) % 95, which always
    // land in 32..126. For length 1 the single character is 32 + 11 = 43, '+'.
    for (int len = 1; len <= 24; ++len) {
        std::string s;
        for (int i = 0; i < len; ++i)
            s += static_cast<char>(32 + (i * 37 + len * 11) % 95);
        inputs.push_back(s);
    }
    // Adds a text of eight copies of each byte from 1 to 255.
    for (int c = 1; c < 256; ++c)
        inputs.push_back(std::string(8, static_cast<char>(c)));
    for (const auto &in : inputs) {
        std::string code = ScrambleCode(in);
        // Codes may be shorter than 20 characters, while signatures are exactly 20. Both outputs
        // stay within 32..126 and contain no '^', and each input gives the same result when
        // scrambled again.
        EXPECT_LE(code.size(), 20u);
        EXPECT_EQ(code.find('^'), std::string::npos) << "input " << in;
        EXPECT_EQ(code, ScrambleCode(in));
        std::string sig = EncriptSig(in);
        EXPECT_EQ(sig.size(), 20u);
        EXPECT_EQ(sig.find('^'), std::string::npos);
        for (unsigned char ch : code + sig)
            EXPECT_TRUE(ch >= 32 && ch < 127) << "input " << in;
    }
}
