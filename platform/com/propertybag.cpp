/*
 * Keeps named values in the order first written, matching names without regard to case, so Write
 * replaces the value under any casing of an existing name and keeps its first spelling.
 */
#include "platform/com/propertybag.h"

#include <QString>

namespace zor::com {

namespace {

bool SameName(const std::string &a, const std::string &b) {
    // Each byte is taken as one Latin-1 character, so "Caption" matches "CAPTION".
    return QString::fromLatin1(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void PropertyBag::Write(const std::string &name, const Variant &value) {
    for (auto &item : items_) {
        if (SameName(item.first, name)) {
            item.second = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

Variant PropertyBag::Read(const std::string &name, const Variant &fallback) const {
    for (const auto &item : items_)
        if (SameName(item.first, name)) return item.second;
    // Returned when no name matches.
    return fallback;
}

bool PropertyBag::Has(const std::string &name) const {
    for (const auto &item : items_)
        if (SameName(item.first, name)) return true;
    return false;
}

} // namespace zor::com
