// Opening a record set whose list reply holds 10,000 records of ten fields,
// and reading every value back. The replies are prepared in memory: the
// figures are the record set's own work, without a network.

#include "vantor/factories.h"
#include "vantor/iserver.h"

#include <benchmark/benchmark.h>

#include <string>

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

void BM_OpenTenThousandRecords(benchmark::State &state) {
    PreparedServer server;
    Prepare(server);
    for (auto _ : state) {
        auto file = Opened(server);
        if (!file) state.SkipWithError("OpenFile failed");
        benchmark::DoNotOptimize(file);
        state.PauseTiming();
        file.reset(); // releasing the maps is not part of opening
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenTenThousandRecords)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
