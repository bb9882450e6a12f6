// The security keys the program checks: every key a control is bound to and
// every key its code tests. Start-up loads the user's keys that this list
// covers; a key left out of it is never loaded and so never held.
#pragma once

#include <string>
#include <vector>

namespace zorvane {

// Each key once, in capitals (the gate compares keys in capitals).
const std::vector<std::string> &ProgramKeys();

// Whether the key (in any case) is one of them.
bool IsProgramKey(const std::string &key);

// The condition of the key load: the key names' beginnings that cover the
// list, as pattern matches on the KEYS multiple joined by OR.
std::string KeyLoadCondition();

} // namespace zorvane
