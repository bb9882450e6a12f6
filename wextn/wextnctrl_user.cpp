// The user's side of the control: keys to bytes, the scroll-back view with
// its scroll bar, the mouse selection with its highlight and events, the
// texts of the screen, the buffer and the selection, focus and caret.
#include "wextn/wextnctrl.h"

#include "platform/forms/event.h"
#include "wextn/textroutines.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace wextn {

namespace {

// Builds an escape sequence from byte 27 followed by the given characters, so Esc("[A") yields the
// three bytes ESC, '[' and 'A'.
std::string Esc(const char *rest) {
    return std::string(1, 27) + rest;
}

} // namespace

// ---------------------------------------------------------------- keys

void CWexTNCtrl::KeyDown(int keyCode, int repeat) {
    // A repeat count of zero or below still acts once; KeyChar keeps the same rule.
    if (repeat <= 0) repeat = 1;
    if (screen_.Viewing) {
        switch (keyCode) {
        case zor::vbKeyPageUp:
            OnVScroll(PageUp, 0);
            break;
        case zor::vbKeyPageDown:
            OnVScroll(PageDown, 0);
            break;
        case zor::vbKeyEnd:
            OnVScroll(ThumbTrack, screen_.Lines);
            break;
        case zor::vbKeyHome:
            OnVScroll(ThumbTrack, screen_.Lines - screen_.LineCount + 1);
            break;
        case zor::vbKeyUp:
            OnVScroll(LineUp, 0);
            break;
        case zor::vbKeyDown:
            OnVScroll(LineDown, 0);
            break;
        default:
            break;
        }
        return;
    }
    // On the live screen, keys become host bytes: Tab sends a tab, and each arrow key sends an ESC
    // [ sequence. A key with no mapping leaves bytes empty.
    std::string bytes;
    switch (keyCode) {
    case zor::vbKeyTab:
        bytes = "\t";
        break;
    case zor::vbKeyLeft:
        bytes = Esc("[D");
        break;
    case zor::vbKeyUp:
        bytes = Esc("[A");
        break;
    case zor::vbKeyRight:
        bytes = Esc("[C");
        break;
    case zor::vbKeyDown:
        bytes = Esc("[B");
        break;
    // F11 sends nothing and scrolls one line back. Because OnVScroll enters the view, the keys
    // that follow take the view branch above.
    case zor::vbKeyF1 + 10:
        OnVScroll(LineUp, 0);
        break; // F11: one line back
    default:
        // F1 to F10 send ESC O followed by a letter counted from 'P'. For example, F1 sends ESC O
        // P and F4 sends ESC O S.
        if (keyCode >= zor::vbKeyF1 && keyCode <= zor::vbKeyF1 + 9)
            bytes = Esc("O") + static_cast<char>('P' + (keyCode - zor::vbKeyF1));
        break;
    }
    // Without a connection a key for the host is refused, the selection kept.
    if (!Connected) {
        // Only a key that would have sent bytes beeps. Shift, Control, F11 and unmapped keys
        // return silently.
        if (!bytes.empty()) picture_.Beep();
        return;
    }
    // Every key except F11, Shift and Control drops the selection before sending, so pressing a
    // modifier keeps it.
    if (keyCode != zor::vbKeyF1 + 10 && keyCode != zor::vbKeyShift && keyCode != zor::vbKeyControl)
        UnselectText();
    // The same bytes go out once per repeat. SendToHost checks the connection again on each call.
    if (!bytes.empty())
        for (int i = 0; i < repeat; ++i)
            SendToHost(bytes);
}

// In the view a typed character is dropped. Without a connection it beeps. Otherwise it clears the
// selection and sends its single byte repeat times.
void CWexTNCtrl::KeyChar(unsigned char code, int repeat) {
    if (screen_.Viewing) return;
    if (!Connected) {
        picture_.Beep();
        return;
    }
    if (repeat <= 0) repeat = 1;
    UnselectText();
    const char byte = static_cast<char>(code);
    for (int i = 0; i < repeat; ++i)
        SendToHost(std::string_view(&byte, 1));
}

// ---------------------------------------------------------------- scroll-back view

void CWexTNCtrl::SetScrollBar(int position) {
    // scrollPosition_ is the position OnVScroll and MouseMove work from, and it is kept even when
    // there is no scroll bar widget.
    scrollPosition_ = position;
    if (scrollBar_) {
        // The blocker keeps setRange and setValue from emitting signals while the thumb is placed
        // from code.
        const QSignalBlocker quiet(scrollBar_.data());
        // The range runs from 1 to Lines, at least 1. Position Lines stands for the live screen.
        scrollBar_->setRange(1, std::max(1, screen_.Lines));
        scrollBar_->setValue(position);
    }
}

