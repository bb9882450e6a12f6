// Whole numbers read from text, held to the range of their use. Header
// only: the stand-in reads its requests' numbers the same way.
#pragma once

#include <cctype>
#include <climits>
#include <string_view>

namespace vantor {

// The whole number a text starts with (blanks, a sign, digits, as atol reads
// it), held to lo..hi; no digits count as 0. Numbers from the server, the
// registry or a request may have any number of digits: each use says the
// range it can take.
inline long long LeadingNumber(std::string_view s, long long lo, long long hi) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+'))
    negative = s[i++] == '-';
  // Past the widest range the digits no longer matter: below or above it.
  constexpr unsigned long long kMagnitude = 1ULL << 63; // of LLONG_MIN
  unsigned long long n = 0;
  bool beyond = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    if (beyond || n > (kMagnitude - d) / 10)
      beyond = true;
    else
      n = n * 10 + d;
  }
  long long v;
  if (negative)
    v = beyond || n == kMagnitude ? LLONG_MIN : -static_cast<long long>(n);
  else
    v = beyond || n >= kMagnitude ? LLONG_MAX : static_cast<long long>(n);
  return v < lo ? lo : v > hi ? hi : v;
}

} // namespace vantor
