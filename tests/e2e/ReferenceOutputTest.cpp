// The built plug-in's output for a fixed signal, as a hash checked in once:
// every target (the Linux .so, the Windows DLL under Wine) must give these
// bits exactly, in both precisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "tools/plughost/PlugHost.h"

#ifndef TRELL_PLUGIN_PATH
#error "the end-to-end tests need the path of the built plug-in file"
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 2 * kRate;
constexpr int kBlock = 512;

// The same samples on every target: integer noise and integer ramps scaled by
// powers of two, no library maths. Channel 1 is channel 0's mirror plus noise.
class FixedSignal {
 public:
  double next(int frame, int channel) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(static_cast<int32_t>(state)) / 2147483648.0;  // [-1, 1)
    const int period = 200;
    const int phase = frame % period;
    const double triangle = static_cast<double>(phase < period / 2 ? phase : period - phase) / 50.0 - 1.0;
    const double sign = channel == 0 ? 1.0 : -1.0;
    if (frame < kRate / 2) return 0.25 + 0.03125 * noise + sign * 0.0625 * triangle;  // offset, quiet
    if (frame < kRate) return 0.875 * noise * sign;                                     // loud
    if (frame < 3 * kRate / 2) return 0.0;                                              // silence
    return sign * 0.375 * triangle + 0.0078125 * noise;                                 // medium tone
  }

 private:
  uint32_t state = 12345u;
};

struct Fnv1a {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
};

template <typename Sample>
uint64_t OutputHash() {
  std::string error;
  auto plugin = plughost::Plugin::Load(TRELL_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin == nullptr) return 0;
  plugin->open();
  plugin->setSampleRate(static_cast<float>(kRate));
  plugin->setBlockSize(kBlock);
  plugin->resume();

  FixedSignal signal;
  std::vector<Sample> in[2] = {std::vector<Sample>(kBlock), std::vector<Sample>(kBlock)};
  std::vector<Sample> out[2] = {std::vector<Sample>(kBlock), std::vector<Sample>(kBlock)};
  Fnv1a hash;
  for (int start = 0; start < kFrames; start += kBlock) {
    for (int j = 0; j < kBlock; ++j) {
      for (int c = 0; c < 2; ++c) in[c][j] = static_cast<Sample>(signal.next(start + j, c));
    }
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    bool processed = false;
    if constexpr (sizeof(Sample) == sizeof(float)) {
      processed = plugin->process(inputs, outputs, kBlock);
    } else {
      processed = plugin->processDouble(inputs, outputs, kBlock);
    }
    EXPECT_TRUE(processed);
    if (!processed) return 0;
    for (int j = 0; j < kBlock; ++j) {
      for (int c = 0; c < 2; ++c) hash.add(&out[c][j], sizeof(Sample));
    }
  }
  return hash.value;
}

TEST(ReferenceOutput, SinglePrecisionOutputHasTheReferenceBits) {
  const uint64_t hash = OutputHash<float>();
  EXPECT_EQ(hash, 0xdb8bc7cf83215910ull) << std::hex << "got 0x" << hash;
}

TEST(ReferenceOutput, DoublePrecisionOutputHasTheReferenceBits) {
  const uint64_t hash = OutputHash<double>();
  EXPECT_EQ(hash, 0x214848291eaa64c6ull) << std::hex << "got 0x" << hash;
}

}  // namespace
