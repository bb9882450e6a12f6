// The line buffer's own rules, driven through its operations, and what it
// asks of the picture.
#include "screen_support.h"

#include "wextn/textroutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace wextn;
using namespace wextn::testing;
using Lines = std::vector<std::string>;

// Calls the Screen's line-buffer operations directly on a 10-column, 4-row screen with no starting
// lines. Every painter request is logged as a string such as 'text 8 1 abc' or 'clear 4 1 10 1'.
// Tests compare the rows (trailing blanks cut), the cursor, the scroll-back count and that log, so
// the buffer and the drawing it asks for are both pinned. A last table checks the shared text
// routines.
class Buffer : public ::testing::Test {
protected:
    void SetUp() override {
        screen.SetPainter(&painter);
        StartScreen(screen, 10, 4, {});
    }
    Screen screen;
    RecordingPainter painter;
};

// 'abc' at column 8 fills columns 8 to 10 and the cursor stays on column 10, so the next write at
// the cursor replaces 'c' with 'Z'.
TEST_F(Buffer, WriteEndingOnTheLastColumnAndTheNextReplacingThatCell) {
    screen.WriteText(8, 1, "abc");
    EXPECT_EQ(screen.CursorColumn, 10);
    screen.WriteText(screen.CursorColumn, screen.CursorRow, "Z");
    EXPECT_EQ(ScreenLines(screen), Lines({"       abZ"}));
    EXPECT_EQ(screen.CursorColumn, 10);
}

// Only the three characters that fit are stored, and they are painted in one text call.
TEST_F(Buffer, TextPastTheLastColumnIsCut) {
    screen.WriteText(8, 1, "abcdef");
    EXPECT_EQ(screen.LineText(1), "       abc");
    EXPECT_EQ(painter.calls, Lines({"text 8 1 abc"}));
}

// WriteLine on row 4 leaves the cursor one past the screen with NewlinePending set; the scroll
// waits for the next write, even an empty one, which moves ScreenTop to 2 and the cursor back to
// row 4.
TEST_F(Buffer, WriteLineOnTheLastRowScrollsOnlyAtTheNextWrite) {
    screen.MoveCursor(1, 4);
    screen.WriteLine("last");
    EXPECT_EQ(screen.ScreenTop, 1);
    EXPECT_EQ(screen.CursorRow, 5);
    EXPECT_EQ(screen.CursorColumn, 1);
    EXPECT_TRUE(screen.NewlinePending);

    // An empty write performs the pending scroll.
    screen.WriteText(screen.CursorColumn, screen.CursorRow, "");
    EXPECT_EQ(screen.ScreenTop, 2);
    EXPECT_EQ(screen.CursorRow, 4);
    EXPECT_FALSE(screen.NewlinePending);
    EXPECT_EQ(ScreenLines(screen), Lines({"", "", "last"}));
}

TEST_F(Buffer, CursorBelowAPartialRegion) {
    StartScreen(screen, 10, 4, {"r1", "r2", "r3", "r4"});
    screen.ScrollTop = 1;
    screen.ScrollBottom = 2;
    // Lines below the region neither scroll it nor leave the screen: the
    // cursor goes down to the last row and stays there.
    screen.MoveCursor(1, 3);
    screen.WriteLine("x");
    EXPECT_EQ(screen.CursorRow, 4);
    screen.WriteLine("new");
    EXPECT_EQ(screen.CursorRow, 4);
    screen.WriteText(screen.CursorColumn, screen.CursorRow, "z");
    EXPECT_EQ(ScreenLines(screen), Lines({"r1", "r2", "x3", "zew"}));
    EXPECT_EQ(screen.ScrollBackCount(), 0);
    // A line end on the region's last row scrolls the region at the next write.
    screen.MoveCursor(1, 2);
    screen.WriteLine("b");
    screen.WriteText(screen.CursorColumn, screen.CursorRow, "c");
    // Region 1..2 scrolls up: 'r1' leaves, 'b2' moves to row 1 and 'c' is written on the freed row
    // 2; rows 3 and 4 keep their text.
    EXPECT_EQ(ScreenLines(screen), Lines({"b2", "c", "x3", "zew"}));
}

// Scrolls inside region 2..3 move only those rows and add no scroll-back; with the whole screen as
// region, two Index calls move 'r1' and the blank row into scroll-back.
TEST_F(Buffer, OnlyTheWholeScreenAddsScrollBack) {
    StartScreen(screen, 10, 4, {"r1", "r2", "r3", "r4"});
    screen.ScrollTop = 2;
    screen.ScrollBottom = 3;
    screen.Index();
    EXPECT_EQ(ScreenLines(screen), Lines({"r1", "r3", "", "r4"}));
    EXPECT_EQ(screen.ScrollBackCount(), 0);
    screen.ReverseIndex();
    EXPECT_EQ(ScreenLines(screen), Lines({"r1", "", "r3", "r4"}));

    screen.ScrollTop = 1;
    screen.ScrollBottom = 4;
    screen.Index();
    screen.Index();
    EXPECT_EQ(screen.ScrollBackCount(), 2);
    EXPECT_EQ(screen.LineText(1), "r1        ");
    EXPECT_EQ(ScreenLines(screen), Lines({"r3", "r4"}));
}

