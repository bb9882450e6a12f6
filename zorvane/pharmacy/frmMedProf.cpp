/*
 * Shows a patient's prescriptions within a date range, newest first. The list can be limited to
 * active and non-verified ones, sorted by column and printed. LoadMedicationProfile reads every
 * batch from "PRESCRIPTION" through a screened cross-reference and caches each record as a
 * "^"-joined row in rows_, with its issue day in issued_ at the same index. ShowPrescriptions
 * filters that cache by start_, end_ and the check box. It only calls the load when loaded_ is
 * false, so ticking the box redisplays without a read, while Refresh clears loaded_ to read with
 * the pickers' new range.
 */
#include "zorvane/pharmacy/frmMedProf.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "vantor/imfile.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/reports.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/pharmacywindow.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

constexpr const char *kFile = "PRESCRIPTION";
constexpr const char *kNoneFound = "No Prescriptions Found!";
// Records asked for in one request; every batch is read.
constexpr int32_t kBatch = 500;
// Columns of the list and where each piece of a row goes.
enum Column { ColRX, ColDrug, ColSIG, ColStatus, ColQty, ColIssued, ColLastFill, ColRem, ColDays };
// Eleven pieces: the nine columns of Column in order, then the refill count and the entry number.
constexpr int kPieces = 11;

std::string ProfileValue(vantor::IMFile &file, const std::string &field) {
    std::string v;
    file.get_Value(field, "0", v);
    return v;
}

// A date of the range as the server takes it: "mm/dd/yyyy", with the time
// of day only when there is one.
std::string FinishDate(const rt::DateTime &d) {
    std::string text = rt::Format(d, "mm/dd/yyyy");
    // A day whose time of day is zero (midnight) gets only the date part.
    if (d.seconds != 0) text += " " + rt::Format(d, "hh:nn:ss");
    return text;
}

// The picker's day; the fallback when it holds none.
rt::DateTime PickerDay(const zor::DatePicker &picker, const rt::DateTime &fallback) {
    // An empty picker gives the fallback, so an unset range still has both ends.
    if (picker.IsNull()) return fallback;
    return rt::DateTime::FromSerial(picker.Value());
}

std::optional<rt::DateTime> InternalDay(const std::string &internal) {
    // An empty or unparseable internal date gives nullopt. ShowPrescriptions then never shows that
    // row.
    if (internal.empty()) return std::nullopt;
    auto d = rt::CDate(ConvertDT(internal, "mm/dd/yyyy"));
    if (!d) return std::nullopt;
    return rt::DateValue(*d);
}

} // namespace

std::string PrescriptionStatusText(const std::string &code) {
    static const char *const kTexts[] = {"ACTIVE",   "NON-VERIFIED", "REFILL", "FOR HOLD", "PENDING",
                                         "SUSPENDED", "",            "",       "",         "",
                                         "DONE",     "EXPIRED",      "CANCELLED", "DELETED"};
    // The code is rounded half to even and used as an index: "11" gives "EXPIRED", and "2.5"
    // rounds to 2, giving "REFILL". Codes 6 to 9, anything outside 0 to 13, and non-numeric text
    // give "".
    const double n = rt::RoundHalfEven(rt::Val(code));
    if (!std::isfinite(n) || n < 0 || n > 13) return std::string();
    return kTexts[static_cast<int>(n)];
}

