/*
 * Holds the plain C++ logic behind the exported text, registry and version routines. FindDelimiter
 * is the one search primitive: CountPieces and ExtractPieces both walk delimiter occurrences
 * through it, and each next search starts one character after the previous occurrence's start.
 * RegistryValueText turns a typed registry value into a type name, optionally followed by char 30
 * and the value. ReadFileVersionItem scans a whole file for marker-framed "Name=text" blocks and
 * checks them with ParseBlock. Results cross to C callers through AllocText, whose malloc'ed
 * copies the caller frees.
 */
#include "wexlib/core.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace wexlib {

// A start equal to the text's size passes the range check but finds nothing, so it also yields -1.
long FindDelimiter(std::string_view text, std::string_view delim, long start) {
    if (start < 0) start = 0;
    if (text.empty() || delim.empty() || static_cast<size_t>(start) > text.size()) return -1;
    size_t at = text.find(delim, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<long>(at);
}

// Count starts at 1, so text with no delimiter, empty text or an empty delimiter gives 1. For
// example, "a^^^^b" with "^^" finds occurrences at 1, 2 and 3 and gives 4.
long CountPieces(std::string_view text, std::string_view delim) {
    long count = 1;
    long at = FindDelimiter(text, delim, 0);
    while (at >= 0) {
        ++count;
        at = FindDelimiter(text, delim, at + 1);
    }
    return count;
}

// Piece i begins after the delimiter that ends piece i-1. If the text runs out before `last`, end
// stays at the text's length. If it runs out before `first`, start stays there too. Trace for
// "x::y::z", "::", 2 to 3: the occurrences are at 1 and 4, so start is 3, end is 7, and the result
// is "y::z".
std::string ExtractPieces(std::string_view text, std::string_view delim, long first, long last) {
    if (first < 1) first = 1;
    // Clamping `last` means (2, -1) returns piece 2 alone.
    if (last < first) last = first;
    const long len = static_cast<long>(text.size());
    const long dlen = static_cast<long>(delim.size());
    long start = len, end = len;
    long pieceStart = 0;
    long previous = -1;
    for (long i = 1;; ++i) {
        long occurrence = FindDelimiter(text, delim, previous + 1);
        if (i == first) start = pieceStart;
        if (i == last && occurrence >= 0) end = occurrence;
        if (occurrence < 0 || i == last) break;
        pieceStart = occurrence + dlen;
        previous = occurrence;
    }
    // Overlapping occurrences can close a piece before it opens. For "a^^^^b" with "^^", piece 2
    // starts at 3 but ends at the occurrence at 2, so the result is "".
    if (end < start) return std::string();
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Types 4, 5 and 7 give the name and separator with no value, and types 0, 6 and 8 give the name
// only. Type 1 stops at the first NUL.
std::string RegistryValueText(long type, const std::string &data) {
    const std::string rs(1, '\x1e');
    switch (type) {
        case 0: return "Undefined Value Type";
        case 1: {
            size_t nul = data.find('\0');
            return "String" + rs + data.substr(0, nul);
        }
        case 2: return "Expandable String" + rs + data;
        case 3: {
            static const char kHex[] = "0123456789ABCDEF";
            std::string out = "Binary Data" + rs;
            for (unsigned char b : data) {
                // The high digit is dropped only when it is zero, so bytes 0A FF 01 00 become "A
                // FF 1 0 ".
                if (b >= 16) out += kHex[b >> 4];
                out += kHex[b & 15];
                out += ' ';
            }
            return out;
        }
        case 4: return "Little Endian" + rs;
        case 5: return "Big Endian" + rs;
        case 6: return "Unicode Link";
        case 7: return "Multiple Strings" + rs;
        case 8: return "Resource List";
        default: return "Invalid Type";
    }
}

namespace {

// Files larger than this are not searched for version data.
constexpr std::streamoff kMaxVersionScan = 512LL * 1024 * 1024;

// Parses one block body ("Name=text\n" lines); false when it is not one.
bool ParseBlock(const std::string &body, const std::string &item, std::string &text, bool &found) {
    // A body is accepted only if every line ends in '\n', has a non-empty name before '=', and
    // holds no control characters. An empty body is accepted with found left false.
    found = false;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t nl = body.find('\n', pos);
        if (nl == std::string::npos) return false;
        std::string line = body.substr(pos, nl - pos);
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        for (unsigned char c : line)
            if (c < 32) return false;
        // The name must match exactly and case-sensitively, and the first matching line wins over
        // later ones.
        if (!found && line.compare(0, eq, item) == 0 && eq == item.size()) {
            text = line.substr(eq + 1);
            found = true;
        }
        pos = nl + 1;
    }
    return true;
}

}  // namespace

// Folders, unreadable paths and files over the size cap are rejected before the whole file is read
// into memory. Each marker occurrence opens a candidate body that runs to the next '\003'.
bool ReadFileVersionItem(const std::string &fileName, const std::string &item, std::string &text) {
    if (fileName.empty() || item.empty()) return false;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size > kMaxVersionScan) return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Built here rather than written as one literal, so that this library's
    // own code holds no copy of the marker.
    std::string marker = "\001ZorFileVersion";
    marker += "Info\002";
    size_t at = content.find(marker);
    while (at != std::string::npos) {
        size_t bodyStart = at + marker.size();
        size_t end = content.find('\003', bodyStart);
        if (end == std::string::npos) return false;
        bool found = false;
        std::string value;
        // A body that fails to parse is skipped, and the search resumes one byte after that
        // marker.
        if (ParseBlock(content.substr(bodyStart, end - bodyStart), item, value, found)) {
            // The first well-formed block decides the result, so a valid block lacking the item
            // ends the search even if later blocks exist.
            if (!found) return false;
            text = value;
            return true;
        }
        at = content.find(marker, at + 1);
    }
    return false;
}

// An empty text and a failed allocation both give null.
char *AllocText(const std::string &text) {
    if (text.empty()) return nullptr;
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

}  // namespace wexlib
