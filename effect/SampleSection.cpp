// Once per frame on channels 0 and 1: a DC blocker, then a peak normaliser
// that follows the positive and negative peaks separately (instant attack,
// linear release while the signal is not silent, floors at +-0.04) and scales
// each half-wave so its peak lands at +-0.5.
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

inline void Normalise(double sample, double high, double low, double& output) {
  if (sample > 0.0) {
    Store(output, (kTargetPeak / high) * sample);
  } else {
    Store(output, (-kTargetPeak / low) * sample);
  }
}
}  // namespace

void TMorvaneEffect::DoSample() {
  double* samples = Samples.data();
  CopyHostValues();
  BlockDC(samples[0], DCOutputL, DCInputL);
  BlockDC(samples[1], DCOutputR, DCInputR);
  Release(samples[0], PeakHighL, PeakLowL, ReleasePerSample);
  Release(samples[1], PeakHighR, PeakLowR, ReleasePerSample);
  Floor(PeakHighL, PeakLowL);
  Floor(PeakHighR, PeakLowR);
  Attack(samples[0], PeakHighL, PeakLowL);
  Attack(samples[1], PeakHighR, PeakLowR);
  Normalise(samples[0], PeakHighL, PeakLowL, OutputL);
  Normalise(samples[1], PeakHighR, PeakLowR, OutputR);
  Store(samples[0], OutputL);
  Store(samples[1], OutputR);
}
