// The field-spec engine: a window lists the fields it edits once, as one
// text of entries "label,field path,flag" separated by "\", and moves their
// values between a record set, two parallel arrays (the values, and the
// external texts of pointers) and the rows of a list, naming the fields by
// index lists of entry numbers ("1,2,5"; empty for all).
//
// Flags: "" a plain field, "P" a pointer (values hold its entry number,
// externals its text), "W" a word-processing text (lines joined by CR LF);
// an entry with any other flag is defined in the record set but never read,
// written or cleared one by one.
//
// Arrays count from 1 like the entry numbers: element 0 is unused, and an
// empty vector is an array that was never sized. ClearSpecValues with an
// empty index list sizes them. A call that names an entry, column or row
// that is not there, or needs an array that was not sized, changes nothing
// at all: not the arrays, not the list and not the record set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}
namespace zor {
class ListView;
}

namespace zorvane {

using SpecArray = std::vector<std::string>;

// The rows of a list as the engine uses them: rows and sub-items count from 1.
class SpecRows {
public:
    virtual ~SpecRows() = default;
    virtual int Count() const = 0;
    // Adds a row with this text; answers its position.
    virtual int Add(const std::string &text) = 0;
    virtual std::string Text(int row) const = 0;
    virtual void SetText(int row, const std::string &text) = 0;
    virtual std::string SubItem(int row, int index) const = 0;
    virtual void SetSubItem(int row, int index, const std::string &text) = 0;
};

// The rows of a list view.
class ListViewRows : public SpecRows {
public:
    explicit ListViewRows(zor::ListView &list) : list_(list) {}
    int Count() const override;
    int Add(const std::string &text) override;
    std::string Text(int row) const override;
    void SetText(int row, const std::string &text) override;
    std::string SubItem(int row, int index) const override;
    void SetSubItem(int row, int index, const std::string &text) override;

private:
    zor::ListView &list_;
};

// The word-processing text of the record or entry at `iens`: its lines
// below that IENS, or the one value kept under exactly that IENS, which is
// how the record set hands a record's own text; lines joined by CR LF.
std::string TextAt(vantor::IMFile &file, const std::string &label, const std::string &iens);
// The entries of the field-list text, 1..n ("a\b\" has three, the last empty).
void SplitFieldSpec(const std::string &spec, SpecArray &entries);
// Defines every entry's label with its field path (before OpenFile).
void DefineSpecFields(vantor::IMFile &file, const SpecArray &entries);
// An index list empties those values (and a pointer's external text); an
// empty list sizes the values array, and the externals array when the list
// has a pointer, to 1..n with every element empty.
void ClearSpecValues(SpecArray &values, SpecArray &externals, const SpecArray &entries,
                     const std::string &indexList);
// Into the current record (after AddNew or Edit): an empty value is written
// as "@", which deletes it; `iens` places word-processing texts only.
void WriteSpecValues(vantor::IMFile &file, const SpecArray &values, const SpecArray &entries,
                     const std::string &indexList, const std::string &iens);
// From the current record.
void ReadSpecValues(vantor::IMFile &file, SpecArray &values, SpecArray &externals,
                    const SpecArray &entries, const std::string &indexList);
// At an entry of a multiple: values are written as they stand, empty ones
// empty.
void WriteSpecValuesAt(vantor::IMFile &file, const SpecArray &values, const SpecArray &entries,
                       const std::string &indexList, const std::string &iens);
void ReadSpecValuesAt(vantor::IMFile &file, SpecArray &values, SpecArray &externals,
                      const SpecArray &entries, const std::string &indexList,
                      const std::string &iens);

// A row of the list from the arrays. The column list has an item per column
// ("1,3-E"): the number is a position in the entry list ("19,20,21"), and
// "-E" shows that entry's external text instead of its value. Column 1 is
// the row's text, columns 2..c its sub-items 1..c-1; sub-item c takes the
// row tag (unchanged when the tag is "", emptied when it is " ") and
// sub-item c+1 always the row mark. A row number below 1 adds a row and
// receives its position; 1 or more rewrites that row.
void SpecValuesToList(SpecRows &rows, const SpecArray &values, const SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      const std::string &rowTag, int32_t &row, const std::string &rowMark);
void SpecValuesToList(zor::ListView &list, const SpecArray &values, const SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      const std::string &rowTag, int32_t &row, const std::string &rowMark);
// The row back into the arrays, with its tag and mark.
void ListToSpecValues(const SpecRows &rows, SpecArray &values, SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      std::string &rowTag, int32_t row, std::string &rowMark);
void ListToSpecValues(zor::ListView &list, SpecArray &values, SpecArray &externals,
                      const std::string &entryList, const std::string &columnList,
                      std::string &rowTag, int32_t row, std::string &rowMark);

} // namespace zorvane
