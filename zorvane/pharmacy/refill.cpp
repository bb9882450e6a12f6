/*
 * Cancels and reinstates prescriptions by editing the record's status, its cancel date and one new
 * activity-log entry. The edit is filed through UnsettledFilings, which can read the status back
 * when a reply is lost. CancelPrescription opens the record that SetStatusChangeFields points at
 * and checks that it exists. It then files the change through FileStatusChange and closes the
 * record.
 */
#include "zorvane/pharmacy/refill.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

std::string PrescriptionNumberText(const std::string &ien) {
    // Val reads the leading number, so "123.9" gives "123" and text with no number gives "0".
    const double v = rt::Val(ien);
    // Values that are not finite, or that reach 1e15, are not converted and give "0".
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) return "0";
    return std::to_string(static_cast<long long>(v));
}

std::string InternalToday() {
    return VADT(rt::Format(rt::Date(), "mm/dd/yyyy"));
}

void SetStatusChangeFields(vantor::IMFile &file, const std::string &ien) {
    file.put_File("PRESCRIPTION");
    file.put_IEN(ien);
    SetFields(file, {{"RXNo", ".01"},
                     {"Cancel Date", "26.1"},
                     {"Log Date", "40!.01"},
                     {"Log Reason", "40!.02"},
                     {"Log User", "40!.03"},
                     {"Log RX Ref", "40!.04"},
                     {"Log Comment", "40!.05"},
                     {"Status", "100"}});
}

// The record set must already be open on `ien`, with the fields from SetStatusChangeFields.
Landing FileStatusChange(UnsettledFilings &unsettled, const std::string &part, vantor::IMFile &file,
                         const std::string &ien, StatusChange change, const std::string &comment,
                         const std::string &today, std::string &refusal, const std::function<void()> &found) {
    refusal.clear();
    const bool cancel = change == StatusChange::Cancel;
    // The status code written: "12" for a cancel, "1" for a reinstate; the read-back compares
    // against the same value.
    const std::string target = cancel ? "12" : "1";
    // Every log value goes to the new subentry "+1" under the prescription, so each call adds one
    // log line.
    const std::string entry = ien + ",+1";
    file.Edit();
    file.put_Value("Status", "0", target);
    // "@" removes the date: an empty value would leave it on the server.
    file.put_Value("Cancel Date", "0", cancel ? today : "@");
    file.put_Value("Log Date", entry, today);
    file.put_Value("Log Reason", entry, cancel ? "C" : "R");
    file.put_Value("Log User", entry, ServerDUZ());
    file.put_Value("Log RX Ref", entry, "O");
    file.put_Value("Log Comment", entry, comment);
    std::string error;
    // The update goes through UnsettledFilings. When the reply is lost, the lambda below reads
    // STATUS back and counts the change as filed only if it equals `target`.
    const Landing landing = unsettled.File({
        part, comment,
        // The prescriptions offered do not hold the status yet.
        nullptr,
        [&] { return UpdateLanding(file, error); },
        // The status and the log entry are one filing: the status tells.
        [ien, target](const std::string &) {
            EntryQuery query;
            query.file = "PRESCRIPTION";
            query.ien = ien;
            query.fields = {{"STATUS", "100"}};
            return AnyEntry(query, [&](const EntryValues &r) { return r.at("STATUS") == target; });
        },
        found});
    // A server error counts as a refusal; a missing reply leaves `refusal` empty.
    if (landing == Landing::NotFiled && !NoReplyError(error)) refusal = error;
    return landing;
}

Landing CancelPrescription(const std::string &ien, UnsettledFilings &unsettled, const std::string &part,
                           const std::function<void()> &found, std::string &lead) {
    lead.clear();
    // The flag is cleared first, so every return, the failed ones too, marks the list as changed.
    gbRXListUnchanged = kFalse;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create File Object For Cancellation!");
        return Landing::NotFiled;
    }
    // Text that is not a number becomes "0".
    const std::string number = PrescriptionNumberText(ien);
    SetStatusChangeFields(*file, number);
    if (!OpenRecordSet(*file)) {
        lead = NotOpenLead(*file, "prescription " + number,
                           "Unable To Open PRESCRIPTION File For Cancellation!");
        return Landing::NotFiled;
    }
    Landing landing = Landing::NotFiled;
    // An empty RXNo means no such prescription, so nothing is filed and the result is NotFiled.
    if (FieldValue(*file, "RXNo").empty()) {
        ErrMsg("RX IEN " + ien + " To Be Cancelled Is Not Valid!");
    } else {
        // gnRXAction 5 names the edit entry; any other action names the new entry.
        const std::string comment =
            gnRXAction == 5 ? "Cancelled During Zorvane Edit RX Entry - Duplicate Drug"
                            : "Cancelled During Zorvane New RX Entry - Duplicate Drug";
        std::string refusal;
        landing = FileStatusChange(unsettled, part, *file, number, StatusChange::Cancel, comment, InternalToday(),
                                   refusal, found);
        // The server's reason is told; what became of a lost reply is the
        // caller's to say with its save's parts.
        if (!refusal.empty())
            ErrMsg("RX IEN " + ien + " Could Not Be Cancelled:\r\n\r\n" + refusal);
        else if (landing != Landing::Filed)
            lead = kConnectionLostLead;
    }
    // The record set is closed on both branches once it has been opened.
    CloseRecordSet(*file);
    return landing;
}

} // namespace zorvane
