// Opening a record set whose list reply holds 10,000 records of ten fields,
// and reading every value back. The replies are prepared in memory: the
// figures are the record set's own work, without a network.
//
// The plain split is the reference: the reply cut into its records, each
// record's entry number and its values (the "^"-pieces of its items) kept
// as texts in one vector: what the record set holds, without its model.
// Its vector is sized once from the list's head (the values are short
// enough to live inside their texts). Each open is set beside a split in
// the same process state (the output's label says which): warm, the split
// fills again memory the process already holds; fresh, it touches its
// memory first, as the open does.
//
// - FirstOpen: the first open in a fresh process and the first split in
//   another (each sample a process of each, both having prepared the
//   replies and done nothing else), with the page faults each took (the
//   memory it touched first): fresh_open_ms, fresh_split_ms, x_split_fresh.
//   Beside them, in this process, an open and a split, both warm:
//   warm_open_ms, warm_split_ms, x_split_warm.
// Each runs for two seconds at least unless the command line says otherwise.
// - BM_OpenTenThousandRecords: an open in a warm process, beside the split
//   timed between the opens.
// - BM_ReadEveryValue: every value of every record read back.

#include "platform/testing/benchfigures.h"
#include "vantor/factories.h"
#include "vantor/iserver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vantor;

constexpr int kRecords = 10000;
constexpr int kFields = 10;

// Answers the definitions and list requests with prepared replies.
class PreparedServer : public IServer {
public:
    std::string definitions;
    std::string list;

    long Execute(const std::string &s, std::string &r) override {
        if (s.rfind("WEX GETDE^", 0) == 0)
            r = definitions;
        else if (s.rfind("WEX GENLIST^", 0) == 0)
            r = list;
        else
            r = "1\x1e\x04";
        return 0;
    }
    long get_IsOpen(int16_t &p) override { return p = -1, 0; }
    long put_IsOpen(int16_t) override { return 0; }
    long CreateFileObject(std::shared_ptr<zor::com::Object> &o) override {
        o = NewMFile(this, "BENCH");
        return 0;
    }
    long put_AccessCode(const std::string &) override { return 0; }
    long put_VerifyCode(const std::string &) override { return 0; }
    long get_ServerPort(int32_t &) override { return 0; }
    long put_ServerPort(int32_t) override { return 0; }
    long get_Server(std::string &) override { return 0; }
    long put_Server(const std::string &) override { return 0; }
    long get_UserName(std::string &) override { return 0; }
    long get_DUZ(std::string &) override { return 0; }
    long get_DUZ2(std::string &) override { return 0; }
    long get_Facility(std::string &) override { return 0; }
    long get_LocalAddress(std::string &) override { return 0; }
    long get_ConnectedPort(int32_t &) override { return 0; }
    long get_QorvelAppID(std::string &) override { return 0; }
    long put_QorvelAppID(const std::string &) override { return 0; }
    long get_UCI(std::string &) override { return 0; }
    long put_UCI(const std::string &) override { return 0; }
    long get_Connections(int16_t &) override { return 0; }
    long get_AutoConnect(int16_t &) override { return 0; }
    long put_AutoConnect(int16_t) override { return 0; }
    long get_DeveloperMode(int16_t &) override { return 0; }
    long put_DeveloperMode(int16_t) override { return 0; }
    long Connect(int16_t &) override { return 0; }
    long Disconnect(int16_t &) override { return 0; }
    long ClearConnections() override { return 0; }
    long get_CardAddress(std::string &) override { return 0; }
    long get_LastError(std::string &) override { return 0; }
    long EncriptString(const std::string &, int32_t, std::string &) override { return 0; }
    long EncriptSig(const std::string &, std::string &) override { return 0; }
    long get_TelnetPort(int32_t &) override { return 0; }
    long put_TelnetPort(int32_t) override { return 0; }
};

