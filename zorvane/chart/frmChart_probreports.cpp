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

// " Note n", its date one width after it and its narrative one width after
// the date.
void PrintNoteLine(const std::string &record, double line, double x0) {
    const double y = ProbGridY(line), xw = report::XWidth();
    const std::string note = " Note " + Pc(record, 4);
    report::PrintAt(x0, y, note);
    const std::string date = NoteDate(record);
    const double xd = Nearest(xw + ProbPrinter().TextWidth(note) + x0);
    report::PrintAt(xd, y, date);
    report::PrintAt(Nearest(xw + ProbPrinter().TextWidth(date) + xd), y, Pc(record, 8));
}

// "Problem ID:", "DX:", "Status:" and "Onset:" on one line from x, the
// later ones 18, 12 and 18 widths apart.
void PrintProblemFields(const std::string &record, double y, double x) {
    const double xw = report::XWidth();
    report::PrintAt(x, y, "Problem ID: " + Pc(record, 2));
    x = Nearest(18 * xw + x);
    report::PrintAt(x, y, "DX: " + Pc(record, 3));
    x = Nearest(12 * xw + x);
    report::PrintAt(x, y, "Status: " + Pc(record, 4));
    x = Nearest(18 * xw + x);
    report::PrintAt(x, y, "Onset: " + OnsetText(record));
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
    int line = 6, number = 0;
    bool captionDue = true;
    const size_t last = gaProblemRecords.empty() ? 0 : gaProblemRecords.size() - 1;
    for (size_t i = 1; i <= last; ++i) {
        const std::string &entry = gaProblemRecords[i];
        if (Pc(entry, 1) == "PROB") {
            ++number;
            captionDue = true;
            report::PrintAt(1, ProbGridY(line), std::to_string(number) + ")");
            PrintProblemFields(entry, ProbGridY(line), Nearest(4 * xw + 1));
            report::PrintAt(Nearest(4 * xw + 1), ProbGridY(line + 1), "Provider Narrative: " + Pc(entry, 6));
            line += 2;
        } else {
            // Whatever is not a problem is a note of the problem before it.
            if (captionDue) {
                report::PrintAt(Nearest(7 * xw), ProbGridY(line), "Notes:");
                ++line;
                captionDue = false;
            }
            PrintNoteLine(entry, line, Nearest(9 * xw));
            ++line;
        }
        if (line > maxLines) {
            report::PrintContinued(ProbGridY(line));
            ProbPrinter().NewPage();
            ++page;
            PrintProbHeading(title, page);
            line = 7;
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
    PrintProblemFields(problem, ProbGridY(6), 1);
    report::PrintAt(1, ProbGridY(7), "Provider Narrative: " + Pc(problem, 6));
    zor::ListItemList &notes = lvNotes.ListItems();
    const int count = notes.Count();
    if (count >= 1 && notes(1).Text() == "No Notes") {
        report::PrintAt(Nearest(3 * xw + 1), ProbGridY(8), "No Notes");
    } else {
        report::PrintAt(Nearest(3 * xw), ProbGridY(8), "Notes:");
        int line = 9;
        for (int k = 1; k <= count; ++k) {
            if (line > maxLines) {
                report::PrintContinued(ProbGridY(line));
                ProbPrinter().NewPage();
                ++page;
                PrintProbHeading(title, page);
                line = 7;
            }
            // The row's Tag is the note's entry in the problem records; a
            // Tag that names none prints an empty note.
            const long index = std::atol(notes(k).Tag().c_str());
            const std::string record = index >= 1 && size_t(index) < gaProblemRecords.size()
                                           ? gaProblemRecords[size_t(index)]
                                           : std::string();
            PrintNoteLine(record, line, Nearest(5 * xw));
            ++line;
        }
    }
    job.Finish();
}

} // namespace zorvane
