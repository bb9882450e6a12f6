// varnixd as a program: the demo clinic served on a port of its own choosing,
// signed on with the codes its CODES.txt hands out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "varnix/server/raw_client.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace transport_varnixd_test_cases {

using varnix::RawClient;

// Owns one varnixd child and the read end of the pipe carrying its standard output; the destructor
// stops the child, so a test that returns early on a failed ASSERT still terminates and reaps it.
struct Daemon {
    pid_t pid = -1;
    int out = -1;
    // The child's output up to its first newline, without it; stays empty if the child closes its
    // output first, as when execv fails and it exits 127.
    std::string firstLine;

    // Starts varnixd with the arguments; reads its first line of output.
    // varnixd is looked for in $ZOR_BIN_DIR, else beside this test program.
    bool start(const std::vector<std::string> &args) {
        const char *bin = std::getenv("ZOR_BIN_DIR");
        // Without ZOR_BIN_DIR, the directory of the running test binary is taken from the Linux
        // /proc/self/exe link.
        const std::string dir =
            bin ? std::string(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        std::string path = dir + "/varnixd";
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid = ::fork();
        // In the child, fd 1 is pointed at the pipe and both original ends are closed, so the
        // pipe's only writer is the child's standard output.
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            // argv[0] is the full path; the c_str pointers stay valid because path and args live
            // in the forked child's memory until execv.
            std::vector<char *> argv{const_cast<char *>(path.c_str())};
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
        char c;
        // Reads a byte at a time so nothing past the first line is consumed; later output stays in
        // the pipe.
        while (::read(out, &c, 1) == 1 && c != '\n')
            firstLine += c;
        // True whenever fork succeeded, even if execv then failed; callers judge the start by
        // firstLine.
        return pid > 0;
    }
    // Returns the child's exit code after SIGTERM, or -1 when no child is running or the child
    // ended by a signal; a test expecting 0 needs varnixd to exit normally on SIGTERM.
    int stop() {
        if (pid <= 0) return -1;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        if (out >= 0) ::close(out);
        out = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Daemon() { stop(); }
};

// For options that make varnixd exit by itself: waits for that exit, then clears pid so the
// destructor neither kills nor waits again.
int runToEnd(const std::vector<std::string> &args) {
    Daemon d;
    d.start(args);
    int status = 0;
    ::waitpid(d.pid, &status, 0);
    d.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Port 0 lets varnixd choose; the port printed on its first line and the one written to
// --port-file must agree.
TEST(TransportVarnixd, ServesTheDemoClinicWithItsPrintedCodes) {
    char tmpl[] = "/tmp/varnixd-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    Daemon d;
    ASSERT_TRUE(d.start({"--fixture", "demo", "--port", "0", "--port-file", dir + "/port", "--db",
                         dir + "/demo.db"}));
    ASSERT_EQ(d.firstLine.rfind("varnixd: listening on 127.0.0.1:", 0), 0u) << d.firstLine;
    const int port = std::atoi(d.firstLine.substr(d.firstLine.rfind(':') + 1).c_str());
    ASSERT_GT(port, 0);
    EXPECT_EQ(std::atoi(readFile(dir + "/port").c_str()), port);

    // Every user CODES.txt lists signs on (or is refused) as it says.
    std::istringstream codes(
        readFile(std::string(VARNIX_FIXTURE_DIR) + "/demo/CODES.txt"));
    std::map<std::string, std::string> replies;
    std::string line;
    while (std::getline(codes, line)) {
        std::istringstream words(line);
        std::string name, access, verify;
        words >> name >> access >> verify;
        // Only lines whose first word holds a comma, a user's name, are tried; nine are expected.
        if (name.find(',') == std::string::npos) continue;
        RawClient c;
        std::string err;
        ASSERT_TRUE(c.connect("127.0.0.1", port, &err)) << err;
        // A fresh connection per user, so each sign-on starts unauthenticated.
        replies[name] = c.signOn(access, verify);
    }
    ASSERT_EQ(replies.size(), 9u);
    EXPECT_EQ(replies["CLINICIAN,CASEY"], "CLINICIAN,CASEY&2^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(replies["TERMINAL,TESS"], "TERMINAL,TESS&9^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(replies["PROGRAMMER,PAT"], "PROGRAMMER,PAT&1^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(replies["CLERK,CORA"], "CLERK,CORA&3^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(replies["EXPIRED,EVAN"], "0^^12^\x04");
    EXPECT_EQ(replies["TWODIV,TERRY"],
              "TWODIV,TERRY&5^^^2;NORTHSIDE CLINIC&1;RIVERBEND HEALTH CENTER&2;^\x04");
    EXPECT_EQ(replies["NOKEY,NED"], "NOKEY,NED&6^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(replies["DISABLED,DANA"], "0^^3^This user may not sign on.^\x04");
    EXPECT_EQ(replies["NOSSN,NOEL"].rfind("NOSSN,NOEL&", 0), 0u) << replies["NOSSN,NOEL"];
    EXPECT_EQ(d.stop(), 0);

    // Restarted on the same database it serves the same clinic.
    Daemon again;
    // No --port this time; the port is still read from the first line, and the database file left
    // by the first run is reused.
    ASSERT_TRUE(again.start({"--fixture", "demo", "--db", dir + "/demo.db"}));
    const int port2 = std::atoi(again.firstLine.substr(again.firstLine.rfind(':') + 1).c_str());
    RawClient c;
    std::string err;
    ASSERT_TRUE(c.connect("127.0.0.1", port2, &err)) << err;
    EXPECT_EQ(c.signOn("CLIN1234", "CLIN!5678"), "CLINICIAN,CASEY&2^^^1;NORTHSIDE CLINIC&1;^\x04");
    EXPECT_EQ(again.stop(), 0);
    std::filesystem::remove_all(dir);
}

TEST(TransportVarnixd, EntryNumbersAndSeparatorsFromOutsideAreRefused) {
    char tmpl[] = "/tmp/varnixd-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string R = "\x1e", P = "\x19", V = "\x14";
    auto add = [&](RawClient &c, const std::string &entry, const std::string &name) {
        // With an empty entry, the P part is left out and the filer picks the number itself.
        return c.call("WEX FILER^9001010^.01" + (entry.empty() ? "" : P + entry) + V + name + "^C^");
    };
    // Two runs on one database: the second add must get 5, showing numbering survives a restart.
    for (int run = 0; run < 2; ++run) {
        Daemon d;
        ASSERT_TRUE(d.start({"--fixture", "demo", "--db", dir + "/demo.db"}));
        const int port = std::atoi(d.firstLine.substr(d.firstLine.rfind(':') + 1).c_str());
        RawClient c;
        std::string err;
        ASSERT_TRUE(c.connect("127.0.0.1", port, &err)) << err;
        ASSERT_EQ(c.signOn("CLIN1234", "CLIN!5678").substr(0, 16), "CLINICIAN,CASEY&");
        // Largest 64-bit value, zero, a negative and a 300-digit overflowing number: each must
        // come back as "-1" followed by R.
        const std::vector<std::string> entries = {"9223372036854775807", "+1:0", "+1:-5",
                                                  "+1:" + std::string(300, '9')};
        for (const std::string &entry : entries)
            EXPECT_EQ(add(c, entry, "TOP").substr(0, 3), "-1" + R) << entry.substr(0, 30);
        EXPECT_EQ(add(c, "", "Y\xff" "ES").substr(0, 3), "-1" + R);
        // Ordinary adds number on from the demo's three employers, also
        // after a restart, and read back.
        const std::string ien = run == 0 ? "4" : "5";
        EXPECT_EQ(add(c, "", "NEW,HIRE"), "1" + R + ien + R + "\x04");
        EXPECT_NE(c.call("WEX GENLIST^9001010^" + ien + "^^^^^^.01^^^PROBE^").find("NEW,HIRE"),
                  std::string::npos);
        EXPECT_EQ(d.stop(), 0);
    }
    std::filesystem::remove_all(dir);
}

// Expected exit status 2 for the malformed, missing, out-of-range or unknown options listed, 1 for
// an unknown fixture or an unparsable listen address.
TEST(TransportVarnixd, RefusesBadOptions) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--port", "abc"}, 2},
        {{"--port", "70000"}, 2},
        {{"--port"}, 2},
        {{"--bogus"}, 2},
        {{"--fixture", "no-such-fixture"}, 1},
        {{"--listen-address", "not-an-address"}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runToEnd(c.args), c.status) << c.args[0];
}

} // namespace transport_varnixd_test_cases
