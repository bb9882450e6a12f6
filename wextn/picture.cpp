/*
 * TerminalPicture keeps an off-screen RGB32 picture of the cell grid, with a two-pixel margin, and
 * the screen model's painter calls draw into it at once. Each drawing then asks the window to
 * repaint only the changed rectangle. While scroll-back is being viewed, a second, saved picture
 * holds the live screen; DrawLive routes the host's drawing between the two, and RestoreScreen
 * copies the saved one back. Measure must follow SetFont so that the cell sizes used by every
 * pixel calculation are known.
 */
#include "wextn/picture.h"

#include "platform/forms/control.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace wextn {

QColor ColourOf(long colour) {
    return QColor(QString::fromStdString(zor::ColourName(colour)));
}

void TerminalPicture::SetFont(const QFont &font, const std::string &faceName) {
    font_ = font;
    faceName_ = faceName;
    // glyphs_ is taken from the font as given; the letter spacing Measure sets later changes font_
    // only, and DrawRun places each glyph in its own cell anyway.
    glyphs_ = QRawFont::fromFont(font_);
}

void TerminalPicture::Measure() {
    QFont font = font_;
    // Measuring a copy with zero spacing keeps an earlier Measure's spacing out of the advance, so
    // calling Measure twice gives the same cells.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('X'));
    // Rounded to the nearest pixel and at least 1: an advance of 7.4 gives 7 and a spacing of -0.4
    // on font_.
    CellWidth = std::max(1, static_cast<int>(advance + 0.5));
    CellHeight = std::max(1, static_cast<int>(metrics.height() + 0.5));
    // Every character takes exactly one cell, so a run lines up with the cells.
    font_.setLetterSpacing(QFont::AbsoluteSpacing, CellWidth - advance);
}

// Cells are 1-based and the rectangle is inclusive, shifted by the 2-pixel margin: with 8x16
// cells, cell (1,1) alone gives (2,2) to (9,17).
QRect TerminalPicture::CellRect(int c1, int r1, int c2, int r2) const {
    return QRect(QPoint((c1 - 1) * CellWidth + 2, (r1 - 1) * CellHeight + 2),
                 QPoint(c2 * CellWidth + 2 - 1, r2 * CellHeight + 2 - 1));
}

QImage &TerminalPicture::Bitmap(const QColor &fill) {
    // Two margin pixels on each side horizontally, two on top; never below 1x1, so a zero-cell
    // screen still gets a valid image.
    const QSize size(std::max(1, columns_ * CellWidth + 4), std::max(1, rows_ * CellHeight + 2));
    if (!screenBitmap_) {
        screenBitmap_ = std::make_unique<QImage>(size, QImage::Format_RGB32);
        // Made lazily on the first drawing, in the fill colour that drawing passes.
        screenBitmap_->fill(fill);
    } else if (screenBitmap_->size() != size) {
        // A new screen or cell size: the picture grows or shrinks, keeping what it showed.
        auto resized = std::make_unique<QImage>(size, QImage::Format_RGB32);
        // Cells beyond the old size show the background, and anything past the new size is cut
        // off.
        resized->fill(colours.back);
        QPainter(resized.get()).drawImage(0, 0, *screenBitmap_);
        screenBitmap_ = std::move(resized);
    }
    return *screenBitmap_;
}

void TerminalPicture::Changed(const QRect &rect) {
    // With no window set, drawing still updates the picture but nothing is repainted.
    if (window_) window_->update(rect);
}

template <class Draw>
void TerminalPicture::DrawLive(const QColor &fill, const QRect &rect, Draw draw) {
    // Without a snapshot, or when not viewing scroll-back, the shown picture is drawn and
    // repainted; a snapshot that exists is drawn as well, so while viewing only the snapshot
    // changes.
    if (!Viewing || !savedScreen_) {
        draw(Bitmap(fill));
        Changed(rect);
    }
    if (savedScreen_) draw(*savedScreen_);
}

