// The chart's lists beside the visit history, for load tests: a long
// history of patient education and radiology for one patient.
#pragma once

#include <string>

namespace varnix {

// Global data text (the *.glo form) for a patient who exists already: ten
// years of a visit every fourth day back from today, and at those visits
// `education` patient-education entries and `radiology` radiology entries
// spread evenly. Entry numbers count from `firstEntry` in each file, so the
// data can go beside the demo clinic's.
std::string LargeListsGlobals(const std::string &patient, int education, int radiology,
                              long firstEntry = 1000000);

} // namespace varnix
