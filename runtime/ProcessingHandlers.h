// The processing handlers (slots 25 and 26) as templates on the effect's
// class. The runtime's OnProcessReplacing and OnProcessDoubleReplacing are
// these for TMorvane: the sample section runs through the virtual operation,
// one call per frame. An entry point that creates the effect object knows its
// class; where that class is final and its DoSample is visible, the handlers
// instantiated for it make the per-frame call a direct one, which the
// compiler expands into the frame loop, and an effect that runs a stereo
// block itself (DoStereoSamples) is given the whole block. The behaviour is
// the same.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/NumericNarrowing.h"
#include "runtime/TMorvane.h"
#include "runtime/TrellHandlers.h"

namespace processing {

// The channel count of the single-precision (single true) or the
// double-precision handler, read from the shell on that handler's first call
// in the process and shared by every instantiation.
int ChannelCount(bool single, const TMorvane& effect, CTrell* shell);

// More channels than Samples holds are cut to the first 64: the channels from
// 64 up are neither read nor written.
inline int UsableChannels(int count) {
  return count > CMorvaneSamples::kMaxChannels ? CMorvaneSamples::kMaxChannels : count;
}

// A buffer array the block may use: the array and each of its first
// `channels` entries are present. Checked once per block.
template <typename Sample>
bool EveryChannelPresent(Sample* const* buffers, int channels) {
  if (buffers == nullptr) return false;
  for (int c = 0; c < channels; ++c) {
    if (buffers[c] == nullptr) return false;
  }
  return true;
}

// Samples hold doubles; single-precision outputs take them rounded to float.
template <typename Sample>
inline Sample FromSamples(double value) {
  if constexpr (sizeof(Sample) == sizeof(float)) {
    return ToSinglePrecision(value);
  } else {
    return value;
  }
}

template <typename Sample>
struct ToOutput {
  Sample operator()(double value) const { return FromSamples<Sample>(value); }
};

// Effect runs a stereo block itself: it has DoStereoSamples(inLeft, inRight,
// outLeft, outRight, frames, toOutput), the same as DoSample on each frame
// with the samples moved as below.
template <class Effect, typename Sample, class = void>
struct RunsStereoSamples : std::false_type {};
template <class Effect, typename Sample>
struct RunsStereoSamples<Effect, Sample,
                         std::void_t<decltype(std::declval<Effect&>().DoStereoSamples(
                             std::declval<const Sample*>(), std::declval<const Sample*>(), std::declval<Sample*>(),
                             std::declval<Sample*>(), 0, ToOutput<Sample>{}))>> : std::true_type {};

// The block section once, then the sample section once per frame.
template <class Effect, typename Sample>
void ProcessBlock(Effect& effect, int channels, Sample** inputs, Sample** outputs, int sampleFrames) {
  effect.DoBlock();
  if (sampleFrames <= 0) return;
  // A missing array or channel leaves the outputs untouched.
  if (channels > 0 && !(EveryChannelPresent(inputs, channels) && EveryChannelPresent(outputs, channels))) return;
  double* samples = effect.Samples.data();
  if (channels == 2) {
    const Sample* inLeft = inputs[0];
    const Sample* inRight = inputs[1];
    Sample* outLeft = outputs[0];
    Sample* outRight = outputs[1];
    if constexpr (RunsStereoSamples<Effect, Sample>::value) {
      effect.DoStereoSamples(inLeft, inRight, outLeft, outRight, sampleFrames, ToOutput<Sample>{});
      return;
    }
    for (int j = 0; j < sampleFrames; ++j) {
      samples[0] = static_cast<double>(inLeft[j]);
      samples[1] = static_cast<double>(inRight[j]);
      effect.DoSample();
      outLeft[j] = FromSamples<Sample>(samples[0]);
      outRight[j] = FromSamples<Sample>(samples[1]);
    }
    return;
  }
  for (int j = 0; j < sampleFrames; ++j) {
    for (int c = channels - 1; c >= 0; --c) samples[c] = static_cast<double>(inputs[c][j]);
    effect.DoSample();
    for (int c = channels - 1; c >= 0; --c) outputs[c][j] = FromSamples<Sample>(samples[c]);
  }
}

// One block through the effect object of the shell, which must be of class
// Effect (or derived from it).
template <class Effect, typename Sample>
void ProcessShellBlock(CTrell* shell, Sample** inputs, Sample** outputs, int sampleFrames) {
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return;
  const bool single = sizeof(Sample) == sizeof(float);
  const int channels = UsableChannels(ChannelCount(single, *effect, shell));
  ProcessBlock(*static_cast<Effect*>(effect), channels, inputs, outputs, sampleFrames);
}

}  // namespace processing

template <class Effect>
void OnProcessReplacingFor(CTrell* shell, float** inputs, float** outputs, int sampleFrames) {
  processing::ProcessShellBlock<Effect>(shell, inputs, outputs, sampleFrames);
}

template <class Effect>
void OnProcessDoubleReplacingFor(CTrell* shell, double** inputs, double** outputs, int sampleFrames) {
  processing::ProcessShellBlock<Effect>(shell, inputs, outputs, sampleFrames);
}
