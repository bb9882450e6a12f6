// Byte-string routines of the terminal. Texts are 8-bit byte strings with a
// length; zero bytes are ordinary bytes.
#pragma once

#include <string>
#include <string_view>

namespace wextn {

// The text without the bytes the screen cannot show: kept are 7 to 13
// (BEL, BS, HT, LF, VT, FF, CR), 27 (ESC) and 32 to 127.
std::string KeepPrintable(std::string_view text);

// Every occurrence of `oldText` replaced by `newText`; the inserted text is
// never searched again. An empty `oldText` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText);

// `n` blanks; none for n <= 0.
std::string Blanks(int n);

// The shared piece routines, linked from the libraries that define them.
// Index (from 0) of `part` at or after `start`, or -1.
long FindFrom(std::string_view text, std::string_view part, long start);
// Number of pieces of `text` cut at `delim`.
long PieceNo(std::string_view text, std::string_view delim);
// Pieces `first` to `last` (-1: `first` alone).
std::string GetPiece(std::string_view text, std::string_view delim, int first, int last = -1);

} // namespace wextn
