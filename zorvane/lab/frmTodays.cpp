/*
 * Shows one day's lab results from a reply already held in gsChartDataReply, then prints them.
 * Form_Load cuts the reply into records and reads the count in record 0. DisplayTests keeps the
 * data records in aRecords and fills lvTodays, one row per shown accession. Each row's tag is the
 * index of its NAME record. PrintResults walks those rows and starts a new page at every row with
 * a name. PrintHeading uses the tag to fetch the NAME record's date and detail for the heading.
 */
#include "zorvane/lab/frmTodays.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/frmChoosePat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvane {

namespace {

constexpr int kAllResults = 10;
constexpr int kAbnormalResults = 9;

std::string Piece(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// The records of a reply, cut once.
std::vector<std::string> Records(const std::string &reply, const std::string &separator) {
    // Always returns at least one record: with no separator, or no separator found, the whole
    // stripped reply is record 0. For example, "2|a|b" cut on "|" gives "2", "a" and "b".
    std::vector<std::string> records;
    const std::string text = StripEndByte(reply);
    size_t start = 0;
    while (true) {
        const size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
        records.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return records;
}

// The count record's leading number, to the nearest whole number (halves
// to even). Held wide: a large reply must not wrap it round.
int64_t RecordCount(const std::string &record) {
    // A non-number reads as 0. The clamp keeps the cast to int64_t defined when the value is huge.
    const double value = rt::RoundHalfEven(rt::Val(record));
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
}

// The report's whole numbers: nearest, halves to even.
double Whole(double v) {
    return report::ToWhole(v);
}

// Where the report's six columns start: 1, then steps of 18, 22, 8, 8 and
// 10 widths of "X", each start a whole twip.
std::array<double, 6> ReportColumns() {
    // The X width here is in the printer's units, not the window's.
    const double tw = zor::printer::Printer().TextWidth("X");
    std::array<double, 6> x{1};
    const double steps[] = {18, 22, 8, 8, 10};
    for (size_t c = 1; c < x.size(); ++c)
        x[c] = Whole(steps[c - 1] * tw + x[c - 1]);
    return x;
}

} // namespace

frmTodays::frmTodays() : Form("frmTodays") {
    SetCaption("Qorvel Zorvane - Todays Labs");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    frTodays.Move(120, 120, 8415, 6615);
    frTodays.SetForeColor(zor::RGB(128, 0, 0));
    lvTodays.Move(120, 240, 8175, 6210);
    lvTodays.SetView(zor::lvwReport);
    zor::FontSpec rows;
    rows.Name = "Small Fonts";
    rows.Size = 6;
    lvTodays.SetFont(rows);
    cmdExit.Move(8640, 240, 855, 375);
    cmdExit.SetCancel(true);
    cmdPrint.Move(8640, 720, 855, 375);
    cdlprinter.SetDialogTitle("Print Lab Results");

    cmdExit.Click = [this] { Unload(); };
    cmdPrint.Click = [this] {
        // Cancel prints nothing and says nothing.
        cdlprinter.SetCancelError(true);
        if (!cdlprinter.ShowPrinter()) return;
        PrintResults();
    };
    lvTodays.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvTodays, header); };
}

void frmTodays::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);

    static const std::pair<const char *, int> columns[] = {
        {"NAME", 13}, {"CHRT# LOC", 8}, {"Collect DT", 9}, {"TEST NAME", 15}, {"RESULT", 5},
        {"UNITS", 4}, {"NORMALS", 6},   {"SPECIMEN", 5},   {"ACN", 5},
    };
    lvTodays.ColumnHeaders().Clear();
    const int x = TextWidth("X");
    for (const auto &[caption, widths] : columns)
        lvTodays.ColumnHeaders().Add(-1, "", caption, widths * x);
    lvTodays.ListItems().Clear();

    // Any other mode keeps the captions set in the constructor, and Qualifies then shows no
    // results.
    if (gnOptionMode == kAllResults) {
        SetCaption("Qorvel Zorvane - Today's Results");
        frTodays.SetCaption(" Today's Results For Provider: " + gsUserName);
    } else if (gnOptionMode == kAbnormalResults) {
        SetCaption("Qorvel Zorvane - Today's Abnormal Results");
        frTodays.SetCaption(" Today's Abnormal Results For Provider: " + gsUserName);
    }

    const std::vector<std::string> records = Records(gsChartDataReply, gsRecordSep);
    // −1 marks a server error whose text is record 1. A count of 0 or less fills nothing, so
    // Form_Activate then reports "No Results Found".
    const int64_t count = RecordCount(records[0]);
    if (count == -1) ErrMsg(records.size() > 1 ? records[1] : std::string());
    if (count > 0) DisplayTests(count);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmTodays::Form_Activate() {
    // Form_Activate runs after Form_Load has filled the list, so an empty list here means there is
    // nothing to show.
    if (lvTodays.ListItems().Count() == 0) {
        InfoMsg("No Results Found");
        Unload();
        return;
    }
    cmdExit.SetFocus();
}

