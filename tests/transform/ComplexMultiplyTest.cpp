/*
 * Tests three complex array products: into a destination, in place and added to a destination.
 * Small integers give exact results; random values then check which counts are processed.
 */
#include "transform/ComplexMultiply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/transform/TransformTestSupport.h"

namespace {

void ExpectValues(const std::vector<Complex>& actual, const std::vector<Complex>& expected) {
  // Stops on a size mismatch, so the loop can't index past expected.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].re, expected[i].re) << i;
    EXPECT_EQ(actual[i].im, expected[i].im) << i;
  }
}

TEST(ComplexMultiplyTest, ProductsOfKnownValues) {
  // (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i; the nines in dest must be overwritten.
  const std::vector<Complex> a = {{1, 2}, {0, 1}}, b = {{3, 4}, {0, 1}};
  std::vector<Complex> dest(2, Complex{9, 9});
  ComplexMultiply(dest.data(), a.data(), b.data(), 2);
  ExpectValues(dest, {{-5, 10}, {-1, 0}});

  std::vector<Complex> square = {{0, 1}, {3, -2}};
  // Both operands are the same array, so each element must be read fully before it is written:
  // (3-2i)² = 5-12i.
  ComplexMultiplyInPlace(square.data(), square.data(), 2);
  ExpectValues(square, {{-1, 0}, {5, -12}});

  std::vector<Complex> acc = {{1, 1}, {0, 0}};
  const std::vector<Complex> p = {{1, 2}, {0, 0}}, q = {{3, 4}, {0, 0}};
  // Each call adds -5+10i to the first element: 1+i becomes -4+11i, then -9+21i.
  ComplexMultiplyAdd(acc.data(), p.data(), q.data(), 2);
  ExpectValues(acc, {{-4, 11}, {0, 0}});
  ComplexMultiplyAdd(acc.data(), p.data(), q.data(), 2);
  ExpectValues(acc, {{-9, 21}, {0, 0}});
}

// Nothing happens unless the count is even and at least 2; an odd count does
// not process its even part either.
TEST(ComplexMultiplyTest, CountRule) {
  const std::vector<Complex> a = transformtest::RandomSignal(6, 1u), b = transformtest::RandomSignal(6, 2u);
  for (int count : {-4, -1, 0, 1, 3, 5}) {
    std::vector<Complex> d1 = a, d2 = a, d3 = a;
    ComplexMultiplyInPlace(d1.data(), b.data(), count);
    ComplexMultiply(d2.data(), a.data(), b.data(), count);
    ComplexMultiplyAdd(d3.data(), a.data(), b.data(), count);
    // All three destinations started as copies of a, so one comparison covers them.
    for (const auto* d : {&d1, &d2, &d3}) {
      EXPECT_EQ(std::memcmp(d->data(), a.data(), 6 * sizeof(Complex)), 0) << count;
    }
  }
  std::vector<Complex> d = a;
  ComplexMultiplyInPlace(d.data(), b.data(), 4);
  for (int k = 0; k < 6; ++k) {
    // Elements 4 and 5 lie beyond the count and must keep their old bits.
    const Complex expected =
        k < 4 ? Complex{a[k].re * b[k].re - a[k].im * b[k].im, a[k].re * b[k].im + b[k].re * a[k].im} : a[k];
    EXPECT_TRUE(transformtest::SameBits(d[k], expected)) << k;
  }
}

}  // namespace
