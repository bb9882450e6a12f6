#include "zorvane/common/keygate.h"

#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"

namespace zorvane {

namespace {

bool KeyHeld(const std::string &key) {
    auto keys = goUserKeys.Get();
    if (!keys) return false;
    std::string value;
    keys->get_Value(rt::UCase(key), value);
    return !value.empty();
}

} // namespace

void ApplyKeysToControls(zor::Form &form) {
    if (gbProgrammer == kTrue) return;
    for (zor::Control *c : form.Controls()) {
        if (!c || c->KeyTag().empty()) continue;
        c->SetEnabled(KeyHeld(c->KeyTag()));
    }
}

bool HasControlKey(const zor::Control &control) {
    if (!control.KeyTag().empty() && gbProgrammer != kTrue) return KeyHeld(control.KeyTag());
    return true;
}

bool UserHasKey(const std::string &key) { return gbProgrammer == kTrue || KeyHeld(key); }

bool UserHoldsKey(const std::string &key) { return KeyHeld(key); }

} // namespace zorvane
