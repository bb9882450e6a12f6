/*
 * Creates the CLib object for each test the way the program does. A missing ZOR_BIN_DIR, a failed
 * registration or a failed creation gives a null object, and SetUp then fails.
 */
#include "zorlib/tests/clib_fixture.h"

#include "platform/com/com.h"
#include "platform/runtime/runtime.h"

#include <cstdlib>

std::shared_ptr<zorlib::_CLib> CreateCLibByName() {
    const char *bin = std::getenv("ZOR_BIN_DIR");
    if (!bin) {
        ADD_FAILURE() << "ZOR_BIN_DIR is not set";
        return nullptr;
    }
    std::string error;
    long rc = zor::com::RegisterLibrary(std::string(bin) + "/libzorlib.so", &error);
    EXPECT_EQ(rc, 0) << error;
    auto lib = zor::com::CreateObjectAs<zorlib::_CLib>("LibClass.CLib", &error);
    EXPECT_TRUE(lib) << error;
    return lib;
}

void CLibTest::SetUp() {
    lib = CreateCLibByName();
    ASSERT_TRUE(lib);
}

// Puts the runtime clock back after each test.
void CLibTest::TearDown() { rt::ResetClock(); }
