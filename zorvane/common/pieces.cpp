/*
 * Wraps the string routines that the "vantor" library exports, looking each one up by name on its
 * first call and keeping it in a static pointer of its own wrapper. Strings the library hands back
 * are copied into std::string and then freed. When an export cannot be found, piece routines give
 * empty or zero and text routines give the text unchanged.
 */
#include "zorvane/common/pieces.h"

#include "platform/com/com.h"

#include <cstdlib>

namespace zorvane {

namespace {

using TextFn3 = char *(const char *, const char *, const char *);
using PieceFn = char *(const char *, const char *, int32_t, int32_t);
using CountFn = int32_t(const char *, const char *);

// Looked up on first call and kept once found.
template <class Fn>
Fn *Export(Fn *&cached, const char *name) {
    // A failed lookup leaves the pointer null, so the next call looks again; only a found export
    // is kept.
    if (!cached) cached = zor::com::ResolveExportAs<Fn>("vantor", name);
    return cached;
}

// The library's buffer is freed right after copying, and a null result reads as an empty string.
std::string Take(char *p) {
    if (!p) return std::string();
    std::string s(p);
    std::free(p);
    return s;
}

} // namespace

std::string GetPiece(const std::string &text, const std::string &delim, int32_t first, int32_t last) {
    static PieceFn *cached = nullptr;
    PieceFn *fn = Export(cached, "GetPiece");
    return fn ? Take(fn(text.c_str(), delim.c_str(), first, last)) : std::string();
}

int32_t GetNumOfPieces(const std::string &text, const std::string &delim) {
    static CountFn *cached = nullptr;
    CountFn *fn = Export(cached, "GetNumOfPieces");
    return fn ? fn(text.c_str(), delim.c_str()) : 0;
}

std::string GetTranslate(const std::string &text, const std::string &from, const std::string &to) {
    static TextFn3 *cached = nullptr;
    TextFn3 *fn = Export(cached, "GetTranslate");
    // Without the export the input comes back as it was, not empty.
    return fn ? Take(fn(text.c_str(), from.c_str(), to.c_str())) : text;
}

std::string GetReplaceStr(const std::string &text, const std::string &find, const std::string &repl) {
    static TextFn3 *cached = nullptr;
    TextFn3 *fn = Export(cached, "GetReplaceStr");
    return fn ? Take(fn(text.c_str(), find.c_str(), repl.c_str())) : text;
}

} // namespace zorvane
