/*
 * Defines the start-up variables declared in startup_globals.h, each starting empty, zero or
 * False; the chosen beneficiary's number starts as "0".
 */
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

std::string gsDataViewStartFM;
std::string gsDataViewEndFM;
int16_t gnDxOption = 0;
int16_t gnLoaderMode = 0;
std::vector<std::string> gaOptionCaptions;
std::string gsUserAccessCode;
std::string gsUserSSN;
VBool gbPIMS53 = kFalse;
VBool gbLogAllAccess = kFalse;
VBool gbCheckOwnRecord = kFalse;
std::string gsChosenBeneficiary;
std::string gsChosenBeneficiaryIEN = "0";

} // namespace zorvane