frmMedProf::frmMedProf() : Form("frmMedProf") {
    SetCaption("Qorvel Zorvane - Medication Profile");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);
    PlacePharmacyBanner(*this, panStatus);
    panStatus.Move(3615, 165, 3675, 270);
    cmdExit.Move(8355, 120, 975, 375);
    cmdExit.SetCancel(true);

    frMedProfileFrame.Move(45, 555, 9330, 6110);
    frMedProfileFrame.SetForeColor(zor::RGB(128, 0, 0));
    lblMedProStart.Move(120, 270, 1575, 255);
    DTPickerMedProStartDate.Move(120, 525, 1575, 315);
    lblMedProEnd.Move(1815, 270, 1575, 255);
    DTPickerMedProEndDate.Move(1815, 525, 1575, 315);
    DTPickerMedProStartDate.SetToolTipText("Enter Beginning  Date for Search");
    DTPickerMedProEndDate.SetToolTipText("Enter Most Current Date for Search");
    // Both pickers share the display format, the 1950 to 2099 range and the key tag.
    for (zor::DatePicker *p : {&DTPickerMedProStartDate, &DTPickerMedProEndDate}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyy");
        // The designed upper limit has passed; the range runs to the century's end.
        p->SetMinDate(rt::DateSerial(1950, 1, 1)->Serial());
        p->SetMaxDate(rt::DateSerial(2099, 12, 31)->Serial());
        p->SetKeyTag("ZORRXMPD");
    }
    ckActiveOnly.Move(3600, 555, 1575, 255);
    ckActiveOnly.SetValue(zor::vbChecked);
    cmdRefresh.Move(6960, 465, 975, 375);
    cmdRefresh.SetDefault(true);
    cmdRefresh.SetKeyTag("ZORRXMPR");
    cmdPrint.Move(8160, 465, 975, 375);
    cmdPrint.SetKeyTag("ZORRXMPP");
    lvMedications.Move(120, 1080, 9075, 4785);
    lvMedications.SetView(zor::lvwReport);
    lvMedications.SetFullRowSelect(true);
    cdlPrinter.SetDialogTitle("Print Medication Profile");

    cmdExit.Click = [this] {
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unload();
    };
    cmdRefresh.Click = [this] { cmdRefresh_Click(); };
    cmdPrint.Click = [this] { cmdPrint_Click(); };
    // Toggling the box redisplays the cached rows without reading the server.
    ckActiveOnly.Click = [this] { ShowPrescriptions(); };
    lvMedications.ColumnClick = [this](zor::ColumnHeader &h) { lvMedications_ColumnClick(h); };
}

void frmMedProf::Form_Load() {
    ReadsOfAction reads;
    zor::Screen::SetMousePointer(zor::vbDefault);
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    lvMedications.ColumnHeaders().Clear();
    // The prescription columns are added with three extra ones: days, refills and the entry
    // number.
    AddPrescriptionColumns(lvMedications, *this, {{"Days", 5, '9'}, {"#Refills", 5, '9'}, {"IEN", 5, '9'}});
    ShowPharmacyBanner(*this, panStatus);
    // The chart's data view; a date outside the pickers' range stops at its end.
    if (auto d = rt::CDate(gsDataViewStart)) DTPickerMedProStartDate.SetValue(d->Serial());
    if (auto d = rt::CDate(gsDataViewEnd)) DTPickerMedProEndDate.SetValue(d->Serial());
    // Clearing loaded_ makes ShowPrescriptions read from the server.
    loaded_ = false;
    ShowPrescriptions();
}

void frmMedProf::Form_Resize() {
    SyncWindowState(*this);
}

