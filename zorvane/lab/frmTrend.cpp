/*
 * Shows a patient's trended lab tests and, for the test picked, its results in time order with a
 * graph, printing and export. Form_Load builds the columns through StartItemList and fills the
 * test list from the chart's "TREND" records. A click on a test reaches ItemChosen, which stores
 * the upper-case name in sTestName and rebuilds the result table from gaLabResults;
 * DrawingDecision then decides about the graph. ExportTable reads that table back, so it writes
 * the rows as shown, in their current order, into a new one-sheet workbook.
 */
#include "zorvane/lab/frmTrend.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"

#include <cstdint>
#include <vector>

namespace zorvane {

namespace {

constexpr long kTrendFrameRed = 0x000080;

// Piece n of a '^'-delimited record, counted as GetPiece counts pieces.
std::string TrendPiece(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// The text before the first `sep`, and the text between the first and
// the second.
std::string Before(const std::string &text, char sep) {
    const size_t at = text.find(sep);
    return at == std::string::npos ? text : text.substr(0, at);
}
// Everything after the first `sep`, or "" when there is none: "01/02/05 @ 10:30" with '@' gives "
// 10:30".
std::string After(const std::string &text, char sep) {
    const size_t at = text.find(sep);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The search resumes past the inserted text, so a replacement that itself contains `what` is not
// scanned again; "3.5-5.0" with "-" and " to " becomes "3.5 to 5.0".
std::string ReplaceAll(std::string text, const std::string &what, const std::string &with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The results stand right of a banner whose name row holds the longest
// name beside the sex.
const TrendWindow::Layout kLabTrendLayout{"lvLabTrendResults", "Results", 12, true, 3450, 5205,
                                          210, 450, 3120, 6450};

} // namespace

// Places the test list, Export and Close over the shared layout and tags Export and Print with
// their keys. It also lays out the banner and hands Export to the base, so Export is enabled and
// disabled together with Print. Export's click discards ExportTable's result because the user has
// already been told of any failure.
frmTrend::frmTrend() : TrendWindow("frmTrend", kLabTrendLayout) {
    SetCaption("Qorvel Zorvane - Lab Trends");
    frLabTrendsFrame1.Move(150, 720, 2775, 6030);
    frLabTrendsFrame1.SetForeColor(kTrendFrameRed);
    lvLabTestTrend.Move(120, 240, 2535, 5640);
    lvLabTestTrend.SetView(zor::lvwReport);
    cmdExport.Move(1440, 6450, 1335, 255);
    cmdExport.SetKeyTag("ZORLTE");
    cmdPrint.SetKeyTag("ZORLTP");
    cmdExit.Move(8715, 120, 735, 375);
    PlaceBanner({
        {lblName, 0, 0, 2985, 255, "Patient's Full Name"},
        {lblSSN, 0, 240, 975, 255, "Social Security Number"},
        {lblDOB, 975, 240, 2010, 255, "Date of Birth"},
        {lblSex, 2985, 0, 405, 255, "Sex"},
        {lblAge, 2985, 240, 405, 255, "Age"},
        {lblChartNo, 0, 495, 2925, 210, "Chart Number"},
    });
    SetExportButton(&cmdExport);
    ConnectItemList(lvLabTestTrend);
    cmdExport.Click = [this] { ExportTable(); };
}

// StartItemList must run before GetTrendTests: it builds the two columns the rows fill and
// disables Print, Export and "+" until a table is drawn.
void frmTrend::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    StartItemList(lvLabTestTrend, "Test");
    GetTrendTests();
}

// Each "TREND" record becomes one row, with piece 2 as the test name and piece 3 in the "Items"
// column: "TREND^GLUCOSE^12" lists GLUCOSE with 12. All other records are passed over.
void frmTrend::GetTrendTests() {
    // gaChartRecords keeps its records from index 1.
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        const std::string &record = gaChartRecords[k];
        if (TrendPiece(record, 1) != "TREND") continue;
        zor::ListItem &row = lvLabTestTrend.ListItems().Add(-1, "", TrendPiece(record, 2));
        row.SetSubItem(1, TrendPiece(record, 3));
    }
}

// `item` arrives upper case from the base's click handling; sTestName keeps it for the result
// filter and for the export heading.
void frmTrend::ItemChosen(const std::string &item) {
    sTestName = item;
    ShowTrendResults();
}

// A result belongs to the test when its piece 2, left-trimmed and upper-cased, equals sTestName.
// Piece 10 is read as a number to order the rows, so results with times 5 and 3 are listed second
// and first. With numbers-only on, non-numeric results are dropped before numbering, so "No."
// counts only the listed rows. Each row shows piece 10 as a date, the result with piece 5, and
// pieces 7 and 8 joined by "-".
void frmTrend::ShowTrendResults() {
    zor::ListItemList &rows = lvLabTrendResults.ListItems();
    rows.Clear();
    // The test's results, oldest first by the time of the result.
    std::vector<size_t> entries;
    std::vector<double> when;
    for (size_t k = 1; k < gaLabResults.size(); ++k) {
        if (rt::UCase(rt::LTrim(TrendPiece(gaLabResults[k], 2))) != sTestName) continue;
        entries.push_back(k);
        when.push_back(rt::Val(TrendPiece(gaLabResults[k], 10)));
    }
    int16_t counter = 0;
    for (size_t i : OldestFirst(when)) {
        const std::string &entry = gaLabResults[entries[i]];
        const std::string result = TrendPiece(entry, 4);
        if (bNumbersOnly && !TrendIsNumeric(result)) continue;
        if (counter == INT16_MAX) break; // the table's numbers end here
        ++counter;
        zor::ListItem &row = rows.Add(-1, "", std::to_string(counter));
        row.SetSubItem(1, ConvertDT(TrendPiece(entry, 10), "mm/dd/yy @ hh:nn"));
        row.SetSubItem(2, rt::LTrim(result) + " " + TrendPiece(entry, 5));
        row.SetSubItem(3, TrendPiece(entry, 7) + "-" + TrendPiece(entry, 8));
    }
    DrawingDecision();
}

// Attaches to a running spreadsheet application or starts one. If neither works, or the new
// workbook has no "Sheet1", it resets the pointer, says why and returns false. Row 1 holds the
// name, row 2 the SSN, chart number and birth date, row 4 the test heading centred across A to E,
// and row 6 the column headings; data starts at row 7. With n = 3 the data fills rows 7 to 9, and
// the bold average goes to row 11, column C, with its formula ending at C9. The result is whether
// the application became visible.
bool frmTrend::ExportTable() {
    namespace xl = zor::spreadsheet;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::shared_ptr<xl::Application> app = xl::Application::GetObject();
    if (!app) app = xl::Application::Create();
    if (!app) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        ErrMsg("Unable To Open Microsoft Excel");
        return false;
    }
    app->SetSheetsInNewWorkbook(1);
    app->AddWorkbook();
    xl::Worksheet *found = app->ActiveWorkbook()->Worksheets("Sheet1");
    if (!found) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        ErrMsg("The workbook has no sheet to write to.");
        return false;
    }
    xl::Worksheet &sheet = *found;
    auto put = [&](int r, int c, const std::string &text, bool bold = false) {
        xl::Range cell = sheet.Cells(r, c);
        cell.SetValue(text);
        if (bold) cell.SetBold(true);
    };
    put(1, 1, gsPatientName, true);
    put(2, 1, gsPatientSSN + "   " + gsPatientChartNo + "   " + gsPatientDOB, true);
    sheet.GetRange("a4:e4").Select();
    app->Selection().SetHorizontalAlignment(xl::xlCenterAcrossSelection);
    zor::ListItemList &rows = lvLabTrendResults.ListItems();
    const int n = rows.Count();
    put(4, 1, sTestName + " RESULTS (" + rt::Format(double(n), "###") + ")", true);
    sheet.GetRange("a6:e6").SetBold(true);
    const char *headings[] = {"DATE", "TIME", "RESULT", "FLAG", "RANGE"};
    for (int c = 0; c < 5; ++c)
        put(6, c + 1, headings[c]);
    for (int i = 1; i <= n; ++i) {
        zor::ListItem &row = rows(i);
        // Splits the shown cells back into columns. "01/02/05 @ 10:30" gives "01/02/05 " before
        // '@' and " 10:30" after it. "5.2 H" gives "5.2" and "H". A range of only "-" (both limits
        // empty) leaves column E blank.
        const std::string when = row.SubItem(1), cell = row.SubItem(2), range = row.SubItem(3);
        put(i + 6, 1, Before(when, '@'));
        put(i + 6, 2, After(when, '@'));
        put(i + 6, 3, Before(cell, ' '));
        put(i + 6, 4, Before(After(cell, ' '), ' '));
        put(i + 6, 5, range == "-" ? std::string() : ReplaceAll(range, "-", " to "));
    }
    put(n + 8, 1, "AVERAGE:", true);
    xl::Range average = sheet.Cells(n + 8, 3);
    average.SetFormula("=AVERAGE(c4:c" + rt::Format(double(n + 6), "#") + ")");
    average.SetBold(true);
    average.SetNumberFormat("####.##");
    sheet.GetRange("H1").Select();
    const bool shown = app->SetVisible(true);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!shown) {
        ErrMsg("The workbook could not be opened: " + app->LastError());
        return false;
    }
    return true;
}

// The window is a local object, so it is destroyed when this function returns after the modal
// Show.
void ShowTrend() {
    frmTrend window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
