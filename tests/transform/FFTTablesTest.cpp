/*
 * Checks the twiddle and permutation tables that FFTInit builds: their contents, their layout in
 * shared storage and the accessors that find them. Expected values come from the trigonometry
 * functions, from literals or from properties a permutation must have. The suite setup builds the
 * tables once for these tests. One test overwrites entries to show that a repeated FFTInit leaves
 * them alone, and has to put them back because the storage is shared.
 */
#include "transform/FFTTables.h"
#include "transform/Trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class FFTTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FFTInit(); }
};

TEST_F(FFTTablesTest, TwiddleTablesHoldTheirAnglesAndSizes) {
  const int sizes[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
  // Up to 512 a table has n/4 - 1 entries, a quarter of a turn; from 1024 it has n/8 - 1, which is
  // why 512 and 1024 both have 127.
  const int counts[] = {3, 7, 15, 31, 63, 127, 127, 255, 511, 1023, 2047, 4095};
  for (int t = 0; t < 12; ++t) {
    const int n = sizes[t];
    ASSERT_EQ(FFTTwiddleCount(n), counts[t]) << n;
    const Complex* table = FFTTwiddles(n);
    const double step = 3.141592653589793 / static_cast<double>(n / 2);
    for (int k = 0; k < counts[t]; ++k) {
      // Entry k holds angle k + 1, as angle 0 is not stored. The angle is a product, not a running
      // sum, and must stay so for the exact comparison to hold.
      const SinCos v = TrigSinCos(static_cast<double>(k + 1) * step);
      EXPECT_EQ(table[k].re, v.cos) << n << " entry " << k;
      EXPECT_EQ(table[k].im, v.sin) << n << " entry " << k;
    }
  }
  EXPECT_EQ(FFTTwiddleOffset(65536), FFTTwiddleTotal);
  EXPECT_EQ(FFTTwiddles(32768) + 4095, FFTTwiddleStorage + FFTTwiddleTotal);
}

// Literals pin the values themselves, since the test above would still pass if the tables and the
// trigonometry functions changed together.
TEST_F(FFTTablesTest, TwiddleConstantsAreExact) {
  const Complex* t16 = FFTTwiddles(16);
  EXPECT_EQ(t16[0].re, 0.9238795325112867);
  EXPECT_EQ(t16[0].im, 0.3826834323650898);
  EXPECT_EQ(t16[1].re, 0.7071067811865476);
  EXPECT_EQ(t16[1].im, 0.7071067811865475);
  EXPECT_EQ(t16[1].re, std::nextafter(t16[1].im, 1.0));  // one unit in the last place apart
  EXPECT_EQ(t16[2].re, 0.38268343236508984);
  EXPECT_EQ(t16[2].im, 0.9238795325112867);
  EXPECT_EQ(FFTTwiddles(32)[0].re, 0.9807852804032304);
  EXPECT_EQ(FFTTwiddles(32)[0].im, 0.19509032201612825);
  EXPECT_EQ(FFTTwiddles(32768)[0].re, 0.9999999816164293);
  EXPECT_EQ(FFTTwiddles(32768)[0].im, 0.0001917475973107033);
  // The 1024 table covers only an eighth of a turn: its last angle is 127 steps.
  const double last1024 = 127.0 * (3.141592653589793 / 512.0);
  EXPECT_EQ(FFTTwiddles(1024)[126].re, TrigCos(last1024));
  EXPECT_EQ(FFTTwiddles(1024)[126].im, TrigSin(last1024));
}

TEST_F(FFTTablesTest, PermutationCalcRecursion) {
  for (uint32_t a = 0; a < 2; ++a) {
    EXPECT_EQ(FFTPermutationCalc(a, 1), a);
    EXPECT_EQ(FFTPermutationCalc(a, 2), a);
  }
  EXPECT_EQ(FFTPermutationCalc(3, 4), 3u);  // inner result 0 wraps to b - 1
  // The first half doubles the results for 4, which are 0, 2, 1, 3. With r = 0, 1 the third
  // quarter is 4r + 1 and the last is 4r - 1 modulo 8, giving 7, 3.
  const uint32_t expected8[] = {0, 4, 2, 6, 1, 5, 7, 3};
  for (uint32_t a = 0; a < 8; ++a) EXPECT_EQ(FFTPermutationCalc(a, 8), expected8[a]) << a;
}

TEST_F(FFTTablesTest, SmallPermutationBlocks) {
  const std::vector<std::vector<int32_t>> blocks = {
      {0, 1},
      {0, 3, 1, 2},
      {0, 6, 3, 5, 1, 7, 2, 4},
      {0, 12, 6, 11, 3, 15, 5, 9, 1, 13, 7, 10, 2, 14, 4, 8},
  };
  for (const auto& expected : blocks) {
    const int n = static_cast<int>(expected.size());
    const int32_t* block = FFTPermutationBlock(n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(block[i], expected[i]) << "n " << n << " i " << i;
  }
}

TEST_F(FFTTablesTest, EveryBlockIsAPermutationStartingAtZero) {
  for (int n = 2; n <= 32768; n *= 2) {
    const int32_t* block = FFTPermutationBlock(n);
    std::vector<bool> seen(n, false);
    for (int i = 0; i < n; ++i) {
      // The range checks must abort the test before the value is used as an index into seen. With
      // n values in range and no repeats, each index occurs exactly once.
      ASSERT_GE(block[i], 0);
      ASSERT_LT(block[i], n);
      ASSERT_FALSE(seen[block[i]]) << "n " << n << " repeats " << block[i];
      seen[block[i]] = true;
    }
    EXPECT_EQ(block[0], 0);
    if (n >= 4) {
      EXPECT_EQ(block[1], 3 * n / 4) << n;
    }
  }
}

TEST_F(FFTTablesTest, IndexAndBlockAccessors) {
  EXPECT_EQ(FFTPermutedIndex(2, 1), 1);
  EXPECT_EQ(FFTPermutedIndex(8, 1), 6);
  EXPECT_EQ(FFTPermutedIndex(32768, 0), 0);
  EXPECT_EQ(FFTPermutedIndex(32768, 32767), 16384);
  EXPECT_EQ(FFTPermutationBlock(2), FFTPermutations);
  // Blocks of 2, 4 and so on up to 16384 take 32766 entries, so a block of length n starts at n -
  // 2.
  EXPECT_EQ(FFTPermutationBlock(32768), FFTPermutations + 32766);

  const int32_t head[] = {0, 24576, 12288, 22528, 6144, 30720, 11264, 19456};
  const int32_t tail[] = {4096, 28672, 8192, 16384};
  const int32_t* block = FFTPermutationBlock(32768);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], head[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(block[32764 + i], tail[i]);
}

TEST_F(FFTTablesTest, SecondInitChangesNothing) {
  const Complex saved = FFTTwiddleStorage[5];
  const int32_t savedPerm = FFTPermutations[10];
  // A rebuild would restore these; FFTInit must leave them alone.
  FFTTwiddleStorage[5] = {42.0, -42.0};
  // Index 10 is entry 4 of the block for 8, and -7 is no valid index, so a rebuild could not leave
  // it there.
  FFTPermutations[10] = -7;
  FFTInit();
  EXPECT_EQ(FFTTwiddleStorage[5].re, 42.0);
  EXPECT_EQ(FFTPermutations[10], -7);
  EXPECT_EQ(FFTTablesBuilt, 1);
  // The checks above are EXPECTs, which carry on after a failure, so the restoring lines still run
  // and later tests see the right tables.
  FFTTwiddleStorage[5] = saved;
  FFTPermutations[10] = savedPerm;
}

}  // namespace
