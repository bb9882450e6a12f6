#include "platform/testing/testmain/forkserver.h"
#include "platform/testing/testrun/protocol.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#if defined(__SANITIZE_ADDRESS__)
#define ZOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOR_ADDRESS_SANITIZER 1
#endif
#endif

namespace zor::testing {
namespace {

struct Running {
    pid_t pid;
    int conn; // -1 once the caller has gone
};

// A request read off a connection: the caller's output descriptors and its
// texts, kept for the life of the forked test (argv and environ point in).
struct Request {
    int fds[3] = {-1, -1, -1};
    std::vector<char> texts;
    std::string cwd;
    std::vector<char *> argv;
    std::vector<char *> env;
};

// The request of the test this process runs, once forked: held for good (its
// argv and environ point into it up to the last exit handler). Volatile, so
// that an optimiser keeps the store that keeps it reachable.
Request *volatile gTestRequest = nullptr;

void CloseFds(Request &r) {
    for (int &fd : r.fds) {
        if (fd > 2) close(fd);
        fd = -1;
    }
}

// Whether the caller runs as this server's user: only it may run tests here.
bool SameUser(int conn) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
}

// Reads one request; false (and nothing held) when it is not a whole, well
// formed request.
bool ReadRequest(int conn, Request &r) {
    timeval wait{5, 0};
    setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    std::vector<char> buf(sizeof(zor_testrun_request) + ZOR_TESTRUN_MAX_REQUEST);
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
    iovec iov{buf.data(), buf.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = recvmsg(conn, &msg, MSG_CMSG_CLOEXEC);
    size_t received = 0;  // descriptors passed; only the first three are kept
    // Every descriptor that came is taken (and closed unless kept), even with
    // an empty message.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); n >= 0 && c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i, ++received) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (received < 3) r.fds[received] = fd;
            else close(fd);
        }
    }
    auto refuse = [&r] {
        CloseFds(r);
        return false;
    };
    zor_testrun_request head{};
    if (n < static_cast<ssize_t>(sizeof head) || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || received != 3)
        return refuse();
    std::memcpy(&head, buf.data(), sizeof head);
    if (head.magic != ZOR_TESTRUN_MAGIC || head.size != n - sizeof head || head.argc == 0 ||
        head.argc + head.envc + 1 > head.size)
        return refuse();
    r.texts.assign(buf.data() + sizeof head, buf.data() + n);
    if (r.texts.back() != '\0') return refuse();
    // Split the texts: the folder, the arguments, the environment.
    std::vector<char *> all;
    for (size_t i = 0; i < r.texts.size(); i += std::strlen(&r.texts[i]) + 1) all.push_back(&r.texts[i]);
    if (all.size() != 1 + head.argc + head.envc) return refuse();
    r.cwd = all[0];
    r.argv.assign(all.begin() + 1, all.begin() + 1 + head.argc);
    r.argv.push_back(nullptr);
    r.env.assign(all.begin() + 1 + head.argc, all.end());
    r.env.push_back(nullptr);
    return true;
}

void Reply(int conn, int32_t how, int32_t value = 0) {
    if (conn < 0) return;
    zor_testrun_reply reply{how, value};
    send(conn, &reply, sizeof reply, MSG_NOSIGNAL);
}

// Answers each caller whose test has ended, and forgets the test.
void ReapEnded(std::vector<Running> &running) {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        auto it = std::find_if(running.begin(), running.end(), [pid](const Running &r) { return r.pid == pid; });
        if (it == running.end()) continue;
        if (WIFSIGNALED(status)) Reply(it->conn, ZOR_TESTRUN_SIGNALED, WTERMSIG(status));
        else Reply(it->conn, ZOR_TESTRUN_EXITED, WEXITSTATUS(status));
        if (it->conn >= 0) close(it->conn);
        running.erase(it);
    }
}

