// The audio road: the block section once per host block, then the sample
// section once per frame, moving samples between the host's channel buffers
// and Samples. Nothing here allocates or locks.
#include <atomic>
#include <climits>

#include "platform/NumericNarrowing.h"
#include "runtime/TMorvane.h"
#include "runtime/TrellHandlers.h"

namespace {

constexpr int kUnset = INT_MIN;

// One count per handler for the whole process, read from the first caller's
// shell. The first store wins a compare-exchange, so concurrent first calls
// agree on one value.
std::atomic<int> singleChannelCount{kUnset};
std::atomic<int> doubleChannelCount{kUnset};

int ChannelCountOnce(std::atomic<int>& count, const TMorvane& effect, CTrell* shell) {
  const int known = count.load(std::memory_order_acquire);
  if (known != kUnset) return known;
  int read = Trell_GetNumInputs(effect.Shell != nullptr ? effect.Shell : shell);
  if (read == kUnset) read = 0;
  int expected = kUnset;
  count.compare_exchange_strong(expected, read, std::memory_order_acq_rel);
  return count.load(std::memory_order_acquire);
}

// More channels than Samples holds are cut to the first 64: the channels from
// 64 up are neither read nor written.
int UsableChannels(int count) { return count > CMorvaneSamples::kMaxChannels ? CMorvaneSamples::kMaxChannels : count; }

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
Sample FromSamples(double value);
template <>
float FromSamples<float>(double value) {
  return ToSinglePrecision(value);
}
template <>
double FromSamples<double>(double value) {
  return value;
}

template <typename Sample>
void ProcessBlock(TMorvane& effect, int channels, Sample** inputs, Sample** outputs, int sampleFrames) {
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

}  // namespace

void OnProcessReplacing(CTrell* shell, float** inputs, float** outputs, int sampleFrames) {
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return;
  const int channels = UsableChannels(ChannelCountOnce(singleChannelCount, *effect, shell));
  ProcessBlock(*effect, channels, inputs, outputs, sampleFrames);
}

void OnProcessDoubleReplacing(CTrell* shell, double** inputs, double** outputs, int sampleFrames) {
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return;
  const int channels = UsableChannels(ChannelCountOnce(doubleChannelCount, *effect, shell));
  ProcessBlock(*effect, channels, inputs, outputs, sampleFrames);
}

void ResetProcessingChannelCountsForTesting() {
  singleChannelCount.store(kUnset);
  doubleChannelCount.store(kUnset);
}
