// The audio road: the block section once per host block, then the sample
// section once per frame, moving samples between the host's channel buffers
// and Samples (ProcessingHandlers.h). Nothing here allocates or locks.
#include "runtime/ProcessingHandlers.h"

#include <atomic>
#include <climits>

namespace {

constexpr int kUnset = INT_MIN;

// One count per handler for the whole process, read from the first caller's
// shell. The first store wins a compare-exchange, so concurrent first calls
// agree on one value.
std::atomic<int> singleChannelCount{kUnset};
std::atomic<int> doubleChannelCount{kUnset};

}  // namespace

int processing::ChannelCount(bool single, const TMorvane& effect, CTrell* shell) {
  std::atomic<int>& count = single ? singleChannelCount : doubleChannelCount;
  const int known = count.load(std::memory_order_acquire);
  if (known != kUnset) return known;
  int read = Trell_GetNumInputs(effect.Shell != nullptr ? effect.Shell : shell);
  if (read == kUnset) read = 0;
  int expected = kUnset;
  count.compare_exchange_strong(expected, read, std::memory_order_acq_rel);
  return count.load(std::memory_order_acquire);
}

void OnProcessReplacing(CTrell* shell, float** inputs, float** outputs, int sampleFrames) {
  OnProcessReplacingFor<TMorvane>(shell, inputs, outputs, sampleFrames);
}

void OnProcessDoubleReplacing(CTrell* shell, double** inputs, double** outputs, int sampleFrames) {
  OnProcessDoubleReplacingFor<TMorvane>(shell, inputs, outputs, sampleFrames);
}

void ResetProcessingChannelCountsForTesting() {
  singleChannelCount.store(kUnset);
  doubleChannelCount.store(kUnset);
}
