// The Labs tab's two reports: the lab results and the microbiology results
// that lvLabResults shows, in "Courier New" 8 under the lab-style heading
// ("Patient Result Report", the title of frLabResults, the patient from the
// banner), one row a line on a grid of 1.1 line heights.
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/reports.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zorvane {

namespace {

zor::printer::PrinterObject &P() {
    return zor::printer::Printer();
}

// Grid line n of a page: n x 1.1 line heights.
double GridY(double n) {
    return n * 1.1 * report::LineHeight();
}

struct LabColumn {
    const char *caption; // nullptr: printed without a caption
    double step;         // widths of "X" from the previous column; not read for the first
};

const std::vector<LabColumn> kLabColumns = {
    {"Date/Time", 0}, {"Test", 18}, {"Result", 40}, {"Flags", 8}, {"Units", 8}, {"Normals", 8},
};
const std::vector<LabColumn> kMicroColumns = {
    {"Date/Time", 0}, {"Culture", 17}, {"Status", 27}, {"Organism", 8},
    {"Drug", 27},     {"Result", 22},  {nullptr, 15},
};

std::vector<double> Starts(const std::vector<LabColumn> &columns) {
    std::vector<double> steps;
    for (const LabColumn &c : columns)
        steps.push_back(c.step);
    return report::ColumnStarts(steps);
}

std::string Cut(std::string text, size_t most) {
    if (text.size() > most) text.resize(most);
    return text;
}

// The list joins result and flag with two blanks; a result may hold a blank
// itself ("POS 1:80"), so the flag is what follows the last two blanks.
void SplitResult(const std::string &joined, std::string &result, std::string &flag) {
    const size_t at = joined.rfind("  ");
    if (at == std::string::npos) {
        result = joined;
        flag.clear();
        return;
    }
    result = joined.substr(0, at);
    flag = joined.substr(at + 2);
}

// The lines of each field of a row, in its column: a text wider than its
// column (up to one width before the next field the row fills) goes on
// under itself, so that no field runs under another. The last field of a
// row prints as it comes, on one line.
std::vector<std::vector<std::string>> FieldLines(const std::vector<double> &starts,
                                                 const std::vector<std::string> &texts) {
    const double xw = report::XWidth();
    std::vector<std::vector<std::string>> lines;
    for (size_t i = 0; i < texts.size(); ++i) {
        size_t next = i + 1;
        while (next < texts.size() && texts[next].find_first_not_of(' ') == std::string::npos)
            ++next;
        if (next >= texts.size() || next >= starts.size())
            lines.push_back({texts[i]});
        else
            lines.push_back(report::LinesInWidth(texts[i], starts[next] - starts[i] - xw));
    }
    return lines;
}

// The body of both reports from line 9 of page 1: each row on as many lines
// as its longest field takes. A row that would run past the page's last
// line goes whole onto the next page ("Continued" under the last row);
// later pages begin on line 10.
void PrintLabRows(int count, const std::vector<double> &starts,
                  const std::function<std::vector<std::string>(int)> &texts,
                  const std::function<void()> &nextPage) {
    const int maxLines =
        static_cast<int>(rt::RoundHalfEven(P().ScaleHeight() / (1.1 * report::LineHeight()) - 4));
    int line = 8;
    bool pageEmpty = true;
    for (int r = 1; r <= count; ++r) {
        const auto fields = FieldLines(starts, texts(r));
        size_t height = 1;
        for (const auto &f : fields)
            height = std::max(height, f.size());
        ++line;
        const int last = line + static_cast<int>(height) - 1;
        if (line > maxLines || (last > maxLines && !pageEmpty)) {
            report::PrintContinued(report::ToWhole(GridY(line)));
            P().NewPage();
            nextPage();
            line = 10;
        }
        pageEmpty = false;
        for (size_t k = 0; k < height; ++k) {
            const double y = report::ToWhole(GridY(line + static_cast<int>(k)));
            for (size_t i = 0; i < fields.size(); ++i)
                if (k < fields[i].size() && !fields[i][k].empty())
                    report::PrintAt(starts[i], y, fields[i][k]);
        }
        line += static_cast<int>(height) - 1;
    }
}

// The lab-style heading on the current page, `page` telling page 1 from
// the later ones.
void PrintLabStyleHeading(frmChart &chart, const std::string &title, int page,
                          const std::vector<LabColumn> &columns) {
    P().Print(" ");
    report::SetFont("Courier New", 8);
    P().SetCurrentY(1);
    const double th = report::LineHeight();
    const std::string heading = "Patient Result Report";
    int k = 2;
    if (page == 1) report::PrintDateAndTime();
    report::PrintAt(report::ExactCentreX(heading), GridY(1), heading);
    report::PrintAt(report::ExactCentreX(title), GridY(2), title);
    if (page != 1) {
        const std::string text = report::PageTextWithSign(page);
        report::PrintAt(report::ExactCentreX(text), GridY(3), text);
        k = 3;
    }
    report::PrintAt(1, GridY(k + 2), chart.lblName.Caption());
    report::PrintAt(1, GridY(k + 3),
                    chart.lblSSN.Caption() + " " + chart.lblChartNo.Caption() + " " +
                        chart.lblDOB.Caption());
    report::PrintRule((k + 5) * th);
    const std::vector<double> starts = Starts(columns);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].caption) report::PrintAt(starts[i], GridY(k + 5), columns[i].caption);
    report::PrintRule((k + 6) * 1.2 * th);
}

} // namespace

