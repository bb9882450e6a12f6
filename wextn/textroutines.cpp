/*
 * Byte-string helpers for the terminal: a filter for displayable bytes, search and replace, blank
 * padding, and thin forwards to the shared piece routines.
 */
#include "wextn/textroutines.h"

#include "vantor/pieces.h"
#include "wexlib/core.h"

namespace wextn {

std::string KeepPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char b = static_cast<unsigned char>(ch);
        // Example: BEL (7), ESC (27) and 'A' (65) stay; NUL (0), 31 and every byte from 128 to 255
        // are dropped.
        if ((b >= 7 && b <= 13) || b == 27 || (b >= 32 && b <= 127)) out += ch;
    }
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText) {
    std::string result(text);
    long at = FindFrom(result, oldText, 0);
    while (at >= 0) {
        result.replace(static_cast<size_t>(at), oldText.size(), newText);
        // The next search starts past the inserted text. Replacing "a" by "ab" in "aa" gives
        // "abab" rather than looping forever.
        at = FindFrom(result, oldText, at + static_cast<long>(newText.size()));
    }
    return result;
}

std::string Blanks(int n) {
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

long FindFrom(std::string_view text, std::string_view part, long start) {
    return wexlib::FindDelimiter(text, part, start);
}

long PieceNo(std::string_view text, std::string_view delim) {
    return wexlib::CountPieces(text, delim);
}

std::string GetPiece(std::string_view text, std::string_view delim, int first, int last) {
    return vantor::Piece(text, delim, first, last);
}

} // namespace wextn