// Loads every shared library in `dir` whose name ends in `suffix`, as the
// object model and Qt load them (bound at once, symbols kept local), so that
// a test that loads one finds it loaded. One that fails to load is left to
// the test.
[[maybe_unused]] void LoadAll(const std::string &dir, const char *suffix) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    const size_t tail = std::strlen(suffix);
    while (dirent *e = readdir(d)) {
        const size_t len = std::strlen(e->d_name);
        if (len > tail && std::strcmp(e->d_name + len - tail, suffix) == 0)
            dlopen((dir + "/" + e->d_name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    closedir(d);
}

// What every test does first and is the same for all, done once here: the
// headless platform plugin and the plugins a test may load (print support,
// image formats), the libraries beside the program (the object model loads
// them by path), the font configuration and the locale's data.
void Prewarm() {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") != 0) return;
    if (auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
    // Loaded and kept by glibc; the server itself stays in the C locale.
    if (std::setlocale(LC_ALL, "")) std::setlocale(LC_ALL, "C");
    // Under AddressSanitizer, tests forked from a server that loaded these
    // meet LeakSanitizer's end-of-run check failing (its tracer crashes);
    // there they are left to the tests.
#ifndef ZOR_ADDRESS_SANITIZER
#ifdef ZOR_QT_PLUGINS
    dlopen(ZOR_QT_PLUGINS "/platforms/libqoffscreen.so", RTLD_NOW | RTLD_LOCAL);
    LoadAll(ZOR_QT_PLUGINS "/printsupport", ".so");
    LoadAll(ZOR_QT_PLUGINS "/imageformats", ".so");
#endif
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<size_t>(n));
        LoadAll(dir.substr(0, dir.rfind('/')), ".so");
    }
#endif
}

// In the forked process: becomes the caller's test (its descriptors, folder,
// environment and arguments), then returns to main.
void EnterTest(Request *request, int &argc, char **&argv) {
    for (int i = 0; i < 3; ++i) {
        if (request->fds[i] != i && dup2(request->fds[i], i) < 0) _exit(126);
    }
    CloseFds(*request);
    if (chdir(request->cwd.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s: %s\n", request->cwd.c_str(), std::strerror(errno));
        _exit(126);
    }
    gTestRequest = request;
    environ = request->env.data();
    argc = static_cast<int>(request->argv.size() - 1);
    argv = request->argv.data();
}

} // namespace

void ServeIfAsked(int &argc, char **&argv) {
    const char *asked = std::getenv(ZOR_TESTRUN_SERVE_VARIABLE);
    if (!asked || !*asked) return;
    const std::string name = asked;
    unsetenv(ZOR_TESTRUN_SERVE_VARIABLE);

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (name.size() + 1 >= sizeof addr.sun_path) _exit(2);
    std::memcpy(addr.sun_path + 1, name.data(), name.size()); // abstract: no file
    const socklen_t addrLen = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // Another caller's server got there first: it serves.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&addr), addrLen) != 0 || listen(listener, 128) != 0)
        _exit(0);
    if (chdir("/") != 0) _exit(2);
    Prewarm();
    // Tell the caller that started this server that it listens.
    if (const char *ready = std::getenv(ZOR_TESTRUN_READY_VARIABLE)) {
        int fd = std::atoi(ready);
        if (fd > 2) {
            [[maybe_unused]] ssize_t said = write(fd, "r", 1);  // its end is enough if this fails
            close(fd);
        }
        unsetenv(ZOR_TESTRUN_READY_VARIABLE);
    }

    sigset_t chld, old;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &old);
    const int reaper = signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK);
    if (reaper < 0) _exit(2);
    const pid_t server = getpid();

    std::vector<Running> running;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}, {reaper, POLLIN, 0}};
        for (const Running &r : running) fds.push_back({r.conn, r.conn >= 0 ? short(POLLIN) : short(0), 0});
        int ready = poll(fds.data(), fds.size(), running.empty() ? ZOR_TESTRUN_IDLE_MS : -1);
        if (ready < 0 && errno != EINTR) _exit(2);
        if (ready == 0 && running.empty()) _exit(0);

        // A caller that went away (ctest's time limit): its test goes too.
        for (size_t i = 0; i < running.size(); ++i) {
            if (running[i].conn < 0 || !(fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char c;
            if (recv(running[i].conn, &c, 1, MSG_DONTWAIT) > 0) continue;
            kill(-running[i].pid, SIGKILL);
            close(running[i].conn);
            running[i].conn = -1;
        }

        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            while (read(reaper, &info, sizeof info) == sizeof info) {
            }
            ReapEnded(running);
        }

        if (!(fds[0].revents & POLLIN)) continue;
        int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        if (!SameUser(conn)) {
            close(conn);
            continue;
        }
        // The forked test keeps the request (gTestRequest); the server frees it.
        auto *request = new Request;
        if (!ReadRequest(conn, *request)) {
            Reply(conn, ZOR_TESTRUN_REFUSED);
            close(conn);
            delete request;
            continue;
        }
        pid_t pid = fork();
        if (pid != 0) {
            CloseFds(*request);
            delete request;
            if (pid > 0) {
                setpgid(pid, pid);  // as the test does: a stop from here reaches it at once
                running.push_back({pid, conn});
            } else {
                Reply(conn, ZOR_TESTRUN_REFUSED);
                close(conn);
            }
            continue;
        }

        // The test's own process.
        close(listener);
        close(reaper);
        close(conn);
        for (const Running &r : running)
            if (r.conn >= 0) close(r.conn);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != server) _exit(1);
        setpgid(0, 0); // its own group, so its helpers end with it
        sigprocmask(SIG_SETMASK, &old, nullptr);
        EnterTest(request, argc, argv);
        return;
    }
}

} // namespace zor::testing
