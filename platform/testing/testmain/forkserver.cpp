#include "platform/testing/testmain/forkserver.h"
#include "platform/testing/testrun/protocol.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <linux/io_uring.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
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

    // Sized to the message: every page this server writes that a running
    // test still shares is copied first, so a buffer of the largest request
    // for each would cost a fault a page.
    const size_t most = sizeof(zor_testrun_request) + ZOR_TESTRUN_MAX_REQUEST;
    const ssize_t size = recv(conn, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    std::vector<char> buf(std::clamp<size_t>(size > 0 ? size_t(size) : 0, 1, most));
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

// Moves the heap's free end so that the memory it hands out next starts on a
// huge page's boundary. glibc (asked with glibc.malloc.hugetlb=1, as
// scripts/test does) grows the heap in whole huge pages but leaves the free
// end where it was; without this, what each forked test allocates first
// lands on the server's last, partly used huge page, faulted and copied a
// small page at a time. The free end's own header sits just below the
// boundary, so the huge page above it stays untouched until a test uses it;
// the pad below is never used, and its pages are given back so that no test
// copies them. A heap that does not behave as expected is left alone.
[[maybe_unused]] void AlignHeapEnd() {
    constexpr uintptr_t huge = uintptr_t{2} << 20;
    constexpr uintptr_t header = 2 * sizeof(size_t);  // a chunk's size fields
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void *probe = std::malloc(2 * huge);  // larger than any free chunk: from the free end
    if (!probe) return;
    const uintptr_t end = reinterpret_cast<uintptr_t>(probe) - header;  // where the free end starts
    const bool onHeap = reinterpret_cast<uintptr_t>(probe) < reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(probe);
    if (!onHeap) return;  // mapped on its own: no heap to align
    uintptr_t aligned = (end + header + huge - 1) & ~(huge - 1);
    if (aligned - header - end < huge / 2) aligned += huge;  // a short pad could come from a free chunk
    void *pad = std::malloc(aligned - 2 * header - end);
    if (pad != probe) {
        std::free(pad);
        return;
    }
    // Kept: it holds the boundary. Its inside is never read or written, nor
    // is what lies above the free end's header (the probe's free end faulted
    // in a huge page there).
    const uintptr_t from = (reinterpret_cast<uintptr_t>(pad) + page - 1) & ~(page - 1);
    const uintptr_t to = (aligned - header) & ~(page - 1);  // the free end's header stays
    if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    if (top > aligned) madvise(reinterpret_cast<void *>(aligned), top - aligned, MADV_DONTNEED);
}

// Calls visit(lo, hi, perms, path) for each of this process's mappings (path
// empty for anonymous ones). All are read first: a visitor may change them.
template <class Visit> void ForEachMapping(Visit visit) {
    std::vector<std::string> lines;
    if (FILE *maps = std::fopen("/proc/self/maps", "re")) {
        char line[4096];
        while (std::fgets(line, sizeof line, maps)) lines.emplace_back(line);
        std::fclose(maps);
    }
    for (std::string &line : lines) {
        unsigned long lo, hi;
        char perms[5];
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &lo, &hi, perms, &pathAt) != 3) continue;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        visit(uintptr_t{lo}, uintptr_t{hi}, perms, pathAt ? line.c_str() + pathAt : "");
    }
}

constexpr uint64_t kPresent = uint64_t{1} << 63, kFileOrShared = uint64_t{1} << 61, kExclusive = uint64_t{1} << 56;

// Calls run(start, length) for each run of pages of this process's private
// writable mappings (the heap, stacks, libraries' data) whose page-map entry
// has, of the bits in `mask`, exactly those in `want`. Larger mappings are
// reservations (a sanitizer's shadow memory), not data.
template <class Run> void ForEachPageRun(uint64_t mask, uint64_t want, Run run) {
    constexpr uintptr_t kLargest = uintptr_t{256} << 20;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) return;
    uint64_t flags[512];
    ForEachMapping([&](uintptr_t lo, uintptr_t hi, const char *perms, const char *) {
        if (std::strcmp(perms, "rw-p") != 0 || hi - lo > kLargest) return;
        uintptr_t start = lo, at = lo;  // where the current run starts; what was read
        while (at < hi) {
            const size_t count = std::min<size_t>(std::size(flags), (hi - at) / page);
            const ssize_t size = static_cast<ssize_t>(count * sizeof(uint64_t));
            if (pread(pagemap, flags, size, static_cast<off_t>(at / page * sizeof(uint64_t))) != size) break;
            for (size_t i = 0; i < count; ++i, at += page) {
                if ((flags[i] & mask) == want) continue;
                if (at > start) run(start, at - start);
                start = at + page;
            }
        }
        if (at > start) run(start, at - start);
    });
    close(pagemap);
}

