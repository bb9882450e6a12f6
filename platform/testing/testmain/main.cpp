// Entry point of every test program: each run gets its own settings folder
// (so tests never touch the user's registry store) and a headless Qt. The
// robot answers what would block a test (message boxes, modal windows,
// print dialogs) and fails the test on any it did not expect.
#include "platform/forms/lifetime.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
class RobotReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { zor::robot::Robot::Get().Reset(); }
    void OnTestEnd(const ::testing::TestInfo &) override {
        // Windows a test left do not leak into the next test, as the
        // program's own ending ends them; what outlives them is a fault.
        for (const std::string &left : zor::EndWindows())
            ADD_FAILURE() << "Still registered after the test's windows ended: " << left;
        zor::robot::Robot::Get().Reset();
    }
};
} // namespace

int main(int argc, char **argv) {
    QTemporaryDir config(QDir::tempPath() + "/zortest-XXXXXX");
    if (!config.isValid()) return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    zor::WindowsEnd windowsEnd;
    zor::robot::SetFailureReporter([](const std::string &m) { ADD_FAILURE() << m; });
    zor::robot::Robot::Get().Install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new RobotReset);
    return RUN_ALL_TESTS();
}
