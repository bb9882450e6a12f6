/*
 * Builds one newline-separated text of global nodes: visit entries with their date and patient
 * indexes, then patient-education and radiology entries that each point at a visit and are indexed
 * by patient and visit. Numbering restarts at firstEntry in each file.
 */
#include "varnix/procedures/lists.h"

#include "varnix/procedures/people.h"

namespace varnix {

std::string LargeListsGlobals(const std::string &patient, int education, int radiology,
                              long firstEntry) {
    std::string out;
    auto line = [&](const std::string &text) { out.append(text).push_back('\n'); };
    // Ten years of a visit every fourth day.
    const int visits = 10 * 365 / 4;
    // 10 * 365 / 4 truncates to 912 visits; visit k is dated 4k days before today at 10:15.
    for (int k = 0; k < visits; ++k) {
        const std::string v = std::to_string(firstEntry + k);
        const std::string date = InternalDatePlusDays(-4 * k) + ".1015";
        line("^KEMRAVSIT(" + v + ",0)=\"" + date + "^^^^" + patient + "^1^A^^^^^^^^^^^^^^^1\"");
        line("^KEMRAVSIT(\"B\"," + date + "," + v + ")=\"\"");
        line("^KEMRAVSIT(\"C\"," + patient + "," + v + ")=\"\"");
    }
    for (int i = 0; i < education; ++i) {
        const std::string e = std::to_string(firstEntry + i);
        // Entry i takes visit i*912/education past firstEntry, e.g. 100 entries: entry 1 gets
        // firstEntry+9; the product is taken in long, and a zero count skips the loop, so no
        // division by zero.
        const std::string v =
            std::to_string(firstEntry + static_cast<long>(i) * visits / education);
        line("^KEMRAVPED(" + e + ",0)=\"" + std::to_string(1 + i % 8) + "^" + patient + "^" + v +
             "^^" + std::to_string(20 + i % 6) + "^" + std::to_string(1 + i % 5) + "^" +
             (i % 4 ? "I" : "G") + "^" + std::to_string(5 + i % 4 * 5) + "^^^" +
             (i % 3 ? "" : "REVIEWED WITH FAMILY") + "\"");
        line("^KEMRAVPED(\"C\"," + patient + "," + e + ")=\"\"");
        line("^KEMRAVPED(\"AD\"," + v + "," + e + ")=\"\"");
    }
    for (int i = 0; i < radiology; ++i) {
        const std::string e = std::to_string(firstEntry + i);
        const std::string v =
            std::to_string(firstEntry + static_cast<long>(i) * visits / radiology);
        line("^KEMRAVRAD(" + e + ",0)=\"" + std::to_string(1 + i % 8) + "^" + patient + "^" + v +
             "^^" + (i % 5 ? "N" : "Y") + "^" + std::to_string(1 + i % 4) + "\"");
        // Node 11 follows node 0's every-fifth Y/N rule.
        line("^KEMRAVRAD(" + e + ",11)=\"" +
             (i % 5 ? "NO ACUTE FINDINGS" : "FINDINGS NEED FOLLOW-UP") + "\"");
        line("^KEMRAVRAD(" + e + ",12)=\"^" + std::to_string(20 + i % 6) + "\"");
        line("^KEMRAVRAD(\"C\"," + patient + "," + e + ")=\"\"");
        line("^KEMRAVRAD(\"AD\"," + v + "," + e + ")=\"\"");
    }
    return out;
}

} // namespace varnix
