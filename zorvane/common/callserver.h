// Remote procedures and their counted replies.
//
// A counted reply is records separated by character 30: record 1 begins with
// the count n, records 2 to n+1 are data; "-1" followed at once by character
// 30 is the error form with the message in record 2; a reply beginning with
// character 24 carries the server's error text up to the next character 24.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

// Sends "procedure^parameters" through goServer with the hourglass showing
// and checks the reply. `errorText` is emptied, then filled when the reply
// failed; unless `quiet`, the failure is shown in the error box. Returns the
// reply without the server's end byte (from its "-1" on for the error form).
std::string CallServer(const std::string &procedure, const std::string &parameters, bool quiet,
                       std::string &errorText);

// The checks CallServer makes, on a reply already received: `errorText` is
// emptied, then filled when the reply failed. Returns the reply as
// CallServer does.
std::string CheckCallReply(const std::string &received, std::string &errorText);

// The reply without its end byte 4 and whatever follows it.
std::string StripEndByte(const std::string &reply);

// The count of record 1: optional sign and digits, a decimal part rounded;
// 0 when the record does not begin with a number. `inRange` (when given)
// tells whether it fits 16 bits; outside it the count reads 0.
int16_t ReplyCount(const std::string &reply, bool *inRange = nullptr);

// Record n (from 1) of a reply cut by character 30 (end byte dropped).
std::string ReplyRecord(const std::string &reply, int n);

// Records 2 to count+1 of a reply (end byte dropped), as far as the reply
// carries them: a count past the records (a cut or forged reply) adds none.
std::vector<std::string> CarriedRecords(const std::string &reply, long count);

// The check windows make when they call Execute themselves: an empty reply
// or a count of 0 shows `noDataMessage`, a count of -1 shows record 2; both
// answer false. Otherwise `records` receives records 2 to count+1.
bool ReadCountedReply(const std::string &reply, const std::string &noDataMessage,
                      std::vector<std::string> &records);

} // namespace zorvane
