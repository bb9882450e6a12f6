// The Problems tab's two reports: the problem list, every problem followed
// by its notes, and the picked problem with the notes lvNotes shows. They
// set no font: they measure and print in the printer's font as it stands,
// on a grid of 1.1 line heights under the problem heading.
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reports.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zorvane {

namespace {

zor::printer::PrinterObject &ProbPrinter() {
    return zor::printer::Printer();
}

double ProbGridY(double n) {
    return n * 1.1 * report::LineHeight();
}

double Nearest(double v) {
    return report::ToWhole(v);
}

std::string Pc(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// The onset as printed: nothing for none, else what the date conversion
// gives, its text for a date it cannot read included.
std::string OnsetText(const std::string &record) {
    const std::string onset = Pc(record, 5);
    return onset.empty() ? std::string() : ConvertDT(onset, "mm/dd/yy");
}

// A note date that cannot be read prints as an empty column.
std::string NoteDate(const std::string &record) {
    const std::string date = Pc(record, 10);
    if (date.empty()) return {};
    std::string text = ConvertDT(date, "mm/dd/yy");
    if (text.rfind("INVALID", 0) == 0) text.clear();
    return text;
}

// A text from x, on as many lines as it takes up to the right edge.
int PrintToEdge(double x, double line, const std::string &text) {
    const auto lines = report::LinesInWidth(text, ProbPrinter().ScaleWidth() - x);
    for (size_t k = 0; k < lines.size(); ++k)
        report::PrintAt(x, ProbGridY(line + double(k)), lines[k]);
    return static_cast<int>(lines.size());
}

// " Note n", its date one width after it and its narrative one width after
// the date, the narrative going on under itself when it is long. Gives the
// lines it took (with `print` false it only counts them).
int NoteLine(const std::string &record, double line, double x0, bool print = true) {
    const double xw = report::XWidth();
    const std::string note = " Note " + Pc(record, 4);
    const std::string date = NoteDate(record);
    const double xd = Nearest(xw + ProbPrinter().TextWidth(note) + x0);
    const double xn = Nearest(xw + ProbPrinter().TextWidth(date) + xd);
    if (!print)
        return static_cast<int>(
            report::LinesInWidth(Pc(record, 8), ProbPrinter().ScaleWidth() - xn).size());
    report::PrintAt(x0, ProbGridY(line), note);
    report::PrintAt(xd, ProbGridY(line), date);
    return PrintToEdge(xn, line, Pc(record, 8));
}

// "Problem ID:", "DX:", "Status:" and "Onset:" from x, the later ones 18,
// 12 and 18 widths apart. A field too wide for its column goes on under
// itself; the diagnosis, the long one, goes on across the whole width once
// the lines of Status and Onset are past. Gives the lines taken (with
// `print` false it only counts them).
int ProblemFields(const std::string &record, double line, double x, bool print = true) {
    const double xw = report::XWidth(), edge = ProbPrinter().ScaleWidth();
    const double x1 = Nearest(18 * xw + x), x2 = Nearest(12 * xw + x1), x3 = Nearest(18 * xw + x2);
    const auto id = report::LinesInWidth("Problem ID: " + Pc(record, 2), x1 - x - xw);
    const auto status = report::LinesInWidth("Status: " + Pc(record, 4), x3 - x2 - xw);
    const auto onset = report::LinesInWidth("Onset: " + OnsetText(record), edge - x3);
    const size_t beside = std::max(status.size(), onset.size());
    std::vector<std::string> dx;
    const std::string diagnosis = "DX: " + Pc(record, 3);
    for (size_t pos = 0; pos < diagnosis.size();)
        dx.push_back(
            report::NextLineInWidth(diagnosis, pos, dx.size() < beside ? x2 - x1 - xw : edge - x1));
    const size_t height = std::max({id.size(), dx.size(), beside});
    if (print) {
        const std::pair<double, const std::vector<std::string> *> fields[] = {
            {x, &id}, {x1, &dx}, {x2, &status}, {x3, &onset}};
        for (const auto &[at, lines] : fields)
            for (size_t k = 0; k < lines->size(); ++k)
                report::PrintAt(at, ProbGridY(line + double(k)), (*lines)[k]);
    }
    return static_cast<int>(height);
}

int MaxLines() {
    return static_cast<int>(rt::RoundHalfEven(ProbPrinter().ScaleHeight() / (1.1 * report::LineHeight()) - 4));
}

} // namespace

void frmChart::PrintProbHeading(const std::string &sTitle, const int &iPage) {
    ProbPrinter().SetCurrentY(1);
    const double th = report::LineHeight(), xw = report::XWidth();
    int k = 2;
    if (iPage == 1) report::PrintDateAndTime();
    report::PrintAt(report::ExactCentreX(sTitle), ProbGridY(1), sTitle);
    if (iPage != 1) {
        const std::string text = report::PageTextWithSign(iPage);
        report::PrintAt(report::ExactCentreX(text), ProbGridY(2), text);
        k = 3;
    }
    report::PrintRule((k + 1) * th);
    // Each field starts a few widths after the text before it, however long.
    const double y = (k + 1) * 1.35 * th;
    const std::string name = "Patient Name: " + lblName.Caption();
    report::PrintAt(1, y, name);
    const std::string dob = "DOB: " + lblDOB.Caption();
    const double xD = Nearest(xw * (double(name.size()) + 3));
    report::PrintAt(xD, y, dob);
    const std::string ssn = "SSN: " + lblSSN.Caption();
    const double xS = Nearest(xw * (double(dob.size()) + 2) + xD);
    report::PrintAt(xS, y, ssn);
    report::PrintAt(Nearest(xw * (double(ssn.size()) + 2) + xS), y, "HRN: " + lblChartNo.Caption());
    report::PrintRule((k + 3) * 1.2 * th);
}

void frmChart::PrintList() {
    report::ReportJob job("The problem list");
    const int maxLines = MaxLines();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::string title = "Problem List";
    int page = 1;
    PrintProbHeading(title, page);
    const double xw = report::XWidth();
    auto newPage = [&](int line) {
        report::PrintContinued(ProbGridY(line));
        ProbPrinter().NewPage();
        ++page;
        PrintProbHeading(title, page);
    };
    int line = 6, number = 0, first = 6;
    bool captionDue = true;
    const size_t last = gaProblemRecords.empty() ? 0 : gaProblemRecords.size() - 1;
    for (size_t i = 1; i <= last; ++i) {
        const std::string &entry = gaProblemRecords[i];
        const bool problem = Pc(entry, 1) == "PROB";
        // An entry ends by the line after the page's last at the latest: a
        // long one goes whole onto the next page.
        const int height =
            problem ? ProblemFields(entry, 0, Nearest(4 * xw + 1), false) +
                          int(report::LinesInWidth("Provider Narrative: " + Pc(entry, 6),
                                                   ProbPrinter().ScaleWidth() - Nearest(4 * xw + 1))
                                  .size())
                    : (captionDue ? 1 : 0) + NoteLine(entry, 0, Nearest(9 * xw), false);
        if (line > first && line + height - 1 > maxLines + 1) {
            newPage(line);
            line = first = 7;
        }
        if (problem) {
            ++number;
            captionDue = true;
            report::PrintAt(1, ProbGridY(line), std::to_string(number) + ")");
            line += ProblemFields(entry, line, Nearest(4 * xw + 1));
            line += PrintToEdge(Nearest(4 * xw + 1), line, "Provider Narrative: " + Pc(entry, 6));
        } else {
            // Whatever is not a problem is a note of the problem before it.
            if (captionDue) {
                report::PrintAt(Nearest(7 * xw), ProbGridY(line), "Notes:");
                ++line;
                captionDue = false;
            }
            line += NoteLine(entry, line, Nearest(9 * xw));
        }
        if (line > maxLines) {
            newPage(line);
            line = first = 7;
        }
    }
    job.Finish();
}

void frmChart::PrintProb() {
    report::ReportJob job("The problem report");
    const int maxLines = MaxLines();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::string title = "Problem";
    int page = 1;
    PrintProbHeading(title, page);
    const double xw = report::XWidth();
    const std::string &problem = gsSelectedProblemRecord;
    int line = 6;
    line += ProblemFields(problem, line, 1);
    line += PrintToEdge(1, line, "Provider Narrative: " + Pc(problem, 6));
    zor::ListItemList &notes = lvNotes.ListItems();
    const int count = notes.Count();
    if (count >= 1 && notes(1).Text() == "No Notes") {
        report::PrintAt(Nearest(3 * xw + 1), ProbGridY(line), "No Notes");
    } else {
        report::PrintAt(Nearest(3 * xw), ProbGridY(line), "Notes:");
        ++line;
        bool pageEmpty = false;
        for (int k = 1; k <= count; ++k) {
            // The row's Tag is the note's entry in the problem records; a
            // Tag that names none prints an empty note.
            const long index = std::atol(notes(k).Tag().c_str());
            const std::string record = index >= 1 && size_t(index) < gaProblemRecords.size()
                                           ? gaProblemRecords[size_t(index)]
                                           : std::string();
            const int height = NoteLine(record, 0, Nearest(5 * xw), false);
            // A note stands whole on the page's lines.
            if (line > maxLines || (!pageEmpty && line + height - 1 > maxLines)) {
                report::PrintContinued(ProbGridY(line));
                ProbPrinter().NewPage();
                ++page;
                PrintProbHeading(title, page);
                line = 7;
                pageEmpty = true;
            }
            line += NoteLine(record, line, Nearest(5 * xw));
            pageEmpty = false;
        }
    }
    job.Finish();
}

} // namespace zorvane
