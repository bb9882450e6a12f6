// The visit form's "Rx Notes" page: the patient's Polvan and behavioral-
// health medications above the visit's prescription notes.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/forms/environment.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/listsort.h"

namespace zorvane {

namespace {

// lvBHMeds: sub-item 1 marks the rows that are no note line.
constexpr const char *kRxMarkRow = "1";
const std::string kRxSeparator(75, '_');
const std::string kRxTabBlanks(6, ' ');

// "Visit", the date and the time as four digits: hours and minutes, a
// shorter time filled with "0", seconds left off.
std::string RxVisitHeading(const std::string &date, const std::string &timeDigits) {
    std::string hhmm = timeDigits.substr(0, 4);
    hhmm.append(4 - hhmm.size(), '0');
    return std::string(28, ' ') + "Visit " + date + " " + hhmm;
}

// The note's lines (cut at CR LF, or a lone LF), each tab shown as six blanks.
std::vector<std::string> RxNoteLines(const std::string &notes) {
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    for (char c : notes) {
        if (c == '\n')
            finish();
        else if (c == '\t')
            line += kRxTabBlanks;
        else
            line += c;
    }
    finish();
    return lines;
}

} // namespace

void frmVisitReg::LayOutRxNotesPage() {
    lblPolvanMeds.Move(120, 480, 4000, 255);
    lvPolvanMeds.Move(120, 720, 11535, 1860);
    lblBHMeds.Move(120, 2640, 4000, 255);
    lvBHMeds.Move(120, 2880, 11535, 1860);
    lblRxNotes.Move(120, 4800, 4000, 255);
    txtRxNotes.Move(120, 5040, 11535, 1860);
    txtRxNotes.SetScrollBars(2);
    for (zor::ListView *l : {&lvPolvanMeds, &lvBHMeds}) l->SetView(zor::lvwReport);

    // One line per row, the mark in a hidden column; several lines may be
    // chosen for the clipboard.
    lvBHMeds.ColumnHeaders().Add(-1, "", "Medication Notes", 11535 - 360);
    lvBHMeds.ColumnHeaders().Add(-1, "", "Mark", 0);
    lvBHMeds.SetHideColumnHeaders(true);
    lvBHMeds.SetMultiSelect(true);
    lvBHMeds.SetHideSelection(false);
    SetFullRowSelect(lvBHMeds);
    lvBHMeds.LostFocus = [this] { CopySelectedNotes(); };
    lvPolvanMeds.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvPolvanMeds, header); };
}

zor::ListView *frmVisitReg::SourceVisitList() const {
    if (gbChartMode) {
        frmChart *chart = frmChart::Current();
        return chart ? &chart->lvVisit : nullptr;
    }
    for (zor::Form *form : zor::Forms())
        if (auto *visits = dynamic_cast<frmVisit *>(form)) return &visits->lvVisit;
    return nullptr;
}

bool frmVisitReg::IsPatientsVisitRow(const zor::ListItem &row) const {
    // The chart lists only its patient; the all-patient list keeps each
    // visit's patient number hidden behind its last column.
    if (gbChartMode) return true;
    return !gsPatientIEN.empty() && row.SubItem(kAllPatientIENColumn) == gsPatientIEN;
}

void frmVisitReg::LoadVisitMedications() {
    const int offset = gbChartMode ? 0 : 1;
    bMedicationsLoaded = true;
    GetVisitMedications(lvPolvanMeds);
    SetFullRowSelect(lvPolvanMeds);

    lvBHMeds.ListItems().Clear();
    zor::ListView *visits = SourceVisitList();
    if (!visits) return;
    auto add = [this](const std::string &text, const char *mark) {
        zor::ListItem &row = lvBHMeds.ListItems().Add(-1, "", text);
        row.SetSubItem(1, mark);
    };
    for (int i = 1; i <= visits->ListItems().Count(); ++i) {
        const zor::ListItem &visit = visits->ListItems()(i);
        const std::string notes = visit.SubItem(10 + offset);
        if (notes.empty() || !IsPatientsVisitRow(visit)) continue;
        if (lvBHMeds.ListItems().Count() > 1) add(kRxSeparator, kRxMarkRow);
        add(RxVisitHeading(visit.Text(), visit.SubItem(9 + offset)), kRxMarkRow);
        for (const std::string &line : RxNoteLines(notes)) add(line, "");
    }
}

void frmVisitReg::CopySelectedNotes() {
    std::string text;
    bool taken = false;
    for (int i = 1; i <= lvBHMeds.ListItems().Count(); ++i) {
        const zor::ListItem &row = lvBHMeds.ListItems()(i);
        if (!row.Selected() || row.SubItem(1) == kRxMarkRow) continue;
        taken = true;
        text += row.Text() + "\r\n";
    }
    if (!taken) return;
    zor::Clipboard::Clear();
    zor::Clipboard::SetText(text);
}

} // namespace zorvane
