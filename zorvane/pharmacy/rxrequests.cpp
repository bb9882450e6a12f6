/*
 * Parses the status replies of the prescription requests and sends requests to the shared server.
 * ReadStatusReply strips the end byte and cuts the rest at character 30 into records. Record,
 * HoldsNumber and Number then read those records by position from 1, and Status reads record 1.
 * RequestSigExpansion checks its fields, reads through ReadServer and turns the read, the parsed
 * reply and its status into one SigExpansion outcome.
 */
#include "zorvane/pharmacy/rxrequests.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/pharmacy/rxentry.h"

#include <cctype>
#include <cmath>

namespace zorvane {

std::string StatusReply::Record(size_t n) const {
    // Positions count from 1, so an n of 0 or past the last record gives "" instead of indexing
    // out of range.
    return n >= 1 && n <= records.size() ? records[n - 1] : std::string();
}

bool StatusReply::HoldsNumber(size_t n) const {
    const std::string r = Record(n);
    // Skips leading blanks, then one sign and one leading dot, and needs a digit next: " -.5" and
    // "7x" hold a number, while "-", "." and "" do not.
    size_t at = r.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    if (r[at] == '-' || r[at] == '+') ++at;
    if (at < r.size() && r[at] == '.') ++at;
    return at < r.size() && std::isdigit(static_cast<unsigned char>(r[at]));
}

std::string StatusReply::Number(size_t n) const {
    const double v = rt::Val(Record(n));
    return rt::NumberToText(std::isfinite(v) ? v : 0);
}

StatusReply ReadStatusReply(const std::string &reply) {
    StatusReply out;
    const std::string text = StripEndByte(reply);
    // Nothing before the end byte is no reply.
    out.empty = text.empty();
    const std::string sep = "\x1e";
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        // An npos length takes the rest of the text, so "1", character 30, "ok" gives the records
        // "1" and "ok". An empty reply still yields one empty record, and a trailing separator
        // adds an empty last one.
        out.records.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string ExecuteRequest(const std::string &request) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::string reply;
    if (auto server = goServer.Get()) server->Execute(request, reply);
    zor::Screen::SetMousePointer(zor::vbDefault);
    return reply;
}

SigExpansion RequestSigExpansion(const std::string &sig, const std::string &quantity) {
    SigExpansion out;
    // The request joins its fields with "^", so a separator inside sig or quantity would shift the
    // pieces the server reads.
    if (HoldsRequestSeparator(sig) || HoldsRequestSeparator(quantity)) {
        ErrMsg("The SIG Holds A Character That Cannot Be Sent (^, ~ Or A Control Character)!");
        return out;
    }
    // It only reads: a reply lost while the library connected again is
    // asked again.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer("ZOR RX EXPAND SIG^" + sig + "^" + quantity);
    zor::Screen::SetMousePointer(zor::vbDefault);
    const StatusReply reply = ReadStatusReply(read.value_or(""));
    // A failed read counts as NotReached only when ServerNotReached says so; otherwise the empty
    // reply falls through to NoReply.
    if (!read && ServerNotReached()) {
        out.outcome = SigExpansion::NotReached;
        return out;
    }
    if (reply.empty) {
        out.outcome = SigExpansion::NoReply;
        return out;
    }
    // Taken before the status check, so a refusal still carries the server's message.
    out.text = reply.Record(2);
    // Any status other than -1, including a blank one, counts as Expanded.
    if (reply.Status() == "-1") {
        out.outcome = SigExpansion::Refused;
        return out;
    }
    out.outcome = SigExpansion::Expanded;
    out.days = reply.Record(3);
    return out;
}

} // namespace zorvane
