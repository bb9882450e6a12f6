// Shared variables the start-up windows write that the common module does
// not hold (yet): the data view's server dates, the diagnosis default, the
// loading window's task, the patient options menu's captions and what the
// start-up loading learns about the user and the server's packages.
#pragma once

#include "zorvane/common/globals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

// DataView in the server's internal date form.
extern std::string gsDataViewStartFM;
extern std::string gsDataViewEndFM;
// Diagnosis default: 0 unknown diagnosis, else choose a diagnosis.
extern int16_t gnDxOption;
// Task of the loading window: 0 versions and keys, 1 chart data.
extern int16_t gnLoaderMode;
// Captions of the patient options menu, from index 1 (index 0 unused).
extern std::vector<std::string> gaOptionCaptions;
// The user's access string and social security number.
extern std::string gsUserAccessCode;
extern std::string gsUserSSN;
// Sensitive-record check: the registration package is 5.3 or later; log
// every patient access; warn when users open their own record.
extern VBool gbPIMS53;
extern VBool gbLogAllAccess;
extern VBool gbCheckOwnRecord;
// Beneficiary look-up result.
extern std::string gsChosenBeneficiary;
extern std::string gsChosenBeneficiaryIEN;

} // namespace zorvane
