// The shared measurement array gaMeasurements: one record a measurement,
// "mm/dd/yy@hh:nn" ^ type name ^ value ^ V MEASUREMENT entry number. The
// chart builds it from its list; the measurement window keeps it in step
// through these two routines when it has filed a measurement.
#pragma once

#include <string>

namespace zorvane {

// The date and time of a record ("mm/dd/yy@hh:nn") as a serial date; a
// text that is none gives 0, the earliest.
double MeasurementDateKey(const std::string &record);

// A measurement just added: today at "@12:00", its type, value and new
// entry number. It takes entry 1 while that entry is empty, else it goes
// at the end.
void AddMeasurementRecord(const std::string &typeName, const std::string &value,
                          const std::string &ien);

// A measurement's value was edited: the first record of that entry number
// takes the new value (none: nothing changes). True when one did.
bool EditMeasurementRecord(long ien, const std::string &value);

} // namespace zorvane
