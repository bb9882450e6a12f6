// The exported routines other than the list routines.
#include "wexlib/wexlib.h"

#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "wexlib/core.h"

#include <QPrinterInfo>

#include <string>
#include <vector>

#include <sys/utsname.h>

namespace {

using wexlib::TextArg;

constexpr int32_t kErrInvalidHandle = 6;
constexpr int32_t kErrInvalidParameter = 87;

bool HiveOf(int32_t rootKey, zor::registry::Hive &hive) {
    if (rootKey == kWexKeyCurrentUser) {
        hive = zor::registry::Hive::CurrentUser;
        return true;
    }
    if (rootKey == kWexKeyLocalMachine) {
        hive = zor::registry::Hive::LocalMachine;
        return true;
    }
    return false;
}

// The key names of a path at "\"; an empty name stays at the key reached.
std::vector<std::string> KeyNames(const std::string &keyPath) {
    std::vector<std::string> names;
    long n = wexlib::CountPieces(keyPath, "\\");
    for (long i = 1; i <= n; ++i) {
        std::string name = wexlib::ExtractPieces(keyPath, "\\", i, i);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string JoinPath(const std::vector<std::string> &names, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i) path += '\\';
        path += names[i];
    }
    return path;
}

}  // namespace

ZOR_EXPORT int32_t SetRegistryValueStr(int32_t rootKey, const char *keyPath, const char *valueName,
                                       const char *value) {
    zor::registry::Hive hive;
    if (!HiveOf(rootKey, hive)) return kErrInvalidHandle;
    std::vector<std::string> names = KeyNames(TextArg(keyPath));
    // Key by key, so that a failure half-way leaves the keys made before it.
    for (size_t i = 1; i <= names.size(); ++i) {
        long rc = zor::registry::CreateKey(hive, JoinPath(names, i));
        if (rc != zor::registry::kOk) return static_cast<int32_t>(rc);
    }
    return static_cast<int32_t>(
        zor::registry::SetValue(hive, JoinPath(names, names.size()), TextArg(valueName), TextArg(value)));
}

ZOR_EXPORT int32_t GetRegistryValue(int32_t rootKey, const char *keyPath, const char *valueName, char **slot) {
    zor::registry::Hive hive;
    if (!HiveOf(rootKey, hive)) return kErrInvalidHandle;
    if (!slot) return kErrInvalidParameter;
    std::vector<std::string> names = KeyNames(TextArg(keyPath));
    for (size_t i = 1; i <= names.size(); ++i) {
        long rc = zor::registry::KeyExists(hive, JoinPath(names, i));
        if (rc != zor::registry::kOk) return static_cast<int32_t>(rc);
    }
    zor::registry::Value value;
    long rc = zor::registry::GetTypedValue(hive, JoinPath(names, names.size()), TextArg(valueName), value);
    if (rc != zor::registry::kOk) return static_cast<int32_t>(rc);
    *slot = wexlib::AllocText(wexlib::RegistryValueText(value.type, value.data));
    return 0;
}

ZOR_EXPORT char *GetWindowsType() {
    struct utsname u {};
    if (::uname(&u) != 0) return nullptr;
    // The system's name and its version number ("Linux 6.1.0"), as support
    // staff ask for them; the build tags after the number are left out.
    std::string release = u.release;
    release = release.substr(0, release.find_first_not_of("0123456789."));
    return wexlib::AllocText(std::string(u.sysname) + " " + release);
}

ZOR_EXPORT char *GetFileVers(const char *fileName) {
    std::string text;
    if (!wexlib::ReadFileVersionItem(TextArg(fileName), "FileVersion", text) || text.empty())
        return wexlib::AllocText("No File Version Available");
    return wexlib::AllocText(text);
}

ZOR_EXPORT char *GetFileVersInfo(const char *fileName, const char *itemName) {
    std::string item = TextArg(itemName);
    std::string text;
    if (!wexlib::ReadFileVersionItem(TextArg(fileName), item, text) || text.empty())
        return wexlib::AllocText("No " + item + " Info Available");
    return wexlib::AllocText(text);
}

ZOR_EXPORT char *GetPiece(const char *text, const char *delim, int32_t first, int32_t last) {
    return wexlib::AllocText(wexlib::ExtractPieces(TextArg(text), TextArg(delim), first, last));
}

ZOR_EXPORT int32_t PieceNo(const char *text, const char *delim) {
    return static_cast<int32_t>(wexlib::CountPieces(TextArg(text), TextArg(delim)));
}

ZOR_EXPORT int32_t CopyNo(const char *deviceName) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLatin1(TextArg(deviceName).c_str()));
    if (info.isNull()) return -1;
    // The print system takes up to 9999 copies of a job; printers that
    // cannot make copies themselves still get them from it.
    return 9999;
}
