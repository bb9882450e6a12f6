// The chart's summary reports: the face sheet, the purposes of visit, the
// health summary and the women's health summary, each the rows of one
// chart list in one or two columns under the summary heading; the column
// reports (education, appointments, radiology, medication profile), the
// allergy report and the diabetes summary.
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/common/reports.h"

#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"

#include <string>
#include <vector>

namespace zorvane {

namespace {

// The list's rows as they stand now, in the order shown.
void PrintListReport(zor::ListView &list, bool twoColumns, const std::function<void()> &heading) {
    report::PrintListRows(list, twoColumns, heading);
}

} // namespace

void frmChart::PrintFaceSheet() {
    PrintListReport(lvReferralRec, true, [this] { PrintFaceHeading(); });
}

void frmChart::PrintFaceHeading() {
    report::PrintFaceSheetHeading();
}

void frmChart::PrintPOVSheet() {
    PrintListReport(lvPOVs, true, [this] { printPOVheading(); });
}

void frmChart::printPOVheading() {
    report::PrintSummaryHeading("PURPOSE of VISIT SUMMARY");
}

void frmChart::PrintHealthSum() {
    PrintListReport(lvHealthSum, false, [this] { PrintHealthSumHeading(); });
}

void frmChart::PrintHealthSumHeading() {
    report::PrintSummaryHeading("HEALTH SUMMARY");
}

void frmChart::PrintWomensHlth() {
    PrintListReport(lvTarselDisplay, false, [this] { PrintWomensHlthHeading(); });
}

void frmChart::PrintWomensHlthHeading() {
    report::PrintSummaryHeading("WOMEN'S HEALTH SUMMARY");
}

} // namespace zorvane

// ---- The column reports -----------------------------------------------------
// Education, appointments, radiology and the medication profile: one list
// row a printed line, each value in its column, cut to the column's
// greatest length. A column starts `step` widths of "X" right of the one
// before it; a caption may stand apart from its values (`captionStep`).

