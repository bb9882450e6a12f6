// The interpreter fed the host's bytes, one table of cases: starting screen,
// received stretches, and the screen, cursor, rendition, scroll-back and
// replies that must follow.
#include "screen_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <string>
#include <vector>

namespace {

using namespace wextn;
using namespace wextn::testing;

// Feeds host bytes to a Screen through ProcessText, one table entry per test. It compares the
// rows, cursor, rendition flags, scroll-back count, replies sent to the host and beeps with that
// entry. Each case builds a fresh screen of its own size, lays down its starting rows and cursor,
// then passes its stretches in order. Several stretches check that a sequence, a wrap or a CR LF
// cut between calls acts as it would whole. A last test draws a full-screen form and feeds it
// whole and in stretches of 1 to 13 bytes, expecting the same screen each time.
struct Case {
    const char *name;
    std::vector<std::string> stretches; // "^" is the escape character
    std::vector<std::string> screen;    // rows, trailing blanks cut
    // Expected cursor after the last stretch, 1-based.
    int column;
    int row;
    std::string flags = ""; // R reverse video, B bold, L line drawing
    int scrollBack = 0;
    std::string replies = ""; // all replies, in order
    int beeps = 0;
    // Rows laid down before the first stretch; startColumn and startRow then place the cursor on
    // them.
    std::vector<std::string> start = {};
    int startColumn = 1;
    int startRow = 1;
    // Screen size, 10 by 4 unless a case needs room, such as 80 by 24 for the wrap of a
    // 100-character line.
    int columns = 10;
    int rows = 4;
    int scrollTop = 0; // the region, when the case checks it
    int scrollBottom = 0;
};

// Returns the ten digits times times over: Digits(10) is 100 characters, which on 80 columns fill
// row 1 and leave 20 on row 2, with the cursor at column 21.
std::string Digits(int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += "0123456789";
    return s;
}

// Cases with several stretches are cut tests: whatever a stretch ends on (an open sequence, a lone
// ESC, a CR before its LF, a character in the last column), the next stretch must complete it. The
// last-column cases fix the deferred wrap: the cursor stays on column 10 until the next printable
// character, which wraps even after a rendition change. A CR, a BS, a cursor move or a line end
// instead takes the wrap back without leaving an empty row.
const std::vector<Case> kCases = {
    {.name = "plain text", .stretches = {"hello"}, .screen = {"hello"}, .column = 6, .row = 1},
    {.name = "CR LF ends lines",
     .stretches = {"ab\r\ncd\r\n"},
     .screen = {"ab", "cd"},
     .column = 1,
     .row = 3},
    {.name = "a lone LF ends a line",
     .stretches = {"ab\ncd"},
     .screen = {"ab", "cd"},
     .column = 3,
     .row = 2},
    {.name = "a lone CR rewrites the row from column 1",
     .stretches = {"10%\r20%\r30%"},
     .screen = {"30%"},
     .column = 4,
     .row = 1},
    {.name = "text after a lone CR is written",
     .stretches = {"abc\rdef\r\n"},
     .screen = {"def"},
     .column = 1,
     .row = 2},
    {.name = "CR and LF in two stretches",
     .stretches = {"abc\r", "\ndef"},
     .screen = {"abc", "def"},
     .column = 4,
     .row = 2},
    {.name = "a sequence split over two stretches acts when its final arrives",
     .stretches = {"^[3", ";5Hx"},
     .screen = {"", "", "    x"},
     .column = 6,
     .row = 3},
    {.name = "a stretch ending in ESC",
     .stretches = {"abc^", "[2Dx"},
     .screen = {"axc"},
     .column = 3,
     .row = 1},
    {.name = "the 80 by 24 example split after the parameters' first digit",
     .stretches = {"^[1", "0;5H"},
     .screen = {},
     .column = 5,
     .row = 10,
     .columns = 80,
     .rows = 24},
    {.name = "private modes end at their final and change nothing",
     .stretches = {"a^[?25hb^[?7l^[20hc"},
     .screen = {"abc"},
     .column = 4,
     .row = 1},
    {.name = "unlisted finals end the sequence, the text after it is written",
     .stretches = {"^[2Xa^[1Sb^[@c"},
     .screen = {"abc"},
     .column = 4,
     .row = 1},
    {.name = "ESC ) and ESC # take one character",
     .stretches = {"a^)0b^#8c"},
     .screen = {"abc"},
     .column = 4,
     .row = 1},
    {.name = "unlisted two-character sequences are ignored",
     .stretches = {"a^=b^cc^Ed"},
     .screen = {"abcd"},
     .column = 5,
     .row = 1},
    {.name = "bold and reverse on",
     .stretches = {"^[1;7m"},
     .screen = {},
     .column = 1,
     .row = 1,
     .flags = "RB"},
    {.name = "ESC [ m clears the rendition",
     .stretches = {"^[1;7m^[m"},
     .screen = {},
     .column = 1,
     .row = 1},
    {.name = "ESC [ 0 m clears the rendition",
     .stretches = {"^[7;1m^[0m"},
     .screen = {},
     .column = 1,
     .row = 1},
    {.name = "other renditions change nothing",
     .stretches = {"^[4m^[31m^[1;4;m"},
     .screen = {},
     .column = 1,
     .row = 1,
     .flags = "B"},
    {.name = "cursor position report",
     .stretches = {"^[6n"},
     .screen = {},
     .column = 12,
     .row = 5,
     .replies = "^[5;12R",
     .startColumn = 12,
     .startRow = 5,
     .columns = 80,
     .rows = 24},
    {.name = "status report",
     .stretches = {"^[5n^[7n"},
     .screen = {},
     .column = 1,
     .row = 1,
     .replies = "^[0n"},
    {.name = "device attributes, asked three ways; ESC [ 1 c asks nothing",
     .stretches = {"^[c^[0c^Z^[1c"},
     .screen = {},
     .column = 1,
     .row = 1,
     .replies = "^[?1;0c^[?1;0c^[?1;0c"},
    {.name = "BEL beeps and is not written",
     .stretches = {"a\ab\a"},
     .screen = {"ab"},
     .column = 3,
     .row = 1,
     .beeps = 2},
    {.name = "BS steps back and the next text overwrites",
     .stretches = {"ab\b\bc"},
     .screen = {"cb"},
     .column = 2,
     .row = 1},
    {.name = "BS in column 1 stays there",
     .stretches = {"\bx"},
     .screen = {"x"},
     .column = 2,
     .row = 1},
    {.name = "FF sends the screen to scroll-back and writes from the top",
     .stretches = {"xx\fnew"},
     .screen = {"new"},
     .column = 4,
     .row = 1,
     .scrollBack = 4,
     .start = {"old1", "old2"},
     .startColumn = 5,
     .startRow = 2},
    {.name = "every FF clears, in one stretch or cut between",
     .stretches = {"ab\fcd\fe", "f\fgh"},
     .screen = {"gh"},
     .column = 3,
     .row = 1,
     .scrollBack = 12},
    {.name = "a 100-character line on 80 columns goes on to the next row",
     .stretches = {Digits(10)},
     .screen = {Digits(8), Digits(2)},
     .column = 21,
     .row = 2,
     .columns = 80,
     .rows = 24},
    // A character written into the last column leaves the cursor on it; the
    // next character goes to the next row, in the same stretch or the next.
    {.name = "the character after the last column starts the next row",
     .stretches = {"0123456789", "X"},
     .screen = {"0123456789", "X"},
     .column = 2,
     .row = 2},
    {.name = "the last column then a line end gives no empty row",
     .stretches = {"0123456789", "\r\n", "X"},
     .screen = {"0123456789", "X"},
     .column = 2,
     .row = 2},
    {.name = "a rendition between them does not stop the wrap",
     .stretches = {"0123456789^[1m", "X"},
     .screen = {"0123456789", "X"},
     .column = 2,
     .row = 2,
     .flags = "B"},
    {.name = "a cursor move after the last column takes the wrap back",
     .stretches = {"0123456789", "^[1;5HX"},
     .screen = {"0123X56789"},
     .column = 6,
     .row = 1},
    {.name = "a CR after the last column rewrites that row",
     .stretches = {"0123456789", "\rX"},
     .screen = {"X123456789"},
     .column = 2,
     .row = 1},
    {.name = "BS after the last column steps back to the column before it",
     .stretches = {"0123456789", "\bX"},
     .screen = {"01234567X9"},
     .column = 10,
     .row = 1},
    {.name = "the wrap on the last row scrolls",
     .stretches = {"0123456789", "X"},
     .screen = {"r2", "r3", "0123456789", "X"},
     .column = 2,
     .row = 4,
     .scrollBack = 1,
     .start = {"r1", "r2", "r3", "r4"},
     .startRow = 4},
    {.name = "a row rewritten after a CR keeps the rest of the row at its line end",
     .stretches = {"Scanning -\rOK\r\nnext"},
     .screen = {"OKanning -", "next"},
     .column = 5,
     .row = 2},
    {.name = "line drawing translated, then switched off",
     .stretches = {"^(0lqqk^(Bq"},
     .screen = {" == q"},
     .column = 6,
     .row = 1},
    {.name = "line drawing stays on until ESC ( B",
     .stretches = {"^(0x"},
     .screen = {"|"},
     .column = 2,
     .row = 1,
     .flags = "L"},
    {.name = "SO and SI are filtered out and switch nothing",
     .stretches = {"a\x0e"
                   "b\x0f"
                   "c"},
     .screen = {"abc"},
     .column = 4,
     .row = 1},
    {.name = "bytes the screen cannot show are removed",
     .stretches = {std::string("a\0b\x80\xff", 5) + "c"},
     .screen = {"abc"},
     .column = 4,
     .row = 1},
    {.name = "HT, VT and DEL are written as characters",
     .stretches = {"a\tb\vc\x7f"},
     .screen = {"a\tb\vc\x7f"},
     .column = 7,
     .row = 1},
    {.name = "cursor forward stops at the right edge",
     .stretches = {"^[5C"},
     .screen = {},
     .column = 10,
     .row = 2,
     .startColumn = 8,
     .startRow = 2},
    {.name = "cursor back stops at the left edge",
     .stretches = {"^[5D"},
     .screen = {},
     .column = 1,
     .row = 2,
     .startColumn = 3,
     .startRow = 2},
    {.name = "cursor back from column 1 stays",
     .stretches = {"^[D"},
     .screen = {},
     .column = 1,
     .row = 2,
     .startColumn = 1,
     .startRow = 2},
    {.name = "cursor up is held to the screen",
     .stretches = {"^[9A"},
     .screen = {},
     .column = 3,
     .row = 1,
     .startColumn = 3,
     .startRow = 2},
    {.name = "cursor down is held to the screen",
     .stretches = {"^[9B"},
     .screen = {},
     .column = 3,
     .row = 4,
     .startColumn = 3,
     .startRow = 2},
    {.name = "a count of 0 moves one",
     .stretches = {"^[0A"},
     .screen = {},
     .column = 3,
     .row = 1,
     .startColumn = 3,
     .startRow = 2},
    {.name = "ESC [ H homes",
     .stretches = {"^[H"},
     .screen = {},
     .column = 1,
     .row = 1,
     .startColumn = 5,
     .startRow = 3},
    {.name = "an empty row is row 1",
     .stretches = {"^[;5H"},
     .screen = {},
     .column = 5,
     .row = 1,
     .startColumn = 5,
     .startRow = 3},
    {.name = "zeros are 1",
     .stretches = {"^[0;0H"},
     .screen = {},
     .column = 1,
     .row = 1,
     .startColumn = 5,
     .startRow = 3},
    {.name = "a position beyond the screen lands in the last cell",
     .stretches = {"^[99;99H"},
     .screen = {},
     .column = 10,
     .row = 4},
    {.name = "ESC [ ... f is ignored",
     .stretches = {"^[2;2fx"},
     .screen = {"x"},
     .column = 2,
     .row = 1},
    {.name = "erase to the end of the line",
     .stretches = {"abcdef^[4D^[K"},
     .screen = {"ab"},
     .column = 3,
     .row = 1},
    {.name = "ESC [ 1 K and 2 K erase nothing",
     .stretches = {"abcdef^[4D^[1K^[2K"},
     .screen = {"abcdef"},
     .column = 3,
     .row = 1},
    {.name = "erase below",
     .stretches = {"^[J"},
     .screen = {"aaaa", "bb"},
     .column = 3,
     .row = 2,
     .start = {"aaaa", "bbbb", "cccc", "dddd"},
     .startColumn = 3,
     .startRow = 2},
    {.name = "erase above takes the whole cursor row",
     .stretches = {"^[1J"},
     .screen = {"", "", "cccc", "dddd"},
     .column = 3,
     .row = 2,
     .start = {"aaaa", "bbbb", "cccc", "dddd"},
     .startColumn = 3,
     .startRow = 2},
    {.name = "erase all keeps the old screen as scroll-back",
     .stretches = {"^[2J"},
     .screen = {},
     .column = 3,
     .row = 2,
     .scrollBack = 4,
     .start = {"aaaa", "bbbb", "cccc", "dddd"},
     .startColumn = 3,
     .startRow = 2},
    {.name = "a line end on the region's last row scrolls the region only",
     .stretches = {"^[2;3r^[3;1Ha\r\nb"},
     .screen = {"top", "a3", "b", "bot"},
     .column = 2,
     .row = 3,
     .start = {"top", "r2", "r3", "bot"},
     .scrollTop = 2,
     .scrollBottom = 3},
    {.name = "a region reaching past the screen is held to it",
     .stretches = {"^[2;9r"},
     .screen = {},
     .column = 1,
     .row = 1,
     .scrollTop = 2,
     .scrollBottom = 4},
    {.name = "a region without room is refused",
     .stretches = {"^[2;3r^[3;3r^[4;2r"},
     .screen = {},
     .column = 1,
     .row = 1,
     .scrollTop = 2,
     .scrollBottom = 3},
    {.name = "ESC [ r gives the whole screen back",
     .stretches = {"^[2;3r^[r"},
     .screen = {},
     .column = 1,
     .row = 1,
     .scrollTop = 1,
     .scrollBottom = 4},
    {.name = "save and restore the cursor",
     .stretches = {"^7^[H^8"},
     .screen = {},
     .column = 3,
     .row = 2,
     .startColumn = 3,
     .startRow = 2},
    {.name = "ESC D scrolls the whole screen into scroll-back, the cursor stays",
     .stretches = {"^D"},
     .screen = {"2", "3", "4"},
     .column = 2,
     .row = 2,
     .scrollBack = 1,
     .start = {"1", "2", "3", "4"},
     .startColumn = 2,
     .startRow = 2},
    {.name = "ESC M scrolls down and loses the bottom line",
     .stretches = {"^M"},
     .screen = {"", "1", "2", "3"},
     .column = 2,
     .row = 2,
     .start = {"1", "2", "3", "4"},
     .startColumn = 2,
     .startRow = 2},
    {.name = "lines past the bottom scroll the screen",
     .stretches = {"1\r\n2\r\n3\r\n4\r\n5"},
     .screen = {"2", "3", "4", "5"},
     .column = 2,
     .row = 4,
     .scrollBack = 1},
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class Interpreter : public ::testing::TestWithParam<Case> {};

TEST_P(Interpreter, GivesTheScreen) {
    const Case &c = GetParam();
    Screen screen;
    RecordingPainter painter;
    screen.SetPainter(&painter);
    std::string replies;
    // Every reply the interpreter sends to the host is appended in order, so a case with several
    // reports checks their sequence too.
    screen.SetSender([&](const std::string &bytes) { replies += bytes; });
    // The start rows and size come before the cursor move, since MoveCursor clamps to the screen's
    // size: 12,5 fits only on the 80 by 24 screen.
    StartScreen(screen, c.columns, c.rows, c.start);
    screen.MoveCursor(c.startColumn, c.startRow);

    // Each stretch goes through Bytes, as do the expected replies, so both use the same ESC
    // notation.
    for (const std::string &stretch : c.stretches)
        screen.ProcessText(Bytes(stretch));

    EXPECT_EQ(ScreenLines(screen), c.screen);
    EXPECT_EQ(screen.CursorColumn, c.column);
    EXPECT_EQ(screen.CursorRow, c.row);
    // Flags are built in the order R, B, L, so an expectation must list them in that order, as
    // 'RB'.
    std::string flags = std::string(screen.ReverseVideo ? "R" : "") + (screen.Bold ? "B" : "") +
                        (screen.LineDrawing ? "L" : "");
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(screen.ScrollBackCount(), c.scrollBack);
    EXPECT_EQ(replies, Bytes(c.replies));
    // Beeps are counted from painter calls equal to 'beep'; the BEL case also shows the bell
    // leaves no character on the screen.
    int beeps = 0;
    for (const std::string &call : painter.calls)
        beeps += call == "beep";
    EXPECT_EQ(beeps, c.beeps);
    // The region is checked only when a case sets scrollTop, 0 being the field's unchecked value.
    if (c.scrollTop) {
        EXPECT_EQ(screen.ScrollTop, c.scrollTop);
        EXPECT_EQ(screen.ScrollBottom, c.scrollBottom);
    }
    // No case may end with the interpreter still inside an escape sequence.
    EXPECT_FALSE(screen.InEscape);
}

// Test names are the case index, an underscore, then the name with each non-alphanumeric character
// turned into '_' and cut to 40 characters: case 0 becomes '0_plain_text'. The index keeps names
// unique even when two names share their first 40 characters.
INSTANTIATE_TEST_SUITE_P(Cases, Interpreter, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return std::to_string(info.index) + "_" + name.substr(0, 40);
                         });

// A full-screen form as a host draws it: cleared screen, a reverse title, a
// box in line drawing, a scrolling region that scrolls, cursor positioning
// and a progress line rewritten with carriage returns. Fed whole and cut
// into stretches of every size from 1 to 13 bytes, it gives the same screen.
TEST(InterpreterForm, ShowsWhatAPersonExpects) {
    // Everything is placed by absolute cursor positions on a fresh screen of 24 rows.
    const std::string title = " Varnix Clinic           Main Menu           Dr. Ada Quill ";
    const std::string item1 = " 1  Patient List    "; // 20 wide, inside the box
    const std::string item2 = " 2  Terminal Check  ";
    // Home and clear come first; clearing the empty starting screen is what puts 24 lines into
    // scroll-back.
    std::string form = "^[H^[2J";
    form += "^[1;1H^[7m" + title + "^[0m";
    // Each box row switches line drawing on only for its border characters and off again with ESC
    // ( B, so the items stay plain text.
    form += "^[3;10H^(0l" + std::string(20, 'q') + "k^(B";
    form += "^[4;10H^(0x^(B" + item1 + "^(0x^(B";
    form += "^[5;10H^(0x^(B" + item2 + "^(0x^(B";
    form += "^[6;10H^(0m" + std::string(20, 'q') + "j^(B";
    // Region 8 to 20 is set and the cursor put on its first row before the sixteen listing lines.
    form += "^[8;20r^[8;1H";
    for (int i = 1; i <= 16; ++i)
        form += "Listing line " + std::to_string(i) + "\r\n";
    // ESC [ r gives the whole screen back as the region, checked at the end as 1 to 24; the prompt
    // is bold and ESC [ K clears the rest of row 22.
    form += "^[r^[22;1H^[1mSelect:^[0m ^[K";
    // Each CR returns to column 1 and the next text, as long or longer, overwrites the last,
    // leaving 'Loading 100%'.
    form += "^[24;1HLoading 10%\rLoading 55%\rLoading 100%";
    // The last move leaves the cursor after 'Select: ', at column 9 of row 22.
    form += "^[22;9H";

    std::vector<std::string> expected(24);
    expected[0] = title;
    // Row 3: the corner at column 10 becomes a blank, then 20 '='; the closing corner is a blank
    // cut as trailing.
    expected[2] = std::string(10, ' ') + std::string(20, '=');
    // Item rows: 9 blanks, '|' at column 10, the 20-wide item, then '|' at column 31.
    expected[3] = std::string(9, ' ') + "|" + item1 + "|";
    expected[4] = std::string(9, ' ') + "|" + item2 + "|";
    expected[5] = expected[2];
    // The region holds rows 8 to 20: sixteen line ends from row 8 scroll
    // lines 1 to 4 out of it and leave its last row empty.
    for (int i = 5; i <= 16; ++i)
        expected[static_cast<size_t>(i + 2)] = "Listing line " + std::to_string(i);
    expected[21] = "Select:";
    expected[23] = "Loading 100%";
    // The expectation is cut the way ScreenLines reports rows: trailing blanks, then empty
    // trailing rows.
    for (std::string &line : expected)
        line.erase(line.find_last_not_of(' ') + 1);
    while (!expected.empty() && expected.back().empty())
        expected.pop_back();

    const std::string bytes = Bytes(form);
    // Size 0 passes the whole form in one call; sizes 1 to 13 cut it every few bytes, through
    // sequences and text alike.
    for (size_t size = 0; size <= 13; ++size) {
        SCOPED_TRACE("stretches of " + std::to_string(size));
        Screen screen;
        RecordingPainter painter;
        screen.SetPainter(&painter);
        if (size == 0)
            screen.ProcessText(bytes);
        else
            for (size_t at = 0; at < bytes.size(); at += size)
                screen.ProcessText(bytes.substr(at, size));
        EXPECT_EQ(ScreenLines(screen), expected);
        EXPECT_EQ(screen.CursorColumn, 9);
        EXPECT_EQ(screen.CursorRow, 22);
        EXPECT_EQ(screen.ScrollBackCount(), 24); // the cleared first screen
        EXPECT_EQ(screen.ScrollTop, 1);
        EXPECT_EQ(screen.ScrollBottom, 24);
        EXPECT_FALSE(screen.Bold);
        EXPECT_FALSE(screen.ReverseVideo);
        EXPECT_FALSE(screen.LineDrawing);
        // Paint calls are checked for the whole form only, where the title and the prompt each
        // arrive in one stretch and so as a single text call.
        if (size == 0) {
            // The title is painted in reverse, the prompt in bold.
            const auto &calls = painter.calls;
            EXPECT_NE(std::find(calls.begin(), calls.end(), "text 1 1 " + title + " R"),
                      calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "text 1 22 Select: B"), calls.end());
        }
    }
}

} // namespace