void frmMedProf::Form_Unload(int &) {
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmMedProf::LoadMedicationProfile() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    const rt::DateTime now = rt::Now();
    // Without a start date, the range begins 365 days before now at the same time of day. Without
    // an end date, it ends now.
    start_ = PickerDay(DTPickerMedProStartDate, rt::DateTime{now.days - 365, now.seconds});
    end_ = PickerDay(DTPickerMedProEndDate, now);
    // start_ and end_ are refreshed before this early return, but ShowPrescriptions calls this
    // only when loaded_ is false.
    if (loaded_) return;
    loaded_ = true;
    // What was read before stays until the server answers.
    auto notReached = [this](vantor::IMFile &f) {
        if (!ServerNotReached(f)) return false;
        zor::Screen::SetMousePointer(zor::vbDefault);
        Unread("the medication profile");
        loaded_ = false; // the next action reads it again
        return true;
    };

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kFile, false);
        return;
    }
    vantor::IMFile &f = *file;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    f.put_File(kFile);
    f.put_XRef("SC:RXMED|ZORSC1");
    f.put_Start(gsPatientIEN);
    // The finish value joins the range ends, the view number and two fixed pieces with "`"
    // separators.
    f.put_Finish(FinishDate(start_) + "`" + FinishDate(end_) + "`" +
                 std::to_string(gnViewNumber) + "`0`2");
    f.put_Max(kBatch);
    static const std::pair<const char *, const char *> fields[] = {
        {"RXNo", ".01"}, {"Issue Date", "1"}, {"Status", "100"}, {"Drug", "6"},
        {"Qty", "7"},    {"Days", "8"},       {"NoRefill", "9"}, {"SIG", "10"},
        {"Rem", "12"},   {"Last Fill", "101"}};
    for (const auto &[name, spec] : fields)
        f.put_Field(name, spec);
    int16_t ok = 0;
    f.OpenFile(ok);
    if (!ok) {
        if (notReached(f)) return;
        // An open that fails with the server reached empties the cache and clears readOk_, so the
        // list shows nothing rather than "none found".
        rows_.clear();
        issued_.clear();
        readOk_ = false;
        zor::Screen::SetMousePointer(zor::vbDefault);
        gsLastError = FileNotOpen(kFile, false);
        return;
    }
    // Every batch: a long history must not stop at the first.
    if (!ReadEveryBatch(f) && notReached(f)) return;
    rows_.clear();
    issued_.clear();
    int32_t count = 0;
    f.get_RecordCount(count);
    f.MoveFirst();
    // The loop is bounded by both the record count and EOF.
    for (int32_t i = 0; i < count; ++i) {
        int16_t eof = 0;
        f.get_EOF(eof);
        if (eof) break;
        const std::string issued = ProfileValue(f, "Issue Date"), last = ProfileValue(f, "Last Fill");
        const std::string pieces[kPieces] = {
            ProfileValue(f, "RXNo"),
            ProfileValue(f, "Drug"),
            ProfileValue(f, "SIG"),
            PrescriptionStatusText(ProfileValue(f, "Status")),
            ProfileValue(f, "Qty"),
            issued.empty() ? std::string() : ConvertDT(issued, "mm/dd/yy"),
            last.empty() ? std::string() : ConvertDT(last, "mm/dd/yy"),
            ProfileValue(f, "Rem"),
            ProfileValue(f, "Days"),
            ProfileValue(f, "NoRefill"),
            ProfileValue(f, "IEN")};
        // The pieces are joined as "rx^drug^sig^..." in Column order. GetPiece reads them back by
        // 1-based position.
        std::string row = pieces[0];
        for (int p = 1; p < kPieces; ++p)
            row += "^" + pieces[p];
        rows_.push_back(std::move(row));
        // issued_ gets an entry for every row, keeping the two vectors aligned by index.
        issued_.push_back(InternalDay(issued));
        f.MoveNext();
    }
    int16_t closed = 0;
    f.CloseFile(closed);
    readOk_ = true;
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmMedProf::ShowPrescriptions() {
    // Sorting is turned off before refilling, so rows go in the order added.
    lvMedications.SetSorted(false);
    lvMedications.ListItems().Clear();
    if (!loaded_) LoadMedicationProfile();
    // The "none found" line shows only after a good read with no rows. If every row is filtered
    // out, the list is simply empty.
    if (readOk_ && rows_.empty()) {
        lvMedications.ListItems().Add(-1, "", kNoneFound);
    } else {
        const bool activeOnly = ckActiveOnly.Value() == zor::vbChecked;
        // The newest first: the server sends the oldest first.
        for (size_t i = rows_.size(); i-- > 0;) {
            const std::optional<rt::DateTime> &day = issued_[i];
            if (!day || *day < start_ || end_ < *day) continue;
            const std::string &row = rows_[i];
            // Pieces are 1-based, so ColStatus (3) is piece 4.
            const std::string status = GetPiece(row, "^", ColStatus + 1);
            if (activeOnly && status != "ACTIVE" && status != "NON-VERIFIED") continue;
            zor::ListItem &item = lvMedications.ListItems().Add(-1, "", GetPiece(row, "^", 1));
            for (int s = 1; s < kPieces; ++s)
                item.SetSubItem(s, GetPiece(row, "^", s + 1));
        }
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmMedProf::cmdRefresh_Click() {
    ReadsOfAction reads;
    loaded_ = false;
    // Checking the box shows the rows read afresh at once; they are shown
    // again below without a second read.
    ckActiveOnly.SetValue(zor::vbChecked);
    lvMedications.ListItems().Clear();
    ShowPrescriptions();
}

void frmMedProf::lvMedications_ColumnClick(zor::ColumnHeader &header) {
    // Header indexes are 1-based: the first header is ColRX (0).
    const int column = header.Index() - 1;
    // Quantity, remaining and days columns are never sorted. Other non-date columns use the list's
    // own sort.
    if (column == ColQty || column == ColRem || column == ColDays) return;
    if (column != ColIssued && column != ColLastFill) {
        lvMedications.SetSortKey(column);
        lvMedications.SetSorted(true);
        return;
    }
    zor::ListItemList &items = lvMedications.ListItems();
    // Fewer than two rows need no sorting.
    if (items.Count() < 2) return;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    struct Row {
        double day;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;
    const int columns = lvMedications.ColumnHeaders().Count();
    for (int i = 1; i <= items.Count(); ++i) {
        zor::ListItem &item = items(i);
        Row r;
        r.cells.push_back(item.Text());
        for (int s = 1; s < columns; ++s)
            r.cells.push_back(item.SubItem(s));
        // A text that is no date counts as the earliest: empty dates go last.
        const auto d = rt::CDate(r.cells[column]);
        // A non-date counts as serial 0. With the descending order below, such rows sort after
        // every real date.
        r.day = d ? d->Serial() : 0;
        rows.push_back(std::move(r));
    }
    // Latest first; equal dates keep their order, so a click repeated
    // gives the same order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.day > b.day; });
    items.Clear();
    lvMedications.SetSorted(false);
    for (const Row &r : rows) {
        zor::ListItem &item = items.Add(-1, "", r.cells[0]);
        for (size_t s = 1; s < r.cells.size(); ++s)
            item.SetSubItem(int(s), r.cells[s]);
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// ---- The printed profile -------------------------------------------------

void frmMedProf::cmdPrint_Click() {
    // With CancelError set, ShowPrinter returns false on cancel, and nothing is printed.
    cdlPrinter.SetCancelError(true);
    cdlPrinter.SetFlags(zor::cdlPDNoSelection | zor::cdlPDHidePrintToFile);
    if (!cdlPrinter.ShowPrinter()) return;
    PrintMedicationProfile();
}

void frmMedProf::PrintMedicationProfileHeading() {
    std::string title = "MEDICATION PROFILE";
    if (ckActiveOnly.Value() == zor::vbChecked) title += " (ACTIVE and NON-VERIFIED RXS ONLY)";
    const std::string range =
        rt::Format(rt::DateTime::FromSerial(DTPickerMedProStartDate.Value()), "mm/dd/yyyy") +
        " Thru " +
        rt::Format(rt::DateTime::FromSerial(DTPickerMedProEndDate.Value()), "mm/dd/yyyy");
    // Eight column starts for the eight captions, from the widths after the leading 0.
    const std::vector<double> x = report::ColumnStarts({0, 10, 30, 25, 15, 6, 10, 12});
    static const char *const captions[] = {"RX #", "Drug",   "SIG",       "Status",
                                           "Qty",  "Issued", "Last Fill", "Rem"};
    std::vector<report::Caption> heads;
    for (size_t c = 0; c < x.size(); ++c)
        heads.push_back({captions[c], x[c]});
    report::PrintSummaryHeadingLines({title, range}, heads);
}

void frmMedProf::PrintMedicationProfile() {
    zor::ListItemList &items = lvMedications.ListItems();
    std::vector<double> x;
    report::PrintSummaryReport(
        items.Count(),
        [&](int row, double y) {
            // The column starts are worked out on the first row and kept for the rest.
            if (x.empty()) x = report::ColumnStarts({0, 10, 30, 25, 15, 6, 10, 12});
            zor::ListItem &item = items(row);
            // Cut to the columns' room; the last four are printed whole.
            static const size_t cut[] = {9, 29, 24, 14};
            for (int c = 0; c < 8; ++c) {
                std::string text = c == 0 ? item.Text() : item.SubItem(c);
                if (c < 4) text = text.substr(0, cut[c]);
                report::PrintAt(x[size_t(c)], y, text);
            }
        },
        [this] { PrintMedicationProfileHeading(); }, 11);
}

// ---- Opening -------------------------------------------------------------

void ShowMedProf() {
    // The window lives on the stack, so Show must be modal for it to outlive its showing.
    frmMedProf window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
