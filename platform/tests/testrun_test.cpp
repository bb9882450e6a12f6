// zor_testrun and the test programs' fork server, end to end: the launcher
// runs zor_testrun_probe (a test program with one reporting test) as ctest
// runs every test program, and must end exactly as the test did.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stddef.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/testing/testrun/protocol.h"

extern char **environ;

namespace testrun_test_cases {

std::string Bin(const char *name) { return std::string(std::getenv("ZOR_BIN_DIR")) + "/" + name; }

struct Outcome {
    pid_t pid = -1;
    int status = 0;
    std::string out, err;
};

std::string ReadAll(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class TestRun : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Starts zor_testrun PROGRAM ARGS in the scratch folder, with the
    // environment plus EXTRA, output to files there.
    pid_t Start(const std::string &program, std::vector<std::string> args, std::vector<std::string> extra = {}) {
        args.insert(args.begin(), {Bin("zor_testrun"), program});
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "ZOR_TEST_DIRECT=", 16) != 0) env.push_back(*e);
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char *> argv, envp;
        for (auto &a : args) argv.push_back(a.data());
        for (auto &e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string out = Path("out"), err = Path("err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().toLocal8Bit().constData());
        pid_t pid = -1;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << std::strerror(rc);
        return pid;
    }

    Outcome Finish(pid_t pid) {
        Outcome r;
        r.pid = pid;
        EXPECT_EQ(waitpid(pid, &r.status, 0), pid);
        r.out = ReadAll(Path("out"));
        r.err = ReadAll(Path("err"));
        return r;
    }

    Outcome Go(const std::string &program, std::vector<std::string> args, std::vector<std::string> extra = {}) {
        return Finish(Start(program, std::move(args), std::move(extra)));
    }

    std::string Path(const char *name) const { return dir.filePath(name).toStdString(); }
};

int PidOf(const std::string &out) {
    auto at = out.find("pid=");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 4);
}

