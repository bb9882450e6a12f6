// What every printed report of the program shares: bringing positions to
// whole twips, centring, the top line of a page (date and time on the first
// page, the page number on later ones), the patient line, the summary
// heading, the page break with "Continued" and the end of the document.
//
// Everything prints on zor::printer::Printer() and measures with the
// printer's current font: TextHeight("X") is one line, TextWidth("X") one
// width.
//
//     report::ReportJob job;                       // ends or throws away the document
//     report::StartSummaryDocument();
//     report::PageBreaker pages(report::SummaryLinesPerPage(), 10, heading);
//     heading();
//     for (...) { report::PrintAt(1, pages.Y(), text); pages.RowDone(); }
//     job.Finish();                                // false: the user was told why
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zor {
class ListView;
}

namespace zorvane::report {

// How a computed position becomes a whole twip.
enum class Whole {
    HalfEven, // the nearest twip, halves to the even one
    Down,     // the next whole twip below
};
double ToWhole(double twips, Whole rule = Whole::HalfEven);

// The two centring rules, for a text of `textWidth` on a page `width` wide.
// Headings: the free width brought to a whole twip, then halved with the
// remainder dropped.
double CentreRoundFirst(double width, double textWidth, Whole rule = Whole::HalfEven);
// The page break's "Continued": halved first, then brought to a whole twip.
double CentreHalveFirst(double width, double textWidth, Whole rule = Whole::HalfEven);
// The same, measured on the printer in its current font.
double CentredX(const std::string &text, Whole rule = Whole::HalfEven);
double HalvedCentreX(const std::string &text, Whole rule = Whole::HalfEven);

// One line and one width: TextHeight("X") and TextWidth("X") of the printer.
double LineHeight();
double XWidth();

// Prints a text with its top-left corner at (x, y).
void PrintAt(double x, double y, const std::string &text);
// A text as the lines it takes in a column `width` twips wide, in the
// printer's current font: broken at a blank (which goes) or after "/", ",",
// ";" or "-" where it can be, else inside a word too wide for the column
// (never fewer than one character a line). An empty text is one empty line.
std::vector<std::string> LinesInWidth(const std::string &text, double width);
// One such line: the next part of `text` from `pos` that fits `width`;
// `pos` moves past it and past the blanks it broke at.
std::string NextLineInWidth(const std::string &text, size_t &pos, double width);
// Sets the printer's font: name and size, neither bold nor italic.
void SetFont(const std::string &name, double size);
// A rule across the page, from x = 1 to the printable width.
void PrintRule(double y);

// "Page - " and the number: "Page - 2", and the form with a blank where a
// plus sign would stand, "Page -  2".
std::string PageText(int page);
std::string PageTextWithSign(int page);

// The top line, at y = 1. Page 1: today's date "mm/dd/yy" at x = 1 and the
// present time "hh:nn" ending at the right edge (its start brought to a
// whole twip by `rule`). Later pages: PageText centred (headings' rule).
void PrintTopLine(int page, Whole rule = Whole::HalfEven);

// The date and time of the first page of the lab-style and problem
// headings, at y = 1: today's date "mm/dd/yy" at x = 1, the present time
// "hh:nn" where a time as wide as "XX:XX" ends at the right edge, its start
// keeping its fraction.
void PrintDateAndTime();
// x of a text centred on the page, its fraction kept.
double ExactCentreX(const std::string &text);

// The patient line at y: name at 1, sex at 30 widths + 1, date of birth 2
// widths further, social security number 12 further, chart number 10
// further, each start a whole twip. Values never move the next start.
void PrintPatientLine(double y);

// Column starts from steps counted in widths: the first column at 1, each
// further one at the previous start plus its step, brought to a whole twip.
// steps[0] is not read (the first column has none).
std::vector<double> ColumnStarts(const std::vector<double> &steps);

// "Continued" centred (halved first) at y.
void PrintContinued(double y, Whole rule = Whole::HalfEven);

// The summary reports' document: paper size letter, one blank printed to
// open the document, "Courier New" 8.
void StartSummaryDocument();
// ScaleHeight / TextHeight("X") - 3, the fraction kept.
double SummaryLinesPerPage();

// The summary heading on the current page: top line by the printer's page
// number, "*** CONFIDENTIAL PATIENT INFORMATION ***", the facility and the
// title centred on lines 1 to 3, the patient line on line 5, a rule on line
// 7, and when there are captions, each at its start half a line above line
// 8, with a second rule on line 9.
struct Caption {
    std::string text;
    double x = 1;
};
void PrintSummaryHeading(const std::string &title, const std::vector<Caption> &captions = {});
// The same with several centred lines from line 3 on (a title and what
// follows it); the patient line, the rules and the captions move down by
// the lines added.
void PrintSummaryHeadingLines(const std::vector<std::string> &titleLines,
                              const std::vector<Caption> &captions = {});
// The heading without the confidentiality line: facility and title on
// lines 1 and 2, patient line 4, rules 6 and 8, captions half a line above
// line 7.
void PrintPlainHeading(const std::string &title, const std::vector<Caption> &captions);

// The same for any centred lines from line 1 on (the first may be a title
// of its own): the patient line one empty line below the last of them.
void PrintCentredHeading(const std::vector<std::string> &centred,
                         const std::vector<Caption> &captions);

// The two-column lists ("Item" and "Data"): the data column's start, 30
// widths + 1, and the two captions at their starts.
double DataColumnX();
std::vector<Caption> ItemDataCaptions();
// The face sheet's heading: the summary heading titled "AMBULATORY CARE
// RECORD BRIEF" with the captions "Item" and "Data". The chart's face
// sheet and the referral display's face sheet print under it.
void PrintFaceSheetHeading();

// The page machine of the reports that test for a full page after every
// row (the last one too): a full page gets "Continued" two lines below its
// last row, a new page and the heading again, and the rows go on at the
// first line.
class PageBreaker {
public:
    PageBreaker(double linesPerPage, int firstLine, std::function<void()> heading,
                Whole rule = Whole::HalfEven);
    int Line() const { return line_; }
    // Where the current line stands: Line() x TextHeight("X").
    double Y() const;
    double LinesPerPage() const { return linesPerPage_; }
    // After a row: the next line, or a new page. True when a page began.
    bool RowDone();

private:
    double linesPerPage_;
    int firstLine_;
    int line_;
    std::function<void()> heading_;
    Whole rule_;
};

// A whole summary report: the document set up, the heading, then rows 1 to
// `rows` each printed by `printRow` at y = line x TextHeight("X") from
// `firstLine` on, with the page break after every row, and the end of the
// document. False when it could not be printed (the user was told).
bool PrintSummaryReport(int rows, const std::function<void(int row, double y)> &printRow,
                        const std::function<void()> &heading, int firstLine = 10);

// A list's rows as they stand now, in the order shown, as a summary report:
// the item's text at 1 and, for two columns, sub-item 1 at DataColumnX(),
// neither cut nor wrapped.
bool PrintListRows(zor::ListView &list, bool twoColumns, const std::function<void()> &heading,
                   int firstLine = 10);

// One report from its first output to its end. Finish ends the document;
// when it cannot be printed (no printer, a file that cannot be written) the
// user is told why in an error box. Whatever happens, nothing stays open:
// a report left unfinished is thrown away, and the mouse pointer is the
// default again.
class ReportJob {
public:
    // `what` names the report in the error box ("The report").
    explicit ReportJob(std::string what = "The report");
    ~ReportJob();
    ReportJob(const ReportJob &) = delete;
    ReportJob &operator=(const ReportJob &) = delete;

    bool Finish();

private:
    std::string what_;
    bool finished_ = false;
};

} // namespace zorvane::report
