// The problem-list reply read into the chart window's problem list, then
// every problem's notes listed as a click on its row lists them.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/startup/frmChoosePat.h"

#include <cstdlib>

using namespace zorfuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    static zorvane::frmChart *chart = new zorvane::frmChart;
    zorvane::gsChartDataReply = std::string(View(data, size));
    const bool listed = chart->GetData();
    auto &rows = chart->lvProblems.ListItems();
    // A problem row names its record; the placeholder row names none.
    for (int i = 1; i <= rows.Count(); ++i) {
        const std::string tag = rows(i).Tag();
        if (tag.empty()) continue;
        const long a = std::strtol(tag.c_str(), nullptr, 10);
        ZORFUZZ_CHECK(a >= 1 && static_cast<size_t>(a) < zorvane::gaProblemRecords.size());
    }
    if (!listed) ZORFUZZ_CHECK(rows.Count() == 0);
    // Notes of each problem; a row number past the list lists nothing.
    for (int i = 0; i <= rows.Count() + 1 && i <= 64; ++i) chart->DisplayNotes(i);
    return 0;
}
