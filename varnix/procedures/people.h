// Users, divisions and packages of the stand-in's site, and the user's
// codes.
//
// Where they live in the globals:
//   ^DIC(4,div,0)            = NAME            divisions (file 4), "B" on the name
//   ^DIC(9.4,n,0)            = NAME^PREFIX     packages (file 9.4), "B" and "C"
//   ^DIC(9.4,n,"VERSION")    = current version (field 13)
//   ^VA(200,duz,0)           = NAME^INITIALS^^ACCESS STRING^^^^^TITLE
//   ^VA(200,duz,1)           = 9th piece: social security number
//   ^VA(200,duz,16,i,0)      = DIVISION^DEFAULT(1)   divisions multiple
//   ^VA(200,duz,51,i,0)      = KEY NAME              keys multiple
//   ^VXSEC(duz)              = SALT^ACCESS HASH^VERIFY HASH^VERIFY EXPIRES^DISABLED
//   ^VXSEC(duz,"ESIG")       = hash of the electronic signature code (same salt)
//   ^VXSEC(duz,"OLD",n)      = hashes of verify codes used before
// Codes are kept only as salted SHA-256 hashes of their scrambled form (what
// the client sends), in a global that no file of the dictionary reaches.
//
// Site statements (*.site files and ServerOptions::siteText), one a line,
// words separated by blanks, texts with blanks quoted ("" for a quote):
//   division 1 "MAIN CLINIC" [station=101]
//   package "PIMS" prefix=ZDG version=5.3 [number=6]
//   user 2 "CLINICIAN,CASEY" access=CODE verify=CODE [initials=CC]
//        [access-string=@] [ssn=900112222] [title="PHYSICIAN"]
//        [divisions=1,2] [default-division=2] [keys="ZORVANE;DG RECORD ACCESS"]
//        [verify-expires=3000101] [disabled] [provider-class="PHYSICIAN"]
//        [esig=CODE]
// Codes are given as the user types them; they are upper-cased and scrambled
// as the client does before their hashes are stored.
#pragma once

#include <string>
#include <vector>

#include "varnix/store/globals.h"

namespace varnix {

bool LoadSiteText(Globals &g, const std::string &text, std::string *error);

// Today in the internal date form YYYMMDD (local time).
std::string TodayInternal();
// Internal date of today plus days.
std::string InternalDatePlusDays(int days);

struct SignOnUser {
    std::string duz;
    std::string name;
    bool disabled = false;
    bool verifyExpired = false;
};

// The user whose scrambled access and verify codes these are; false when the
// pair matches nobody.
bool FindUserByCodes(Globals &g, const std::string &scrambledAccess,
                     const std::string &scrambledVerify, SignOnUser *user);

// Why a new scrambled verify code is refused for the user, or "" when it is
// acceptable.
std::string VerifyCodeRefusal(Globals &g, const std::string &duz, const std::string &scrambledNew);
// Stores the new verify code (scrambled form), valid for `validDays` days.
bool SetVerifyCode(Globals &g, const std::string &duz, const std::string &scrambledNew,
                   int validDays);

// The user's electronic signature code against a scrambled typed code.
enum class SignatureCheck { None, Equal, Different };
SignatureCheck CheckSignatureCode(Globals &g, const std::string &duz, const std::string &scrambled);

std::string UserName(Globals &g, const std::string &duz);
bool UserHoldsKey(Globals &g, const std::string &duz, const std::string &key);
// Adds the keys the user does not hold yet.
void GrantKeys(Globals &g, const std::string &duz, const std::vector<std::string> &keys);
bool UserIsProgrammer(Globals &g, const std::string &duz);
// The user's divisions in their order: (number, name).
std::vector<std::pair<std::string, std::string>> UserDivisions(Globals &g, const std::string &duz);
std::string UserDefaultDivision(Globals &g, const std::string &duz);
bool UserHasDivision(Globals &g, const std::string &duz, const std::string &division);

} // namespace varnix
