#pragma once
// Named values a control saves and loads: its persisted properties, kept in
// the order they were written, with the version of the property set.

#include "platform/com/variant.h"

#include <string>
#include <utility>
#include <vector>

namespace zor::com {

class PropertyBag {
public:
    // Replaces the value of a name already written, or adds it at the end.
    void Write(const std::string &name, const Variant &value);
    // The value written under the name (case ignored), or `fallback`.
    Variant Read(const std::string &name, const Variant &fallback = Variant()) const;
    bool Has(const std::string &name) const;
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    const std::vector<std::pair<std::string, Variant>> &Items() const { return items_; }

    // Version of the property set, major in the high word.
    long Version = 0;

private:
    std::vector<std::pair<std::string, Variant>> items_;
};

} // namespace zor::com
