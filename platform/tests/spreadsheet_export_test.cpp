// The spreadsheet automation as the lab trend export drives it, down to the
// .xlsx file the desktop's spreadsheet program is handed.
#include "platform/forms/hooks.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/testing/robot.h"
#include "platform/testing/xlsxreader.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace zor::spreadsheet;
using zor::robot::Robot;
using zor::testing::ReadXlsx;
using zor::testing::Xlsx;

namespace {

// ---- the export as the lab trend window makes it

struct Row {
    // Every field is written to the sheet as the text given; a cell holds a number only when its
    // whole text reads as one, so the spaces and flags here stay as they are.
    std::string date, time, result, flag, range;
};

// Reuses the running application if there is one, else starts one, and fills a one-sheet workbook.
// The name and ID are in rows 1 and 2, the title in row 4, headings in row 6 and data from row 7;
// the average goes two rows below the last data row. SetVisible hands the workbook to the desktop,
// and its failure is returned through error.
bool Export(const std::vector<Row> &rows, std::string *error) {
    auto app = Application::GetObject();
    if (!app) app = Application::Create(error);
    if (!app) return false;
    app->SetSheetsInNewWorkbook(1);
    app->AddWorkbook();
    Worksheet &sheet = *app->ActiveWorkbook()->Worksheets("Sheet1");
    sheet.Cells(1, 1).SetValue("DOE,JANE");
    sheet.Cells(1, 1).SetBold(true);
    sheet.Cells(2, 1).SetValue("000-00-0001   12345   01/02/1960");
    sheet.Cells(2, 1).SetBold(true);
    sheet.GetRange("a4:e4").Select();
    // The title is centred across A4:E4 by selecting the range first, because the alignment is set
    // on the application's Selection, not on the range.
    app->Selection().SetHorizontalAlignment(xlCenterAcrossSelection);
    sheet.Cells(4, 1).SetValue("GLUCOSE RESULTS (" + std::to_string(rows.size()) + ")");
    sheet.Cells(4, 1).SetBold(true);
    sheet.GetRange("a6:e6").SetBold(true);
    const char *heads[] = {"DATE", "TIME", "RESULT", "FLAG", "RANGE"};
    for (int c = 0; c < 5; ++c) sheet.Cells(6, c + 1).SetValue(heads[c]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 7;
        sheet.Cells(r, 1).SetValue(rows[i].date);
        sheet.Cells(r, 2).SetValue(rows[i].time);
        sheet.Cells(r, 3).SetValue(rows[i].result);
        sheet.Cells(r, 4).SetValue(rows[i].flag);
        sheet.Cells(r, 5).SetValue(rows[i].range);
    }
    // The data rows end at n + 6, so n + 7 stays blank and the average lands at n + 8: with 12
    // rows that is row 20, below a blank row 19.
    const int n = int(rows.size());
    sheet.Cells(n + 8, 1).SetValue("AVERAGE:");
    sheet.Cells(n + 8, 1).SetBold(true);
    // With n = 12 the formula reads =AVERAGE(c4:c18). Text cells in that span, such as "RESULT" in
    // C6 and "<5", are ignored by the spreadsheet's AVERAGE.
    sheet.Cells(n + 8, 3).SetFormula("=AVERAGE(c4:c" + std::to_string(n + 6) + ")");
    sheet.Cells(n + 8, 3).SetBold(true);
    sheet.Cells(n + 8, 3).SetNumberFormat("####.##");
    // Moves the selection off the data, so the workbook opens with H1 selected.
    sheet.GetRange("H1").Select();
    // Only here does the workbook reach the desktop; a refusal leaves the application's message in
    // error.
    if (!app->SetVisible(true)) {
        *error = app->LastError();
        return false;
    }
    return true;
}

// Results are 90, 93 … 123, whose sum is 1278. Replacing row 6's 105 with "<5" leaves 1173 over 11
// numeric cells, about 106.64.
TEST(Spreadsheet, TwelveRowsExportToAWorkbookTheDesktopOpens) {
    std::vector<Row> rows;
    double sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int value = 90 + 3 * i;
        sum += value;
        // Only the twelfth row is flagged "H", so the flag shows in D18 and nowhere else.
        rows.push_back({"12/" + std::to_string(i + 1) + "/2026 ", " 08:30", std::to_string(value),
                        i == 11 ? "H" : "", " to 110"});
    }
    rows[5].result = "<5";  // not a number: left out of the average
    sum -= 105;
    std::string error;
    ASSERT_TRUE(Export(rows, &error)) << error;

    // Exactly one document must have been handed to the desktop, and it is the active workbook's
    // saved .xlsx.
    ASSERT_EQ(Robot::Get().DocumentsOpened().size(), 1u);
    const std::string path = Robot::Get().DocumentsOpened()[0];
    EXPECT_EQ(path.substr(path.size() - 5), ".xlsx");
    // The file must be neither readable nor writable by group or others.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(path)) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(Application::GetObject()->ActiveWorkbook()->Path(), path);

