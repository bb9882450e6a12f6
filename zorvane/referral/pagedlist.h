// Paged server lists of the referral dialogs: the request, the rows a reply
// adds to a list view, and the "..MORE" row that stands for the next page.
#pragma once

#include <functional>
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

} // namespace zorvane
