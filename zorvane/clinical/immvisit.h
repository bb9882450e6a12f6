// What the immunization and skin-test windows share: the visit record they
// send to "ZOR IMM VISIT SAVE", the provider and location choices, the
// picking and loading of a history row, the edit of a visit-file entry and
// the handlers both windows wire the same way.
#pragma once

#include "zorvane/common/entrychoice.h"
#include "zorvane/common/unsettled.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zor {
class CommandButton;
class DatePicker;
class Frame;
class Form;
class Label;
class ListItem;
class ListView;
} // namespace zor

namespace zorvane {

// The 18 "|"-fields of a visit record; fields 1 to 18 in order.
struct ImmVisitRecord {
    std::string fields[18];
    std::string &operator[](int n) { return fields[n - 1]; }
    std::string Text() const;
};

struct ImmunizationEntry {
    std::string vaccineIEN, series, lotIEN, dateGiven, locationIEN, category, reaction, providerIEN;
};
struct SkinTestEntry {
    std::string testIEN, dateGiven, locationIEN, category, result, reading, dateRead, providerIEN;
};
ImmVisitRecord ImmunizationRecord(const ImmunizationEntry &e);
ImmVisitRecord SkinTestRecord(const SkinTestEntry &e);

// The parameters of the save: the record, "^", the user's division.
std::string ImmVisitParameters(const ImmVisitRecord &record);

// A window's filings whose outcome is unknown, and which of them a later
// Save found filed, by the part and what each sent: a Save that finds its
// own filing already made goes on as after the server's answer.
class ImmFilings {
public:
    // Before a Save sends anything: settles what earlier saves left (the
    // user is told when the save cannot go on: nothing). Else whether the
    // filing of `part` that sent `sent` was found filed.
    std::optional<bool> Begin(const std::string &part, const std::string &sent);
    // Files one filing.
    Landing File(Filing filing);
    // The window asks before it closes on filings in doubt.
    void GuardClose(zor::Form &form) { unsettled_.GuardClose(form); }
    // Where the filings show in the chart.
    void ShowsIn(const std::string &place) { unsettled_.ShowsIn(place); }
    // Where the filings in doubt show, for a message.
    std::vector<std::string> PlacesInDoubt() const { return unsettled_.PlacesInDoubt(); }

private:
    UnsettledFilings unsettled_;
};

// A window's filing of new visit records through "ZOR IMM VISIT SAVE". A
// record whose reply was lost is read back from its visit file before the
// window says anything; one that could not be read back is looked for
// before the next filing, so that it is never filed twice.
class ImmVisitFiling {
public:
    // `part`: what a record is called in messages ("the immunization");
    // `filings`: the window's.
    ImmVisitFiling(std::string part, ImmFilings &filings)
        : part_(std::move(part)), filings_(filings) {}

    // Sends the record and shows the outcome: "-1" puts the server's text in
    // the tip and leaves Save as it is; 0, a failed call and a record not
    // found after a lost reply change nothing; any other count puts the
    // server's text in the tip, and a record found after a lost reply
    // `foundText`; both disable Save and reload the history lists. Returns
    // the outcome number (1 for a record found).
    int Send(const ImmVisitRecord &record, const std::string &foundText, zor::Label &tip,
             zor::CommandButton &save);

private:
    std::string part_;
    ImmFilings &filings_;
};

// The user's division number and name as the server gives them.
std::string ServerDivision();

// Provider choice: gsImmProvider and gsImmProviderIEN take the chooser's
// result (kept on Cancel) and the label shows the name.
void ChooseImmProvider(zor::Label &label);
// Location choice among the institutions: gsChosenLocation and
// gsChosenLocationIEN take the result (kept on Cancel).
void ChooseImmLocation(zor::Label &label);

// The row under the pointer (x, y in twips within the list); a press right
// of the first column finds its row by trying points along the line. The
// picked row (from 1) changes only when a row is found.
void PickHistoryRow(zor::ListView &list, float x, float y, int32_t &picked);
// The picked row follows the choice when the history is read again: the
// row of the entry chosen before, or none.
EntryChoice::Follower PickedRowFollows(int32_t &picked);
// The picked row to load, in edit mode: selected in the list first; null
// when there is none (never picked, past the list's end) or the row stands
// for missing data (its text holds "No").
zor::ListItem *PickedHistoryRow(zor::ListView &list, int32_t picked);

// A field of a visit-file edit: its alias, number and the value to write.
struct VisitFileField {
    std::string name, number, value;
};
// Changes entry `vfien` of the visit file and marks it edited, a filing of
// the window's `filings`. Every failure (no record set, the entry not
// found, the filing refused, a lost reply whose change the entry does not
// show) is shown and answers false; on success the tip shows
// `successText`. `part` names the change in messages.
bool EditVisitFileEntry(ImmFilings &filings, const std::string &file, const std::string &vfien,
                        const std::vector<VisitFileField> &fields, const std::string &successText,
                        const std::string &part, zor::Label &tip);

// The date pickers take dates from 01/01/1950 through today.
void SetEntryDateRange(zor::DatePicker &picker);
void SetPickerToday(zor::DatePicker &picker);
// A "mm/dd/yy" or "mm/dd/yyyy" text into the picker; false when it is no
// date the picker takes (the picker is left as it was).
bool SetPickerDate(zor::DatePicker &picker, const std::string &text);
// The picker's date in the server's internal form ("" without a date).
std::string PickerInternalDate(const zor::DatePicker &picker);

// The controls of one entry window that the shared handlers use.
struct ImmWindowParts {
    zor::Form *form = nullptr;
    zor::ListView *history = nullptr, *forecast = nullptr;
    zor::CommandButton *provider = nullptr, *location = nullptr;
    zor::Label *providerLabel = nullptr, *locationLabel = nullptr;
    zor::CommandButton *historyRefresh = nullptr, *forecastRefresh = nullptr, *exit = nullptr;
    int32_t *pickedRow = nullptr;
    // Loads the picked row (the window's prefill).
    std::function<void()> loadPickedRow;
};
// The colour of a choice's text.
constexpr long kImmChoiceText = 0xFF0000; // blue
// A label that shows a choice: white, blue, bordered.
void ShowAsChoice(zor::Label &label, bool centred);

// The controls both entry windows place alike: the patient's banner along
// the top with the title under it at `titleTop`, the history and forecast
// panes side by side from `listsTop`, `listsHeight` high, and the tip with
// Save, Close and Clear along the bottom.
struct ImmWindowLayout {
    zor::Label *name, *ssn, *chartNo, *dob, *sex, *age, *title;
    zor::Frame *historyFrame;
    zor::ListView *history;
    zor::CommandButton *historyRefresh;
    zor::Frame *forecastFrame;
    zor::ListView *forecast;
    zor::CommandButton *forecastRefresh;
    zor::Label *tip;
    zor::CommandButton *save, *exit, *clear;
    int titleTop, listsTop, listsHeight;
};
void PlaceImmWindow(const ImmWindowLayout &l);

// Wires the handlers both windows share: provider and location buttons,
// history picking, double click and Enter, column sorting, the refresh
// buttons and Close.
void ConnectImmWindow(const ImmWindowParts &parts);

} // namespace zorvane
