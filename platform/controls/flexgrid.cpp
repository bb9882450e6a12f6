/*
 * Keeps a table of text cells in nested vectors, with a width per column and a height per row in
 * twips, where -1 means the default. It paints the table through a scroll area whose scroll bar
 * positions are how far the first row and column in view lie past the fixed ones. Every change of
 * size, fixed count, scroll position or geometry goes through changed(), which sets the scroll bar
 * ranges again from the control's own size and repaints. SetRow, SetCol, keys and mouse presses
 * move the current cell through moveTo, which clamps it, scrolls it into view and raises the cell
 * events. colLeft and rowTop lay out the fixed cells first and then the scrolling ones from
 * leftCol_ and topRow_; painting and hit testing both use them.
 */
#include "platform/controls/flexgrid.h"

#include "platform/forms/form.h"
#include "platform/forms/runtime_p.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace zor {

namespace {
// Default column width and row height in twips, used wherever the stored value is -1.
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 240;
} // namespace

// The painted table. Everything it shows comes from the control; it only
// turns the scroll bars into the first row and column in view.
class FlexGridView : public QAbstractScrollArea {
public:
    // The view holds a reference to the grid and reads and writes its private members through
    // friendship; the grid owns no data of the view's.
    FlexGridView(FlexGrid &g, QWidget *parent) : QAbstractScrollArea(parent), g_(g) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setBackgroundRole(QPalette::Base);
    }

    void syncScrollBars() {
        // setRange can clamp a scroll bar's value, which calls scrollContentsBy; the flag keeps
        // that call from overwriting topRow_ and leftCol_ partway through the sync.
        syncing_ = true;
        // Twice: each bar takes room from the other.
        for (int pass = 0; pass < 2; ++pass) {
            // The vertical range lets topRow_ go as far as the last row with a full page below it.
            // For example, 10 rows with 1 fixed and 4 shown give 9 scrolling rows and a range of 0
            // to 5.
            const int scrollRows = std::max(0, g_.Rows() - g_.fixedRows_);
            const int shown = g_.visibleRowsBelowFixed();
            verticalScrollBar()->setRange(0, std::max(0, scrollRows - shown));
            verticalScrollBar()->setPageStep(std::max(1, shown));
            int total = 0;
            for (int c = 0; c < g_.Cols(); ++c)
                total += g_.ColWidth(c);
            // The room inside the frame comes from the control's own size:
            // the viewport is laid out only later.
            int room = g_.Width() - 2 * g_.frameTwips();
            // The vertical bar's maximum here is the one just set in this pass, so the second pass
            // sees both bars as they will be.
            if (verticalScrollBar()->maximum() > 0) room -= BarTwips(*verticalScrollBar());
            const int scrollCols = std::max(0, g_.Cols() - g_.fixedCols_);
            // While the columns overflow, any scrolling column but the last can be the left one.
            // For example, 5 columns with 1 fixed give a range of 0 to 3.
            horizontalScrollBar()->setRange(0, total > room ? std::max(0, scrollCols - 1) : 0);
        }
        // The bar positions are set from the grid, not the reverse, so that code that moved
        // topRow_ or leftCol_ is reflected in the bars.
        verticalScrollBar()->setValue(std::max(0, g_.topRow_ - g_.fixedRows_));
        horizontalScrollBar()->setValue(std::max(0, g_.leftCol_ - g_.fixedCols_));
        syncing_ = false;
        viewport()->update();
    }

    // The thickness of a scroll bar in twips.
    static int BarTwips(const QScrollBar &bar) {
        const QSize hint = bar.sizeHint();
        return PixelsToTwips(bar.orientation() == Qt::Vertical ? hint.width() : hint.height());
    }

