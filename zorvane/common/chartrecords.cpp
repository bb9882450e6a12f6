#include "zorvane/common/chartrecords.h"

namespace zorvane {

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

} // namespace zorvane
