/*
 * Steps through pages with a PageReader, keeping the page number, one key per page and the last
 * entry read as shared state. Display reads page 1 and stores its key. Next stores the last entry
 * read as the new page's key and reads on from it. Previous reads an earlier page again from its
 * stored key. mbLoading makes a call made during a read do nothing.
 */
#include "zorvane/behavioral/bhpager.h"

#include "platform/controls/listview.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/libcalls.h"

namespace zorvane {

ListPager::ListPager(zor::ListView &list, zor::CommandButton &next, zor::CommandButton &previous,
                     PageReader read)
    : list_(list), next_(next), previous_(previous), read_(std::move(read)) {}

void ListPager::Reset() {
    maPageKeys.assign(2, "");
    mbMore = false;
}

// Next is offered only when the page is full and the reader reported more entries. With 50 rows
// and more left, Next is offered; with 30 rows, or 50 and none left, it is not.
bool ListPager::FullPageWithMore() const { return list_.ListItems().Count() >= kPageSize && mbMore; }

void ListPager::Display(std::string &startDate, std::string &endDate) {
    if (mbLoading) return;
    mbLoading = true;
    previous_.SetEnabled(false);
    mnPage = 1;
    maPageKeys.assign(2, "");
    mbMore = read_(startDate, endDate, "0", msLastDate, msLastIEN);
    // The end date as the page was read with it (an empty one replaced).
    maPageKeys[1] = endDate + "^0";
    if (FullPageWithMore()) {
        // Kept for Next and Previous, which both read from this start date. It is set only when
        // Next can be offered.
        msStartDateInternal = VADT(startDate);
        next_.SetEnabled(true);
    } else {
        next_.SetEnabled(false);
    }
    mbLoading = false;
}

void ListPager::Next() {
    if (mbLoading) return;
    mbLoading = true;
    previous_.SetEnabled(true);
    ++mnPage;
    maPageKeys.resize(mnPage + 1);
    // Page n's key is the last entry of page n-1, so going back to page n later rereads the same
    // entries.
    maPageKeys[mnPage] = msLastDate + "^" + msLastIEN;
    std::string start = msStartDateInternal, finish = msLastDate;
    const std::string after = msLastIEN;
    mbMore = read_(start, finish, after, msLastDate, msLastIEN);
    if (FullPageWithMore())
        next_.SetFocus();
    else
        next_.SetEnabled(false);
    mbLoading = false;
}

void ListPager::Previous() {
    if (mbLoading || mnPage <= 1) return;
    mbLoading = true;
    --mnPage;
    next_.SetEnabled(true);
    const std::string &key = maPageKeys[mnPage];
    const size_t caret = key.find('^');
    std::string start = msStartDateInternal, finish = key.substr(0, caret);
    // A key without "^" goes on after "0", as page 1 does.
    const std::string after = caret == std::string::npos ? "0" : key.substr(caret + 1);
    mbMore = read_(start, finish, after, msLastDate, msLastIEN);
    if (mnPage == 1)
        previous_.SetEnabled(false);
    else
        previous_.SetFocus();
    mbLoading = false;
}

} // namespace zorvane