protected:
    // A user moving a bar scrolls the view without moving the current cell.
    void scrollContentsBy(int, int) override {
        if (syncing_) return;
        g_.topRow_ = g_.fixedRows_ + verticalScrollBar()->value();
        g_.leftCol_ = g_.fixedCols_ + horizontalScrollBar()->value();
        viewport()->update();
    }
    // A new size changes the room for rows and columns, so the ranges are worked out again.
    void resizeEvent(QResizeEvent *e) override {
        QAbstractScrollArea::resizeEvent(e);
        syncScrollBars();
    }
    // Keys reach the grid through the run time; the scroll area's own
    // scrolling by keys would move the view without the current cell.
    void keyPressEvent(QKeyEvent *e) override { e->ignore(); }

    void paintEvent(QPaintEvent *) override {
        QPainter p(viewport());
        p.setFont(font());
        const QPalette pal = palette();
        const int frame = g_.frameTwips();
        const QColor lines = pal.color(QPalette::Mid);
        for (int r = 0; r < g_.Rows(); ++r) {
            // Fixed rows are always drawn; scrolling rows above topRow_ are skipped.
            if (r >= g_.fixedRows_ && r < g_.topRow_) continue;
            // rowTop measures from the grid's outer edge, so the frame is taken off to get
            // viewport coordinates.
            const int top = TwipsToPixels(g_.rowTop(r) - frame);
            // Later rows lie lower still, so drawing stops at the first one below the viewport.
            if (top > viewport()->height()) break;
            const int h = TwipsToPixels(g_.RowHeight(r));
            for (int c = 0; c < g_.Cols(); ++c) {
                if (c >= g_.fixedCols_ && c < g_.leftCol_) continue;
                const int w = TwipsToPixels(g_.ColWidth(c));
                // A column of width 0 or a row of height 0 is hidden and draws nothing.
                if (w <= 0 || h <= 0) continue;
                const int left = TwipsToPixels(g_.colLeft(c) - frame);
                // Columns further along lie further right, so the rest of this row is skipped.
                if (left > viewport()->width()) break;
                const bool fixed = r < g_.fixedRows_ || c < g_.fixedCols_;
                const QRect cell(left, top, w, h);
                p.fillRect(cell, fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
                p.setPen(fixed ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Text));
                p.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           qs(g_.TextMatrix(r, c)));
                // Each cell draws only its right and bottom edges; the cells next to it supply the
                // others.
                p.setPen(fixed ? pal.color(QPalette::Dark) : lines);
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                // The focus frame marks the current cell only while it is a scrolling cell.
                if (r == g_.row_ && c == g_.col_ && !fixed) {
                    QStyleOptionFocusRect o;
                    o.initFrom(this);
                    o.rect = cell.adjusted(1, 1, -1, -1);
                    o.backgroundColor = pal.color(QPalette::Base);
                    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
                }
            }
        }
    }

private:
    FlexGrid &g_;
    bool syncing_ = false;
};

FlexGrid::FlexGrid(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index) {
    // A new grid is 2 by 2 with every width and height at its default, and its size is set in
    // twips.
    cells_.assign(2, std::vector<std::string>(2));
    widths_.assign(2, -1);
    heights_.assign(2, -1);
    view_ = new FlexGridView(*this, host.ClientWidget());
    AttachWidget(view_);
    Move(0, 0, 2415, 1455);
}

int FlexGrid::frameTwips() const {
    // Before the view exists, a frame of one pixel is assumed.
    return PixelsToTwips(view_ ? view_->frameWidth() : 1);
}

void FlexGrid::changed() {
    // Does nothing until the view exists, as during construction.
    if (view_) view_->syncScrollBars();
}

void FlexGrid::ApplyGeometry() {
    Control::ApplyGeometry();
    changed();
}

void FlexGrid::ApplyLook() {
    Control::ApplyLook();
    if (view_) view_->viewport()->update();
}

// A size smaller than the fixed rows is refused. If the grid had no scrolling rows, the current
// row moves to the first new one. For example, going from 1 row with 1 fixed (row_ clamped to 0)
// to 5 rows sets row_ to 1.
void FlexGrid::SetRows(int n) {
    if (n < fixedRows_) return;
    const bool hadScrolling = Rows() > fixedRows_;
    cells_.resize(size_t(n), std::vector<std::string>(size_t(Cols())));
    heights_.resize(size_t(n), -1);
    if (!hadScrolling && Rows() > fixedRows_ && row_ < fixedRows_) row_ = fixedRows_;
    keepCurrentInside();
    changed();
}

