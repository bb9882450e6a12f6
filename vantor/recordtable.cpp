/*
 * Keeps a record set's values in one flat vector, row after row with width_ cells each, beside a
 * map from field name to column. Every access uses index (row - 1) * width_ + column, so rows
 * count from 1 and columns from 0. Adding a column once rows exist rebuilds the vector so that
 * each row gains an empty cell at its end.
 */
#include "vantor/recordtable.h"

#include <algorithm>
#include <iterator>

namespace vantor {

int RecordTable::Column(std::string_view name) {
    if (auto it = columns_.find(name); it != columns_.end()) return it->second;
    const int column = static_cast<int>(width_);
    columns_.emplace(std::string(name), column);
    if (rows_ > 0) {
        // Rows made before the column widen by one cell each.
        std::vector<std::string, RoomAllocator<std::string>> wider;
        // Keeps the row room an earlier Reserve made: capacity 30 at width 3 is room for 10 rows,
        // so 40 cells are reserved at width 4.
        wider.reserve(std::max(cells_.capacity() / width_ * (width_ + 1),
                               static_cast<size_t>(rows_) * (width_ + 1)));
        for (auto row = cells_.begin(); row != cells_.end(); row += static_cast<long>(width_)) {
            std::move(row, row + static_cast<long>(width_), std::back_inserter(wider));
            wider.emplace_back();
        }
        cells_ = std::move(wider);
    }
    ++width_;
    return column;
}

int RecordTable::FindColumn(std::string_view name) const {
    auto it = columns_.find(name);
    return it == columns_.end() ? -1 : it->second;
}

void RecordTable::Reserve(int rows) {
    const size_t cells = static_cast<size_t>(std::max(rows, 0)) * width_;
    // A list read page by page keeps the doubling.
    if (cells > cells_.capacity()) cells_.reserve(std::max(cells, 2 * cells_.capacity()));
}

std::string &RecordTable::At(int row, int column) {
    if (row > rows_) {
        // At checks neither bound; Set passes only rows from 1 and only columns from Column.
        // Asking for row 3 at width 2 grows the vector to 6 cells.
        cells_.resize(static_cast<size_t>(row) * width_);
        rows_ = row;
    }
    return cells_[static_cast<size_t>(row - 1) * width_ + static_cast<size_t>(column)];
}

const std::string *RecordTable::Find(std::string_view name, int row) const {
    if (row < 1 || row > rows_) return nullptr;
    const int column = FindColumn(name);
    if (column < 0) return nullptr;
    return &cells_[static_cast<size_t>(row - 1) * width_ + static_cast<size_t>(column)];
}

void RecordTable::RemoveRow(int row) {
    if (row < 1 || row > rows_) return;
    const auto first = cells_.begin() + static_cast<long>(static_cast<size_t>(row - 1) * width_);
    cells_.erase(first, first + static_cast<long>(width_));
    --rows_;
}

void RecordTable::Clear() {
    // The names go too, so column numbers restart at 0.
    columns_.clear();
    width_ = 0;
    rows_ = 0;
    cells_.clear();
}

} // namespace vantor
