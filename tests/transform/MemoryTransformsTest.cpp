/*
 * Runs the FFT, complex multiply and MDCT calls that work on an effect's block memory and compares
 * what they leave there with the same kernel run on a private copy. A typical test fills a block
 * with seeded noise, keeps a copy, makes the call and then checks both the transformed span and
 * the values around it. Blocks come into being on demand, so an empty Blocks map shows that a
 * request was refused before memory was touched. The MDCT tests also look into MDCTLookupCache,
 * which outlives each CMorvaneMemory and carries lookups over from one test to the next.
 */
#include "transform/MemoryTransforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "transform/ComplexMultiply.h"
#include "transform/FFT.h"
#include "transform/FFTModes.h"
#include "tests/transform/MDCTTestSupport.h"
#include "tests/transform/TransformTestSupport.h"

namespace {

class MemoryTransformsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { transformtest::EnsureTables(); }

  // Fills the block of index with a recognisable random pattern.
  static std::vector<double> Fill(CMorvaneMemory& memory, int index, uint32_t seed) {
    // Indexing the map creates the block if it is missing. The return by value gives the caller a
    // snapshot that later transforms of the live block cannot change.
    std::vector<double>& block = memory.Blocks[CMorvaneMemory::BlockKey(index)];
    block.resize(MemoryBlockSize);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (double& v : block) v = dist(rng);
    return block;
  }
  static const std::vector<double>& Block(CMorvaneMemory& memory, int index) {
    // Uses at(), which throws for a missing block, so that looking at the result cannot itself
    // create the block. The reference is a live view: it shows whatever later calls write.
    return memory.Blocks.at(CMorvaneMemory::BlockKey(index));
  }
};

TEST_F(MemoryTransformsTest, FFTSizesOutsideTheRangeCreateNothing) {
  CMorvaneMemory memory;
  // 15 and 65536 lie just outside the accepted range of 16 to 65535; the rest cover one, zero and
  // a negative size.
  for (int size : {15, 65536, 1, 0, -16}) MemoryFFT(memory, 0, size, FFTModeForward);
  EXPECT_TRUE(memory.Blocks.empty());
}

TEST_F(MemoryTransformsTest, FFTSizeIsTakenDownToAPowerOfTwo) {
  // Both sizes must run as 16 complex values, that is 32 doubles at offsets 100 to 131. Offset 132
  // is therefore the first that has to stay as it was.
  for (int size : {16, 31}) {
    CMorvaneMemory memory;
    const std::vector<double> before = Fill(memory, 100, 1u);
    MemoryFFT(memory, 100, size, FFTModeForward);
    std::vector<double> expected = before;
    FFT(reinterpret_cast<Complex*>(expected.data() + 100), 16, 0);
    EXPECT_EQ(std::memcmp(Block(memory, 100).data(), expected.data(), MemoryBlockSize * sizeof(double)), 0) << size;
    EXPECT_EQ(Block(memory, 100)[132], before[132]);  // the 33rd double is not part of the run
  }
  CMorvaneMemory memory;
  const int index = -65536;  // offset 0 of block -1: the whole block is 32768 values
  const std::vector<double> before = Fill(memory, index, 2u);
  // 65535 comes down to 32768 complex values, which are 65536 doubles, so the run fits only
  // because it starts at offset 0.
  MemoryFFT(memory, index, 65535, FFTModeForward);
  std::vector<double> expected = before;
  FFT(reinterpret_cast<Complex*>(expected.data()), 32768, 0);
  EXPECT_EQ(std::memcmp(Block(memory, index).data(), expected.data(), MemoryBlockSize * sizeof(double)), 0);
}

TEST_F(MemoryTransformsTest, FFTUnknownModeOnlyCreatesTheBlock) {
  CMorvaneMemory memory;
  // Index 70000 lies in block 1 at offset 4464. The first call shows that an unknown mode still
  // creates a zeroed block, the second that it leaves existing values alone.
  MemoryFFT(memory, 70000, 64, 2);
  ASSERT_EQ(memory.Blocks.size(), 1u);
  for (double v : Block(memory, 70000)) ASSERT_EQ(v, 0.0);
  const std::vector<double> before = Fill(memory, 70000, 3u);
  MemoryFFT(memory, 70000, 64, -1);
  EXPECT_EQ(Block(memory, 70000), before);
}

