// A test program for zor_testrun's own tests: its test says where and how it
// runs, then ends as the environment asks.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Probe, Report) {
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    char exe[4096] = "";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    const char *value = std::getenv("ZOR_PROBE_VALUE");
    std::printf("pid=%d exe=%s cwd=%s value=%s\n", int(getpid()), exe, cwd, value ? value : "(unset)");
    std::fprintf(stderr, "probe's error output\n");
    std::fflush(nullptr);
    if (const char *file = std::getenv("ZOR_PROBE_PIDFILE")) {
        if (FILE *f = std::fopen(file, "w")) {
            std::fprintf(f, "%d\n", int(getpid()));
            std::fclose(f);
        }
    }
    if (std::getenv("ZOR_PROBE_HANG")) sleep(60);
    if (const char *sig = std::getenv("ZOR_PROBE_SIGNAL")) std::raise(std::atoi(sig));
    if (std::getenv("ZOR_PROBE_FAIL")) FAIL() << "asked to fail";
}

TEST(Probe, Other) { std::printf("the other test ran\n"); }
