/*
 * Stateless text helpers: swapping an empty value for the "@" delete marker and back, putting free
 * date and time text into a long form through DT, wrapping a paragraph into "^"-joined lines that
 * fit the printer, and collapsing blanks in typed text. The wrapping measures in the printer's
 * current font, so the font has to be set before the call.
 */
#include "zorvane/common/textroutines.h"

#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"

#include <cmath>

namespace zorvane {

std::string NullToAt(const std::string &text) { return text.empty() ? "@" : text; }

std::string AtToNull(const std::string &text) { return text == "@" ? std::string() : text; }

std::string ParseDateTimeText(std::string &text) {
    // A bare time gets today's date in front; MID and NOON are left as typed.
    if (TimeOK(text) && text != "MID" && text != "NOON")
        text = rt::Format(rt::Date(), "mm/dd/yyyy") + " " + text;
    bool hasTime = false;
    // Whether a time was given is read from the markers in the text, after that prefix.
    for (const char *marker : {":", "AM", "PM", "NOON", "MID"})
        if (text.find(marker) != std::string::npos) hasTime = true;
    const std::string full = DT(text, "mmm d, yyyy hh:nn:ss");
    // Text that DT could not make into a date is returned as DT gave it.
    if (!DateOK(full)) return full;
    auto endsWith = [](const std::string &s, const std::string &tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    const bool wholeMinutes = endsWith(full, "00");
    // Text beginning with "T", or a result at midnight, with no time marker gives the date alone.
    if ((!text.empty() && text[0] == 'T') || endsWith(full, "00:00:00")) {
        if (!hasTime) return DT(text, "mmm d, yyyy");
    }
    // Seconds of "00" are dropped from the form.
    return wholeMinutes ? DT(text, "mmm d, yyyy hh:nn") : full;
}

std::string WrapToPrinterWidth(const std::string &paragraph) {
    auto &printer = zor::printer::Printer();
    const double x = printer.TextWidth("X");
    const double w = printer.ScaleWidth();
    // If the paragraph fits at the width of "X" per character, it comes back whole without being
    // measured.
    if (x * static_cast<double>(paragraph.size()) <= w) return paragraph;
    const double roundX = std::round(x);
    // n is the number of characters a line holds, from the rounded widths: a width of 11520 with
    // "X" at 120 gives 96.
    const size_t n = roundX > 0 ? static_cast<size_t>(std::max(1.0, std::floor(std::round(w) / roundX))) : 1;

    std::string result;
    auto add = [&](const std::string &line) {
        if (result.empty()) result = line;
        else result += "^" + line;
    };
    size_t start = 0;
    size_t blank = std::string::npos;
    for (size_t i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] == ' ') blank = i;
        // The line grows one character at a time until it overflows the width.
        if (printer.TextWidth(paragraph.substr(start, i - start + 1)) <= w) continue;
        size_t next;
        if (blank != std::string::npos) {
            add(paragraph.substr(start, blank - start));
            next = blank + 1;
        } else {
            // A word wider than the line: at most N characters, and never
            // past the character that overflowed (one at least).
            size_t take = std::min(n, i - start);
            if (take == 0) take = 1;
            add(paragraph.substr(start, take));
            next = start + take;
        }
        start = next;
        blank = std::string::npos;
        // Walk on from the new line's start; no character is lost or repeated.
        i = start - 1;
        if (start >= paragraph.size()) break;
    }
    // What is left fitted, and it becomes the last line.
    if (start < paragraph.size()) add(paragraph.substr(start));
    return result;
}

std::string CollapseBlanks(const std::string &text) {
    std::string result;
    const int pieces = GetNumOfPieces(text, " ");
    for (int p = 1; p <= pieces; ++p) {
        const std::string piece = GetPiece(text, " ", p);
        if (piece.empty()) continue;
        // No blank is put before or after a comma: "SMITH ,  JOHN" becomes "SMITH,JOHN".
        if (result.empty() || piece[0] == ',' || result.back() == ',') result += piece;
        else result += " " + piece;
    }
    return result;
}

} // namespace zorvane
