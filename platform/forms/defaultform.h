// The default instance of a window class. Windows refer to each other by
// class name (set frmChoose's members, show it, read them back); this gives
// each window class one instance, made on first use, that outlives its
// Unload so its public members can be read, and that can be discarded so
// the next use starts from a fresh window.
//
//     auto &dlg = zor::DefaultForm<frmChoose>();
//     dlg.sFile = "CLINIC STOP";
//     dlg.Show(zor::vbModal);
//     ... dlg.sIEN ...
//     zor::DiscardDefaultForm<frmVisitReg>();   // next use is a new window
#pragma once

#include "platform/forms/form.h"

#include <functional>
#include <memory>

namespace zor {

namespace detail {
// Registers the deleter of a default instance so that all of them can be
// released together (before the application object goes).
void RegisterDefaultForm(void *key, std::function<void()> release);
void ForgetDefaultForm(void *key);
// Never destroyed: a window kept for reuse is released with the others
// (ReleaseDefaultForms), not by the program's static destruction.
template <class T> std::unique_ptr<T> &DefaultSlot() {
    static auto *slot = new std::unique_ptr<T>;
    return *slot;
}
} // namespace detail

template <class T> T &DefaultForm() {
    auto &slot = detail::DefaultSlot<T>();
    if (!slot) {
        slot = std::make_unique<T>();
        detail::RegisterDefaultForm(&slot, [] { detail::DefaultSlot<T>().reset(); });
    }
    return *slot;
}

template <class T> bool DefaultFormExists() { return detail::DefaultSlot<T>() != nullptr; }

// Drops the default instance (unloading it without its events when loaded).
template <class T> void DiscardDefaultForm() {
    auto &slot = detail::DefaultSlot<T>();
    if (!slot) return;
    slot->Discard();
    detail::ForgetDefaultForm(&slot);
    slot.reset();
}

// Drops every default instance, newest first; whether there were any. The
// end of the windows (EndWindows in lifetime.h) calls it until none is left,
// before the application object ends, in the program's main as in the
// tests' between cases.
bool ReleaseDefaultForms();

} // namespace zor
