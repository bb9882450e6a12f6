// The purpose-of-visit report of 5,000 rows (about 70 pages):
//
// - Recorded: the report's pages recorded by the printer, nothing rendered.
// - RecordedAndPdf: the same report ended into a PDF file, as a user who
//   chose a file in the print dialog gets it.
//
// Run headless: QT_QPA_PLATFORM=offscreen bin/zorvane_print_bench
#include "benchmain.h"

#include "platform/forms/hooks.h"
#include "platform/forms/msgbox.h"
#include "platform/printer/printer.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zorvane;
namespace printer = zor::printer;

namespace {

constexpr int kRows = 5000;

[[noreturn]] void Fail(const std::string &why) {
    fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

// Dates cycle through nine days, so row 10 gets "03/02/26 09:30". The row number at the end of
// each diagnosis keeps every row's text distinct.
void FillPOVs(frmChart &chart) {
    auto &columns = chart.lvPOVs.ColumnHeaders();
    for (const char *caption : {"Date/Time", "Diagnosis", "Provider Narrative"})
        columns.Add(-1, "", caption, 1500);
    auto &rows = chart.lvPOVs.ListItems();
    for (int i = 0; i < kRows; ++i) {
        zor::ListItem &row = rows.Add(-1, "", "03/0" + std::to_string(1 + i % 9) + "/26 09:30");
        row.SetSubItem(1, "I10 ESSENTIAL (PRIMARY) HYPERTENSION " + std::to_string(i));
        row.SetSubItem(2, "HYPERTENSION, FOLLOW UP");
    }
}

// Both runs time PrintPOVSheet on the same 5,000 rows. The non-PDF run installs a render hook that
// only returns true, so pages are recorded but never drawn. The PDF run writes into a temporary
// directory, which is removed when dir goes out of scope.
void Report(benchmark::State &state, bool pdf) {
    frmChart chart;
    FillPOVs(chart);
    QTemporaryDir dir;
    printer::PrintSettings settings;
    if (pdf) settings.outputFile = dir.path().toStdString() + "/povs.pdf";
    printer::Printer().SetSettings(settings);
    printer::SetRenderHook(pdf ? printer::RenderHook()
                               : [](const printer::Document &, std::string *) { return true; });
    for (auto _ : state)
        chart.PrintPOVSheet();
    // The last document must exist and be marked printed; otherwise the figures would describe
    // nothing, so the run aborts.
    const printer::Document *doc = printer::LastDocument();
    if (!doc || !doc->printed) Fail("the report was not printed");
    state.counters["pages"] = double(doc->pages.size());
    if (pdf)
        state.counters["pdf_kB"] =
            double(QFileInfo(QString::fromStdString(settings.outputFile)).size()) / 1024;
    // The hook, the printer settings and the finished documents are reset so the next benchmark
    // starts from a plain printer.
    printer::SetRenderHook(nullptr);
    printer::Printer().SetSettings({});
    printer::ClearFinishedDocuments();
}

void Recorded(benchmark::State &state) {
    Report(state, false);
}
void RecordedAndPdf(benchmark::State &state) {
    Report(state, true);
}

BENCHMARK(Recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordedAndPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Any message box aborts the run, so a report that raises one fails instead of waiting for an
    // answer that never comes.
    return zorbench::RunBenchmarks(argc, argv, [] {
        zor::Hooks().msgBox = [](const zor::MsgBoxRequest &r) -> int { Fail("message: " + r.Prompt); };
    });
}
