/*
 * Writes a text of CR LF lines into a record's line entries: the record's existing entries are
 * overwritten in turn, extra lines take the IENS that nextEntryIENS returns, and entries left over
 * are set to "@".
 */
#include "zorvane/common/recordsets.h"

#include "zorvane/common/pieces.h"

#include <vector>

namespace zorvane {

void TextToLineEntries(vantor::IMFile &file, const std::string &alias, const std::string &recordIENS,
                       const std::string &text, const std::function<std::string()> &nextEntryIENS) {
    std::vector<std::string> existing;
    // A "+" IENS is a record not yet filed, so the field set is not scanned and every line asks
    // nextEntryIENS for a new entry.
    if (recordIENS.find('+') == std::string::npos) {
        int32_t n = 0;
        file.CreateFieldSet(alias, n);
        for (int32_t k = 1; k <= n; ++k) {
            std::string iens;
            file.get_FieldSetIENs(k, iens);
            // Matching entries are kept in the order the field set lists them, and they are
            // overwritten in that order.
            if (GetPiece(iens, ",", 1) == recordIENS) existing.push_back(iens);
        }
    }
    std::vector<std::string> lines;
    if (!text.empty()) {
        const int n = GetNumOfPieces(text, "\r\n");
        for (int i = 1; i <= n; ++i) lines.push_back(GetPiece(text, "\r\n", i));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // A blank line keeps its place: an entry is never left without text.
        const std::string iens = i < existing.size() ? existing[i] : nextEntryIENS();
        file.put_Value(alias, iens, lines[i].empty() ? " " : lines[i]);
    }
    // With 3 existing entries and 1 line, entries 2 and 3 get "@", so a shortened or emptied text
    // loses its old lines.
    for (size_t i = lines.size(); i < existing.size(); ++i) file.put_Value(alias, existing[i], "@");
}

} // namespace zorvane
