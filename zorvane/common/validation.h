// Entry checks with the standard messages, and the data-access messages.
//
// The entry checks answer true when the entry is acceptable; the problem
// reporters (CheckDateOrder, CheckNumberOrder, CheckFileUpdate) answer true
// when something is wrong. Each shows its own message before it answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vantor/imfile.h"

namespace zor {
class TextBox;
}

namespace zorvane {

bool RequireValue(const std::string &caption, const std::string &value);
bool RequireFieldValue(const std::string &caption, const std::string &note, const std::string &value);
// "No value entered for <name>!" for entry `index` (from 0) of the list.
void RequireListColumn(int index, const std::vector<std::string> &list);
bool CheckNumber(const std::string &caption, const std::string &value);
bool CheckWholeNumber(const std::string &caption, const std::string &value);
// A date, its short numeric forms or "T", "T+n", "T-n"; `internal` receives
// the internal date ("" for an empty value).
bool CheckDate(const std::string &caption, const std::string &value, std::string &internal);
// A time of day; `hhmm` receives it as four digits on a 24-hour clock.
bool CheckTime(const std::string &caption, const std::string &value, std::string &hhmm);
// `later`: whether value 1 may (or, with `must`, must) be later than value 2.
bool CheckDateOrder(const std::string &caption1, const std::string &value1, const std::string &caption2,
                    const std::string &value2, bool later, bool must);
bool CheckNumberOrder(const std::string &caption1, const std::string &value1, const std::string &caption2,
                      const std::string &value2, bool greater, bool must);
// Cuts the box's text to `maxLength` and tells the user; true when cut.
bool LimitTextLength(const std::string &caption, zor::TextBox &box, int maxLength);

// A record set of the signed-on server; null when there is none.
std::shared_ptr<vantor::IMFile> NewRecordSet();
// The value of the field (by its alias) in entry `iens` of the current
// record; "0" is the record itself.
std::string FieldValue(vantor::IMFile &file, const std::string &field,
                       const std::string &iens = "0");
std::string FileObjectFailed(const std::string &file, bool quiet);
std::string FileNotOpen(vantor::IMFile &file, bool quiet);
// "<name> is not open!" (shown unless `quiet`), or NotReachedLead of the
// file's name when the server cannot be reached now.
std::string FileNotOpen(const std::string &name, bool quiet);
// The lead of a message about a save that stopped because a read it needed
// could not reach the server: kServerNotReached, then what was not read ("the
// facility code") when named.
std::string NotReachedLead(const std::string &what = "");
// Why a record set of the file `name` did not open, for a message: the
// server not reached (NotReachedLead of `what`; named as not read unless
// `quiet`), or the server's refusal, "<name> is not open!" (shown unless
// `quiet`).
std::string NotOpenReason(vantor::IMFile &file, const std::string &name, const std::string &what,
                          bool quiet);
// Opens the record (by `ien` when not empty); on failure the message is
// shown, left in gsLastError, and `file` is released.
bool OpenFileByIEN(std::shared_ptr<vantor::IMFile> &file, const std::string &ien);
// After Update: true when it failed; `message` then holds the file, " File
// Update failed! - " and the error (the server not reached, when it cannot
// be now), and the record set is closed.
bool CheckFileUpdate(vantor::IMFile &file, std::string &message, bool quiet);
// Update, checked quietly: true when filed, else false with the message in
// gsLastError.
bool UpdateFiled(vantor::IMFile &file);

} // namespace zorvane
