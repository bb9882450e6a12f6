/*
 * Sends filings, settles the ones whose answers were lost, and builds the messages that report
 * them. SendFiling and UpdateLanding tell whether a request reached the server and got an answer.
 * SettleLostFiling runs a caller's read-back, for which ReadEntries, AnyEntry, LastEntryOf and
 * EntriesAfter read entries. SaveParts gathers each part under Filed, NotFiled or Unknown, and
 * UnfinishedSaveMessage turns those groups, a lead and the places to look into one text: the lead
 * (recast by CauseFirst), the parts under their headings, then advice. The lead constants also
 * serve as keys, because CauseFirst and StandsAsLead compare texts with them exactly or by prefix.
 */
#include "zorvane/common/filing.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

#include <algorithm>
#include <string_view>

namespace zorvane {

// CauseFirst rebuilds each of these leads in its own words, so a change to one lead's wording must
// be made there as well.
const char *const kConnectionLostLead =
    "The connection to the server was lost during the save, before the server answered.";

const char *const kStillUnsettledLead =
    "The server still cannot be asked about an earlier save whose answer was lost.";

// This lead begins with kReadFailedLead, so StandsAsLead accepts it through that prefix.
const char *const kLookUpFailedLead =
    "A read of the server failed. It did not tell whether an earlier save "
    "whose answer was lost reached the server.";

const char *const kNoConnectionLead = "There is no connection to the server.";

const char *const kReadFailedLead = "A read of the server failed.";

// Picks one of the two unsettled leads by whether the server can be reached now.
const char *UnsettledLead() {
    return ServerNotReached() ? kStillUnsettledLead : kLookUpFailedLead;
}

std::string CauseFirst(const std::string &lead, const SaveParts &about) {
    // `away` holds only when the server cannot be reached and the lead does not already open with
    // that cause, so the cause is never stated twice.
    const bool away = lead.rfind(kServerNotReached, 0) != 0 && ServerNotReached();
    const std::string cause = std::string(kServerNotReached) + " ";
    // The leads' own words, with what was lost named as it is.
    if (lead == kConnectionLostLead) {
        // With every part a deletion this reads "lost during the deletion, before the server
        // answered."; this lead names all the parts, while the two leads below name only those in
        // doubt.
        const std::string lost =
            "lost during the " + FilingsWord(about.All()) + ", before the server answered.";
        return away ? cause + "The connection was " + lost : "The connection to the server was " + lost;
    }
    const std::string earlier = "an earlier " + FilingsWord(about.unknown) + " whose answer was lost";
    if (lead == kStillUnsettledLead)
        return away ? cause + "It still cannot be asked about " + earlier + "."
                    : "The server still cannot be asked about " + earlier + ".";
    if (lead == kLookUpFailedLead)
        return (away ? cause : std::string()) + "A read of the server failed. It did not tell whether " +
               earlier + " reached the server.";
    // Any other lead stands as given while the server can be reached. Otherwise an empty lead or
    // the no-connection lead adds nothing to the cause, so the cause is given alone.
    if (!away) return lead;
    if (lead.empty() || lead == kNoConnectionLead) return kServerNotReached;
    return cause + lead;
}

std::string NotReadLead(const std::vector<std::string> &unread) {
    // With one unread item "x" and a reachable server, the result is "A read of the server failed.
    // Not read:" followed by CR LF, two spaces and x.
    std::string lead =
        std::string(ServerNotReached() ? kServerNotReached : kReadFailedLead) + " Not read:";
    for (const std::string &what : unread)
        lead += "\r\n  " + what;
    return lead;
}

std::string NotOpenLead(vantor::IMFile &file, const std::string &what, const std::string &refused) {
    // The caller's refusal text is used only while this file's server can be reached; otherwise
    // the failure is reported as an unread `what`.
    return ServerNotReached(file) ? NotReadLead({what}) : refused;
}

std::string NotReadBeforeLead(const std::string &part) {
    return NotReadLead({"what the server holds before " + part + " is filed"});
}

bool RequireConnection(const std::string &part) {
    if (ConnectionOpen()) return true;
    SaveParts parts;
    // Nothing was sent, so the part is reported as not filed, and the message ends by asking to
    // save, or delete, again.
    parts.Add(part, Landing::NotFiled);
    ErrMsg(UnfinishedSaveMessage(kNoConnectionLead, parts));
    return false;
}

namespace {
// The end of a record set's LastError when its request got no reply.
constexpr std::string_view kNoReply = "No reply from the server";
} // namespace

bool IsWholeEntryNumber(const std::string &text) {
    // "12" passes, while "", "0", "012" and "1a" do not; there is no length limit.
    if (text.empty() || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ConnectionOpen() {
    auto server = goServer.Get();
    // A missing server object counts as closed.
    if (!server) return false;
    int16_t open = 0;
    server->get_IsOpen(open);
    return open != 0;
}

// Remembers whether the hourglass was already up, so a nested wait does not take it down when it
// ends.
HourglassWhile::HourglassWhile() : had_(zor::Screen::MousePointer() == zor::vbHourglass) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
}

// Any pointer other than the hourglass is restored as the default pointer.
HourglassWhile::~HourglassWhile() { zor::Screen::SetMousePointer(had_ ? zor::vbHourglass : zor::vbDefault); }

FilingReply SendFiling(const std::string &request) {
    FilingReply out;
    HourglassWhile wait;
    out.sent = ReachServer();
    if (out.sent)
        if (auto server = goServer.Get()) server->Execute(request, out.reply);
    // An empty reply after a send is taken as lost, so the request may or may not have been filed;
    // a request that was not sent is never lost.
    out.lost = out.sent && out.reply.empty();
    return out;
}

bool NoReplyError(const std::string &lastError) {
    // Tests that the error ends with kNoReply; the length check keeps compare from getting a start
    // position that underflows, which would throw out_of_range.
    return lastError.size() >= kNoReply.size() &&
           lastError.compare(lastError.size() - kNoReply.size(), kNoReply.size(), kNoReply) == 0;
}

Landing UpdateLanding(vantor::IMFile &file, std::string &error) {
    // The connection is read before Update because a connection that was not open could not carry
    // the request. Only a no-reply error on an open connection leaves the filing Unknown, and
    // every other error is NotFiled.
    const bool sent = ConnectionOpen();
    file.Update();
    file.get_LastError(error);
    if (error.empty()) return Landing::Filed;
    return sent && NoReplyError(error) ? Landing::Unknown : Landing::NotFiled;
}

Landing SettleLostFiling(const std::function<Landing()> &readBack) {
    // When the server cannot be reached, nothing is read and the filing stays Unknown.
    if (!ReachServer()) return Landing::Unknown;
    const Landing landing = readBack();
    // Its reply lost while the library connected again: a read changes
    // nothing, so it is asked again.
    if (landing == Landing::Unknown && ConnectionOpen()) return readBack();
    return landing;
}

std::optional<std::vector<EntryValues>> ReadEntries(const EntryQuery &query) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    // A set that cannot be made or opened, or that reports an error, answers nothing, and AnyEntry
    // turns that into Unknown.
    if (!file) return std::nullopt;
    file->put_File(query.file);
    for (const auto &[alias, spec] : query.fields)
        file->put_Field(alias, spec);
    // Only the settings that were given are put; an empty one leaves that setting of the set
    // untouched.
    if (!query.ien.empty()) file->put_IEN(query.ien);
    if (!query.xref.empty()) file->put_XRef(query.xref);
    if (!query.start.empty()) file->put_Start(query.start);
    if (!query.finish.empty()) file->put_Finish(query.finish);
    if (!query.screen.empty()) file->put_Screen(query.screen);
    std::string error;
    if (!OpenRecordSet(*file)) return std::nullopt;
    file->get_LastError(error);
    if (!error.empty()) return std::nullopt;
    std::vector<EntryValues> records;
    const bool whole = ForEachRecord(*file, true, [&] {
        EntryValues values;
        // Every record carries "IEN", and each alias carries both its value and its "-P" value, so
        // InternalOf and EntriesAfter can rely on those keys.
        values["IEN"] = FieldValue(*file, "IEN");
        for (const auto &[alias, spec] : query.fields) {
            values[alias] = FieldValue(*file, alias);
            values[alias + "-P"] = FieldValue(*file, alias + "-P");
        }
        records.push_back(std::move(values));
    });
    // The set is closed before the completeness check, so a partial walk still closes it.
    CloseRecordSet(*file);
    // Part of the entries tells nothing of the rest.
    if (!whole) return std::nullopt;
    return records;
}

std::string InternalOf(const EntryValues &values, const std::string &alias) {
    auto it = values.find(alias + "-P");
    // A non-empty "-P" value comes first, then the plain value, then "": an alias whose "-P" is
    // "42" answers "42".
    if (it != values.end() && !it->second.empty()) return it->second;
    it = values.find(alias);
    return it == values.end() ? std::string() : it->second;
}

Landing AnyEntry(const EntryQuery &query, const std::function<bool(const EntryValues &)> &matches) {
    const auto records = ReadEntries(query);
    // Unknown is returned only when the read fails; an empty result is NotFiled, because the whole
    // set was read and nothing matched.
    if (!records) return Landing::Unknown;
    for (const EntryValues &r : *records)
        if (matches(r)) return Landing::Filed;
    return Landing::NotFiled;
}

std::optional<std::string> LastEntryOf(const std::string &file) {
    std::shared_ptr<vantor::IMFile> set = NewRecordSet();
    if (!set) return std::nullopt;
    set->put_File(file);
    set->put_Field("FIRST", ".01");
    set->put_Direction("B");
    // Reads at most one record, in direction "B". Nothing is answered when the set cannot be made
    // or opened, or when it reports an error.
    set->put_Max(1);
    if (!OpenRecordSet(*set)) return std::nullopt;
    std::string error;
    set->get_LastError(error);
    std::optional<std::string> last;
    if (error.empty()) last = FieldValue(*set, "IEN");
    CloseRecordSet(*set);
    return last;
}

std::optional<std::vector<EntryValues>> EntriesAfter(EntryQuery query, const std::string &last) {
    query.xref.clear();
    query.start = last;
    query.finish.clear();
    auto records = ReadEntries(query);
    // The walk starts at `last` with no cross-reference or end, and the entry `last` itself is
    // dropped, so only the entries after it remain; an empty `last` drops nothing.
    if (records) std::erase_if(*records, [&](const EntryValues &r) { return !last.empty() && r.at("IEN") == last; });
    return records;
}

void SaveParts::Add(const std::string &part, Landing landing) {
    // Each part goes into the list for its landing, kept in the order it was added.
    switch (landing) {
    case Landing::Filed: saved.push_back(part); break;
    case Landing::NotFiled: notSaved.push_back(part); break;
    case Landing::Unknown: unknown.push_back(part); break;
    }
}

std::vector<std::string> SaveParts::All() const {
    // Saved parts come first, then the parts not saved, then those in doubt.
    std::vector<std::string> all = saved;
    all.insert(all.end(), notSaved.begin(), notSaved.end());
    all.insert(all.end(), unknown.begin(), unknown.end());
    return all;
}

namespace {
constexpr std::string_view kDeletionOf = "the deletion of ";
bool IsDeletion(const std::string &part) { return part.rfind(kDeletionOf, 0) == 0; }
} // namespace

std::string PartsStatement(const SaveParts &parts) {
    // Under a deletion's headings a record is named once.
    const std::vector<std::string> all = parts.All();
    // OnlyDeletions is true for an empty list, which is why emptiness is checked first.
    const bool deletions = !all.empty() && OnlyDeletions(all);
    std::string text;
    auto list = [&](const char *heading, const std::vector<std::string> &items) {
        if (items.empty()) return;
        if (!text.empty()) text += "\r\n";
        text += heading;
        for (const std::string &item : items)
            text += "\r\n  " + (deletions ? item.substr(kDeletionOf.size()) : item);
    };
    list(deletions ? "Deleted:" : "Saved:", parts.saved);
    list(deletions ? "Not deleted:" : "Not saved:", parts.notSaved);
    list(deletions ? "May have been deleted:" : "May have been saved:", parts.unknown);
    return text;
}

std::string SavePartsStatement(const SaveParts &parts) {
    // When parts.Complete() holds, no list is given.
    return parts.Complete() ? std::string() : PartsStatement(parts);
}

bool OnlyDeletions(const std::vector<std::string> &parts) {
    return std::all_of(parts.begin(), parts.end(), IsDeletion);
}

std::string FilingsWord(const std::vector<std::string> &parts) {
    // No deletions, as in an empty list, gives "save"; all deletions give "deletion"; a mix gives
    // "save or deletion".
    const auto deletions = std::count_if(parts.begin(), parts.end(), IsDeletion);
    if (deletions == 0) return "save";
    return size_t(deletions) == parts.size() ? "deletion" : "save or deletion";
}

std::string WhereToLook(const std::vector<std::string> &places) {
    // With no places given, the patient's record is named.
    return places.empty() ? std::string("the patient's record") : JoinPlaces(places);
}

std::string UnfinishedSaveMessage(const std::string &lead, const SaveParts &parts,
                                  const std::vector<std::string> &places) {
    // The message is built from the lead, then a blank line and the parts list when there is one,
    // then a blank line and one sentence of advice.
    std::string text = CauseFirst(lead, parts);
    const std::string statement = SavePartsStatement(parts);
    if (!statement.empty()) text += "\r\n\r\n" + statement;
    const std::string where = WhereToLook(places);
    // With the connection open what is in doubt stays so because a read
    // failed, not because the server could not be asked.
    const bool reached = !ServerNotReached();
    const std::string unknown =
        reached ? "No read of the server told whether " : "The server could not be asked whether ";
    const std::string still = reached ? "; if it still cannot tell, look at "
                                      : "; if the server still cannot be reached, look at ";
    // Advice for parts in doubt comes before advice for parts not filed. Within each, a group made
    // only of deletions asks to delete again, and with everything saved no advice is added.
    if (!parts.unknown.empty() && OnlyDeletions(parts.unknown))
        text += "\r\n\r\n" + unknown + "it was deleted. Deleting again checks first" + still +
                where + " before deleting it again.";
    else if (!parts.unknown.empty())
        text += "\r\n\r\n" + unknown +
                "it holds what may have been saved. Save again checks before it files anything" +
                still + where + " before entering it again.";
    else if (!parts.notSaved.empty() && OnlyDeletions(parts.notSaved))
        text += "\r\n\r\nDelete again to delete what is not deleted.";
    else if (!parts.notSaved.empty())
        text += "\r\n\r\nSave again to save what is not saved.";
    return text;
}

bool StandsAsLead(const std::string &reason) {
    // Texts from NotReadLead and the look-up-failed lead match by their prefixes, and so does any
    // text opening with the cause, so such reasons are never prefixed again.
    return reason == kConnectionLostLead || reason == kNoConnectionLead ||
           reason == kStillUnsettledLead || reason.rfind(kReadFailedLead, 0) == 0 ||
           reason.rfind(kServerNotReached, 0) == 0;
}

std::string FailureLead(const std::string &prefix, const std::string &reason) {
    // A reason that is already a lead is passed on whole. Otherwise, a server that cannot be
    // reached replaces the reason with the cause, and a reachable one puts the caller's prefix
    // before it.
    if (StandsAsLead(reason)) return reason;
    // The system's "is not open!" and "File Update failed!" are for a
    // server that answered.
    if (ServerNotReached()) return kServerNotReached;
    return prefix + reason;
}

void TellUnreadBeforeSave(const std::vector<std::string> &unread, const std::string &part) {
    // The part was not filed because the reads needed before it failed, so it is reported as
    // NotFiled under the not-read lead.
    TellLostFiling(part, Landing::NotFiled, NotReadLead(unread).c_str());
}

void TellLostFiling(const std::string &part, Landing landing, const char *lead,
                    const std::vector<std::string> &places) {
    SaveParts parts;
    parts.Add(part, landing);
    // One part with one landing, shown at once through ErrMsg.
    ErrMsg(UnfinishedSaveMessage(lead, parts, places));
}

} // namespace zorvane
