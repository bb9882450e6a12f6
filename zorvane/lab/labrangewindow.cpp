/*
 * Base for the lab windows that list a server report for a date range, with one reply record per
 * row of a single-column list. The derived window supplies the request, texts, print key and page
 * heading through the pure virtual methods. GetData sends the request for the two pickers' dates,
 * reads the reply's first record as a count and fills the list. The range of the last reply taken
 * into the list is kept in listedStart_ and listedEnd_, so printed headings match the rows rather
 * than the pickers. Printing passes through the printer dialog, then PrintRows pages the rows
 * under PrintPageHeading.
 */
#include "zorvane/lab/labrangewindow.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

namespace {

// The picker's value is a date serial; it is turned into a DateTime and formatted with `pattern`,
// such as "mm/dd/yy".
std::string PickerText(const zor::DatePicker &p, const char *pattern) {
    return rt::Format(rt::DateTime::FromSerial(p.Value()), pattern);
}

// The reply's records, cut once, without the end byte.
std::vector<std::string> Records(const std::string &reply) {
    std::vector<std::string> out;
    const std::string text = StripEndByte(reply);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(gsRecordSep, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + gsRecordSep.size();
    }
    return out;
}

// The count of record 1, held wide: no 16-bit limit.
long long Count(const std::string &record) {
    const double v = rt::RoundHalfEven(rt::Val(record));
    if (!std::isfinite(v)) return 0;
    return static_cast<long long>(std::max(-1e15, std::min(1e15, v)));
}

} // namespace

// Builds the controls from the window's names, lays them out and limits both pickers to 1 January
// 1950 through today. Refresh is the default button and Close the cancel button, so Enter
// refreshes and Escape closes.
LabRangeWindow::LabRangeWindow(const char *formName, const Names &n)
    : Form(formName), exit_(*this, n.exit, "&Close"), frame_(*this, n.frame, "Interim Labs View"),
      startLabel_(frame_, n.startLabel, "&Starting Date:"), start_(frame_, n.start),
      endLabel_(frame_, n.endLabel, "&Ending Date:"), end_(frame_, n.end),
      refresh_(frame_, n.refresh, "&Refresh"), print_(frame_, n.print, "&Print"),
      list_(frame_, n.list) {
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6795);
    PlaceEntryBanner(*this, panStatus);
    panStatus.Move(3840, 120, 4080, 315);
    exit_.Move(8160, 120, 1095, 375);
    exit_.SetCancel(true);
    frame_.Move(120, 960, 9135, 5295);
    startLabel_.Move(120, 300, 1215, 255);
    start_.Move(1380, 255, 1455, 315);
    endLabel_.Move(3000, 300, 1155, 255);
    end_.Move(4200, 255, 1455, 315);
    refresh_.Move(5880, 225, 1215, 375);
    refresh_.SetDefault(true);
    print_.Move(7440, 225, 1215, 375);
    list_.Move(120, 720, 8895, 4455);
    list_.SetView(zor::lvwReport);
    zor::FontSpec rows;
    rows.Name = "Courier New";
    rows.Size = 8.25;
    list_.SetFont(rows);
    panStatus.SetForeColor(zor::RGB(0, 0, 255));
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetBorderStyle(1);
    // Dates from 1950 up to today: a later date has no results yet.
    const double today = rt::Date().Serial();
    for (zor::DatePicker *p : {&start_, &end_}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyyy");
        p->SetMinDate(rt::MakeDateTime(1950, 1, 1, 0, 0)->Serial());
        p->SetMaxDate(today);
    }

    exit_.Click = [this] {
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unload();
    };
    // GetData may set the hourglass; resetting it here leaves the default pointer however GetData
    // ends.
    refresh_.Click = [this] {
        GetData();
        zor::Screen::SetMousePointer(zor::vbDefault);
    };
    print_.Click = [this] { PrintClick(); };
    list_.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(list_, header); };
}

// Fills the banner and status line and sets the range from DaysBack days before today through
// today. If DateAdd gives nothing, the range is today alone. It then applies the key gates and
// loads the first list. `reads` is a local, so it exists while that first GetData runs.
void LabRangeWindow::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    list_.ColumnHeaders().Clear();
    // One column about 132 digit widths wide, enough for a report line of that many characters in
    // the fixed-width font.
    list_.ColumnHeaders().Add(-1, "", "", 132 * TextWidth("9"));
    ShowPatientBanner(*this);
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
    const rt::DateTime today = rt::Date();
    end_.SetValue(today.Serial());
    start_.SetValue(rt::DateAdd("d", -DaysBack(), today).value_or(today).Serial());
    ApplyKeysToControls(*this);
    ReadsOfAction reads;
    GetData();
}

