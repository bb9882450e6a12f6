// The patient's medications as the chart and the pharmacy windows read them:
// the visit medications of a date range, the prescription arrays, and the
// pharmacy site parameters of the user's division.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}
namespace zor {
class ListView;
}

namespace zorvane {

// ---- Visit medications ------------------------------------------------------

// One visit medication as listed: the visit's date and time ("mm/dd/yy@hh:nn")
// and the medication's fields.
struct VisitMedication {
    std::string date, med, sig, qty, days, prov, pnum, comment;
};

// The read of "V MEDICATION" through "SC:POLVANMED|ZORSC1" that every reader
// of visit medications shares; each caller keeps its own date form and
// messages.
class VisitMedicationRead {
public:
    VisitMedicationRead();
    ~VisitMedicationRead();
    // A record set for the read; false when none can be made.
    bool Create();
    // The walk for the current patient from `start` to `end` (the caller's
    // date form) over gnViewNumber visits.
    void SetUp(const std::string &start, const std::string &end);
    // Opens the walk and reads it to its end, batch after batch; false when
    // the file does not open, or a batch could not be had from the server.
    bool Read();
    // After a failed Read: whether it failed for want of the server.
    bool NotReached();
    // The medications read, in the server's order ("Med" of the first one
    // empty: none in the range).
    const std::vector<VisitMedication> &Rows() const { return rows_; }
    bool Empty() const { return rows_.empty() || rows_.front().med.empty(); }
    vantor::IMFile &File() { return *file_; }
    void Close();

private:
    std::shared_ptr<vantor::IMFile> file_;
    std::vector<VisitMedication> rows_;
};

// The Finish of the walk: start, end, gnViewNumber, "0" and "2" joined by
// the grave accent.
std::string VisitMedicationFinish(const std::string &start, const std::string &end);

// Clears the list and gives it the eight columns of visit medications, as
// wide as the counts of "9" and "X" widths given.
void SetVisitMedicationColumns(zor::ListView &list, double nineWidth, double xWidth);
// Adds the rows: a visit's date only where it differs from the row before.
void AddVisitMedicationRows(zor::ListView &list, const std::vector<VisitMedication> &rows);

// Fills any report list with the current patient's visit medications of the
// data view; failures are shown and left in gsLastError. When the server
// cannot be reached the list stays as it was and the medications are named
// unread.
void GetVisitMedications(zor::ListView &list);

// The text width of the visit-medication window, which sizes the chart's
// medication columns; set by that window (without loading it or reading its
// medications). Unset: the chart window's own width.
std::function<int(const std::string &text)> &PolvanMedsTextWidth();

// ---- Prescription arrays ----------------------------------------------------

// Empties the thirteen arrays to one empty entry each and gnRXCount to 0.
void ClearPrescriptionArrays();
// Fills the arrays with the current patient's prescriptions issued from day
// `start` through day `end` (internal dates), both days whole, and sets
// gbPharmacyPatient and gsPharmacyPatientStatus. False when the read failed:
// the arrays then hold one empty entry and gnRXCount is 0. Shared by the
// chart's "Med Profile" and the prescription windows' loader.
bool ReadPrescriptionArrays(const std::string &start, const std::string &end);
// The Condition of that read.
std::string PrescriptionCondition(const std::string &start, const std::string &end);

// ---- Pharmacy site parameters ----------------------------------------------

// Reads the site parameters of the user's division into gsOutpatientSiteIEN,
// gsDefaultPatientStatus, gbPolvanRunning and gaRXPatientStatusList. The
// chart's copy (`chartCopy`) also clears and sets gbAssignRX and tells the
// user when the site cannot be read; the loading window's copy is silent.
void ReadPharmacySiteParameters(bool chartCopy);

// The patient statuses for a window that offers them, read (silently, with
// the site parameters) when no chart load has read them yet: the chart reads
// them only for a user who holds its lab key.
void LoadPatientStatusesIfNeeded();

} // namespace zorvane
