// Requests per second of a trivial remote procedure over loopback, on one
// session and on eight sessions at once (each its own call-back connection).
#include "platform/testing/benchfigures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "varnix/server/raw_client.h"
#include "varnix/server/server.h"

namespace {

// One server per process, created and started on first use. The abort stops the benchmark if the
// listener cannot start. ZZ PING replies "PONG^" followed by piece 2 of the request.
varnix::Server &server() {
    static std::unique_ptr<varnix::Server> s = [] {
        varnix::ServerOptions o;
        o.logToStderr = false;
        o.fixture = "demo";
        o.fixtureDictionaryOnly = true;
        o.siteText =
            "division 1 \"BENCH\"\n"
            "user 1 \"BENCH,USER\" access=BENCH123 verify=BENCH!456 divisions=1 keys=ZORVANE\n";
        auto p = std::make_unique<varnix::Server>(o);
        std::string err;
        if (!p->start(&err)) std::abort();
        p->registerProcedure("ZZ PING", [](varnix::Session &, const varnix::Request &r) {
            return varnix::CountedReply({"PONG^" + r.piece(2)});
        });
        return p;
    }();
    return *s;
}

void requests(benchmark::State &state) {
    static std::mutex startMutex;
    // Each thread has its own client, so the eight-thread run uses eight sessions at once.
    varnix::RawClient client;
    {
        // Connect and sign-on are serialized across threads, and the first of them also starts the
        // shared server under this lock.
        std::lock_guard<std::mutex> lock(startMutex);
        std::string err;
        if (!client.connect("127.0.0.1", server().port(), &err) ||
            client.signOn("BENCH123", "BENCH!456").substr(0, 1) == "0") {
            state.SkipWithError("sign-on failed");
            return;
        }
    }
    for (auto _ : state) {
        std::string reply = client.call("ZZ PING^1");
        if (reply.empty()) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    // Reporting items turns the iteration count into requests per second.
    state.SetItemsProcessed(state.iterations());
    client.call("#BYE#", 100);
}

BENCHMARK(requests)->Name("trivial_procedure/one_session")->UseRealTime();
BENCHMARK(requests)->Name("trivial_procedure/eight_sessions")->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return zorbench::RunAll(argc, argv); }
