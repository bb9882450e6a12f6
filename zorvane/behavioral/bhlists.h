// The behavioral-health list loaders: each fills a report-view list with
// records of one behavioral-health file, newest first.
#pragma once

#include "zorvane/common/globals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zor {
class ListView;
}

namespace zorvane {

// What a list shows, taken before it is read again and put back when the
// read could not reach the server: a list that could not be read keeps what
// it showed, never an empty or half-read list passing for the server's.
class ShownList {
public:
    explicit ShownList(zor::ListView &list);
    // The rows, their selection and (when it had any) the columns as taken.
    void PutBack();

private:
    struct Column {
        std::string text;
        int width, alignment;
    };
    struct Row {
        std::string text, tag;
        std::vector<std::string> subItems;
        bool selected;
    };
    zor::ListView &list_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
};

// The suicide forms of "KELVO SUICIDE FORMS". In chart mode (chartMode
// True) the current patient's forms from startDate to endDate: columns
// "Date", "Local Case #", "Provider", "Self-destructive Act" and the hidden
// "IEN" (sub-items 1 to 4). Empty dates take the data view's (in the
// caller's variables too); a maximum of 0 or less reads every form. A
// record set that cannot be made or opened is reported, its message left in
// gsLastError, and the list keeps its columns and no rows. lastDate and
// lastIEN take the date and entry number of the last form read, in the
// server's order (left as they were when none is read).
// A list the server could not be reached for keeps what it showed (and the
// paging values theirs), is named to the user as not read, and leaves
// gsLastError empty; the answer is then false.
// With chartMode False, every patient's forms, one page: backwards ("B")
// from endDate to startDate after the entry startKey of the last page
// ("0" for a first page); "Patient Name" comes after "Date" and every
// other sub-item is one further. `more`, when given, tells whether the
// server holds forms after the last one read (false after a failure).
bool LoadSuicideFormList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                         std::string &endDate, int16_t &maximum, std::string &startKey,
                         std::string &lastDate, std::string &lastIEN, std::string &direction,
                         bool *more = nullptr);

// The behavioral-health visits of "KELVO RECORD". In chart mode the current
// patient's visits from startDate to endDate: "Date", "POV", "Axis V",
// "Clinic", "Activity", "Visit Type", "Contact Type", "Provider", then the
// hidden "IEN" (sub-item 8), "Time" (9, the time digits of the date of
// service), "Rx Notes" (10) and the education, health-factor and three
// screening texts (11 to 15). The other arguments as for
// LoadSuicideFormList; with chartMode False every patient's visits that
// name a patient, one page, with "Patient Name" after "Date" (every other
// sub-item one further) and the patient's entry number in a hidden column
// after the last (sub-item 17). False when the server could not be reached.
bool LoadBHVisitList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                     std::string &endDate, int16_t &maximum, std::string &startKey,
                     std::string &lastDate, std::string &lastIEN, std::string &direction);
// The chart's visits of the current patient and the data view, in `list`.
bool LoadChartVisitList(zor::ListView &list);

// The chart's lvCase from "KELVO CASE DATES" for the current patient and
// the data view, the latest admit date first: "Open", "Admit", "Closed",
// "Disposition", "Program", "Provider" and the hidden "IEN" (sub-item 6).
void LoadBHCaseList();

// The chart's lvTreatPlan from "KELVO PATIENT TREATMENT PLANS" for the
// current patient and the data view, the latest first: "Date Established",
// "Program", "Status", "Problem", "Provider", "Review Date" and the hidden
// "IEN" (sub-item 6).
void LoadBHTreatmentPlanList();

// Newest first: sorted on the date column (from 1; continuation rows stay
// with their row), and once more when the first row is not later than the
// last dated one; the selected row (else the first) is marked selected.
void OrderNewestFirst(zor::ListView &list, int column = 1);

} // namespace zorvane
