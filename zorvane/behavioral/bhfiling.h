// The filing steps of the behavioral-health saves when a reply may be lost.
//
// Each save files one entry after the other. A step whose reply was lost is
// read back at once (the entry it would have made, the removal, the change)
// and the save goes on as after the server's answer when it is found. A
// step that could not be read back stops the save; the next Save settles it
// before it files anything.
#pragma once

#include "vantor/imfile.h"
#include "zorvane/common/filing.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorvane {

// The record set's Update, a lost reply read back with `readBack` once
// connected again. Not filed or unknown: gsLastError holds why (the file's
// name, " File Update failed! - " and the server's text; kConnectionLostLead
// after a lost reply, kNoConnectionLead when nothing could be sent) and the
// set is closed.
Landing UpdateWithReadBack(vantor::IMFile &file, const std::function<Landing()> &readBack);

// Whether a failure (a gsLastError) is about the connection: lost during
// the save, not there to file with, or still not there to settle an
// earlier filing.
bool IsConnectionLost(const std::string &reason);

// A filing whose reply was lost and whose outcome could not be read.
struct LostStep {
    std::string part;                  // in the words of the save's message
    std::function<Landing()> readBack; // what the server holds
    std::function<void()> found;       // goes on as after the server's success
    bool Pending() const { return bool(readBack); }
};
// Reads it back (with the hourglass showing): Filed (after `found`) and
// NotFiled clear it; Unknown keeps it and leaves kStillUnsettledLead in
// gsLastError. NotFiled when nothing is pending.
Landing Settle(LostStep &filing);

// The PROVIDER NARRATIVE entry of a purpose of visit's narrative (found, or
// added; "@" for an empty narrative), or nothing when it is not on the
// server (why, in gsLastError): a purpose of visit is never filed without
// its narrative.
std::optional<std::string> NarrativeEntry(const std::string &narrative);

// The lead of a save's message about its parts: why it stopped (gsLastError
// after `prefix`, the lost connection as it is), or `noReason`.
std::string UnfinishedLead(const std::string &prefix, const std::string &noReason);

// One field a read-back compares: alias, field spec and the value written
// (internal form: an entry number for a pointer, a code for a set of codes).
struct FieldMatch {
    std::string alias, spec, value;
};
// The entry a lost add may have made in `file`: numbered above `last` (the
// file's last entry number taken before the add; none: unknown), holding
// every value of `fields`, and none of `known` (entries this save filed
// already). Its number; "" when there is none; nothing when it could not be
// read.
std::optional<std::string> AddedEntry(const std::string &file,
                                      const std::optional<std::string> &last,
                                      const std::vector<FieldMatch> &fields,
                                      const std::set<std::string> &known);
// The same among the entries of a file of a record's entries (providers,
// purposes of visit, procedures, education, health factors), found along
// its cross-reference "AD" on the record (field .03): `known` holds every
// entry of the record that the window knows of (loaded or filed by it).
std::optional<std::string> AddedEntryOf(const std::string &file, const std::string &recordIEN,
                                        std::vector<FieldMatch> fields,
                                        const std::set<std::string> &known);
// As a landing: Filed with the entry found in `entry`.
Landing FoundLanding(const std::optional<std::string> &found, std::string &entry);

// After a change whose reply was lost: Filed when the entry holds every
// value of `fields`.
Landing EntryHolds(const std::string &file, const std::string &ien,
                   const std::vector<FieldMatch> &fields);

// The values of the multiple `spec` (a "field!.01" path) of a record on the
// server, in the order of their entries; nothing when it could not be read.
std::optional<std::vector<std::string>>
MultipleOnServer(const std::string &file, const std::string &ien, const std::string &spec);

} // namespace zorvane