    const Xlsx x = ReadXlsx(path);
    ASSERT_FALSE(x.cells.empty());
    EXPECT_EQ(x.cells.at("A1").value, "DOE,JANE");
    EXPECT_TRUE(x.boldByStyle.at(x.cells.at("A1").style));
    EXPECT_EQ(x.cells.at("A4").value, "GLUCOSE RESULTS (12)");
    // Centre-across-selection is stored as "centerContinuous" on each cell of the range, not just
    // the first.
    for (const char *ref : {"A4", "B4", "E4"})
        EXPECT_EQ(x.alignByStyle.at(x.cells.at(ref).style), "centerContinuous") << ref;
    EXPECT_EQ(x.cells.at("C6").value, "RESULT");
    EXPECT_TRUE(x.boldByStyle.at(x.cells.at("E6").style));
    EXPECT_EQ(x.cells.at("A7").value, "12/1/2026 ");
    EXPECT_EQ(x.cells.at("B7").value, " 08:30");
    EXPECT_EQ(x.cells.at("C7").value, "90");  // written as a number
    EXPECT_EQ(x.cells.at("C12").value, "<5");
    EXPECT_EQ(x.cells.at("D18").value, "H");
    EXPECT_EQ(x.cells.count("A19"), 0u);
    EXPECT_EQ(x.cells.at("A20").value, "AVERAGE:");
    // The formula is stored with upper-case references and without its leading '='.
    EXPECT_EQ(x.cells.at("C20").formula, "AVERAGE(C4:C18)");
    EXPECT_NEAR(std::stod(x.cells.at("C20").value), sum / 11, 1e-9);
    EXPECT_EQ(x.numFmtByStyle.at(x.cells.at("C20").style), "####.##");
    EXPECT_TRUE(x.boldByStyle.at(x.cells.at("C20").style));
    EXPECT_EQ(x.selection, "H1");
}

// Spaces around a number are allowed; separators, suffixes, dates and hex stay text. Value always
// returns the text exactly as set.
TEST(Spreadsheet, TypedTextBecomesANumberOnlyWhenItIsOne) {
    std::string error;
    auto app = Application::Create(&error);
    ASSERT_TRUE(app) << error;
    Worksheet &sheet = *app->AddWorkbook().Worksheets(1);
    struct Case {
        const char *text;
        std::optional<double> number;
    } cases[] = {
        {"5.2", 5.2}, {" 98 ", 98}, {"-3", -3}, {".5", 0.5}, {"1e3", 1000}, {"<5", {}},
        {"5.2 H", {}}, {"12/01/26", {}}, {"1,200", {}}, {"-", {}}, {"", {}}, {"0x10", {}},
    };
    for (const Case &c : cases) {
        sheet.Cells(1, 1).SetValue(c.text);
        EXPECT_EQ(sheet.Find(1, 1)->number, c.number) << c.text;
        EXPECT_EQ(sheet.Cells(1, 1).Value(), c.text);
    }
}

// References are case-insensitive, and reversed corners are put in order: "e6:a4" gives row 4,
// column 1, 3 rows by 5 columns. AA is column 27.
TEST(Spreadsheet, RangesByReference) {
    std::string error;
    auto app = Application::Create(&error);
    ASSERT_TRUE(app) << error;
    Worksheet &sheet = *app->AddWorkbook().Worksheets("sheet1");
    struct Case {
        const char *ref;
        int row, col, rows, cols;
    } good[] = {{"a4:e4", 4, 1, 1, 5}, {"C20", 20, 3, 1, 1}, {"e6:a4", 4, 1, 3, 5}, {"AA10", 10, 27, 1, 1}};
    for (const Case &c : good) {
        auto range = sheet.TryRange(c.ref);
        ASSERT_TRUE(range) << c.ref;
        EXPECT_EQ(range->Row(), c.row) << c.ref;
        EXPECT_EQ(range->Column(), c.col) << c.ref;
        EXPECT_EQ(range->Rows(), c.rows) << c.ref;
        EXPECT_EQ(range->Columns(), c.cols) << c.ref;
    }
    for (const char *bad : {"", "4", "A", "A0", "A4:", "ABCD1", "A1:B", "A 1", "A99999999"})
        EXPECT_FALSE(sheet.TryRange(bad)) << bad;
    EXPECT_EQ(ColumnLetters(28), "AB");
    EXPECT_EQ(ColumnNumber("ab"), 28);
}

// A created application is the one GetObject returns, and a new workbook gets exactly the
// configured number of sheets.
TEST(Spreadsheet, ANewWorkbookGoesToTheRunningApplication) {
    std::string error;
    auto first = Application::Create(&error);
    ASSERT_TRUE(first) << error;
    first->SetSheetsInNewWorkbook(1);
    EXPECT_EQ(Application::GetObject(), first);
    Workbook &book = first->AddWorkbook();
    EXPECT_EQ(book.Count(), 1);
    EXPECT_NE(book.Worksheets("Sheet1"), nullptr);
    EXPECT_EQ(book.Worksheets("Sheet2"), nullptr);
    EXPECT_EQ(first->ActiveWorkbook(), &book);
}

// Without an openDocument hook there is nothing to show a workbook, so Create fails with a
// message. The hook is put back right after the call.
TEST(Spreadsheet, NoProgramToShowAWorkbookMeansNoStart) {
    auto saved = zor::Hooks().openDocument;
    zor::Hooks().openDocument = nullptr;
    std::string error;
    auto app = Application::Create(&error);
    zor::Hooks().openDocument = saved;
    EXPECT_EQ(app, nullptr);
    EXPECT_FALSE(error.empty());
}

// The hook refuses every file, so Export gets as far as SetVisible and reports an error naming the
// .xlsx.
TEST(Spreadsheet, AWorkbookTheDesktopCannotOpenIsReported) {
    auto saved = zor::Hooks().openDocument;
    zor::Hooks().openDocument = [](const std::string &) { return false; };
    std::string error;
    const bool ok = Export({{"1/1/2026", "", "1", "", ""}, {"1/2/2026", "", "2", "", ""}}, &error);
    zor::Hooks().openDocument = saved;
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(".xlsx"), std::string::npos) << error;
}

}  // namespace
