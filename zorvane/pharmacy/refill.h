// Refilling, cancelling and reinstating the patient's prescriptions on the
// server: the status change with its activity-log entry, shared by the
// refill window and the duplicate-drug check of the entry window.
#pragma once

#include "zorvane/common/filing.h"

#include <functional>
#include <string>

namespace vantor {
class IMFile;
}

namespace zorvane {

class UnsettledFilings;

// Cancels the prescription with entry number `ien` ("PRESCRIPTION" status
// CANCELLED, cancel date today, one activity-log entry whose comment names
// the new or the edit entry by gnRXAction). Filed when it was found and the
// server filed the change. A prescription that is not valid, and the
// server's refusal, are shown here; when the connection failed nothing is
// shown and `lead` says why, for the caller's message. A lost reply is
// settled through `unsettled` as `part` (`found` runs when it is found
// filed later). The shared arrays are left to the caller;
// gbRXListUnchanged is cleared on every path.
Landing CancelPrescription(const std::string &ien, UnsettledFilings &unsettled, const std::string &part,
                           const std::function<void()> &found, std::string &lead);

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
// all dated `today` (an internal date), through `unsettled` as `part`: a
// lost reply is read back at once, else kept there until a later Save
// settles it (`found` runs when it is found filed then). NotFiled with the
// server's text in `refusal` when it refused the change, or with none when
// it was not sent or the reply was lost and the change is not on the
// server; Unknown while it cannot be read back.
Landing FileStatusChange(UnsettledFilings &unsettled, const std::string &part, vantor::IMFile &file,
                         const std::string &ien, StatusChange change, const std::string &comment,
                         const std::string &today, std::string &refusal, const std::function<void()> &found);

// Today as the server's internal date.
std::string InternalToday();

} // namespace zorvane
