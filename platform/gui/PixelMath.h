// Turning view coordinates into whole pixels without undefined behaviour: a
// NaN becomes 0 and values beyond the int range stop at its ends.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>

namespace VSTGUI {

inline int TruncateToPixel(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);  // toward zero
}

// Narrowing to single precision: finite values beyond the float range become
// infinities of their sign instead of undefined behaviour.
inline float ToSinglePrecision(double value) {
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
    return std::signbit(value) ? -HUGE_VALF : HUGE_VALF;
  }
  return static_cast<float>(value);
}

}  // namespace VSTGUI
