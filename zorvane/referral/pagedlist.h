// Paged server lists of the referral dialogs: the request, the rows a reply
// adds to a list view, and the "..MORE" row that stands for the next page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zor {
class ListItem;
class ListView;
} // namespace zor

namespace zorvane {

// The text of the continuation row and of the record that carries it.
inline constexpr const char *kMoreRow = "..MORE";

// Whether a search text can be sent: "^" or a control character would
// change the page size and position of the request. Shows the message and
// answers false when not.
bool SearchTextAllowed(const std::string &text);

// "<procedure>^<search>^<size>^<position>^": the box's text upper-cased, or
// empty when the box holds exactly "?".
std::string PagedListRequest(const std::string &procedure, const std::string &boxText,
                             const std::string &size, const std::string &position);

// A counted reply read: `status` 0 for an empty reply, -1 for the error form
// (its text in `error`), 1 with a count of 0, 2 with data records (2 to
// count+1 of the reply, empty ones left out).
struct ListReply {
    int status = 0;
    std::string error;
    std::vector<std::string> records;
};
ListReply ReadListReply(const std::string &reply);

// Adds a row per record to `list`, from row `at` on (1-based; -1 at the
// end): an ordinary record through `fill` with its "^"-pieces, the
// continuation record as "..MORE" with "...." in `subItems` sub-items; its
// piece 2 goes to `more` (left as it was when there is none). Returns the
// number of rows added.
int AddPagedRows(zor::ListView &list, const std::vector<std::string> &records, int at, int subItems,
                 const std::function<void(zor::ListItem &, const std::vector<std::string> &)> &fill,
                 std::string &more);

bool IsMoreRow(const zor::ListItem &row);

using RowFill = std::function<void(zor::ListItem &, const std::vector<std::string> &)>;

// Sends a page request of a list with the hourglass showing; the reply, or
// nothing when the server could not be reached: then `what` (the list in a
// user's words, "the vendors"), with the text searched for, is said as not
// read, and the list is to stay as it was.
std::optional<std::string> RequestPage(const std::string &procedure, const std::string &boxText,
                                       const std::string &position, const std::string &what);

// Fills `list` afresh from a first page's reply, `more` cleared first:
// `noData` for an empty reply, the server's text for the error form, "No
// Match Found!" for a count of 0; a count below -1 lists nothing silently.
void ShowFirstPage(zor::ListView &list, const std::string &reply, const std::string &noData, const RowFill &fill,
                   std::string &more);

// Puts a next page's rows in the place of the list's "..MORE" row, which
// goes, and scrolls the first of them into view. The error form shows the
// server's text, an empty page `nothing` followed by the reply; the list
// then stays as it was. `more` is the position of the page after it.
void ShowNextPage(zor::ListView &list, const std::string &reply, const std::string &nothing, const RowFill &fill,
                  std::string &more);

} // namespace zorvane
