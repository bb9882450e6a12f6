#include "zorvane/pharmacy/refill.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

std::string PrescriptionNumberText(const std::string &ien) {
    const double v = rt::Val(ien);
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

std::string FileStatusChange(vantor::IMFile &file, const std::string &ien, StatusChange change,
                             const std::string &comment, const std::string &today) {
    const bool cancel = change == StatusChange::Cancel;
    const std::string entry = ien + ",+1";
    file.Edit();
    file.put_Value("Status", "0", cancel ? "12" : "1");
    // "@" removes the date: an empty value would leave it on the server.
    file.put_Value("Cancel Date", "0", cancel ? today : "@");
    file.put_Value("Log Date", entry, today);
    file.put_Value("Log Reason", entry, cancel ? "C" : "R");
    file.put_Value("Log User", entry, ServerDUZ());
    file.put_Value("Log RX Ref", entry, "O");
    file.put_Value("Log Comment", entry, comment);
    file.Update();
    std::string error;
    file.get_LastError(error);
    return error;
}

bool CancelPrescription(const std::string &ien) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create File Object For Cancellation!");
        gbRXListUnchanged = kFalse;
        return false;
    }
    const std::string number = PrescriptionNumberText(ien);
    SetStatusChangeFields(*file, number);
    if (!OpenRecordSet(*file)) {
        ErrMsg("Unable To Open PRESCRIPTION File For Cancellation!");
        gbRXListUnchanged = kFalse;
        return false;
    }
    bool cancelled = false;
    if (FieldValue(*file, "RXNo").empty()) {
        ErrMsg("RX IEN " + ien + " To Be Cancelled Is Not Valid!");
    } else {
        const std::string comment =
            gnRXAction == 5 ? "Cancelled During Zorvane Edit RX Entry - Duplicate Drug"
                            : "Cancelled During Zorvane New RX Entry - Duplicate Drug";
        const std::string error =
            FileStatusChange(*file, number, StatusChange::Cancel, comment, InternalToday());
        cancelled = error.empty();
        // The server's reason is told; the caller says what it means for
        // the entry.
        if (!cancelled) ErrMsg("RX IEN " + ien + " Could Not Be Cancelled:\r\n\r\n" + error);
    }
    CloseRecordSet(*file);
    gbRXListUnchanged = kFalse;
    return cancelled;
}

} // namespace zorvane
