// What the problem and note windows share: the patient banner and status
// line, the separators their boxes refuse, and sending a filing request.
#pragma once

#include "zorvane/common/filing.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zor {
class Form;
class Label;
class TextBox;
} // namespace zor

namespace zorvane {

// The characters that would shift the pieces of a filing request.
inline constexpr const char *kPieceSeparators = ";^";
inline constexpr const char *kRequestSeparator = "^";

// Places the banner labels (with their tool tips) at the window's top left
// and the bordered, centred status line beside them.
void PlaceEntryBanner(zor::Form &form, zor::Label &panStatus);
// Fills the banner and the status line ("<user> in <facility>").
void ShowEntryBanner(zor::Form &form, zor::Label &panStatus);

// Whether the text holds one of `chars`.
bool HoldsAnyOf(const std::string &text, const std::string &chars);
// A typed key among `refused` is swallowed with a beep; true when it was.
bool SwallowRefusedKey(int &keyAscii, const std::string &refused);
// Pasted text loses the refused characters; the caret stays where it was.
void DropRefusedCharacters(zor::TextBox &box, const std::string &refused);
// Makes a box refuse the characters, typed and pasted, and turn letters
// typed into it to upper case. Its KeyPress and Change are taken.
void GuardEntryBox(zor::TextBox &box, const std::string &refused);

// Sends a filing request under the hourglass and leaves its reply (end
// byte kept) in gsChartDataReply; answers the number of record 1. `lost`
// (when given) tells whether the reply was lost after the request went.
int SendFilingRequest(const std::string &request, bool *lost = nullptr);

// A problem or note request as it went: its count, whether it was sent, and
// whether its reply was lost.
struct FilingSent {
    int count = 0;
    bool sent = false, lost = false;
};
// Sends it when the connection is open (else NotFiled, gsLastError says
// why): Filed for a count above 0, Unknown for a lost reply.
Landing SendRecordRequest(const std::string &request, FilingSent &out);
// The lead of a message about a filing that was not sent: why (gsLastError,
// emptied), or that there is no connection.
std::string NotSentLead();
// A filing that does not stand: why (the server's refusal as it gave it,
// `refused` and its reply, what could not be read first, or what became of
// a lost reply), naming the part; `places`, where what may have been saved
// shows in the chart.
void TellRecordNotFiled(const std::string &part, Landing landing, const FilingSent &sent,
                        const char *refused, const std::vector<std::string> &places = {});

// The patient's problem and note records as the server lists them now,
// every date included; nothing when the list could not be read.
std::optional<std::vector<std::string>> ProblemRecordsOnServer();
// What names a problem ("PROB" record: its entry) or a note ("NOTE" record:
// its problem's entry and its own, numbered within the problem).
std::string ProblemRecordKey(const std::string &record);
// The keys of the patient's records of `kind` on the server now, put into
// `keys`: the baseline of a filing that adds one. Nothing when the list
// could not be read.
std::optional<std::string> RecordKeysOnServer(const std::string &kind, std::set<std::string> &keys);
// The record of `kind` on the server that matches and whose key is not
// among `known`: found (with the record), not there, or Unknown when the
// server could not be read.
Landing FindNewRecord(const std::string &kind, const std::set<std::string> &known,
                      const std::function<bool(const std::string &)> &matches, std::string *found = nullptr);

} // namespace zorvane
