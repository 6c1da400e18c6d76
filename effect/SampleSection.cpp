// Once per frame on channels 0 and 1: a DC blocker, then a peak normaliser
// that follows the positive and negative peaks separately (instant attack,
// linear release while the signal is not silent, floors at +-0.04) and scales
// each half-wave so its peak lands at +-0.5.
#include <cstdint>
#include <cstring>

#include "effect/TMorvaneEffect.h"
#include "runtime/ValueRules.h"

using value::Store;

namespace {
constexpr double kDCCoefficient = 0.9999;
constexpr double kEnvelopeFloor = 0.04;
constexpr double kTargetPeak = 0.5;

inline void BlockDC(double& sample, double& previousOutput, double& previousInput) {
  const double x = sample;
  const double y = (kDCCoefficient * previousOutput + x) - previousInput;
  Store(previousOutput, y);
  Store(previousInput, x);
  Store(sample, y);
}

inline void Release(double sample, double& high, double& low, double step) {
  if (value::IsTrue(sample)) {
    Store(high, high - step);
    Store(low, low + step);
  }
}

inline void Floor(double& high, double& low) {
  if (high < kEnvelopeFloor) Store(high, kEnvelopeFloor);
  if (low > -kEnvelopeFloor) Store(low, -kEnvelopeFloor);
}

inline void Attack(double sample, double& high, double& low) {
  if (sample > high) Store(high, sample);
  if (sample < low) Store(low, sample);
}

// One of two values by a mask of bits, so that the compiler cannot turn the
// choice back into a jump that audio mispredicts on every change of sign.
inline double Choose(bool first, double a, double b) {
  uint64_t bitsA, bitsB;
  std::memcpy(&bitsA, &a, sizeof a);
  std::memcpy(&bitsB, &b, sizeof b);
  const uint64_t mask = 0 - static_cast<uint64_t>(first);
  const uint64_t chosen = (bitsA & mask) | (bitsB & ~mask);
  double result;
  std::memcpy(&result, &chosen, sizeof result);
  return result;
}

// Both quotients are formed and one is chosen: the values of the branch.
inline void Normalise(double sample, double high, double low, double& output) {
  const double positive = (kTargetPeak / high) * sample;
  const double negative = (-kTargetPeak / low) * sample;
  Store(output, Choose(sample > 0.0, positive, negative));
}
}  // namespace

// The steps work on local copies of the members, written back at the end:
// the values and their order are those of the steps, but the per-frame state
// stays in registers instead of going through memory on every store.
void TMorvaneEffect::DoSample() {
  CopyHostValues();
  double* samples = Samples.data();
  double left = samples[0];
  double right = samples[1];
  double dcInputL = DCInputL, dcInputR = DCInputR;
  double dcOutputL = DCOutputL, dcOutputR = DCOutputR;
  double highL = PeakHighL, lowL = PeakLowL;
  double highR = PeakHighR, lowR = PeakLowR;
  const double release = ReleasePerSample;

  BlockDC(left, dcOutputL, dcInputL);
  BlockDC(right, dcOutputR, dcInputR);
  Release(left, highL, lowL, release);
  Release(right, highR, lowR, release);
  Floor(highL, lowL);
  Floor(highR, lowR);
  Attack(left, highL, lowL);
  Attack(right, highR, lowR);
  double outputL = 0.0;
  double outputR = 0.0;
  Normalise(left, highL, lowL, outputL);
  Normalise(right, highR, lowR, outputR);

  DCInputL = dcInputL;
  DCInputR = dcInputR;
  DCOutputL = dcOutputL;
  DCOutputR = dcOutputR;
  PeakHighL = highL;
  PeakLowL = lowL;
  PeakHighR = highR;
  PeakLowR = lowR;
  OutputL = outputL;
  OutputR = outputR;
  Store(samples[0], outputL);
  Store(samples[1], outputR);
}
