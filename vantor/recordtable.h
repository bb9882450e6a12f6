#pragma once
// The single values of a record set: a row per record, a column per field
// name (the entry number under "IEN"). A list of ten thousand records fills
// it value by value in the order of the reply, so the values lie in one
// block, row after row, reached by row and column: nothing to build, hash
// or look up per value. Names reach their columns through a small index.

#include "vantor/strmap_core.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

class RecordTable {
public:
    // The column of `name`, added when new.
    int Column(std::string_view name);
    // The column of `name`; -1 when there is none.
    int FindColumn(std::string_view name) const;

    // Room for `rows` rows in all, so that filling them moves nothing.
    void Reserve(int rows);

    // The value at `row` (from 1) in `column`; the rows up to it are made,
    // empty, when missing.
    std::string &At(int row, int column);
    // The value at `row` under `name`; nullptr when none is held (an empty
    // one may be held).
    const std::string *Find(std::string_view name, int row) const;
    std::string Get(std::string_view name, int row) const {
        const std::string *v = Find(name, row);
        return v ? *v : std::string();
    }
    void Set(std::string_view name, int row, std::string_view value) {
        if (row >= 1) At(row, Column(name)).assign(value);
    }

    // Drops a row; the rows after it move up by one.
    void RemoveRow(int row);
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> columns_;
    size_t width_ = 0; // columns per row
    int rows_ = 0;
    std::vector<std::string, RoomAllocator<std::string>> cells_;
};

} // namespace vantor
