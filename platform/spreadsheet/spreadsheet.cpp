/*
 * Keeps a spreadsheet entirely in memory and writes it out through libxlsxwriter. An Application
 * owns its Workbooks, each Workbook owns its Worksheets, and each sheet holds its cells in a map
 * keyed by (row, column); a Range is only a rectangle that reads cells through Find and writes
 * them through At. SaveAs turns every sheet's map into one .xlsx file, and SetVisible saves each
 * workbook not yet shown into a private folder and opens it. Running() holds the one application
 * that GetObject and Create share, so GetObject returns nullptr until a Create has succeeded.
 */
#include "platform/spreadsheet/spreadsheet.h"

#include "platform/forms/environment.h"
#include "platform/forms/hooks.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <tuple>

namespace zor::spreadsheet {

namespace {

// The sheet limits of the .xlsx format: Cells clamps to them and ParseCell refuses anything beyond
// them.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

std::string Upper(std::string s) {
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Cell references and function names in capitals; quoted texts stay.
std::string UpperFormula(std::string s) {
    // Each double quote flips the state, so text inside quotes keeps its case: =if(a1="x",1)
    // becomes =IF(A1="x",1).
    bool quoted = false;
    for (char &c : s) {
        if (c == '"') quoted = !quoted;
        if (!quoted) c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string TrimBlanks(const std::string &s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    // find_last_not_of cannot return npos here, because a non-blank character was already found.
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A typed text that reads as a plain decimal number.
std::optional<double> AsNumber(const std::string &text) {
    // Accepts forms such as "12", "12.", ".5" and "-1e3", but not "1,000", "$5" or "0x10"; only
    // spaces are trimmed, so a tab makes the text stay text.
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    const std::string t = TrimBlanks(text);
    if (t.empty() || !std::regex_match(t, number)) return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

// "C20" -> (20, 3).
std::optional<std::pair<int, int>> ParseCell(const std::string &ref) {
    // The letters are counted first; there must be 1 to 3 of them, followed by at least one digit.
    // For "C20", i is 1, col is 3 and row is 20, and a bare "AB" is refused.
    size_t i = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
    if (i == 0 || i > 3 || i == ref.size()) return std::nullopt;
    const int col = ColumnNumber(ref.substr(0, i));
    for (size_t j = i; j < ref.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(ref[j]))) return std::nullopt;
    // More than 7 digits are refused before atoi, so it cannot overflow; row 0 and rows beyond the
    // limit fail the range check below.
    if (ref.size() - i > 7) return std::nullopt;
    const int row = std::atoi(ref.c_str() + i);
    if (col < 1 || col > kMaxColumns || row < 1 || row > kMaxRows) return std::nullopt;
    return std::make_pair(row, col);
}

bool Headless() {
    const QString platform = QGuiApplication::platformName();
    // These Qt platforms have no display on which a program could show a workbook.
    return platform == "offscreen" || platform == "minimal";
}

// Whether some program on the desktop opens a workbook.
bool SpreadsheetProgramAvailable(std::string *error) {
    // When a document hook is set, it does the opening, so the desktop query is skipped.
    if (Hooks().openDocument) return true;
    if (Headless()) {
        *error = "No spreadsheet program can be shown without a display.";
        return false;
    }
    QProcess query;
    query.start("xdg-mime",
                {"query", "default", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
    // A failed start, a timeout of 10 seconds, a nonzero exit or an empty answer all mean that no
    // default program handles .xlsx.
    if (!query.waitForFinished(10000) || query.exitCode() != 0 ||
        query.readAllStandardOutput().trimmed().isEmpty()) {
        *error = "No spreadsheet program is installed.";
        return false;
    }
    return true;
}

// A function-local static, shared by GetObject and Create.
std::shared_ptr<Application> &Running() {
    static std::shared_ptr<Application> running;
    return running;
}

// It counts across every application and is never reset, so Book names do not repeat within the
// process and files in one folder never collide.
int &BookCounter() {
    static int counter = 0;
    return counter;
}

}  // namespace

// ------------------------------------------------------------ columns

int ColumnNumber(const std::string &letters) {
    // Base 26 with no zero digit: "AB" is 1*26+2 = 28, and "XFD" is (24*26+6)*26+4 = 16384, the
    // last column allowed.
    if (letters.empty() || letters.size() > 3) return 0;
    int n = 0;
    for (char c : letters) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return 0;
        n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

std::string ColumnLetters(int column) {
    std::string s;
    // The inverse of ColumnNumber: 28 gives 27%26 = 1, so 'B', then 27/26 = 1 gives 'A', which
    // makes "AB"; 26 gives "Z". Column 0 or below gives "".
    for (; column > 0; column = (column - 1) / 26) s.insert(s.begin(), char('A' + (column - 1) % 26));
    return s;
}

// ------------------------------------------------------------ range

Range::Range(Worksheet &sheet, int row1, int col1, int row2, int col2)
    : sheet_(&sheet), row1_(std::min(row1, row2)), col1_(std::min(col1, col2)),
      row2_(std::max(row1, row2)), col2_(std::max(col1, col2)) {}

// At creates a cell for each position, so writing to a large range fills the map with cells; the
// readers use Find, which never creates one.
template <class F> void Range::ForEach(F f) {
    for (int r = row1_; r <= row2_; ++r)
        for (int c = col1_; c <= col2_; ++c) f(sheet_->At(r, c));
}

// Reads only the top-left cell; a cell never written reads as "".
std::string Range::Value() const {
    const Cell *cell = sheet_->Find(row1_, col1_);
    return cell ? cell->text : std::string();
}

void Range::SetValue(const std::string &text) {
    ForEach([&](Cell &cell) {
        // The formula is cleared so that a value replaces it, and each text decides again whether
        // the cell holds a number.
        cell.formula.clear();
        cell.text = text;
        cell.number = AsNumber(text);
    });
}

void Range::SetFormula(const std::string &formula) {
    // A text without a leading '=' is stored as a plain value. A formula cell has no number; its
    // value is computed by Evaluate when the workbook is saved.
    if (formula.empty() || formula[0] != '=') {
        SetValue(formula);
        return;
    }
    ForEach([&](Cell &cell) {
        cell.formula = formula;
        cell.text = formula;
        cell.number.reset();
    });
}

bool Range::Bold() const {
    const Cell *cell = sheet_->Find(row1_, col1_);
    return cell && cell->bold;
}

void Range::SetBold(bool on) {
    ForEach([&](Cell &cell) { cell.bold = on; });
}

int Range::HorizontalAlignment() const {
    const Cell *cell = sheet_->Find(row1_, col1_);
    return cell ? cell->alignment : xlGeneral;
}

void Range::SetHorizontalAlignment(int alignment) {
    ForEach([&](Cell &cell) { cell.alignment = alignment; });
}

std::string Range::NumberFormat() const {
    const Cell *cell = sheet_->Find(row1_, col1_);
    return cell ? cell->numberFormat : std::string();
}

void Range::SetNumberFormat(const std::string &format) {
    ForEach([&](Cell &cell) { cell.numberFormat = format; });
}

// Stores the normalised corners in the sheet, where SaveAs and Application::Selection read them
// back.
void Range::Select() { sheet_->selection_ = {row1_, col1_, row2_, col2_}; }

// ------------------------------------------------------------ worksheet

Range Worksheet::Cells(int row, int column) {
    // Out-of-range indices point to edge cells instead of failing: Cells(0, 20000) is row 1,
    // column 16384.
    row = std::clamp(row, 1, kMaxRows);
    column = std::clamp(column, 1, kMaxColumns);
    return Range(*this, row, column, row, column);
}

std::optional<Range> Worksheet::TryRange(const std::string &reference) {
    // " a4:e4 " becomes "A4:E4". With no colon, substr(0, npos) is the whole text and the range is
    // one cell. The Range constructor orders the corners, so "E4:A4" is the same as "A4:E4".
    const std::string ref = Upper(TrimBlanks(reference));
    const size_t colon = ref.find(':');
    const auto first = ParseCell(ref.substr(0, colon));
    if (!first) return std::nullopt;
    auto last = first;
    if (colon != std::string::npos) {
        last = ParseCell(ref.substr(colon + 1));
        if (!last) return std::nullopt;
    }
    return Range(*this, first->first, first->second, last->first, last->second);
}

Range Worksheet::GetRange(const std::string &reference) {
    if (auto range = TryRange(reference)) return *range;
    return Cells(1, 1);
}

const Cell *Worksheet::Find(int row, int column) const {
    auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : &it->second;
}

// operator[] inserts a default Cell when the place is empty.
Cell &Worksheet::At(int row, int column) { return cells_[{row, column}]; }

std::optional<double> Worksheet::Evaluate(const std::string &formula) const {
    // Only one call over a single cell or one range matches, such as "=SUM(A1:A3)"; nested calls,
    // arithmetic or several arguments give nullopt.
    static const std::regex call(R"(=\s*([A-Za-z]+)\(\s*([A-Za-z]+\d+)\s*(?::\s*([A-Za-z]+\d+))?\s*\)\s*)");
    std::smatch m;
    if (!std::regex_match(formula, m, call)) return std::nullopt;
    const std::string function = Upper(m[1]);
    const auto a = ParseCell(Upper(m[2]));
    const auto b = m[3].matched ? ParseCell(Upper(m[3])) : a;
    if (!a || !b) return std::nullopt;
    const auto [top, bottom] = std::minmax(a->first, b->first);
    const auto [left, right] = std::minmax(a->second, b->second);
    std::vector<double> values;
    // Only cells that hold a number and no formula count, so there is no recursion into other
    // formulas. With A1=2, A2="x" and A3=4, SUM is 6, COUNT is 2, AVERAGE is 3, MIN is 2 and MAX
    // is 4.
    for (const auto &[place, cell] : cells_) {
        const auto [row, col] = place;
        if (row < top || row > bottom || col < left || col > right) continue;
        if (cell.formula.empty() && cell.number) values.push_back(*cell.number);
    }
    double sum = 0;
    for (double v : values) sum += v;
    if (function == "SUM") return sum;
    if (function == "COUNT") return double(values.size());
    // When no number is found, MIN and MAX give 0, while AVERAGE gives nullopt.
    if (values.empty()) return function == "AVERAGE" ? std::nullopt : std::optional<double>(0);
    if (function == "AVERAGE") return sum / double(values.size());
    if (function == "MIN") return *std::min_element(values.begin(), values.end());
    if (function == "MAX") return *std::max_element(values.begin(), values.end());
    return std::nullopt;
}

// ------------------------------------------------------------ workbook

Workbook::Workbook(Application & /*app*/, std::string name, int sheets) : name_(std::move(name)) {
    for (int i = 1; i <= sheets; ++i)
        sheets_.push_back(std::make_unique<Worksheet>(*this, "Sheet" + std::to_string(i)));
}

Worksheet *Workbook::Worksheets(const std::string &name) {
    for (auto &sheet : sheets_)
        if (Upper(sheet->Name()) == Upper(name)) return sheet.get();
    return nullptr;
}

Worksheet *Workbook::Worksheets(int index) {
    return index >= 1 && index <= int(sheets_.size()) ? sheets_[index - 1].get() : nullptr;
}

bool Workbook::SaveAs(const std::string &path, std::string *error) {
    std::string ignored;
    if (!error) error = &ignored;
    // libxlsxwriter only records the path here; the file is written at workbook_close.
    lxw_workbook *book = workbook_new(path.c_str());
    if (!book) {
        *error = "Cannot create the file " + path + ".";
        return false;
    }
    using Look = std::tuple<bool, int, std::string>;
    // One lxw_format per distinct look, shared by every cell with that look; the default look uses
    // nullptr, which is the library's default format.
    std::map<Look, lxw_format *> formats;
    auto formatFor = [&](const Cell &cell) -> lxw_format * {
        const Look look{cell.bold, cell.alignment, cell.numberFormat};
        if (look == Look{false, xlGeneral, ""}) return nullptr;
        auto it = formats.find(look);
        if (it != formats.end()) return it->second;
        lxw_format *format = workbook_add_format(book);
        if (cell.bold) format_set_bold(format);
        // xlGeneral and any other value leave the alignment unset.
        switch (cell.alignment) {
        case xlCenterAcrossSelection: format_set_align(format, LXW_ALIGN_CENTER_ACROSS); break;
        case xlLeft: format_set_align(format, LXW_ALIGN_LEFT); break;
        case xlCenter: format_set_align(format, LXW_ALIGN_CENTER); break;
        case xlRight: format_set_align(format, LXW_ALIGN_RIGHT); break;
        default: break;
        }
        if (!cell.numberFormat.empty()) format_set_num_format(format, cell.numberFormat.c_str());
        formats[look] = format;
        return format;
    };

    for (size_t s = 0; s < sheets_.size(); ++s) {
        const Worksheet &sheet = *sheets_[s];
        lxw_worksheet *out = workbook_add_worksheet(book, sheet.Name().c_str());
        if (!out) {
            workbook_close(book);
            *error = "Cannot add the sheet " + sheet.Name() + ".";
            return false;
        }
        for (const auto &[place, cell] : sheet.AllCells()) {
            // libxlsxwriter counts rows and columns from 0.
            const lxw_row_t row = lxw_row_t(place.first - 1);
            const lxw_col_t col = lxw_col_t(place.second - 1);
            lxw_format *format = formatFor(cell);
            if (!cell.formula.empty()) {
                // The value cached in the file is what Evaluate computes, or 0 for a formula it
                // cannot compute.
                worksheet_write_formula_num(out, row, col, UpperFormula(cell.formula).c_str(), format,
                                            sheet.Evaluate(cell.formula).value_or(0));
            } else if (cell.number) {
                worksheet_write_number(out, row, col, *cell.number, format);
            } else if (!cell.text.empty()) {
                worksheet_write_string(out, row, col, cell.text.c_str(), format);
            } else if (format) {
                worksheet_write_blank(out, row, col, format);
            }
        }
        const std::vector<int> sel = sheet.Selection();
        worksheet_set_selection(out, lxw_row_t(sel[0] - 1), lxw_col_t(sel[1] - 1),
                                lxw_row_t(sel[2] - 1), lxw_col_t(sel[3] - 1));
        // active_ is a 0-based index into sheets_.
        if (int(s) == active_) worksheet_activate(out);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = "Cannot write the file " + path + ": " + lxw_strerror(result);
        return false;
    }
    // Read and write for the owner only; the result of setting the permissions is not checked.
    QFile::setPermissions(QString::fromLocal8Bit(path.c_str()),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// ------------------------------------------------------------ application

Application::Application() = default;

std::shared_ptr<Application> Application::GetObject() { return Running(); }

std::shared_ptr<Application> Application::Create(std::string *error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (!SpreadsheetProgramAvailable(error)) return nullptr;
    // Every successful Create replaces the running application; an earlier one lives on only
    // through the pointers its callers still hold.
    Running() = std::make_shared<Application>();
    return Running();
}

bool Application::SetSheetsInNewWorkbook(int n) {
    // Any count outside 1 to 255 leaves the setting unchanged.
    if (n < 1 || n > 255) return false;
    sheetsInNew_ = n;
    return true;
}

Workbook &Application::AddWorkbook() {
    books_.push_back(
        std::make_unique<Workbook>(*this, "Book" + std::to_string(++BookCounter()), sheetsInNew_));
    // The new workbook becomes the active one.
    active_ = books_.back().get();
    return *active_;
}

Range Application::Selection() {
    Worksheet *sheet = active_ ? active_->ActiveSheet() : nullptr;
    if (!sheet) {
        if (!none_) {
            noneBook_ = std::make_unique<Workbook>(*this, "", 0);
            none_ = std::make_unique<Worksheet>(*noneBook_, "");
        }
        sheet = none_.get();
    }
    const std::vector<int> sel = sheet->Selection();
    return Range(*sheet, sel[0], sel[1], sel[2], sel[3]);
}

bool Application::SetVisible(bool on) {
    lastError_.clear();
    visible_ = on;
    // Hiding only clears the flag; nothing that was opened is closed.
    if (!on) return true;
    for (auto &book : books_) {
        // A workbook with a path was already shown, so each workbook is written and opened only
        // once. A failure stops the loop: a workbook whose save failed is tried again on the next
        // call, but one whose opening failed keeps its path and is not.
        if (!book->path_.empty()) continue;
        if (folder_.empty()) {
            // Patient values: a folder of this user's alone, kept after the
            // program ends so the spreadsheet program can still read it.
            QTemporaryDir dir(QDir::tempPath() + "/zorvane-XXXXXX");
            if (!dir.isValid()) {
                lastError_ = "Cannot create a folder for the workbook.";
                return false;
            }
            // dir is destroyed at the end of this block and would delete the folder unless
            // auto-removal is off.
            dir.setAutoRemove(false);
            folder_ = dir.path().toLocal8Bit().toStdString();
        }
        // The file is named after the workbook, for example <folder>/Book1.xlsx.
        const std::string path = folder_ + "/" + book->Name() + ".xlsx";
        if (!book->SaveAs(path, &lastError_)) return false;
        book->path_ = path;
        if (!OpenDocument(path)) {
            lastError_ = "The workbook " + path + " could not be opened.";
            return false;
        }
    }
    return true;
}

}  // namespace zor::spreadsheet
