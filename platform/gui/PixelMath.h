// Turning view coordinates into whole pixels without undefined behaviour: a
// NaN becomes 0 and values beyond the int range stop at its ends.
#pragma once

#include <climits>
#include <cmath>

#include "platform/NumericNarrowing.h"

namespace VSTGUI {

inline int TruncateToPixel(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);  // toward zero
}

// The kit narrows coordinates and angles by the rule every layer shares.
using ::ToSinglePrecision;

}  // namespace VSTGUI
