#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

// The test main gives every test program a private settings folder and headless Qt.
TEST(TestMain, PrivateSettingsFolderAndHeadlessQt) {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(xdg, nullptr);
    EXPECT_NE(std::string(xdg).find("zortest-"), std::string::npos);
    EXPECT_EQ(QGuiApplication::platformName(), QString("offscreen"));
}
