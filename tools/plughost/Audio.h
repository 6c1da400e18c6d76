// Audio as the test host holds it: planar, one vector of doubles per channel.
#pragma once

#include <cstddef>
#include <vector>

namespace plughost {

// A whole piece of audio: every channel holds frameCount samples.
struct Audio {
  double sampleRate = 44100.0;
  std::size_t frameCount = 0;
  std::vector<std::vector<double>> channels;
};

// One block on its way through the plug-in: one vector per channel, each at
// least as long as the block.
using Block = std::vector<std::vector<double>>;

}  // namespace plughost
