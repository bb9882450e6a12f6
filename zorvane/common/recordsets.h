// Small steps of record-set work that several readers share: open, close
// and name a set's fields in one go.
#pragma once

#include "vantor/imfile.h"

#include <cstdint>
#include <initializer_list>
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

// Each alias with its field spec.
inline void SetFields(vantor::IMFile &file, std::initializer_list<std::pair<const char *, const char *>> fields) {
    for (const auto &[name, spec] : fields)
        file.put_Field(name, spec);
}

} // namespace zorvane
