// Flex grid: a table of text cells with fixed (header) rows and columns that
// stay in view, a current cell moved by the arrow keys and the mouse, column
// widths and row heights in twips (a width of 0 hides the column), and the
// geometry of the current cell for placing an editor over it.
//
// Rows and columns count from 0 and include the fixed ones. Changing the
// current cell, by code or by the user, raises LeaveCell while the old cell
// is still current, then EnterCell and RowColChange. The grid keeps no
// editor of its own: windows edit cells through KeyPress.
#pragma once

#include "platform/forms/control.h"

#include <string>
#include <vector>

namespace zor {

class FlexGridView;

class FlexGrid : public Control {
public:
    FlexGrid(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::FlexGrid; }

    // Sizes, fixed rows and columns included. Cells added keep their texts;
    // rows and columns taken away lose theirs.
    int Rows() const { return int(cells_.size()); }
    void SetRows(int n);
    int Cols() const { return int(widths_.size()); }
    void SetCols(int n);
    // Fixed rows and columns stay in view and cannot be chosen by the user.
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);

    // Cell texts; a cell outside the grid reads "" and is never written.
    std::string TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const std::string &text);
    // The current cell's text.
    std::string Text() const { return TextMatrix(row_, col_); }
    void SetText(const std::string &text) { SetTextMatrix(row_, col_, text); }

    // The current cell. Setting it raises LeaveCell, EnterCell and
    // RowColChange when it changes; a row or column outside the grid is
    // refused.
    int Row() const { return row_; }
    void SetRow(int row);
    int Col() const { return col_; }
    void SetCol(int col);
    // The first scrolling row in view.
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);

    // Width of a column and height of a row in twips; -1 restores the default.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);

    // The current cell's place in twips, relative to the grid's outer edge.
    // A column of width 0 has a width of 0 at the place where it lies.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // Adds a row with the cells of `item` separated by tabs, before row
    // `index` (at the end for -1).
    void AddItem(const std::string &item, int index = -1);
    // Removes a row that is not fixed.
    void RemoveItem(int index);
    // Empties every cell; sizes stay.
    void Clear();

    // The cell at a point (twips, relative to the grid); false when none.
    bool HitTest(float x, float y, int &row, int &col) const;

    Event<> LeaveCell;
    Event<> EnterCell;
    Event<> RowColChange;

protected:
    void ApplyGeometry() override;
    void ApplyLook() override;
    // Arrow keys, Home, End, PageUp and PageDown move the current cell over
    // the scrolling cells (columns of width 0 are stepped over); the window's
    // KeyDown sees the key first and may swallow it.
    bool DeliverKeyDown(int &keyCode, int shift) override;
    // Typed characters go to the window's KeyPress only.
    bool DeliverKeyPress(int &keyAscii) override;
    // A press on a cell makes it current before MouseDown is raised.
    void DeliverMouseDown(int button, int shift, float x, float y) override;
    void ApplyKey(int keyCode, int shift) override;
    // A click on the grid is the grid's (its widget has no click of its own).
    bool ClickOnRelease() const override { return true; }

private:
    friend class FlexGridView;
    void moveTo(int row, int col);
    void keepCurrentInside();
    void ensureVisible();
    void changed();
    int frameTwips() const;
    int colLeft(int col) const;
    int rowTop(int row) const;
    int visibleRowsBelowFixed() const;
    bool usableCol(int col) const {
        return col >= fixedCols_ && col < Cols() && widths_[size_t(col)] != 0;
    }

    std::vector<std::vector<std::string>> cells_;
    std::vector<int> widths_;  // -1: the default width
    std::vector<int> heights_; // -1: the default height
    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1;
    int topRow_ = 1, leftCol_ = 1;
    FlexGridView *view_ = nullptr;
};

} // namespace zor
