// The pace of a test run: what scripts/test measures on a busy machine, and
// how the tests' own limits follow it.
#include "platform/testing/pace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using zor::pace::PaceOf;

// A run's ZOR_PACE as the tests read it, against the build's own factor.
TEST(Pace, TheRunsPaceMultipliesTheBuildsFactor) {
    const double factor = PaceOf(nullptr);
    const struct {
        const char *given;
        double times;
    } cases[] = {
        {"3", 3},
        {"2.9", 2.9},
        {"1", 1},
        {"100", 100},
        // Unreadable or out of range: as if unset.
        {"", 1},
        {"fast", 1},
        {"0.5", 1},
        {"0", 1},
        {"-3", 1},
        {"101", 1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(PaceOf(c.given), c.times * factor) << '"' << c.given << '"';
}

// What the child below says: its limit of a second, paced.
TEST(Pace, ChildSaysItsPacedSecond) {
    if (!std::getenv("ZOR_PACE_CHILD")) GTEST_SKIP() << "run by the test below";
    std::printf("paced: %lld\n",
                static_cast<long long>(zor::pace::Paced(std::chrono::milliseconds(1000)).count()));
}

// A test program run with ZOR_PACE stretches its limits by it.
TEST(Pace, TheLimitsStretchByTheRunsPace) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOR_PACE", "3");
    env.insert("ZOR_PACE_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=Pace.ChildSaysItsPacedSecond"});
    ASSERT_TRUE(child.waitForFinished(zor::pace::Paced(60000)));
    const std::string said = child.readAllStandardOutput().toStdString();
    const long long expected = std::llround(3000 * PaceOf(nullptr));
    EXPECT_NE(said.find("paced: " + std::to_string(expected) + "\n"), std::string::npos) << said;
}

// scripts/test measures the pace before the tests start. With as many busy
// processes as the machine has processors, every test takes about twice
// as long: the measure says more than 1, and never more than 10.
TEST(Pace, AMachineBusyWithOtherWorkMeasuresSlower) {
    const char *root = std::getenv("ZOR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const int cores = int(std::thread::hardware_concurrency());
    std::vector<QProcess *> busy;
    for (int i = 0; i < cores; ++i) {
        auto *p = new QProcess;
        p->start("sh", {"-c", "while :; do :; done"});
        busy.push_back(p);
    }
    QProcess measure;
    measure.start("bash", {"-c", QString("source '%1/scripts/lib.sh' && zor_pace").arg(root)});
    const bool done = measure.waitForFinished(zor::pace::Paced(60000));
    for (QProcess *p : busy) {
        p->kill();
        p->waitForFinished();
        delete p;
    }
    ASSERT_TRUE(done);
    const std::string said = measure.readAllStandardOutput().trimmed().toStdString();
    char *end = nullptr;
    const double pace = std::strtod(said.c_str(), &end);
    ASSERT_NE(end, said.c_str()) << "not a pace: " << said;
    EXPECT_GT(pace, 1.3) << said;
    EXPECT_LE(pace, 10) << said;
}

} // namespace
