#pragma once
// Reads back an .xlsx workbook for tests: the cells of its first sheet with
// their values (shared strings resolved), formulas and styles, the styles'
// bold font, horizontal alignment and number format, and the selection.
// Enough for the workbooks the program writes; not a general reader.

#include <map>
#include <string>
#include <vector>

namespace zor::testing {

struct XlsxCell {
    std::string value;    // shared string resolved, or the number as written
    std::string formula;  // without "="
    int style = 0;
};

// Cells of the first sheet by reference ("A1"), and the styles' facts.
struct Xlsx {
    std::map<std::string, XlsxCell> cells;
    std::vector<bool> boldByStyle;
    std::vector<std::string> alignByStyle;
    std::vector<std::string> numFmtByStyle;
    std::string selection;

    // The facts of a cell ("" and not bold for a cell the sheet lacks).
    std::string Value(const std::string &ref) const;
    bool Bold(const std::string &ref) const;
    std::string Alignment(const std::string &ref) const;
    std::string NumberFormat(const std::string &ref) const;
};

// Empty (no cells) when the file cannot be read.
Xlsx ReadXlsx(const std::string &path);

}  // namespace zor::testing
