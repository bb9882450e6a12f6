// The library's classes: registration under their program identifiers and
// the class factory the object model calls.
#include "platform/com/com.h"
#include "vantor/factories.h"
#include "vantor/server.h"

#include <memory>
#include <string>

// Registers each program identifier in table order against the same library path and stops at the
// first failure, returning its code; identifiers registered before the failure are not undone.
ZOR_EXPORT long ZorRegisterServer(const char *libraryPath) {
    if (!libraryPath) return zor::com::kErrFail;
    const std::string path = libraryPath;
    const struct {
        const char *progId;
        const char *description;
    } classes[] = {
        {"Vantor.Server.1", "Server Class"},
        {"Vantor.Server", "Server Class"},
        {"Vantor.MFile.1", "MFile Class"},
        {"Vantor.StrMap.1", "StrMap Class"},
    };
    for (const auto &c : classes) {
        long rc = zor::com::RegisterClass(c.progId, path, c.description);
        if (rc != zor::com::kOk) return rc;
    }
    return zor::com::kOk;
}

ZOR_EXPORT long ZorCreateInstance(const char *progId, std::shared_ptr<zor::com::Object> *out) {
    if (!progId || !out) return zor::com::kErrFail;
    const std::string id = progId;
    // Both server identifiers make a Server. An unknown identifier leaves *out untouched and gives
    // kErrClassNotAvailable, and a factory that yields null gives kErrFail.
    if (id == "Vantor.Server.1" || id == "Vantor.Server")
        *out = std::make_shared<vantor::Server>();
    else if (id == "Vantor.MFile.1")
        *out = vantor::NewMFile();
    else if (id == "Vantor.StrMap.1")
        *out = vantor::NewStrMap();
    else
        return zor::com::kErrClassNotAvailable;
    return *out ? zor::com::kOk : zor::com::kErrFail;
}