void CWexTNCtrl::OnVScroll(ScrollCode code, int position) {
    // There is nothing to scroll back to while the buffer holds no more lines than the screen has
    // rows.
    if (screen_.LineCount <= screen_.Rows) {
        SetScrollBar(scrollPosition_); // the thumb stays where it was
        return;
    }
    // The new position p is worked out from the current one, c. For example, with Rows 24 and c
    // 100, PageUp gives 76. Up moves stop at 1, and down moves stop at Lines.
    const int c = scrollPosition_;
    int p = 0;
    switch (code) {
    case LineUp:
        p = std::max(c - 1, 1);
        break;
    case LineDown:
        p = std::min(c + 1, screen_.Lines);
        break;
    case PageUp:
        p = std::max(c - screen_.Rows, 1);
        break;
    case PageDown:
        p = std::min(c + screen_.Rows, screen_.Lines);
        break;
    case ThumbTrack:
        p = position;
        break;
    default:
        SetScrollBar(scrollPosition_);
        return;
    }
    if (p == 0) return;
    // The live screen is snapshotted once, before the first scroll, so that leaving the view can
    // restore it.
    if (!picture_.SavedScreen()) picture_.SnapshotScreen();
    // An oldTop of 0 means no view was shown yet, and ShowView then measures the move from
    // ScreenTop.
    const int oldTop = screen_.Viewing ? screen_.ViewTop : 0;
    // Reaching Lines returns to the live screen. The snapshot is restored, the view flags are
    // cleared, the caret is remade when focused, and the selection is repainted over the live
    // screen.
    if (p >= screen_.Lines) {
        SetScrollBar(p);
        screen_.ViewTop = 0;
        picture_.Viewing = false;
        picture_.RestoreScreen();
        screen_.Viewing = false;
        if (screen_.HasFocus) MakeCaret();
        HighlightSelection();
        return;
    }
    screen_.ViewTop = screen_.ScreenTop - screen_.Lines + p;
    if (screen_.ViewTop < 1) {
        screen_.ViewTop = 1;
        p = screen_.Lines - screen_.ScreenTop + 1;
    }
    screen_.ViewBottom = screen_.ViewTop + screen_.Rows - 1;
    SetScrollBar(p);
    ShowView(oldTop);
}

// On first entry the caret is hidden and both view flags are set. The picture's flag and the
// screen's flag are kept together.
void CWexTNCtrl::ShowView(int oldTop) {
    if (!screen_.Viewing) {
        if (screen_.HasFocus) picture_.CaretShown = false;
        screen_.Viewing = true;
        picture_.Viewing = true;
    }
    if (oldTop == 0) oldTop = screen_.ScreenTop;
    const int d = oldTop - screen_.ViewTop;
    if (d > 0 && d < screen_.Rows)
        ScrollViewDown(d);
    else if (d < 0 && -d < screen_.Rows)
        ScrollViewUp(-d);
    else if (d != 0)
        RedrawView();
    // The highlight is drawn after the lines, because redrawn lines come out in plain colours.
    HighlightSelection();
    if (window_) window_->update();
}

void CWexTNCtrl::RedrawLine(int line) {
    // A buffer line is mapped to a screen row through the current top, and lines off the screen
    // are skipped. Drawing in plain colours is also how the highlight gets removed.
    const int row = line - ViewTopOrScreen() + 1;
    if (row < 1 || row > screen_.Rows) return;
    picture_.DrawTextIn(1, row, screen_.LineText(line), picture_.colours.fore,
                        picture_.colours.back);
}

void CWexTNCtrl::ScrollViewDown(int n) {
    picture_.ScrollRows(n);
    // Rows shift down by n. The top n rows are cleared and then refilled from ViewTop.
    picture_.ClearView(1, 1, screen_.Columns, n);
    for (int i = 0; i < n && screen_.ViewTop + i <= screen_.ViewBottom; ++i)
        RedrawLine(screen_.ViewTop + i);
}

void CWexTNCtrl::ScrollViewUp(int n) {
    picture_.ScrollRows(-n);
    // Rows shift up by n. The bottom n rows are cleared and refilled from ViewBottom upward.
    picture_.ClearView(1, screen_.Rows - n + 1, screen_.Columns, screen_.Rows);
    for (int i = 0; i < n && screen_.ViewBottom - i >= screen_.ViewTop; ++i)
        RedrawLine(screen_.ViewBottom - i);
}

