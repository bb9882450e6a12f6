#include "zorvane/common/chartrecords.h"

#include "platform/forms/environment.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/frmChoosePat.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zorvane {

namespace {

// Piece n (from 1) of a "^" record, without copying the record.
std::string_view PieceOf(std::string_view record, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t mark = record.find('^', start);
        if (mark == std::string_view::npos) return {};
        start = mark + 1;
    }
    const size_t end = record.find('^', start);
    return record.substr(start,
                         end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

std::string LabResultFromRecord(const std::string &labRecord) {
    // Walk the separators once: records are many and long.
    std::string out;
    size_t start = 0;
    int piece = 1;
    while (piece <= 99) {
        const size_t end = labRecord.find('^', start);
        const size_t stop = end == std::string::npos ? labRecord.size() : end;
        if (piece == 1) {
            out.assign(labRecord, 0, stop);
        } else if (piece >= 3) {
            out += '^';
            out.append(labRecord, start, stop - start);
        }
        if (end == std::string::npos) break;
        start = end + 1;
        ++piece;
    }
    // A record of one piece still gets the separator that follows piece 1.
    if (piece < 3) out += '^';
    return out;
}

bool ParseChartData() {
    const std::string reply = StripEndByte(gsChartDataReply);
    // A count beyond 16 bits reads 0 and is refused like one.
    const int16_t count = ReplyCount(reply);
    const char sep = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];

    std::string_view rest(reply);
    auto nextRecord = [&]() -> std::string_view {
        const size_t mark = rest.find(sep);
        std::string_view record = rest.substr(0, mark);
        rest = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);
        return record;
    };
    nextRecord(); // the count

    if (count == -1) {
        ErrMsg(std::string(nextRecord()));
        return false;
    }
    // Only the records the reply carries are read, however many it counts:
    // the separator that ends the last one starts none.
    if (count < 1 || rest.empty()) {
        ErrMsg("No Records Were Sent Back! Data Sent: " + reply);
        gsChartDataReply = "ERROR";
        return false;
    }

    std::vector<std::string> records(1);
    records.reserve(
        1 + std::min<size_t>(static_cast<size_t>(count),
                             1 + static_cast<size_t>(std::count(rest.begin(), rest.end(), sep))));
    std::vector<std::string> labs(1);
    for (int r = 1; r <= count && !rest.empty(); ++r) {
        zor::DoEvents();
        const std::string_view record = nextRecord();
        records.emplace_back(record);
        if (PieceOf(record, 2) == "LAB") labs.push_back(LabResultFromRecord(records.back()));
    }
    gaChartRecords = std::move(records);
    gaLabResults = std::move(labs);
    return true;
}

} // namespace zorvane
