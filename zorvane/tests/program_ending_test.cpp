// How the program ends: the program itself, with its own main, run by a
// script (ending/script.cpp) against the demo clinic over a real
// connection. It opens every kind of window the program keeps for reuse,
// leaves the terminal window open, and leaves by Exit. The program must end
// as it should: its windows, and all they registered, gone before the
// application object, nothing used after it was freed (a sanitizer build
// ends the program at the first such use), nothing left registered (the
// tests' build says so and ends the program abnormally).
#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/testing/pace.h"
#include "varnix/server/server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace program_ending_test_cases {

std::string BinDir() {
    const char *dir = std::getenv("ZOR_BIN_DIR");
    return dir ? dir : ".";
}

TEST(ProgramEnding, EndsCleanlyAfterEveryKindOfWindowKeptForReuse) {
    varnix::ServerOptions so;
    so.fixture = "demo";
    so.logToStderr = false;
    so.telnetPort = 0;
    varnix::Server server(so);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    // What the program reads at start, in this test's own settings folder,
    // which the program shares.
    for (const char *lib : {"libvantor.so", "libzorlib.so", "libwextn.so"})
        ASSERT_EQ(zor::com::RegisterLibrary(BinDir() + "/" + lib, &error), 0) << error;
    ASSERT_EQ(zor::com::PutServerFirst("127.0.0.1", server.port(), &error, server.telnetPort()), 0)
        << error;

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(BinDir() + "/zorvane_scripted"), {});
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
    const auto limit = zor::pace::Paced(std::chrono::milliseconds(90000));
    const bool ended = program.waitForFinished(int(limit.count()));
    if (!ended) program.kill(), program.waitForFinished();
    const std::string said = program.readAll().toStdString();
    server.stop();

    ASSERT_TRUE(ended) << "the program did not end; it said:\n" << said;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
    for (const char *window :
         {"frmSui", "frmBHOptions", "frmAdm", "frmAdmin", "frmChoosePat", "frmChart",
          "frmBHPatInfo", "frmVisitBrowse", "frmCase", "frmTreatmentPlan", "frmTelnet"})
        EXPECT_NE(said.find(std::string("opened ") + window + "\n"), std::string::npos)
            << window << " was not opened; the program said:\n"
            << said;
    EXPECT_NE(said.find("exit\n"), std::string::npos) << said;
    for (const char *fault : {"robot:", "Still registered", "message:"})
        EXPECT_EQ(said.find(fault), std::string::npos) << said;
}

} // namespace program_ending_test_cases
