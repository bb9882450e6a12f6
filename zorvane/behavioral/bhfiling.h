// The filing steps of the behavioral-health saves when a reply may be lost.
//
// Each save files one entry after the other. A step whose reply was lost is
// read back at once (the entry it would have made, the removal, the change)
// and the save goes on as after the server's answer when it is found. A
// step that could not be read back stops the save and stays in the
// window's unsettled filings; the next Save settles it before it files
// anything.
#pragma once

#include "vantor/imfile.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorvane {

// One entry filed by a record set's Update (an add, a change or a
// removal), as a filing of the window's unsettled filings.
struct EntryFiling {
    std::string part{}; // in the words of the save's messages
    std::string sent{}; // what it files, for the record
    // What stands before it, read first (the file's last entry); unset when
    // the look-up needs none. Nothing is sent when it cannot be read.
    std::function<std::optional<std::string>()> baseline{};
    // After a lost reply, given the baseline: Filed (the entry it made or
    // changed in `entry`), NotFiled, or Unknown when it could not be read.
    std::function<Landing(const std::string &baseline, std::string &entry)> lookFor{};
    // Goes on as after the server's answer, with the entry filed: at once,
    // or when a later Save finds it.
    std::function<void(const std::string &entry)> filed{};
    // What leads the server's text when it refuses the filing; empty: the
    // file's name and " File Update failed! - ".
    std::string refusedLead{};
};
// Sends the record set's Update: Filed once `filed` has run (with the
// set's entry number, or the entry a read-back found). Otherwise
// gsLastError holds why (the file's name, " File Update failed! - " and the
// server's text; kConnectionLostLead after a lost reply; kNoConnectionLead
// when nothing could be sent; the baseline that could not be read) and the
// set is closed; a filing whose outcome could not be read is kept in
// `unsettled` for the next Save to settle.
Landing FileEntry(UnsettledFilings &unsettled, vantor::IMFile &file, const EntryFiling &filing);


// The PROVIDER NARRATIVE entry of a purpose of visit's narrative (found, or
// added; "@" for an empty narrative), or nothing when it is not on the
// server (why, in gsLastError): a purpose of visit is never filed without
// its narrative. `onServer` runs once the server holds the narrative: at
// once, or when a later Save finds an add whose outcome could not be read
// (kept in `unsettled` as `part` until then).
std::optional<std::string> NarrativeEntry(UnsettledFilings &unsettled, const std::string &part,
                                          const std::string &narrative,
                                          const std::function<void()> &onServer);

// The provider filed as the primary one of the record (SavePrimaryProvider)
// as a filing of `part`; `filed` goes on once the record holds it: at once,
// or when a later Save finds a filing whose outcome could not be read (kept
// in `unsettled` until then). What the record holds, as SavePrimaryProvider
// tells it; gsLastError says why when it is not Filed.
Landing FilePrimaryProvider(UnsettledFilings &unsettled, const std::string &part,
                            const std::string &recordIEN, const std::string &providerName,
                            const std::string &providerIEN, const std::string &patientIEN,
                            const std::function<void()> &filed);
// The record's Polvan link sent (SendPolvanLink, `errorText` why it was not
// taken) as a filing of `part`; `linked` goes on as `filed` above.
Landing FilePolvanLink(UnsettledFilings &unsettled, const std::string &part,
                       const std::string &recordIEN, const std::optional<std::string> &polvanIEN,
                       std::string &errorText, const std::function<void()> &linked);

// The lead of a save's message about its parts: why it stopped (gsLastError
// after `prefix`, or as it is when it stands as a lead), or `noReason`.
std::string UnfinishedLead(const std::string &prefix, const std::string &noReason);

// One field a read-back compares: alias, field spec and the value written
// (internal form: an entry number for a pointer, a code for a set of codes).
struct FieldMatch {
    std::string alias, spec, value;
};
// The entry a lost add may have made in `file`: numbered above `last` (the
// file's last entry number taken before the add), holding
// every value of `fields`, and none of `known` (entries this save filed
// already). Its number; "" when there is none; nothing when it could not be
// read.
std::optional<std::string> AddedEntry(const std::string &file, const std::string &last,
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
