// The sensitive-record check every chosen patient passes before anything of
// the patient opens: the site's rules against opening one's own record and
// against users without a social security number, the warning before a
// sensitive record (security level 1) opens, the access entry in
// "DG SECURITY LOG", and the bulletin or the missing-SSN mail message.
#pragma once

#include "zorvane/common/globals.h"

#include <string>

namespace zorvane {

// True while the patient under check has security level 1.
extern VBool gbSensitivePatient;

// True lets the caller open the patient; False refuses it (the check has
// shown why). A sensitive patient opens only when the access was logged.
bool CheckPatientAccess(const std::string &patientIEN, const std::string &name,
                        const std::string &dob, const std::string &age, const std::string &chartNo,
                        const std::string &sex, const std::string &ssn, const std::string &ward,
                        const std::string &purpose);

// Shows frmSensitivePatient; true to go on. Inpatients and users holding
// "DG SENSITIVITY" or "DG SECURITY OFFICER" see the warning with OK alone.
bool ShowSensitiveWarning(const std::string &name, const std::string &dob, const std::string &age,
                          const std::string &chartNo, const std::string &sex,
                          const std::string &ssn, const std::string &ward);

// Files one access entry for the patient (creating the patient's entry
// when there is none); true when it was filed. Failures are shown and
// left in gsLastError.
bool LogPatientAccess(const std::string &patientIEN, const std::string &name,
                      const std::string &ward, const std::string &purpose);

// The sensitive-record bulletin while gbSensitivePatient is True, else the
// mail message about the user's missing social security number.
void SendSecurityBulletin(const std::string &patientIEN, const std::string &purpose);

// The warning text of frmSensitivePatient, with the confirmation box or
// without it.
std::string SensitiveWarningText(bool askConfirmation);
// The missing-SSN mail message's text, lines joined by character 175.
std::string MissingSSNMessageText();
// The entry number asked for an access at `accessTime` (internal form):
// 9999999.9999 minus the time, raised by 0.000001 for each earlier attempt.
std::string AccessEntryNumber(const std::string &accessTime, int attempt);

} // namespace zorvane