// Gives each forked test the server's page-table entries for the code and
// read-only data of the program and its libraries, which it would otherwise
// fault in again a few pages at a time. Fork copies the entries only of a
// mapping that has private pages, so each gets one (its first byte written
// back in place) and is filled here once. Larger mappings (data files such as
// the Unicode tables) are left out: most tests never read them, and each
// entry costs at every fork and exit.
[[maybe_unused]] void MapCodeForForks() {
    constexpr uintptr_t kLargest = uintptr_t{16} << 20;
    constexpr int kPopulateRead = 22;  // MADV_POPULATE_READ, Linux 5.14
    ForEachMapping([&](uintptr_t lo, uintptr_t hi, const char *perms, const char *path) {
        const bool code = std::strcmp(perms, "r-xp") == 0;
        if (*path != '/' || hi - lo > kLargest || (!code && std::strcmp(perms, "r--p") != 0)) return;
        const int prot = PROT_READ | (code ? PROT_EXEC : 0);
        void *start = reinterpret_cast<void *>(lo);
        if (mprotect(start, hi - lo, prot | PROT_WRITE) != 0) return;
        volatile char *first = static_cast<volatile char *>(start);
        *first = *first;
        mprotect(start, hi - lo, prot);
        madvise(start, hi - lo, kPopulateRead);
    });
}

// The I/O ring whose fixed buffers pin the server's written pages; each
// forked test closes its copy at once.
int gPinRing = -1;

// Pins every page the server has written (the heap, stacks, libraries' data)
// as a fixed buffer of an I/O ring. At fork the kernel gives the child its
// own copy of a page that may be pinned for I/O instead of sharing it: each
// forked test starts with its copies, made in one pass, without a fault or a
// flush of the address translations for each page, and the server's pages
// stay writable. Where no ring is to be had (an old kernel, a container that
// refuses them, the locked-memory limit), each test copies them itself.
[[maybe_unused]] void PinWrittenPages() {
    io_uring_params params{};
    const int ring = static_cast<int>(syscall(__NR_io_uring_setup, 1, &params));
    if (ring < 0) return;
    fcntl(ring, F_SETFD, FD_CLOEXEC);
    std::vector<iovec> runs;
    ForEachPageRun(kPresent | kFileOrShared, kPresent,
                   [&](uintptr_t start, size_t length) { runs.push_back({reinterpret_cast<void *>(start), length}); });
    if (runs.empty() ||
        syscall(__NR_io_uring_register, ring, IORING_REGISTER_BUFFERS, runs.data(), static_cast<unsigned>(runs.size())) != 0) {
        close(ring);
        return;
    }
    gPinRing = ring;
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
    // there they are left to the tests, which copy the pages they share.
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
    // Last, so that all of the above lies below the heap's free end, is
    // mapped ahead and pinned.
    AlignHeapEnd();
    MapCodeForForks();
    PinWrittenPages();
#endif
}

// In a forked test whose server could not pin its pages, before the test
// starts a thread: copies at once every page it still shares with the
// server. Each first write to one would otherwise be a fault of its own (dear
// in a virtual machine), and once the test's threads run, one that stops
// every processor running them. Pages the test never writes are copied too;
// that costs less than the faults. A kernel without the request (before
// Linux 5.14) just faults.
void CopySharedPages() {
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE
    ForEachPageRun(kPresent | kFileOrShared | kExclusive, kPresent, [](uintptr_t start, size_t length) {
        madvise(reinterpret_cast<void *>(start), length, kPopulateWrite);
    });
}

// In the forked process: becomes the caller's test (its descriptors, folder,
// environment and arguments), then returns to main.
void EnterTest(Request *request, int &argc, char **&argv) {
    if (gPinRing >= 0)
        close(gPinRing);  // the copies are made; the pins are the server's
    else
        CopySharedPages();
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
