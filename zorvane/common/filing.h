// Filing whose answer may be lost.
//
// The data-access library never sends a request that changes data twice:
// when the connection drops after such a request went out, Execute connects
// again and hands back nothing, and nobody knows whether the server carried
// the request out. A window then reads back what the request would have
// made before it tells the user anything, says what it found, and a later
// Save files only what is not on the server yet.
//
// Messages about a save that did not finish name its parts under the
// headings "Saved:", "Not saved:" and "May have been saved:", in words a
// clinician reads ("the note", "the provider"). Those about deletions alone
// say deletion where a save's say save: "Deleted:", "Not deleted:", "May
// have been deleted:", each record named once ("the visit of ...").
#pragma once

#include "vantor/imfile.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane {

// Whether the text is an entry number (digits, no leading zero), safe to
// put into a screen.
bool IsWholeEntryNumber(const std::string &text);

// What became of a filing.
enum class Landing { Filed, NotFiled, Unknown };

// Whether the signed-on connection is open, so that a request can be sent.
bool ConnectionOpen();

// The hourglass while it lives, then the pointer as it was.
class HourglassWhile {
public:
    HourglassWhile();
    ~HourglassWhile();
    HourglassWhile(const HourglassWhile &) = delete;
    HourglassWhile &operator=(const HourglassWhile &) = delete;

private:
    bool had_;
};

// A filing request's reply. `lost`: the request went out on an open
// connection and no reply came back, so it may have been carried out.
// `sent`: the connection was open when it was sent.
struct FilingReply {
    std::string reply; // as Execute handed it back
    bool sent = false;
    bool lost = false;
};
// Sends a request that changes data, with the hourglass showing.
FilingReply SendFiling(const std::string &request);

// The record set's Update, with what became of it: Filed when the server
// took it, NotFiled when it refused it or nothing could be sent, Unknown
// when its reply was lost. `error` receives LastError (empty when filed).
Landing UpdateLanding(vantor::IMFile &file, std::string &error);
// Whether a record set's LastError says its request got no reply.
bool NoReplyError(const std::string &lastError);

// After a lost reply: Unknown while the server cannot be reached, else what
// `readBack` finds on the server (Filed, NotFiled, or Unknown when it could
// not read). A read-back whose own reply was lost is asked again once the
// library has connected again.
Landing SettleLostFiling(const std::function<Landing()> &readBack);

// One read of a file for a read-back: every record a list request finds,
// batch after batch, each as its entry number ("IEN") and the values of the
// fields asked for (by alias; "ALIAS-P" gives the internal value).
struct EntryQuery {
    std::string file;
    std::string ien;    // one entry, when not empty
    std::string xref;   // cross-reference walked (empty: entry numbers)
    std::string start;  // range of the walk
    std::string finish;
    std::string screen;
    std::vector<std::pair<std::string, std::string>> fields; // alias, field spec
};
using EntryValues = std::map<std::string, std::string>;
// A field's internal value ("ALIAS-P"), or the value as shown where the
// server gives no internal form of it.
std::string InternalOf(const EntryValues &values, const std::string &alias);
// The records, or nothing when the server could not be read whole.
std::optional<std::vector<EntryValues>> ReadEntries(const EntryQuery &query);
// Filed when a record matches, NotFiled when none does, Unknown when the
// file could not be read.
Landing AnyEntry(const EntryQuery &query, const std::function<bool(const EntryValues &)> &matches);

// The highest entry number of the file now ("" when it has none), or
// nothing when it could not be read. Taken before a filing that adds an
// entry: the entry it adds is numbered above it.
std::optional<std::string> LastEntryOf(const std::string &file);
// The query's records numbered above `last` (walking entry numbers).
std::optional<std::vector<EntryValues>> EntriesAfter(EntryQuery query, const std::string &last);