// Out-of-contract spans that would leave the block are ignored as a whole.
TEST_F(MemoryTransformsTest, SpansPastTheBlockEndAreIgnored) {
  CMorvaneMemory fresh;
  MemoryFFT(fresh, 65536 - 62, 32, FFTModeForward);  // 64 doubles from offset 65474
  MemoryConvolve(fresh, 65536 - 6, 0, 4);           // 8 doubles from offset 65530
  // 64 doubles from offset 65473 would end at 65537, one past the block, so the MDCT check has to
  // be exact to a single double.
  MemoryMDCT(fresh, 65536 - 63, 64, false);
  MemoryMDCT(fresh, 65536 - 63, 64, true);
  EXPECT_TRUE(fresh.Blocks.empty());

  CMorvaneMemory memory;
  const std::vector<double> before = Fill(memory, 0, 4u);
  MemoryFFT(memory, 65536 - 62, 32, FFTModeForward);
  // From offset 1 the 65536 doubles of the largest transform overrun by one. In the convolve call
  // below it is the source span that overruns, while the destination fits.
  MemoryFFT(memory, 1, 65535, FFTModeInverse);
  MemoryConvolve(memory, 0, 65536 - 6, 4);
  MemoryMDCT(memory, 65536 - 4095, 4096, false);
  MemoryMDCT(memory, 65536 - 4095, 4096, true);
  EXPECT_EQ(Block(memory, 0), before);
  EXPECT_EQ(memory.Blocks.size(), 1u);

  // The last span that fits is still transformed.
  MemoryFFT(memory, 65536 - 64, 32, FFTModeForward);
  // 64 doubles from offset 65472 end exactly at 65536, which separates a correct bound from one
  // that is too strict by one.
  std::vector<double> expected = before;
  FFT(reinterpret_cast<Complex*>(expected.data() + 65536 - 64), 32, 0);
  EXPECT_EQ(Block(memory, 0), expected);
}

TEST_F(MemoryTransformsTest, ConvolveCounts) {
  CMorvaneMemory memory;
  const std::vector<double> dest = Fill(memory, 0, 5u);
  const std::vector<double> src = Fill(memory, 65536, 6u);
  // A count of 5 multiplies four complex values: doubles 10 to 17 of the destination by doubles 20
  // to 27 of the source block.
  MemoryConvolve(memory, 10, 65536 + 20, 5);
  std::vector<double> expected = dest;
  ComplexMultiplyInPlace(reinterpret_cast<Complex*>(expected.data() + 10),
                         reinterpret_cast<const Complex*>(src.data() + 20), 4);
  EXPECT_EQ(Block(memory, 0), expected);  // value 4 (doubles 18, 19) unchanged
  EXPECT_EQ(Block(memory, 0)[18], dest[18]);
  EXPECT_EQ(Block(memory, 65536), src);

  // Counts too small to multiply anything still create both blocks, here keys 3 and -1, filled
  // with zeros.
  for (int count : {1, 0, -4}) {
    CMorvaneMemory empty;
    MemoryConvolve(empty, 3 * 65536, -65536, count);
    EXPECT_EQ(empty.Blocks.size(), 2u) << count;
    for (const auto& entry : empty.Blocks) {
      for (double v : entry.second) ASSERT_EQ(v, 0.0);
    }
  }

  // With source and destination at the same place each value is squared: i gives -1, and 2 + 0.5i
  // gives 4 - 0.25 + 2i = 3.75 + 2i.
  CMorvaneMemory same;
  same.GetPointer(0)[0] = 0.0;
  same.GetPointer(0)[1] = 1.0;
  same.GetPointer(0)[2] = 2.0;
  same.GetPointer(0)[3] = 0.5;
  MemoryConvolve(same, 0, 0, 2);
  EXPECT_EQ(same.GetPointer(0)[0], -1.0);
  EXPECT_EQ(same.GetPointer(0)[1], 0.0);
  EXPECT_EQ(same.GetPointer(0)[2], 3.75);
  EXPECT_EQ(same.GetPointer(0)[3], 2.0);
}

TEST_F(MemoryTransformsTest, MDCTSizesAndCache) {
  CMorvaneMemory memory;
  MemoryMDCT(memory, 0, 31, false);
  MemoryMDCT(memory, 0, 8192, true);
  EXPECT_TRUE(memory.Blocks.empty());
  // Slots are indexed by the base-2 logarithm of the size, so slot 5 belongs to 32. The check
  // needs a process in which no size from 32 to 63 has been transformed before.
  EXPECT_EQ(MDCTLookupCache[5].load(), nullptr);

  // 63 comes down to 32. That length takes the direct path, so its lookup has no Trig table, and
  // the inverse call that follows must find the same record again.
  MemoryMDCT(memory, 0, 63, false);
  MDCTLookup* first = MDCTLookupCache[5].load();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->N, 32);
  EXPECT_EQ(first->Trig, nullptr);
  MemoryMDCT(memory, 0, 32, true);
  EXPECT_EQ(MDCTLookupCache[5].load(), first);
}

