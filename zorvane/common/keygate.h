// Controls gated by the user's security keys. A control's key binding
// (KeyTag) names the key; Tags used as data never gate anything.
#pragma once

#include <string>
#include <vector>

namespace zor {
class Form;
class Control;
} // namespace zor

namespace zorvane {

// Enables each key-bound control of the window when the user holds its key
// (compared in capitals) and disables it otherwise; for a programmer the
// window keeps the states of its design.
void ApplyKeysToControls(zor::Form &form);

// Whether the user may use the control: true for an unbound control and
// for a programmer.
bool HasControlKey(const zor::Control &control);

// Whether the user holds the key (programmers hold every key).
bool UserHasKey(const std::string &key);

// Whether the key itself is among the user's keys; a programmer's access
// does not count.
bool UserHoldsKey(const std::string &key);

// Keys the gates were asked about that the program's key list
// (programkeys.h) lacks: start-up never loads them.
std::vector<std::string> UnlistedKeysAsked();

} // namespace zorvane
