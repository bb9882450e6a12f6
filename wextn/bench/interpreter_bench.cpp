// 1 MB of host output, a long listing with cursor moves, erases and
// rendition changes, through the interpreter in the 1024-byte stretches the
// socket delivers, with a picture that draws nothing. Beside it, timed in
// the same run: copy_ms, a plain copy of the same bytes in the same
// stretches; pass_ms, the interpreter's pass; x_copy, the one over the other
// (medians of the run), which a change to how the code is built shows in.
#include "wextn/screen.h"

#include "platform/testing/benchfigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
    std::vector<double> passes, copies;
    std::string copy(1024, ' ');
    char *into = copy.data();
    benchmark::DoNotOptimize(into);
    for (auto _ : state) {
        passes.push_back(zorbench::Seconds([&] {
            wextn::Screen screen;
            for (size_t at = 0; at < text.size(); at += 1024)
                screen.ProcessText(std::string_view(text).substr(at, 1024));
            benchmark::DoNotOptimize(screen.LineCount);
        }));
        state.SetIterationTime(passes.back());
        copies.push_back(zorbench::Seconds([&] {
            for (size_t at = 0; at < text.size(); at += 1024) {
                const size_t n = std::min<size_t>(1024, text.size() - at);
                std::memcpy(into, text.data() + at, n);
                benchmark::ClobberMemory();
            }
        }));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["pass_ms"] = zorbench::Median(passes) * 1e3;
    state.counters["copy_ms"] = zorbench::Median(copies) * 1e3;
    state.counters["x_copy"] = zorbench::Median(passes) / zorbench::Median(copies);
}
BENCHMARK(ProcessListing)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv) { return zorbench::RunAll(argc, argv); }
