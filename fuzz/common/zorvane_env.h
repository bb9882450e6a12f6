// What the program's parsers need around them in a fuzz run: a headless
// application, message boxes answered at once, settings in a folder of the
// run's own, and a server object that answers with the fuzz input.
#pragma once

#include "platform/forms/hooks.h"
#include "vantor/tests/recordset_support.h"
#include "zorvane/common/globals.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

namespace zorfuzz {

inline std::shared_ptr<vantor::recordset_support::ScriptServer> &FuzzServer() {
    static std::shared_ptr<vantor::recordset_support::ScriptServer> server;
    return server;
}

inline void StartZorvane() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings in a folder of the run's own, removed when the run ends.
    static QTemporaryDir *dir = new QTemporaryDir(QDir::tempPath() + "/zorfuzz-XXXXXX");
    if (dir->isValid()) setenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit().constData(), 1);
    std::atexit([] { delete dir; });
    static int argc = 1;
    static char name[] = "zorfuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    zor::Hooks().msgBox = [](const zor::MsgBoxRequest &) { return 1; };
    zor::Hooks().inputBox = [](const zor::InputBoxRequest &) { return std::string(); };
    FuzzServer() = std::make_shared<vantor::recordset_support::ScriptServer>();
    zorvane::goServer.Reset(FuzzServer());
}

// The next reply of the server object.
inline void ServerAnswers(const std::string &reply) {
    FuzzServer()->requests.clear();
    FuzzServer()->replies.clear();
    FuzzServer()->replies.push_back(reply);
}

} // namespace zorfuzz
