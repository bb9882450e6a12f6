// Server time of the record-set requests: a list page from a large file and
// an add with many fields and a text.
#include "platform/testing/benchfigures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"

using namespace varnix;

namespace {

// The dictionary the record-set requests run against. The patient file has the fields that the
// list and add requests name, and file 200 gets entry 1 so that .104 values of 1 refer to an
// existing entry.
const char *kDictionary = R"(
file 200 "NEW PERSON" ^VA(200,
field .01 "NAME" 0;1 F required
xref B .01

file 2 "VA PATIENT" ^DPT( patient
field .01 "NAME" 0;1 F required len=3-30
field .02 "SEX" 0;2 S codes="M:MALE;F:FEMALE;"
field .03 "DATE OF BIRTH" 0;3 D
field .05 "MARITAL STATUS" 0;5 S codes="M:MARRIED;S:SINGLE;D:DIVORCED;W:WIDOWED;"
field .07 "OCCUPATION" 0;7 F
field .09 "SOCIAL SECURITY NUMBER" 0;9 F
field .111 "STREET" .11;1 F
field .114 "CITY" .11;4 F
field .115 "STATE" .11;5 F
field .116 "ZIP" .11;6 F
field .104 "PROVIDER" .1;4 P200
field 10 "REMARKS" 10;0 W
xref B .01
xref SSN .09 len=0
)";

// Starts are drawn up to kPatients - 100, so a page of 50 from any start always finds 50 names
// after it.
constexpr int kPatients = 100000;

struct Site {
  std::unique_ptr<Globals> g;
  Dictionary dd;
};

// Any failure to open the store or load the dictionary aborts, since no figure would mean anything
// without data.
void load(Site &s, const std::string &path) {
  std::string err;
  s.g = Globals::Open(path, &err);
  if (!s.g || !s.dd.loadText(kDictionary, &err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::abort();
  }
  // All 100,000 patients go in under one transaction, and the files are reindexed only after the
  // commit, so the B and SSN cross-references are built from the committed data.
  Globals::Transaction tx(*s.g);
  s.g->set("VA", {"200", "1", "0"}, "PROVIDER,ONE");
  for (int i = 1; i <= kPatients; ++i) {
    char name[40], ssn[16];
    // Six-digit zero padding keeps the B order of names equal to numeric order, and the SSN is "9"
    // plus the same eight-digit number.
    std::snprintf(name, sizeof name, "PATIENT,N%06d", i);
    std::snprintf(ssn, sizeof ssn, "9%08d", i);
    std::string ien = std::to_string(i);
    // Odd numbers get F and even numbers get M, so the screen on .02 = "F" below passes half the
    // patients.
    s.g->set("DPT", {ien, "0"}, std::string(name) + (i % 2 ? "^F^" : "^M^") + "2650412^^S^^CLERK^^" + ssn);
    s.g->set("DPT", {ien, ".1"}, "^^^1");
    s.g->set("DPT", {ien, ".11"}, "1 MAIN ST^^^SPRINGFIELD^ST^99999");
  }
  tx.commit();
  ReindexFile(*s.g, s.dd, "200");
  ReindexFile(*s.g, s.dd, "2");
}

// Built on first use and then shared by every benchmark that uses it, so the load cost is paid
// once and stays out of the timings.
Site &memorySite() {
  static Site s;
  if (!s.g)
    load(s, ":memory:");
  return s;
}

void BM_GenListPageOf50(benchmark::State &state) {
  Site &s = memorySite();
  RecordSetContext ctx(*s.g, s.dd);
  ctx.signedOn = true;
  // A fixed seed makes each run ask for the same pages.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, kPatients - 100);
  for (auto _ : state) {
    char start[40];
    std::snprintf(start, sizeof start, "PATIENT,N%06d", pick(rng));
    std::string reply = RecordSetRequest(
        ctx, std::string("WEX GENLIST^VA PATIENT^^1^B^50^") + start + "^PATIENT~^.01,.02,.03,.09,.104,.111,.114^^^B1^");
    // Only the expected prefix of the reply is compared, so a reply with fewer entries fails the
    // run.
    if (reply.compare(0, 5, "50^1\xaf") != 0)
      state.SkipWithError("unexpected reply");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_GenListPageOf50)->Unit(benchmark::kMicrosecond);

void BM_GenListNextPagesWithScreen(benchmark::State &state) {
  Site &s = memorySite();
  // The session outlives the iterations, so each request on B2 continues from the page before.
  RecordSetSession session;
  RecordSetContext ctx(*s.g, s.dd);
  ctx.signedOn = true;
  ctx.session = &session;
  const std::string req = "WEX GENLIST^VA PATIENT^^1^B^50^PATIENT^PATIENT~^.01,.02,.09^^WEXV(WEXFILE,.02)=\"F\"^B2^";
  for (auto _ : state) {
    std::string reply = RecordSetRequest(ctx, req);
    // A short reply means the walk reached the end. Destroying B2 makes the next request start
    // from the first page again, and that iteration is still counted in the timing.
    if (reply.compare(0, 3, "50^") != 0) {
      RecordSetRequest(ctx, "WEX DESTRUCTOR^B2"); // walked to the end: start over
      continue;
    }
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_GenListNextPagesWithScreen)->Unit(benchmark::kMicrosecond);

std::string addRequest(int n) {
  const std::string V = "\x14", REC = "\xaf", P = "\x19";
  char name[40];
  std::snprintf(name, sizeof name, "ADDED,N%06d", n);
  // The name includes n, so each add files a new patient rather than repeating one. With .01 and
  // the nine fields below, that makes ten fields, plus twenty lines of text for field 10.
  std::string r = "WEX FILER^VA PATIENT^.01" + V + name;
  const char *fields[][2] = {{".02", "F"},         {".03", "2700101"},   {".05", "M"},  {".07", "TEACHER"},
                             {".09", "911111111"}, {".111", "2 ELM ST"}, {".114", "SHELBY"}, {".115", "ST"},
                             {".104", "1"}};
  for (const auto &f : fields)
    r += REC + f[0] + V + f[1];
  for (int line = 1; line <= 20; ++line)
    r += REC + "10W" + P + "+1" + V + "Remark line " + std::to_string(line) + " of the patient's record text.";
  return r + "^C^";
}

void fileAdds(benchmark::State &state, Site &s) {
  RecordSetContext ctx(*s.g, s.dd);
  ctx.signedOn = true;
  int n = 0;
  for (auto _ : state) {
    std::string reply = RecordSetRequest(ctx, addRequest(++n));
    // A reply that does not start as expected is passed as the skip message, so the server's own
    // reply is shown.
    if (reply.compare(0, 2, "1\x1e") != 0)
      state.SkipWithError(reply.c_str());
  }
}

void BM_FilerAddTenFieldsAndText(benchmark::State &state) { fileAdds(state, memorySite()); }
BENCHMARK(BM_FilerAddTenFieldsAndText)->Unit(benchmark::kMicrosecond);

void BM_FilerAddTenFieldsAndTextOnDisk(benchmark::State &state) {
  // A separate store kept on disk, named after the process so that runs at the same time do not
  // collide. It is loaded on the first call and reused afterwards.
  static Site s;
  static std::string path;
  if (!s.g) {
    path = (std::filesystem::temp_directory_path() / ("varnix-bench-" + std::to_string(::getpid()) + ".db")).string();
    load(s, path);
  }
  fileAdds(state, s);
}
BENCHMARK(BM_FilerAddTenFieldsAndTextOnDisk)->Unit(benchmark::kMicrosecond);

} // namespace

// The run's own database and its -wal and -shm files are removed after all benchmarks finish. The
// name must match the one built in the on-disk benchmark. Errors are ignored through ec, so a run
// that never made the file still exits with the benchmark result.
int main(int argc, char **argv) {
  const int rc = zorbench::RunAll(argc, argv);
  std::error_code ec;
  std::filesystem::remove(std::filesystem::temp_directory_path() /
                              ("varnix-bench-" + std::to_string(::getpid()) + ".db"),
                          ec);
  for (const char *suffix : {"-wal", "-shm"})
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("varnix-bench-" + std::to_string(::getpid()) + ".db" + suffix),
                            ec);
  return rc;
}
