/*
 * Reads a patient's medications and the pharmacy's site parameters through record sets and leaves
 * them in shared globals or a report list. A visit-medication read runs Create, SetUp, Read, then
 * Rows or Empty, and Close; GetVisitMedications runs that order and lays the rows into a list
 * view. ReadPrescriptionArrays fills thirteen parallel arrays, each counted from 1, with one
 * prescription a position, and works out refills done and left from the record's refill entries.
 * ReadPharmacySiteParameters walks three files in turn on one record set. It restores the earlier
 * flags whenever the server cannot be reached.
 */
#include "zorvane/chart/medications.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

#include <cmath>

namespace zorvane {

namespace {

constexpr const char *kVisitMedFile = "V MEDICATION";
constexpr const char *kUnreadMedications = "the medications";
// The most rows a single request asks for; Read keeps asking until the walk ends.
constexpr int32_t kVisitMedBatch = 500;

// The text of `field` under the entry key `key`; the default key "0" is the record the set stands
// on.
std::string Value(vantor::IMFile &file, const std::string &field, const std::string &key = "0") {
    std::string v;
    file.get_Value(field, key, v);
    return v;
}

// The arrays of one prescription each, counted from 1.
std::vector<std::string> *const kRXArrays[] = {
    &gaRXNumber,         &gaRXIEN,         &gaRXDrugName,    &gaRXDrugIEN,   &gaRXSig,
    &gaRXStatus,         &gaRXQty,         &gaRXDaysSupply,  &gaRXIssueDate, &gaRXLastFill,
    &gaRXRefillsOrdered, &gaRXRefillsDone, &gaRXRefillsLeft,
};

// An InternalDate as a plain whole number moved by `by` (no calendar).
std::string DayNumber(const std::string &internal, long by) {
    // Only the whole part counts: "3240115.08" moved by -1 gives "3240114".
    return rt::Format(std::floor(rt::Val(internal)) + by, "0");
}

} // namespace

// ---- Visit medications ------------------------------------------------------

VisitMedicationRead::VisitMedicationRead() = default;
// Closing here means a read left open on an early return still releases its record set.
VisitMedicationRead::~VisitMedicationRead() {
    Close();
}

bool VisitMedicationRead::Create() {
    file_ = NewRecordSet();
    return file_ != nullptr;
}

// For example, start "A", end "B" and gnViewNumber 3 give "A`B`3`0`2".
std::string VisitMedicationFinish(const std::string &start, const std::string &end) {
    return start + "`" + end + "`" + std::to_string(gnViewNumber) + "`0`2";
}

// Create must have succeeded first, as this and Read dereference file_ unchecked.
void VisitMedicationRead::SetUp(const std::string &start, const std::string &end) {
    vantor::IMFile &f = *file_;
    f.put_File(kVisitMedFile);
    f.put_XRef("SC:POLVANMED|ZORSC1");
    f.put_Start(gsPatientIEN);
    f.put_Finish(VisitMedicationFinish(start, end));
    // Read to the end in few requests: each waits before its reply.
    f.put_Max(kVisitMedBatch);
    // The field names set here are the ones Read asks Value for.
    SetFields(f, {{"Med", ".01"},
                  {"SIG", ".05"},
                  {"Qty", ".06"},
                  {"Days", ".07"},
                  {"Comment", "1101"},
                  {"Pnum", "1102"},
                  {"Prov", "1202"},
                  {"Visit", ".03"}});
}

// Rows are dropped first, so a failed Read leaves no rows from an earlier one.
bool VisitMedicationRead::Read() {
    rows_.clear();
    vantor::IMFile &f = *file_;
    if (!OpenRecordSet(f)) return false;
    // Every batch: the record set's 25 a request would cut the list unseen.
    // A list cut short by a lost server is not the list.
    if (!ReadEveryBatch(f) && ServerNotReached(f)) return false;
    // A set whose record count is 0 also ends the walk, so an empty reply gives no rows.
    f.MoveFirst();
    for (;;) {
        int16_t eof = 0;
        f.get_EOF(eof);
        int32_t count = 0;
        f.get_RecordCount(count);
        if (eof || count == 0) break;
        VisitMedication m;
        // The visit's date is turned into the list's own form, which AddVisitMedicationRows
        // compares row to row.
        m.date = ConvertDT(Value(f, "Visit"), "mm/dd/yy@hh:nn");
        m.med = Value(f, "Med");
        m.sig = Value(f, "SIG");
        m.qty = Value(f, "Qty");
        m.days = Value(f, "Days");
        m.prov = Value(f, "Prov");
        m.pnum = Value(f, "Pnum");
        m.comment = Value(f, "Comment");
        rows_.push_back(std::move(m));
        f.MoveNext();
    }
    return true;
}

// False when no record set was made, so it can be asked after a failed Create.
bool VisitMedicationRead::NotReached() { return file_ && ServerNotReached(*file_); }

void VisitMedicationRead::Close() {
    if (!file_) return;
    CloseRecordSet(*file_);
    file_.reset();
}

// Each column's width is its character count times the width of "9" or "X". For example, "Visit
// Date" at 15 with a "9" 7 units wide gets 105.
void SetVisitMedicationColumns(zor::ListView &list, double nineWidth, double xWidth) {
    struct Column {
        const char *caption;
        int count;
        bool nine;
    };
    static const Column columns[] = {{"Visit Date", 15, true}, {"Medication", 20, false},
                                     {"SIG", 25, true},        {"Qty", 7, true},
                                     {"Days", 5, true},        {"Provider", 25, true},
                                     {"RX #", 10, false},      {"Comment", 6, false}};
    // Items and headers are both cleared, so calling this again rebuilds the list rather than
    // adding columns.
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    for (const Column &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption,
                                 static_cast<int>(c.count * (c.nine ? nineWidth : xWidth)));
}

void AddVisitMedicationRows(zor::ListView &list, const std::vector<VisitMedication> &rows) {
    std::string previous;
    for (const VisitMedication &m : rows) {
        // A date the same as the row above shows as a single space, so a visit's rows group under
        // one date.
        zor::ListItem &row = list.ListItems().Add(-1, "", m.date != previous ? m.date : " ");
        previous = m.date;
        // These are the subitems 1 to 7, in the order of the columns after "Visit Date".
        const std::string *subs[] = {&m.med, &m.sig, &m.qty, &m.days, &m.prov, &m.pnum, &m.comment};
        for (int i = 0; i < 7; ++i)
            row.SetSubItem(i + 1, *subs[i]);
    }
}

void GetVisitMedications(zor::ListView &list) {
    VisitMedicationRead read;
    if (!read.Create()) {
        gsLastError = FileObjectFailed(kVisitMedFile, false);
        return;
    }
    // The window is the data view's, gsDataViewStart to gsDataViewEnd.
    read.SetUp(gsDataViewStart, gsDataViewEnd);
    // A failed open resets the record set, its file's name too.
    if (!read.Read()) {
        if (read.NotReached()) {
            gsLastError = kServerNotReached;
            Unread(kUnreadMedications);
            return;
        }
        gsLastError = FileNotOpen(kVisitMedFile, false);
        return;
    }
    const zor::Form *window = list.Parent();
    // A list without a parent form gets widths of 0, so every column is 0 wide.
    const double nine = window ? std::round(window->TextWidth("9")) : 0;
    const double x = window ? std::round(window->TextWidth("X")) : 0;
    SetVisitMedicationColumns(list, nine, x);
    // An empty first "Med" counts as none found, just as no rows do; the columns are already set
    // when the message row goes in.
    if (read.Empty()) {
        list.ListItems().Add(-1, "", "No Polvan Medication Data Found");
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    AddVisitMedicationRows(list, read.Rows());
    // The Empty branch returns without this call; the destructor closes that read.
    read.Close();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// A function-local static, so every caller sets and reads the same function object.
std::function<int(const std::string &text)> &PolvanMedsTextWidth() {
    static std::function<int(const std::string &)> width;
    return width;
}

// ---- Prescription arrays ----------------------------------------------------

void ClearPrescriptionArrays() {
    // Entry 0 is unused: one empty entry is entry 1.
    for (std::vector<std::string> *a : kRXArrays)
        a->assign(2, std::string());
    // gnRXCount 0 with two-entry arrays is the state a failed read leaves.
    gnRXCount = 0;
}

// Both bounds are strict, so widening them by a day takes in the whole of each end day. For
// example, start 3240115.08 and end 3240120.5 give greater than "3240114" and less than "3240121".
std::string PrescriptionCondition(const std::string &start, const std::string &end) {
    return "52!.01 .GT. \"0\" AND 52;1 .GT. \"" + DayNumber(start, -1) + "\" AND 52;1 .LT. \"" +
           DayNumber(end, 1) + "\"";
}

bool ReadPrescriptionArrays(const std::string &start, const std::string &end) {
    ClearPrescriptionArrays();
    // The defaults are set before the read, so a failed open leaves a pharmacy patient with the
    // default status.
    gsPharmacyPatientStatus = gsDefaultPatientStatus;
    gbPharmacyPatient = kTrue;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return false;
    vantor::IMFile &f = *file;
    f.put_File("PHARMACY PATIENT");
    f.put_XRef("B");
    f.put_Start(gsPatientIEN);
    f.put_Finish(gsPatientIEN);
    SetFields(f, {{".01", ".01"},
                  {"Patient Status", "3"},
                  {"RX#", "52!.01"},
                  {"Drug", "52!1"},
                  {"Status", "52!2"},
                  {"Issue Date", "F52:52!.01~\"0\":1"},
                  {"Qty", "F52:52!.01~\"0\":7"},
                  {"Days", "F52:52!.01~\"0\":8"},
                  {"Rem", "F52:52!.01~\"0\":9"},
                  {"SIG", "F52:52!.01~\"0\":10"},
                  {"Refill Date", "F52:52!.01~\"1\":52!.01"},
                  {"Last Fill", "F52:52!.01~\"2\":22"},
                  {"Drug IEN", "F52:52!.01~\"0\":6"}});
    f.put_Condition(PrescriptionCondition(start, end));
    if (!OpenRecordSet(f)) return false;

    // An empty ".01" means the patient has no pharmacy record; the status then keeps its default.
    if (Value(f, ".01").empty()) {
        gbPharmacyPatient = kFalse;
    } else {
        const std::string status = Value(f, "Patient Status");
        if (!status.empty()) gsPharmacyPatientStatus = status;
    }
    int32_t n = 0;
    // Builds the set of the record's prescription entries; n is their count.
    f.CreateFieldSet("RX#", n);
    // The count must never pass the arrays' end.
    if (n > INT16_MAX) n = INT16_MAX;
    if (n > 0)
        for (std::vector<std::string> *a : kRXArrays)
            a->assign(static_cast<size_t>(n) + 1, std::string());
    // After the clamp n fits in 16 bits, so the cast keeps its value.
    gnRXCount = static_cast<int16_t>(n);
    std::string rxEntries, refillEntries;
    f.get_IENS("RX#", rxEntries);
    f.get_IENS("Refill Date", refillEntries);
    // The refill entries of all the record's prescriptions, "^"-separated; each prescription below
    // picks out its own.
    const int refills = refillEntries.empty() ? 0 : GetNumOfPieces(refillEntries, "^");

    const std::string record = Value(f, "IEN");
    for (int b = n; b >= 1; --b) {
        const std::string k = std::to_string(b);
        // The b-th "^" piece of the entry list is the key of the b-th prescription.
        const std::string entry = GetPiece(rxEntries, "^", b);
        gaRXNumber[b] = Value(f, "RX#", entry);
        gaRXIEN[b] = Value(f, "RX#-P", entry);
        // The prescription's own values come under its entry number: a
        // prescription without one of them must not take the next one's.
        const std::string own = record + "," + gaRXIEN[b];
        // The drug name and status are read under the position b itself, not under the entry key.
        gaRXDrugName[b] = Value(f, "Drug", k);
        gaRXDrugIEN[b] = Value(f, "Drug IEN-P", own);
        gaRXSig[b] = Value(f, "SIG", own);
        gaRXStatus[b] = Value(f, "Status", k);
        gaRXQty[b] = Value(f, "Qty", own);
        gaRXDaysSupply[b] = Value(f, "Days", own);
        const std::string issued = Value(f, "Issue Date", own);
        if (!issued.empty()) gaRXIssueDate[b] = ConvertDT(issued, "mm/dd/yy");
        // Every refill entry of the record: those of this prescription carry
        // its entry number as their second piece.
        int done = 0;
        std::string lastRefill;
        // Only the last matching refill's date is kept, as the loop overwrites lastRefill.
        for (int j = 1; j <= refills; ++j) {
            const std::string refill = GetPiece(refillEntries, "^", j);
            if (GetPiece(refill, ",", 2) != gaRXIEN[b]) continue;
            ++done;
            lastRefill = ConvertDT(Value(f, "Refill Date", refill), "mm/dd/yy");
        }
        const std::string lastFill = Value(f, "Last Fill", own);
        if (!lastFill.empty()) gaRXLastFill[b] = ConvertDT(lastFill, "mm/dd/yy");
        // The "Rem" value stands as both refills ordered and refills left until refills are
        // counted.
        const std::string ordered = Value(f, "Rem", own);
        gaRXRefillsLeft[b] = ordered;
        gaRXRefillsOrdered[b] = ordered;
        if (done > 0) {
            gaRXRefillsDone[b] = std::to_string(done);
            // For example, ordered "5" with 2 refills done leaves 3, and with 7 done leaves 0
            // rather than -2. A refill also replaces the last fill date with the last refill's
            // date.
            const double left = std::round(rt::Val(ordered) - done);
            gaRXRefillsLeft[b] = rt::Format(left < 0 ? 0.0 : left, "0");
            gaRXLastFill[b] = lastRefill;
        }
    }
    CloseRecordSet(f);
    return true;
}

// ---- Pharmacy site parameters ----------------------------------------------

void LoadPatientStatusesIfNeeded() {
    // An empty status list is the sign that no read has filled it; after any read that opens the
    // status file it holds at least one entry.
    if (gaRXPatientStatusList.empty()) ReadPharmacySiteParameters(false);
}

void ReadPharmacySiteParameters(bool chartCopy) {
    // Not read for want of the server, the parameters read before stand.
    constexpr const char *kUnread = "the pharmacy's site parameters";
    // Kept so that a read stopped for want of the server can put these two flags back.
    const VBool assignBefore = gbAssignRX, runningBefore = gbPolvanRunning;
    if (chartCopy) gbAssignRX = kFalse;
    gbPolvanRunning = kFalse;
    // Only the chart's copy shows a message; the loading window's copy fails without a word.
    auto failed = [chartCopy](const std::string &what) {
        if (chartCopy) ErrMsg(what + "\r\nNo Site Parameters Obtained!");
    };
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        failed("Unable To Create File Object!");
        return;
    }
    vantor::IMFile &f = *file;
    std::string division;
    // With no server object the division stays empty and the walk starts and ends at "".
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    f.put_File("OUTPATIENT SITE");
    f.put_XRef("C");
    f.put_Start(division);
    f.put_Finish(division);
    f.put_Field("Assign RX", ".17");
    if (!OpenRecordSet(f)) {
        if (ServerNotReached(f)) {
            gbAssignRX = assignBefore;
            gbPolvanRunning = runningBefore;
            Unread(kUnread);
            return;
        }
        failed("Unable To Open OUTPATIENT SITE File!");
        return;
    }
    // The first site's IEN keys the next file's walk.
    gsOutpatientSiteIEN = Value(f, "IEN");
    // gbAssignRX is only ever set here for the chart's copy; otherwise it keeps its value.
    if (chartCopy && Value(f, "Assign RX") == "1") gbAssignRX = kTrue;
    CloseRecordSet(f);

    f.put_File("MARVEX CONTROL");
    f.put_XRef("B");
    f.put_Start(gsOutpatientSiteIEN);
    f.put_Finish(gsOutpatientSiteIEN);
    f.put_Field("Default Patient Status", "2");
    f.put_Field("Polvan Running", "15");
    // An open refused for a reason other than the server leaves gbPolvanRunning false and the
    // default status as it was, and the statuses are still read.
    if (OpenRecordSet(f)) {
        gbPolvanRunning = Value(f, "Polvan Running") == "Y" ? kTrue : kFalse;
        gsDefaultPatientStatus = Value(f, "Default Patient Status");
    } else if (ServerNotReached(f)) {
        gbPolvanRunning = runningBefore;
        Unread(kUnread);
        return;
    }
    // A refused open may keep its settings: the statuses start afresh.
    CloseRecordSet(f);

    f.put_File("RX PATIENT STATUS");
    f.put_XRef("B");
    // A large Max so the status file comes back in one request.
    f.put_Max(9999);
    SetFields(f, {{"Name", ".01"}, {"Days Supply", "3"}, {"Refills", "4"}, {"Renewable", "5"}});
    if (!OpenRecordSet(f)) {
        if (ServerNotReached(f)) Unread(kUnread);
        return;
    }
    int32_t count = 0;
    f.get_RecordCount(count);
    // No statuses leaves one empty entry, so the list is not empty and LoadPatientStatusesIfNeeded
    // does not read again.
    if (count <= 0) {
        gaRXPatientStatusList.assign(1, std::string());
    } else {
        std::vector<std::string> list;
        f.MoveFirst();
        // Each status is "Name^Days Supply^Refills^Renewable^IEN".
        for (int i = 0; i < count; ++i) {
            list.push_back(Value(f, "Name") + "^" + Value(f, "Days Supply") + "^" +
                           Value(f, "Refills") + "^" + Value(f, "Renewable") + "^" +
                           Value(f, "IEN"));
            f.MoveNext();
        }
        gaRXPatientStatusList = std::move(list);
    }
    CloseRecordSet(f);
}

} // namespace zorvane