// Fields F1..F10: five on node 0 and five on node 1, "^"-pieces 1 to 5.
void Prepare(PreparedServer &server) {
    server.definitions = std::to_string(kFields);
    for (int f = 1; f <= kFields; ++f)
        server.definitions += "\x1e" "." + std::to_string(f) + "^F" + std::to_string(f) + "^" +
                              std::to_string((f - 1) / 5) + "^" + std::to_string((f - 1) % 5 + 1) +
                              "^^^F^";
    server.definitions += "\x1e\x04";
    std::string &l = server.list;
    l = std::to_string(kRecords) + "^0";
    for (int r = 1; r <= kRecords; ++r) {
        const std::string n = std::to_string(r);
        l += "\xaf" + n + "\x14";
        for (int node = 0; node < 2; ++node) {
            l += std::to_string(node) + "\x19";
            for (int p = 1; p <= 5; ++p) {
                if (p > 1) l += '^';
                l += "VALUE" + std::to_string(node * 5 + p) + "-" + n;
            }
            l += '\x1e';
        }
    }
    l += '\x04';
}

std::shared_ptr<IMFile> Opened(PreparedServer &server) {
    auto file = NewMFile(&server, "BENCH");
    file->put_File("BENCH FILE");
    for (int f = 1; f <= kFields; ++f) file->put_Field("F" + std::to_string(f), "." + std::to_string(f));
    file->put_Max(kRecords);
    int16_t ok = 0;
    file->OpenFile(ok);
    return ok ? file : nullptr;
}

// Cuts `reply` into `values`, which keeps its room from the last split.
void PlainSplit(const std::string &reply, std::vector<std::string> &values) {
    values.clear();
    values.reserve(static_cast<size_t>(std::atoi(reply.c_str())) * (kFields + 1));
    std::string_view rest(reply);
    rest = rest.substr(0, rest.find('\x04'));
    size_t at = rest.find('\xaf');
    while (at != std::string_view::npos) {
        const size_t next = rest.find('\xaf', at + 1);
        std::string_view record = rest.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        at = next;
        const size_t c20 = record.find('\x14');
        values.emplace_back(record.substr(0, c20));
        if (c20 == std::string_view::npos) continue;
        std::string_view items = record.substr(c20 + 1);
        while (!items.empty()) {
            const size_t c30 = items.find('\x1e');
            std::string_view item = items.substr(0, c30);
            items = c30 == std::string_view::npos ? std::string_view() : items.substr(c30 + 1);
            std::string_view value = item.substr(std::min(item.size(), item.find('\x19') + 1));
            for (;;) {
                const size_t caret = value.find('^');
                values.emplace_back(value.substr(0, caret));
                if (caret == std::string_view::npos) break;
                value = value.substr(caret + 1);
            }
        }
    }
}

// The split's time, in room it filled before.
double SplitSeconds(const std::string &reply, std::vector<std::string> &values) {
    const double s = zorbench::Seconds([&] { PlainSplit(reply, values); });
    benchmark::DoNotOptimize(values.data());
    return s;
}

// An open's time; false when it failed. The maps' release is not timed.
bool OpenSeconds(PreparedServer &server, double &seconds) {
    std::shared_ptr<IMFile> file;
    seconds = zorbench::Seconds([&] { file = Opened(server); });
    return file != nullptr;
}

// The figures of the fresh processes this program starts: an open, or a
// split, after the same preparation.
int FreshOpenFigure() {
    PreparedServer server;
    Prepare(server);
    return zorbench::PrintFreshFigure([&] { return Opened(server) != nullptr; });
}
int FreshSplitFigure() {
    PreparedServer server;
    Prepare(server);
    std::vector<std::string> values;
    return zorbench::PrintFreshFigure([&] {
        PlainSplit(server.list, values);
        benchmark::DoNotOptimize(values.data());
        return values.size() == kRecords * (kFields + 1);
    });
}

