/*
 * Moves the values of a window's field list between a record set, two parallel arrays that count
 * from 1, and the rows of a list. SplitFieldSpec turns the "\"-separated text into entries,
 * DefineSpecFields names them in the record set before it is opened, and ClearSpecValues with an
 * empty index list sizes the arrays. The Read, Write and list calls then work on the entries that
 * an index list names. Each of them checks the index list, the column list, the row and the array
 * sizes before the first change, so a bad call returns having touched nothing. ListViewRows lets a
 * list view serve as the SpecRows that the list moves go through.
 */
#include "zorvane/common/fieldspec.h"

#include "platform/controls/listview.h"
#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"

#include <optional>

namespace zorvane {

namespace {

struct Entry {
    std::string label, path, flag;
};

// Reads element k as "label,field path,flag"; every caller passes only a k already known to lie
// within 1..n.
Entry EntryOf(const SpecArray &entries, int k) {
    const std::string &e = entries[size_t(k)];
    return {GetPiece(e, ",", 1), GetPiece(e, ",", 2), GetPiece(e, ",", 3)};
}

// Entries that are neither plain, pointer nor text are left alone one by one.
bool Moves(const std::string &flag) {
    return flag.empty() || flag == "P" || flag == "W";
}

// Element 0 is unused, so a vector of size n+1 holds n entries; an unsized (empty) vector and a
// vector of size 1 both hold none.
int EntryCount(const SpecArray &entries) {
    return entries.empty() ? 0 : int(entries.size()) - 1;
}

// A whole number with blanks around it; nothing for anything else.
std::optional<int> WholeNumber(const std::string &text) {
    // Only spaces are trimmed: "007" gives 7 and "0" gives 0, which callers reject by range, while
    // "1 2", "+3" and an all-blank text give nothing.
    size_t a = text.find_first_not_of(' ');
    size_t b = text.find_last_not_of(' ');
    if (a == std::string::npos) return std::nullopt;
    const std::string digits = text.substr(a, b - a + 1);
    // At most nine digits are taken, so the sum stays within int: 999999999 fits, and a tenth
    // digit is refused.
    if (digits.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The numbers of a ","-list, each within 1..max; nothing when one is not.
std::optional<std::vector<int>> Numbers(const std::string &list, int max) {
    std::vector<int> out;
    const int n = GetNumOfPieces(list, ",");
    for (int i = 1; i <= n; ++i) {
        auto k = WholeNumber(GetPiece(list, ",", i));
        // Every piece must pass, so "1,3" with max 5 gives {1,3} but "1,6" gives nothing at all; a
        // repeated number is kept twice.
        if (!k || *k < 1 || *k > max) return std::nullopt;
        out.push_back(*k);
    }
    return out;
}

// The listed entries (all of them for an empty list).
std::optional<std::vector<int>> Listed(const std::string &indexList, const SpecArray &entries) {
    const int n = EntryCount(entries);
    // Without entries no list can name anything, so even an empty index list fails here.
    if (n == 0) return std::nullopt;
    if (!indexList.empty()) return Numbers(indexList, n);
    std::vector<int> all;
    for (int k = 1; k <= n; ++k)
        all.push_back(k);
    return all;
}

bool Has(const SpecArray &array, int k) {
    // Element k exists and is not the unused element 0.
    return k >= 1 && size_t(k) < array.size();
}

// Whether every listed entry that moves has the elements it needs.
bool Sized(const std::vector<int> &listed, const SpecArray &entries, const SpecArray &values,
           const SpecArray *externals) {
    for (int k : listed) {
        const Entry e = EntryOf(entries, k);
        // Entries that do not move need no element, so a list naming them passes even when the
        // arrays are short. Externals are checked only when the caller passes them (reads and
        // clears, not writes), and only for pointers.
        if (!Moves(e.flag)) continue;
        if (!Has(values, k)) return false;
        if (externals && e.flag == "P" && !Has(*externals, k)) return false;
    }
    return true;
}

struct Column {
    int entry;
    bool external;
};

// The columns of a column list over an entry list, checked against the arrays.
std::optional<std::vector<Column>> Columns(const std::string &entryList,
                                           const std::string &columnList, const SpecArray &values,
                                           const SpecArray &externals) {
    // Entry numbers are bounded by the values array, not by the entry list, so values must reach
    // the largest listed entry.
    if (entryList.empty() || values.size() < 2) return std::nullopt;
    auto numbers = Numbers(entryList, int(values.size()) - 1);
    if (!numbers) return std::nullopt;
    std::vector<Column> out;
    const int c = GetNumOfPieces(columnList, ",");
    for (int j = 1; j <= c; ++j) {
        const std::string item = GetPiece(columnList, ",", j);
        auto k = WholeNumber(GetPiece(item, "-", 1));
        // The number picks a position in the entry list: with entry list "19,20,21" and column
        // list "1,3-E", the columns are entry 19's value and entry 21's external text. A position
        // of 4 or 0 fails the whole list.
        if (!k || *k < 1 || *k > int(numbers->size())) return std::nullopt;
        const std::size_t dash = item.find('-');
        // Only a text after the first "-" that is exactly "E" marks an external column; any other
        // suffix shows the value.
        const bool external = dash != std::string::npos && item.substr(dash + 1) == "E";
        const int e = (*numbers)[size_t(*k - 1)];
        // A value column needs no check, because the bound above already keeps its entry within
        // the values array; an external column must also fit the externals array.
        if (external && !Has(externals, e)) return std::nullopt;
        out.push_back({e, external});
    }
    return out;
}

} // namespace

std::string TextAt(vantor::IMFile &file, const std::string &label, const std::string &iens) {
    std::string text = GetMultipleValues(file, label, iens);
    // A found multiple, or no IENS to look for, ends the search; only an empty result with an IENS
    // goes on to the record set's list of IENS.
    if (!text.empty() || iens.empty()) return text;
    std::string list;
    file.get_IENS(label, list);
    const int n = GetNumOfPieces(list, "^");
    for (int i = 1; i <= n; ++i)
        if (GetPiece(list, "^", i) == iens) return FieldValue(file, label, iens);
    return text;
}

namespace {

void Write(vantor::IMFile &file, const SpecArray &values, const SpecArray &entries,
           const std::string &indexList, const std::string &iens, bool atEntry) {
    auto listed = Listed(indexList, entries);
    // Sizes are checked for every listed entry before the first put, so a bad list or a short
    // array writes nothing. Externals are not needed, because a pointer is written from values,
    // which holds its entry number.
    if (!listed || !Sized(*listed, entries, values, nullptr)) return;
    for (int k : *listed) {
        const Entry e = EntryOf(entries, k);
        // A text is stored at `iens` in both forms. Plain fields and pointers go either to the
        // current record ("0"), with empty values passed through NullToAt, or, at an entry, to
        // `iens` as they stand. All other flags are skipped.
        if (e.flag == "W")
            SetWordProcessingField(file, e.label, iens, values[size_t(k)]);
        else if (Moves(e.flag))
            file.put_Value(e.label, atEntry ? iens : "0",
                           atEntry ? values[size_t(k)] : NullToAt(values[size_t(k)]));
    }
}

void Read(vantor::IMFile &file, SpecArray &values, SpecArray &externals, const SpecArray &entries,
          const std::string &indexList, const std::string *iens) {
    auto listed = Listed(indexList, entries);
    if (!listed || !Sized(*listed, entries, values, &externals)) return;
    // "0" addresses the current record, as in Write.
    const std::string at = iens ? *iens : "0";
    for (int k : *listed) {
        const Entry e = EntryOf(entries, k);
        if (e.flag.empty()) {
            values[size_t(k)] = FieldValue(file, e.label, at);
        } else if (e.flag == "P") {
            // A pointer fills two arrays: the label's value goes to externals and its "-P" value
            // to values, which is the element Write puts back.
            externals[size_t(k)] = FieldValue(file, e.label, at);
            values[size_t(k)] = FieldValue(file, e.label + "-P", at);
        } else if (e.flag == "W") {
            // The current record's own entry number; the IEN setting is
            // empty when the record set walked a cross-reference.
            std::string record = iens ? *iens : FieldValue(file, "IEN", "0");
            if (record.empty()) file.get_IEN(record);
            values[size_t(k)] = TextAt(file, e.label, record);
        }
    }
}

} // namespace

// Row and sub-item numbers are passed to the list view's items unchanged.
int ListViewRows::Count() const {
    return list_.ListItems().Count();
}

int ListViewRows::Add(const std::string &text) {
    // The new item's own Index is answered, and SpecValuesToList stores it back into the caller's
    // row.
    return list_.ListItems().Add(-1, "", text).Index();
}

std::string ListViewRows::Text(int row) const {
    return list_.ListItems()(row).Text();
}

void ListViewRows::SetText(int row, const std::string &text) {
    list_.ListItems()(row).SetText(text);
}

std::string ListViewRows::SubItem(int row, int index) const {
    return list_.ListItems()(row).SubItem(index);
}

void ListViewRows::SetSubItem(int row, int index, const std::string &text) {
    list_.ListItems()(row).SetSubItem(index, text);
}

// The n pieces fill elements 1..n and element 0 stays empty: "a,1,\b,2,W" gives entries[1] "a,1,"
// and entries[2] "b,2,W".
void SplitFieldSpec(const std::string &spec, SpecArray &entries) {
    const int n = GetNumOfPieces(spec, "\\");
    entries.assign(size_t(n) + 1, std::string());
    for (int i = 1; i <= n; ++i)
        entries[size_t(i)] = GetPiece(spec, "\\", i);
}

// Every entry is defined whatever its flag, so entries that never move still have their label in
// the record set.
void DefineSpecFields(vantor::IMFile &file, const SpecArray &entries) {
    for (int i = 1; i <= EntryCount(entries); ++i) {
        const Entry e = EntryOf(entries, i);
        file.put_Field(e.label, e.path);
    }
}

void ClearSpecValues(SpecArray &values, SpecArray &externals, const SpecArray &entries,
                     const std::string &indexList) {
    const int n = EntryCount(entries);
    if (n == 0) return;
    // An empty list resizes instead of clearing. Values always become n+1 empty elements, and
    // externals do so only when some entry is a pointer; otherwise externals is left as it was.
    if (indexList.empty()) {
        values.assign(size_t(n) + 1, std::string());
        for (int k = 1; k <= n; ++k)
            if (EntryOf(entries, k).flag == "P") {
                externals.assign(size_t(n) + 1, std::string());
                break;
            }
        return;
    }
    auto listed = Listed(indexList, entries);
    // A named list empties only the moving entries, after checking them all as Read does.
    if (!listed || !Sized(*listed, entries, values, &externals)) return;
    for (int k : *listed) {
        const Entry e = EntryOf(entries, k);
        if (!Moves(e.flag)) continue;
        values[size_t(k)].clear();
        if (e.flag == "P") externals[size_t(k)].clear();
    }
}

void WriteSpecValues(vantor::IMFile &file, const SpecArray &values, const SpecArray &entries,
                     const std::string &indexList, const std::string &iens) {
    Write(file, values, entries, indexList, iens, false);
}

void ReadSpecValues(vantor::IMFile &file, SpecArray &values, SpecArray &externals,
                    const SpecArray &entries, const std::string &indexList) {
    Read(file, values, externals, entries, indexList, nullptr);
}

void WriteSpecValuesAt(vantor::IMFile &file, const SpecArray &values, const SpecArray &entries,
                       const std::string &indexList, const std::string &iens) {
    Write(file, values, entries, indexList, iens, true);
}

void ReadSpecValuesAt(vantor::IMFile &file, SpecArray &values, SpecArray &externals,
                      const SpecArray &entries, const std::string &indexList,
                      const std::string &iens) {
    Read(file, values, externals, entries, indexList, &iens);
}

void SpecValuesToList(SpecRows &rows, const SpecArray &values, const SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      const std::string &rowTag, int32_t &row, const std::string &rowMark) {
    auto columns = Columns(entryList, columnList, values, externals);
    // A row past the end fails before anything is written; a row below 1 is not checked, because
    // it adds a row.
    if (!columns || (row >= 1 && row > rows.Count())) return;
    auto text = [&](const Column &c) {
        return c.external ? externals[size_t(c.entry)] : values[size_t(c.entry)];
    };
    const int c = int(columns->size());
    int at = row;
    // Column 1 is the row's own text, so an add places it at once and the remaining columns go to
    // sub-items.
    if (row < 1)
        at = rows.Add(text((*columns)[0]));
    else
        rows.SetText(at, text((*columns)[0]));
    for (int j = 2; j <= c; ++j)
        rows.SetSubItem(at, j - 1, text((*columns)[size_t(j - 1)]));
    // With three columns, columns 2 and 3 go to sub-items 1 and 2, the tag to sub-item 3 and the
    // mark to sub-item 4.
    if (rowTag == " ")
        rows.SetSubItem(at, c, "");
    else if (!rowTag.empty())
        rows.SetSubItem(at, c, rowTag);
    rows.SetSubItem(at, c + 1, rowMark);
    // The row number is handed back, so a call that added a row leaves the caller holding its
    // position for later rewrites and reads.
    row = at;
}

void SpecValuesToList(zor::ListView &list, const SpecArray &values, const SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      const std::string &rowTag, int32_t &row, const std::string &rowMark) {
    ListViewRows rows(list);
    SpecValuesToList(rows, values, externals, entryList, columnList, rowTag, row, rowMark);
}

void ListToSpecValues(const SpecRows &rows, SpecArray &values, SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      std::string &rowTag, int32_t row, std::string &rowMark) {
    auto columns = Columns(entryList, columnList, values, externals);
    // Here the row must already exist, within 1..Count.
    if (!columns || row < 1 || row > rows.Count()) return;
    const int c = int(columns->size());
    for (int j = 1; j <= c; ++j) {
        const Column &col = (*columns)[size_t(j - 1)];
        // Each column's text goes back to the array it was shown from, so only the listed entries
        // of values and externals are written.
        const std::string text = j == 1 ? rows.Text(row) : rows.SubItem(row, j - 1);
        (col.external ? externals : values)[size_t(col.entry)] = text;
    }
    // The tag comes back as the list holds it: a row written with tag " " returns "", and one
    // written with "" returns whatever that sub-item held before.
    rowTag = rows.SubItem(row, c);
    rowMark = rows.SubItem(row, c + 1);
}

void ListToSpecValues(zor::ListView &list, SpecArray &values, SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      std::string &rowTag, int32_t row, std::string &rowMark) {
    ListViewRows rows(list);
    ListToSpecValues(rows, values, externals, entryList, columnList, rowTag, row, rowMark);
}

} // namespace zorvane
