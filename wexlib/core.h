// The routines behind WexLib's exports, as plain C++.
#pragma once

#include <string>
#include <string_view>

namespace wexlib {

// Offset of `delim` in `text` at or after `start` (a negative start counts
// as 0), or -1; -1 too for an empty text or delimiter or a start past the end.
long FindDelimiter(std::string_view text, std::string_view delim, long start);
// Pieces of `text` at `delim`; each search starts one character after the
// previous occurrence's start, so overlapping occurrences count.
long CountPieces(std::string_view text, std::string_view delim);
// Pieces `first` to `last` with the delimiters between them.
std::string ExtractPieces(std::string_view text, std::string_view delim, long first, long last);

// The registry's text form of a stored value: the type's name, and for
// some types char 30 and the value.
std::string RegistryValueText(long type, const std::string &data);

// An item of the version data kept in a file; false when the file has
// none or lacks the item.
bool ReadFileVersionItem(const std::string &fileName, const std::string &item, std::string &text);

// Text argument from the "C" boundary: null is the empty text.
inline std::string TextArg(const char *text) { return text ? std::string(text) : std::string(); }
// Result text for the "C" boundary: malloc'ed copy, null for "".
char *AllocText(const std::string &text);

}  // namespace wexlib
