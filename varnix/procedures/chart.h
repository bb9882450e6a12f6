// Chart history for load tests of "ZOR CHARTDATA".
#pragma once

#include <string>

namespace varnix {

// Global data text (the *.glo form) of a long chart for one patient who
// exists already: a visit every three days back from today, each with a
// metabolic and a blood-count panel, vital signs and two purposes of visit,
// until the chart's reply holds about `records` data records (the trends and
// the site's flags included). Entry numbers count from `firstEntry` in each
// chart file, so the data can go beside the demo clinic's.
std::string LargeChartGlobals(const std::string &patient, int records, long firstEntry = 1000000);

// A data-view date ("mm/dd/yy", "m/d/yy" or "mm/dd/yyyy") in the internal
// form YYYMMDD; false when the text is no such date.
bool ReadViewDate(const std::string &text, long *internal);

} // namespace varnix
