// The line buffer: scroll-back and screen in one list of text lines.
#include "wextn/screen.h"

#include "wextn/textroutines.h"

#include <algorithm>

namespace wextn {

namespace {

int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

// The line padded with blanks, or cut, to `width` characters.
void FitLine(std::string &line, int width) {
    line.resize(static_cast<size_t>(std::max(width, 0)), ' ');
}

} // namespace

Screen::Screen() = default;

std::string Screen::LineText(int n) const {
    if (n < 1 || n > LineCount || n > static_cast<int>(LineBuffer.size())) return Blanks(Columns);
    return LineBuffer[static_cast<size_t>(n - 1)];
}

void Screen::SetRows(int rows) {
    Rows = rows;
    ScreenBottom = ScreenTop + Rows - 1;
    ScrollTop = 1;
    ScrollBottom = Rows;
    CursorRow = Clamp(CursorRow, 1, std::max(Rows, 1));
    SavedRow = Clamp(SavedRow, 1, std::max(Rows, 1));
}

void Screen::ResetState() {
    LineCount = 0;
    Viewing = false;
    ScrollTop = 1;
    ScreenTop = 1;
    ScrollBottom = Rows;
    ScreenBottom = Rows;
    CursorLine = 1;
    ReverseVideo = Bold = LineDrawing = NewlinePending = WrapPending = false;
    InEscape = false;
    EscIntroducer.clear();
    EscParams.clear();
    EscFinal.clear();
}

// Line `lineNo` in use and Columns wide; lines skipped on the way are blanks.
std::string &Screen::ReadyLine(int lineNo) {
    if (lineNo > LineCount) {
        if (static_cast<int>(LineBuffer.size()) < lineNo)
            LineBuffer.resize(static_cast<size_t>(lineNo));
        for (int n = LineCount + 1; n <= lineNo; ++n)
            LineBuffer[static_cast<size_t>(n - 1)] = Blanks(Columns);
        LineCount = lineNo;
    }
    std::string &line = LineBuffer[static_cast<size_t>(lineNo - 1)];
    if (static_cast<int>(line.size()) != Columns) FitLine(line, Columns);
    return line;
}

void Screen::MoveCursor(int column, int row) {
    CursorColumn = Clamp(column, 1, Columns);
    CursorRow = Clamp(row, 1, Rows);
    CursorLine = ScreenTop + CursorRow - 1;
    if (HasFocus) painter_->PlaceCaret(CursorColumn, CursorRow);
}

// Past the capacity the oldest lines go, one for each line too many; the
// screen's own lines always stay.
void Screen::TrimBuffer() {
    if (LineCount <= Lines) return;
    const int dropped = std::min(LineCount - Lines, ScreenTop - 1);
    if (dropped <= 0) return;
    LineBuffer.erase(LineBuffer.begin(), LineBuffer.begin() + dropped);
    LineCount -= dropped;
    ScreenTop -= dropped;
    ScreenBottom -= dropped;
    CursorLine -= dropped;
    if (Viewing) {
        ViewTop = std::max(ViewTop - dropped, 1);
        ViewBottom = ViewTop + Rows - 1;
    }
    if (onLinesDropped) onLinesDropped(dropped);
}

void Screen::WriteText(int column, int row, std::string text) {
    column = Clamp(column, 1, Columns);
    if (row < 1) row = 1;
    TrimBuffer();
    if (LineDrawing) text = TranslateLineDrawing(text);
    if (row > ScrollBottom && NewlinePending) {
        Index();
        row = ScrollBottom;
    }
    NewlinePending = false;
    row = std::min(row, Rows);
    CursorLine = ScreenTop + row - 1;
    std::string &line = ReadyLine(CursorLine);
    // Text past the last column is not shown, and the line keeps its width.
    const size_t room = static_cast<size_t>(Columns - column + 1);
    if (text.size() > room) text.resize(room);
    if (!text.empty()) line.replace(static_cast<size_t>(column - 1), text.size(), text);
    if (!text.empty()) painter_->DrawText(column, row, text, ReverseVideo, Bold);
    MoveCursor(column + static_cast<int>(text.size()), row);
    // A text reaching the last column leaves the cursor there, waiting to wrap.
    if (!text.empty()) WrapPending = column + static_cast<int>(text.size()) > Columns;
    TrimBuffer();
}

void Screen::WriteLine(std::string text) {
    CursorColumn = Clamp(CursorColumn, 1, Columns);
    if (CursorRow < 1) CursorRow = 1;
    TrimBuffer();
    if (LineDrawing) text = TranslateLineDrawing(text);
    // A line end left pending on the region's last row scrolls the region
    // now; a cursor placed below the region writes where it is.
    if (CursorRow > ScrollBottom && NewlinePending) {
        Index();
        CursorRow = ScrollBottom;
    }
    WrapPending = false;
    CursorRow = std::min(CursorRow, Rows);
    CursorLine = ScreenTop + CursorRow - 1;
    std::string &line = ReadyLine(CursorLine);
    const size_t room = static_cast<size_t>(Columns - CursorColumn + 1);
    if (text.size() > room) text.resize(room);
    // Only the cells under the text change, on the line as in the picture.
    if (!text.empty()) {
        line.replace(static_cast<size_t>(CursorColumn - 1), text.size(), text);
        painter_->DrawText(CursorColumn, CursorRow, text, ReverseVideo, Bold);
    }
    MoveCursor(CursorColumn, CursorRow);
    // From the region's last row the cursor goes below it without scrolling:
    // the next write scrolls. Elsewhere it goes down a row, but not off the
    // screen.
    NewlinePending = CursorRow == ScrollBottom;
    if (NewlinePending || CursorRow < Rows) ++CursorRow;
    CursorColumn = 1;
    TrimBuffer();
}

void Screen::ClearCells(int c1, int r1, int c2, int r2) {
    if (r2 < r1 || c2 < c1) return;
    c1 = Clamp(c1, 1, Columns);
    c2 = Clamp(c2, 1, Columns);
    r1 = Clamp(r1, 1, Rows);
    r2 = Clamp(r2, 1, Rows);
    TrimBuffer();
    for (int r = r1; r <= r2; ++r) {
        std::string &line = ReadyLine(ScreenTop + r - 1);
        const int from = r == r1 ? c1 : 1;
        const int to = r == r2 ? c2 : Columns;
        if (to >= from)
            line.replace(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1),
                         static_cast<size_t>(to - from + 1), ' ');
    }
    TrimBuffer();
}