bool frmTodays::Qualifies(const std::string &test) const {
    if (gnOptionMode == kAllResults) return true;
    // Abnormal mode keeps only results with a non-empty flag (piece 5).
    if (gnOptionMode == kAbnormalResults) return !Piece(test, 5).empty();
    return false;
}

void frmTodays::FillResult(zor::ListItem &row, const std::string &test) {
    // Sub-items follow the Form_Load columns: 3 test, 4 result with flag, 5 units, 6 normals as
    // low-high, 7 specimen.
    row.SetSubItem(3, Piece(test, 3));
    row.SetSubItem(4, Piece(test, 4) + " " + Piece(test, 5));
    row.SetSubItem(5, Piece(test, 8));
    row.SetSubItem(6, Piece(test, 6) + "-" + Piece(test, 7));
    row.SetSubItem(7, Piece(test, 9));
}

void frmTodays::DisplayTests(const int64_t &iCount) {
    const std::vector<std::string> records = Records(gsChartDataReply, gsRecordSep);
    // Records the count promises but the reply lacks are empty and show
    // nothing; only those present are kept, however large the count.
    const int64_t present = std::min<int64_t>(iCount, int64_t(records.size()) - 1);
    const int64_t last = std::max<int64_t>(present, 0);

    // First pass: keep the records; count each accession's qualifying results.
    aRecords.assign(size_t(last) + 1, std::string());
    std::vector<int> qualifying;
    for (int64_t k = 1; k <= last; ++k) {
        aRecords[size_t(k)] = records[size_t(k)];
        const std::string kind = Piece(aRecords[size_t(k)], 2);
        if (kind == "NAME") {
            qualifying.push_back(0);
        } else if (kind == "TEST" && !qualifying.empty() && Qualifies(aRecords[size_t(k)])) {
            ++qualifying.back();
        }
    }

    // Second pass: one row per shown accession, one more per further result.
    zor::ListItemList &rows = lvTodays.ListItems();
    std::string lastName, lastChart;
    size_t accession = 0;
    bool shown = false;
    bool waiting = false;
    zor::ListItem *current = nullptr;
    for (int64_t k = 1; k <= last; ++k) {
        const std::string &record = aRecords[size_t(k)];
        const std::string kind = Piece(record, 2);
        if (kind == "NAME") {
            // accession steps through qualifying in the same NAME order as the first pass. An
            // accession with no qualifying result gets no row.
            shown = qualifying[accession++] > 0;
            if (!shown) continue;
            const std::string name = Piece(record, 3), chart = Piece(record, 4);
            // A later accession of the same name and chart gets a row with blank text.
            // PrintResults then keeps it on the same patient's pages.
            if (name != lastName || chart != lastChart) {
                current = &rows.Add(-1, "", name);
                current->SetSubItem(1, chart + " " + Piece(record, 5));
                lastName = name;
                lastChart = chart;
            } else {
                current = &rows.Add(-1, "", " ");
                current->SetSubItem(1, "");
            }
            current->SetSubItem(8, Piece(record, 6));
            current->SetSubItem(2, Piece(record, 7));
            // The tag is the NAME record's index, which PrintHeading reads back through aRecords.
            current->SetTag(std::to_string(k));
            waiting = true;
        } else if (kind == "TEST" && shown && Qualifies(record)) {
            // The accession's first qualifying result fills the NAME row itself. Each later result
            // gets its own row with the name, chart and date left blank.
            if (!waiting) {
                current = &rows.Add(-1, "", " ");
                current->SetSubItem(1, "");
                current->SetSubItem(2, "");
            }
            waiting = false;
            FillResult(*current, record);
        }
    }
}

