/*
 * Maps program identifiers to shared libraries through the registry, and loads those libraries
 * with dlopen to get objects or exported routines from them. RegisterClass and UnregisterClass
 * write and delete a class key under the current user, and LookupClass reads it back, trying the
 * local machine hive second. RegisterLibrary and CreateObject resolve a path, load it through
 * LoadLibrary, then call the library's ZorRegisterServer or ZorCreateInstance. Loaded handles are
 * cached by path in one mutex-guarded map and never closed, so routines and objects taken from a
 * library stay usable for the life of the process.
 */
#include "platform/com/com.h"

#include "platform/registry/registry.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zor::com {
namespace {

using RegisterServerFn = long (*)(const char *);
using CreateInstanceFn = long (*)(const char *, std::shared_ptr<Object> *);

const char kClassesKey[] = "Software\\Classes\\";
const char kLibraryValue[] = "Library";

std::mutex gMutex;
// Keys are the paths callers pass: RegisterLibrary and ResolveExport pass resolved paths, while
// CreateObject passes the registry's stored path as read.
std::map<std::string, void *> gLibraries;  // by full path; never unloaded

bool IsFile(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FullPath(const std::string &path) {
    char resolved[PATH_MAX];
    // When realpath fails, for example on a missing file, the input comes back unchanged, so
    // callers still have a path to test and to name in errors.
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

// Loads a library once; null with `error` when it cannot be loaded.
void *LoadLibrary(const std::string &path, std::string *error) {
    // The lock is held across dlopen, so two threads loading one path cannot both open and insert
    // it; the second finds the first's handle.
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gLibraries.find(path);
    if (it != gLibraries.end()) return it->second;
    void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char *why = ::dlerror();
            *error = "The library " + path + " cannot be loaded" + (why ? std::string(": ") + why : std::string(".")) ;
        }
        return nullptr;
    }
    gLibraries[path] = handle;
    return handle;
}

bool ValidProgId(const std::string &progId) {
    // Identifiers become part of a registry key name, so an empty one, one over 255 characters, or
    // one holding a backslash, caret or control character is refused.
    if (progId.empty() || progId.size() > 255) return false;
    for (char c : progId)
        if (c == '\\' || c == '^' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from its length n;
    // "/opt/zor/bin/app" gives "/opt/zor/bin". A failure or a name without a slash gives empty,
    // which FindLibrary treats as no folder.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

long RegisterClass(const std::string &progId, const std::string &libraryPath, const std::string &description) {
    if (!ValidProgId(progId) || libraryPath.empty()) return kErrFail;
    std::string key = kClassesKey + progId;
    // The full path is stored so later lookups do not depend on the working directory. If this
    // write fails, the description is not written and that error is returned.
    if (long e = registry::SetValue(registry::Hive::CurrentUser, key, kLibraryValue, FullPath(libraryPath))) return e;
    return registry::SetValue(registry::Hive::CurrentUser, key, "", description);
}

long UnregisterClass(const std::string &progId) {
    if (!ValidProgId(progId)) return kErrFail;
    return registry::DeleteKey(registry::Hive::CurrentUser, kClassesKey + progId);
}

long LookupClass(const std::string &progId, std::string &libraryPath) {
    // An invalid identifier reads as not found, so CreateObject reports it as not registered.
    if (!ValidProgId(progId)) return registry::kErrNotFound;
    std::string key = kClassesKey + progId;
    long e = registry::GetValue(registry::Hive::CurrentUser, key, kLibraryValue, libraryPath);
    // Only a missing current-user value falls through to LocalMachine; any other error is returned
    // as it is.
    if (e == registry::kErrNotFound) e = registry::GetValue(registry::Hive::LocalMachine, key, kLibraryValue, libraryPath);
    return e;
}

long RegisterLibrary(const std::string &libraryPath, std::string *error) {
    std::string path = FullPath(libraryPath);
    if (!IsFile(path)) {
        if (error) *error = "The library " + libraryPath + " does not exist.";
        return kErrLibraryNotFound;
    }
    void *handle = LoadLibrary(path, error);
    if (!handle) return kErrLibraryNotFound;
    auto reg = reinterpret_cast<RegisterServerFn>(::dlsym(handle, "ZorRegisterServer"));
    if (!reg) {
        if (error) *error = "The library " + path + " has no registration routine.";
        return kErrEntryNotFound;
    }
    // The library's classes are saved together, not one value at a time.
    registry::Batch batch(registry::Hive::CurrentUser);
    long rc = reg(path.c_str());
    // The commit's error replaces rc only when the registration routine itself returned 0, so the
    // routine's own error number wins.
    if (long e = batch.Commit(); e && rc == 0) rc = e;
    if (rc != 0 && error) *error = "The library " + path + " could not register its classes (error " + std::to_string(rc) + ").";
    return rc;
}

long CreateObject(const std::string &progId, std::shared_ptr<Object> &object, std::string *error) {
    // Cleared first so that every failure return leaves the object null.
    object.reset();
    std::string path;
    if (LookupClass(progId, path) != 0 || path.empty()) {
        if (error) *error = "The class \"" + progId + "\" is not registered.";
        return kErrClassNotRegistered;
    }
    if (!IsFile(path)) {
        if (error) *error = "The library " + path + " of the class \"" + progId + "\" is missing.";
        return kErrLibraryNotFound;
    }
    void *handle = LoadLibrary(path, error);
    if (!handle) return kErrLibraryNotFound;
    auto create = reinterpret_cast<CreateInstanceFn>(::dlsym(handle, "ZorCreateInstance"));
    if (!create) {
        if (error) *error = "The library " + path + " has no class factory.";
        return kErrEntryNotFound;
    }
    long rc = create(progId.c_str(), &object);
    // A factory that returns 0 but stores no object gives kErrClassNotAvailable; one that stored
    // an object and still failed has it dropped.
    if (rc != 0 || !object) {
        object.reset();
        if (error) *error = "The library " + path + " cannot make an object of the class \"" + progId + "\".";
        return rc != 0 ? rc : kErrClassNotAvailable;
    }
    return kOk;
}

std::shared_ptr<Object> CreateObject(const std::string &progId, std::string *error) {
    std::shared_ptr<Object> object;
    // The return code is dropped; a null object marks failure, and `error` holds the reason.
    CreateObject(progId, object, error);
    return object;
}

std::string FindLibrary(const std::string &libraryBaseName) {
    if (libraryBaseName.empty()) return std::string();
    if (libraryBaseName.find('/') != std::string::npos) return IsFile(libraryBaseName) ? FullPath(libraryBaseName) : std::string();
    // "vantor" becomes "libvantor.so", while "libvantor.so" stays as it is.
    const bool asIs = libraryBaseName.size() > 3 && libraryBaseName.compare(libraryBaseName.size() - 3, 3, ".so") == 0;
    std::string file = asIs ? libraryBaseName : "lib" + libraryBaseName + ".so";
    std::string folder = ProgramFolder();
    if (!folder.empty() && IsFile(folder + "/" + file)) return FullPath(folder + "/" + file);
    // Only an absolute ZOR_BIN_DIR is used.
    if (const char *bin = std::getenv("ZOR_BIN_DIR"); bin && *bin == '/') {
        std::string candidate = std::string(bin) + "/" + file;
        if (IsFile(candidate)) return FullPath(candidate);
    }
    // The loader's own search path.
    void *handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::string();
    link_map *map = nullptr;
    std::string found = file;
    // The link map gives the path the loader chose; without it the bare file name is kept and
    // returned.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) found = FullPath(map->l_name);
    std::lock_guard<std::mutex> lock(gMutex);
    // The handle is cached under the found path so LoadLibrary reuses it; if that path is cached
    // already, the extra reference is closed and the cached handle keeps the library loaded.
    if (!gLibraries.emplace(found, handle).second) ::dlclose(handle);
    return found;
}

void *ResolveExport(const std::string &libraryBaseName, const std::string &symbol, std::string *error) {
    std::string path = FindLibrary(libraryBaseName);
    if (path.empty()) {
        if (error) *error = "The library " + libraryBaseName + " does not exist.";
        return nullptr;
    }
    void *handle = LoadLibrary(path, error);
    if (!handle) return nullptr;
    void *fn = ::dlsym(handle, symbol.c_str());
    if (!fn && error) *error = "The routine " + symbol + " is not in the library " + path + ".";
    return fn;
}

}  // namespace zor::com
