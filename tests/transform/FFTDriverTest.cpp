/*
 * Checks the transform for powers of two from 2 to 32768 against exact small cases, a directly
 * summed transform and round trips, and checks that other lengths are refused. A forward pass
 * leaves the bins out of order, and a separate FFTModePermute pass sorts them. No pass scales its
 * result, so forward then inverse returns the input times the length.
 */
#include "transform/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "transform/FFTModes.h"
#include "tests/transform/TransformTestSupport.h"

namespace {

using transformtest::RandomSignal;

class FFTDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { transformtest::EnsureTables(); }
};

TEST_F(FFTDriverTest, LengthTwoIsOneButterflyInEveryDirection) {
  // Sum and difference in place: 1.5+0.25 = 1.75 and 1.5-0.25 = 1.25. The only factor is 1, so
  // direction has no effect.
  for (int direction : {0, 1, 7, -1}) {
    Complex a[2] = {{1.5, -2}, {0.25, 4}};
    FFT(a, 2, direction);
    EXPECT_EQ(a[0].re, 1.75);
    EXPECT_EQ(a[0].im, 2.0);
    EXPECT_EQ(a[1].re, 1.25);
    EXPECT_EQ(a[1].im, -6.0);
  }
}

TEST_F(FFTDriverTest, LengthFourImpulseAndNaturalOrder) {
  Complex a[4] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
  FFT(a, 4, 0);
  // Compared with the natural order below, the raw output holds bins 0, 2, 3, 1.
  const Complex expected[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(a[i].re == expected[i].re && a[i].im == expected[i].im) << i;
  FFTByMode(2, a, FFTModePermute);
  const Complex natural[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};  // e^(-2 pi i k / 4)
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(a[i].re == natural[i].re && a[i].im == natural[i].im) << i;
}

TEST_F(FFTDriverTest, EveryNonZeroDirectionIsTheInverse) {
  const std::vector<Complex> x = RandomSignal(256, 11u);
  std::vector<Complex> one = x;
  FFT(one.data(), 256, 1);
  for (int direction : {7, -1}) {
    std::vector<Complex> other = x;
    FFT(other.data(), 256, direction);
    EXPECT_EQ(std::memcmp(one.data(), other.data(), 256 * sizeof(Complex)), 0) << direction;
  }
}

TEST_F(FFTDriverTest, UnsupportedLengthsLeaveTheBufferUntouched) {
  // As long as the largest length tried. 65536 is a power of two but above the supported range.
  std::vector<Complex> buffer = RandomSignal(65536, 5u);
  const std::vector<Complex> before = buffer;
  for (int length : {0, 1, 3, 6, 12, 100, 65536, -2, -32768}) {
    FFT(buffer.data(), length, 0);
    FFT(buffer.data(), length, 1);
    ASSERT_EQ(std::memcmp(buffer.data(), before.data(), buffer.size() * sizeof(Complex)), 0) << length;
  }
}

TEST_F(FFTDriverTest, InverseAfterForwardGivesLengthTimesInput) {
  for (int n = 2; n <= 32768; n *= 2) {
    const std::vector<Complex> x = RandomSignal(n, static_cast<uint32_t>(n));
    std::vector<Complex> y = x;
    FFT(y.data(), n, 0);
    FFT(y.data(), n, 1);
    double error = 0, magnitude = 0;
    for (int i = 0; i < n; ++i) {
      // The round trip gives n times x; dividing by n and the largest input below makes the error
      // relative, so one limit fits all lengths.
      error = std::max(error, std::hypot(y[i].re - n * x[i].re, y[i].im - n * x[i].im));
      magnitude = std::max(magnitude, std::hypot(x[i].re, x[i].im));
    }
    EXPECT_LT(error / (n * magnitude), 1e-14) << n;
  }
}

// Direct evaluation in long double; the exponent is negative forward. Long
// lengths check a spread of bins to keep the test fast.
TEST_F(FFTDriverTest, ForwardThenPermuteMatchesDirectTransform) {
  const long double pi = 3.14159265358979323846264338327950288L;
  for (unsigned bits = 1; bits <= 15; ++bits) {
    const int n = 1 << bits;
    const std::vector<Complex> x = RandomSignal(n, 100u + bits);
    std::vector<Complex> y = x;
    FFTByMode(bits, y.data(), FFTModeForward);
    FFTByMode(bits, y.data(), FFTModePermute);  // does nothing for n = 2, already in order
    std::vector<long double> cosines(n), sines(n);
    for (int i = 0; i < n; ++i) {
      cosines[i] = std::cos(2 * pi * i / n);
      sines[i] = std::sin(2 * pi * i / n);
    }
    // Up to 2048 every bin is checked; for 4096 the stride is 42, which gives 98 bins.
    const int stride = n <= 2048 ? 1 : n / 97;
    double worst = 0;
    for (int k = 0; k < n; k += stride) {
      long double re = 0, im = 0;
      for (int t = 0; t < n; ++t) {
        // The factor repeats every n steps, so t * k modulo n picks the entry from tables of one
        // period.
        const int r = static_cast<int>((static_cast<long long>(t) * k) % n);
        // Multiplies by cos - i sin, which is the negative exponent split into real and imaginary
        // parts.
        re += x[t].re * cosines[r] + x[t].im * sines[r];
        im += x[t].im * cosines[r] - x[t].re * sines[r];
      }
      worst = std::max(worst, static_cast<double>(std::hypot(re - y[k].re, im - y[k].im)));
    }
    // The allowed absolute error grows with length: for n = 1024 it is 1e-13 * 32 * 10 = 3.2e-11.
    EXPECT_LT(worst, 1e-13 * std::sqrt(static_cast<double>(n)) * bits) << n;
  }
}

TEST_F(FFTDriverTest, PositiveExponentDoesNotMatchFromLengthFour) {
  // Length 2 can't show the sign, as its factor is -1 for either exponent.
  std::vector<Complex> y(4, Complex{0, 0});
  y[1] = {1, 0};
  FFTByMode(2, y.data(), FFTModeForward);
  FFTByMode(2, y.data(), FFTModePermute);
  EXPECT_EQ(y[1].im, -1.0);  // e^(-2 pi i / 4) = -i; the positive exponent would give +i
}

TEST_F(FFTDriverTest, NonFiniteValuesSpread) {
  std::vector<Complex> x(64, Complex{0, 0});
  // Every bin sums all inputs, so a single NaN must reach each output, in at least one part.
  x[3] = {std::nan(""), 0};
  FFT(x.data(), 64, 0);
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(std::isnan(x[i].re) || std::isnan(x[i].im)) << i;
}

}  // namespace
