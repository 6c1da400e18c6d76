// Narrowing doubles to floats without undefined behaviour, for every layer
// that hands single-precision values on: audio, parameters, data files, the
// editor kit and the test host.
#pragma once

#include <cfloat>
#include <cmath>

// Rounds to the nearest float; finite values beyond the float range become
// infinities of their sign instead of an undefined conversion.
inline float ToSinglePrecision(double value) {
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
    return std::signbit(value) ? -HUGE_VALF : HUGE_VALF;
  }
  return static_cast<float>(value);
}
