// The zorreg tool, run as scripts run it.
#include "platform/com/com.h"
#include "platform/registry/registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zor::registry;

namespace {

class ZorregTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NE(std::getenv("ZOR_BIN_DIR"), nullptr);
        // The child zorreg inherits this environment from QProcess by default, so it reads and
        // writes the same folder that GetValue and SetValue use here.
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
    }
    // Runs zorreg; returns its exit code, with its output in `out`/`err`.
    int Run(const QStringList &args, std::string *out = nullptr, std::string *err = nullptr) {
        QProcess p;
        p.start(QString::fromLocal8Bit(std::getenv("ZOR_BIN_DIR")) + "/zorreg", args);
        // Waits up to 30 seconds.
        EXPECT_TRUE(p.waitForFinished(30000));
        if (out) *out = p.readAllStandardOutput().toStdString();
        if (err) *err = p.readAllStandardError().toStdString();
        // A crash or kill gives -1, which never equals the codes 0, 1 and 2 the tests expect.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    std::string Servers() {
        std::string list;
        // A semicolon-separated list of "host PORT=n" entries, most recent first.
        GetValue(Hive::CurrentUser, "Software^Qorvel^WEXSYNC^MRUServerData", "MRUServers", list);
        return list;
    }
    std::string Connection(const char *name) {
        std::string v;
        GetValue(Hive::CurrentUser, "Software^Qorvel^Connection", name, v);
        return v;
    }
    QTemporaryDir dir_;
};

TEST_F(ZorregTest, RegisterMakesClassesCreatableInOtherProcesses) {
    std::string err;
    ASSERT_EQ(Run({"register", QString::fromLocal8Bit(std::getenv("ZOR_BIN_DIR")) + "/libzor_comtestlib.so"}, nullptr, &err), 0)
        << err;
    std::string error;
    EXPECT_TRUE(zor::com::CreateObject("ZorTest.Counter.1", &error)) << error;

    // Exit code 1 is a failure on valid arguments; 2 is kept for bad command lines.
    EXPECT_EQ(Run({"register", dir_.path() + "/libmissing.so"}, nullptr, &err), 1);
    EXPECT_NE(err.find("libmissing.so does not exist"), std::string::npos) << err;
}

TEST_F(ZorregTest, ServerFirstPutsTheServerAtTheHeadOfTheList) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^WEXSYNC^MRUServerData", "MRUServers",
                       "alpha;127.0.0.1 PORT=9100;beta"),
              0);
    ASSERT_EQ(Run({"server-first", "127.0.0.1", "9300"}), 0);
    EXPECT_EQ(Servers(), "127.0.0.1 PORT=9300;alpha;beta") << "the older entry for the host goes";
    EXPECT_EQ(Connection("ServerPort"), "9300");
    // With no telnet port stored, 23 is written.
    EXPECT_EQ(Connection("TelnetPort"), "23");

    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software^Qorvel^Connection", "TelnetPort", "2323"), 0);
    ASSERT_EQ(Run({"server-first", "beta", "9400"}), 0);
    EXPECT_EQ(Servers(), "beta PORT=9400;127.0.0.1 PORT=9300;alpha");
    EXPECT_EQ(Connection("ServerPort"), "9400");
    EXPECT_EQ(Connection("TelnetPort"), "2323") << "a stored telnet port is kept";

    // The terminal's port given: stored in place of the old one.
    ASSERT_EQ(Run({"server-first", "beta", "9400", "24001"}), 0);
    EXPECT_EQ(Connection("TelnetPort"), "24001");
    // A port of 0, one above 65535, or a non-number is a bad command line and leaves the stored
    // port unchanged.
    for (const char *bad : {"0", "65536", "x"}) {
        EXPECT_EQ(Run({"server-first", "beta", "9400", bad}), 2) << bad;
        EXPECT_EQ(Connection("TelnetPort"), "24001") << bad;
    }
}

TEST_F(ZorregTest, ServerFirstStartsAnEmptyList) {
    ASSERT_EQ(Run({"server-first", "localhost", "8001"}), 0);
    EXPECT_EQ(Servers(), "localhost PORT=8001");
}

TEST_F(ZorregTest, GetAndSetForScripts) {
    std::string out, err;
    // Hive names are matched without regard to case, and a key written with backslashes is read
    // back with carets.
    ASSERT_EQ(Run({"set", "HKCU", "Software\\Qorvel\\Zorvane\\Defaults", "ViewOption", "2"}), 0);
    ASSERT_EQ(Run({"get", "hkcu", "Software^Qorvel^Zorvane^Defaults", "ViewOption"}, &out), 0);
    EXPECT_EQ(out, "2\n");
    ASSERT_EQ(Run({"set", "HKLM", "SOFTWARE\\Description", "NetworkAddress", "00 11"}), 0);
    std::string v;
    EXPECT_EQ(GetValue(Hive::LocalMachine, "SOFTWARE\\Description", "NetworkAddress", v), 0);
    EXPECT_EQ(v, "00 11");

    EXPECT_EQ(Run({"get", "HKCU", "Software\\Nothing", "x"}, &out, &err), 1);
    EXPECT_NE(err.find("does not exist"), std::string::npos) << err;
    // The C++ literal is A\\B, two separators in a row, which makes an empty key name.
    EXPECT_EQ(Run({"set", "HKCU", "A\\\\B", "x", "1"}, &out, &err), 1);
    EXPECT_NE(err.find("empty key name"), std::string::npos) << err;
}

TEST_F(ZorregTest, BadCommandLinesAreRefused) {
    const QStringList bad[] = {
        {},
        {"unknown"},
        {"register"},
        {"server-first", "host"},
        {"server-first", "host", "0"},
        {"server-first", "host", "70000"},
        {"server-first", "host", "80x"},
        {"server-first", "two words", "80"},
        {"server-first", "a;b", "80"},
        {"get", "HKXX", "K", "V"},
        {"set", "HKCU", "K", "V"},
    };
    for (const auto &args : bad) {
        std::string err;
        EXPECT_EQ(Run(args, nullptr, &err), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(err.empty());
    }
    // None of the refused command lines wrote a server list.
    EXPECT_EQ(Servers(), "");
}

}  // namespace
