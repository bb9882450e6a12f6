// The start-up tests' world: the stand-in server with the start-up fixture
// (varnix/fixtures/tests/startup) on a free loopback port, the program's
// libraries registered in the test's own settings folder, and the shared
// Server told where the stand-in is and which codes to sign on with, so no
// sign-on dialog shows.
#pragma once

#include "platform/com/com.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/registry/registry.h"
#include "platform/testing/pace.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/startup_globals.h"
#include "zorvane/tests/testenv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace startup_env {

inline std::string ReadFixture(const std::string &name) {
    const char *root = std::getenv("ZOR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/varnix/fixtures/tests/startup/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string BinDir() {
    const char *bin = std::getenv("ZOR_BIN_DIR");
    return bin ? bin : ".";
}

// Registers the libraries the program creates its objects from.
inline void RegisterLibraries() {
    for (const char *lib : {"libvantor.so", "libzorlib.so", "libwextn.so"}) {
        std::string error;
        ASSERT_EQ(zor::com::RegisterLibrary(BinDir() + "/" + lib, &error), 0) << error;
    }
    // The 100 ms the program waits before each reply is kept short here.
    zorvane::testenv::SetFastReplies(true);
}

struct Options {
    bool packageFile = true;         // the dictionary holds "PACKAGE" and "MAS PARAMETERS"
    bool packages = true;            // packages.site
    std::string pimsVersion = "5.3"; // "" for no registration package
    bool parameters = true;          // parameters.glo
    std::string moreSite;            // further site statements
    std::string moreGlobals;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        zor::ResetProgramEnding();
        RegisterLibraries();
    }
    void TearDown() override {
        for (zor::Form *f : zor::Forms())
            f->Discard();
        if (zorvane::goServer.Exists()) {
            int16_t open = 0;
            zorvane::goServer->get_IsOpen(open);
            int16_t done = 0;
            if (open) zorvane::goServer->Disconnect(done);
        }
        zorvane::goServer.Reset();
        if (standIn) standIn->stop();
        zorvane::gbProgrammer = zorvane::kFalse;
        zor::ResetProgramEnding();
        zor::robot::Robot::Get().CheckAllUsed();
    }

    void StartStandIn(const Options &o = {}) {
        varnix::ServerOptions so;
        so.logToStderr = false;
        so.dictionaryText =
            ReadFixture("people.dd") + (o.packageFile ? ReadFixture("packages.dd") : "");
        so.siteText = ReadFixture("users.site") + (o.packages ? ReadFixture("packages.site") : "") +
                      (o.pimsVersion.empty()
                           ? ""
                           : "package \"PIMS\" prefix=ZDG version=" + o.pimsVersion + "\n") +
                      o.moreSite;
        so.globalsText = (o.parameters ? ReadFixture("parameters.glo") : "") + o.moreGlobals;
        standIn = std::make_unique<varnix::Server>(so);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;
    }

    // The shared Server signs on with these codes at the stand-in.
    void SignOnAs(const std::string &access, const std::string &verify) {
        auto server = zorvane::goServer.Get();
        ASSERT_TRUE(server) << zorvane::goServer.LastCreateError();
        server->put_Server("127.0.0.1");
        server->put_ServerPort(standIn->port());
        server->put_AccessCode(access);
        server->put_VerifyCode(verify);
    }

    bool ServerOpen() {
        if (!zorvane::goServer.Exists()) return false;
        int16_t open = 0;
        zorvane::goServer->get_IsOpen(open);
        return open != 0;
    }

    bool HasKey(const std::string &key) {
        std::string v;
        zorvane::goUserKeys->get_Value(key, v);
        return !v.empty();
    }

    std::string Version(const std::string &label) {
        std::string v;
        zorvane::goPackageVersions->get_Value(label, v);
        return v;
    }

    // Waits (up to two seconds, at the pace of the run) for the stand-in's
    // sessions to close.
    bool WaitForNoSessions() {
        for (int i = 0; i < zor::pace::Paced(200); ++i) {
            if (standIn->sessionCount() == 0) return true;
            zor::DoEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return standIn->sessionCount() == 0;
    }

    std::unique_ptr<varnix::Server> standIn;
};

} // namespace startup_env
