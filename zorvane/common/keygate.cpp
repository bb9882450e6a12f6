#include "zorvane/common/keygate.h"

#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/programkeys.h"

#include <mutex>
#include <set>

namespace zorvane {

namespace {

std::mutex gUnlistedMutex;
std::set<std::string> gUnlisted;

// A key outside the program's list is never loaded: note it, so that the
// fault shows.
void NoteIfUnlisted(const std::string &key) {
    if (key.empty() || IsProgramKey(key)) return;
    std::lock_guard<std::mutex> lock(gUnlistedMutex);
    gUnlisted.insert(key);
}

// Callers note the key themselves: the checks that pass a programmer by
// must note it too.
bool KeyHeld(const std::string &key) {
    auto keys = goUserKeys.Get();
    if (!keys) return false;
    std::string value;
    keys->get_Value(rt::UCase(key), value);
    return !value.empty();
}

} // namespace

void ApplyKeysToControls(zor::Form &form) {
    for (zor::Control *c : form.Controls())
        if (c) NoteIfUnlisted(c->KeyTag());
    if (gbProgrammer == kTrue) return;
    for (zor::Control *c : form.Controls()) {
        if (!c || c->KeyTag().empty()) continue;
        c->SetEnabled(KeyHeld(c->KeyTag()));
    }
}

bool HasControlKey(const zor::Control &control) {
    NoteIfUnlisted(control.KeyTag());
    if (!control.KeyTag().empty() && gbProgrammer != kTrue) return KeyHeld(control.KeyTag());
    return true;
}

bool UserHasKey(const std::string &key) {
    NoteIfUnlisted(key);
    return gbProgrammer == kTrue || KeyHeld(key);
}

bool UserHoldsKey(const std::string &key) {
    NoteIfUnlisted(key);
    return KeyHeld(key);
}

std::vector<std::string> UnlistedKeysAsked() {
    std::lock_guard<std::mutex> lock(gUnlistedMutex);
    return {gUnlisted.begin(), gUnlisted.end()};
}

} // namespace zorvane
