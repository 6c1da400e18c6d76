// The test host's built-in signal, made to show what a level-handling effect
// does. In four passages, each a fixed share of the length:
//   0    - 20 %  a quiet tone;
//   20   - 50 %  a loud tone, while a DC offset fades in over its first third
//               (left +0.3, right -0.2) and then stays to the end;
//   50   - 62.5% silence, apart from the offset;
//   62.5 - 100%  a tone of medium level.
// The channels differ in pitch, level and offset, so that each is seen to be
// handled on its own.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/plughost/Audio.h"

namespace plughost {

// Sample `frame` of `channel` (channels from 2 up repeat 0 and 1) of a signal
// `seconds` long.
double TestSignalSample(std::size_t channel, std::size_t frame, double sampleRate, double seconds);
Audio TestSignal(int channels, double sampleRate, double seconds);

// Where each passage starts, as a share of the length, and what it is.
struct Passage {
  double start;
  const char* name;
};
const std::vector<Passage>& TestSignalPassages();

}  // namespace plughost