// A cached lookup whose window could not be allocated changes no value in
// either direction, though its direct path could still compute.
TEST_F(MemoryTransformsTest, MDCTLookupWithoutWindowChangesNothing) {
  MDCTLookup windowless{};
  windowless.N = 64;
  // The exchange keeps a lookup that an earlier test may have cached. It has to go back before
  // windowless leaves scope, or the cache would point at a dead stack object.
  MDCTLookup* const saved = MDCTLookupCache[6].exchange(&windowless);
  CMorvaneMemory memory;
  const std::vector<double> before = Fill(memory, 0, 8u);
  MemoryMDCT(memory, 10, 64, false);
  MemoryMDCT(memory, 10, 64, true);
  MDCTLookupCache[6].store(saved);
  EXPECT_EQ(Block(memory, 0), before);
}

TEST_F(MemoryTransformsTest, MDCTForwardAndInverseSpans) {
  CMorvaneMemory memory;
  const int i = 1000;
  const std::vector<double> before = Fill(memory, 0, 7u);
  MemoryMDCT(memory, i, 64, false);
  // This reference follows the block, so the comparisons with the forward result must come before
  // the inverse overwrites it.
  const std::vector<double>& after = Block(memory, 0);

  // A private lookup keeps the expected values independent of the cached one.
  const transformtest::LookupPtr l = transformtest::MakeLookup(64);
  std::vector<double> frame(64), coefficients(32);
  MDCTWindow(l.get(), before.data() + i, frame.data());
  MDCTForward(l.get(), frame.data(), coefficients.data());
  for (int k = 0; k < 32; ++k) ASSERT_EQ(after[i + k], coefficients[k]) << k;
  for (int k = 32; k < 64; ++k) ASSERT_EQ(after[i + k], before[i + k]) << k;
  ASSERT_EQ(after[i - 1], before[i - 1]);
  ASSERT_EQ(after[i + 64], before[i + 64]);

  // The inverse reads only the 32 coefficients: what lies above does not matter.
  CMorvaneMemory other;
  double* p = other.GetPointer(i);
  for (int k = 0; k < 32; ++k) p[k] = coefficients[k];
  // The huge filler would swamp the output if the inverse read even one value above the
  // coefficients.
  for (int k = 32; k < 64; ++k) p[k] = 1e300;
  MemoryMDCT(memory, i, 64, true);
  MemoryMDCT(other, i, 64, true);
  std::vector<double> samples(64);
  MDCTInverse(l.get(), coefficients.data(), samples.data());
  MDCTWindow(l.get(), samples.data(), samples.data());
  for (int k = 0; k < 64; ++k) {
    ASSERT_EQ(Block(memory, 0)[i + k], samples[k]) << k;
    ASSERT_EQ(other.GetPointer(i)[k], samples[k]) << k;
  }
  ASSERT_EQ(Block(memory, 0)[i + 64], before[i + 64]);
}

TEST_F(MemoryTransformsTest, MDCTOverlapAddReconstructs) {
  for (int n = 32; n <= 4096; n *= 2) {
    CMorvaneMemory memory;
    // Frames overlap by half. For n = 32 the hop is 16 and five frames cover 96 samples.
    const int hop = n / 2, frames = 5;
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> signal(hop * (frames + 1)), output(signal.size(), 0.0);
    for (double& v : signal) v = dist(rng);
    for (int f = 0; f < frames; ++f) {
      double* frame = memory.GetPointer(0);
      std::memcpy(frame, signal.data() + f * hop, n * sizeof(double));
      MemoryMDCT(memory, 0, n, false);
      MemoryMDCT(memory, 0, n, true);
      for (int k = 0; k < n; ++k) output[f * hop + k] += frame[k];
    }
    double worst = 0;
    // The first and last hop are covered by one frame only and cannot reconstruct, so for n = 32
    // samples 16 to 79 are compared. No scale is applied here: windowing twice and adding the
    // overlap must give unit gain by itself.
    for (int k = hop; k < frames * hop; ++k) worst = std::max(worst, std::abs(output[k] - signal[k]));
    EXPECT_LT(worst, 1e-13) << n;
  }
}

}  // namespace
