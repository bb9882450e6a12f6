// The start every benchmark program shares: headless, with a settings store
// of its own so a run never touches the user's, then the registered runs.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

namespace zorbench {

inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &before = {},
                         const std::function<void()> &after = {}) {
    QTemporaryDir config(QDir::tempPath() + "/zorbench-XXXXXX");
    if (!config.isValid()) return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (before) before();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) after();
    return 0;
}

} // namespace zorbench
