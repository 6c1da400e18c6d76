/*
 * Checks FFTByMode, which reorders or transforms a buffer in place according to a mode, and the
 * cycle lists that belong to the permutation. Expected orders are derived from FFTPermutationBlock
 * or written out for small sizes. Permute gathers, so slot x receives the element at block[x], and
 * unpermute scatters back; the tests rely on the two being inverses. The shared tables must be
 * built before the first test.
 */
#include "transform/FFTModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/transform/TransformTestSupport.h"

namespace {

using transformtest::RandomSignal;

class FFTModesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { transformtest::EnsureTables(); }
};

// A bitwise comparison, so even a changed sign of zero counts as a difference. Sizes are compared
// first to keep memcmp inside both buffers.
bool Same(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Complex)) == 0;
}

// The stored lists against the rule: the smallest element of every cycle of
// more than one element, ascending.
TEST_F(FFTModesTest, CycleStartListsFollowTheRule) {
  EXPECT_EQ(FFTCycleStarts(0), nullptr);
  EXPECT_EQ(FFTCycleStarts(1), nullptr);
  EXPECT_EQ(FFTCycleStarts(16), nullptr);
  for (unsigned bits = 2; bits <= 15; ++bits) {
    const int n = 1 << bits;
    const int32_t* block = FFTPermutationBlock(n);
    std::vector<bool> seen(n, false);
    std::vector<int32_t> expected;
    // Walking s upwards means the first unseen element is the smallest of its cycle. For 16
    // elements, 0 is a fixed point, 1 leads a cycle of seven and 3 one of eight, so the list is 1,
    // 3.
    for (int s = 0; s < n; ++s) {
      if (seen[s]) continue;
      int length = 0;
      for (int c = s; !seen[c]; c = block[c], ++length) seen[c] = true;
      if (length > 1) expected.push_back(s);
    }
    std::vector<int32_t> stored;
    // Zero can end a list because index 0 maps to itself in every block and so never starts a
    // longer cycle.
    for (const int32_t* p = FFTCycleStarts(bits); *p != 0; ++p) stored.push_back(*p);
    EXPECT_EQ(stored, expected) << "bits " << bits;
  }
  // Fixed counts for bits 2 to 15. The check above derives its lists from the permutation table,
  // so an error shared by both would pass there but could still show here.
  const int counts[] = {1, 1, 2, 1, 3, 5, 7, 7, 7, 8, 9, 19, 5, 18};
  for (unsigned bits = 2; bits <= 15; ++bits) {
    int count = 0;
    for (const int32_t* p = FFTCycleStarts(bits); *p != 0; ++p) ++count;
    EXPECT_EQ(count, counts[bits - 2]) << bits;
  }
}

// The block for four elements is 0, 3, 1, 2, so permuting 1, 2, 3, 4 gives 1, 4, 2, 3.
TEST_F(FFTModesTest, PermuteSmallCases) {
  std::vector<Complex> four = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  FFTByMode(2, four.data(), FFTModePermute);
  EXPECT_EQ(four[0].re, 1);
  EXPECT_EQ(four[1].re, 4);
  EXPECT_EQ(four[2].re, 2);
  EXPECT_EQ(four[3].re, 3);
  FFTByMode(2, four.data(), FFTModeUnpermute);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(four[i].re, i + 1);

  std::vector<Complex> eight(8);
  for (int i = 0; i < 8; ++i) eight[i] = {static_cast<double>(i), -static_cast<double>(i)};
  FFTByMode(3, eight.data(), FFTModePermute);
  const int expected[] = {0, 6, 3, 5, 1, 7, 2, 4};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(eight[i].re, expected[i]);
    EXPECT_EQ(eight[i].im, -expected[i]);
  }
}

TEST_F(FFTModesTest, ReorderingsFollowTheirFormulasAndUndoEachOther) {
  for (unsigned bits = 2; bits <= 15; ++bits) {
    const int n = 1 << bits;
    const int32_t* block = FFTPermutationBlock(n);
    const std::vector<Complex> original = RandomSignal(n, bits);
    std::vector<Complex> permuted = original;
    FFTByMode(bits, permuted.data(), FFTModePermute);
    int wrong = 0;
    for (int x = 0; x < n; ++x) wrong += transformtest::SameBits(permuted[x], original[block[x]]) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << bits;
    FFTByMode(bits, permuted.data(), FFTModeUnpermute);
    EXPECT_TRUE(Same(permuted, original)) << bits;

    std::vector<Complex> unpermuted = original;
    FFTByMode(bits, unpermuted.data(), FFTModeUnpermute);
    // The scatter form of the rule: the element at x must have moved to block[x].
    for (int x = 0; x < n; ++x) wrong += transformtest::SameBits(unpermuted[block[x]], original[x]) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << bits;
    FFTByMode(bits, unpermuted.data(), FFTModePermute);
    EXPECT_TRUE(Same(unpermuted, original)) << bits;
  }
}

TEST_F(FFTModesTest, UnknownModesAndBitsDoNothing) {
  // 65536 elements match the largest bit count tried, 16, so a call that wrongly did some work
  // would still stay inside the buffer.
  std::vector<Complex> buffer = RandomSignal(65536, 9u);
  const std::vector<Complex> before = buffer;
  for (unsigned mode : {2u, 3u, 6u, 7u, 8u, 1000u}) {
    for (unsigned bits = 0; bits <= 16; ++bits) FFTByMode(bits, buffer.data(), mode);
  }
  FFTByMode(1, buffer.data(), FFTModePermute);
  FFTByMode(1, buffer.data(), FFTModeUnpermute);
  FFTByMode(16, buffer.data(), FFTModePermute);
  FFTByMode(16, buffer.data(), FFTModeForward);
  FFTByMode(0, buffer.data(), FFTModeForward);
  FFTByMode(0, buffer.data(), FFTModeInverse);
  EXPECT_TRUE(Same(buffer, before));
}

// The forward transform leaves permuted order, Permute makes it natural and Unpermute restores
// what the inverse needs. Neither transform scales, so the signal returns multiplied by n, here
// 1024.
TEST_F(FFTModesTest, UnpermuteThenInverseRecoversSignal) {
  const unsigned bits = 10;
  const int n = 1 << bits;
  const std::vector<Complex> x = RandomSignal(n, 77u);
  std::vector<Complex> y = x;
  FFTByMode(bits, y.data(), FFTModeForward);
  FFTByMode(bits, y.data(), FFTModePermute);
  FFTByMode(bits, y.data(), FFTModeUnpermute);
  FFTByMode(bits, y.data(), FFTModeInverse);
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(y[i].re, n * x[i].re, 1e-11);
    ASSERT_NEAR(y[i].im, n * x[i].im, 1e-11);
  }
}

}  // namespace
