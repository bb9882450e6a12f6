// The pages of the lists of every patient's (or no patient's) entries over a
// date range, read 50 at a time newest first, with Next and Previous.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zor {
class CommandButton;
class ListView;
} // namespace zor

namespace zorvane {

// Page 1 is read from the end date with the key "0"; each later page goes on
// after the last entry of the page before (its date and entry number), so
// entries sharing a date are neither repeated nor lost. Next is offered only
// after a full page with entries left behind it, never onto an empty page.
// A Display, Next or Previous asked for while a page is read does nothing.
class ListPager {
public:
    static constexpr int16_t kPageSize = 50;
    // Reads one page into the list: from `start` to `finish`, after the
    // entry `key`, at most kPageSize entries backwards; empty dates may be
    // replaced by the data view's. Sets lastDate and lastIEN to the date and
    // entry number of the last entry read (unchanged when none) and answers
    // whether the server holds entries after it.
    using PageReader = std::function<bool(std::string &start, std::string &finish, const std::string &key,
                                          std::string &lastDate, std::string &lastIEN)>;

    ListPager(zor::ListView &list, zor::CommandButton &next, zor::CommandButton &previous, PageReader read);

    // Page 1 of the range; empty dates come back as the reader replaced them.
    void Display(std::string &startDate, std::string &endDate);
    void Next();
    void Previous();
    // Forgets the pages read (the window unloads).
    void Reset();

    bool Loading() const { return mbLoading; }
    // The page shown (from 1) and the key each page was read with (the
    // finishing date "^" the entry number to continue after).
    int16_t PageNo() const { return mnPage; }
    const std::vector<std::string> &PageKeys() const { return maPageKeys; }

private:
    bool FullPageWithMore() const;

    zor::ListView &list_;
    zor::CommandButton &next_, &previous_;
    PageReader read_;
    std::string msStartDateInternal;
    std::vector<std::string> maPageKeys{""}; // from 1; [0] unused
    int16_t mnPage = 1;
    std::string msLastDate, msLastIEN;
    bool mbLoading = false;
    bool mbMore = false; // the last page read left entries after it
};

} // namespace zorvane
