/*
 * Pages through server lists for the referral dialogs. PagedListRequest builds a "^"-separated
 * request, and RequestPage sends it asking for 50 rows, reporting when the server was not reached.
 * ReadListReply turns a counted reply into a status and its records. ShowFirstPage refills a list
 * from a reply, and ShowNextPage replaces the "..MORE" row with the next page. Both go through
 * AddPagedRows, which stores the position of the following page in the caller's `more` string.
 */
#include "zorvane/referral/pagedlist.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <cctype>

namespace zorvane {

bool SearchTextAllowed(const std::string &text) {
    for (char c : text) {
        // Bytes below 32 are rejected. Because of the unsigned cast, bytes of 128 and above pass.
        if (c == '^' || static_cast<unsigned char>(c) < 32) {
            ErrMsg("Remove ^ and control characters from the search text!");
            return false;
        }
    }
    return true;
}

std::string PagedListRequest(const std::string &procedure, const std::string &boxText,
                             const std::string &size, const std::string &position) {
    // For example, ("ZOR GETVENDORS", "acme", "50", "") gives "ZOR GETVENDORS^ACME^50^^", and a
    // box holding "?" gives an empty second piece.
    std::string search = boxText == "?" ? std::string() : boxText;
    for (char &c : search)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return procedure + "^" + search + "^" + size + "^" + position + "^";
}

ListReply ReadListReply(const std::string &reply) {
    ListReply out;
    if (StripEndByte(reply).empty()) return out;
    // Records 2 to count+1 hold the data, so a count of 3 reads records 2, 3 and 4. A count below
    // -1 gives status 1 and no loop.
    const int count = ReplyCount(reply);
    if (count == -1) {
        out.status = -1;
        out.error = ReplyRecord(reply, 2);
        return out;
    }
    out.status = count > 0 ? 2 : 1;
    for (int i = 2; i <= count + 1; ++i) {
        const std::string record = ReplyRecord(reply, i);
        if (!record.empty()) out.records.push_back(record);
    }
    // A positive count whose records are all empty is read as status 1, the same as no match.
    if (out.status == 2 && out.records.empty()) out.status = 1;
    return out;
}

namespace {
// For example, "a^b^" gives "a", "b" and "". There is always at least one piece, so pieces[0] can
// be read without a check.
std::vector<std::string> Pieces(const std::string &record) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t end = record.find('^', at);
        out.push_back(record.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}
} // namespace

int AddPagedRows(zor::ListView &list, const std::vector<std::string> &records, int at, int subItems,
                 const std::function<void(zor::ListItem &, const std::vector<std::string> &)> &fill,
                 std::string &more) {
    int added = 0;
    for (const std::string &record : records) {
        const auto pieces = Pieces(record);
        // Adding `added` to a fixed `at` keeps the records in their order when they are inserted
        // mid-list.
        zor::ListItem &row = list.ListItems().Add(at < 0 ? -1 : at + added, "", pieces[0]);
        ++added;
        if (pieces[0] == kMoreRow) {
            for (int s = 1; s <= subItems; ++s)
                row.SetSubItem(s, "....");
            // When a page holds more than one continuation record, the last one sets `more`.
            more = pieces.size() > 1 ? pieces[1] : std::string();
            continue;
        }
        fill(row, pieces);
    }
    return added;
}

bool IsMoreRow(const zor::ListItem &row) { return row.Text() == kMoreRow; }

std::optional<std::string> RequestPage(const std::string &procedure, const std::string &boxText,
                                       const std::string &position, const std::string &what) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply =
        ReadServer(PagedListRequest(procedure, boxText, "50", position));
    // The hourglass is reset before the result is checked, so it never stays on after a failure.
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!reply && ServerNotReached()) {
        // The text as it was searched for.
        const std::string searched = GetPiece(PagedListRequest(procedure, boxText, "", ""), "^", 2);
        Unread((position.empty() ? "" : "the rest of ") + what +
               (searched.empty() ? "" : " matching " + searched));
        return std::nullopt;
    }
    // Answered with nothing: the list's own message says so.
    return reply.value_or("");
}

void ShowFirstPage(zor::ListView &list, const std::string &reply, const std::string &noData, const RowFill &fill,
                   std::string &more) {
    more.clear();
    // The list is emptied before the reply is read, so an error or empty reply leaves no rows
    // behind.
    list.ListItems().Clear();
    const ListReply read = ReadListReply(reply);
    if (read.status == 0) {
        ErrMsg(noData);
        return;
    }
    if (read.status == -1) {
        ErrMsg(read.error);
        return;
    }
    if (read.status == 1) {
        // A count below -1 lists nothing and says nothing.
        if (ReplyCount(reply) == 0) ErrMsg("No Match Found!");
        return;
    }
    // Every column but the first is a sub-item, so "...." fills each of them on the "..MORE" row.
    AddPagedRows(list, read.records, -1, list.ColumnHeaders().Count() - 1, fill, more);
}

void ShowNextPage(zor::ListView &list, const std::string &reply, const std::string &nothing, const RowFill &fill,
                  std::string &more) {
    const ListReply read = ReadListReply(reply);
    if (read.status == -1) {
        ErrMsg(read.error);
        return;
    }
    // An error or empty page returns before anything is removed, so the list keeps its rows.
    if (read.status != 2) {
        ErrMsg(nothing + StripEndByte(reply));
        return;
    }
    auto &rows = list.ListItems();
    int at = -1;
    // The last "..MORE" row in the list is the one that goes.
    for (int i = 1; i <= rows.Count(); ++i)
        if (IsMoreRow(rows(i))) at = i;
    if (at > 0) rows.Remove(at);
    // `more` is cleared so that a final page without a continuation leaves no position to ask for.
    more.clear();
    AddPagedRows(list, read.records, -1, list.ColumnHeaders().Count() - 1, fill, more);
    // New rows are appended at the end. When the "..MORE" row was last, the first new row takes
    // its index, and that row is scrolled into view.
    if (at > 0 && at <= rows.Count()) rows(at).EnsureVisible();
}

} // namespace zorvane
