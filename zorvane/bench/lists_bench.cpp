// Steps 9 to 11 of a chart load (appointments, radiology, education) for a
// patient with ten years of entries (about 1,000 education and 500
// radiology entries, read in batches of 25), from the stand-in over
// loopback: from the chart's opening to the chart window shown with the
// three lists filled. The argument is the data-access library's wait before
// each reply in milliseconds: 0, and the program's 100.
//
// Run headless: QT_QPA_PLATFORM=offscreen bin/zorvane_lists_bench
#include "benchmain.h"

#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/msgbox.h"
#include "varnix/procedures/lists.h"
#include "varnix/server/server.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zorvane;

namespace {

// JUNIPERO,ELLIOT has no history of his own in the demo clinic.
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
        o.globalsText = varnix::LargeListsGlobals(kPatient, 1000, 500);
        auto p = std::make_unique<varnix::Server>(o);
        std::string err;
        if (!p->start(&err)) Fail("stand-in: " + err);
        return p;
    }();
    return *s;
}

using SetWait = void(int);
SetWait *gSetWait = nullptr;

void SignOn() {
    // The chart's load creates its record sets, its routine library and its
    // terminal control by name.
    zorbench::RegisterLibraries({"libvantor.so", "libzorlib.so", "libwextn.so"});
    gSetWait =
        zor::com::ResolveExportAs<SetWait>("vantor", "_ZN6vantor11testsupport12SetReplyWaitEi");
    if (!gSetWait) Fail("no reply-wait hook");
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
    for (const char *key : {"ZORTAP", "ZORTXR", "ZORTEP"})
        goUserKeys->put_Value(key, "1");
    gsPatientIEN = kPatient;
    gnViewOption = 2;
    gnViewNumber = 10;
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    ConnectChart();
    zor::Hooks().msgBox = [](const zor::MsgBoxRequest &r) -> int { Fail("message: " + r.Prompt); };
}

void ChartListsLoaded(benchmark::State &state) {
    gSetWait(static_cast<int>(state.range(0)));
    int education = 0, radiology = 0;
    zor::Hooks().modalShown = [&](zor::Form &f) {
        if (auto *chart = dynamic_cast<frmChart *>(&f)) {
            education = chart->lvEDProto.ListItems().Count();
            radiology = chart->lvXRAY.ListItems().Count();
            chart->Unload();
        }
    };
    for (auto _ : state)
        ShowChart();
    zor::Hooks().modalShown = nullptr;
    if (education < 1000 || radiology < 500) Fail("the lists were not read whole");
    state.counters["education"] = education;
    state.counters["radiology"] = radiology;
}

BENCHMARK(ChartListsLoaded)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zorbench::RunBenchmarks(argc, argv, SignOn, [] {
        int16_t done = 0;
        goServer->Disconnect(done);
        goServer.Reset();
        StandIn().stop();
    });
}
