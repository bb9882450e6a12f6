// System figures, files and registry values of CLib.
#include "zorlib/tests/clib_fixture.h"

#include "platform/registry/registry.h"

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

using zorlib::kFalse;
using zorlib::kHKeyCurrentUser;
using zorlib::kTrue;

class CLibSystem : public CLibTest {};

TEST_F(CLibSystem, RegistryValuesRoundTrip) {
    const std::string defaults = "Software\\Qorvel\\Zorvane\\Defaults";
    const struct {
        const char *name, *value, *readBack;
    } cases[] = {
        {"ViewOption", "2", "2"},
        {"StartDate", "01/02/2005", "01/02/2005"},
        {"EndDate", "", ""},
        {"Note", "a\x1e" "b", "a"},  // only up to character 30
        {"Latin", "Z\xFCrich", "Z\xFCrich"},
    };
    // Each value is written and read back through CLib. Status starts at -1 and out at "unset", so
    // the checks see real writes.
    for (const auto &c : cases) {
        int32_t status = -1;
        ASSERT_EQ(lib->SetRegValStr(kHKeyCurrentUser, defaults, c.name, c.value, status), 0);
        EXPECT_EQ(status, 0) << c.name;
        std::string out = "unset";
        ASSERT_EQ(lib->GetRegVal(kHKeyCurrentUser, defaults, c.name, out), 0);
        EXPECT_EQ(out, c.readBack) << c.name;
    }
    // The program's defaults are where other readers of the store find them.
    std::string raw;
    // Reads the same value through the platform registry layer directly, without CLib.
    ASSERT_EQ(zor::registry::GetValue(zor::registry::Hive::CurrentUser, defaults, "ViewOption", raw), 0);
    EXPECT_EQ(raw, "2");

    // Missing values and keys, and values of other types, read as "".
    zor::registry::Value number;
    // A DWORD value written straight through the registry layer, so GetRegVal meets a value that
    // isn't a string.
    number.type = zor::registry::kTypeDWord;
    number.data = std::string("\x0a\0\0\0", 4);
    ASSERT_EQ(zor::registry::SetTypedValue(zor::registry::Hive::CurrentUser, defaults, "Number", number), 0);
    const struct {
        std::string key, name;
    } empties[] = {{defaults, "Missing"}, {"Software\\Nowhere", "ViewOption"}, {defaults, "Number"}};
    for (const auto &e : empties) {
        std::string out = "unset";
        ASSERT_EQ(lib->GetRegVal(kHKeyCurrentUser, e.key, e.name, out), 0);
        EXPECT_EQ(out, "") << e.key << " " << e.name;
    }
    // A bad root key is reported through the status of the write.
    int32_t status = 0;
    // The call itself still returns 0; only status carries the failure.
    ASSERT_EQ(lib->SetRegValStr(42, defaults, "X", "1", status), 0);
    EXPECT_NE(status, 0);
}

TEST_F(CLibSystem, FilesAndVersions) {
    const std::string bin = std::getenv("ZOR_BIN_DIR");
    const std::string folder = std::getenv("XDG_CONFIG_HOME");
    const std::string file = folder + "/exists.txt";
    // The file is created first so the first case has something to find. A folder reads as not
    // existing, like an empty or missing path.
    std::ofstream(file) << "x";
    const struct {
        std::string path;
        zorlib::VBool exists;
    } cases[] = {{file, kTrue}, {folder, kFalse}, {"", kFalse}, {folder + "/missing.txt", kFalse},
                 {bin + "/libzorlib.so", kTrue}};
    for (const auto &c : cases) {
        zorlib::VBool b = 1;
        ASSERT_EQ(lib->FileExists(c.path, b), 0);
        EXPECT_EQ(b, c.exists) << c.path;
    }
    std::string version;
    // The library's own version must come back as three dot-separated numbers.
    ASSERT_EQ(lib->GetFileVersion(bin + "/libzorlib.so", version), 0);
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
    // An empty path, a plain text file and a folder all give the same fixed text instead of
    // failing.
    for (const std::string &f : {std::string(), file, folder}) {
        ASSERT_EQ(lib->GetFileVersion(f, version), 0);
        EXPECT_EQ(version, "No File Version Available") << f;
    }
}

TEST_F(CLibSystem, MemoryDiskAndSystemFigures) {
    int32_t load = -1, totalPhys = 0, availPhys = 0, totalVirtual = 0, availVirtual = 0;
    ASSERT_EQ(lib->MemoryLoad(load), 0);
    ASSERT_EQ(lib->TotalPhys(totalPhys), 0);
    ASSERT_EQ(lib->AvailPhys(availPhys), 0);
    ASSERT_EQ(lib->TotalVirtual(totalVirtual), 0);
    ASSERT_EQ(lib->AvailVirtual(availVirtual), 0);
    // The load is a percentage.
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    // Figures above the 32-bit range stay at its top instead of overflowing.
    EXPECT_GT(totalPhys, 0);
    EXPECT_GE(availPhys, 0);
    // Available physical memory can't exceed the total, even when both are held at the 32-bit top.
    EXPECT_LE(availPhys, totalPhys);
    EXPECT_GT(totalVirtual, 0);
    EXPECT_GE(availVirtual, 0);

    float free = -1;
    // The root must have positive free space; a root that doesn't exist and an empty path both
    // give 0 rather than an error.
    ASSERT_EQ(lib->GetFreeDiskSpace("/", free), 0);
    EXPECT_GT(free, 0.0f);
    ASSERT_EQ(lib->GetFreeDiskSpace("/no/such/root", free), 0);
    EXPECT_EQ(free, 0.0f);
    ASSERT_EQ(lib->GetFreeDiskSpace("", free), 0);
    EXPECT_EQ(free, 0.0f);

    std::string type, version;
    // The type is reported as "Linux" on this platform.
    ASSERT_EQ(lib->WindowsType(type), 0);
    EXPECT_EQ(type, "Linux");
    ASSERT_EQ(lib->WindowsVersion(version), 0);
    // Major without leading zero, minor always two digits ("6.01", "10.00").
    EXPECT_TRUE(std::regex_match(version, std::regex("[1-9][0-9]?\\.[0-9]{2}"))) << version;
}

}  // namespace
