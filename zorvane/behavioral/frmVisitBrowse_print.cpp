// Printing of the report window's list: one printed line per row in a
// fixed-pitch font, the heading on every page, the rule, footer and
// "Continued" at the foot of a full page, and a new print job after every
// row that ends a copy or visit.
#include "zorvane/behavioral/frmVisitBrowse.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/reports.h"

#include <memory>

namespace zorvane {

namespace {

constexpr long kPrintFlags = zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile;
constexpr const char *kFont = "Courier New";
constexpr double kFontSize = 10;
constexpr int kFirstBodyRow = 4;

zor::printer::PrinterObject &P() {
    return zor::printer::Printer();
}

// The file of the n-th job of a run printed to a PDF file: the first takes
// the name chosen, later ones "name-2.pdf", "name-3.pdf" ..., so that no job
// writes over the one before.
std::string JobFile(const std::string &chosen, int job) {
    if (job <= 1) return chosen;
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? chosen.substr(0, dot) : chosen;
    const std::string extension = hasExtension ? chosen.substr(dot) : std::string();
    return stem + "-" + std::to_string(job) + extension;
}

// Gives each job of a run its own PDF file and puts the user's choice back
// at the end of the run.
class JobFiles {
public:
    JobFiles() : chosen_(P().Settings()) {}
    ~JobFiles() { P().SetSettings(chosen_); }
    void NextJob() {
        ++job_;
        if (chosen_.outputFile.empty()) return;
        zor::printer::PrintSettings settings = chosen_;
        settings.outputFile = JobFile(chosen_.outputFile, job_);
        P().SetSettings(settings);
    }

private:
    zor::printer::PrintSettings chosen_;
    int job_ = 1;
};

} // namespace

void frmVisitBrowse::SetPrintPosition(double x, double y) {
    P().SetCurrentX(x);
    P().SetCurrentY(y);
}

void frmVisitBrowse::PrintReportHeading() {
    report::SetFont(kFont, kFontSize);
    const double h = report::LineHeight();
    report::PrintTopLine(P().Page(), report::Whole::Down);
    const std::string confidential = "*** CONFIDENTIAL PATIENT INFORMATION ***";
    SetPrintPosition(report::CentredX(confidential, report::Whole::Down), h);
    P().Print(confidential);
    report::PrintRule(3 * h);
}

void frmVisitBrowse::PrintFooter(int row, double h) {
    const double y = row * h;
    SetPrintPosition(1, y);
    P().Print(sPatName);
    SetPrintPosition(report::ToWhole(26 * report::XWidth()), y);
    P().Print("HRN: " + sPatChartNo + " DOB: " + sPatDOB + "  SSN: " + sPatSSN);
    if (sReportDate.empty()) return;
    const std::string when = sReportTime.empty() ? sReportDate : sReportDate + "  " + sReportTime;
    SetPrintPosition(report::ToWhole(P().ScaleWidth() - P().TextWidth(when)), y);
    P().Print(when);
}

void frmVisitBrowse::cmdPrintReport_click() {
    auto done = [this] {
        zor::Screen::SetMousePointer(zor::vbDefault);
        if (cmdGenerateReport.Visible()) cmdGenerateReport.SetFocus();
    };
    cdlPrint.SetCancelError(true);
    cdlPrint.SetFlags(kPrintFlags);
    if (!cdlPrint.ShowPrinter()) {
        done();
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    P().SetPaperSize(zor::printer::kPaperLetter);
    report::SetFont(kFont, kFontSize);
    const double h = report::LineHeight();
    const double linesPerPage = P().ScaleHeight() / h - 5;

    // Each job ends its document; one that cannot be finished stops the run
    // with its error box, and nothing stays open.
    JobFiles files;
    auto job = std::make_unique<report::ReportJob>("The report");
    PrintReportHeading();
    int r = kFirstBodyRow;
    auto &rows = lvReportOutput.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        zor::ListItem &row = rows(i);
        SetPrintPosition(1, r * h);
        P().Print(row.Text());
        ++r;
        if (rt::Val(row.SubItem(1)) != 0) {
            if (!job->Finish()) {
                done();
                return;
            }
            files.NextJob();
            job = std::make_unique<report::ReportJob>("The report");
            PrintReportHeading();
            r = kFirstBodyRow;
        }
        if (r > linesPerPage) {
            report::PrintRule((r + 1) * h);
            int next = r + 2;
            if (bPrintFooter) PrintFooter(next++, h);
            report::PrintContinued(next * h);
            P().NewPage();
            PrintReportHeading();
            r = kFirstBodyRow;
        }
    }
    job->Finish();
    done();
}

} // namespace zorvane
