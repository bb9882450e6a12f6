// Numbers from outside as machine integers. A text may hold any number
// (1E20, 99999999999999999999, -3.7), and a conversion that does not fit is
// undefined, so each use names the range it can take.
#pragma once

#include <cctype>
#include <climits>
#include <cmath>
#include <string_view>

#include "vantor/numbers.h"

namespace varnix {

using vantor::LeadingNumber;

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

} // namespace varnix
