// 1 MB of host output, a long listing with cursor moves, erases and
// rendition changes, through the interpreter in the 1024-byte stretches the
// socket delivers, with a picture that draws nothing.
#include "wextn/screen.h"

#include "platform/testing/benchfigures.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Listing(size_t size) {
    std::string out;
    const std::string esc(1, 27);
    for (int i = 1; out.size() < size; ++i) {
        out += "Patient " + std::to_string(i) + "  DOE,JANE Q  000-00-" +
               std::to_string(1000 + i % 9000) + "  03/14/1961  Clinic " + std::to_string(i % 12) +
               "\r\n";
        if (i % 10 == 0)
            out += esc + "[24;1H" + esc + "[1mPage " + std::to_string(i / 10) + esc + "[0m" + esc +
                   "[K";
        if (i % 25 == 0)
            out += esc + "[7m Totals so far " + std::to_string(i) + " " + esc + "[m\r\n";
        if (i % 40 == 0) out += esc + "[5;10H" + esc + "[J" + esc + "[2;22r" + esc + "[22;1H";
        if (i % 200 == 0) out += esc + "[r" + esc + "[H" + esc + "[2J";
    }
    out.resize(size);
    return out;
}

void ProcessListing(benchmark::State &state) {
    const std::string text = Listing(1 << 20);
    for (auto _ : state) {
        wextn::Screen screen;
        for (size_t at = 0; at < text.size(); at += 1024)
            screen.ProcessText(std::string_view(text).substr(at, 1024));
        benchmark::DoNotOptimize(screen.LineCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ProcessListing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return zorbench::RunAll(argc, argv); }
