// Helpers for driving the screen model in tests.
#pragma once

#include "wextn/screen.h"

#include <string>
#include <vector>

namespace wextn::testing {

// Writes "^" as the escape character, so sequences read as "^[2J".
std::string Bytes(std::string text);

// Keeps every call the model makes of its picture, one text per call:
// "text 3 2 ab RB", "clear 1 3 10 3", "scroll 2 3 up", "beep", "caret 1 1".
class RecordingPainter : public ScreenPainter {
public:
    void DrawText(int column, int row, const std::string &text, bool reverseVideo,
                  bool bold) override;
    void ClearArea(int c1, int r1, int c2, int r2) override;
    void ScrollBand(int top, int bottom, bool up) override;
    void Beep() override;
    void PlaceCaret(int column, int row) override;
    std::string FontFace() const override { return fontFace; }

    std::vector<std::string> calls;
    std::string fontFace = "Courier New";
};

// The screen's rows, trailing blanks cut, trailing empty rows dropped.
std::vector<std::string> ScreenLines(const Screen &screen);

// A screen of the given size whose rows start as `lines`.
void StartScreen(Screen &screen, int columns, int rows, const std::vector<std::string> &lines);

} // namespace wextn::testing
