// Painting through the control's picture: a full 80 by 24 screen written
// row by row, and the same screen scrolled 24 times, each as the host's
// bytes through the interpreter into the off-screen picture.
#include "wextn/wextnctrl.h"

#include "platform/testing/benchfigures.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

std::string FullScreen() {
    std::string s;
    for (int row = 1; row <= 24; ++row) {
        s += "\x1b[" + std::to_string(row) + ";1H";
        if (row % 3 == 0) s += "\x1b[7m";
        std::string line = "Row " + std::to_string(row) + " ";
        while (line.size() < 80)
            line += static_cast<char>('a' + line.size() % 26);
        s += line + "\x1b[0m";
    }
    return s;
}

void PaintFullScreen(benchmark::State &state) {
    wextn::CWexTNCtrl control;
    const std::string screen = FullScreen();
    for (auto _ : state)
        control.Model().ProcessText(screen);
}
BENCHMARK(PaintFullScreen)->Unit(benchmark::kMicrosecond);

void ScrollScreen24Times(benchmark::State &state) {
    wextn::CWexTNCtrl control;
    control.Model().ProcessText(FullScreen());
    const std::string scrolls = "\x1b[24;1H" + std::string(24, '\n');
    for (auto _ : state)
        control.Model().ProcessText(scrolls);
}
BENCHMARK(ScrollScreen24Times)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return zorbench::RunAll(argc, argv);
}
