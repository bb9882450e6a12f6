// The painted screen: an off-screen picture of the cell area that every
// change of the screen model is drawn into at once, and that the window
// shows. The picture alone keeps the rendition of what was drawn.
#pragma once

#include "wextn/screen.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QPoint>

#include <memory>

class QPainter;
class QWidget;

namespace wextn {

struct TerminalColours {
    QColor fore{0, 0, 255};
    QColor back{255, 255, 255};
    QColor bold{0, 0, 0};
    QColor reverseBold{255, 255, 255};
    QColor selectedFore{255, 255, 255};
    QColor selectedBack{0, 0, 0};
};

class TerminalPicture : public ScreenPainter {
public:
    // The window shows the picture; it is told which part to repaint.
    explicit TerminalPicture(QWidget *window) : window_(window) {}
    void SetWindow(QWidget *window) { window_ = window; }

    void SetCells(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
    }
    // Font of the text and the cell measured from it ("X").
    void SetFont(const QFont &font, const std::string &faceName);
    void Measure();
    const QFont &TextFont() const { return font_; }
    int CellWidth = 0;
    int CellHeight = 0;
    bool FirstPaint = true;
    TerminalColours colours;

    // ScreenPainter
    void DrawText(int column, int row, const std::string &text, bool reverseVideo,
                  bool bold) override;
    void ClearArea(int c1, int r1, int c2, int r2) override;
    void ScrollBand(int top, int bottom, bool up) override;
    void Beep() override;
    void PlaceCaret(int column, int row) override;
    std::string FontFace() const override { return faceName_; }

    // While the user looks at scroll-back the host's output goes into the
    // kept live picture only, and shows when the view returns to it.
    bool Viewing = false;

    // The shown picture only (scroll-back view and selection): text in the
    // given colours, cells blanked.
    void DrawTextIn(int column, int row, const std::string &text, const QColor &textColour,
                    const QColor &background);
    void ClearView(int c1, int r1, int c2, int r2);
    // The cell area of the picture onto the window.
    void PaintScreen(QPainter &painter) const;
    // Keeps a copy of the picture, and puts it back.
    void SnapshotScreen();
    void RestoreScreen();
    // Moves the cell area by whole rows, down for a positive count (view scrolling).
    void ScrollRows(int count);
    // Both pictures gone, as after a disconnect.
    void Discard();

    const QImage *ScreenBitmap() const { return screenBitmap_.get(); }
    const QImage *SavedScreen() const { return savedScreen_.get(); }

    // The caret: a bar two pixels wide and a cell high.
    bool CaretShown = false;
    QPoint CaretPosition;

private:
    QImage &Bitmap(const QColor &fill);
    QRect CellRect(int c1, int r1, int c2, int r2) const;
    void DrawRun(QImage &image, const QRect &rect, const std::string &text,
                 const QColor &textColour, const QColor &background);
    void ScrollImage(QImage &image, int top, int bottom, int rows);
    // Runs a drawing of the host's output on the live picture(s).
    template <class Draw> void DrawLive(const QColor &fill, const QRect &rect, Draw draw);
    void Changed(const QRect &rect);

    QWidget *window_;
    int columns_ = 80;
    int rows_ = 24;
    QFont font_;
    // The font's glyphs, placed one to a cell.
    QRawFont glyphs_;
    std::string faceName_;
    std::unique_ptr<QImage> screenBitmap_;
    std::unique_ptr<QImage> savedScreen_;
};

// The colour of a stored colour value (0x00BBGGRR or a system colour).
QColor ColourOf(long colour);

} // namespace wextn
