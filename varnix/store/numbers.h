// Numbers from outside as machine integers. A text may hold any number
// (1E20, 99999999999999999999, -3.7), and a conversion that does not fit is
// undefined, so each use names the range it can take.
#pragma once

#include <cctype>
#include <climits>
#include <cmath>
#include <string_view>

namespace varnix {

// v cut toward zero, as M takes a number where it wants an integer, then
// held to lo..hi; not a number counts as 0.
inline long long ClampedInteger(double v, long long lo, long long hi) {
  if (std::isnan(v))
    v = 0;
  // Compared as doubles first: only a value inside the range is converted.
  if (!(v > static_cast<double>(lo)))
    return lo;
  if (!(v < static_cast<double>(hi)))
    return hi;
  const long long n = static_cast<long long>(std::trunc(v));
  return n < lo ? lo : n > hi ? hi : n;
}

// The whole number a text starts with (blanks, a sign, digits, as atol reads
// it), held to lo..hi; no digits count as 0.
inline long long LeadingInteger(std::string_view s, long long lo, long long hi) {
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

} // namespace varnix
