/*
 * Test helpers around the screen model. Bytes writes escape sequences readably. RecordingPainter
 * turns each painter call into one line of text, so a test can compare the whole call sequence as
 * strings. ScreenLines and StartScreen read and seed the model's rows directly; StartScreen fills
 * LineBuffer and LineCount itself rather than feeding bytes through the model.
 */
#include "screen_support.h"

namespace wextn::testing {

std::string Bytes(std::string text) {
    for (char &ch : text)
        if (ch == '^') ch = 27;
    return text;
}

void RecordingPainter::DrawText(int column, int row, const std::string &text, bool reverseVideo,
                                bool bold) {
    // Reverse comes before bold, so both flags give "RB"; with neither, the style field and the
    // space before it are left out.
    std::string style = std::string(reverseVideo ? "R" : "") + (bold ? "B" : "");
    calls.push_back("text " + std::to_string(column) + " " + std::to_string(row) + " " + text +
                    (style.empty() ? "" : " " + style));
}

void RecordingPainter::ClearArea(int c1, int r1, int c2, int r2) {
    calls.push_back("clear " + std::to_string(c1) + " " + std::to_string(r1) + " " +
                    std::to_string(c2) + " " + std::to_string(r2));
}

void RecordingPainter::ScrollBand(int top, int bottom, bool up) {
    calls.push_back("scroll " + std::to_string(top) + " " + std::to_string(bottom) +
                    (up ? " up" : " down"));
}

void RecordingPainter::Beep() {
    calls.push_back("beep");
}

void RecordingPainter::PlaceCaret(int column, int row) {
    calls.push_back("caret " + std::to_string(column) + " " + std::to_string(row));
}

std::vector<std::string> ScreenLines(const Screen &screen) {
    std::vector<std::string> rows;
    for (int n = screen.ScreenTop; n <= screen.ScreenBottom; ++n) {
        std::string line = screen.LineText(n);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

void StartScreen(Screen &screen, int columns, int rows, const std::vector<std::string> &lines) {
    screen.Columns = columns;
    screen.ScreenTop = 1;
    screen.SetRows(rows);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Each row is padded with blanks or cut to exactly `columns` characters.
        line.resize(static_cast<size_t>(columns), ' ');
        if (screen.LineBuffer.size() <= i) screen.LineBuffer.resize(i + 1);
        screen.LineBuffer[i] = line;
    }
    screen.LineCount = static_cast<int>(lines.size());
}

} // namespace wextn::testing
