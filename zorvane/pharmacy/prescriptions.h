// The patient's prescriptions of the last 365 days in the shared
// prescription arrays, for the prescription windows.
#pragma once

namespace zorvane {

// Fills the arrays unless gbRXArraysLoaded says they are current: the read
// the chart's "Med Profile" makes, over today less 365 days through today.
// A failed read leaves gnRXCount 0 and gbRXArraysLoaded False.
void LoadPatientPrescriptions();

} // namespace zorvane
