// The chart load of a long history (about 15,000 chart records, some 1 MB of
// reply) from the stand-in over loopback:
//
// - ChoiceToChartShown: from the chart's opening (the patient just chosen)
//   to the chart window shown with its lists filled: the loading window, its
//   ten requests, the parse and the lists. The argument is the wait before
//   each reply in milliseconds (0, and the program's 100); the pump passes
//   before each reply run as in the program. Beside the time: waits_ms, the
//   time spent in those waits; beyond_waits_ms, the rest, the client's own
//   work; bare_ms, a bare socket read of the same chart data, timed between
//   the loads; x_bare, the one over the other (medians of the run).
// - ParseAndLists: ParseChartData of that reply and the three list fillers
//   (lab visits, measurements, purposes of visit), without the request.
//
// Run headless: QT_QPA_PLATFORM=offscreen bin/zorvane_chart_bench
#include "benchmain.h"

#include "platform/testing/benchfigures.h"

#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/msgbox.h"
#include "varnix/procedures/chart.h"
#include "varnix/server/raw_client.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmChoosePat.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zorvane;

namespace {

constexpr const char *kPatient = "10";

[[noreturn]] void Fail(const std::string &why) {
    fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

varnix::Server &StandIn() {
    static std::unique_ptr<varnix::Server> s = [] {
        varnix::ServerOptions o;
        o.logToStderr = false;
        o.fixture = "demo";
        o.globalsText = varnix::LargeChartGlobals(kPatient, 15000);
        auto p = std::make_unique<varnix::Server>(o);
        std::string err;
        if (!p->start(&err)) Fail("stand-in: " + err);
        return p;
    }();
    return *s;
}

using SetWait = void(int);
using WaitedSeconds = double();
SetWait *gSetWait = nullptr;
WaitedSeconds *gWaited = nullptr;

void SignOn() {
    // The chart's load creates its record sets, its routine library and its
    // terminal control by name.
    zorbench::RegisterLibraries({"libvantor.so", "libzorlib.so", "libwextn.so"});
    gSetWait =
        zor::com::ResolveExportAs<SetWait>("vantor", "_ZN6vantor11testsupport12SetReplyWaitEi");
    gWaited = zor::com::ResolveExportAs<WaitedSeconds>(
        "vantor", "_ZN6vantor11testsupport13WaitedSecondsEv");
    if (!gSetWait || !gWaited) Fail("no reply-wait hooks");
    gSetWait(0);
    std::string why;
    if (zor::com::PutServerFirst("127.0.0.1", StandIn().port(), &why) != 0) Fail(why);
    auto server = goServer.Get();
    if (!server) Fail(goServer.LastCreateError());
    server->put_Server("127.0.0.1");
    server->put_ServerPort(StandIn().port());
    server->put_AccessCode("CLIN1234");
    server->put_VerifyCode("CLIN!5678");
    int16_t ok = 0;
    server->Connect(ok);
    if (!ok) Fail("sign-on failed");
    server->get_UserName(gsUserName);
    goUserKeys->put_Value("ZORTLR", "1");
    goUserKeys->put_Value("ZORTPV", "1");
    gsPatientIEN = kPatient;
    gnViewOption = 1;
    gnViewNumber = 9999;
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    ConnectChart();
    zor::Hooks().msgBox = [](const zor::MsgBoxRequest &r) -> int { Fail("message: " + r.Prompt); };
}

void ChoiceToChartShown(benchmark::State &state) {
    varnix::RawClient bare;
    std::string why;
    if (!bare.connect("127.0.0.1", StandIn().port(), &why) ||
        bare.signOn("CLIN1234", "CLIN!5678").substr(0, 1) == "0")
        Fail("bare sign-on failed: " + why);
    const std::string request = ChartDataRequest();
    gSetWait(static_cast<int>(state.range(0)));
    int rows = 0;
    size_t records = 0;
    double shown = 0, waitedAtShown = 0;
    // The chart is shown with its lists filled; it empties its records when
    // it closes, so they are counted here, and its closing is not timed.
    zor::Hooks().modalShown = [&](zor::Form &f) {
        if (auto *chart = dynamic_cast<frmChart *>(&f)) {
            shown = zorbench::Now();
            waitedAtShown = gWaited();
            rows = chart->lvMeasurements.ListItems().Count();
            records = gaChartRecords.size() - 1;
            chart->Unload();
        }
    };
    std::vector<double> total, waits, beyond, bareRead;
    std::string reply; // the bare read's, which keeps its room
    for (auto _ : state) {
        const double waited = gWaited();
        const double start = zorbench::Now();
        ShowChart();
        total.push_back(shown - start);
        waits.push_back(waitedAtShown - waited);
        beyond.push_back(total.back() - waits.back());
        state.SetIterationTime(total.back());
        bareRead.push_back(zorbench::Seconds([&] { bare.sendRequest(request) && bare.readReply(&reply); }));
        if (reply.empty()) Fail("no bare reply");
    }
    zor::Hooks().modalShown = nullptr;
    gSetWait(0);
    state.counters["records"] = double(records);
    state.counters["measurements"] = rows;
    state.counters["waits_ms"] = zorbench::Median(waits) * 1e3;
    state.counters["beyond_waits_ms"] = zorbench::Median(beyond) * 1e3;
    state.counters["bare_ms"] = zorbench::Median(bareRead) * 1e3;
    state.counters["x_bare"] = zorbench::Median(beyond) / zorbench::Median(bareRead);
}

void ParseAndLists(benchmark::State &state) {
    gsChartDataReply.clear();
    goServer->Execute(ChartDataRequest(), gsChartDataReply);
    const std::string reply = gsChartDataReply;
    frmChart chart;
    for (auto _ : state) {
        gsChartDataReply = reply;
        if (!ParseChartData()) Fail("parse failed");
        ShowLabVisits(chart);
        ShowMeasurements(chart);
        ShowPOVs(chart);
    }
    state.counters["records"] = double(gaChartRecords.size() - 1);
    state.counters["bytes"] = double(reply.size());
}

BENCHMARK(ChoiceToChartShown)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ParseAndLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zorbench::RunBenchmarks(argc, argv, SignOn, [] {
        int16_t done = 0;
        goServer->Disconnect(done);
        goServer.Reset();
        StandIn().stop();
    });
}
