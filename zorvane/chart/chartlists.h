// The chart's appointment, radiology, education and immunization lists:
// their loaders, and the road from the immunization loaders to the
// immunization and skin-test entry windows.
#pragma once

#include <functional>

namespace zor {
class Form;
class ListView;
} // namespace zor

namespace zorvane {

// Step 9 of a chart load: the patient's appointments in the data view, into
// the chart's lvSDAppt.
void GetAppointmentData();
// Step 10: the patient's radiology exams in the data view ("V RADIOLOGY"),
// into the chart's lvXRAY. Failures are shown and left in gsLastError.
void GetRadiologyData();
// Step 11, and after an education entry is filed: the patient's education
// in the data view ("V PATIENT ED"), into `list` (the chart's lvEDProto),
// its columns measured in the font of the window holding it. Failures are
// left in gsLastError, and shown unless `quiet` (a window that has filed
// an entry tells what its save came to, not why the list stayed as it was).
void GetEducationData(zor::ListView &list, bool quiet = false);

// The immunizations due, and the immunizations and skin tests given, of the
// current patient: into the chart's lvImmForecast and lvImmHistory and
// into the lists of the two entry windows (below).
void GetImmForecastData();
void GetImmHistoryData();

// An immunization entry window and the two lists of it that the loaders
// fill; the window's TextWidth measures their columns.
struct ImmEntryLists {
    zor::Form *window = nullptr;
    zor::ListView *forecast = nullptr;
    zor::ListView *history = nullptr;
};
// Set once by the entry windows' own code. Each gives its window object
// (the one it keeps, loaded or not) with its lists; a loader that finds the
// window not loaded loads it without showing it, so the window shows the
// rows when it is opened. Unset: the loaders fill the chart's lists alone.
struct ImmEntryWindowAccess {
    std::function<ImmEntryLists()> ImmAdd;  // frmImmAdd: lvImmAddForecast, lvImmAddHistory
    std::function<ImmEntryLists()> SkinAdd; // frmSkinAdd: lvSkinAddForecast, lvSkinAddHistory
};
ImmEntryWindowAccess &ImmEntryWindows();

// Unloads the entry windows that a loader loaded and that are still hidden,
// so that no row of one patient waits in them for the next. The chart runs
// it when it unloads.
void UnloadHiddenImmEntryWindows();

} // namespace zorvane
