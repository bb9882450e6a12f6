// Small steps of record-set work that several readers share: open, close
// and name a set's fields in one go.
#pragma once

#include "vantor/imfile.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace zorvane {

inline bool OpenRecordSet(vantor::IMFile &file) {
    int16_t ok = 0;
    file.OpenFile(ok);
    return ok != 0;
}

inline void CloseRecordSet(vantor::IMFile &file) {
    int16_t closed = 0;
    file.CloseFile(closed);
}

inline bool IsOpen(vantor::IMFile &file) {
    int16_t open = 0;
    file.get_IsFileOpen(open);
    return open != 0;
}

// Closing frees what the server keeps for the set.
inline void CloseIfOpen(vantor::IMFile &file) {
    if (IsOpen(file)) CloseRecordSet(file);
}

// Each alias with its field spec.
inline void SetFields(vantor::IMFile &file, std::initializer_list<std::pair<const char *, const char *>> fields) {
    for (const auto &[name, spec] : fields)
        file.put_Field(name, spec);
}

// Reads every batch the server has left into the opened record set. False
// when the server had more but the next batch did not come.
inline bool ReadEveryBatch(vantor::IMFile &file) {
    for (int16_t more = 0; file.get_IsMore(more), more;) {
        int16_t got = 0;
        file.GetMore(got);
        if (!got) return false;
    }
    return true;
}

// Runs `row` for every record of the opened record set: with `readAll` batch
// after batch while the server has more, else the first batch alone. False
// when the server had more but the next batch did not come.
template <typename Row> bool ForEachRecord(vantor::IMFile &file, bool readAll, Row row) {
    for (;;) {
        int16_t eof = 0;
        for (file.get_EOF(eof); !eof; file.get_EOF(eof)) {
            row();
            file.MoveNext();
        }
        int16_t more = 0;
        file.get_IsMore(more);
        if (!readAll || !more) return true;
        int16_t got = 0;
        file.GetMore(got);
        if (!got) return false;
    }
}

// Writes `text` (lines joined by CR LF) into a text kept as a multiple of
// one line per entry of the record `recordIENS`: the record's existing line
// entries are overwritten in order, further lines become new entries at the
// IENS `nextEntryIENS` gives, and entries past the last line are removed,
// so an emptied text is removed, not left as it was. A record not yet
// filed ("+" in its IENS) has no entries to overwrite.
void TextToLineEntries(vantor::IMFile &file, const std::string &alias, const std::string &recordIENS,
                       const std::string &text, const std::function<std::string()> &nextEntryIENS);

} // namespace zorvane
