/*
 * Checks the numeric rules for doubles: cleaning of non-finite values, truth and difference with a
 * tolerance, conversion to integers and the cap on loops. The functions keep no state here, so
 * each test is a table of inputs and results or a counter of passes. NaN gets its own cases
 * throughout, because ordinary comparisons with it are false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/ValueRules.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
constexpr double kSmallestDenormal = std::numeric_limits<double>::denorm_min();

// Needed because == treats 0.0 and -0.0 as equal and NaN as unequal to itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SanitizeTest, NonFiniteBecomesPositiveZeroOthersKeepTheirBits) {
  struct Case {
    double in;
    double out;
  } cases[] = {{kNaN, 0.0}, {-kNaN, 0.0}, {kInf, 0.0}, {-kInf, 0.0}, {1e308 * 10.0, 0.0},
               {-0.0, -0.0}, {kSmallestDenormal, kSmallestDenormal}, {-1.5, -1.5}, {0.0, 0.0}};
  for (const Case& c : cases) EXPECT_TRUE(SameBits(value::Sanitize(c.in), c.out)) << c.in;
}

TEST(TruthTest, BoundsAndNaNAreTrueInsideIsFalse) {
  struct Case {
    double x;
    bool truth;
  } cases[] = {{0.00001, true}, {-0.00001, true}, {0.0000099, false}, {-0.0000099, false},
               {-0.0, false},   {0.0, false},     {kNaN, true},       {kInf, true}};
  // Only a magnitude below 0.00001 is false; the bound itself is true on both sides of zero.
  for (const Case& c : cases) EXPECT_EQ(value::IsTrue(c.x), c.truth) << c.x;
}

TEST(TruthTest, DifferenceUsesTheSameTolerance) {
  EXPECT_FALSE(value::Differ(2.0, 2.000005));
  EXPECT_TRUE(value::Differ(2.0, 2.00002));
  // NaN differs even from itself, so a stored NaN always counts as changed.
  EXPECT_TRUE(value::Differ(kNaN, kNaN));
  EXPECT_TRUE(value::Differ(kNaN, 1.0));
}

TEST(RoundingTest, BiasTowardsTheSignThenTruncate) {
  struct Case {
    double x;
    int32_t whole;
  } cases[] = {{2.99995, 3},  {2.9998, 2},     {-2.99995, -3},  {-0.5, 0},   {0.9999, 1},
               {0.9998, 0},   {-0.9999, -1},   {-0.0, 0},       {255.99995, 256},
               {2147483647.0, 2147483647},     {-2147483648.0, INT32_MIN}};
  // About 0.0001 is added away from zero before the fraction is cut off: 2.99995 becomes 3.00005
  // and gives 3, while 2.9998 becomes 2.9999 and gives 2.
  for (const Case& c : cases) EXPECT_EQ(value::RoundToInt(c.x), c.whole) << c.x;
  EXPECT_EQ(value::RoundToInt(255.99995) & 0xFF, 0);
}

TEST(RoundingTest, NaNAndOutOfRangeGiveTheMinimumWithoutFailing) {
  // A plain cast of these values is undefined in C++. INT32_MIN is also the proper result for
  // -2147483648.0, so a caller cannot tell the two apart.
  for (const double x : {kNaN, kInf, -kInf, 2147483648.0, -2147483649.5, 1e300})
    EXPECT_EQ(value::RoundToInt(x), INT32_MIN) << x;
  EXPECT_EQ(value::TruncateToInt64(kNaN), INT64_MIN);
  EXPECT_EQ(value::TruncateToInt64(1e300), INT64_MIN);
  EXPECT_EQ(value::TruncateToInt64(-1.9), -1);
}

TEST(LoopCapTest, EndlessLoopRunsExactlyTheCapAndShortLoopsAreUntouched) {
  int passes = 0;
  value::CappedDoWhile([&] { ++passes; }, [] { return 1.0; });
  // The cap ends the loop silently after a million passes, with the condition still true.
  EXPECT_EQ(passes, 1000000);

  passes = 0;
  value::CappedDoWhile([&] { ++passes; }, [&] { return value::Condition(passes < 64); });
  // The condition is tested after the body, so it first fails once pass 64 is done.
  EXPECT_EQ(passes, 64);

  passes = 0;
  value::CappedDoWhile([&] { ++passes; }, [] { return 0.0; });
  EXPECT_EQ(passes, 1);  // the body runs before the first test
}

}  // namespace
