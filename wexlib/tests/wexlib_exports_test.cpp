// WexLib's exports, looked up by name as the program and ZorLib look them up.
#include "platform/com/com.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using TextFn2 = char *(const char *, const char *);
using PieceFn = char *(const char *, const char *, int32_t, int32_t);
using CountFn = int32_t(const char *, const char *);
using SetRegFn = int32_t(int32_t, const char *, const char *, const char *);
using GetRegFn = int32_t(int32_t, const char *, const char *, char **);
using TextFn1 = char *(const char *);
using TextFn0 = char *();
using NumFn1 = int32_t(const char *);

// Cast from unsigned values to fit the signed root-key argument; the round-trip test expects the
// exports to accept them as the two hives.
constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);

// A lookup failure is recorded with its error text but still returns null, so each test's
// ASSERT_TRUE stops it.
template <class F>
F *Export(const char *name) {
    std::string error;
    F *f = zor::com::ResolveExportAs<F>("wexlib", name, &error);
    EXPECT_NE(f, nullptr) << name << ": " << error;
    return f;
}

// Takes a text result and frees it; null is the empty text.
std::string Take(char *text) {
    // Text exports return malloc'ed copies, so std::free releases them. A null result, which
    // AllocText gives for an empty text, reads as "".
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// The separator RegistryValueText puts between the type name and the value.
const std::string RS(1, '\x1e');

TEST(WexLibPieces, OverlappingDelimitersCount) {
    auto *pieceNo = Export<CountFn>("PieceNo");
    auto *getPiece = Export<PieceFn>("GetPiece");
    ASSERT_TRUE(pieceNo && getPiece);

    // "a^^^^b" with "^^" counts the overlapping occurrences at 1, 2 and 3, giving 4. An empty
    // delimiter and a null text, which TextArg makes empty, both give 1.
    const struct {
        const char *text, *delim;
        int32_t count;
    } counts[] = {
        {"", "^", 1}, {"a^b^", "^", 3}, {"abc", "", 1}, {"abc", "^", 1}, {"a^^^^b", "^^", 4}, {nullptr, "^", 1},
    };
    for (const auto &c : counts)
        EXPECT_EQ(pieceNo(c.text, c.delim), c.count) << (c.text ? c.text : "(null)") << " / " << c.delim;

    // (2, -1) clamps `last` up to 2, and (2, 9) runs to the text's end. (4, 4) lies past the last
    // piece and gives "", and (0, 1) clamps `first` to 1.
    const struct {
        const char *text, *delim;
        int32_t first, last;
        const char *out;
    } pieces[] = {
        {"a^b^c", "^", 2, 2, "b"},
        {"a^b^c", "^", 2, -1, "b"},
        {"a^b^c", "^", 2, 9, "b^c"},
        {"a^b^c", "^", 4, 4, ""},
        {"a^b^c", "^", 0, 1, "a"},
        {"a^b^c", "^", 1, 0, "a"},
        {"a^b^c", "^", 1, 3, "a^b^c"},
        {"abc", "", 1, 1, "abc"},
        {"abc", "", 2, 2, ""},
        {"", "^", 1, 1, ""},
        {"a^^^^b", "^^", 1, 1, "a"},
        // Overlapping occurrences: the second piece would start after its end.
        {"a^^^^b", "^^", 2, 2, ""},
        {"a^^^^b", "^^", 4, 4, "b"},
        {"x::y::z", "::", 2, 3, "y::z"},
    };
    for (const auto &c : pieces)
        EXPECT_EQ(Take(getPiece(c.text, c.delim, c.first, c.last)), c.out)
            << c.text << " " << c.delim << " " << c.first << "," << c.last;
}

TEST(WexLibRegistry, RoundTripsUnderNewKeys) {
    auto *setReg = Export<SetRegFn>("SetRegistryValueStr");
    auto *getReg = Export<GetRegFn>("GetRegistryValue");
    ASSERT_TRUE(setReg && getReg);

    // SetRegistryValueStr creates each key along the path before writing the value.
    EXPECT_EQ(setReg(kCurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Diagnosis", "1"), 0);
    EXPECT_EQ(zor::registry::KeyExists(zor::registry::Hive::CurrentUser, "Software\\Qorvel\\Zorvane"), 0);
    char *slot = nullptr;
    ASSERT_EQ(getReg(kCurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Diagnosis", &slot), 0);
    EXPECT_EQ(Take(slot), "String" + RS + "1");

    // An empty key name stays at the key reached so far.
    slot = nullptr;
    // The doubled and trailing backslashes make empty names that KeyNames drops. The lower-case
    // value name is still expected to find "Diagnosis".
    ASSERT_EQ(getReg(kCurrentUser, "Software\\\\Qorvel\\Zorvane\\Defaults\\", "diagnosis", &slot), 0);
    EXPECT_EQ(Take(slot), "String" + RS + "1");

    // Overwriting, text with blanks and Latin-1 characters.
    EXPECT_EQ(setReg(kCurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Diagnosis", "Caf\xE9 au lait"), 0);
    slot = nullptr;
    ASSERT_EQ(getReg(kCurrentUser, "Software\\Qorvel\\Zorvane\\Defaults", "Diagnosis", &slot), 0);
    EXPECT_EQ(Take(slot), "String" + RS + "Caf\xE9 au lait");

    // Local machine is its own hive.
    EXPECT_EQ(setReg(kLocalMachine, "Software\\Test", "V", "lm"), 0);
    slot = nullptr;
    // The value exists only under local machine, so the current-user read fails with the same code
    // expected below for a missing key.
    EXPECT_EQ(getReg(kCurrentUser, "Software\\Test", "V", &slot), 2);
}

TEST(WexLibRegistry, FailuresLeaveTheSlot) {
    auto *getReg = Export<GetRegFn>("GetRegistryValue");
    auto *setReg = Export<SetRegFn>("SetRegistryValueStr");
    ASSERT_TRUE(getReg && setReg);
    // The slot points at a stack array, so a failing call must neither replace it nor leave
    // anything to free.
    char before[] = "earlier";
    char *slot = before;
    EXPECT_EQ(getReg(kCurrentUser, "Software\\Missing\\Key", "Value", &slot), 2);
    EXPECT_EQ(slot, before);
    ASSERT_EQ(setReg(kCurrentUser, "Software\\Present", "Other", "x"), 0);
    // Here the key exists and only the value is missing, so the failure comes from GetTypedValue
    // rather than from the key walk.
    EXPECT_EQ(getReg(kCurrentUser, "Software\\Present", "Value", &slot), 2);
    EXPECT_EQ(slot, before);
    // An unknown root key, and no slot at all.
    EXPECT_NE(getReg(12345, "Software\\Present", "Other", &slot), 0);
    EXPECT_EQ(slot, before);
    // A null slot is rejected after the root key check, returning the invalid-parameter code.
    EXPECT_NE(getReg(kCurrentUser, "Software\\Present", "Other", nullptr), 0);
    EXPECT_NE(setReg(12345, "Software\\Present", "Other", "x"), 0);
}

// Each case stores a raw typed value under its own name (V0, V1, ...) and reads back its text
// form. Type 11 falls to "Invalid Type", and the string data is cut at its NUL.
TEST(WexLibRegistry, TypesReadAsTheirTextForm) {
    auto *getReg = Export<GetRegFn>("GetRegistryValue");
    ASSERT_TRUE(getReg);
    using namespace zor::registry;
    const struct {
        long type;
        std::string data;
        std::string text;
    } cases[] = {
        {kTypeDWord, std::string("\x2a\0\0\0", 4), "Little Endian" + RS},
        {kTypeDWordBigEndian, std::string("\0\0\0\x2a", 4), "Big Endian" + RS},
        {kTypeBinary, std::string("\x0a\xff\x01\x00", 4), "Binary Data" + RS + "A FF 1 0 "},
        {kTypeExpandString, "%HOME%/x", "Expandable String" + RS + "%HOME%/x"},
        {kTypeString, std::string("ab\0cd", 5), "String" + RS + "ab"},
        {kTypeMultiString, std::string("a\0b\0\0", 5), "Multiple Strings" + RS},
        {kTypeNone, "", "Undefined Value Type"},
        {kTypeLink, "x", "Unicode Link"},
        {kTypeResourceList, "x", "Resource List"},
        {11, "x", "Invalid Type"},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string name = "V" + std::to_string(n++);
        Value v;
        v.type = c.type;
        v.data = c.data;
        ASSERT_EQ(SetTypedValue(Hive::CurrentUser, "Software\\Types", name, v), 0) << c.type;
        char *slot = nullptr;
        ASSERT_EQ(getReg(kCurrentUser, "Software\\Types", name.c_str(), &slot), 0) << c.type;
        EXPECT_EQ(Take(slot), c.text) << c.type;
    }
}

// ZOR_BIN_DIR must name the folder holding both built libraries, or the test stops.
TEST(WexLibSystem, FileVersionsAndSystemName) {
    auto *fileVers = Export<TextFn1>("GetFileVers");
    auto *fileVersInfo = Export<TextFn2>("GetFileVersInfo");
    auto *windowsType = Export<TextFn0>("GetWindowsType");
    ASSERT_TRUE(fileVers && fileVersInfo && windowsType);
    const char *bin = std::getenv("ZOR_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string wex = std::string(bin) + "/libwexlib.so";
    const std::string zor = std::string(bin) + "/libzorlib.so";

    // Both libraries are expected to carry the build's version in their version block.
    EXPECT_EQ(Take(fileVers(wex.c_str())), ZOR_TEST_VERSION);
    EXPECT_EQ(Take(fileVers(zor.c_str())), ZOR_TEST_VERSION);
    EXPECT_EQ(Take(fileVersInfo(zor.c_str(), "FileDescription")), "Qorvel General Routine Library");
    // The block lacks "Comments", so the fallback text is built from the item name.
    EXPECT_EQ(Take(fileVersInfo(wex.c_str(), "Comments")), "No Comments Info Available");

    // No version data, no file, a folder, no name.
    const std::string plain = std::string(std::getenv("XDG_CONFIG_HOME")) + "/plain.txt";
    // The file holds the item's text but no marker, so no block is found.
    std::ofstream(plain) << "FileVersion=9.9\n";
    // A folder fails the regular-file check, a missing path fails stat, and an empty name is
    // rejected first.
    for (const std::string &f : {plain, std::string("/no/such/file"), std::string(bin), std::string()}) {
        EXPECT_EQ(Take(fileVers(f.c_str())), "No File Version Available") << f;
        EXPECT_EQ(Take(fileVersInfo(f.c_str(), "FileVersion")), "No FileVersion Info Available") << f;
    }
    struct utsname u {};
    ASSERT_EQ(uname(&u), 0);
    // The name and the version number, without the build tags behind it.
    const std::string release = u.release;
    EXPECT_EQ(Take(windowsType()),
              "Linux " + release.substr(0, release.find_first_not_of("0123456789.")));
}

TEST(WexLibSystem, CopiesOfAnUnknownPrinter) {
    auto *copyNo = Export<NumFn1>("CopyNo");
    ASSERT_TRUE(copyNo);
    // A null name becomes empty text, and neither name is expected to match a printer.
    EXPECT_EQ(copyNo("No Such Printer 42"), -1);
    EXPECT_EQ(copyNo(nullptr), -1);
}

}  // namespace
