/*
 * Files behavioral-health entries through UnsettledFilings, so a filing whose reply was lost is
 * read back, and if the read-back also fails it is kept for a later Save to settle. FileEntry
 * wraps a record set's Update. NarrativeEntry, FilePrimaryProvider and FilePolvanLink wrap other
 * sends that report a Landing. The read-back helpers return nothing when the server could not be
 * read, and FoundLanding turns that into Unknown.
 */
#include "zorvane/behavioral/bhfiling.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

constexpr const char *kNarrativeFile = "PROVIDER NARRATIVE";
// The lead the shared record gives a filing whose baseline could not be read.

bool Holds(const EntryValues &record, const FieldMatch &f) { return InternalOf(record, f.alias) == f.value; }

// Builds a query on `file` that reads each field by alias and spec. The expected values are not
// part of the query; Holds compares them afterwards.
EntryQuery QueryOf(const std::string &file, const std::vector<FieldMatch> &fields) {
    EntryQuery query;
    query.file = file;
    for (const FieldMatch &f : fields)
        query.fields.emplace_back(f.alias, f.spec);
    return query;
}

} // namespace

Landing FileEntry(UnsettledFilings &unsettled, vantor::IMFile &file, const EntryFiling &filing) {
    std::string name, error;
    file.get_File(name);
    bool sent = false, lost = false;
    // Shared by the look-up and `filed` callbacks, which are copied into the filing and may run
    // during a later Save. The entry a read-back finds reaches `filed` through it.
    auto entry = std::make_shared<std::string>();
    const auto lookFor = filing.lookFor;
    const auto filed = filing.filed;
    // Cleared so that only a reason set during this filing is left in it.
    gsLastError.clear();
    const Landing landing = unsettled.File(
        {filing.part, filing.sent, filing.baseline,
         [&] {
             // Records that the Update ran and whether its reply was lost; these two flags choose
             // the message below.
             sent = true;
             const Landing l = UpdateLanding(file, error);
             lost = l == Landing::Unknown;
             // The set is read again before it serves another filing.
             if (lost) CloseIfOpen(file);
             return l;
         },
         [lookFor, entry](const std::string &baseline) { return lookFor(baseline, *entry); },
         [filed, entry] {
             if (filed) filed(*entry);
         }});
    if (landing == Landing::Filed) {
        // Found by the read-back, `filed` has run already.
        if (!lost && filed) filed(FieldValue(file, "IEN"));
        return landing;
    }
    // Every outcome other than Filed closes the set.
    CloseIfOpen(file);
    // If the send never ran, gsLastError keeps whatever the unsettled filings' File call left in
    // it.
    if (lost)
        gsLastError = kConnectionLostLead;
    else if (sent)
        // Not sent for want of a connection, or refused by the server.
        gsLastError = NoReplyError(error)           ? std::string(kNoConnectionLead)
                      : filing.refusedLead.empty() ? name + " File Update failed! - " + error
                                                   : filing.refusedLead + error;
    return landing;
}


std::optional<std::string> NarrativeEntry(UnsettledFilings &unsettled, const std::string &part,
                                          const std::string &narrative,
                                          const std::function<void()> &onServer) {
    // An empty narrative needs no entry, so it returns "@" without calling the server.
    if (narrative.empty()) return std::string("@");
    Landing narrated = Landing::NotFiled;
    // `narrated` tells whether the server holds the narrative; `ien` is used only when it is
    // Filed.
    const std::string ien = GetProviderNarrative(narrative, true, &narrated);
    if (narrated == Landing::Filed) {
        if (onServer) onServer();
        return ien;
    }
    if (narrated == Landing::Unknown) {
        // Looked for by its text, as the next look-up does.
        const std::string why = gsLastError;
        unsettled.Lost({part, narrative, "",
                        [narrative] {
                            EntryQuery query;
                            query.file = kNarrativeFile;
                            query.xref = "B";
                            // The look-up runs along "B" from the first 30 characters to that
                            // prefix plus "~", then compares the whole text. Entries that share
                            // the prefix fall in the same range, so the full comparison is needed.
                            query.start = narrative.substr(0, 30);
                            query.finish = query.start + "~";
                            query.fields = {{"NARRATIVE", ".01"}};
                            return AnyEntry(query, [&](const EntryValues &r) { return r.at("NARRATIVE") == narrative; });
                        },
                        onServer});
        gsLastError = why;
    }
    // A NotFiled result with no reason gets the file-not-open message.
    if (gsLastError.empty()) gsLastError = FileNotOpen(kNarrativeFile, true);
    return std::nullopt;
}

Landing FilePrimaryProvider(UnsettledFilings &unsettled, const std::string &part,
                            const std::string &recordIEN, const std::string &providerName,
                            const std::string &providerIEN, const std::string &patientIEN,
                            const std::function<void()> &filed) {
    Landing stands = Landing::NotFiled;
    SavePrimaryProvider(recordIEN, providerName, providerIEN, patientIEN, &stands);
    if (stands == Landing::Filed) {
        filed();
    } else if (stands == Landing::Unknown) {
        // Kept until a Save can ask the server; the reason stays the save's.
        const std::string why = gsLastError;
        // The landing from Lost replaces Unknown, and `filed` is stored so it can run when a later
        // Save finds the provider on the record.
        stands = unsettled.Lost(
            {part, providerIEN, "",
             [recordIEN, providerIEN] { return PrimaryProviderOnServer(recordIEN, providerIEN); },
             filed});
        gsLastError = why;
    }
    return stands;
}

