// The string routines of the data-access library, called by name: texts
// cut into pieces by a delimiter, counted, translated and replaced.
#pragma once

#include <cstdint>
#include <string>

namespace zorvane {

// Pieces `first` to `last` of `text` cut by `delim` (from 1; -1 for `first` alone).
std::string GetPiece(const std::string &text, const std::string &delim, int32_t first, int32_t last = -1);
// Number of pieces (overlapping occurrences of the delimiter all count).
int32_t GetNumOfPieces(const std::string &text, const std::string &delim);
// Each character of `from` becomes the one at the same place in `to`, or is
// dropped when `to` is shorter.
std::string GetTranslate(const std::string &text, const std::string &from, const std::string &to);
// Every occurrence of `find` replaced by `repl`.
std::string GetReplaceStr(const std::string &text, const std::string &find, const std::string &repl);

} // namespace zorvane
