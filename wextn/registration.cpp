// The library's classes: registration under their program identifiers and
// the class factory the object model calls.
#include "platform/com/com.h"
#include "wextn/CWexTNPropPage.h"
#include "wextn/wextnctrl.h"

#include <memory>
#include <string>

namespace {

constexpr long kSelfRegClassFailed = 0x80040201L;

// The property page as an object of its own: shows the page of a control.
class WexTNPropPageObject : public zor::com::Object {
public:
    void ShowFor(wextn::CWexTNCtrl &control) { wextn::ShowPropertyPage(control); }
};

} // namespace

ZOR_EXPORT long ZorRegisterServer(const char *libraryPath) {
    if (!libraryPath) return kSelfRegClassFailed;
    const std::string path = libraryPath;
    const struct {
        const char *progId;
        const char *description;
    } classes[] = {
        {"WexTN.WexTNCtrl.1", "WexTN Control"},
        {"WexTN.WexTNPropPage.1", "WexTN Property Page"},
    };
    for (const auto &c : classes)
        if (zor::com::RegisterClass(c.progId, path, c.description) != zor::com::kOk)
            return kSelfRegClassFailed;
    return zor::com::kOk;
}

ZOR_EXPORT long ZorCreateInstance(const char *progId, std::shared_ptr<zor::com::Object> *out) {
    if (!progId || !out) return zor::com::kErrFail;
    const std::string id = progId;
    if (id == "WexTN.WexTNCtrl.1")
        *out = std::make_shared<wextn::CWexTNCtrl>();
    else if (id == "WexTN.WexTNPropPage.1")
        *out = std::make_shared<WexTNPropPageObject>();
    else
        return zor::com::kErrClassNotAvailable;
    return zor::com::kOk;
}
