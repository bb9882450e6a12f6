// Entry point of every test program: each run gets its own settings folder
// (so tests never touch the user's registry store) and a headless Qt.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QTemporaryDir config(QDir::tempPath() + "/zortest-XXXXXX");
    if (!config.isValid()) return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
