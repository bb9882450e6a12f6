/*
 * Sorts a list view in place by one column. The rows go to the scratch list of the shared empty
 * window, and BuildSortKeys makes one entry per row (key, shown text and original row number,
 * joined by character 30) and bubble-sorts them. The list is then refilled from the copy in that
 * order. Keys are dates with the full year first, numbers while every tested cell passes the
 * numeric test, or else upper-cased text.
 */
#include "zorvane/common/listsort.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/frmEmpty.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"

#include <algorithm>

namespace zorvane {

namespace {

// Split finds the fields by this character, so keys and shown texts must not contain it.
const char kRS = '\x1e';

struct SortEntry {
    std::string key;   // upper-cased
    std::string shown; // the column's text
    int row = 0;       // 1-based row before the sort
};

// Column 1 (or below) is the item's own text; column n is sub-item n-1.
std::string CellText(zor::ListItem &item, int column) {
    return column <= 1 ? item.Text() : item.SubItem(column - 1);
}

std::string Joined(const SortEntry &e) { return e.key + kRS + e.shown + kRS + std::to_string(e.row); }

SortEntry Split(const std::string &s) {
    SortEntry e;
    size_t a = s.find(kRS);
    size_t b = s.find(kRS, a + 1);
    e.key = s.substr(0, a);
    e.shown = s.substr(a + 1, b - a - 1);
    e.row = std::atoi(s.c_str() + b + 1);
    return e;
}

// A date key: the full year, the separator, month and day as written, and
// the time after "@". Nothing when the year piece is no usable number.
bool DateKey(const std::string &text, std::string &key) {
    // Example: "3/15/24@1400" splits at "/" into the year piece "24@1400", read as 24. When the
    // current year ends in 25, 24 is not above 25, so it stays in this century, and the key is
    // that full year, "/", "3/15" and "1400". A two-digit year above the current year's last two
    // digits goes back a century.
    std::string sep;
    if (GetNumOfPieces(text, "/") == 3) sep = "/";
    else if (GetNumOfPieces(text, "-") == 3) sep = "-";
    else return false;
    std::string yearText = GetPiece(text, sep, 3);
    yearText = yearText.substr(0, yearText.find('@'));
    if (!rt::IsNumeric(yearText)) return false;
    auto year16 = rt::CInt(rt::ToNumber(yearText).value_or(0));
    if (!year16) return false; // out of range: sorted as text
    int year = *year16;
    if (year < 100) {
        const int now4 = rt::Year(rt::Now());
        const int now2 = now4 % 100;
        const int two = year;
        year = now4 - now2 + two;
        if (two > now2) year -= 100;
    }
    key = std::to_string(year) + sep + GetPiece(text, sep, 1, 2) + GetPiece(text, "@", 2);
    return true;
}

} // namespace

void BuildSortKeys(zor::ListView &list, std::vector<std::string> &entries, int column, bool &continuation) {
    // Stays true only while no cell yields a date key and each tested cell is numeric or has a
    // positive Val; once a cell fails, the whole column compares as text.
    bool numeric = true;
    const int rows = list.ListItems().Count();
    std::vector<SortEntry> e(rows);
    for (int r = 1; r <= rows; ++r) {
        const std::string text = CellText(list.ListItems()(r), column);
        std::string key = text, shown = text;
        std::string dateKey;
        // A text with three "/" or "-" pieces that gives no date key keeps its own text as key and
        // skips the numeric test.
        const bool hasSeparator = GetNumOfPieces(text, "/") == 3 || GetNumOfPieces(text, "-") == 3;
        if (hasSeparator) {
            if (DateKey(text, dateKey)) {
                key = dateKey;
                numeric = false;
            }
        } else if (numeric && !text.empty() && text != " ") {
            if (!rt::IsNumeric(text) && !(rt::Val(text) > 0)) numeric = false;
        }
        // A continuation row copies the previous row's key and shown text (nothing for row 1), so
        // it ties with its parent. Equal keys are never exchanged below, so it stays right after
        // the parent.
        if (column == 1 && key == " ") {
            if (r > 1) {
                key = e[r - 2].key;
                shown = e[r - 2].shown;
            } else {
                key.clear();
                shown.clear();
            }
            continuation = true;
        }
        e[r - 1] = SortEntry{rt::UCase(key), shown, r};
    }

    auto outOfOrder = [&](const SortEntry &before, const SortEntry &after) {
        if (numeric) return rt::Val(after.key) < rt::Val(before.key);
        return before.key > after.key; // byte by byte
    };
    // Bubble sort from the bottom up: stable, and each pass stops where the
    // previous one made its last exchange.
    int bound = 0;
    for (bool swapped = true; swapped;) {
        swapped = false;
        int lastSwap = bound;
        for (int i = rows - 1; i > bound; --i) {
            if (outOfOrder(e[i - 1], e[i])) {
                std::swap(e[i - 1], e[i]);
                swapped = true;
                lastSwap = i - 1;
            }
        }
        bound = lastSwap;
    }
    entries.clear();
    for (const SortEntry &x : e) entries.push_back(Joined(x));
}

void SortListView(zor::ListView &list, const zor::ColumnHeader &header) { SortListView(list, header.Index()); }

void SortListView(zor::ListView &list, int column) {
    if (list.ListItems().Count() < 2) return;
    bool continuation = false;
    // A positive number in the first header's Tag marks the list as one with continuation rows,
    // even before a blank first cell is seen.
    if (column == 1 && list.ColumnHeaders().Count() >= 1) {
        const std::string tag = list.ColumnHeaders()(1).Tag();
        continuation = rt::IsNumeric(tag) && rt::Val(tag) > 0;
    }
    zor::ListView &scratch = EmptyForm().ListView;
    CopyColumnHeaders(list, scratch);
    CopyListItems(list, scratch);
    list.ListItems().Clear();

    std::vector<std::string> firstColumn;
    std::vector<int> positionOfRow;
    // Sorting by another column still keys column 1, so that each row's first-column text (its
    // parent's, for a continuation row) can be found again; positionOfRow maps an original row
    // number to its index in firstColumn.
    if (column != 1) {
        BuildSortKeys(scratch, firstColumn, 1, continuation);
        positionOfRow.assign(firstColumn.size() + 1, 0);
        for (size_t i = 0; i < firstColumn.size(); ++i) positionOfRow[Split(firstColumn[i]).row] = int(i);
    }
    std::vector<std::string> entries;
    BuildSortKeys(scratch, entries, column, continuation);

    // Every row back at its own place means the column was already ascending, so this click
    // reverses instead.
    bool changed = false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (Split(entries[i]).row != int(i) + 1) changed = true;
    if (!changed) {
        if (column == 1 && continuation) {
            // Descending by the first column: whole rows with their
            // continuation rows change places, each continuation row
            // staying right after its parent.
            std::vector<std::vector<std::string>> groups;
            // A group opens at each row whose first column is not a single blank; for rows A,
            // blank, B the groups are [A, blank] and [B], giving B, A, blank.
            for (const std::string &joined : entries) {
                const bool follows = scratch.ListItems()(Split(joined).row).Text() == " ";
                if (groups.empty() || !follows) groups.emplace_back();
                groups.back().push_back(joined);
            }
            entries.clear();
            for (auto g = groups.rbegin(); g != groups.rend(); ++g)
                entries.insert(entries.end(), g->begin(), g->end());
        } else {
            std::reverse(entries.begin(), entries.end());
        }
    }

    const int columns = scratch.ColumnHeaders().Count();
    // With continuation on, a first-column text equal to the row above shows as a single blank. A
    // continuation row carries its parent's text, so it turns blank again, and so does any row
    // repeating its neighbour's text.
    std::string previous = " ";
    for (const std::string &joined : entries) {
        const SortEntry entry = Split(joined);
        zor::ListItem &source = scratch.ListItems()(entry.row);
        std::string text = column == 1 ? entry.shown : Split(firstColumn[positionOfRow[entry.row]]).shown;
        std::string shown = text;
        if (continuation && text == previous) shown = " ";
        previous = text;
        zor::ListItem &added = list.ListItems().Add(-1, "", shown);
        for (int c = 1; c < columns; ++c) added.SetSubItem(c, source.SubItem(c));
        added.SetTag(source.Tag());
    }
}

void CopyColumnHeaders(zor::ListView &source, zor::ListView &target) {
    target.ColumnHeaders().Clear();
    for (int i = 1; i <= source.ColumnHeaders().Count(); ++i) {
        zor::ColumnHeader &h = source.ColumnHeaders()(i);
        target.ColumnHeaders().Add(-1, "", h.Text(), h.Width(), h.Alignment());
    }
}

void CopyListItems(zor::ListView &source, zor::ListView &target) {
    target.ListItems().Clear();
    const int columns = source.ColumnHeaders().Count();
    for (int i = 1; i <= source.ListItems().Count(); ++i) {
        zor::ListItem &from = source.ListItems()(i);
        zor::ListItem &to = target.ListItems().Add(-1, "", from.Text());
        for (int c = 1; c < columns; ++c) to.SetSubItem(c, from.SubItem(c));
        to.SetTag(from.Tag());
    }
}

// Each pass stops at its first exchange and restarts from the top, processing pending window
// events every pass. A companion number moves only when both of its indexes exist in positions.
void SortArrayByDate(std::vector<std::string> &dates, std::vector<int32_t> &positions, bool descending) {
    if (dates.size() < 2) return;
    auto value = [](const std::string &text) {
        auto d = rt::CDate(text);
        return d ? d->Serial() : 0.0;
    };
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        zor::DoEvents();
        for (size_t i = 1; i < dates.size(); ++i) {
            const double a = value(dates[i - 1]), b = value(dates[i]);
            if (descending ? b > a : b < a) {
                std::swap(dates[i], dates[i - 1]);
                if (i < positions.size()) std::swap(positions[i], positions[i - 1]);
                exchanged = true;
                break;
            }
        }
    }
}

// Nothing happens when the handle is not that of a list view.
void SetFullRowSelect(long hWnd) {
    if (auto *list = dynamic_cast<zor::ListView *>(zor::ControlFromHandle(hWnd))) list->SetFullRowSelect(true);
}

void SetFullRowSelect(zor::ListView &list) { list.SetFullRowSelect(true); }

} // namespace zorvane
