// Today's labs with a large day: a reply of 20,000 records (2,000 patients,
// one accession of nine results each) loaded into the window, and the list
// printed to a PDF file (recording the pages and rendering them). Run from
// the build's bin folder, where the general routine library lies.
#include "benchmain.h"

#include "platform/com/com.h"
#include "platform/printer/printer.h"
#include "zorvane/common/globals.h"
#include "zorvane/lab/frmTodays.h"
#include "zorvane/startup/frmChoosePat.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string DayReply() {
    std::string reply = "20000";
    for (int p = 0; p < 2000; ++p) {
        const std::string n = std::to_string(p);
        reply += "\x1e" "1^NAME^PATIENT," + n + "^" + std::to_string(100000 + p) + "^MEDICINE^CH " + n +
                 "^03/09/26 08:15^3260309^F 64";
        for (int t = 0; t < 9; ++t)
            reply += "\x1e" "1^TEST^TEST " + std::to_string(t) + "^" + std::to_string(90 + t) + "^" +
                     (t % 3 ? "" : "H") + "^70^110^mg/dL^SERUM";
    }
    return reply;
}

void LoadWindow(benchmark::State &state) {
    zorvane::gnOptionMode = 10;
    zorvane::gsChartDataReply = DayReply();
    for (auto _ : state) {
        zorvane::frmTodays window;
        window.Load();
        if (window.lvTodays.ListItems().Count() != 18000) state.SkipWithError("rows missing");
        state.PauseTiming();
        window.Discard();
        state.ResumeTiming();
    }
}

void PrintToPdf(benchmark::State &state) {
    zorvane::gnOptionMode = 10;
    zorvane::gsChartDataReply = DayReply();
    zorvane::frmTodays window;
    window.Load();
    QTemporaryDir dir;
    zor::printer::PrintSettings settings;
    settings.outputFile = dir.path().toStdString() + "/todays.pdf";
    zor::printer::Printer().SetSettings(settings);
    size_t pages = 0;
    for (auto _ : state) {
        window.PrintResults();
        const zor::printer::Document *doc = zor::printer::LastDocument();
        if (!doc || !doc->printed) state.SkipWithError("not printed");
        else pages = doc->pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["pdf_bytes"] = double(QFileInfo(QString::fromStdString(settings.outputFile)).size());
    window.Discard();
}

BENCHMARK(LoadWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zorbench::RunBenchmarks(argc, argv, [] {
        // The report's dates go through the general routine library.
        std::string error;
        const std::string lib = QCoreApplication::applicationDirPath().toStdString() + "/libzorlib.so";
        if (zor::com::RegisterLibrary(lib, &error) != 0) std::fprintf(stderr, "%s\n", error.c_str());
    });
}