void CWexTNCtrl::RedrawView() {
    picture_.ClearView(1, 1, screen_.Columns, screen_.Rows);
    for (int line = screen_.ViewTop; line <= screen_.ViewBottom; ++line)
        RedrawLine(line);
}

// ---------------------------------------------------------------- selection

CWexTNCtrl::SelectionSpan CWexTNCtrl::Span() const {
    SelectionSpan s{};
    const bool anchorFirst = SelAnchorLine <= SelEndLine;
    s.first = anchorFirst ? SelAnchorLine : SelEndLine;
    s.last = anchorFirst ? SelEndLine : SelAnchorLine;
    if (SelAnchorLine == SelEndLine) {
        s.startColumn = std::min(SelAnchorColumn, SelEndColumn);
        s.endColumn = std::max(SelAnchorColumn, SelEndColumn);
    } else if (anchorFirst) {
        s.startColumn = SelAnchorColumn;
        s.endColumn = SelEndColumn;
    } else {
        s.startColumn = SelEndColumn;
        s.endColumn = SelAnchorColumn;
    }
    // Lines are capped at LineCount only when the anchor is the earlier end. Columns are clamped
    // to 1..Columns in every case.
    if (anchorFirst) {
        s.first = std::min(s.first, screen_.LineCount);
        s.last = std::min(s.last, screen_.LineCount);
    }
    s.startColumn = std::clamp(s.startColumn, 1, screen_.Columns);
    s.endColumn = std::clamp(s.endColumn, 1, screen_.Columns);
    return s;
}

void CWexTNCtrl::HighlightSelection() {
    // An end line of 0 means there is no selection.
    if (SelEndLine == 0) return;
    const SelectionSpan s = Span();
    const QColor &fore = picture_.colours.fore, &back = picture_.colours.back;
    const QColor &selFore = picture_.colours.selectedFore, &selBack = picture_.colours.selectedBack;
    const int top = ViewTopOrScreen();
    for (int line = s.first; line <= s.last; ++line) {
        const int row = line - top + 1;
        if (row < 1 || row > screen_.Rows) continue;
        std::string text = screen_.LineText(line);
        // Short lines are padded with spaces to full width so that the substr offsets below stay
        // in range.
        text.resize(static_cast<size_t>(screen_.Columns), ' ');
        // Each visible line is drawn in up to three pieces. With Columns 80, from 10 and to 20,
        // columns 1 to 9 are plain, 10 to 20 are selected and 21 to 80 are plain.
        const int from = line == s.first ? s.startColumn : 1;
        const int to = line == s.last ? s.endColumn : screen_.Columns;
        if (from > 1) picture_.DrawTextIn(1, row, text.substr(0, from - 1), fore, back);
        picture_.DrawTextIn(from, row, text.substr(from - 1, to - from + 1), selFore, selBack);
        if (to < screen_.Columns) picture_.DrawTextIn(to + 1, row, text.substr(to), fore, back);
    }
    // OnSelect receives the number of lines spanned, including lines that are scrolled out of
    // sight.
    OnSelect(static_cast<int16_t>(s.last - s.first + 1));
}

// When the end moves back toward the anchor, lines that leave the selection are redrawn plain. The
// next HighlightSelection then repaints the part that is still selected.
void CWexTNCtrl::TrimHighlight(int line) {
    if (SelEndLine == 0) return;
    if (SelEndLine > SelAnchorLine && line < SelEndLine) {
        for (int n = line; n <= SelEndLine; ++n)
            RedrawLine(n);
    } else if (SelAnchorLine > SelEndLine && line > SelEndLine) {
        for (int n = SelEndLine; n <= line - 1; ++n)
            RedrawLine(n);
    }
}

void CWexTNCtrl::UnselectText() {
    // On the live screen with a snapshot, restoring the snapshot erases the highlight, and
    // OnUnSelect fires even when there was no selection. Both paths zero the end and keep the
    // anchor.
    if (!screen_.Viewing && picture_.SavedScreen()) {
        picture_.RestoreScreen();
        SelEndColumn = SelEndLine = 0;
        OnUnSelect();
        return;
    }
    if (SelEndLine == 0) return;
    const SelectionSpan s = Span();
    for (int line = s.first; line <= s.last; ++line)
        RedrawLine(line);
    SelEndColumn = SelEndLine = 0;
    OnUnSelect();
}