// The parts of a save by what became of them.
struct SaveParts {
    std::vector<std::string> saved, notSaved, unknown;
    void Add(const std::string &part, Landing landing);
    bool Complete() const { return notSaved.empty() && unknown.empty(); }
    // Every part, saved ones first.
    std::vector<std::string> All() const;
};
// The parts under their headings, or nothing when every part is saved.
std::string SavePartsStatement(const SaveParts &parts);
// Every part under its heading, saved ones too.
std::string PartsStatement(const SaveParts &parts);
// Whether every part named is a deletion ("the deletion of ..."): what is
// in doubt is then said as deleted or not.
bool OnlyDeletions(const std::vector<std::string> &parts);
// What the filings `parts` are, in a message's words: "deletion" when each
// is a deletion, "save" when none is (or none is named), else "save or
// deletion".
std::string FilingsWord(const std::vector<std::string> &parts);
// Where the user is sent to look at what may have been saved: the places
// named, or the patient's record.
std::string WhereToLook(const std::vector<std::string> &places);
// A whole message about a save that did not finish: `lead` (the reason,
// put cause first by CauseFirst), the parts, and what the user can do (save
// again, or delete again for deletions); `places`, where what may have been
// saved shows in the chart (the patient's record when none is named).
std::string UnfinishedSaveMessage(const std::string &lead, const SaveParts &parts,
                                  const std::vector<std::string> &places = {});

// The lead of a message after a lost reply, and of one when a later Save
// still cannot ask the server about it. These leads are in a save's words;
// CauseFirst says them of a deletion as it is.
extern const char *const kConnectionLostLead;
extern const char *const kStillUnsettledLead;
// The lead when the server was reached but the read that looks for an
// earlier save whose answer was lost failed.
extern const char *const kLookUpFailedLead;
// The lead when kept filings stay unsettled after their look-up: the
// server not reached now (kStillUnsettledLead), else kLookUpFailedLead.
const char *UnsettledLead();
// The lead of a message when there is no connection to file with.
extern const char *const kNoConnectionLead;
// The start of the lead when a read the server could be asked for failed.
extern const char *const kReadFailedLead;

// A failure message's first words: `lead` as it stands while the server can
// be reached; when it cannot (the connection is closed now), "The server
// could not be reached." first, then what the lead tells besides. A lead
// that speaks of a filing whose answer was lost names it as `about` lists
// it (FilingsWord): the one of the action for kConnectionLostLead (every
// part), the earlier ones in doubt for kStillUnsettledLead and
// kLookUpFailedLead.
std::string CauseFirst(const std::string &lead, const SaveParts &about = {});

// The lead of a message about a save stopped because `unread` (in a user's
// words) could not be read: the cause, then "Not read:" and each.
std::string NotReadLead(const std::vector<std::string> &unread);
// Why the record set `file` did not open, for a save's message: `what` (in
// a user's words) not read when the server could not be reached, else the
// system's text `refused` ("Unable To Open V Med File!").
std::string NotOpenLead(vantor::IMFile &file, const std::string &what, const std::string &refused);
// The same when what a filing needs read first (what the server holds
// before it, to look for it after a lost reply) could not be read: nothing
// of `part` was sent.
std::string NotReadBeforeLead(const std::string &part);

// With the connection closed nothing can be filed: says that `part` is not
// saved and answers false; true while the connection is open.
bool RequireConnection(const std::string &part);

// The message after a lost reply that did not settle as filed, for a save
// of one part; `places` as for UnfinishedSaveMessage.
void TellLostFiling(const std::string &part, Landing landing,
                    const char *lead = kConnectionLostLead,
                    const std::vector<std::string> &places = {});

// Whether a failure (a gsLastError) leads a message as it stands: the
// connection lost during the save, not there to file with, still not there
// to settle an earlier filing, a read before a filing that failed, or the
// server not reached for a read the save needed.
bool StandsAsLead(const std::string &reason);
// The lead of a save's failure message for `reason`: as it stands when it
// names the connection or the server not reached; the server not reached
// when it cannot be now (a file that did not open or file failed for that);
// else after `prefix` (the failure the system names, " File Update failed! - ").
std::string FailureLead(const std::string &prefix, const std::string &reason);

// A save stopped before it filed because what it needs could not be read:
// one message naming what was not read and that `part` is not saved.
void TellUnreadBeforeSave(const std::vector<std::string> &unread, const std::string &part);

} // namespace zorvane
