/*
 * Printed-report layout built on the one printer object P(), measured in its current font: one
 * line is TextHeight("X") and one width is TextWidth("X"). The heading functions all go through
 * PrintHeadingLines, which places the centred lines, the patient line, the rules and the captions
 * by line count. PageBreaker counts lines after each row and, past the page's line count, prints
 * "Continued", starts a new page and calls the heading again. PrintSummaryReport runs these inside
 * a ReportJob, whose Finish ends the document and reports a failure, and whose destructor discards
 * an unfinished document and resets the mouse pointer.
 */
#include "zorvane/common/reports.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"

#include <cmath>

namespace zorvane::report {

namespace {

zor::printer::PrinterObject &P() {
    return zor::printer::Printer();
}

std::string Facility() {
    std::string facility;
    // Empty when goServer holds no server.
    if (auto server = goServer.Get()) server->get_Facility(facility);
    return facility;
}

} // namespace

double ToWhole(double twips, Whole rule) {
    // HalfEven sends 2.5 to 2 and 3.5 to 4; Down cuts off the fraction through rt::Int.
    return rule == Whole::Down ? rt::Int(twips) : rt::RoundHalfEven(twips);
}

double CentreRoundFirst(double width, double textWidth, Whole rule) {
    // Whole-number division: the remainder is dropped, toward zero.
    return std::trunc(ToWhole(width - textWidth, rule) / 2);
}

double CentreHalveFirst(double width, double textWidth, Whole rule) {
    // The order matters: for width 100 and text 33, CentreRoundFirst gives trunc(67 / 2) = 33,
    // while this gives 33.5 to the even twip, 34.
    return ToWhole((width - textWidth) / 2, rule);
}

double CentredX(const std::string &text, Whole rule) {
    return CentreRoundFirst(P().ScaleWidth(), P().TextWidth(text), rule);
}

double HalvedCentreX(const std::string &text, Whole rule) {
    return CentreHalveFirst(P().ScaleWidth(), P().TextWidth(text), rule);
}

double LineHeight() {
    return P().TextHeight("X");
}

double XWidth() {
    return P().TextWidth("X");
}

void PrintAt(double x, double y, const std::string &text) {
    P().SetCurrentX(x);
    P().SetCurrentY(y);
    P().Print(text);
}

// Returns an empty string and leaves pos where it is when pos is already at or past the end.
std::string NextLineInWidth(const std::string &text, size_t &pos, double width) {
    const size_t start = pos;
    if (start >= text.size()) return {};
    // The longest part from `start` that fits, one character at least.
    size_t end = start + 1;
    // Half a twip to spare: column starts are brought to whole twips.
    while (end < text.size() && P().TextWidth(text.substr(start, end + 1 - start)) <= width + 0.5)
        ++end;
    // next is where the following line begins; it stays at end when no break point is found, which
    // cuts inside the word.
    size_t next = end;
    if (end < text.size()) {
        // The rest goes on below: break at the part's last blank, or after
        // its last "/", ",", ";" or "-".
        for (size_t p = end; p > start; --p) {
            // The scan starts at end, the first character that did not fit, so a blank just past
            // the fitting part is a break. For "ab cd" where only "ab c" fits, p goes 4, 3, 2 and
            // breaks at the blank: the line is "ab" and pos becomes 3.
            if (text[p] == ' ') {
                end = p;
                next = p + 1;
                break;
            }
            const char c = text[p - 1];
            // A separator in the line's first character is not taken as a break point.
            if (p - 1 > start && (c == '/' || c == ',' || c == ';' || c == '-')) {
                end = next = p;
                break;
            }
        }
    }
    std::string line = text.substr(start, end - start);
    // Trailing blanks are dropped only when more text follows; the last line keeps them.
    if (next < text.size())
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    // A line that goes on does not begin with the blanks it broke at.
    while (next < text.size() && text[next] == ' ')
        ++next;
    pos = next;
    return line;
}

// Each call moves pos on by at least one character, so the loop ends.
std::vector<std::string> LinesInWidth(const std::string &text, double width) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();)
        lines.push_back(NextLineInWidth(text, pos, width));
    // An empty text gives one empty line instead of none.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

