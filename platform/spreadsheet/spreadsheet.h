#pragma once
// The spreadsheet program as the lab trend export drives it: an application
// with workbooks, sheets ("Sheet1"...), cells and ranges with values,
// formulas, bold font, horizontal alignment and number formats.
//
// The workbook is built in memory. Making the application visible writes
// each new workbook as an .xlsx file in a private temporary folder
// (readable by the user alone) and opens it with the desktop's spreadsheet
// program (zor::OpenDocument), which is where the user sees, edits and
// saves it. Changes made after a workbook was shown do not reach that
// program.
//
//     auto app = Application::GetObject();          // the running one...
//     if (!app) app = Application::Create(&error);  // ...or a new one
//     if (!app) { ErrMsg("Unable To Open Microsoft Excel"); return; }
//     app->SetSheetsInNewWorkbook(1);
//     app->AddWorkbook();
//     Worksheet &sheet = *app->ActiveWorkbook()->Worksheets("Sheet1");
//     sheet.Cells(1, 1).SetValue(name);
//     sheet.Cells(1, 1).SetBold(true);
//     sheet.GetRange("a4:e4").Select();
//     app->Selection().SetHorizontalAlignment(xlCenterAcrossSelection);
//     app->SetVisible(true);
//
// Values are given as text and read as the spreadsheet program reads typed
// text: a text that is a plain decimal number becomes a number, anything
// else stays text. Create fails when no program can show a workbook (on a
// headless display, unless the run time's document hook stands in).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zor::spreadsheet {

// Horizontal alignment values.
constexpr int xlGeneral = 1;
constexpr int xlCenterAcrossSelection = 7;
constexpr int xlLeft = -4131;
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;

struct Cell {
    std::string text;     // as given ("" for an empty cell)
    std::string formula;  // "=..." when the cell holds a formula
    std::optional<double> number;  // the value when the text is a number
    bool bold = false;
    int alignment = xlGeneral;
    std::string numberFormat;  // "" = General
};

class Worksheet;

// A rectangle of cells (1-based rows and columns), or one cell.
class Range {
public:
    Range(Worksheet &sheet, int row1, int col1, int row2, int col2);
    int Row() const { return row1_; }
    int Column() const { return col1_; }
    int Rows() const { return row2_ - row1_ + 1; }
    int Columns() const { return col2_ - col1_ + 1; }

    // Value of the first cell; setting it sets every cell of the range.
    std::string Value() const;
    void SetValue(const std::string &text);
    void SetFormula(const std::string &formula);
    bool Bold() const;
    void SetBold(bool on);
    int HorizontalAlignment() const;
    void SetHorizontalAlignment(int alignment);
    std::string NumberFormat() const;
    void SetNumberFormat(const std::string &format);
    void Select();

private:
    template <class F> void ForEach(F f);
    Worksheet *sheet_;
    int row1_, col1_, row2_, col2_;
};

class Workbook;

class Worksheet {
public:
    Worksheet(Workbook & /*book*/, std::string name) : name_(std::move(name)) {}
    const std::string &Name() const { return name_; }
    Range Cells(int row, int column);
    // "C20", "a4:e4"; an invalid reference gives nullopt.
    std::optional<Range> TryRange(const std::string &reference);
    // As TryRange, for references the program writes itself (A1 when invalid).
    Range GetRange(const std::string &reference);

    const Cell *Find(int row, int column) const;
    Cell &At(int row, int column);
    const std::map<std::pair<int, int>, Cell> &AllCells() const { return cells_; }
    // The selected range, as (row1, col1, row2, col2).
    std::vector<int> Selection() const { return selection_; }
    // The value a formula shows (AVERAGE, SUM, MIN, MAX, COUNT of a range);
    // nullopt for any other formula.
    std::optional<double> Evaluate(const std::string &formula) const;

private:
    friend class Range;
    std::string name_;
    std::map<std::pair<int, int>, Cell> cells_;
    std::vector<int> selection_{1, 1, 1, 1};
};

class Application;

class Workbook {
public:
    Workbook(Application &app, std::string name, int sheets);
    const std::string &Name() const { return name_; }
    int Count() const { return int(sheets_.size()); }
    // By name ("Sheet1") or 1-based index; nullptr when there is none.
    Worksheet *Worksheets(const std::string &name);
    Worksheet *Worksheets(int index);
    Worksheet *ActiveSheet() { return sheets_.empty() ? nullptr : sheets_[active_].get(); }
    // The file it was written to when shown ("" before).
    const std::string &Path() const { return path_; }
    // Writes the workbook as an .xlsx file; false with *error when it cannot.
    bool SaveAs(const std::string &path, std::string *error);

private:
    friend class Application;
    friend class Worksheet;
    std::string name_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
    std::string path_;
};

class Application {
public:
    // The running application, or nullptr when none was started.
    static std::shared_ptr<Application> GetObject();
    // Starts the application; nullptr with *error when no program can show
    // a workbook.
    static std::shared_ptr<Application> Create(std::string *error = nullptr);

    int SheetsInNewWorkbook() const { return sheetsInNew_; }
    bool SetSheetsInNewWorkbook(int n);  // 1 to 255
    Workbook &AddWorkbook();
    Workbook *ActiveWorkbook() { return active_; }
    const std::vector<std::unique_ptr<Workbook>> &Workbooks() const { return books_; }
    // The selection of the active sheet (A1 without a workbook).
    Range Selection();

    bool Visible() const { return visible_; }
    // Showing writes and opens every workbook not shown yet; false with
    // LastError() when one could not be written or opened.
    bool SetVisible(bool on);
    const std::string &LastError() const { return lastError_; }

    Application();

private:
    int sheetsInNew_ = 3;
    std::vector<std::unique_ptr<Workbook>> books_;
    Workbook *active_ = nullptr;
    bool visible_ = false;
    std::string folder_;
    std::string lastError_;
    std::unique_ptr<Worksheet> none_;  // the sheet behind Selection() without a workbook
    std::unique_ptr<Workbook> noneBook_;
};

// "A" -> 1, "AB" -> 28; 0 for anything else.
int ColumnNumber(const std::string &letters);
std::string ColumnLetters(int column);

}  // namespace zor::spreadsheet
