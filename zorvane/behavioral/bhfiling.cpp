#include "zorvane/behavioral/bhfiling.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

bool Holds(const EntryValues &record, const FieldMatch &f) { return InternalOf(record, f.alias) == f.value; }

EntryQuery QueryOf(const std::string &file, const std::vector<FieldMatch> &fields) {
    EntryQuery query;
    query.file = file;
    for (const FieldMatch &f : fields)
        query.fields.emplace_back(f.alias, f.spec);
    return query;
}

} // namespace

Landing UpdateWithReadBack(vantor::IMFile &file, const std::function<Landing()> &readBack) {
    std::string error;
    Landing landing = UpdateLanding(file, error);
    if (landing == Landing::Filed) return landing;
    std::string name;
    file.get_File(name);
    CloseIfOpen(file);
    if (landing == Landing::Unknown) {
        landing = SettleLostFiling(readBack);
        if (landing == Landing::Filed) return landing;
        gsLastError = kConnectionLostLead;
    } else {
        // Not sent for want of a connection, or refused by the server.
        gsLastError = NoReplyError(error) ? std::string(kNoConnectionLead)
                                          : name + " File Update failed! - " + error;
    }
    return landing;
}

bool IsConnectionLost(const std::string &reason) {
    return reason == kConnectionLostLead || reason == kNoConnectionLead ||
           reason == kStillUnsettledLead;
}

std::optional<std::string> NarrativeEntry(const std::string &narrative) {
    if (narrative.empty()) return std::string("@");
    Landing narrated = Landing::NotFiled;
    const std::string ien = GetProviderNarrative(narrative, true, &narrated);
    if (narrated == Landing::Filed) return ien;
    if (gsLastError.empty()) gsLastError = FileNotOpen("PROVIDER NARRATIVE", true);
    return std::nullopt;
}

std::string UnfinishedLead(const std::string &prefix, const std::string &noReason) {
    if (gsLastError.empty()) return noReason;
    return IsConnectionLost(gsLastError) ? gsLastError : prefix + gsLastError;
}

Landing Settle(LostStep &filing) {
    if (!filing.Pending()) return Landing::NotFiled;
    const bool hadHourglass = zor::Screen::MousePointer() == zor::vbHourglass;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const Landing landing = SettleLostFiling(filing.readBack);
    zor::Screen::SetMousePointer(hadHourglass ? zor::vbHourglass : zor::vbDefault);
    if (landing == Landing::Unknown) {
        gsLastError = kStillUnsettledLead;
        return landing;
    }
    const std::function<void()> found = filing.found;
    filing = {};
    if (landing == Landing::Filed && found) found();
    return landing;
}

namespace {

std::optional<std::string> FirstUnknownMatch(const std::optional<std::vector<EntryValues>> &records,
                                             const std::vector<FieldMatch> &fields,
                                             const std::set<std::string> &known) {
    if (!records) return std::nullopt;
    for (const EntryValues &r : *records) {
        if (known.count(r.at("IEN"))) continue;
        bool all = true;
        for (const FieldMatch &f : fields)
            all = all && Holds(r, f);
        if (all) return r.at("IEN");
    }
    return std::string();
}

} // namespace

std::optional<std::string> AddedEntry(const std::string &file,
                                      const std::optional<std::string> &last,
                                      const std::vector<FieldMatch> &fields,
                                      const std::set<std::string> &known) {
    if (!last) return std::nullopt;
    return FirstUnknownMatch(EntriesAfter(QueryOf(file, fields), *last), fields, known);
}

std::optional<std::string> AddedEntryOf(const std::string &file, const std::string &recordIEN,
                                        std::vector<FieldMatch> fields,
                                        const std::set<std::string> &known) {
    fields.push_back({"KELVO RECORD", ".03", recordIEN});
    EntryQuery query = QueryOf(file, fields);
    query.xref = "AD";
    query.start = recordIEN;
    query.finish = recordIEN + "~";
    return FirstUnknownMatch(ReadEntries(query), fields, known);
}

Landing FoundLanding(const std::optional<std::string> &found, std::string &entry) {
    if (!found) return Landing::Unknown;
    entry = *found;
    return entry.empty() ? Landing::NotFiled : Landing::Filed;
}

Landing EntryHolds(const std::string &file, const std::string &ien,
                   const std::vector<FieldMatch> &fields) {
    EntryQuery query = QueryOf(file, fields);
    query.ien = ien;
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
    if (!OpenRecordSet(*set)) return std::nullopt;
    std::string error;
    set->get_LastError(error);
    std::optional<std::vector<std::string>> values;
    if (error.empty()) {
        values.emplace();
        int32_t n = 0;
        set->get_ValueCount("ENTRIES", n);
        for (int32_t k = 1; k <= n; ++k)
            values->push_back(FieldValue(*set, "ENTRIES", std::to_string(k)));
    }
    CloseRecordSet(*set);
    return values;
}

} // namespace zorvane