void SetFont(const std::string &name, double size) {
    P().SetFontName(name);
    P().SetFontSize(size);
    P().SetFontBold(false);
    P().SetFontItalic(false);
}

void PrintRule(double y) {
    P().Line(1, y, P().ScaleWidth(), y);
}

std::string PageText(int page) {
    return "Page - " + rt::Format(double(page), "##");
}

std::string PageTextWithSign(int page) {
    return "Page - " + rt::Str(double(page));
}

void PrintTopLine(int page, Whole rule) {
    if (page == 1) {
        const rt::DateTime now = rt::Now();
        PrintAt(1, 1, rt::Format(now, "mm/dd/yy"));
        const std::string time = rt::Format(now, "hh:nn");
        // The time's start is the right edge minus its measured width, brought to a whole twip.
        PrintAt(ToWhole(P().ScaleWidth() - P().TextWidth(time), rule), 1, time);
    } else {
        const std::string text = PageText(page);
        PrintAt(CentredX(text, rule), 1, text);
    }
}

void PrintDateAndTime() {
    const rt::DateTime now = rt::Now();
    PrintAt(1, 1, rt::Format(now, "mm/dd/yy"));
    PrintAt(P().ScaleWidth() - P().TextWidth("XX:XX"), 1, rt::Format(now, "hh:nn"));
}

double ExactCentreX(const std::string &text) {
    return (P().ScaleWidth() - P().TextWidth(text)) / 2;
}

void PrintPatientLine(double y) {
    const double w = XWidth();
    double x = 1;
    PrintAt(x, y, gsPatientName);
    // Each start comes from the previous start, not from the printed value. With a width of 120:
    // sex at 3601, date of birth 3841, social security number 5281, chart number 6481.
    x = ToWhole(30 * w + 1);
    PrintAt(x, y, gsPatientSex);
    x = ToWhole(x + 2 * w);
    PrintAt(x, y, gsPatientDOB);
    x = ToWhole(x + 12 * w);
    PrintAt(x, y, gsPatientSSN);
    x = ToWhole(x + 10 * w);
    PrintAt(x, y, gsPatientChartNo);
}

std::vector<double> ColumnStarts(const std::vector<double> &steps) {
    std::vector<double> starts;
    const double w = XWidth();
    // steps[0] is skipped. With steps {0, 5, 10} and a width of 120, the starts are 1, 601 and
    // 1801.
    for (size_t i = 0; i < steps.size(); ++i)
        starts.push_back(i == 0 ? 1.0 : ToWhole(starts.back() + steps[i] * w));
    return starts;
}

void PrintContinued(double y, Whole rule) {
    PrintAt(HalvedCentreX("Continued", rule), y, "Continued");
}

void StartSummaryDocument() {
    P().SetPaperSize(zor::printer::kPaperLetter);
    // The blank opens the document before the font is set.
    P().Print(" ");
    SetFont("Courier New", 8);
}

double SummaryLinesPerPage() {
    // Three lines are kept back from the page's height in lines.
    return P().ScaleHeight() / LineHeight() - 3;
}

namespace {

// A heading of centred lines from line 1 on, then, one empty line below
// them, the patient line, a rule two lines further, and the captions
// between that rule and a second one two lines below it.
void PrintHeadingLines(const std::vector<std::string> &centred,
                       const std::vector<Caption> &captions) {
    // The font is set again on each heading, so every measure below uses Courier New 8 after a new
    // page as well.
    P().Print(" ");
    SetFont("Courier New", 8);
    PrintTopLine(P().Page());
    const double h = LineHeight();
    int line = 0;
    for (const std::string &text : centred)
        PrintAt(CentredX(text), ++line * h, text);
    PrintPatientLine((line + 2) * h);
    const int rule = line + 4;
    PrintRule(rule * h);
    if (captions.empty()) return;
    // With h = 195: 8 x 195 - 97.5 = 1462.5, which half-even gives 1462.
    const double y = ToWhole((rule + 1) * h - h / 2);
    for (const Caption &caption : captions)
        PrintAt(caption.x, y, caption.text);
    PrintRule((rule + 2) * h);
}

const char *const kConfidential = "*** CONFIDENTIAL PATIENT INFORMATION ***";

} // namespace

