// The terminal's interpreter on arbitrary host text, run whole and cut at
// points the input chooses. Text and the caret must fall on the screen and
// the buffer must stay whole after every stretch, and however the text is
// cut, the terminal ends the same: screen, scroll-back, cursor and replies.
// A first byte with its top bit set makes a small screen.
#include "fuzz/common/fuzz_support.h"
#include "wextn/screen.h"

using namespace zorfuzz;

namespace {

class CheckingPainter : public wextn::ScreenPainter {
public:
    const wextn::Screen *screen = nullptr;
    void DrawText(int column, int row, const std::string &text, bool, bool) override {
        Cell(column, row);
        ZORFUZZ_CHECK(column - 1 + static_cast<int>(text.size()) <= screen->Columns);
    }
    // Areas may be empty or reach past the screen: the picture clamps them.
    void ClearArea(int, int, int, int) override {}
    void ScrollBand(int top, int bottom, bool) override {
        ZORFUZZ_CHECK(1 <= top && top <= bottom && bottom <= screen->Rows);
    }
    void Beep() override {}
    void PlaceCaret(int column, int row) override { Cell(column, row); }
    std::string FontFace() const override { return "Fuzz"; }

private:
    void Cell(int column, int row) const {
        ZORFUZZ_CHECK(1 <= column && column <= screen->Columns);
        ZORFUZZ_CHECK(1 <= row && row <= screen->Rows);
    }
};

struct Run {
    wextn::Screen screen;
    CheckingPainter painter;
    std::string sent;
    explicit Run(unsigned char k) {
        painter.screen = &screen;
        screen.SetPainter(&painter);
        screen.SetSender([this](const std::string &s) { sent += s; });
        screen.HasFocus = true;
        if (k & 0x80) {
            screen.Columns = 1 + ((k >> 4) & 7) * 11;
            screen.SetRows(1 + (k & 7) * 3);
            screen.Lines = screen.Rows + (k & 8 ? 0 : 5);
        }
        screen.ScreenBottom = screen.ScreenTop + screen.Rows - 1;
    }
    bool SameAs(const Run &other) const {
        const wextn::Screen &a = screen, &b = other.screen;
        if (a.CursorColumn != b.CursorColumn || a.CursorRow != b.CursorRow ||
            a.ScreenTop != b.ScreenTop || a.LineCount != b.LineCount || sent != other.sent)
            return false;
        for (int n = 1; n <= a.LineCount; ++n)
            if (a.LineText(n) != b.LineText(n)) return false;
        return true;
    }
    void Check() const {
        const wextn::Screen &s = screen;
        // Column 0 after a backspace in column 1, and the row below the
        // last after a line end, until the next write scrolls.
        ZORFUZZ_CHECK(0 <= s.CursorColumn && s.CursorColumn <= s.Columns);
        ZORFUZZ_CHECK(1 <= s.CursorRow && s.CursorRow <= s.Rows + 1);
        ZORFUZZ_CHECK(1 <= s.ScrollTop && s.ScrollTop <= s.ScrollBottom && s.ScrollBottom <= s.Rows);
        ZORFUZZ_CHECK(s.ScreenBottom - s.ScreenTop + 1 == s.Rows);
        ZORFUZZ_CHECK(s.LineCount <= static_cast<int>(s.LineBuffer.size()));
        ZORFUZZ_CHECK(s.LineCount <= s.Lines + s.Rows);
        for (int n = s.ScreenTop; n <= s.ScreenBottom; ++n)
            ZORFUZZ_CHECK(static_cast<int>(s.LineText(n).size()) == s.Columns);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in = View(data, size);
    if (in.empty()) return 0;
    Run whole(data[0]);
    whole.screen.ProcessText(in);
    whole.Check();
    whole.screen.TranslateLineDrawing(in);

    Run cut(data[0]);
    for (std::string_view stretch : Stretches(in)) {
        cut.screen.ProcessText(stretch);
        cut.Check();
    }
    ZORFUZZ_CHECK(cut.SameAs(whole));
    return 0;
}
