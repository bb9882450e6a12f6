// The referral comments file "SIVRA COMMENTS": one record per findings line
// of a referral, each pointing to its referral through "REFERRAL DATE".
#pragma once

#include <memory>
#include <string>

namespace vantor {
class IMFile;
}

namespace zorvane {

// Opens `file` (closing it first when it is open) in one of three ways, by
// `entry`:
//   ""    every comment of gsReferralIEN (cross-reference "AD"); on return
//         "+1" when there is none (or gsReferralIEN is empty), else the
//         entry number of the first comment;
//   "+1"  a new comment: nothing is fetched;
//   other the comment with that entry number.
// False when the file does not open: "SIVRA COMMENTS is not open!" is left
// in gsLastError and shown unless `quiet`. The caller owns `file`.
bool OpenReferralComments(vantor::IMFile &file, std::string &entry, bool quiet);

} // namespace zorvane