// With the cursor at column 3 of row 2: empty and '0' erase from the cursor on, '1' erases rows 1
// and 2 whole, '2' moves all four rows to scroll-back, '3' changes nothing; the cursor never
// moves.
TEST_F(Buffer, EraseInDisplay) {
    struct EraseCase {
        std::string parameter;
        Lines screen;
        int scrollBack;
    };
    const std::vector<EraseCase> cases = {
        {"", {"aaaa", "bb"}, 0},
        {"0", {"aaaa", "bb"}, 0},
        {"1", {"", "", "cccc", "dddd"}, 0},
        {"2", {}, 4},
        {"3", {"aaaa", "bbbb", "cccc", "dddd"}, 0},
    };
    for (const EraseCase &c : cases) {
        SCOPED_TRACE("parameter \"" + c.parameter + "\"");
        StartScreen(screen, 10, 4, {"aaaa", "bbbb", "cccc", "dddd"});
        screen.ScreenTop = 1;
        screen.ScreenBottom = 4;
        screen.MoveCursor(3, 2);
        screen.EraseDisplay(c.parameter);
        EXPECT_EQ(ScreenLines(screen), c.screen);
        EXPECT_EQ(screen.ScrollBackCount(), c.scrollBack);
        EXPECT_EQ(screen.CursorColumn, 3);
        EXPECT_EQ(screen.CursorRow, 2);
    }
}

