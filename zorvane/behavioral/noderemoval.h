// The removal of a stored entry of a multiple through the record set a
// window keeps open on its record, as a filing of the window's unsettled
// filings: a lost reply is read back as the record on the server, and the
// removal stands when nothing of the entry's own values does.
#pragma once

#include "vantor/imfile.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/unsettled.h"

#include <functional>
#include <set>
#include <string>

namespace zorvane {

// A stored entry to remove: its multiple's alias and its IENS, the part's
// name, and what the window forgets once it is gone.
struct NodeRemoval {
    std::string alias, iens, part;
    std::function<void()> done;
};

// Removes it from entry `record` of `file` through `set` (left open); the
// record is read back with the fields `define` names. Filed once `done` has
// run (at once, or when a later Save finds it gone); else `error` holds the
// set's LastError.
inline Landing FileNodeRemoval(UnsettledFilings &unsettled, vantor::IMFile &set,
                               const std::string &file, const std::string &record,
                               const std::function<void(vantor::IMFile &)> &define,
                               const NodeRemoval &removal, std::string &error) {
    const std::function<void()> done = removal.done;
    return unsettled.File(
        {removal.part, removal.iens, nullptr,
         [&] {
             set.DeleteNode(removal.alias, removal.iens);
             const Landing landing = UpdateLanding(set, error);
             if (landing == Landing::Filed) done();
             return landing;
         },
         [file, record, define, alias = removal.alias, iens = removal.iens](const std::string &) {
             FilingReadBack gone;
             gone.Set(alias, iens, "@");
             return SettleEntryFiling(file, record, define, [&](vantor::IMFile &f) {
                 return gone.Check(f, [](const std::string &) { return std::set<std::string>(); });
             });
         },
         done});
}

} // namespace zorvane
