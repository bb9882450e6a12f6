// Shared variables of the immunization and skin-test windows.
#pragma once

#include <string>

namespace zorvane {

// The provider of the immunization or skin test being recorded.
extern std::string gsImmProvider, gsImmProviderIEN;
// The division's immunization site parameter "Lot": "1" when a lot must be
// given; empty until a site parameter has been read.
extern std::string gsImmLotRequired;

} // namespace zorvane