void FlexGrid::SetCols(int n) {
    if (n < fixedCols_) return;
    const bool hadScrolling = Cols() > fixedCols_;
    for (auto &r : cells_)
        r.resize(size_t(n));
    widths_.resize(size_t(n), -1);
    if (!hadScrolling && Cols() > fixedCols_ && col_ < fixedCols_) col_ = fixedCols_;
    keepCurrentInside();
    changed();
}

void FlexGrid::SetFixedRows(int n) {
    if (n < 0 || n > Rows()) return;
    // The first scrolling cell stays the current one when it was.
    if (row_ == fixedRows_ || (row_ < n && Rows() > n)) row_ = n;
    fixedRows_ = n;
    topRow_ = n;
    keepCurrentInside();
    changed();
}

void FlexGrid::SetFixedCols(int n) {
    if (n < 0 || n > Cols()) return;
    if (col_ == fixedCols_ || (col_ < n && Cols() > n)) col_ = n;
    fixedCols_ = n;
    leftCol_ = n;
    keepCurrentInside();
    changed();
}

// The current cell stays inside the grid, and 0 is used when the grid is empty. topRow_ and
// leftCol_ stay within the scrolling range, or at the fixed count when there are no scrolling rows
// or columns.
void FlexGrid::keepCurrentInside() {
    row_ = std::clamp(row_, 0, std::max(0, Rows() - 1));
    col_ = std::clamp(col_, 0, std::max(0, Cols() - 1));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, Rows() - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, Cols() - 1));
}

std::string FlexGrid::TextMatrix(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return std::string();
    return cells_[size_t(row)][size_t(col)];
}

void FlexGrid::SetTextMatrix(int row, int col, const std::string &text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return;
    cells_[size_t(row)][size_t(col)] = text;
    // The sizes are unchanged, so a repaint is enough and the scroll bars are left alone.
    if (view_) view_->viewport()->update();
}

void FlexGrid::moveTo(int row, int col) {
    // An unchanged cell raises no events. LeaveCell is raised before row_ and col_ change, so its
    // handlers still see the old cell.
    if (row == row_ && col == col_) return;
    LeaveCell();
    row_ = row;
    col_ = col;
    keepCurrentInside();
    ensureVisible();
    EnterCell();
    RowColChange();
}

void FlexGrid::SetRow(int row) {
    // Fixed rows are accepted here, although keys and presses never make one current.
    if (row < 0 || row >= Rows()) return;
    moveTo(row, col_);
}

void FlexGrid::SetCol(int col) {
    if (col < 0 || col >= Cols()) return;
    moveTo(row_, col);
}

void FlexGrid::SetTopRow(int row) {
    // The row is not held back to keep the last page full; the scroll bar sync clamps only the
    // bar's position.
    if (row < fixedRows_ || row >= Rows()) return;
    topRow_ = row;
    changed();
}

int FlexGrid::visibleRowsBelowFixed() const {
    // The fixed rows and a visible horizontal bar come off the height. The rows counted are those
    // that fit whole from topRow_. For example, 1200 twips of room less one fixed row of 240
    // leaves room for 4 default rows. At least 1 is returned, so paging always moves.
    int room = Height() - 2 * frameTwips();
    if (view_ && view_->horizontalScrollBar()->maximum() > 0)
        room -= FlexGridView::BarTwips(*view_->horizontalScrollBar());
    for (int r = 0; r < fixedRows_; ++r)
        room -= RowHeight(r);
    int n = 0;
    for (int r = topRow_; r < Rows() && room >= RowHeight(r); ++r, ++n)
        room -= RowHeight(r);
    return std::max(1, n);
}

