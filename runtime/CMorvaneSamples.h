// One sample per audio channel for the frame being processed.
#pragma once

#include <vector>

#include "runtime/CMorvaneSliders.h"

class CMorvaneSamples : public CMorvaneSliders {
 public:
  static constexpr int kMaxChannels = 64;

  // Slot 1: the block section, once per host block.
  virtual void DoBlock() {}
  // Slot 2: the sample section, once per sample frame.
  virtual void DoSample() {}

  std::vector<double> Samples = std::vector<double>(kMaxChannels, 0.0);

 protected:
  ~CMorvaneSamples() = default;
};
