/*
 * Notes what a record-set filing set or added, and after a lost reply reads the entry into a new
 * record set to judge whether the filing landed. A window fills the notes with Set, SetLines and
 * Add while it files. Check then compares them against the entry read back. SettleEntryFiling runs
 * that reread inside SettleLostFiling. NewEntryOf finds an added entry by scanning the entries
 * numbered after a known last one. SettleEntryDeletion counts an entry that can no longer be found
 * as deleted.
 */
#include "zorvane/common/readback.h"

#include "zorvane/common/fieldspec.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace readback {

// A text's lines joined by CR LF, without the empty lines at its end.
std::string Lines(std::string text) {
    // Separators become CR LF, so both joinings compare alike; dropping trailing line breaks makes
    // a text with or without a final newline compare equal.
    text = GetReplaceStr(text, gsLineSep, "\r\n");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool OwnField(const std::string &iens) { return iens.empty() || iens == "0"; }

} // namespace readback

void FilingReadBack::Set(const std::string &alias, const std::string &iens, const std::string &value) {
    // A removal is noted as empty, since a removed field reads back empty.
    values_.push_back({alias, iens, value == "@" ? std::string() : value, false});
}

void FilingReadBack::SetLines(const std::string &alias, const std::string &iens, const std::string &text) {
    values_.push_back({alias, iens, text == "@" ? std::string() : readback::Lines(text), true});
}

void FilingReadBack::Add(const std::string &alias) { adds_.push_back(alias); }

void FilingReadBack::Clear() {
    values_.clear();
    adds_.clear();
}

Landing FilingReadBack::Check(vantor::IMFile &file,
                              const std::function<std::set<std::string>(const std::string &)> &before) const {
    // One new entry found shows the whole request filed.
    if (!adds_.empty()) {
        for (const std::string &alias : adds_) {
            const std::set<std::string> was = before(alias);
            // An entry number missing from before() is new: before {"1,5,"} and now {"1,5,",
            // "2,5,"} gives Filed.
            for (const std::string &iens : EntryNumbers(file, alias))
                if (!was.count(iens)) return Landing::Filed;
        }
        return Landing::NotFiled;
    }
    for (const Value &v : values_) {
        const std::string at = readback::OwnField(v.iens) ? "0" : v.iens;
        if (v.lines) {
            std::string record = at;
            // An entry's own text is read at the record's IEN rather than at "0".
            if (readback::OwnField(v.iens)) record = FieldValue(file, "IEN", "0");
            if (readback::Lines(TextAt(file, v.alias, record)) != v.value) return Landing::NotFiled;
            continue;
        }
        // A pointer reads as its text, its entry number under "-P".
        const std::string shown = FieldValue(file, v.alias, at), internal = FieldValue(file, v.alias + "-P", at);
        // An expected empty value needs both readings empty; otherwise either reading may match,
        // so a pointer noted by its entry number matches its "-P" value.
        const bool holds = v.value.empty() ? shown.empty() && internal.empty()
                                           : shown == v.value || internal == v.value;
        if (!holds) return Landing::NotFiled;
    }
    return Landing::Filed;
}

std::set<std::string> EntryNumbers(vantor::IMFile &file, const std::string &alias) {
    std::string list;
    file.get_IENS(alias, list);
    std::set<std::string> out;
    // An empty list yields no entries without calling the piece count.
    const int n = list.empty() ? 0 : GetNumOfPieces(list, "^");
    for (int i = 1; i <= n; ++i)
        if (std::string iens = GetPiece(list, "^", i); !iens.empty()) out.insert(iens);
    return out;
}

std::set<std::string> EntriesLeft(const std::set<std::string> &entries, const std::set<std::string> &gone) {
    std::set<std::string> out;
    for (const std::string &iens : entries) {
        bool removed = false;
        for (const std::string &g : gone)
            removed = removed || iens == g || iens.rfind(g + ",", 0) == 0;
        if (!removed) out.insert(iens);
    }
    return out;
}

std::shared_ptr<vantor::IMFile> ReadEntryBack(const std::string &file, const std::string &ien,
                                              const std::function<void(vantor::IMFile &)> &define) {
    // Only a whole entry number is read back; anything else gives nothing.
    if (!IsWholeEntryNumber(ien)) return nullptr;
    std::shared_ptr<vantor::IMFile> set = NewRecordSet();
    if (!set) return nullptr;
    set->put_File(file);
    set->put_IEN(ien);
    set->put_Max(1);
    define(*set);
    std::string error;
    const bool opened = OpenRecordSet(*set);
    set->get_LastError(error);
    // A failed open and a reported error both count as unreadable, and the set is closed before
    // returning.
    if (!opened || !error.empty()) {
        CloseIfOpen(*set);
        return nullptr;
    }
    return set;
}

Landing SettleEntryFiling(const std::string &file, const std::string &ien,
                          const std::function<void(vantor::IMFile &)> &define,
                          const std::function<Landing(vantor::IMFile &)> &check) {
    return SettleLostFiling([&] {
        std::shared_ptr<vantor::IMFile> set = ReadEntryBack(file, ien, define);
        // An entry that cannot be read settles as Unknown, and check is not run.
        if (!set) return Landing::Unknown;
        const Landing landing = check(*set);
        CloseRecordSet(*set);
        return landing;
    });
}

Landing NewEntryOf(const std::string &file, const std::string &last, const std::string &patientField,
                   const std::string &patient, const std::string &field, const std::string &value,
                   std::string &found, const std::function<bool(const std::string &)> &taken) {
    EntryQuery query;
    query.file = file;
    query.fields = {{"PATIENT", patientField}, {"WANTED", field}};
    // The server-side screen is added only for a whole patient number; either way, the loop below
    // compares the patient itself.
    if (IsWholeEntryNumber(patient)) query.screen = "WEXV(WEXFILE," + patientField + ")=" + patient;
    const auto records = EntriesAfter(query, last);
    if (!records) return Landing::Unknown;
    for (const EntryValues &r : *records) {
        // The patient is matched on its internal value, and the wanted field on its shown or its
        // internal value.
        if (r.at("PATIENT-P") != patient || (r.at("WANTED") != value && r.at("WANTED-P") != value)) continue;
        // Entries that taken answers for are passed over, so the next match can be found instead.
        if (taken && taken(r.at("IEN"))) continue;
        found = r.at("IEN");
        return Landing::Filed;
    }
    return Landing::NotFiled;
}

Landing SettleEntryDeletion(const std::string &file, const std::string &ien) {
    return SettleEntryFiling(
        file, ien, [](vantor::IMFile &f) { f.put_Field(".01", ".01"); },
        [](vantor::IMFile &f) {
            int32_t left = 0;
            f.get_RecordCount(left);
            // With no record left, the deletion went through.
            return left < 1 ? Landing::Filed : Landing::NotFiled;
        });
}

} // namespace zorvane