Landing FilePolvanLink(UnsettledFilings &unsettled, const std::string &part,
                       const std::string &recordIEN, const std::optional<std::string> &polvanIEN,
                       std::string &errorText, const std::function<void()> &linked) {
    const Landing landing = SendPolvanLink(recordIEN, polvanIEN, errorText);
    // Filed and NotFiled are returned as the send reported them; only Unknown is kept.
    if (landing == Landing::Filed) linked();
    if (landing != Landing::Unknown) return landing;
    // Kept until a Save can ask the server.
    return unsettled.Lost({part, recordIEN, "",
                           [recordIEN, polvan = polvanIEN.value_or("")] {
                               return PolvanLinkOnServer(recordIEN, polvan);
                           },
                           linked});
}

std::string UnfinishedLead(const std::string &prefix, const std::string &noReason) {
    // With no recorded reason, the caller's `noReason` text stands as the lead.
    if (gsLastError.empty()) return noReason;
    return FailureLead(prefix, gsLastError);
}

namespace {

std::optional<std::string> FirstUnknownMatch(const std::optional<std::vector<EntryValues>> &records,
                                             const std::vector<FieldMatch> &fields,
                                             const std::set<std::string> &known) {
    // Records that could not be read give nothing, which FoundLanding turns into Unknown.
    if (!records) return std::nullopt;
    for (const EntryValues &r : *records) {
        // Entries the window already knows are skipped, so an earlier entry is not taken for the
        // lost add.
        if (known.count(r.at("IEN"))) continue;
        bool all = true;
        for (const FieldMatch &f : fields)
            all = all && Holds(r, f);
        // The first unknown entry that holds every value wins. With no fields, any unknown entry
        // matches.
        if (all) return r.at("IEN");
    }
    // The records were read but held no match, so the result is an empty number.
    return std::string();
}

} // namespace

std::optional<std::string> AddedEntry(const std::string &file, const std::string &last,
                                      const std::vector<FieldMatch> &fields,
                                      const std::set<std::string> &known) {
    // EntriesAfter limits the read to entries numbered above `last`.
    return FirstUnknownMatch(EntriesAfter(QueryOf(file, fields), last), fields, known);
}

std::optional<std::string> AddedEntryOf(const std::string &file, const std::string &recordIEN,
                                        std::vector<FieldMatch> fields,
                                        const std::set<std::string> &known) {
    // `fields` is taken by value, so adding the record's field leaves the caller's list unchanged.
    // It also means every match must belong to this record.
    fields.push_back({"KELVO RECORD", ".03", recordIEN});
    EntryQuery query = QueryOf(file, fields);
    query.xref = "AD";
    query.start = recordIEN;
    // Start and finish bound the AD cross-reference to keys that begin with the record's number.
    query.finish = recordIEN + "~";
    return FirstUnknownMatch(ReadEntries(query), fields, known);
}

Landing FoundLanding(const std::optional<std::string> &found, std::string &entry) {
    // Unknown leaves `entry` unchanged, and an empty number means NotFiled.
    if (!found) return Landing::Unknown;
    entry = *found;
    return entry.empty() ? Landing::NotFiled : Landing::Filed;
}

Landing EntryHolds(const std::string &file, const std::string &ien,
                   const std::vector<FieldMatch> &fields) {
    EntryQuery query = QueryOf(file, fields);
    query.ien = ien;
    // The query already names `ien`, yet the predicate still checks each row's IEN before
    // comparing the fields.
    return AnyEntry(query, [&](const EntryValues &r) {
        if (r.at("IEN") != ien) return false;
        for (const FieldMatch &f : fields)
            if (!Holds(r, f)) return false;
        return true;
    });
}

std::optional<std::vector<std::string>>
MultipleOnServer(const std::string &file, const std::string &ien, const std::string &spec) {
    std::shared_ptr<vantor::IMFile> set = NewRecordSet();
    if (!set) return std::nullopt;
    set->put_File(file);
    set->put_IEN(ien);
    set->put_Field("ENTRIES", spec);
    // A record set that cannot be made, or that does not open, gives nothing.
    if (!OpenRecordSet(*set)) return std::nullopt;
    std::string error;
    set->get_LastError(error);
    std::optional<std::vector<std::string>> values;
    // A set that opens with an error also gives nothing. Otherwise the values are read from 1 to
    // ValueCount, so an empty multiple gives an empty list.
    if (error.empty()) {
        values.emplace();
        int32_t n = 0;
        set->get_ValueCount("ENTRIES", n);
        for (int32_t k = 1; k <= n; ++k)
            values->push_back(FieldValue(*set, "ENTRIES", std::to_string(k)));
    }
    // Closed on every path that opened it.
    CloseRecordSet(*set);
    return values;
}

} // namespace zorvane