void Screen::EraseToLineEnd() {
    painter_->ClearArea(CursorColumn, CursorRow, Columns, CursorRow);
    ClearCells(CursorColumn, CursorRow, Columns, CursorRow);
}

void Screen::EraseDisplay(std::string_view parameter) {
    if (parameter.empty() || parameter == "0") {
        EraseToLineEnd();
        painter_->ClearArea(1, CursorRow + 1, Columns, Rows);
        ClearCells(1, CursorRow + 1, Columns, Rows);
    } else if (parameter == "1") {
        painter_->ClearArea(1, 1, Columns, CursorRow);
        ClearCells(1, 1, Columns, CursorRow);
    } else if (parameter == "2") {
        painter_->ClearArea(1, 1, Columns, Rows);
        // The old screen stays above as scroll-back.
        ScreenTop += Rows;
        ScreenBottom += Rows;
        ClearCells(1, 1, Columns, Rows);
    }
}

void Screen::Index() {
    painter_->ScrollBand(ScrollTop, ScrollBottom, true);
    if (ScrollTop == 1 && ScrollBottom == Rows) {
        ++ScreenTop;
        ++ScreenBottom;
    } else {
        ScrollRegionUp();
    }
    painter_->ClearArea(1, ScrollBottom, Columns, ScrollBottom);
}

void Screen::ReverseIndex() {
    painter_->ScrollBand(ScrollTop, ScrollBottom, false);
    ScrollRegionDown();
    painter_->ClearArea(1, ScrollTop, Columns, ScrollTop);
}

void Screen::ScrollRegionUp() {
    const int top = ScreenTop + ScrollTop - 1;
    const int bottom = ScreenTop + ScrollBottom - 1;
    if (bottom < top) return;
    ReadyLine(bottom);
    auto first = LineBuffer.begin() + (top - 1);
    std::rotate(first, first + 1, LineBuffer.begin() + bottom);
    LineBuffer[static_cast<size_t>(bottom - 1)] = Blanks(Columns);
}

void Screen::ScrollRegionDown() {
    const int top = ScreenTop + ScrollTop - 1;
    const int bottom = ScreenTop + ScrollBottom - 1;
    if (bottom < top) return;
    ReadyLine(bottom);
    auto first = LineBuffer.begin() + (top - 1);
    std::rotate(first, LineBuffer.begin() + (bottom - 1), LineBuffer.begin() + bottom);
    LineBuffer[static_cast<size_t>(top - 1)] = Blanks(Columns);
}

} // namespace wextn
