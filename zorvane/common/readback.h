// Reading back a record-set filing of one entry whose reply was lost.
//
// While a window puts the values of a filing into its record set it notes
// them here too: each value set at an entry that exists (an "@" removes),
// each text kept as lines, and each new entry of a multiple. After a lost
// reply the entry is read again into a fresh record set. The server files
// one request whole or not at all: a filing that adds entries stands when
// an entry is found that was not there before; one that only sets values
// stands when every value read equals the value set.
#pragma once

#include "zorvane/common/filing.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zorvane {

class FilingReadBack {
public:
    // A value set at `iens` ("0" for the entry's own fields); a pointer is
    // noted with its entry number, a removal with "@".
    void Set(const std::string &alias, const std::string &iens, const std::string &value);
    // A text whose lines (joined by CR LF or character 30) are kept below `iens`.
    void SetLines(const std::string &alias, const std::string &iens, const std::string &text);
    // A new entry of the multiple whose first field is `alias`.
    void Add(const std::string &alias);
    void Clear();
    bool Empty() const { return values_.empty() && adds_.empty(); }

    // What the entry read into `file` says. `before` gives, for a
    // multiple's alias, the entries it held before the filing.
    Landing Check(vantor::IMFile &file,
                  const std::function<std::set<std::string>(const std::string &)> &before) const;

private:
    struct Value {
        std::string alias, iens, value;
        bool lines = false;
    };
    std::vector<Value> values_;
    std::vector<std::string> adds_;
};

// The entry numbers (IENS) of the entries of a multiple of the set's
// current record.
std::set<std::string> EntryNumbers(vantor::IMFile &file, const std::string &alias);

// `entries` less `gone` and every entry below one of them.
std::set<std::string> EntriesLeft(const std::set<std::string> &entries, const std::set<std::string> &gone);

// A fresh record set on entry `ien` of `file`, its fields named by
// `define`, opened; nothing when it could not be read. Close it after use.
std::shared_ptr<vantor::IMFile> ReadEntryBack(const std::string &file, const std::string &ien,
                                              const std::function<void(vantor::IMFile &)> &define);

// What a lost filing of one entry came to: `check` runs on the entry read
// back (Unknown while the connection is closed or the entry cannot be read).
Landing SettleEntryFiling(const std::string &file, const std::string &ien,
                          const std::function<void(vantor::IMFile &)> &define,
                          const std::function<Landing(vantor::IMFile &)> &check);

// After a lost add of a patient's entry: the entry of `file` numbered
// above `last` whose field `patientField` is `patient` and whose field
// `field` holds `value` (shown or internal), passing over the entries that
// `taken` answers for. Unknown when the file could not be read.
Landing NewEntryOf(const std::string &file, const std::string &last, const std::string &patientField,
                   const std::string &patient, const std::string &field, const std::string &value,
                   std::string &found, const std::function<bool(const std::string &)> &taken = nullptr);

// After a lost deletion of entry `ien` of `file`: Filed when it is gone.
Landing SettleEntryDeletion(const std::string &file, const std::string &ien);

} // namespace zorvane
