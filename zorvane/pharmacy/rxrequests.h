// The status replies of the prescription requests ("ZOR GET RX NEXT
// NUMBER", "ZOR RX EXPAND SIG" and the new-prescription request): records
// cut by character 30, record 1 the status (1 success, -1 failure with the
// server's message in record 2), no count.
#pragma once

#include <string>
#include <vector>

namespace zorvane {

struct StatusReply {
    bool empty = true;              // nothing came back
    std::vector<std::string> records; // without the end byte and what follows
    // Record n (from 1); "" past the end.
    std::string Record(size_t n) const;
    // Record n read as a number: the number at its start written back as
    // decimal text ("000123" gives "123"); "0" when it begins with none.
    std::string Number(size_t n) const;
    // Whether record n begins with a number (blanks passed over).
    bool HoldsNumber(size_t n) const;
    std::string Status() const { return Number(1); }
};

StatusReply ReadStatusReply(const std::string &reply);

// Sends the request through the shared server under the hourglass; the
// reply as it came.
std::string ExecuteRequest(const std::string &request);

// The SIG expansion both the entry window and the SIG chooser ask for.
struct SigExpansion {
    enum Outcome { NotSent, NotReached, NoReply, Refused, Expanded } outcome = NotSent;
    std::string text; // the expansion, or the server's message when refused
    std::string days; // record 3: the days supply, "" when none came
};
// Refuses to send a SIG or quantity holding a request separator, and says
// why; otherwise sends "ZOR RX EXPAND SIG^sig^quantity". The callers show
// the messages of their own Part.
SigExpansion RequestSigExpansion(const std::string &sig, const std::string &quantity);

} // namespace zorvane
