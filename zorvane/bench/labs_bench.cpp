// The Labs tab's all-results view of a long history: 15,000 lab results
// (750 visits, each with two panels and loose tests), grouped by date and
// panel into the result list. The chart shows this view again on every
// activation, after every window opened from it closes.
//
// - AllResults15000: GetLabResults of the chart window.
// - ActivationAfterADialog: the window's activation (specimen boxes ticked,
//   the redisplay pressed), as when a dialog closes.
//
// Run headless: QT_QPA_PLATFORM=offscreen bin/zorvane_labs_bench
#include "benchmain.h"

#include "platform/com/com.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/msgbox.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace zorvane;

namespace {

[[noreturn]] void Fail(const std::string &why) {
    fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

void Setup() {
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    std::string why;
    if (zor::com::RegisterLibrary(bin + "/libzorlib.so", &why) != 0) Fail(why);
    zor::Hooks().msgBox = [](const zor::MsgBoxRequest &r) -> int { Fail("message: " + r.Prompt); };
    // 750 visits, days apart at 09:30, of 20 results each.
    gaLabResults.assign(1, std::string());
    const char *cbc[] = {"WBC", "RBC", "HGB", "HCT", "PLT"};
    const char *bmp[] = {"SODIUM",     "POTASSIUM", "CHLORIDE", "CO2", "BUN",
                         "CREATININE", "GLUCOSE",   "CALCIUM",  "EGFR"};
    const char *loose[] = {"HGB A1C", "TSH", "MICROALBUMIN", "PSA"};
    for (int v = 0; v < 750; ++v) {
        const int day = (320 + v / 336) * 10000 + (v / 28 % 12 + 1) * 100 + v % 28 + 1;
        const std::string key = std::to_string(day) + ".093";
        auto add = [&](const std::string &test, const char *specimen) {
            gaLabResults.push_back(key + "^" + test + "^^12.5^H^mg/dL^4.5^11^" + specimen + "^" +
                                   key);
        };
        add("CBC <<PANEL>>", "BLOOD");
        for (const char *t : cbc)
            add(std::string("  ") + t, "BLOOD");
        add("BASIC METABOLIC <<PANEL>>", "SERUM");
        for (const char *t : bmp)
            add(std::string("  ") + t, "SERUM");
        for (const char *t : loose)
            add(t, t[0] == 'M' ? "URINE" : "SERUM");
    }
    if (gaLabResults.size() != 15001) Fail("wrong number of results");
    gnLabSpecimenTypes = 15;
}

void AllResults15000(benchmark::State &state) {
    frmChart chart;
    for (auto _ : state)
        chart.GetLabResults();
    state.counters["rows"] = chart.lvLabResults.ListItems().Count();
}

void ActivationAfterADialog(benchmark::State &state) {
    frmChart chart;
    for (auto _ : state) {
        for (int i = 0; i <= 3; ++i)
            chart.ckbLabSpec[i].SetValue(0);
        for (int i = 0; i <= 3; ++i)
            chart.ckbLabSpec[i].SetValue(1);
        chart.cmdRedispTests.SetValue(true);
    }
    state.counters["rows"] = chart.lvLabResults.ListItems().Count();
}

BENCHMARK(AllResults15000)->Unit(benchmark::kMillisecond);
BENCHMARK(ActivationAfterADialog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return zorbench::RunBenchmarks(argc, argv, Setup); }
