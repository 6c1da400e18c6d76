// The steps of the sample section on one frame, written once for any state
// object that has the section's member names: the effect runs them on its own
// members, the plug-in benchmark on a plain struct as the bare loop that the
// audio path is measured against.
//
// Both channels go through one packed register, left in lane 0 and right in
// lane 1. Each lane does the scalar steps' IEEE operations on the same
// operands in the same order, so every value is the steps' own, bit for bit.
// Normalise selects the numerator and divisor first and then divides: the
// quotient the branch would form, with one division for both channels and no
// jump on the sign of the audio.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/ValueRules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The frame's steps are expanded into the frame loop around them, whatever
// the compiler's size limits: a call per step would pass the state through
// memory.
#if defined(__GNUC__)
#define SAMPLE_STEPS_INLINE inline __attribute__((always_inline))
#else
#define SAMPLE_STEPS_INLINE inline
#endif

namespace sample_steps {

constexpr double kDCCoefficient = 0.9999;
constexpr double kEnvelopeFloor = 0.04;
constexpr double kTargetPeak = 0.5;

// The constants as aligned pairs, one per lane, read through a pointer the
// compiler cannot see through: GCC 12 rebuilds a folded pair constant from a
// scalar with two instructions at each use, on every frame; a load from the
// table is one instruction or a memory operand.
struct alignas(16) PairConstants {
  double dc[2] = {kDCCoefficient, kDCCoefficient};
  double floor[2] = {kEnvelopeFloor, kEnvelopeFloor};
  double negativeFloor[2] = {-kEnvelopeFloor, -kEnvelopeFloor};
  double peak[2] = {kTargetPeak, kTargetPeak};
  double negativePeak[2] = {-kTargetPeak, -kTargetPeak};
  double threshold[2] = {value::kTruthThreshold, value::kTruthThreshold};
  double negativeThreshold[2] = {-value::kTruthThreshold, -value::kTruthThreshold};
  double zero[2] = {0.0, 0.0};
  double signBit[2] = {-0.0, -0.0};
  double infinity[2] = {HUGE_VAL, HUGE_VAL};
};
inline constexpr PairConstants kPairConstants{};
SAMPLE_STEPS_INLINE const PairConstants& Constants() {
  const PairConstants* table = &kPairConstants;
#if defined(__GNUC__)
  __asm__("" : "+r"(table));
#endif
  return *table;
}

#if defined(__SSE2__)
// Two doubles; a mask has all bits of a lane set where its condition holds.
struct Pair {
  __m128d v;
};
inline Pair MakePair(double left, double right) { return {_mm_set_pd(right, left)}; }
inline Pair Both(double x) { return {_mm_set1_pd(x)}; }
// A constant pair from memory, one load or a memory operand (built from a
// scalar instead, the compiler would repeat the build on every frame).
inline Pair Constant(const double (&pair)[2]) { return {_mm_load_pd(pair)}; }
// Two values into one register as two scalars: two neighbouring loads
// merged into one wide load could not take their bytes from the two narrow
// stores that just wrote them, and would wait for those on every frame.
SAMPLE_STEPS_INLINE Pair Gather(double left, double right) {
  __asm__("" : "+x"(left), "+x"(right));
  return MakePair(left, right);
}
inline double Left(Pair p) { return _mm_cvtsd_f64(p.v); }
inline double Right(Pair p) { return _mm_cvtsd_f64(_mm_unpackhi_pd(p.v, p.v)); }
inline Pair operator+(Pair a, Pair b) { return {_mm_add_pd(a.v, b.v)}; }
inline Pair operator-(Pair a, Pair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Pair operator*(Pair a, Pair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Pair operator/(Pair a, Pair b) { return {_mm_div_pd(a.v, b.v)}; }
inline Pair Greater(Pair a, Pair b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline Pair Less(Pair a, Pair b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline Pair And(Pair a, Pair b) { return {_mm_and_pd(a.v, b.v)}; }
// b where the mask is clear, +0.0 where it is set.
inline Pair Unless(Pair mask, Pair b) { return {_mm_andnot_pd(mask.v, b.v)}; }
// a where the mask is set, b elsewhere.
inline Pair Select(Pair mask, Pair a, Pair b) {
  return {_mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v))};
}
// a > b ? a : b and a < b ? a : b, which the instructions give exactly when
// no operand is NaN (no value here is).
inline Pair Larger(Pair a, Pair b) { return {_mm_max_pd(a.v, b.v)}; }
inline Pair Smaller(Pair a, Pair b) { return {_mm_min_pd(a.v, b.v)}; }
// The finite lanes: magnitude below infinity (false for NaN).
SAMPLE_STEPS_INLINE Pair Finite(Pair x) {
  const PairConstants& k = Constants();
  return {_mm_cmplt_pd(_mm_andnot_pd(_mm_load_pd(k.signBit), x.v), _mm_load_pd(k.infinity))};
}
// Two neighbouring members as one pair, for members that only this code
// writes, always as a pair.
constexpr bool kPackedPairs = true;
inline Pair LoadAdjacent(const double& first) { return {_mm_loadu_pd(&first)}; }
inline void StoreAdjacent(double& first, Pair p) { _mm_storeu_pd(&first, p.v); }
inline bool AllSet(Pair mask) { return _mm_movemask_pd(mask.v) == 3; }
#else
struct Pair {
  double l;
  double r;
};
inline Pair MakePair(double left, double right) { return {left, right}; }
inline Pair Both(double x) { return {x, x}; }
inline Pair Constant(const double (&pair)[2]) { return {pair[0], pair[1]}; }
inline Pair Gather(double left, double right) { return {left, right}; }
inline double Left(Pair p) { return p.l; }
inline double Right(Pair p) { return p.r; }
inline Pair operator+(Pair a, Pair b) { return {a.l + b.l, a.r + b.r}; }
inline Pair operator-(Pair a, Pair b) { return {a.l - b.l, a.r - b.r}; }
inline Pair operator*(Pair a, Pair b) { return {a.l * b.l, a.r * b.r}; }
inline Pair operator/(Pair a, Pair b) { return {a.l / b.l, a.r / b.r}; }
inline double MaskOf(bool holds) { return holds ? 1.0 : 0.0; }
inline Pair Greater(Pair a, Pair b) { return {MaskOf(a.l > b.l), MaskOf(a.r > b.r)}; }
inline Pair Less(Pair a, Pair b) { return {MaskOf(a.l < b.l), MaskOf(a.r < b.r)}; }
inline Pair And(Pair a, Pair b) { return {MaskOf(a.l != 0.0 && b.l != 0.0), MaskOf(a.r != 0.0 && b.r != 0.0)}; }
inline Pair Unless(Pair mask, Pair b) { return {mask.l != 0.0 ? 0.0 : b.l, mask.r != 0.0 ? 0.0 : b.r}; }
inline Pair Select(Pair mask, Pair a, Pair b) { return {mask.l != 0.0 ? a.l : b.l, mask.r != 0.0 ? a.r : b.r}; }
inline Pair Larger(Pair a, Pair b) { return {a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r}; }
inline Pair Smaller(Pair a, Pair b) { return {a.l < b.l ? a.l : b.l, a.r < b.r ? a.r : b.r}; }
inline Pair Finite(Pair x) { return {MaskOf(std::isfinite(x.l)), MaskOf(std::isfinite(x.r))}; }
constexpr bool kPackedPairs = false;
inline Pair LoadAdjacent(const double& first) { return {first, first}; }  // not used without SSE2
inline void StoreAdjacent(double&, Pair) {}
inline bool AllSet(Pair mask) { return mask.l != 0.0 && mask.r != 0.0; }
#endif

// The sanitising rule: finite lanes kept bit for bit, NaN and infinities
// +0.0. Values are nearly always finite: the test is a branch, so that the
// value itself does not wait for it.
SAMPLE_STEPS_INLINE Pair Sanitize(Pair x) {
  const Pair finite = Finite(x);
  if (AllSet(finite)) return x;
  return Select(finite, x, Both(0.0));
}

inline uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The section's per-channel state, both channels side by side.
struct Channels {
  Pair dcInput;
  Pair dcOutput;
  Pair high;
  Pair low;
};

// Steps 2 to 9 on the frame's two samples x; returns the two outputs.
SAMPLE_STEPS_INLINE Pair Steps(Channels& s, Pair x, Pair release) {
  const PairConstants& k = Constants();
  // DC blocker: y = (0.9999 * previous output + x) - previous input.
  const Pair y = Sanitize((Constant(k.dc) * s.dcOutput + x) - s.dcInput);
  s.dcOutput = y;
  s.dcInput = Sanitize(x);
  // Release while the sample is true, outside (-threshold, threshold). A
  // silent lane steps by +0.0 instead: that leaves the positive envelope as
  // it is, and the negative one too unless it is -0.0, which the floor
  // replaces either way.
  const Pair silent = And(Greater(y, Constant(k.negativeThreshold)), Less(y, Constant(k.threshold)));
  const Pair step = Unless(silent, release);
  // Then the floors (a value below 0.04 becomes 0.04, one above -0.04 becomes
  // -0.04) and the attack (a sample beyond an envelope becomes it).
  s.high = Larger(y, Larger(Sanitize(s.high - step), Constant(k.floor)));
  s.low = Smaller(y, Smaller(Sanitize(s.low + step), Constant(k.negativeFloor)));
  // Normalise: (0.5 / high) * y above zero, (-0.5 / low) * y otherwise.
  const Pair positive = Greater(y, Constant(k.zero));
  const Pair quotient =
      Select(positive, Constant(k.peak), Constant(k.negativePeak)) / Select(positive, s.high, s.low);
  return Sanitize(quotient * y);
}

// A channel whose input repeats its previous input (silence) settles: its DC
// blocker decays onto a fixed point, after a few minutes on denormals, where
// every frame repeats the last one exactly, at the price of denormal
// arithmetic. A settled channel's frame is kept here: a later frame whose
// input and state match it bit for bit takes its result without computing.
struct Settled {
  // The input of a settled frame (equal to its stored previous input); NaN
  // bits to start, which no sanitised previous input ever matches.
  uint64_t input[2] = {~uint64_t{0}, ~uint64_t{0}};
  uint64_t dcOutput[2] = {};
  uint64_t high[2] = {};
  uint64_t low[2] = {};
  uint64_t release[2] = {};
  double output[2] = {};
};

// The state after a frame and the frame's two outputs.
struct FrameResult {
  Channels state;
  Pair output;
};

// A frame with a repeated input on at least one channel. Out of line, and
// the state passes by value, so that the frame loops around it keep their
// state in registers: audio comes here only in silence or on a held value.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline FrameResult RepeatedInputFrame(Channels s, Settled& settled, double left, double right, double release) {
  const double x[2] = {left, right};
  const double dcInput[2] = {Left(s.dcInput), Right(s.dcInput)};
  const double dcOutput[2] = {Left(s.dcOutput), Right(s.dcOutput)};
  const double high[2] = {Left(s.high), Right(s.high)};
  const double low[2] = {Left(s.low), Right(s.low)};
  bool match[2];
  for (int c = 0; c < 2; ++c) {
    match[c] = Bits(x[c]) == settled.input[c] && Bits(dcInput[c]) == settled.input[c] &&
               Bits(dcOutput[c]) == settled.dcOutput[c] && Bits(high[c]) == settled.high[c] &&
               Bits(low[c]) == settled.low[c] && Bits(release) == settled.release[c];
  }
  if (match[0] && match[1]) return {s, MakePair(settled.output[0], settled.output[1])};
  // A matching channel's lane computes on zeros and keeps its settled frame.
  Channels work = s;
  Pair in = MakePair(x[0], x[1]);
  if (match[0] || match[1]) {
    const Pair keep = MakePair(match[0] ? 0.0 : 1.0, match[1] ? 0.0 : 1.0);
    const Pair live = Greater(keep, Both(0.5));
    work = {Select(live, s.dcInput, Both(0.0)), Select(live, s.dcOutput, Both(0.0)),
            Select(live, s.high, Both(kEnvelopeFloor)), Select(live, s.low, Both(-kEnvelopeFloor))};
    in = Select(live, in, Both(0.0));
  }
  const Pair computed = Steps(work, in, Both(release));
  const double out[2] = {match[0] ? settled.output[0] : Left(computed),
                         match[1] ? settled.output[1] : Right(computed)};
  const double newDcInput[2] = {match[0] ? dcInput[0] : Left(work.dcInput),
                                match[1] ? dcInput[1] : Right(work.dcInput)};
  const double newDcOutput[2] = {match[0] ? dcOutput[0] : Left(work.dcOutput),
                                 match[1] ? dcOutput[1] : Right(work.dcOutput)};
  const double newHigh[2] = {match[0] ? high[0] : Left(work.high), match[1] ? high[1] : Right(work.high)};
  const double newLow[2] = {match[0] ? low[0] : Left(work.low), match[1] ? low[1] : Right(work.low)};
  for (int c = 0; c < 2; ++c) {
    // A repeated input that left the state as it was: the frame is settled.
    const bool repeated = Bits(x[c]) == Bits(dcInput[c]);
    if (!match[c] && repeated && Bits(newDcInput[c]) == Bits(dcInput[c]) &&
        Bits(newDcOutput[c]) == Bits(dcOutput[c]) && Bits(newHigh[c]) == Bits(high[c]) &&
        Bits(newLow[c]) == Bits(low[c])) {
      settled.input[c] = Bits(x[c]);
      settled.dcOutput[c] = Bits(dcOutput[c]);
      settled.high[c] = Bits(high[c]);
      settled.low[c] = Bits(low[c]);
      settled.release[c] = Bits(release);
      settled.output[c] = out[c];
    }
  }
  const Channels after = {MakePair(newDcInput[0], newDcInput[1]), MakePair(newDcOutput[0], newDcOutput[1]),
                         MakePair(newHigh[0], newHigh[1]), MakePair(newLow[0], newLow[1])};
  return {after, MakePair(out[0], out[1])};
}

// The host-value copy (step 1), on any object with the section's members.
template <class S>
inline void CopyHostValues(S& s) {
  value::Store(s.SampleRate, s.HostSampleRate);
  value::Store(s.NumChannels, s.HostNumChannels);
  value::Store(s.BlockSize, s.HostBlockSize);
  value::Store(s.Tempo, s.HostTempo);
  value::Store(s.TimeSigNumerator, s.HostTimeSigNumerator);
  value::Store(s.TimeSigDenominator, s.HostTimeSigDenominator);
}

// Steps 2 to 10: samples[0] and samples[1] in, the same out.
template <class S>
SAMPLE_STEPS_INLINE void ChannelSteps(S& s, Settled& settled, double* samples) {
  const double left = samples[0];
  const double right = samples[1];
  // Values are read as they were written: the DC blocker's neighbouring
  // pairs whole, the envelopes (left and right apart) and the samples (the
  // processing handler writes them one by one) as scalars.
  const bool pairs = kPackedPairs && &s.DCInputR == &s.DCInputL + 1 && &s.DCOutputR == &s.DCOutputL + 1 &&
                     &s.OutputR == &s.OutputL + 1;
  Channels c = {pairs ? LoadAdjacent(s.DCInputL) : Gather(s.DCInputL, s.DCInputR),
                pairs ? LoadAdjacent(s.DCOutputL) : Gather(s.DCOutputL, s.DCOutputR), Gather(s.PeakHighL, s.PeakHighR),
                Gather(s.PeakLowL, s.PeakLowR)};
  Pair out;
  if (Bits(left) == Bits(s.DCInputL) || Bits(right) == Bits(s.DCInputR)) {
    const FrameResult result = RepeatedInputFrame(c, settled, left, right, s.ReleasePerSample);
    c = result.state;
    out = result.output;
  } else {
    out = Steps(c, Gather(left, right), Both(s.ReleasePerSample));
  }
  if (pairs) {
    StoreAdjacent(s.DCInputL, c.dcInput);
    StoreAdjacent(s.DCOutputL, c.dcOutput);
    StoreAdjacent(s.OutputL, out);
  } else {
    s.DCInputL = Left(c.dcInput);
    s.DCInputR = Right(c.dcInput);
    s.DCOutputL = Left(c.dcOutput);
    s.DCOutputR = Right(c.dcOutput);
    s.OutputL = Left(out);
    s.OutputR = Right(out);
  }
  s.PeakHighL = Left(c.high);
  s.PeakHighR = Right(c.high);
  s.PeakLowL = Left(c.low);
  s.PeakLowR = Right(c.low);
  samples[0] = Left(out);
  samples[1] = Right(out);
}

// The whole section on one frame.
template <class S>
SAMPLE_STEPS_INLINE void Frame(S& s, Settled& settled, double* samples) {
  CopyHostValues(s);
  ChannelSteps(s, settled, samples);
}

// The members the channel steps read and write, held apart from the object
// for a run of frames: a frame's stores to the host's buffers could alias
// the object's members, so on the object itself the state would go through
// memory on every frame; in locals it stays in registers.
struct ChannelMembers {
  double ReleasePerSample;
  double DCInputL, DCInputR, DCOutputL, DCOutputR;
  double PeakHighL, PeakLowL, PeakHighR, PeakLowR;
  double OutputL, OutputR;
};

template <class S>
inline ChannelMembers ChannelMembersOf(const S& s) {
  return {s.ReleasePerSample, s.DCInputL,  s.DCInputR,  s.DCOutputL, s.DCOutputR, s.PeakHighL,
          s.PeakLowL,         s.PeakHighR, s.PeakLowR, s.OutputL,   s.OutputR};
}

template <class S>
inline void PutChannelMembers(S& s, const ChannelMembers& m) {
  s.DCInputL = m.DCInputL;
  s.DCInputR = m.DCInputR;
  s.DCOutputL = m.DCOutputL;
  s.DCOutputR = m.DCOutputR;
  s.PeakHighL = m.PeakHighL;
  s.PeakLowL = m.PeakLowL;
  s.PeakHighR = m.PeakHighR;
  s.PeakLowR = m.PeakLowR;
  s.OutputL = m.OutputL;
  s.OutputR = m.OutputR;
}

// The whole section on a run of two-channel frames (at least one), from the
// input buffers to the output buffers: on each frame what Frame does, in the
// same order, with the channels' state in locals for the run and written
// back after it, and samples[0] and samples[1] left as the last frame left
// them. toOutput converts a sample to the buffers' type.
template <class S, typename Sample, class ToOutput>
SAMPLE_STEPS_INLINE void StereoRun(S& s, Settled& settled, double* samples, const Sample* inLeft,
                                   const Sample* inRight, Sample* outLeft, Sample* outRight, int frames,
                                   ToOutput toOutput) {
  ChannelMembers channels = ChannelMembersOf(s);
  double frame[2] = {samples[0], samples[1]};
  for (int j = 0; j < frames; ++j) {
    frame[0] = static_cast<double>(inLeft[j]);
    frame[1] = static_cast<double>(inRight[j]);
    CopyHostValues(s);
    ChannelSteps(channels, settled, frame);
    outLeft[j] = toOutput(frame[0]);
    outRight[j] = toOutput(frame[1]);
  }
  PutChannelMembers(s, channels);
  samples[0] = frame[0];
  samples[1] = frame[1];
}

}  // namespace sample_steps