TEST_F(Buffer, PastItsCapacityOnlyTheOldestLinesGo) {
    screen.Lines = 50;
    int dropped = 0;
    screen.onLinesDropped = [&](int n) { dropped += n; };
    for (int i = 1; i <= 50; ++i)
        screen.ProcessText("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(screen.LineCount, 50);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(screen.LineText(1), "L2        ");

    for (int i = 51; i <= 130; ++i)
        screen.ProcessText("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(screen.LineCount, 50);
    EXPECT_EQ(dropped, 81);
    EXPECT_EQ(screen.ScrollBackCount(), 46);
    EXPECT_EQ(screen.LineText(1), "L82       ");
    EXPECT_EQ(ScreenLines(screen), Lines({"L128", "L129", "L130"}));
    EXPECT_EQ(screen.CursorRow, 4);
    EXPECT_EQ(screen.CursorLine, 50);

    // A screen taller than the capacity keeps its own lines.
    Screen tall;
    StartScreen(tall, 10, 60, {});
    tall.Lines = 50;
    for (int i = 1; i <= 70; ++i)
        tall.ProcessText("M" + std::to_string(i) + "\r\n");
    EXPECT_EQ(tall.LineCount, 60);
    EXPECT_EQ(tall.ScrollBackCount(), 0);
    EXPECT_EQ(tall.LineText(1), "M12       ");
}

TEST_F(Buffer, LinesSkippedByAJumpAreBlanks) {
    screen.LineBuffer = Lines(6, "dead line ");
    screen.WriteText(1, 3, "x");
    EXPECT_EQ(screen.LineCount, 3);
    EXPECT_EQ(screen.LineBuffer[0], "          ");
    EXPECT_EQ(screen.LineBuffer[1], "          ");
}

// Positions clamp, (0,0) to (1,1) and (15,9) to (10,4); the caret is painted only once HasFocus is
// set.
TEST_F(Buffer, MoveCursorClampsToTheScreen) {
    screen.MoveCursor(0, 0);
    EXPECT_EQ(screen.CursorColumn, 1);
    EXPECT_EQ(screen.CursorRow, 1);
    screen.MoveCursor(15, 9);
    EXPECT_EQ(screen.CursorColumn, 10);
    EXPECT_EQ(screen.CursorRow, 4);
    EXPECT_EQ(screen.CursorLine, 4);
    EXPECT_TRUE(painter.calls.empty()); // no caret without the focus
    screen.HasFocus = true;
    screen.MoveCursor(2, 3);
    EXPECT_EQ(painter.calls, Lines({"caret 2 3"}));
}

// ClearCells blanks from (c1,r1) to (c2,r2) in reading order without painting. An end column
// before the start column blanks nothing, even over rows; clearing on row 4 grows the 3-line
// buffer to 4.
TEST_F(Buffer, ClearCellsBlanksAStream) {
    StartScreen(screen, 10, 4, {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc"});
    screen.ClearCells(4, 1, 3, 3);
    EXPECT_EQ(ScreenLines(screen), Lines({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc"})); // c2 < c1
    screen.ClearCells(4, 1, 6, 3);
    EXPECT_EQ(ScreenLines(screen), Lines({"aaa", "", "      cccc"}));
    screen.ClearCells(2, 4, 3, 4);
    EXPECT_EQ(screen.LineCount, 4);
    EXPECT_TRUE(painter.calls.empty()); // the buffer only
}

// Each scroll is one scroll request, then a clear of the full width of the row it frees: row 3
// going up, row 2 going down.
TEST_F(Buffer, AScrollMovesTheBandAndClearsOneRow) {
    screen.ScrollTop = 2;
    screen.ScrollBottom = 3;
    screen.Index();
    screen.ReverseIndex();
    EXPECT_EQ(painter.calls,
              Lines({"scroll 2 3 up", "clear 1 3 10 3", "scroll 2 3 down", "clear 1 2 10 2"}));
}

// Each write is painted with the flags current at that moment, covering only its own cells; the
// buffer keeps only the characters.
TEST_F(Buffer, AWritePaintsOnlyItsCellsInTheRendition) {
    StartScreen(screen, 10, 4, {"0123456789"});
    screen.ReverseVideo = true;
    screen.WriteText(3, 1, "ab");
    screen.Bold = true;
    screen.WriteText(6, 1, "c");
    screen.ReverseVideo = false;
    screen.WriteText(8, 1, "d");
    screen.Bold = false;
    screen.WriteText(9, 1, "e");
    EXPECT_EQ(painter.calls,
              Lines({"text 3 1 ab R", "text 6 1 c RB", "text 8 1 d B", "text 9 1 e"}));
    EXPECT_EQ(screen.LineText(1), "01ab4c6de9");
}

TEST_F(Buffer, EraseToTheLineEndPaintsAndBlanks) {
    StartScreen(screen, 10, 4, {"0123456789"});
    screen.MoveCursor(4, 1);
    screen.EraseToLineEnd();
    EXPECT_EQ(painter.calls, Lines({"clear 4 1 10 1"}));
    EXPECT_EQ(screen.LineText(1), "012       ");
}

TEST_F(Buffer, ANewRowCountReachesTheScreenAtOnce) {
    screen.SetRows(6);
    EXPECT_EQ(screen.ScreenBottom, 6);
    EXPECT_EQ(screen.ScrollBottom, 6);
}

// Under 'DECVT' the letters map to single control bytes; under Courier New corners turn blank,
// horizontal pieces '=', vertical '|', and t and n pass unchanged.
TEST_F(Buffer, LineDrawingWithTheTerminalFont) {
    painter.fontFace = "DECVT";
    EXPECT_EQ(screen.TranslateLineDrawing("lqk A"), "\x0c\x11\x0b A");
    painter.fontFace = "Courier New";
    EXPECT_EQ(screen.TranslateLineDrawing("lqqk xvwjm tn"), " ==  |==   tn");
}

// KeepPrintable drops NUL, bytes from 0x80 and controls other than BEL, LF, CR and ESC. The second
// literal is split so 'A' is not read into the hex escape, and length 9 keeps the NUL.
TEST(TextRoutines, Table) {
    struct Keep {
        std::string in, out;
    };
    const std::vector<Keep> keep = {
        {"", ""},
        {std::string("\x1b[2J\r\n\0\xff"
                     "A",
                     9),
         "\x1b[2J\r\nA"},
        {"\x7f\x80", "\x7f"},
        {"\x06\x07\x0d\x0e\x1a\x1b\x1c\x1f\x20", "\x07\x0d\x1b\x20"},
    };
    for (const Keep &k : keep)
        EXPECT_EQ(KeepPrintable(k.in), k.out);

    struct Replace {
        std::string text, oldText, newText, out;
    };
    // Inserted text is not rescanned, so 'a' to 'aa' doubles 'aaa' once; an empty search string
    // leaves the text alone.
    const std::vector<Replace> replace = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaa", "", "x", "aaa"},
        {"a-b-c", "-", "", "abc"},
        {"abcabc", "bc", "X", "aXaX"},
    };
    for (const Replace &r : replace)
        EXPECT_EQ(ReplaceAll(r.text, r.oldText, r.newText), r.out);

    EXPECT_EQ(Blanks(3), "   ");
    EXPECT_EQ(Blanks(0), "");
    EXPECT_EQ(Blanks(-1), "");

    // The shared piece routines, as the interpreter uses them.
    EXPECT_EQ(GetPiece("10;5", ";", 2), "5");
    EXPECT_EQ(GetPiece("10", ";", 2), "");
    EXPECT_EQ(PieceNo("1;7;", ";"), 3);
    EXPECT_EQ(FindFrom("ab\x1b", "\x1b", 0), 2);
    EXPECT_EQ(FindFrom("ab", "", 0), -1);
}

} // namespace
