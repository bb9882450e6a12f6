// Refilling, cancelling and reinstating the patient's prescriptions on the
// server: the status change with its activity-log entry, shared by the
// refill window and the duplicate-drug check of the entry window.
#pragma once

#include "zorvane/common/filing.h"

#include <string>

namespace vantor {
class IMFile;
}

namespace zorvane {

// Cancels the prescription with entry number `ien` ("PRESCRIPTION" status
// CANCELLED, cancel date today, one activity-log entry whose comment names
// the new or the edit entry by gnRXAction). True when it was found and the
// server filed the change; otherwise the reason is shown. The shared arrays
// are left to the caller; gbRXListUnchanged is cleared on every path.
bool CancelPrescription(const std::string &ien);

// ---- For the refill window --------------------------------------------------

enum class StatusChange { Cancel, Reinstate };

// The entry number a prescription's text names: its leading whole number as
// plain decimal digits ("" when it names none).
std::string PrescriptionNumberText(const std::string &ien);

// Points the record set at prescription `ien` with the fields of a status
// change; the caller opens it.
void SetStatusChangeFields(vantor::IMFile &file, const std::string &ien);

// Files the change on the opened prescription record `ien` (a plain
// number): status, cancel date and one activity-log entry with `comment`,
// all dated `today` (an internal date). Filed also when the record already
// holds the change (a reply lost earlier). NotFiled with the server's text
// in `refusal` when it refused the change, or with none when the reply was
// lost and the change is not on the server; Unknown when that cannot be
// read.
Landing FileStatusChange(vantor::IMFile &file, const std::string &ien, StatusChange change,
                         const std::string &comment, const std::string &today, std::string &refusal);

// Today as the server's internal date.
std::string InternalToday();

} // namespace zorvane
