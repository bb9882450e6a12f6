// The chart-data reply cut into the chart's records and its lab results.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "zorvane/common/chartrecords.h"
#include "zorvane/startup/frmChoosePat.h"

#include <algorithm>

using namespace zorfuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    const std::string reply(View(data, size));
    zorvane::gsChartDataReply = reply;
    const auto keptRecords = zorvane::gaChartRecords;
    if (zorvane::ParseChartData()) {
        // Entry 0 unused, then one entry per record carried, up to the count:
        // each record but the first follows a separator.
        ZORFUZZ_CHECK(zorvane::gaChartRecords.size() >= 2);
        ZORFUZZ_CHECK(zorvane::gaChartRecords.size() - 1 <=
                      static_cast<size_t>(std::count(reply.begin(), reply.end(), '\x1e')));
        ZORFUZZ_CHECK(!zorvane::gaLabResults.empty());
        ZORFUZZ_CHECK(zorvane::gaLabResults.size() <= zorvane::gaChartRecords.size());
        for (const std::string &record : zorvane::gaChartRecords)
            ZORFUZZ_CHECK(record.find('\x1e') == std::string::npos && record.find('\x04') == std::string::npos);
    } else {
        ZORFUZZ_CHECK(zorvane::gaChartRecords == keptRecords);
    }
    const std::string lab = zorvane::LabResultFromRecord(reply);
    ZORFUZZ_CHECK(lab.size() <= reply.size() + 1);
    zorvane::gaChartRecords.clear();
    zorvane::gaLabResults.clear();
    return 0;
}
