// The start every benchmark program shares: headless, with a settings store
// of its own so a run never touches the user's, then the registered runs,
// each for two seconds at least unless the command line says otherwise.
#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/testing/benchfigures.h"

namespace zorbench {

// Registers the program's libraries that lie beside the benchmark program
// (the chart loads its terminal control, its record sets and its routine
// library by name); a library that cannot be registered ends the run.
inline void RegisterLibraries(std::initializer_list<const char *> names) {
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    for (const char *name : names) {
        std::string why;
        if (zor::com::RegisterLibrary(bin + "/" + name, &why) != 0) {
            std::fprintf(stderr, "%s: %s\n", name, why.c_str());
            std::abort();
        }
    }
}

inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &before = {},
                         const std::function<void()> &after = {}) {
    QTemporaryDir config(QDir::tempPath() + "/zorbench-XXXXXX");
    if (!config.isValid()) return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (before) before();
    const int rc = RunAll(argc, argv, "2");
    if (after) after();
    return rc;
}

} // namespace zorbench