void TerminalPicture::DrawRun(QImage &image, const QRect &rect, const std::string &text,
                              const QColor &textColour, const QColor &background) {
    QPainter painter(&image);
    // The clip keeps the background fill and every glyph inside the run's cells.
    painter.setClipRect(rect);
    painter.fillRect(rect, background);
    // Each character goes into its own cell and stays inside it, so a cell
    // looks the same however the text around it arrived: one glyph per cell,
    // a control character (a tab among them) as a blank that moves nothing.
    QString cells = QString::fromLatin1(text);
    // Latin-1 makes each byte one QChar, so the cell count equals text.size(), the width DrawText
    // gave the rectangle.
    for (QChar &ch : cells)
        if (ch.unicode() < 32 || ch.unicode() == 127) ch = QLatin1Char(' ');
    const QList<quint32> indexes = glyphs_.glyphIndexesForString(cells);
    // The baseline sits one ascent below the cell's top.
    const QPointF origin(0, QFontMetrics(font_).ascent());
    const bool lined = font_.underline() || font_.strikeOut();
    painter.setPen(textColour);
    // The minimum guards against an index list shorter than the text.
    for (qsizetype i = 0; i < std::min(indexes.size(), cells.size()); ++i) {
        // A blank needs no glyph over the filled background, unless underline or strike-out must
        // continue through it.
        if (cells[i] == QLatin1Char(' ') && !lined) continue;
        const QRect cell(rect.left() + static_cast<int>(i) * CellWidth, rect.top(), CellWidth,
                         rect.height());
        // Clipping to the one cell stops a glyph that overhangs its advance from marking its
        // neighbours.
        painter.setClipRect(cell);
        QGlyphRun run;
        run.setRawFont(glyphs_);
        run.setGlyphIndexes({indexes[i]});
        run.setPositions({origin});
        run.setUnderline(font_.underline());
        run.setStrikeOut(font_.strikeOut());
        painter.drawGlyphRun(cell.topLeft(), run);
    }
}

void TerminalPicture::DrawText(int column, int row, const std::string &text, bool reverseVideo,
                               bool bold) {
    if (text.empty()) return;
    // The colours of the rendition.
    QColor textColour = colours.fore;
    QColor background = colours.back;
    // Reverse video draws the text in the background colour (reverseBold when bold) on a
    // foreground-coloured cell.
    if (reverseVideo) {
        textColour = bold ? colours.reverseBold : colours.back;
        background = colours.fore;
    } else if (bold) {
        textColour = colours.bold;
    }
    // Column 0 becomes 1 and a row past the screen becomes the last row.
    column = std::clamp(column, 1, std::max(columns_, 1));
    row = std::clamp(row, 1, std::max(rows_, 1));
    const QRect rect = CellRect(column, row, column + static_cast<int>(text.size()) - 1, row);
    DrawLive(background, rect,
             [&](QImage &image) { DrawRun(image, rect, text, textColour, background); });
}

void TerminalPicture::DrawTextIn(int column, int row, const std::string &text,
                                 const QColor &textColour, const QColor &background) {
    if (text.empty()) return;
    column = std::clamp(column, 1, std::max(columns_, 1));
    row = std::clamp(row, 1, std::max(rows_, 1));
    const QRect rect = CellRect(column, row, column + static_cast<int>(text.size()) - 1, row);
    // Only the shown picture changes, never the snapshot.
    DrawRun(Bitmap(background), rect, text, textColour, background);
    Changed(rect);
}

void TerminalPicture::ClearArea(int c1, int r1, int c2, int r2) {
    if (r2 < r1) return;
    c1 = std::clamp(c1, 1, std::max(columns_, 1));
    c2 = std::clamp(c2, 1, std::max(columns_, 1));
    r1 = std::clamp(r1, 1, std::max(rows_, 1));
    r2 = std::clamp(r2, 1, std::max(rows_, 1));
    const QRect rect = CellRect(c1, r1, c2, r2);
    DrawLive(colours.back, rect,
             [&](QImage &image) { QPainter(&image).fillRect(rect, colours.back); });
}

void TerminalPicture::ClearView(int c1, int r1, int c2, int r2) {
    if (r2 < r1) return;
    c1 = std::clamp(c1, 1, std::max(columns_, 1));
    c2 = std::clamp(c2, 1, std::max(columns_, 1));
    r1 = std::clamp(r1, 1, std::max(rows_, 1));
    r2 = std::clamp(r2, 1, std::max(rows_, 1));
    const QRect rect = CellRect(c1, r1, c2, r2);
    QPainter(&Bitmap(colours.back)).fillRect(rect, colours.back);
    Changed(rect);
}