void FlexGrid::ensureVisible() {
    if (row_ >= fixedRows_) {
        if (row_ < topRow_) topRow_ = row_;
        // Rows can differ in height, so the count in view is worked out again after each step.
        while (row_ >= topRow_ + visibleRowsBelowFixed() && topRow_ < row_)
            ++topRow_;
    }
    if (col_ >= fixedCols_) {
        if (col_ < leftCol_) leftCol_ = col_;
        int room = Width() - 2 * frameTwips();
        for (int c = 0; c < fixedCols_; ++c)
            room -= ColWidth(c);
        // Adds the widths from the left column to the current one. For example, with 2000 twips of
        // room and default widths, leftCol_ 1 and col_ 3 need 2880, so leftCol_ moves to 2, where
        // 1920 fits.
        auto fits = [&] {
            int used = 0;
            for (int c = leftCol_; c <= col_; ++c)
                used += ColWidth(c);
            return used <= room;
        };
        while (leftCol_ < col_ && !fits())
            ++leftCol_;
    }
    changed();
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    int w = widths_[size_t(col)];
    return w < 0 ? kDefaultWidth : w;
}

void FlexGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= Cols()) return;
    // Any negative width is stored as -1 (the default); 0 hides the column.
    widths_[size_t(col)] = twips < 0 ? -1 : twips;
    changed();
}

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    int h = heights_[size_t(row)];
    return h < 0 ? kDefaultHeight : h;
}

void FlexGrid::SetRowHeight(int row, int twips) {
    if (row < 0 || row >= Rows()) return;
    heights_[size_t(row)] = twips < 0 ? -1 : twips;
    changed();
}

int FlexGrid::colLeft(int col) const {
    int x = frameTwips();
    for (int c = 0; c < std::min(col, fixedCols_); ++c)
        x += ColWidth(c);
    if (col < fixedCols_) return x;
    // Columns scrolled off to the left get their widths subtracted, which places them before the
    // first scrolling column in view rather than at a place inside the view.
    if (col >= leftCol_)
        for (int c = leftCol_; c < col; ++c)
            x += ColWidth(c);
    else
        for (int c = col; c < leftCol_; ++c)
            x -= ColWidth(c);
    return x;
}

int FlexGrid::rowTop(int row) const {
    int y = frameTwips();
    for (int r = 0; r < std::min(row, fixedRows_); ++r)
        y += RowHeight(r);
    if (row < fixedRows_) return y;
    if (row >= topRow_)
        for (int r = topRow_; r < row; ++r)
            y += RowHeight(r);
    else
        for (int r = row; r < topRow_; ++r)
            y -= RowHeight(r);
    return y;
}

int FlexGrid::CellLeft() const {
    return colLeft(col_);
}
int FlexGrid::CellTop() const {
    return rowTop(row_);
}
int FlexGrid::CellWidth() const {
    return ColWidth(col_);
}
int FlexGrid::CellHeight() const {
    return RowHeight(row_);
}

