#include "testenv.h"

#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/forms/environment.h"
#include "platform/testing/robot.h"
#include "zorvane/common/globals.h"
#include "varnix/procedures/people.h"
#include "varnix/server/gates.h"

#include <cstdlib>

namespace zorvane::testenv {

std::string DefaultSite() {
    return "division 1 \"NORTHSIDE CLINIC\" station=101\n"
           "user 1 \"PROGRAMMER,PAT\" initials=PP access=PROG1234 verify=PROG!5678 access-string=\"@\" "
           "divisions=1 keys=\"ZORVANE\"\n"
           "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
           "keys=\"ZORVANE;ZORBHDEL;ZORLILC;PROVIDER\"\n"
           "user 3 \"CLERK,CORA\" initials=CO access=CLERK123 verify=CLERK!456 divisions=1 keys=\"ZORVANE\"\n";
}

namespace {

// A set ZOR_BIN_DIR overrides the program folder.
std::string BinDir() {
    const char *dir = std::getenv("ZOR_BIN_DIR");
    return dir ? dir : zor::com::ProgramFolder();
}

} // namespace

bool RegisterLibraries(std::string *error) {
    // The flag is set only after all three libraries register, so a failed call lets the next call
    // try all three again.
    static bool done = false;
    if (done) return true;
    // The libraries that hold classes; the others are found by name.
    for (const char *name : {"libvantor.so", "libzorlib.so", "libwextn.so"}) {
        std::string why;
        // A nonzero result is a failure, and the first failing library ends the loop.
        if (zor::com::RegisterLibrary(BinDir() + "/" + name, &why) != 0) {
            if (error) *error = std::string("cannot register ") + name + ": " + why;
            return false;
        }
    }
    done = true;
    return true;
}

void Paste(zor::Control &c, const std::string &text) {
    zor::Clipboard::SetText(text);
    // Shift+Insert pastes from the clipboard, which is why the text is placed there first.
    zor::robot::Robot::Get().PressKey(c, zor::vbKeyInsert, zor::vbShiftMask);
}

void SetFastReplies(bool on) {
    using Wait = void(int);
    using Pump = void(bool);
    // Each setter is found by its exported symbol in vantor, and a missing export is skipped
    // without error. On sets a wait of 0, off restores 100 ms.
    if (auto *fn = zor::com::ResolveExportAs<Wait>("vantor", "_ZN6vantor11testsupport12SetReplyWaitEi"))
        fn(on ? 0 : 100);
    if (auto *fn = zor::com::ResolveExportAs<Pump>("vantor", "_ZN6vantor11testsupport16SetPumpUntilIdleEb"))
        fn(on);
}

void SetCallbackWait(int milliseconds) {
    using Wait = void(int);
    if (auto *fn = zor::com::ResolveExportAs<Wait>("vantor", "_ZN6vantor11testsupport15SetCallbackWaitEi"))
        fn(milliseconds);
}

TestEnv::TestEnv(Options options) : options_(std::move(options)) {
    // On this early return server_ stays null, so Port() gives 0 and the destructor skips stop().
    if (!RegisterLibraries(&error_)) return;
    if (options_.fastReplies) SetFastReplies(true);
    varnix::ServerOptions so;
    so.logToStderr = false;
    // A leading '/' marks a path, which is used as given. A relative name such as "tests/common"
    // is joined after VARNIX_FIXTURE_DIR.
    if (!options_.fixture.empty())
        so.fixture = options_.fixture[0] == '/' ? options_.fixture
                                                : std::string(VARNIX_FIXTURE_DIR) + "/" + options_.fixture;
    so.dictionaryText = options_.dictionaryText;
    so.fixtureDictionaryOnly = options_.fixtureDictionaryOnly;
    so.globalsText = options_.globalsText;
    so.siteText = options_.siteText.empty() ? DefaultSite() : options_.siteText;
    so.telnetPort = 0;
    server_ = std::make_unique<varnix::Server>(so);
    if (!server_->start(&error_)) {
        // This is a fallback for when start() fails without giving a reason.
        if (error_.empty()) error_ = "the stand-in server did not start";
        return;
    }
    std::string why;
    if (zor::com::PutServerFirst("127.0.0.1", server_->port(), &why, server_->telnetPort()) != 0) {
        error_ = "cannot put the server first: " + why;
        return;
    }
    if (options_.connect) Connect(options_.accessCode, options_.verifyCode);
}

TestEnv::~TestEnv() {
    // The session is closed while goServer still exists, before the reset below.
    Disconnect();
    goServer.Reset();
    goUserKeys.Reset();
    goPackageVersions.Reset();
    gbProgrammer = kFalse;
    if (server_) server_->stop();
    SetFastReplies(false);
    // Puts back the program's 30 s callback wait that a test may have shortened.
    SetCallbackWait(30000);
}

bool TestEnv::Connect(const std::string &access, const std::string &verify) {
    auto server = goServer.Get();
    if (!server) {
        error_ = "no Server object: " + goServer.LastCreateError();
        return false;
    }
    server->put_Server("127.0.0.1");
    server->put_ServerPort(server_->port());
    server->put_TelnetPort(server_->telnetPort());
    server->put_AccessCode(access);
    server->put_VerifyCode(verify);
    int16_t ok = 0;
    // ok stays 0 unless Connect sets it.
    server->Connect(ok);
    if (!ok) {
        std::string why;
        server->get_LastError(why);
        error_ = "sign-on failed: " + why;
        return false;
    }
    // The user name is only recorded after a successful sign-on.
    server->get_UserName(gsUserName);
    return true;
}

void TestEnv::Disconnect() {
    // If goServer was never made, there is no session to close.
    if (!goServer.Exists()) return;
    int16_t open = 0, done = 0;
    goServer->get_IsOpen(open);
    if (open) goServer->Disconnect(done);
}

void TestEnv::SetClientKeys(const std::vector<std::string> &keys, bool programmer) {
    if (auto map = goUserKeys.Get()) {
        // Keys from an earlier call are cleared first, and each key is stored with the value "1".
        map->Clear();
        for (const std::string &k : keys) map->put_Value(k, "1");
    }
    gbProgrammer = programmer ? kTrue : kFalse;
}

void TestEnv::SetUserKeys(const std::vector<std::string> &keys, bool programmer) {
    SetClientKeys(keys, programmer);
    if (!options_.keysOnServer || !server_ || !goServer.Exists()) return;
    std::string duz;
    goServer->get_DUZ(duz);
    // An empty DUZ means no user is signed on, so there is no one to grant keys to.
    if (duz.empty()) return;
    std::vector<std::string> granted = keys;
    // A programmer also gets every key named in any gate's read, change or remove column.
    if (programmer)
        for (const varnix::Gate &g : varnix::Gates())
            for (const char *column : {g.read, g.change, g.remove})
                for (const std::string &k : varnix::GateKeys(column)) granted.push_back(k);
    varnix::GrantKeys(server_->globals(), duz, granted);
}

} // namespace zorvane::testenv