void FirstOpen(benchmark::State &state) {
    PreparedServer server;
    Prepare(server);
    std::vector<std::string> values;
    double warmOpen = 0, split = 0;
    // Once each before the samples, so that both are warm after it.
    if (!OpenSeconds(server, warmOpen)) {
        state.SkipWithError("OpenFile failed");
        return;
    }
    SplitSeconds(server.list, values);
    state.SetLabel("fresh_: a process each; warm_: this one");
    std::vector<double> freshOpen, freshSplit, openFaults, splitFaults, warm, splits;
    bool splitFirst = false;
    for (auto _ : state) {
        zorbench::FreshFigure o, s;
        if (splitFirst) s = zorbench::FigureInFreshProcess("--first-split");
        o = zorbench::FigureInFreshProcess("--first-open");
        if (!splitFirst) s = zorbench::FigureInFreshProcess("--first-split");
        splitFirst = !splitFirst;
        if (o.seconds < 0 || s.seconds < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        OpenSeconds(server, warmOpen);
        split = SplitSeconds(server.list, values);
        freshOpen.push_back(o.seconds);
        openFaults.push_back(o.pageFaults);
        freshSplit.push_back(s.seconds);
        splitFaults.push_back(s.pageFaults);
        warm.push_back(warmOpen);
        splits.push_back(split);
        state.SetIterationTime(o.seconds);
    }
    if (values.size() != kRecords * (kFields + 1)) state.SkipWithError("the split is short");
    const double fo = zorbench::Median(freshOpen), fs = zorbench::Median(freshSplit);
    const double wo = zorbench::Median(warm), ws = zorbench::Median(splits);
    state.counters["fresh_open_ms"] = fo * 1e3;
    state.counters["fresh_open_page_faults"] = zorbench::Median(openFaults);
    state.counters["fresh_split_ms"] = fs * 1e3;
    state.counters["fresh_split_page_faults"] = zorbench::Median(splitFaults);
    state.counters["x_split_fresh"] = fo / fs;
    state.counters["warm_open_ms"] = wo * 1e3;
    state.counters["warm_split_ms"] = ws * 1e3;
    state.counters["x_split_warm"] = wo / ws;
}
// First, while this process has done nothing else.
BENCHMARK(FirstOpen)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OpenTenThousandRecords(benchmark::State &state) {
    PreparedServer server;
    Prepare(server);
    std::vector<std::string> values;
    double o = 0;
    // Once each before the samples, so that both are warm after it.
    if (!OpenSeconds(server, o)) {
        state.SkipWithError("OpenFile failed");
        return;
    }
    SplitSeconds(server.list, values);
    state.SetLabel("warm");
    std::vector<double> open, split;
    for (auto _ : state) {
        if (!OpenSeconds(server, o)) {
            state.SkipWithError("OpenFile failed");
            return;
        }
        open.push_back(o);
        split.push_back(SplitSeconds(server.list, values));
        state.SetIterationTime(o);
    }
    const double mo = zorbench::Median(open), ms = zorbench::Median(split);
    state.counters["open_ms"] = mo * 1e3;
    state.counters["split_ms"] = ms * 1e3;
    state.counters["x_split"] = mo / ms;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenTenThousandRecords)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReadEveryValue(benchmark::State &state) {
    PreparedServer server;
    Prepare(server);
    auto file = Opened(server);
    if (!file) {
        state.SkipWithError("OpenFile failed");
        return;
    }
    std::string names[kFields];
    for (int f = 0; f < kFields; ++f) names[f] = "F" + std::to_string(f + 1);
    for (auto _ : state) {
        size_t bytes = 0;
        int16_t eof = 0;
        std::string value;
        for (file->MoveFirst(), file->get_EOF(eof); !eof; file->MoveNext(), file->get_EOF(eof)) {
            for (const std::string &name : names) {
                file->get_Value(name, "", value);
                bytes += value.size();
            }
        }
        if (bytes == 0) state.SkipWithError("no values read");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRecords * kFields);
}
BENCHMARK(BM_ReadEveryValue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--first-open") == 0) return FreshOpenFigure();
    if (argc == 2 && std::strcmp(argv[1], "--first-split") == 0) return FreshSplitFigure();
    return zorbench::RunAll(argc, argv, "2");
}
