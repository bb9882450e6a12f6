// The behavioral-health list loaders: each fills a report-view list with
// records of one behavioral-health file, newest first.
#pragma once

#include "zorvane/common/globals.h"

#include <cstdint>
#include <string>

namespace zor {
class ListView;
}

namespace zorvane {

// The suicide forms of "KELVO SUICIDE FORMS". In chart mode (chartMode
// True) the current patient's forms from startDate to endDate: columns
// "Date", "Local Case #", "Provider", "Self-destructive Act" and the hidden
// "IEN" (sub-items 1 to 4). Empty dates take the data view's (in the
// caller's variables too); a maximum of 0 or less reads every form. A
// record set that cannot be made or opened is reported, its message left in
// gsLastError, and the list keeps its columns and no rows. lastDate and
// lastIEN take the date and entry number of the last form read, in the
// server's order. Only chart mode is served for now: with chartMode False
// the list is left as it is.
void LoadSuicideFormList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                         std::string &endDate, int16_t &maximum, std::string &startKey,
                         std::string &lastDate, std::string &lastIEN, std::string &direction);

} // namespace zorvane
