/*
 * Binds the declared wrappers to routines found by name in "wexlib" on first use, through one
 * shared cache. Each wrapper casts the found address to the routine's signature and calls it with
 * C strings. Routines that return text hand back a buffer, which Take copies and frees.
 */
#include "zorlib/wexbind.h"

#include "platform/com/com.h"
#include "zorlib/clib.h"
#include "zorlib/detail.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace zorlib::wex {

namespace {

void *Resolve(const char *name) {
    static std::mutex mutex;
    static std::map<std::string, void *> cache;
    // One lock guards the cache, so concurrent first calls look a name up only once. A found
    // address stays cached for the life of the process.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    void *routine = zor::com::ResolveExport("wexlib", name);
    // A failed lookup is not cached, so the next call looks again. It raises kErrFileNotFound when
    // the library itself is missing and kErrEntryNotFound otherwise.
    if (!routine) detail::Raise(zor::com::FindLibrary("wexlib").empty() ? kErrFileNotFound : kErrEntryNotFound);
    cache.emplace(name, routine);
    return routine;
}

template <class F>
F *Bind(const char *name) {
    return reinterpret_cast<F *>(Resolve(name));
}

// Takes ownership of a buffer that is released with std::free; a null pointer gives an empty
// string.
std::string Take(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace

int32_t InComboBox(int32_t hWnd, const std::string &text) {
    return Bind<int32_t(int32_t, const char *)>("InComboBox")(hWnd, text.c_str());
}

int32_t InListBox(int32_t hWnd, const std::string &text) {
    return Bind<int32_t(int32_t, const char *)>("InListBox")(hWnd, text.c_str());
}

int32_t InListView(int32_t hWnd, const std::string &text) {
    return Bind<int32_t(int32_t, const char *)>("InListView")(hWnd, text.c_str());
}

int32_t ClearLVBox(int32_t hWnd) { return Bind<int32_t(int32_t)>("ClearLVBox")(hWnd); }

int32_t GetLVSelectedItem(int32_t hWnd) { return Bind<int32_t(int32_t)>("GetLVSelectedItem")(hWnd); }

int32_t SetLVItemFocus(int32_t hWnd, int32_t itemNumber) {
    return Bind<int32_t(int32_t, int32_t)>("SetLVItemFocus")(hWnd, itemNumber);
}

std::string GetFileVers(const std::string &fileName) {
    return Take(Bind<char *(const char *)>("GetFileVers")(fileName.c_str()));
}

int32_t GetRegistryValue(int32_t rootKey, const std::string &keyPath, const std::string &valueName, std::string &text) {
    char *slot = nullptr;
    int32_t rc = Bind<int32_t(int32_t, const char *, const char *, char **)>("GetRegistryValue")(
        rootKey, keyPath.c_str(), valueName.c_str(), &slot);
    // The returned buffer is read only on success, so `text` keeps its old value when rc is not 0.
    if (rc == 0) text = Take(slot);
    return rc;
}

int32_t SetRegistryValueStr(int32_t rootKey, const std::string &keyPath, const std::string &valueName,
                            const std::string &value) {
    return Bind<int32_t(int32_t, const char *, const char *, const char *)>("SetRegistryValueStr")(
        rootKey, keyPath.c_str(), valueName.c_str(), value.c_str());
}

}  // namespace zorlib::wex
