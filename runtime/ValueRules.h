// The value rules that every generated section and the runtime follow when
// they store, test and convert effect values. All are exact IEEE operations:
// the build never uses fast-math, so NaN, infinities and -0.0 behave as below.
#pragma once

#include <cmath>
#include <cstdint>

namespace value {

constexpr double kTruthThreshold = 0.00001;
constexpr double kRoundingBias = 0.0001;
constexpr int kLoopCap = 1000000;

// A stored value: NaN and infinities become +0.0; everything else (-0.0 and
// denormals included) is kept bit for bit.
inline double Sanitize(double x) { return std::isfinite(x) ? x : 0.0; }

// Every store a section makes goes through here.
inline void Store(double& target, double x) { target = Sanitize(x); }

// True unless strictly inside (-threshold, threshold); NaN is true.
inline bool IsTrue(double x) { return !(x > -kTruthThreshold && x < kTruthThreshold); }

// Two values differ when their difference is true.
inline bool Differ(double a, double b) { return IsTrue(a - b); }

// A condition's result as a section value.
inline double Condition(bool holds) { return holds ? 1.0 : 0.0; }

// Bias towards the sign, then truncate. NaN and sums outside the 32-bit range
// give INT32_MIN, as the x86 conversion does, without undefined behaviour.
inline int32_t RoundToInt(double x) {
  const double sum = x < 0.0 ? x - kRoundingBias : x + kRoundingBias;
  if (!(sum > -2147483649.0 && sum < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

// Plain truncation to 64 bits for the bitwise operations of the sections;
// NaN and out-of-range values give INT64_MIN.
inline int64_t TruncateToInt64(double x) {
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// A section's do-while loop: the body runs once, then again while the
// condition is true, at most kLoopCap times in all.
template <typename Body, typename Cond>
inline void CappedDoWhile(Body body, Cond condition) {
  int remaining = kLoopCap;
  do {
    body();
  } while (IsTrue(condition()) && --remaining > 0);
}

}  // namespace value
