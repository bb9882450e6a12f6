// Sorting list views by a clicked column (dates, numbers or text, keeping
// continuation rows with their parent row) and copying headers and rows.
//
// A continuation row is a row whose first column is a single blank; it
// carries a further line of the row above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zor {
class ListView;
class ColumnHeader;
} // namespace zor

namespace zorvane {

// Sorts by the column: ascending, or descending when the rows already
// stand in ascending order (so a second click reverses them).
void SortListView(zor::ListView &list, const zor::ColumnHeader &header);
void SortListView(zor::ListView &list, int column);
// One sort entry per row ("KEY" RS shown text RS row number), sorted
// ascending by key; `continuation` becomes true when column 1 holds
// continuation rows.
void BuildSortKeys(zor::ListView &list, std::vector<std::string> &entries, int column, bool &continuation);
void CopyColumnHeaders(zor::ListView &source, zor::ListView &target);
void CopyListItems(zor::ListView &source, zor::ListView &target);
// Orders the date texts (a text that is not a date counts as the zero of
// the date scale) and moves the companion numbers with them.
void SortArrayByDate(std::vector<std::string> &dates, std::vector<int32_t> &positions, bool descending);
// Whole-row selection for the list view with that handle (or the list itself).
void SetFullRowSelect(long hWnd);
void SetFullRowSelect(zor::ListView &list);

} // namespace zorvane