void CWexTNCtrl::ClearSelection() {
    // Unlike UnselectText, this also forgets the anchor. It does nothing while no end is set.
    if (SelEndLine <= 0) return;
    UnselectText();
    SelAnchorColumn = SelAnchorLine = SelEndColumn = SelEndLine = 0;
}

bool CWexTNCtrl::IsTextSelected() const {
    return SelEndLine > 0;
}

// The text follows the same span as the highlight. Each piece is padded with spaces, and the lines
// are joined with CR LF, with no trailing separator.
std::string CWexTNCtrl::SelectedText() const {
    if (SelEndLine == 0) return {};
    const SelectionSpan s = Span();
    std::string text;
    for (int line = s.first; line <= s.last; ++line) {
        std::string full = screen_.LineText(line);
        full.resize(static_cast<size_t>(screen_.Columns), ' ');
        const int from = line == s.first ? s.startColumn : 1;
        const int to = line == s.last ? s.endColumn : screen_.Columns;
        const std::string part = full.substr(from - 1, std::max(0, to - from + 1));
        if (text.empty())
            text = part;
        else
            text += "\r\n" + part;
    }
    return text;
}

// ---------------------------------------------------------------- mouse

void CWexTNCtrl::MouseDown(int x, int y) {
    picture_.CaretShown = false;
    if (picture_.CellWidth <= 0 || picture_.CellHeight <= 0) return;
    // Pixels are converted to 1-based cells; for example, CellWidth 8 and x 17 give column 3. The
    // anchor is stored as a buffer line, so it stays in place while the view scrolls, and no
    // selection exists until the mouse moves.
    const int column = x / picture_.CellWidth + 1;
    const int row = y / picture_.CellHeight + 1;
    if (column > screen_.Columns || row > screen_.Rows) return;
    if (SelEndLine > 0) UnselectText();
    SelAnchorColumn = column;
    SelAnchorLine = ViewTopOrScreen() + row - 1;
    SelEndColumn = SelEndLine = 0;
    // The window keeps the mouse while the button is down.
    Selecting = true;
}

void CWexTNCtrl::MouseMove(int x, int y) {
    if (!Selecting || picture_.CellWidth <= 0 || picture_.CellHeight <= 0) return;
    const int column = std::clamp(x / picture_.CellWidth + 1, 1, screen_.Columns);
    // This gives the same line as MouseDown. A y below 1 counts one line above the top, so
    // dragging past the top edge can reach earlier lines.
    int line = ViewTopOrScreen() + y / picture_.CellHeight;
    if (y < 1) line -= 1;
    if (line > screen_.LineCount) return;
    const int c = scrollPosition_;
    if (!picture_.SavedScreen() && !screen_.Viewing) picture_.SnapshotScreen();
    const int top = ViewTopOrScreen();
    const int bottom = ViewBottomOrScreen();
    if (line != 0 && line < top) {
        TrimHighlight(line);
        OnVScroll(ThumbTrack, c - top + line);
    } else if (line > bottom) {
        TrimHighlight(line);
        OnVScroll(ThumbTrack, c - bottom + line);
    }
    TrimHighlight(line);
    SelEndColumn = column;
    SelEndLine = line;
    HighlightSelection();
}

void CWexTNCtrl::MouseUp() {
    // The caret comes back only when focused, on the live screen, and in a session that has not
    // ended.
    if (screen_.HasFocus && !screen_.Viewing && !ended_) picture_.CaretShown = true;
    Selecting = false;
    if (window_) window_->update();
}

// ---------------------------------------------------------------- focus

void CWexTNCtrl::MakeCaret() {
    // No caret in the scroll-back view, nor on the screen of an ended session.
    if (screen_.Viewing || ended_) return;
    picture_.CaretShown = true;
    // Moving the cursor to its own position puts the caret back in its cell.
    screen_.MoveCursor(screen_.CursorColumn, screen_.CursorRow);
}

void CWexTNCtrl::FocusIn() {
    // HasFocus is recorded even when no caret is made, because MakeCaret is called later (for
    // example, on leaving the view) and it checks this flag.
    screen_.HasFocus = true;
    // Not before the first paint (the first paint makes it then), nor in the view.
    if (screen_.Viewing || picture_.FirstPaint) return;
    MakeCaret();
}

void CWexTNCtrl::FocusOut() {
    screen_.HasFocus = false;
    // The caret is hidden on focus loss, and the window is repainted without it.
    picture_.CaretShown = false;
    if (window_) window_->update();
}

} // namespace wextn