void LabRangeWindow::Form_Resize() {
    SyncWindowState(*this);
}

// An empty request clears the list and leaves the listed range unchanged. If no reply came and the
// server was not reached, the list and range stay as they are and the user is told. Otherwise the
// list is cleared first. A missing reply from a reached server counts as empty, which gives count
// 0 and the no-data row. A count of -1 shows record 1 as an error and keeps the old listed range.
void LabRangeWindow::GetData() {
    const std::string startText = PickerText(start_, "mm/dd/yy");
    const std::string endText = PickerText(end_, "mm/dd/yy");
    const std::string request = Request(VADT(startText), VADT(endText));
    if (request.empty()) {
        list_.ListItems().Clear();
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer(request);
    if (!read && ServerNotReached()) {
        // Not asked, the range is not said to hold no data: the list stays.
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unread(ListName() + " from " + startText + " to " + endText);
        return;
    }
    list_.ListItems().Clear();
    const std::string reply = read.value_or("");
    const std::vector<std::string> records = Records(reply);
    const long long count = Count(records[0]);
    if (count == 0) {
        list_.ListItems().Add(-1, "", NoDataText());
    } else if (count == -1) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        ErrMsg(records.size() > 1 ? records[1] : std::string());
        return;
    } else {
        // records[0] is the count: the data records are records[1] to
        // records[count], as far as the reply holds them.
        const long long last = std::min<long long>(count, (long long)records.size() - 1);
        // Empty records add no row. With a count of 5 but only three data records in the reply,
        // rows come from records 1 to 3.
        for (long long k = 1; k <= last; ++k)
            if (!records[size_t(k)].empty()) list_.ListItems().Add(-1, "", records[size_t(k)]);
        // Print is re-gated only here, so after a no-data reply it keeps its earlier state.
        print_.SetEnabled(UserHasKey(PrintKey()));
    }
    listedStart_ = PickerText(start_, "mm/dd/yyyy");
    listedEnd_ = PickerText(end_, "mm/dd/yyyy");
    zor::Screen::SetMousePointer(zor::vbDefault);
}

std::string LabRangeWindow::ListedRange() const {
    return listedStart_ + " Thru " + listedEnd_;
}

// The four lines are placed at whole multiples of the line height, so the listed range sits at 4h;
// the derived heading continues below them using the returned h.
double LabRangeWindow::PrintHeadingTop(const std::string &title) {
    auto &p = zor::printer::Printer();
    p.Print(" ");
    report::SetFont("Courier New", 8);
    p.SetCurrentY(1);
    report::PrintTopLine(p.Page());
    const double h = report::LineHeight();
    // The range of the rows listed, not the pickers as they stand now.
    const std::string lines[] = {"*** CONFIDENTIAL PATIENT INFORMATION ***", ServerFacility(), title,
                                 ListedRange()};
    for (int i = 0; i < 4; ++i)
        report::PrintAt(report::CentredX(lines[i]), (i + 1) * h, lines[i]);
    return h;
}

// With cancel-as-error on, a cancel makes ShowPrinter return false and nothing is printed. The
// dialog offers neither a selection nor print-to-file.
void LabRangeWindow::PrintClick() {
    cdlPrinter.SetCancelError(true);
    cdlPrinter.SetFlags(zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile);
    if (!cdlPrinter.ShowPrinter()) return;
    PrintRows();
}

// The PageBreaker takes the lines per page and the first row's line, and calls PrintPageHeading
// for each new page. The first page's heading is printed directly before the rows. Each row is cut
// to its first 80 characters.
void LabRangeWindow::PrintRows() {
    report::ReportJob job;
    report::StartSummaryDocument();
    report::PageBreaker pages(report::SummaryLinesPerPage(), FirstRowLine(),
                              [this] { PrintPageHeading(); });
    PrintPageHeading();
    zor::ListItemList &rows = list_.ListItems();
    const int count = rows.Count();
    for (int r = 1; r <= count; ++r) {
        report::PrintAt(1, pages.Y(), rows(r).Text().substr(0, 80));
        pages.RowDone();
    }
    job.Finish();
}

} // namespace zorvane
