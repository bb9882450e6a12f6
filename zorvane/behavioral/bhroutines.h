// Routines every behavioral-health entry window shares: the division's
// site parameters, the choosers of the behavioral-health code files and
// the filing of a visit's primary provider.
#pragma once

#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zor {
class ListView;
}

namespace zorvane {

class frmChoose;

// Shows the chooser set up by `setUp` (gnChooserKind 0: configured by its
// members) and hands it to `after` once it has closed; a fresh dialog each
// time.
void RunChooser(const std::function<void(frmChoose &)> &setUp,
                const std::function<void(frmChoose &)> &after);

// Opens a record set to read it: true when it opened. When it did not the
// set is closed and let go; a server that could not be reached leaves
// `shownAs` named as not read (or, given `notReached`, sets it instead, for
// the caller to tell), a refusal shows "<file> is not open!" and leaves it
// in gsLastError.
bool OpenToRead(std::shared_ptr<vantor::IMFile> &file, const std::string &shownAs,
                bool *notReached = nullptr);


// The defaults of "KELVO SITE PARAMETERS" for the signed-on user's division
// and the program ("S" social services and "C" chemical dependency have
// their own community, location and clinic; every other code the general
// ones). When the parameters cannot be read no output changes; the message
// is shown and stays in gsLastError, or, when the server could not be
// reached, they are named as not read (or `notReached` is set, when given)
// and gsLastError stays empty.
void GetBHSiteParameters(const std::string &program, std::string &community, std::string &location,
                         std::string &clinic, std::string &communityIEN, std::string &locationIEN,
                         std::string &clinicIEN, std::string &typeOfContact,
                         std::string &typeOfAppt, std::string &typeOfContactIEN, std::string &print,
                         std::string &interactiveLink, bool *notReached = nullptr);

// The primary purpose of visit from the DSM IV codes (active ones).
void ChoosePrimaryPOV(std::string &value, std::string &ien, const std::string &mruList,
                      VBool patientCentric);
// An activity code (active ones): filter "P" the activities for patients,
// another text the others, "" all of them.
void ChooseActivityCode(std::string &value, std::string &ien, const std::string &patientType,
                        const std::string &unused, VBool patientCentric);
// Axis IV codes into `target` (several at once); the outputs change only
// when one was chosen.
void ChooseAxis4Codes(std::string &value, std::string &ien, std::string &itemValues,
                      zor::ListView &target, const std::string &targetColumns,
                      int16_t checkColumn);
// A type of contact; the outputs change only when one was chosen.
void ChooseTypeOfContact(std::string &value, std::string &ien);
// Purposes of visit into `target` (several at once). "?" as the value lists
// every code at once, without the recent items; `extraScreen` narrows the
// active codes further. An empty column list and a check column of
// 0 take the visit form's defaults, in the caller's variables too.
void ChoosePOVCodes(std::string &value, std::string &ien, std::string &itemValues,
                    const std::string &extraScreen, zor::ListView &target,
                    std::string &targetColumns, int16_t &checkColumn,
                    const std::string &mruList, VBool patientCentric);

// Files the provider as the primary one of the visit `recordIEN` (patient
// empty for an entry without one). A visit keeps one primary: its entry
// marked "P" is edited, and one is added only when there is none; a
// secondary provider is never overwritten. False when nothing was filed
// (the provider already primary, or a failure: in gsLastError, and shown
// unless `stands` is asked for). A filing whose reply was lost is read back
// before anything is said. `stands` (when given) receives whether the
// record holds the provider as its primary one now: Filed (filed now or
// before), NotFiled, or Unknown when it could not be read after a lost reply.
bool SavePrimaryProvider(const std::string &recordIEN, const std::string &providerName,
                         const std::string &providerIEN, const std::string &patientIEN,
                         Landing *stands = nullptr);
// Whether the record's primary provider entry names the provider; Unknown
// when the record's providers could not be read.
Landing PrimaryProviderOnServer(const std::string &recordIEN, const std::string &providerIEN);

} // namespace zorvane
