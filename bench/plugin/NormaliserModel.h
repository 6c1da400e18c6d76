// A plain model of the effect's per-channel arithmetic, written apart from the
// plug-in's sections: a DC blocker, then a peak normaliser with separate
// positive and negative envelopes. End-to-end and section tests compare the
// plug-in with it sample for sample.
#pragma once

#include <cmath>

namespace model {

struct Channel {
  double dcIn = 0.0;
  double dcOut = 0.0;
  double high = 0.0;
  double low = 0.0;
};

inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// One sample of one channel; `release` is 0.05 / sample rate.
inline double Step(Channel& ch, double x, double release) {
  const double y = Finite((0.9999 * ch.dcOut + x) - ch.dcIn);
  ch.dcOut = y;
  ch.dcIn = Finite(x);
  if (!(y > -0.00001 && y < 0.00001)) {
    ch.high -= release;
    ch.low += release;
  }
  if (ch.high < 0.04) ch.high = 0.04;
  if (ch.low > -0.04) ch.low = -0.04;
  if (y > ch.high) ch.high = y;
  if (y < ch.low) ch.low = y;
  return Finite(y > 0.0 ? (0.5 / ch.high) * y : (-0.5 / ch.low) * y);
}

// A resume clears the DC blockers and keeps the envelopes.
inline void Resume(Channel& ch) { ch.dcIn = ch.dcOut = 0.0; }

}  // namespace model
