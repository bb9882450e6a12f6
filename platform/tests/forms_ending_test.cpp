// The ending's own check, in a program of its own: what is still registered
// when the windows have ended, or when the application object ends, is said
// and ends the tests' build abnormally.
#include "platform/testing/pace.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

struct EndingCase {
    const char *name;
    const char *mode;
    bool abnormal;
    const char *said; // on the standard error
};
void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.mode; }

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, WhatOutlivesTheWindowsIsSaid) {
    const EndingCase &c = GetParam();
#ifdef NDEBUG
    if (c.abnormal) GTEST_SKIP() << "only the tests' build ends abnormally";
#endif
    ASSERT_NE(std::getenv("ZOR_BIN_DIR"), nullptr);
    QProcess p;
    p.start(QString::fromLocal8Bit(std::getenv("ZOR_BIN_DIR")) + "/zor_ending_probe", {c.mode});
    ASSERT_TRUE(p.waitForFinished(zor::pace::Paced(60000)));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus() == QProcess::CrashExit, c.abnormal) << "exit code " << p.exitCode() << "; said: " << err;
    if (c.abnormal) EXPECT_NE(err.find(c.said), std::string::npos) << err;
    else {
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(err.find("Still registered"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ending,
    ::testing::Values(EndingCase{"Clean", "clean", false, ""},
                      EndingCase{"WindowsEnd", "windows-end", true, "Still registered after the windows ended:\n  1 probe entry(ies)\n"},
                      EndingCase{"AppEnd", "app-end", true, "Still registered as the application object ends:\n  1 probe entry(ies)\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