void FlexGrid::AddItem(const std::string &item, int index) {
    // At most Cols() tab-separated fields are kept. For example, "a\tb" in 3 columns fills "a",
    // "b" and "".
    std::vector<std::string> row(static_cast<size_t>(Cols()));
    size_t c = 0, start = 0;
    while (c < row.size()) {
        size_t tab = item.find('\t', start);
        row[c++] = item.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    const bool hadScrolling = Rows() > fixedRows_;
    // An index outside 0 to Rows() appends the row.
    size_t at = (index < 0 || index > Rows()) ? cells_.size() : size_t(index);
    cells_.insert(cells_.begin() + long(at), std::move(row));
    heights_.insert(heights_.begin() + long(at), -1);
    if (!hadScrolling && row_ < fixedRows_) row_ = fixedRows_;
    keepCurrentInside();
    changed();
}

void FlexGrid::RemoveItem(int index) {
    // Fixed rows cannot be removed. The current row keeps its number and is clamped if it now lies
    // past the end.
    if (index < fixedRows_ || index >= Rows()) return;
    cells_.erase(cells_.begin() + index);
    heights_.erase(heights_.begin() + index);
    keepCurrentInside();
    changed();
}

void FlexGrid::Clear() {
    for (auto &r : cells_)
        for (auto &t : r)
            t.clear();
    changed();
}

bool FlexGrid::HitTest(float x, float y, int &row, int &col) const {
    // Both results are -1 until hit. A point on a row but beside every column still returns that
    // row, along with false.
    row = col = -1;
    for (int r = 0; r < Rows(); ++r) {
        if (r >= fixedRows_ && r < topRow_) continue;
        const int top = rowTop(r);
        if (y >= top && y < top + RowHeight(r)) {
            row = r;
            break;
        }
    }
    for (int c = 0; c < Cols(); ++c) {
        if (c >= fixedCols_ && c < leftCol_) continue;
        const int left = colLeft(c);
        // A column of width 0 never matches, since the range is empty.
        if (x >= left && x < left + ColWidth(c)) {
            col = c;
            break;
        }
    }
    return row >= 0 && col >= 0;
}

bool FlexGrid::DeliverKeyDown(int &keyCode, int shift) {
    // When the base returns false, the key goes no further. Navigation keys move the cell here and
    // also return false; any other key returns true.
    if (!Control::DeliverKeyDown(keyCode, shift)) return false;
    switch (keyCode) {
    case vbKeyUp:
    case vbKeyDown:
    case vbKeyLeft:
    case vbKeyRight:
    case vbKeyHome:
    case vbKeyEnd:
    case vbKeyPageUp:
    case vbKeyPageDown:
        ApplyKey(keyCode, shift);
        return false;
    default:
        return true;
    }
}

bool FlexGrid::DeliverKeyPress(int &keyAscii) {
    // Delete is a key, not a character.
    if (keyAscii == 127) return false;
    Control::DeliverKeyPress(keyAscii);
    return false;
}

void FlexGrid::ApplyKey(int keyCode, int shift) {
    // Nothing moves when there is no scrolling row or column.
    if (Rows() <= fixedRows_ || Cols() <= fixedCols_) return;
    int row = row_, col = col_;
    auto step = [&](int from, int dir) {
        // Finds the nearest usable column past `from` in the direction `dir`: not fixed and not of
        // width 0. It returns -1 when there is none, so the column stays as it was.
        for (int c = from + dir; c >= 0 && c < Cols(); c += dir)
            if (usableCol(c)) return c;
        return -1;
    };
    switch (keyCode) {
    case vbKeyUp:
        if (row - 1 >= fixedRows_) --row;
        break;
    case vbKeyDown:
        if (row + 1 < Rows()) ++row;
        break;
    case vbKeyLeft:
        if (int c = step(col, -1); c >= 0) col = c;
        break;
    case vbKeyRight:
        if (int c = step(col, 1); c >= 0) col = c;
        break;
    case vbKeyHome:
        // Starting just before the first scrolling column finds the first usable one; End starts
        // past the last column and searches backwards.
        if (int c = step(fixedCols_ - 1, 1); c >= 0) col = c;
        if (shift & vbCtrlMask) row = fixedRows_;
        break;
    case vbKeyEnd:
        if (int c = step(Cols(), -1); c >= 0) col = c;
        if (shift & vbCtrlMask) row = Rows() - 1;
        break;
    case vbKeyPageUp:
        // Paging moves by the rows in view and stops at the first scrolling row or the last row.
        // For example, with 4 in view, going up from row 2 goes to row 1.
        row = std::max(fixedRows_, row - visibleRowsBelowFixed());
        break;
    case vbKeyPageDown:
        row = std::min(Rows() - 1, row + visibleRowsBelowFixed());
        break;
    default:
        return;
    }
    moveTo(row, col);
}

void FlexGrid::DeliverMouseDown(int button, int shift, float x, float y) {
    int row = -1, col = -1;
    // Fixed cells are never made current by a press.
    if (HitTest(x, y, row, col) && row >= fixedRows_ && col >= fixedCols_) moveTo(row, col);
    Control::DeliverMouseDown(button, shift, x, y);
}

} // namespace zor
