// The referral's record sets: the referral itself ("SIVRA REFERRAL") and
// its provisional diagnoses and procedures, each with the field names the
// form and the save use.
#pragma once

#include <string>

namespace vantor {
class IMFile;
}

namespace zorvane {

// Opens the referral record: gsReferralIEN for modify (gbEditMode), a new
// record otherwise, then Edit or AddNew. False with "SIVRA REFERRAL is not
// open!" in gsLastError (shown unless `quiet`).
bool OpenReferralFile(vantor::IMFile &file, bool quiet);
// Open the diagnoses and procedures of gsReferralIEN (none when it is
// empty), then Edit or AddNew.
bool OpenDiagnosisFile(vantor::IMFile &file, bool quiet);
bool OpenProcedureFile(vantor::IMFile &file, bool quiet);

} // namespace zorvane
