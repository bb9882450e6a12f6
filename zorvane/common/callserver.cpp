/*
 * Sends remote procedures and reads their counted replies. CallServer shows the hourglass, sends
 * through goServer and passes the raw text to CheckCallReply, which turns it into the reply and an
 * error text. The readers cut records by character 30 only from what stands before the first byte
 * 4. ReadCountedReply does the same reading for replies that windows fetched themselves. The state
 * shared here is goServer and the screen's mouse pointer.
 */
#include "zorvane/common/callserver.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"

#include <cmath>
#include <string_view>

namespace zorvane {

namespace {

constexpr char kCallRS = '\x1e';
constexpr char kServerErrorMark = '\x18';
constexpr int kHourglass = 11;
constexpr int kDefaultPointer = 0;

} // namespace

// With no byte 4 the reply comes back whole.
std::string StripEndByte(const std::string &reply) {
    size_t p = reply.find('\x04');
    return p == std::string::npos ? reply : reply.substr(0, p);
}

// Parsing stops at the first character that is neither a digit nor a point. For example "12.4^x"
// gives "12.4", which converts to 12.4 and is rounded by rt::CInt, and "-7" gives -7.
int16_t ReplyCount(const std::string &reply, bool *inRange) {
    if (inRange) *inRange = true;
    // Record 1 of the reply without its end byte, read in place.
    std::string_view rec = std::string_view(reply).substr(0, reply.find(kCallRS));
    rec = rec.substr(0, rec.find('\x04'));
    size_t i = 0;
    bool negative = false;
    if (i < rec.size() && (rec[i] == '+' || rec[i] == '-')) negative = rec[i++] == '-';
    size_t digitsStart = i;
    while (i < rec.size() && rec[i] >= '0' && rec[i] <= '9') ++i;
    size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < rec.size() && rec[i] == '.') {
        fracStart = ++i;
        while (i < rec.size() && rec[i] >= '0' && rec[i] <= '9') ++i;
        fracEnd = i;
    }
    // A record with no digits on either side of a point, such as "abc" or ".", reads 0 while
    // inRange stays true. It reads as no count, not as an overflow.
    if (intEnd == digitsStart && fracEnd == fracStart) return 0;
    std::string number(rec.substr(digitsStart, intEnd - digitsStart));
    if (fracEnd > fracStart) {
        number += '.';
        number += rec.substr(fracStart, fracEnd - fracStart);
    }
    // A number text longer than 30 characters is refused as out of range before it is converted.
    if (number.size() > 30) {
        if (inRange) *inRange = false;
        return 0;
    }
    double value = std::strtod(number.empty() ? "0" : number.c_str(), nullptr);
    if (negative) value = -value;
    // rt::CInt gives nothing for a value that does not fit 16 bits. That value then reads 0 with
    // inRange set to false.
    auto whole = rt::CInt(value);
    if (!whole) {
        if (inRange) *inRange = false;
        return 0;
    }
    return *whole;
}

// Records count from 1. An n below 1, or one beyond the records present, gives "". For example,
// "2\x1eA\x1eB" with n = 3 gives "B".
std::string ReplyRecord(const std::string &reply, int n) {
    // Read in place: windows call this once per record of a long reply.
    std::string_view text(reply);
    text = text.substr(0, text.find('\x04'));
    if (n < 1) return std::string();
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t p = text.find(kCallRS, start);
        if (p == std::string_view::npos) return std::string();
        start = p + 1;
    }
    size_t end = text.find(kCallRS, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string CheckCallReply(const std::string &received, std::string &errorText) {
    errorText.clear();
    // Records are cut only from what stands before the end byte.
    std::string reply = StripEndByte(received);
    bool inRange = true;
    const int16_t count = ReplyCount(reply, &inRange);
    const std::string invalid = "Invalid Data Returned!: " + reply;
    if (!inRange) {
        errorText = invalid;
    } else if (count <= 0) {
        // Only the first "-1" in the reply is tested. For "-1\x1eNo patient", the reply is cut to
        // start there and the error text becomes "No patient".
        size_t minusOne = reply.find("-1");
        if (minusOne != std::string::npos && minusOne + 2 < reply.size() && reply[minusOne + 2] == kCallRS) {
            reply = reply.substr(minusOne);
            errorText = ReplyRecord(reply, 2);
            // A failure must never pass for success for want of a message.
            if (errorText.empty()) errorText = invalid;
        } else if (count == 0) {
            if (reply.empty()) {
                errorText = "No Data Returned!";
            } else if (reply[0] == kServerErrorMark) {
                size_t second = reply.find(kServerErrorMark, 1);
                errorText = reply.substr(1, second == std::string::npos ? std::string::npos : second - 1);
                if (errorText.empty()) errorText = invalid;
            } else {
                errorText = invalid;
            }
        }
    }
    return reply;
}

// When the server cannot be reached, `received` stays empty and the check reports "No Data
// Returned!".
std::string CallServer(const std::string &procedure, const std::string &parameters, bool quiet,
                       std::string &errorText) {
    const bool hadHourglass = zor::Screen::MousePointer() == kHourglass;
    if (!hadHourglass) zor::Screen::SetMousePointer(kHourglass);

    std::string received;
    if (ReachServer())
        if (auto server = goServer.Get()) server->Execute(procedure + "^" + parameters, received);
    const std::string reply = CheckCallReply(received, errorText);

    // On failure the pointer stays at the default even if the caller had the hourglass showing, so
    // the error box appears with the default pointer. The hourglass is put back only after a
    // success.
    zor::Screen::SetMousePointer(kDefaultPointer);
    if (!errorText.empty()) {
        if (!quiet) ErrMsg(errorText);
    } else if (hadHourglass) {
        zor::Screen::SetMousePointer(kHourglass);
    }
    return reply;
}

// Reading starts after the first separator, because record 1 holds the count. For example,
// "3\x1eA\x1eB\x1e" with count 3 gives {"A","B"}.
std::vector<std::string> CarriedRecords(const std::string &reply, long count) {
    std::string_view text(reply);
    text = text.substr(0, text.find('\x04'));
    std::vector<std::string> records;
    size_t sep = text.find(kCallRS);
    for (long i = 0; i < count && sep != std::string_view::npos; ++i) {
        const size_t start = sep + 1;
        // The separator ending the last record starts none.
        if (start == text.size()) break;
        sep = text.find(kCallRS, start);
        records.emplace_back(text.substr(start, sep == std::string_view::npos ? sep : sep - start));
    }
    return records;
}

bool ReadCountedReply(const std::string &reply, const std::string &noDataMessage,
                      std::vector<std::string> &records) {
    records.clear();
    const std::string text = StripEndByte(reply);
    const int16_t count = ReplyCount(text);
    if (text.empty() || count == 0) {
        ErrMsg(noDataMessage);
        return false;
    }
    if (count == -1) {
        ErrMsg(ReplyRecord(text, 2));
        return false;
    }
    // Records the reply does not hold are empty.
    records = CarriedRecords(text, count);
    // Missing records are padded as empty strings. A count of 3 over a reply carrying only "A"
    // gives {"A","",""}.
    if (count > 0) records.resize(static_cast<size_t>(count));
    return true;
}

} // namespace zorvane