bool Gone(pid_t pid, std::chrono::milliseconds within) {
    auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(TestRun, TheTestGetsTheCallersArgumentsEnvironmentFolderAndOutput) {
    Outcome r = Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"}, {"ZOR_PROBE_VALUE=given here"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out << r.err;
    EXPECT_NE(r.out.find("value=given here"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cwd=" + QDir(dir.path()).canonicalPath().toStdString() + " "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("the other test ran"), std::string::npos) << "the filter was not passed:\n" << r.out;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("probe's error output"), std::string::npos) << r.err;
    // Forked by the server, not the launcher's own process.
    EXPECT_NE(PidOf(r.out), r.pid) << r.out;

    // A second test of the same program is forked from the same server: its
    // value is its own, not the first caller's.
    Outcome again = Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"}, {"ZOR_PROBE_VALUE=second"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("value=second"), std::string::npos) << again.out;
}

TEST_F(TestRun, ItEndsAsTheTestEnded) {
    struct Case {
        const char *env;
        bool signaled;
        int value;
    } cases[] = {
        {"ZOR_PROBE_VALUE=x", false, 0},
        {"ZOR_PROBE_FAIL=1", false, 1},
        {"ZOR_PROBE_SIGNAL=15", true, SIGTERM},
        {"ZOR_PROBE_SIGNAL=9", true, SIGKILL},
    };
    for (const Case &c : cases) {
        Outcome r = Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"}, {c.env});
        ASSERT_EQ(WIFSIGNALED(r.status), c.signaled) << c.env << " status " << r.status;
        EXPECT_EQ(c.signaled ? WTERMSIG(r.status) : WEXITSTATUS(r.status), c.value) << c.env;
    }
}

TEST_F(TestRun, DirectRunsTheProgramItself) {
    Outcome r = Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"}, {"ZOR_TEST_DIRECT=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PidOf(r.out), r.pid) << r.out;
    // A program that is no test server runs directly, without waiting for
    // a server that never comes.
    auto started = std::chrono::steady_clock::now();
    Outcome plain = Go("/bin/sh", {"-c", "echo plain; exit 3"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(WIFEXITED(plain.status) && WEXITSTATUS(plain.status) == 3) << plain.status;
    EXPECT_EQ(plain.out, "plain\n");
    // A missing program is said, as running it directly would.
    Outcome missing = Go(Path("no-such-program"), {});
    EXPECT_TRUE(WIFEXITED(missing.status) && WEXITSTATUS(missing.status) == 127) << missing.status;
    EXPECT_NE(missing.err.find("no-such-program"), std::string::npos) << missing.err;
}

TEST_F(TestRun, AStoppedCallerStopsItsTest) {
    const std::string pidFile = Path("pid");
    pid_t caller = Start(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"},
                         {"ZOR_PROBE_HANG=1", "ZOR_PROBE_PIDFILE=" + pidFile});
    int pid = -1;
    for (int i = 0; i < 500 && pid <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = std::atoi(ReadAll(pidFile).c_str());
    }
    ASSERT_GT(pid, 0) << "the test never started";
    ASSERT_NE(pid, caller);
    kill(caller, SIGKILL); // as ctest does at its time limit
    Finish(caller);
    EXPECT_TRUE(Gone(pid, std::chrono::seconds(5))) << "test " << pid << " still runs";
}

TEST_F(TestRun, ARebuiltProgramGetsItsOwnServer) {
    // A copy is another file (another inode): its tests must come from it,
    // not from the server of the program it was copied from.
    const std::string copy = Path("probe-copy");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Bin("zor_testrun_probe")), QString::fromStdString(copy)));
    ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
    Outcome first = Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"});
    Outcome second = Go(copy, {"--gtest_filter=Probe.Report"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(first.out.find("exe=" + Bin("zor_testrun_probe") + " "), std::string::npos) << first.out;
    EXPECT_NE(second.out.find("exe=" + copy + " "), std::string::npos) << second.out;
    EXPECT_NE(PidOf(second.out), second.pid) << "the copy ran directly, not from its own server";
}

// The abstract socket name of a program's server, as zor_testrun names it.
std::string ServerName(const std::string &program) {
    struct stat st {};
    if (stat(program.c_str(), &st) != 0) return {};
    char name[100];
    zor_testrun_server_name(&st, name, sizeof name);
    return name;
}

int ConnectTo(const std::string &name) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), offsetof(sockaddr_un, sun_path) + 1 + name.size()) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string Request(const std::vector<std::string> &args, const std::vector<std::string> &env, uint32_t magic = ZOR_TESTRUN_MAGIC) {
    std::string texts = std::string("/") + '\0';
    for (const auto &a : args) texts += a + '\0';
    for (const auto &e : env) texts += e + '\0';
    zor_testrun_request head{magic, uint32_t(args.size()), uint32_t(env.size()), uint32_t(texts.size())};
    return std::string(reinterpret_cast<char *>(&head), sizeof head) + texts;
}

size_t OpenDescriptors(pid_t pid) {
    return size_t(QDir(QString("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

TEST_F(TestRun, AMalformedRequestIsRefusedAndKeepsNoDescriptor) {
    // A copy of its own, so that its server serves this test alone.
    const std::string probe = Path("probe-copy");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Bin("zor_testrun_probe")), QString::fromStdString(probe)));
    ASSERT_EQ(chmod(probe.c_str(), 0700), 0);
    ASSERT_EQ(Go(probe, {"--gtest_filter=Probe.Report"}).status, 0);  // its server runs
    const std::string pidFile = Path("pid");
    const std::string good = Request({probe, "--gtest_filter=Probe.Report"}, {"ZOR_PROBE_PIDFILE=" + pidFile});
    // A request whose texts are `size` long: the good one, padded.
    auto padded = [&](const std::string &pid, size_t size) {
        const std::string unpadded = Request({probe, "--gtest_filter=Probe.Report"}, {"ZOR_PROBE_PIDFILE=" + pid, "ZOR_PAD="});
        const size_t texts = unpadded.size() - sizeof(zor_testrun_request);
        return Request({probe, "--gtest_filter=Probe.Report"},
                       {"ZOR_PROBE_PIDFILE=" + pid, "ZOR_PAD=" + std::string(size - texts, 'x')});
    };
    struct Case {
        const char *what;
        std::string request;
        size_t fds;
    } cases[] = {
        {"two descriptors", good, 2},
        {"five descriptors", good, 5},
        {"no descriptors", good, 0},
        {"a wrong tag", Request({probe}, {}, 0x12345678u), 3},
        {"a cut request", good.substr(0, good.size() - 4), 3},
        {"no arguments", Request({}, {}), 3},
        {"nothing", std::string(), 3},
        {"one byte too long", padded(pidFile, ZOR_TESTRUN_MAX_REQUEST + 1), 3},
    };
    // Sends a request; its reply, once the server has closed the connection.
    pid_t server = -1;
    auto send = [&](const std::string &request, size_t count) {
        zor_testrun_reply reply{-1, 0};
        int fd = ConnectTo(ServerName(probe));
        if (fd < 0) return reply;
        ucred peer{};
        socklen_t len = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0) server = peer.pid;
        std::vector<int> fds(count, 1);
        if (zor_testrun_send_fds(fd, request.data(), request.size(), fds.data(), fds.size()) == 0 &&
            recv(fd, &reply, sizeof reply, 0) == ssize_t(sizeof reply)) {
            char more;
            while (recv(fd, &more, 1, 0) > 0) {
            }
        }
        close(fd);
        return reply;
    };
    ASSERT_EQ(send(Request({}, {}), 3).how, ZOR_TESTRUN_REFUSED);
    const size_t baseline = OpenDescriptors(server);
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.request, c.fds).how, ZOR_TESTRUN_REFUSED) << c.what;
        EXPECT_EQ(OpenDescriptors(server), baseline) << c.what << ": the server kept a descriptor";
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pidFile))) << "a refused request ran";

    // The longest request there may be is read whole and run.
    const std::string longest = Path("longest");
    zor_testrun_reply reply = send(padded(longest, ZOR_TESTRUN_MAX_REQUEST), 3);
    EXPECT_EQ(reply.how, ZOR_TESTRUN_EXITED);
    EXPECT_EQ(reply.value, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(longest))) << "the longest request did not run";
}

TEST_F(TestRun, ServesOnlyItsOwnUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs to run as root to try another user";
    // Make sure the probe's server runs, then call it as another user with a
    // well-formed request: it must close without running anything.
    ASSERT_EQ(Go(Bin("zor_testrun_probe"), {"--gtest_filter=Probe.Report"}).status, 0);
    const std::string probe = Bin("zor_testrun_probe");
    const std::string name = ServerName(probe);  // the server of root, this test's user
    ASSERT_FALSE(name.empty());
    const std::string pidFile = Path("pid");
    const std::string request = Request({probe, "--gtest_filter=Probe.Report"}, {"ZOR_PROBE_PIDFILE=" + pidFile});
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int fd = ConnectTo(name);
        if (fd < 0) _exit(4);
        zor_testrun_send(fd, request.data(), request.size()); // may fail once the server has closed
        // Closed unanswered: an end of file, or a reset when the request
        // was still unread.
        zor_testrun_reply reply{};
        _exit(recv(fd, &reply, sizeof reply, 0) <= 0 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pidFile))) << "another user's test ran";
}

} // namespace testrun_test_cases
