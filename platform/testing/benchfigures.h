// What the benchmark programs share: their start, a clock, the median of a
// run's samples, and a figure measured in a process of its own. Each
// benchmark times its reference (a bare socket read, a plain split) in the
// same run as its own figure, so the two compare under the same load.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zorbench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Page faults this thread has taken so far: memory it touched the first time.
inline double ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Seconds that `f` takes.
template <class F> double Seconds(F &&f) {
    const double start = Now();
    f();
    return Now() - start;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program's arguments for the benchmark library, with a minimum time of
// `seconds` per benchmark unless one was given: long enough for steady
// figures when run by hand, while the test run asks for a brief one.
// The texts live as long as the program.
inline std::vector<char *> WithMinTime(int argc, char **argv, const char *seconds) {
    static std::string flag;
    std::vector<char *> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0) return args;
    flag = std::string("--benchmark_min_time=") + seconds;
    args.insert(args.begin() + 1, flag.data());
    return args;
}

// A reporter that also counts the benchmarks that failed.
template <class Reporter> class CountingFailures : public Reporter {
public:
    using Reporter::Reporter;
    int failed = 0;
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run> &runs) override {
        for (const auto &run : runs) failed += run.error_occurred ? 1 : 0;
        Reporter::ReportRuns(runs);
    }
};

// Runs the registered benchmarks, each for `minSeconds` at least unless the
// command line says otherwise (all of them when null). The program fails
// when a benchmark did, so that a run in the tests catches a broken bench.
inline int RunAll(int argc, char **argv, const char *minSeconds = nullptr) {
    std::vector<char *> args =
        minSeconds ? WithMinTime(argc, argv, minSeconds) : std::vector<char *>(argv, argv + argc);
    std::string format = "console";
    for (char *a : args)
        if (std::string(a).rfind("--benchmark_format=", 0) == 0) format = std::string(a).substr(19);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    int failed = 0;
    if (format == "json") {
        CountingFailures<benchmark::JSONReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        failed = reporter.failed;
    } else {
        CountingFailures<benchmark::ConsoleReporter> reporter(
            isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                  : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        failed = reporter.failed;
    }
    benchmark::Shutdown();
    if (failed) std::fprintf(stderr, "%d benchmark(s) failed\n", failed);
    return failed ? 1 : 0;
}

// A figure taken in a fresh process, where nothing the run did before has
// warmed the heap: its seconds and the page faults it took.
struct FreshFigure {
    double seconds = -1;
    double pageFaults = 0;
};

// Runs this program again with `arg` as its only argument and reads the
// figure it prints (FreshFigure.seconds negative on failure).
inline FreshFigure FigureInFreshProcess(const char *arg) {
    FreshFigure figure;
    int out[2];
    if (pipe(out) != 0) return figure;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    std::string argument(arg);
    char *argv[] = {self, argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[128];
    for (ssize_t got; rc == 0 && (got = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(got));
    close(out[0]);
    if (rc != 0) return figure;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf", &figure.seconds, &figure.pageFaults) != 2)
        figure.seconds = -1;
    return figure;
}

// In the fresh process: times `f` and prints the figure for
// FigureInFreshProcess; `f` returns false when it failed.
template <class F> int PrintFreshFigure(F &&f) {
    const double faults = ThreadPageFaults();
    bool ok = false;
    const double seconds = Seconds([&] { ok = f(); });
    if (!ok) return 1;
    std::printf("%.9f %.0f\n", seconds, ThreadPageFaults() - faults);
    return 0;
}

} // namespace zorbench