void PrintSummaryHeading(const std::string &title, const std::vector<Caption> &captions) {
    PrintHeadingLines({kConfidential, Facility(), title}, captions);
}

void PrintSummaryHeadingLines(const std::vector<std::string> &titleLines,
                              const std::vector<Caption> &captions) {
    std::vector<std::string> centred = {kConfidential, Facility()};
    centred.insert(centred.end(), titleLines.begin(), titleLines.end());
    PrintHeadingLines(centred, captions);
}

void PrintPlainHeading(const std::string &title, const std::vector<Caption> &captions) {
    PrintHeadingLines({Facility(), title}, captions);
}

void PrintCentredHeading(const std::vector<std::string> &centred,
                         const std::vector<Caption> &captions) {
    PrintHeadingLines(centred, captions);
}

double DataColumnX() {
    return ToWhole(30 * XWidth() + 1);
}

std::vector<Caption> ItemDataCaptions() {
    return {{"Item", 1}, {"Data", DataColumnX()}};
}

void PrintFaceSheetHeading() {
    PrintSummaryHeading("AMBULATORY CARE RECORD BRIEF", ItemDataCaptions());
}

// ---------------------------------------------------------------- pages

PageBreaker::PageBreaker(double linesPerPage, int firstLine, std::function<void()> heading,
                         Whole rule)
    : linesPerPage_(linesPerPage), firstLine_(firstLine), line_(firstLine),
      heading_(std::move(heading)), rule_(rule) {}

double PageBreaker::Y() const {
    return line_ * LineHeight();
}

bool PageBreaker::RowDone() {
    ++line_;
    if (line_ <= linesPerPage_) return false;
    // One line left empty between the last row and "Continued".
    PrintContinued((line_ + 1) * LineHeight(), rule_);
    P().NewPage();
    // heading_ may be empty; the page then starts without a heading.
    if (heading_) heading_();
    line_ = firstLine_;
    return true;
}

bool PrintSummaryReport(int rows, const std::function<void(int row, double y)> &printRow,
                        const std::function<void()> &heading, int firstLine) {
    // The job is made before the document opens, so its destructor discards the document if
    // anything below leaves early.
    ReportJob job;
    StartSummaryDocument();
    PageBreaker pages(SummaryLinesPerPage(), firstLine, heading);
    // Only the first page's heading is printed here; PageBreaker prints the later ones.
    if (heading) heading();
    for (int row = 1; row <= rows; ++row) {
        printRow(row, pages.Y());
        pages.RowDone();
    }
    return job.Finish();
}

bool PrintListRows(zor::ListView &list, bool twoColumns, const std::function<void()> &heading,
                   int firstLine) {
    zor::ListItemList &rows = list.ListItems();
    // The row count is taken once, and rows(row) is indexed from 1.
    return PrintSummaryReport(
        rows.Count(),
        [&](int row, double y) {
            const zor::ListItem &item = rows(row);
            PrintAt(1, y, item.Text());
            if (twoColumns) PrintAt(DataColumnX(), y, item.SubItem(1));
        },
        heading, firstLine);
}

// ---------------------------------------------------------------- the job

ReportJob::ReportJob(std::string what) : what_(std::move(what)) {}

ReportJob::~ReportJob() {
    // KillDoc runs only when Finish was not reached and a document is still in progress.
    if (!finished_ && P().Printing()) P().KillDoc();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

bool ReportJob::Finish() {
    finished_ = true;
    const bool printed = P().EndDoc();
    // The pointer is reset before the error box, so the box is not shown under a busy pointer.
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!printed) {
        // The printer's own error text is shown when it has one, else a general one.
        const std::string why = P().LastError().empty() ? "the printer failed." : P().LastError();
        ErrMsg(what_ + " could not be printed: " + why);
    }
    return printed;
}

} // namespace zorvane::report