// Moves the rows top .. bottom of the cell area by `rows` rows (up when negative).
void TerminalPicture::ScrollImage(QImage &image, int top, int bottom, int rows) {
    if (image.isNull()) return; // a picture too large to be made
    // Two pixels of margin, at four bytes per RGB32 pixel.
    const int left = 2 * 4; // bytes: x = 2
    // The copy covers the cells and the right margin, but never more than the scan line holds past
    // the left margin.
    const int bytes = std::max(0, std::min(columns_ * CellWidth + 2, image.width() - 2)) * 4;
    const int y0 = (top - 1) * CellHeight + 2;
    const int y1 = std::min(bottom * CellHeight + 2, image.height()); // band end, excluded
    const int h = std::abs(rows) * CellHeight;
    // Scrolling up copies top-down and scrolling down bottom-up, so each source row is read before
    // it is overwritten. With 16-pixel rows, top 1, bottom 24 and rows -1: y0 2, y1 386, h 16, and
    // rows 2..369 take rows 18..385; the last 16 keep old pixels until the model clears them.
    if (rows < 0) {
        for (int y = y0; y + h < y1; ++y)
            std::memcpy(image.scanLine(y) + left, image.constScanLine(y + h) + left, bytes);
    } else {
        for (int y = y1 - 1; y - h >= y0; --y)
            std::memcpy(image.scanLine(y) + left, image.constScanLine(y - h) + left, bytes);
    }
}

void TerminalPicture::ScrollBand(int top, int bottom, bool up) {
    if (bottom < top) return;
    // The whole width of the band, right margin included, is repainted.
    const QRect rect(2, (top - 1) * CellHeight + 2, columns_ * CellWidth + 2,
                     (bottom - top + 1) * CellHeight);
    DrawLive(colours.back, rect,
             [&](QImage &image) { ScrollImage(image, top, bottom, up ? -1 : 1); });
}

void TerminalPicture::ScrollRows(int count) {
    if (!screenBitmap_ || count == 0) return;
    // Rows uncovered by the move keep their old pixels.
    ScrollImage(*screenBitmap_, 1, rows_, count);
    Changed(QRect(2, 2, columns_ * CellWidth + 2, rows_ * CellHeight));
}

void TerminalPicture::Beep() {
    QApplication::beep();
}

void TerminalPicture::PlaceCaret(int column, int row) {
    // The old caret's rectangle is repainted to erase it and the new one to show it.
    const QRect old(CaretPosition, QSize(2, CellHeight));
    CaretPosition = QPoint((column - 1) * CellWidth + 2, (row - 1) * CellHeight + 2);
    Changed(old);
    Changed(QRect(CaretPosition, QSize(2, CellHeight)));
}

void TerminalPicture::PaintScreen(QPainter &painter) const {
    if (!screenBitmap_) return;
    const QRect area(2, 2, columns_ * CellWidth + 2, rows_ * CellHeight);
    painter.drawImage(area.topLeft(), *screenBitmap_, area);
}

void TerminalPicture::SnapshotScreen() {
    // No snapshot before the cells are measured or before the first paint; with no picture yet,
    // the snapshot is a blank background image.
    if (CellWidth == 0 || FirstPaint) return;
    savedScreen_ = std::make_unique<QImage>(
        screenBitmap_
            ? screenBitmap_->copy()
            : QImage(columns_ * CellWidth + 4, rows_ * CellHeight + 2, QImage::Format_RGB32));
    if (!screenBitmap_) savedScreen_->fill(colours.back);
}

void TerminalPicture::RestoreScreen() {
    if (!savedScreen_) return;
    // Copying only the cell area keeps the current picture's size.
    if (screenBitmap_) {
        const QRect area(2, 2, columns_ * CellWidth + 2, rows_ * CellHeight);
        QPainter painter(screenBitmap_.get());
        painter.drawImage(area.topLeft(), *savedScreen_, area);
    } else {
        screenBitmap_ = std::move(savedScreen_);
    }
    savedScreen_.reset();
    // The whole picture, margins included, is repainted.
    Changed(QRect(0, 0, columns_ * CellWidth + 4, rows_ * CellHeight + 2));
}

void TerminalPicture::Discard() {
    // The next drawing makes a fresh picture through Bitmap.
    screenBitmap_.reset();
    savedScreen_.reset();
    if (window_) window_->update();
}

} // namespace wextn
