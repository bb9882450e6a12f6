/*
 * Tests the object model against the comtestlib library: registering it, looking up and creating
 * its class by program identifier, using the typed and dispatch interfaces of one object, and
 * watching its lifetime through the library's live count. Further tests check the error codes and
 * texts of each failure, export lookup by base name, and Variant conversions and equality. The
 * fixture gives each test its own temporary folder as XDG_CONFIG_HOME before any registration
 * runs, so registrations start afresh in every test.
 */
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "platform/tests/comtestlib/comtestlib.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zor::com;

namespace {

// Builds a std::string from ZOR_BIN_DIR, so it depends on SetUp having asserted that the variable
// is set.
std::string TestLibrary() { return std::string(std::getenv("ZOR_BIN_DIR")) + "/libzor_comtestlib.so"; }

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NE(std::getenv("ZOR_BIN_DIR"), nullptr);
        // Set before anything is registered, so this test's registrations go to its own folder.
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
    }
    QTemporaryDir dir_;
};

TEST_F(ObjectModelTest, RegisteredClassIsCreatedByProgramIdentifier) {
    std::string error;
    ASSERT_EQ(RegisterLibrary(TestLibrary(), &error), kOk) << error;
    std::string path;
    ASSERT_EQ(LookupClass("ZorTest.Counter.1", path), kOk);
    EXPECT_EQ(path, TestLibrary());
    std::string description;
    EXPECT_EQ(zor::registry::GetValue(zor::registry::Hive::CurrentUser, "Software\\Classes\\ZorTest.Counter.1", "",
                                      description),
              0);
    // The description is the text ZorRegisterServer in comtestlib passes to RegisterClass.
    EXPECT_EQ(description, "Counter Class");

    auto counter = CreateObjectAs<comtest::ICounter>("ZorTest.Counter.1", &error);
    ASSERT_TRUE(counter) << error;
    long total = 0;
    EXPECT_EQ(counter->Add(5, total), 0);
    EXPECT_EQ(counter->Add(2, total), 0);
    // One object keeps its total across calls: 5 and then 2 give 7.
    EXPECT_EQ(total, 7);

    // The same object offers its other interface.
    auto dispatch = QueryInterface<IDispatchable>(counter);
    ASSERT_TRUE(dispatch);
    std::vector<Variant> args{Variant("3")};
    Variant result;
    // The same object's total grows by the text "3" converted with ToLong: 7 + 3 = 10.
    ASSERT_EQ(dispatch->Invoke(comtest::kDispAdd, InvokeKind::Method, args, result), 0);
    EXPECT_EQ(result.ToLong(), 10);
    args.clear();
    ASSERT_EQ(dispatch->Invoke(comtest::kDispName, InvokeKind::PropertyGet, args, result), 0);
    EXPECT_EQ(result.ToString(), "counter");
    // An unknown dispatch id falls to the default case of Counter::Invoke.
    EXPECT_EQ(dispatch->Invoke(99, InvokeKind::Method, args, result), kErrMemberNotFound);
    args = {Variant("ten")};
    // "ten" fails ToLong, so the put is refused before the total changes.
    EXPECT_EQ(dispatch->Invoke(comtest::kDispTotal, InvokeKind::PropertyPut, args, result), kErrTypeMismatch);

    // Each creation is a new object.
    auto other = CreateObjectAs<comtest::ICounter>("ZorTest.Counter.1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Add(1, total), 0);
    // A fresh object starts from 0, so adding 1 gives 1, not 8.
    EXPECT_EQ(total, 1);
}

TEST_F(ObjectModelTest, ObjectsLiveWhileReferenced) {
    ASSERT_EQ(RegisterLibrary(TestLibrary()), kOk);
    // The library's exported live count of Counter objects, resolved by path.
    auto live = ResolveExportAs<comtest::LiveCountFn>(TestLibrary(), "ZorTestLiveCounters");
    ASSERT_TRUE(live);
    const long before = live();
    {
        auto object = CreateObject("ZorTest.Counter.1");
        ASSERT_TRUE(object);
        auto typed = QueryInterface<comtest::ICounter>(object);
        // Only the object's own pointer is dropped; typed still refers to it.
        object.reset();
        EXPECT_EQ(live(), before + 1) << "the interface keeps the object";
    }
    // Leaving the scope releases typed, the last reference, and the destructor lowers the count.
    EXPECT_EQ(live(), before);
}

TEST_F(ObjectModelTest, FailuresComeBackWithAClearText) {
    std::string error;
    EXPECT_FALSE(CreateObject("Nobody.Nothing.1", &error));
    EXPECT_EQ(error, "The class \"Nobody.Nothing.1\" is not registered.");
    std::shared_ptr<Object> object;
    EXPECT_EQ(CreateObject("Nobody.Nothing.1", object, &error), kErrClassNotRegistered);

    // Registration accepts a path that does not exist; the failure shows only when creating.
    ASSERT_EQ(RegisterClass("Gone.Library.1", dir_.path().toStdString() + "/libgone.so"), 0);
    EXPECT_EQ(CreateObject("Gone.Library.1", object, &error), kErrLibraryNotFound);
    EXPECT_NE(error.find("libgone.so"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A library that is there but makes no objects.
    std::string platform = std::string(std::getenv("ZOR_BIN_DIR")) + "/libzorplatform.so";
    // libzorplatform loads but lacks the creation entry, so creation reports a missing entry.
    ASSERT_EQ(RegisterClass("No.Factory.1", platform), 0);
    EXPECT_EQ(CreateObject("No.Factory.1", object, &error), kErrEntryNotFound);
    EXPECT_NE(error.find("no class factory"), std::string::npos) << error;

    // A library that does not know the identifier it was registered under.
    ASSERT_EQ(RegisterClass("ZorTest.Other.1", TestLibrary()), 0);
    // comtestlib's ZorCreateInstance answers any identifier but its own with kErrClassNotAvailable
    // and leaves the output empty.
    EXPECT_EQ(CreateObject("ZorTest.Other.1", object, &error), kErrClassNotAvailable);
    EXPECT_FALSE(object);

    // A file that is not a library.
    QFile junk(dir_.path() + "/libjunk.so");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_EQ(RegisterLibrary(junk.fileName().toStdString(), &error), kErrLibraryNotFound);
    EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
    EXPECT_EQ(RegisterLibrary(dir_.path().toStdString() + "/libnone.so", &error), kErrLibraryNotFound);
    // The test expects the same missing-entry code when a library offers no registration entry.
    EXPECT_EQ(RegisterLibrary(platform, &error), kErrEntryNotFound);

    // Identifiers that would walk the store are refused.
    EXPECT_NE(RegisterClass("Bad\\Id", TestLibrary()), 0);
    EXPECT_NE(RegisterClass("Bad^Id", TestLibrary()), 0);

    ASSERT_EQ(UnregisterClass("ZorTest.Other.1"), 0);
    EXPECT_EQ(CreateObject("ZorTest.Other.1", object, &error), kErrClassNotRegistered);
}

TEST_F(ObjectModelTest, ExportsAreFoundByBaseName) {
    std::string error;
    EXPECT_TRUE(ResolveExport("zor_comtestlib", "ZorCreateInstance", &error)) << error;
    EXPECT_EQ(FindLibrary("zor_comtestlib"), TestLibrary());
    EXPECT_FALSE(ResolveExport("zor_comtestlib", "NoSuchRoutine", &error));
    EXPECT_NE(error.find("NoSuchRoutine"), std::string::npos) << error;
    EXPECT_FALSE(ResolveExport("zor_no_such_library", "Anything", &error));
    EXPECT_NE(error.find("zor_no_such_library"), std::string::npos) << error;
    EXPECT_EQ(FindLibrary("zor_no_such_library"), "");
    // Last comes the loader's own path, reported as the file it found.
    std::string qt = FindLibrary("Qt6Core");
    // An absolute path, found by the loader rather than under ZOR_BIN_DIR.
    EXPECT_EQ(qt.substr(0, 1), "/") << qt;
    EXPECT_TRUE(ResolveExport("Qt6Core", "qVersion"));
}

TEST(Variant, Conversions) {
    struct Case {
        Variant v;
        long asLong;
        bool longOk;
        std::string asText;
    } cases[] = {
        {Variant(), 0, true, ""},
        {Variant(true), -1, true, "True"},
        {Variant(false), 0, true, "False"},
        {Variant(42), 42, true, "42"},
        {Variant(2.5), 2, true, "2.5"},
        {Variant(3.5), 4, true, "3.5"},
        {Variant(" 17 "), 17, true, " 17 "},
        {Variant("abc"), 0, false, "abc"},
        {Variant("0x10"), 0, false, "0x10"},
        {Variant("1e99"), 0, false, "1e99"},
        {Variant::Null(), 0, false, ""},
    };
    for (const auto &c : cases) {
        // ok starts as the opposite of the expected value, so the check proves ToLong writes it.
        bool ok = !c.longOk;
        EXPECT_EQ(c.v.ToLong(&ok), c.asLong) << c.asText;
        EXPECT_EQ(ok, c.longOk) << c.asText;
        EXPECT_EQ(c.v.ToString(), c.asText);
    }
    EXPECT_TRUE(Variant("True").ToBool());
    EXPECT_FALSE(Variant("0").ToBool());
    EXPECT_EQ(Variant(std::vector<Variant>{1, "a"}).ToArray().size(), 2u);
    EXPECT_TRUE(Variant().ToArray().empty());
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    // Values of different types are unequal even when their texts match.
    EXPECT_FALSE(Variant(1) == Variant("1"));
    EXPECT_EQ(Variant(1).GetType(), Variant::Type::Long);
}

}  // namespace
