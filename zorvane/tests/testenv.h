// A shared end-to-end environment for the program's window tests: the
// stand-in server on a free loopback port with a fixture, the built
// libraries registered, and goServer signed on as a user of the fixture.
//
//     zorvane::testenv::TestEnv env;               // the clinician, signed on
//     ASSERT_TRUE(env.Ok()) << env.Error();
//     env.Server().registerProcedure("ZOR X", ...); // more procedures
//     env.SetUserKeys({"ZORBHDEL"});               // what start-up would load
//
// Users of the default site (access / verify):
//   2 "CLINICIAN,CASEY"  CLIN1234 / CLIN!5678   many keys
//   3 "CLERK,CORA"       CLERK123 / CLERK!456   few keys
//   1 "PROGRAMMER,PAT"   PROG1234 / PROG!5678   access string "@"
#pragma once

#include "varnix/server/server.h"

namespace zor {
class Control;
}

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::testenv {

struct Options {
    // A fixture folder name under the stand-in's fixtures ("demo",
    // "tests/common") or a path; empty for the shared dictionary alone.
    std::string fixture = "tests/common";
    std::string dictionaryText;
    // Take only the fixture's dictionary, none of its data.
    bool fixtureDictionaryOnly = false;
    std::string globalsText;
    // Site statements; empty takes the default site above.
    std::string siteText;
    std::string accessCode = "CLIN1234";
    std::string verifyCode = "CLIN!5678";
    // Sign goServer on when the environment starts.
    bool connect = true;
    // SetUserKeys gives the keys to the signed-on user on the stand-in too.
    bool keysOnServer = true;
    // Shorten the data-access library's wait before each reply.
    bool fastReplies = true;
};

// The default site statements.
std::string DefaultSite();

// Registers the built libraries' classes (from $ZOR_BIN_DIR) once per process.
bool RegisterLibraries(std::string *error = nullptr);
// Fast replies: no wait before each reply is read (100 ms in the program)
// and the message pump before it stops once nothing is left to dispatch.
void SetFastReplies(bool on);
// How long the data-access library waits for the server to connect back
// (30 s in the program; put back when the environment ends).
void SetCallbackWait(int milliseconds);

// Pastes the text into the control as a user does: copied to the
// clipboard, then Shift+Insert there.
void Paste(zor::Control &c, const std::string &text);

class TestEnv {
public:
    explicit TestEnv(Options options = {});
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    varnix::Server &Server() { return *server_; }
    int Port() const { return server_ ? server_->port() : 0; }

    // Signs goServer on with these codes; false with Error() on failure.
    bool Connect(const std::string &access, const std::string &verify);
    void Disconnect();
    // Fills goUserKeys (key name to "1") and gbProgrammer as start-up does,
    // and (unless keysOnServer is off) gives the signed-on user those keys
    // on the stand-in too, every key it guards anything by for a programmer,
    // so that both sides agree as after a real key load.
    void SetUserKeys(const std::vector<std::string> &keys, bool programmer = false);
    // Fills goUserKeys and gbProgrammer alone: the user's keys on the
    // stand-in stay as they are (a test of the stand-in refusing what the
    // client lets through).
    void SetClientKeys(const std::vector<std::string> &keys, bool programmer = false);

private:
    Options options_;
    std::unique_ptr<varnix::Server> server_;
    std::string error_;
};

// Stands between the stand-in and its own procedures: keeps each request a
// procedure gets, and sends a reply set with Answer() in place of its own.
class ProcedureTap {
public:
    void Tap(varnix::Server &server, const std::string &name, varnix::Procedure real,
             const varnix::ProcedureOptions &options) {
        server.registerProcedure(
            name,
            [this, name, real](varnix::Session &s, const varnix::Request &r) {
                std::optional<std::string> answer;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_[name].push_back(r.text);
                    answer = answers_[name];
                }
                return answer ? *answer : real(s, r);
            },
            options);
    }
    void Answer(const std::string &name, std::optional<std::string> reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[name] = std::move(reply);
    }
    std::vector<std::string> Requests(const std::string &name) {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_[name];
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> requests_;
    std::map<std::string, std::optional<std::string>> answers_;
};

} // namespace zorvane::testenv
