// The client's own time per Execute beyond reading the bytes: framing, the
// pump passes, reading 255 bytes at a time and assembling the reply, for a
// 1 KB and a 1 MB reply from the stand-in over loopback. The fixed 100 ms
// sleep is set to 0 here; everything else runs as in the program.
// "Pump1000" times the pump passes alone.
//
// "Execute" reads, in each round, the 1 KB reply and then the 1 MB reply,
// each by an Execute and by a bare reader one after the other (the order
// alternating), each from the request to the reply's end. The bare reader
// runs the same 1,000 pump passes after its request, so that the server
// writes ahead for it as long as for an Execute, then reads at its
// quickest: a megabyte per receive into room it keeps. From the rounds:
// - ms_per_MB: the client's cost per megabyte (MB: 2^20 bytes): what an
//   Execute of the 1 MB reply takes beyond the bare reader's, less what an
//   Execute of the 1 KB reply takes beyond its, over the difference in
//   their sizes. Near zero when the client adds nothing per byte.
// - fixed_ms: the client's fixed cost per reply: an Execute of the 1 KB
//   reply less the bare reader's time after its passes and less the bytes'
//   share at ms_per_MB; mostly the pump passes (Pump1000).
// - bare_1K_us, bare_1M_us: the bare reader's time after its passes.
// - page_faults: the memory the round's two Executes touch fresh.
// Each is the median of the rounds' figures.
//
// Every figure here is taken warm, and so is its reference (the output's
// label says so): the client and the bare reader each stay connected for
// the whole run, and each benchmark does its work once, untimed, before its
// samples, so neither depends on what the process did before.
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

// The bare reader: the request, the same 1,000 pump passes the client runs
// before it reads, then the reply read whole at its quickest: receives of
// up to a megabyte into room kept from the last read, up to the end byte.
// Its passes give the server the same time to write ahead as an Execute
// gives it, so what the server writes meanwhile is hidden from both alike.
// `read` is the time after the passes; false when the connection failed.
bool ReadBare(varnix::RawClient &raw, const char *request, std::string &room, size_t &size,
              double &read) {
    constexpr size_t kReceive = 1 << 20;
    size = 0;
    if (!raw.sendRequest(request)) return false;
    Pump();
    const double start = zorbench::Now();
    for (;;) {
        if (room.size() < size + kReceive) room.resize(size + kReceive);
        const ssize_t got = ::recv(raw.fd(), room.data() + size, kReceive, 0);
        if (got <= 0) return false;
        const bool end = std::memchr(room.data() + size, '\x04', static_cast<size_t>(got));
        size += static_cast<size_t>(got);
        if (end) break;
    }
    read = zorbench::Now() - start;
    return true;
}

// The bare socket client, signed on to the stand-in for the whole run like
// the client, and the room it reads into, kept from one read to the next;
// null when it could not sign on.
struct Bare {
    varnix::RawClient raw;
    std::string room;
};
Bare *BareClient() {
    static std::unique_ptr<Bare> s = [] {
        auto b = std::make_unique<Bare>();
        std::string err;
        if (!b->raw.connect("127.0.0.1", StandIn().port(), &err) ||
            b->raw.signOn("BENCH123", "BENCH!456").substr(0, 1) == "0")
            return std::unique_ptr<Bare>();
        // A stand-in that stops answering ends the bare read, not the run.
        const timeval patience{5, 0};
        setsockopt(b->raw.fd(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        return b;
    }();
    return s.get();
}

// One reply read both ways, one after the other: the Execute's time and
// page faults, the bare reader's time in all and after its passes. False
// when either read failed or they did not read the same reply.
struct Reading {
    double executed = 0, faults = 0, bare = 0, bareRead = 0;
    size_t bytes = 0;
};
bool ReadBoth(const char *request, bool bareFirst, Reading &r) {
    vantor::Server &client = Client();
    Bare &bare = *BareClient();
    std::string reply;
    size_t bareBytes = 0;
    auto readBare = [&] {
        r.bare = zorbench::Seconds([&] {
            if (!ReadBare(bare.raw, request, bare.room, bareBytes, r.bareRead)) bareBytes = 0;
        });
    };
    if (bareFirst) readBare();
    const double before = zorbench::ThreadPageFaults();
    r.executed = zorbench::Seconds([&] { client.Execute(request, reply); });
    r.faults = zorbench::ThreadPageFaults() - before;
    if (!bareFirst) readBare();
    r.bytes = reply.size();
    return !reply.empty() && bareBytes == reply.size();
}

void Execute(benchmark::State &state) {
    Client();
    if (!BareClient()) {
        state.SkipWithError("sign-on failed");
        return;
    }
    state.SetLabel("warm, the bare reader too");
    Reading small, large;
    // Once, untimed: each way has read each reply before the samples.
    if (!ReadBoth("ZZ BLOCK^K", true, small) || !ReadBoth("ZZ BLOCK^M", true, large)) {
        state.SkipWithError("no reply, or not the same reply");
        return;
    }
    std::vector<double> perMB, fixed, bareSmall, bareLarge, faults;
    bool bareFirst = false;
    for (auto _ : state) {
        if (!ReadBoth("ZZ BLOCK^K", bareFirst, small) ||
            !ReadBoth("ZZ BLOCK^M", bareFirst, large)) {
            state.SkipWithError("no reply, or not the same reply");
            break;
        }
        bareFirst = !bareFirst;
        const double mbSmall = static_cast<double>(small.bytes) / (1 << 20);
        const double mbLarge = static_cast<double>(large.bytes) / (1 << 20);
        const double beyondSmall = small.executed - small.bare;
        const double beyondLarge = large.executed - large.bare;
        const double slope = (beyondLarge - beyondSmall) / (mbLarge - mbSmall);
        perMB.push_back(slope);
        // The passes are the client's: only the bare reader's read is taken off.
        fixed.push_back(small.executed - small.bareRead - slope * mbSmall);
        bareSmall.push_back(small.bareRead);
        bareLarge.push_back(large.bareRead);
        faults.push_back(small.faults + large.faults);
        state.SetIterationTime(small.executed + large.executed);
    }
    state.counters["ms_per_MB"] = zorbench::Median(perMB) * 1e3;
    state.counters["fixed_ms"] = zorbench::Median(fixed) * 1e3;
    state.counters["bare_1K_us"] = zorbench::Median(bareSmall) * 1e6;
    state.counters["bare_1M_us"] = zorbench::Median(bareLarge) * 1e6;
    state.counters["page_faults"] = zorbench::Median(faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (small.bytes + large.bytes)));
}

// The fixed part of the wait besides the sleep: 1,000 passes of the pump.
void Pump1000(benchmark::State &state) {
    state.SetLabel("warm");
    Pump(); // once, untimed
    for (auto _ : state)
        Pump();
}

BENCHMARK(Pump1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Execute)->Unit(benchmark::kMillisecond)->UseManualTime();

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