// ---------------------------------------------------------------- report

void frmTodays::PrintResults() {
    auto &p = zor::printer::Printer();
    report::ReportJob job;
    const double th = p.TextHeight("X");
    // This is the last line index that fits. With ScaleHeight 15000 and an X height of 240: 15000
    // / 264 − 2 ≈ 54.8, which rounds to 55.
    const double limit = Whole(p.ScaleHeight() / (th * 1.1) - 2);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::string title =
        gnOptionMode == kAllResults ? "Today's Labs" : "Today's Abnormal Labs";

    const std::array<double, 6> starts = ReportColumns();

    std::string name, chart;
    int page = 1;
    int64_t tag = 0;
    int line = 0;
    zor::ListItemList &rows = lvTodays.ListItems();
    const int count = rows.Count();
    for (int i = 1; i <= count; ++i) {
        zor::ListItem &row = rows(i);
        // A row with a name starts a patient: the page count restarts and a fresh page is taken.
        // Blank-named rows stay under the last name and the last tag.
        if (!rt::Trim(row.Text()).empty()) {
            name = row.Text();
            chart = row.SubItem(1);
            page = 1;
            tag = static_cast<int64_t>(rt::RoundHalfEven(rt::Val(row.Tag())));
            p.NewPage();
            PrintHeading(title, page, name, chart, tag);
            // The heading ends at 9.6 X heights, so body lines start at index 10, at 11 X heights
            // down.
            line = 10;
        }
        if (line > limit) {
            const double continuedX = Whole((p.ScaleWidth() - p.TextWidth("Continued")) / 2);
            // "Continued" is printed on the line that would have overflowed, before the page
            // break.
            report::PrintAt(continuedX, Whole(th * (line * 1.1)), "Continued");
            p.NewPage();
            ++page;
            PrintHeading(title, page, name, chart, tag);
            line = 10;
        }
        const double y = Whole(th * (line * 1.1));
        for (size_t c = 0; c < starts.size(); ++c)
            report::PrintAt(starts[c], y, row.SubItem(int(c) + 2));
        ++line;
    }
    job.Finish();
}

void frmTodays::PrintHeading(const std::string &sTitle, const int &iPageNo,
                             const std::string &sName, const std::string &sChartLoc,
                             const int64_t &nTag) {
    auto &p = zor::printer::Printer();
    const double th = p.TextHeight("X");
    const double w = p.ScaleWidth();
    // Centred here keeps its fraction.
    auto centred = [&](const std::string &text, double y) {
        report::PrintAt((w - p.TextWidth(text)) / 2, y, text);
    };

    if (iPageNo == 1) {
        const rt::DateTime now = rt::Now();
        // Only the first page of a patient carries the date and time. Later pages move the title
        // up and add the page text.
        report::PrintAt(1, 1, rt::Format(now, "mm/dd/yy"));
        report::PrintAt(w - p.TextWidth("XX:XX"), 1, rt::Format(now, "hh:nn"));
        centred(sTitle, th * 2.2);
    } else {
        centred(sTitle, th * 1.1);
        centred(report::PageTextWithSign(iPageNo), th * 2.2);
    }
    report::PrintAt(1, th * 4.4, sName);
    std::string patient = sChartLoc;
    // The tag is checked against aRecords so that a missing or stale tag prints only the chart and
    // location.
    if (nTag > 0 && nTag < int64_t(aRecords.size())) {
        const std::string &record = aRecords[size_t(nTag)];
        patient += "   " + ConvertDT(Piece(record, 8), "mmm dd yyyy") + "   " + Piece(record, 9);
    }
    report::PrintAt(1, th * 5.5, patient);
    // The rule at 7 and the one at 9.6 X heights frame the column captions at 7.7. Body lines
    // start below them.
    p.Line(1, th * 7, w, th * 7);

    static const char *const captions[] = {"Collect D/T", "Test Name", "Result",
                                           "Units",       "Normals",   "Specimen"};
    const std::array<double, 6> starts = ReportColumns();
    for (size_t c = 0; c < starts.size(); ++c)
        report::PrintAt(starts[c], th * 7.7, captions[c]);
    p.Line(1, th * 9.6, w, th * 9.6);
}

} // namespace zorvane
