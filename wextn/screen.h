// The terminal's screen model: the lines the host has written, the cursor,
// the scrolling region and the rendition, and the interpreter that turns the
// host's text into operations on them. Plain C++: whatever shows the screen
// implements ScreenPainter, and replies leave through the send callback.
//
// Rows and columns of the screen count from 1, and so do the lines of
// LineBuffer (line n is stored at index n - 1).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wextn {

// What the model asks of the picture. Every change of the model draws itself
// at once through these calls.
class ScreenPainter {
public:
    virtual ~ScreenPainter() = default;
    // Text in the colours of the rendition, starting at the cell (column, row).
    virtual void DrawText(int column, int row, const std::string &text, bool reverseVideo,
                          bool bold) = 0;
    // The cells from (c1, r1) to (c2, r2) filled with the background colour.
    virtual void ClearArea(int c1, int r1, int c2, int r2) = 0;
    // The band of rows top .. bottom moves one row up or down; the model
    // clears the uncovered row itself.
    virtual void ScrollBand(int top, int bottom, bool up) = 0;
    virtual void Beep() = 0;
    // The caret to the top left of the cell; asked only while the control has the focus.
    virtual void PlaceCaret(int column, int row) = 0;
    // Face name of the font the text is drawn in.
    virtual std::string FontFace() const = 0;
};

// A painter that shows nothing, for a model without a picture.
class NullPainter : public ScreenPainter {
public:
    void DrawText(int, int, const std::string &, bool, bool) override {}
    void ClearArea(int, int, int, int) override {}
    void ScrollBand(int, int, bool) override {}
    void Beep() override {}
    void PlaceCaret(int, int) override {}
    std::string FontFace() const override { return {}; }
};

class Screen {
public:
    Screen();

    void SetPainter(ScreenPainter *painter) { painter_ = painter ? painter : &nullPainter_; }
    void SetSender(std::function<void(const std::string &)> send) { send_ = std::move(send); }

    // Size and capacity (the control's properties).
    int Rows = 24;
    int Columns = 80;
    int Lines = 500;

    std::vector<std::string> LineBuffer; // may hold dead lines beyond LineCount
    int LineCount = 0;
    int ScreenTop = 1;
    int ScreenBottom = 24;
    int CursorColumn = 1;
    int CursorRow = 1;
    int CursorLine = 1;
    int SavedColumn = 1;
    int SavedRow = 1;
    int ScrollTop = 1;
    int ScrollBottom = 24;
    bool ReverseVideo = false;
    bool Bold = false;
    bool LineDrawing = false;
    bool NewlinePending = false;
    // The last character went into the last column: the cursor stays on it
    // and the next character is written at the start of the next row. Kept
    // from one received stretch to the next, so that where the network cuts
    // the text does not change the screen.
    bool WrapPending = false;
    int ViewTop = 0;
    int ViewBottom = 0;
    bool Viewing = false;
    bool HasFocus = false;

    // Told how many of the oldest lines a trim dropped (line numbers above
    // the screen move up by as many).
    std::function<void(int)> onLinesDropped;

    // Escape state, carried from one received stretch to the next.
    bool InEscape = false;
    std::string EscIntroducer;
    std::string EscParams;
    std::string EscFinal;

    // Line n as stored, or Columns blanks when n lies beyond LineCount.
    std::string LineText(int n) const;
    // Lines above the screen.
    int ScrollBackCount() const { return ScreenTop - 1; }

    // A new number of rows reaches the screen and the scrolling region at once.
    void SetRows(int rows);
    // Back to an empty screen, as after a disconnect: no lines in use, the
    // whole screen as region, plain rendition, no open sequence. The cursor
    // and the picture are left to the caller.
    void ResetState();

    // Buffer operations.
    void MoveCursor(int column, int row);
    void WriteText(int column, int row, std::string text);
    void WriteLine(std::string text);
    void ClearCells(int c1, int r1, int c2, int r2);
    void EraseToLineEnd();
    void EraseDisplay(std::string_view parameter);
    void Index();
    void ReverseIndex();
    void ScrollRegionUp();
    void ScrollRegionDown();
    void TrimBuffer();

    // The interpreter: one stretch of the host's text.
    void ProcessText(std::string_view text);
    std::string TranslateLineDrawing(std::string_view text) const;

private:
    struct Sequence;
    static const Sequence kSequences[];

    std::string &ReadyLine(int lineNo);
    void SendReply(const std::string &reply);

    std::string_view ParseEscape(std::string_view text);
    void ExecuteEscape();
    void ProcessPlainText(std::string_view text);
    void WriteRow(std::string_view text, bool endsLine);
    std::string RemoveBells(std::string_view line);
    std::string_view ApplyBackspaces(std::string_view line);
    std::string_view WrapText(std::string_view line);
    void CarriageReturn();
    // A cursor move asked by the host: a character waiting to wrap no longer does.
    void PlaceCursor(int column, int row);

    // Actions of the sequence table.
    void CursorUp();
    void CursorDown();
    void CursorForward();
    void CursorBack();
    void CursorPosition();
    void EraseInLine();
    void EraseInDisplay();
    void SetScrollRegion();
    void SetRendition();
    void StatusReport();
    void DeviceAttributes();
    void AttributesReply();
    void SaveCursor();
    void RestoreCursor();
    void LineDrawingOn();
    void LineDrawingOff();
    int CountParameter() const;

    NullPainter nullPainter_;
    ScreenPainter *painter_ = &nullPainter_;
    std::function<void(const std::string &)> send_;
};

} // namespace wextn
