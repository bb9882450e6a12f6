// Runs a fuzz target's inputs through its harness without the fuzzer:
//
//   zorfuzz_replay TARGET FOLDER...
//
// every file of each folder (a missing folder holds none), in name order.
// A harness's failed check aborts, as it does under the fuzzer; a crash ends
// the program; either way the input's name is the last line written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define ZORFUZZ_TARGET(name)                                                                       \
    extern "C" int zorfuzz_one_##name(const uint8_t *data, size_t size);                          \
    extern "C" int zorfuzz_init_##name(int *argc, char ***argv) __attribute__((weak));
#include "replay_targets.inc"
#undef ZORFUZZ_TARGET

namespace {

struct Target {
    const char *name;
    int (*one)(const uint8_t *, size_t);
    int (*init)(int *, char ***);
};

const Target kTargets[] = {
#define ZORFUZZ_TARGET(name) {#name, zorfuzz_one_##name, zorfuzz_init_##name},
#include "replay_targets.inc"
#undef ZORFUZZ_TARGET
};

} // namespace

int main(int argc, char **argv) {
    const Target *target = nullptr;
    for (const Target &t : kTargets)
        if (argc >= 2 && std::strcmp(argv[1], t.name) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER...\ntargets:", argv[0]);
        for (const Target &t : kTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (target->init) target->init(&argc, &argv);
    namespace fs = std::filesystem;
    int inputs = 0;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (!fs::is_directory(argv[i], ec)) continue;
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(argv[i]))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path &file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
                return 1;
            }
            std::fprintf(stderr, "%s\n", file.c_str());
            target->one(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    std::fprintf(stderr, "%s: %d inputs passed\n", target->name, inputs);
    return 0;
}
