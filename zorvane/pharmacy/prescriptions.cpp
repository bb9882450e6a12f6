#include "zorvane/pharmacy/prescriptions.h"

#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"

namespace zorvane {

void LoadPatientPrescriptions() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (gbRXArraysLoaded) return;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const rt::DateTime today = rt::Date();
    const std::string start = VADT(rt::Format(*rt::DateAdd("d", -365, today), "mm/dd/yy"));
    const std::string end = VADT(rt::Format(today, "mm/dd/yy"));
    // A failure leaves the arrays empty and not loaded, as the chart's read
    // does, so no window takes it for a patient without prescriptions.
    gbRXArraysLoaded = ReadPrescriptionArrays(start, end) ? kTrue : kFalse;
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (gbRXArraysLoaded == kFalse && ServerNotReached()) Unread("the patient's prescriptions");
}

} // namespace zorvane
