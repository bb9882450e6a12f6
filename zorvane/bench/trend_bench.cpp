// The trend windows with a large chart: choosing a test in the lab trend
// window when gaLabResults holds 50,000 entries (2,000 of them the chosen
// test) and printing that table with its graph to a PDF file; opening the
// measurement trend window on 10,000 measurements and choosing the type
// with the most values. Run from the build's bin folder, where the general
// routine library lies.
#include "benchmain.h"

#include "platform/com/com.h"
#include "platform/printer/printer.h"
#include "zorvane/common/globals.h"
#include "zorvane/lab/frmMeasTrends.h"
#include "zorvane/lab/frmTrend.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// 50,000 results over 25 tests; "GLUCOSE" has 2,000 of them.
void FillLabResults() {
    zorvane::gaChartRecords = {"", "TREND^GLUCOSE^2000"};
    zorvane::gaLabResults.assign(1, std::string());
    for (int i = 0; i < 50000; ++i) {
        const bool glucose = i % 25 == 0;
        const std::string test = glucose ? "GLUCOSE" : "TEST " + std::to_string(i % 25);
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        zorvane::gaLabResults.push_back("3200101.08^" + test + "^" + std::to_string(i) + "^" +
                                        std::to_string(80 + i % 60) + "^" + (i % 7 ? "" : "H") +
                                        "^mg/dL^70^110^SERUM^32" + std::to_string(10 + i / 4000) +
                                        (month < 10 ? "0" : "") + std::to_string(month) +
                                        (day < 10 ? "0" : "") + std::to_string(day) + ".0830");
    }
}

void ChooseTest(benchmark::State &state) {
    FillLabResults();
    zorvane::frmTrend window;
    window.Load();
    for (auto _ : state) {
        window.sTestName = "GLUCOSE";
        window.ShowTrendResults();
        if (window.lvLabTrendResults.ListItems().Count() != 2000) state.SkipWithError("rows missing");
    }
    window.Discard();
}

void PrintToPdf(benchmark::State &state) {
    FillLabResults();
    zorvane::frmTrend window;
    window.Load();
    window.frResults.SetCaption(" GLUCOSE ");
    window.sTestName = "GLUCOSE";
    window.ShowTrendResults();
    QTemporaryDir dir;
    zor::printer::PrintSettings settings;
    settings.outputFile = dir.path().toStdString() + "/trend.pdf";
    zor::printer::Printer().SetSettings(settings);
    size_t pages = 0;
    for (auto _ : state) {
        window.PrintGraph();
        const zor::printer::Document *doc = zor::printer::LastDocument();
        if (!doc || !doc->printed) state.SkipWithError("not printed");
        else pages = doc->pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["pdf_bytes"] = double(QFileInfo(QString::fromStdString(settings.outputFile)).size());
    window.Discard();
}

// 10,000 measurements of six types; weight is the largest.
void OpenMeasTrends(benchmark::State &state) {
    const char *types[] = {"WEIGHT", "BLOOD PRESSURE", "WEIGHT", "PULSE", "TEMPERATURE", "WEIGHT",
                           "RESPIRATIONS", "HEIGHT"};
    zorvane::gaMeasurements.assign(1, std::string());
    for (int i = 0; i < 10000; ++i) {
        const std::string type = types[i % 8];
        const std::string value = type == "BLOOD PRESSURE" ? std::to_string(110 + i % 40) + "/" +
                                                                 std::to_string(70 + i % 20)
                                                           : std::to_string(60 + i % 120);
        zorvane::gaMeasurements.push_back("01/02/26@10:00^" + type + "^" + value + "^" + std::to_string(i + 1));
    }
    for (auto _ : state) {
        zorvane::frmMeasTrends window;
        window.Load();
        window.sMeasType = "WEIGHT";
        window.ShowMeasResults();
        if (window.lvMeasResults.ListItems().Count() != 3750) state.SkipWithError("rows missing");
        state.PauseTiming();
        window.Discard();
        state.ResumeTiming();
    }
}

BENCHMARK(ChooseTest)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenMeasTrends)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zorbench::RunBenchmarks(argc, argv, [] {
        // The table's dates go through the general routine library.
        std::string error;
        const std::string lib = QCoreApplication::applicationDirPath().toStdString() + "/libzorlib.so";
        if (zor::com::RegisterLibrary(lib, &error) != 0) std::fprintf(stderr, "%s\n", error.c_str());
    });
}
