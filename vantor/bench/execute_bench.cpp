// The client's own time per Execute beyond the fixed wait before each reply:
// framing, the pump passes, reading 255 bytes at a time and assembling the
// reply, for a 1 KB and a 1 MB reply from the stand-in over loopback. The
// fixed 100 ms sleep is set to 0 here; everything else runs as in the
// program. "Pump1000" times the pump passes alone; "ServerOnly" times the
// same replies read by a bare socket client.
//
// Execute1K and Execute1M read the same reply, in each round, by an
// Execute and by the bare socket, one after the other (the order
// alternating), each from the request to the reply's end; the bare read
// takes a megabyte per receive into room it keeps. They report reply_bytes;
// bare_ms; beyond_ms, the median of the rounds' Execute less the bare read
// of the same round: what the client adds to reading the bytes, where the
// pump passes that run while the server still writes are not counted
// twice; beyond_ms_per_MB (MB: 2^20 bytes) for a reply of half a megabyte
// or more; and page_faults, the memory an Execute touches fresh.
#include <benchmark/benchmark.h>

#include "platform/testing/benchfigures.h"
#include "varnix/server/raw_client.h"
#include "varnix/server/server.h"
#include "vantor/server.h"
#include "vantor/signonui.h"
#include "vantor/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>

namespace {

// No dialogs: the codes are given, and a message would be a fault here.
class NoUi : public vantor::SignOnUi {
public:
    bool ServerDialog(vantor::ServerDialogData &) override { return false; }
    bool CodeDialog(std::string &, std::string &) override { std::abort(); }
    int DivisionDialog(const std::vector<std::string> &) override { return 0; }
    bool ChangeVerifyDialog(std::string &, std::string &, std::string &) override { std::abort(); }
    bool Message(const std::string &text, bool) override {
        fprintf(stderr, "unexpected message: %s\n", text.c_str());
        return true;
    }
};

varnix::Server &StandIn() {
    static std::unique_ptr<varnix::Server> s = [] {
        varnix::ServerOptions o;
        o.logToStderr = false;
        o.siteText = "division 1 \"BENCH\"\n"
                     "user 1 \"BENCH,USER\" access=BENCH123 verify=BENCH!456 divisions=1 keys=ZORVANE\n";
        auto p = std::make_unique<varnix::Server>(o);
        std::string err;
        if (!p->start(&err)) std::abort();
        // Replies built once, so the server's share stays small.
        auto reply = [](size_t size) {
            std::string row(63, 'x');
            std::string body;
            while (body.size() + 64 < size) body += row + '\x1e';
            return body;
        };
        static const std::string kilobyte = reply(1024), megabyte = reply(1024 * 1024);
        p->registerProcedure("ZZ BLOCK", [](varnix::Session &, const varnix::Request &r) {
            return r.piece(2) == "M" ? megabyte : kilobyte;
        });
        return p;
    }();
    return *s;
}

vantor::Server &Client() {
    static std::unique_ptr<vantor::Server> s = [] {
        vantor::testsupport::SetReplyWait(0);
        auto c = std::make_unique<vantor::Server>(std::make_unique<NoUi>());
        c->put_AutoConnect(0);
        c->put_Server("127.0.0.1");
        c->put_ServerPort(StandIn().port());
        c->put_AccessCode("BENCH123");
        c->put_VerifyCode("BENCH!456");
        int16_t ok = 0;
        c->Connect(ok);
        if (!ok) {
            std::string why;
            c->get_LastError(why);
            fprintf(stderr, "cannot connect: %s\n", why.c_str());
            std::abort();
        }
        return c;
    }();
    return *s;
}

void Pump() {
    for (int i = 0; i < 1000; ++i) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A bare socket client signed on to the stand-in; false (the benchmark
// failed) when it cannot be.
bool SignOnBare(benchmark::State &state, varnix::RawClient &raw) {
    std::string err;
    if (raw.connect("127.0.0.1", StandIn().port(), &err) &&
        raw.signOn("BENCH123", "BENCH!456").substr(0, 1) != "0")
        return true;
    state.SkipWithError("sign-on failed");
    return false;
}

// The reply read whole by the bare socket at its quickest: receives of up
// to a megabyte into room kept from the last read, up to the end byte.
// False when the connection failed; `size` is the reply's.
bool ReadBare(varnix::RawClient &raw, const char *request, std::string &room, size_t &size) {
    constexpr size_t kReceive = 1 << 20;
    size = 0;
    if (!raw.sendRequest(request)) return false;
    for (;;) {
        if (room.size() < size + kReceive) room.resize(size + kReceive);
        const ssize_t got = ::recv(raw.fd(), room.data() + size, kReceive, 0);
        if (got <= 0) return false;
        const bool end = std::memchr(room.data() + size, '\x04', static_cast<size_t>(got));
        size += static_cast<size_t>(got);
        if (end) return true;
    }
}

void Execute(benchmark::State &state, const char *request) {
    vantor::Server &client = Client();
    varnix::RawClient raw;
    if (!SignOnBare(state, raw)) return;
    std::vector<double> bare, beyond, faults;
    // A stand-in that stops answering ends the bare read, not the run.
    const timeval patience{5, 0};
    setsockopt(raw.fd(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string room; // kept from one bare read to the next
    size_t bytes = 0, bareBytes = 0;
    bool bareFirst = false;
    for (auto _ : state) {
        std::string reply;
        double executed = 0, read = 0;
        auto readBare = [&] {
            read = zorbench::Seconds([&] {
                if (!ReadBare(raw, request, room, bareBytes)) bareBytes = 0;
            });
        };
        if (bareFirst) readBare();
        const double before = zorbench::ThreadPageFaults();
        executed = zorbench::Seconds([&] { client.Execute(request, reply); });
        faults.push_back(zorbench::ThreadPageFaults() - before);
        if (!bareFirst) readBare();
        bareFirst = !bareFirst;
        if (reply.empty() || bareBytes != reply.size()) {
            state.SkipWithError("no reply, or not the same reply");
            break;
        }
        bytes = reply.size();
        bare.push_back(read);
        beyond.push_back(executed - read);
        state.SetIterationTime(executed);
    }
    const double mb = static_cast<double>(bytes) / (1 << 20);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    state.counters["page_faults"] = zorbench::Median(faults);
    state.counters["bare_ms"] = zorbench::Median(bare) * 1e3;
    state.counters["beyond_ms"] = zorbench::Median(beyond) * 1e3;
    if (mb >= 0.5) state.counters["beyond_ms_per_MB"] = zorbench::Median(beyond) * 1e3 / mb;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void ServerOnly(benchmark::State &state, const char *request) {
    varnix::RawClient raw;
    if (!SignOnBare(state, raw)) return;
    for (auto _ : state) benchmark::DoNotOptimize(raw.call(request));
}

// The fixed part of the wait besides the sleep: 1,000 passes of the pump.
void Pump1000(benchmark::State &state) {
    for (auto _ : state) Pump();
}

void Execute1K(benchmark::State &state) { Execute(state, "ZZ BLOCK^K"); }
void Execute1M(benchmark::State &state) { Execute(state, "ZZ BLOCK^M"); }
void ServerOnly1K(benchmark::State &state) { ServerOnly(state, "ZZ BLOCK^K"); }
void ServerOnly1M(benchmark::State &state) { ServerOnly(state, "ZZ BLOCK^M"); }

BENCHMARK(Pump1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Execute1K)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(ServerOnly1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(Execute1M)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ServerOnly1M)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // A settings store of its own: the run must not touch the user's.
    QTemporaryDir config(QDir::tempPath() + "/zorbench-XXXXXX");
    if (!config.isValid()) return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv); // the pump passes run as in the program
    return zorbench::RunAll(argc, argv);
}
