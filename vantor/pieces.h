#pragma once
// The piece core every part of the library cuts its texts with, and the four
// routines exported by name for the program's windows.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// Piece `first` to `last` of `text` cut by `delim` (numbered from 1; last -1
// means `first` alone). Occurrences are searched behind the previous one.
std::string Piece(std::string_view text, std::string_view delim, int first, int last = -1);

// Count of pieces, searching again one character after each occurrence's
// start, so overlapping occurrences of a delimiter all count.
int NumOfPieces(std::string_view text, std::string_view delim);

// Each character of `from` found in `text` becomes the character at the same
// place in `to`, or is dropped when `to` is shorter.
std::string Translate(std::string_view text, std::string_view from, std::string_view to);

// Every occurrence of `find`, left to right, replaced by `repl`.
std::string ReplaceStr(std::string_view text, std::string_view find, std::string_view repl);

// The text with every blank removed.
std::string StripBlanks(std::string_view text);

// The text with its letters in capitals, as the C library's toupper makes them.
std::string UpperCase(std::string_view text);

// A value read from the registry as the connection record's reader shows it:
// the type's name, then for the types that carry one char 30 and the value.
std::string RegistryValueText(const unsigned char *bytes, int type, int length);

} // namespace vantor

// Exported by name for callers that look them up at run time. A text result
// is a newly allocated NUL-terminated string (malloc) that the caller frees
// with free(); an empty result is a null pointer. A null argument counts as
// an empty text.
extern "C" {
char *GetPiece(const char *text, const char *delim, int32_t first, int32_t last);
int32_t GetNumOfPieces(const char *text, const char *delim);
char *GetTranslate(const char *text, const char *fromSet, const char *toSet);
char *GetReplaceStr(const char *text, const char *find, const char *repl);
}