// ---- the lab report --------------------------------------------------------

void frmChart::PrintPatReport() {
    report::ReportJob job("The lab report");
    zor::Screen::SetMousePointer(zor::vbHourglass);
    P().SetPaperSize(zor::printer::kPaperLetter);
    P().Print(" ");
    report::SetFont("Courier New", 8);
    int page = 1;
    const std::string title = frLabResults.Caption();
    PrintHeading(title, page);
    zor::ListItemList &rows = lvLabResults.ListItems();
    PrintLabRows(
        rows.Count(), Starts(kLabColumns),
        [&](int r) {
            const zor::ListItem &row = rows(r);
            std::string result, flag;
            SplitResult(row.SubItem(2), result, flag);
            return std::vector<std::string>{row.Text(), Cut(row.SubItem(1), 38), result,
                                            flag,       Cut(row.SubItem(3), 7),  row.SubItem(4)};
        },
        [&] { PrintHeading(title, ++page); });
    job.Finish();
}

void frmChart::PrintHeading(const std::string &sTitle, const int &iPage) {
    PrintLabStyleHeading(*this, sTitle, iPage, kLabColumns);
}

// ---- the microbiology report -------------------------------------------------

void frmChart::PrintMicroReport() {
    report::ReportJob job("The microbiology report");
    zor::Screen::SetMousePointer(zor::vbHourglass);
    P().SetPaperSize(zor::printer::kPaperLetter);
    P().Print(" ");
    report::SetFont("Courier New", 8);
    PrintMicroHeading();
    zor::ListItemList &rows = lvLabResults.ListItems();
    PrintLabRows(
        rows.Count(), Starts(kMicroColumns),
        [&](int r) {
            const zor::ListItem &row = rows(r);
            return std::vector<std::string>{row.Text(),
                                            Cut(row.SubItem(1), 25),
                                            Cut(row.SubItem(2), 7),
                                            Cut(row.SubItem(3), 25),
                                            row.SubItem(4),
                                            Cut(row.SubItem(5), 13),
                                            Cut(row.SubItem(6), 10)};
        },
        [&] { PrintMicroHeading(); });
    job.Finish();
}

void frmChart::PrintMicroHeading() {
    PrintLabStyleHeading(*this, frLabResults.Caption(), P().Page(), kMicroColumns);
}

} // namespace zorvane