namespace zorvane {

namespace {

struct ReportColumn {
    const char *caption;
    int subItem;        // 0: the item's text
    double step;        // from the previous column's start; not read for the first
    double captionStep; // the caption's, from the previous caption's start
    size_t cut;         // greatest length printed; 0: whole
};

// Each list column printed by the four reports, in order.
const std::vector<ReportColumn> kEducationColumns = {
    {"Date", 0, 0, 0, 0},     {"Topic", 1, 22, 22, 35}, {"Length", 2, 37, 37, 10},
    {"Level", 3, 12, 12, 10},
    // Captioned "Comment": the comment it names, not the provider.
    {"Comment", 6, 12, 12, 20},
};
const std::vector<ReportColumn> kAppointmentColumns = {
    {"Appt Date", 0, 0, 0, 0},   {"Time", 1, 12, 12, 10}, {"Clinic", 2, 12, 12, 35},
    {"Length", 3, 37, 37, 20},   {"Type", 4, 22, 22, 20},
};
const std::vector<ReportColumn> kRadiologyColumns = {
    {"Visit Date", 0, 0, 0, 15}, {"Rad Procedure", 1, 17, 17, 25}, {"Impression", 2, 27, 27, 35},
    {"DX Code", 3, 37, 37, 6},   {"Provider", 4, 8, 8, 20},        {"Abnormal", 5, 22, 22, 6},
};
// "RX #" stands 22 widths right of "Provider", its values 21: the captions
// from there on stand one width right of their values.
const std::vector<ReportColumn> kMedicationColumns = {
    {"Visit Date", 0, 0, 0, 15}, {"Medication", 1, 17, 17, 25}, {"SIG", 2, 27, 27, 25},
    {"Qty", 3, 27, 27, 7},       {"Days", 4, 5, 5, 5},          {"Provider", 5, 5, 5, 20},
    {"RX #", 6, 21, 22, 10},     {"Rem", 7, 12, 12, 6},
};

std::vector<double> Starts(const std::vector<ReportColumn> &columns, bool captions) {
    std::vector<double> steps;
    for (const ReportColumn &c : columns)
        steps.push_back(captions ? c.captionStep : c.step);
    return report::ColumnStarts(steps);
}

std::vector<report::Caption> Captions(const std::vector<ReportColumn> &columns) {
    const std::vector<double> starts = Starts(columns, true);
    std::vector<report::Caption> captions;
    for (size_t i = 0; i < columns.size(); ++i)
        captions.push_back({columns[i].caption, starts[i]});
    return captions;
}

// The list's rows as they stand now, in the order shown, from `firstLine`
// of every page. A column that a row lacks prints empty.
void PrintColumnReport(zor::ListView &list, const std::vector<ReportColumn> &columns,
                       const std::function<void()> &heading, int firstLine = 10) {
    zor::ListItemList &rows = list.ListItems();
    std::vector<double> starts;
    report::PrintSummaryReport(
        rows.Count(),
        [&](int row, double y) {
            if (starts.empty()) starts = Starts(columns, false);
            const zor::ListItem &item = rows(row);
            for (size_t i = 0; i < columns.size(); ++i) {
                const ReportColumn &c = columns[i];
                std::string value = c.subItem == 0 ? item.Text() : item.SubItem(c.subItem);
                if (c.cut && value.size() > c.cut) value.resize(c.cut);
                report::PrintAt(starts[i], y, value);
            }
        },
        heading, firstLine);
}

// The dates of the range the medication list was last read for, as the
// heading prints them: "mm/dd/yyyy Thru mm/dd/yyyy".
std::string MedicationRange(frmChart &f) {
    std::string start = f.Meds().loadedStart, end = f.Meds().loadedEnd;
    if (start.empty() && end.empty()) {
        // Never read: the pickers' range, which the list would be read for.
        auto text = [](const zor::DatePicker &p) {
            return rt::Format(rt::DateTime::FromSerial(p.Value()), "mm/dd/yyyy");
        };
        start = text(f.DTPickerMedStartDate);
        end = text(f.DTPickerMedEndDate);
    }
    return start + " Thru " + end;
}

} // namespace

void frmChart::PrintEdProto() {
    PrintColumnReport(lvEDProto, kEducationColumns, [this] { PrintEdProtoHeading(); });
}

void frmChart::PrintEdProtoHeading() {
    report::PrintSummaryHeading("EDUCATION PROTOCOL SUMMARY", Captions(kEducationColumns));
}

void frmChart::PrintSDAppt() {
    PrintColumnReport(lvSDAppt, kAppointmentColumns, [this] { PrintSDApptHeading(); });
}

void frmChart::PrintSDApptHeading() {
    report::PrintSummaryHeading("APPOINTMENT SUMMARY", Captions(kAppointmentColumns));
}

void frmChart::PrintRadiology() {
    PrintColumnReport(lvXRAY, kRadiologyColumns, [this] { PrintRadiologyHeading(); });
}

void frmChart::PrintRadiologyHeading() {
    report::PrintSummaryHeading("RADIOLOGY SUMMARY", Captions(kRadiologyColumns));
}

void frmChart::PrintMedProfile() {
    // The heading is one line taller: rows from line 11.
    PrintColumnReport(lvMedications, kMedicationColumns, [this] { PrintMedProfileHeading(); }, 11);
}

void frmChart::PrintMedProfileHeading() {
    report::PrintSummaryHeadingLines({"POLVAN MEDICATION PROFILE", MedicationRange(*this)},
                                     Captions(kMedicationColumns));
}

// ---- Allergies ----------------------------------------------------------------
// Agent, item and value, nothing cut. An agent's further rows hold a blank
// agent; on the first row of a later page the agent is named again, with
// " (Continued)".

namespace {

std::vector<double> AllergyStarts() {
    return report::ColumnStarts({0, 35, 15});
}

} // namespace

void frmChart::PrintAllergyReport() {
    report::ReportJob job("The allergy report");
    report::StartSummaryDocument();
    std::string lastAgent;
    bool pageStart = false;
    report::PageBreaker pages(report::SummaryLinesPerPage(), 10, [&] {
        PrintAllergyHeading();
        pageStart = true;
    });
    PrintAllergyHeading();
    zor::ListItemList &rows = lvSpecials.ListItems();
    const int count = rows.Count();
    const std::vector<double> starts = AllergyStarts();
    for (int row = 1; row <= count; ++row) {
        const zor::ListItem &item = rows(row);
        const std::string agent = item.Text();
        if (agent != " ") lastAgent = agent;
        const double y = pages.Y();
        report::PrintAt(1, y, agent == " " && pageStart ? lastAgent + " (Continued)" : agent);
        pageStart = false;
        report::PrintAt(starts[1], y, item.SubItem(1));
        report::PrintAt(starts[2], y, item.SubItem(2));
        pages.RowDone();
    }
    job.Finish();
}

void frmChart::PrintAllergyHeading() {
    const std::vector<double> starts = AllergyStarts();
    report::PrintPlainHeading("ALLERGY/ADVERSE REACTION REPORT",
                              {{"Agent", starts[0]}, {"Items", starts[1]}, {"Data", starts[2]}});
}

// ---- The diabetes summary -------------------------------------------------------
// The summary's lines as the list holds them, in "Courier New" 10, without
// a heading: whole lines to a page, "Continued" right under a full page's
// last line, and no page after the last line.

void frmChart::PrintDiabCare() {
    auto &p = zor::printer::Printer();
    report::ReportJob job("The diabetes summary");
    p.SetPaperSize(zor::printer::kPaperLetter);
    p.Print(" ");
    report::SetFont("Courier New", 10);
    const double linesPerPage = rt::RoundHalfEven(report::SummaryLinesPerPage());
    zor::ListItemList &rows = lvSpecials.ListItems();
    const int count = rows.Count();
    int line = 1;
    for (int row = 1; row <= count; ++row) {
        if (line > linesPerPage) {
            report::PrintContinued(line * report::LineHeight());
            p.NewPage();
            line = 1;
        }
        report::PrintAt(1, line * report::LineHeight(), rows(row).Text());
        ++line;
    }
    job.Finish();
}

} // namespace zorvane
