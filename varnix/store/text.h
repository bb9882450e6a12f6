// Tests and changes of plain text that every part of the stand-in makes.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace varnix {

// Digits only, and at least one.
inline bool AllDigits(const std::string &s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// An entry number: a whole number above 0, no leading zero, short enough
// for the store.
inline bool IsEntryNumber(const std::string &s) { return AllDigits(s) && s.size() < 16 && s[0] != '0'; }

inline std::string UpperCase(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace varnix
