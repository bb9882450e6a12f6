// Helpers shared by the fuzz targets: cutting one input into pieces at
// points the input itself chooses, and a check that stops the run when an
// invariant of the code under test breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zorfuzz {

inline std::string_view View(const uint8_t *data, size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

// Cuts `text` into stretches whose lengths follow from its first byte, so
// that the same bytes arrive split at different points as the fuzzer
// changes that byte; the first byte stays part of the text.
inline std::vector<std::string_view> Stretches(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) return out;
    const unsigned k = static_cast<unsigned char>(text[0]);
    const size_t a = 1 + (k & 15), b = 1 + (k >> 4) * 7;
    size_t at = 0;
    for (size_t i = 0; at < text.size(); ++i) {
        const size_t n = (i % 2 == 0) ? a : b;
        out.push_back(text.substr(at, n));
        at += n;
    }
    return out;
}

// Pieces of `text` cut at every `sep` (like M's $PIECE over all pieces).
inline std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(sep, at);
        out.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return out;
}

#define ZORFUZZ_CHECK(cond)                                                                         \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace zorfuzz
