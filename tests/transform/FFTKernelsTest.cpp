/*
 * Checks the transform kernels against exact small results, a scalar reference and algebraic
 * identities. Inputs go through the FFT driver, kernel tables indexed by bit count, named routines
 * or single passes, and the outputs are compared bit for bit or within a tolerance. A forward
 * transform leaves its bins in permuted order and the inverse takes them in that order, so
 * expected positions follow FFTPermutedIndex. The shared lookup tables must be ready before any of
 * this runs, which the fixture's suite setup sees to.
 */
#include "transform/FFTKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "transform/FFT.h"
#include "transform/FFTKernelTable.h"
#include "transform/FFTPasses.h"
#include "tests/transform/TransformTestSupport.h"

namespace {

using transformtest::RandomSignal;
using transformtest::SameBits;

class FFTKernelsTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the first test of the suite, so the tests can call kernels
  // and fetch twiddles without setup of their own.
  static void SetUpTestSuite() { transformtest::EnsureTables(); }
};

// Compares with ==, so there is no tolerance, but 0.0 and -0.0 count as equal. The size assertion
// leaves the helper before a shorter vector could be read past its end.
void ExpectExactly(const std::vector<Complex>& actual, const std::vector<Complex>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].re, expected[i].re) << "position " << i;
    EXPECT_EQ(actual[i].im, expected[i].im) << "position " << i;
  }
}

// An impulse at index 1 turns bin m into exp(-2 pi i m / n), stored at the permuted position of m.
// For n = 8, bin 1 is (e, -e) and lands at position 6.
TEST_F(FFTKernelsTest, ImpulseAtOneThroughForward8And16IsExact) {
  const double e = 0.7071067811865476, g = 0.9238795325112867, s = 0.3826834323650898;
  const std::vector<Complex> first8 = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {e, e}, {-e, -e}, {e, -e}, {-e, e}};

  std::vector<Complex> a(8, Complex{0, 0});
  a[1] = {1, 0};
  FFTForward8(a.data());
  ExpectExactly(a, first8);

  std::vector<Complex> b(16, Complex{0, 0});
  b[1] = {1, 0};
  FFTForward16(b.data());
  // The first half of the 16-point result is the 8-point transform of b[k] + b[k + 8], here again
  // an impulse at 1, so first8 serves unchanged. The second half holds the odd bins: bin 15, (g,
  // s), is at position 8 and bin 1, (g, -s), at position 12.
  std::vector<Complex> expected16 = first8;
  const std::vector<Complex> upper = {{g, s}, {-g, -s}, {-s, g}, {s, -g}, {g, -s}, {-g, s}, {s, g}, {-s, -g}};
  expected16.insert(expected16.end(), upper.begin(), upper.end());
  ExpectExactly(b, expected16);
}

// The routines named after a size and direction, by the length's bit count.
struct NamedRoutine {
  void (*run)(Complex*);
  int bits;
  int inverse;
};
const NamedRoutine kNamedRoutines[] = {
    {FFTForward8, 3, 0},     {FFTInverse8, 3, 1},     {FFTForward16, 4, 0},    {FFTInverse16, 4, 1},
    {FFTForward128, 7, 0},   {FFTInverse128, 7, 1},   {FFTForward256, 8, 0},   {FFTForward512, 9, 0},
    {FFTInverse512, 9, 1},   {FFTInverse1024, 10, 1}, {FFTForward4096, 12, 0}, {FFTInverse4096, 12, 1},
    {FFTForward8192, 13, 0}, {FFTInverse8192, 13, 1},
};

// Every size and direction, through the driver, each instruction set's
// kernels and the named routine of that size, against a scalar transcription
// of the recursion: the vectorised code must not change a single bit, and a
// named routine must be the transform its name says.
TEST_F(FFTKernelsTest, EveryLengthMatchesScalarRecursionBitForBit) {
  // The baseline comes first and is present on every machine; the other tables are added when
  // their accessor returns non-null. The number in a "kernel table" failure message is therefore a
  // position in this list, not a fixed instruction set.
  std::vector<const FFTKernelTable*> tables = {&FFTBaselineKernels()};
  if (FFTAvxKernels() != nullptr) tables.push_back(FFTAvxKernels());
  if (FFTAvx512Kernels() != nullptr) tables.push_back(FFTAvx512Kernels());
  for (int bits = 1; bits <= 15; ++bits) {
    const int n = 1 << bits;
    for (int inverse = 0; inverse < 2; ++inverse) {
      const std::vector<Complex> input = RandomSignal(n, static_cast<uint32_t>(n + inverse));
      std::vector<Complex> reference = input;
      if (inverse) {
        transformtest::ReferenceInverse(reference.data(), n);
      } else {
        transformtest::ReferenceForward(reference.data(), n);
      }
      // Results and names grow in step, so index r pairs an output with its label. Each run gets
      // its own copy of the input because the transforms work in place.
      std::vector<std::vector<Complex>> results(1, input);
      std::vector<std::string> names = {"driver"};
      FFT(results[0].data(), n, inverse);
      for (std::size_t t = 0; t < tables.size(); ++t) {
        results.push_back(input);
        names.push_back("kernel table " + std::to_string(t));
        (inverse ? tables[t]->inverse[bits] : tables[t]->forward[bits])(results.back().data());
      }
      for (const NamedRoutine& routine : kNamedRoutines) {
        // Not every size has a routine for both directions: 256 points has just a forward one
        // here, 1024 just an inverse one. Other combinations are covered by the driver and the
        // tables alone.
        if (routine.bits != bits || routine.inverse != inverse) continue;
        results.push_back(input);
        names.push_back("named routine");
        routine.run(results.back().data());
      }
      for (size_t r = 0; r < results.size(); ++r) {
        // Mismatches are counted so that a broken kernel reports one failure per output instead of
        // up to 32768.
        int mismatches = 0;
        for (int i = 0; i < n; ++i) mismatches += SameBits(results[r][i], reference[i]) ? 0 : 1;
        EXPECT_EQ(mismatches, 0) << "length " << n << " inverse " << inverse << ": " << names[r];
      }
    }
  }
}

// Every instruction set's kernels give the same bits on special values too
// (signed zeros, denormals, huge values, infinities, NaN), NaN matching any
// NaN: the compiler keeps neither the sign nor the payload of a NaN.
TEST_F(FFTKernelsTest, InstructionSetsAgreeOnSpecialValues) {
  std::vector<const FFTKernelTable*> tables = {&FFTBaselineKernels()};
  if (FFTAvxKernels() != nullptr) tables.push_back(FFTAvxKernels());
  if (FFTAvx512Kernels() != nullptr) tables.push_back(FFTAvx512Kernels());
  const double specials[] = {0.0, -0.0, 4.9e-324, -1e-310, 1e300, -1e300, INFINITY, std::nan("")};
  for (int bits = 1; bits <= 15; ++bits) {
    const int n = 1 << bits;
    std::vector<Complex> input = RandomSignal(n, static_cast<uint32_t>(3 * n));
    // With i = 5j the real part takes entry 5j mod 8 and the imaginary part entry j mod 8, so i =
    // 5 gives (-1e300, -0.0). The infinity first appears at i = 30 and the NaN at i = 35, so
    // inputs shorter than 64 contain no NaN.
    for (int i = 0; i < n; i += 5) input[i] = {specials[i % 8], specials[(i / 5) % 8]};
    for (int inverse = 0; inverse < 2; ++inverse) {
      std::vector<std::vector<Complex>> results;
      for (const FFTKernelTable* table : tables) {
        results.push_back(input);
        (inverse ? table->inverse[bits] : table->forward[bits])(results.back().data());
      }
      // Table 0, the baseline, is the yardstick. On a machine with no other table this loop has
      // nothing to compare.
      for (size_t t = 1; t < results.size(); ++t) {
        int mismatches = 0;
        for (int i = 0; i < n; ++i) {
          const Complex a = results[t][i], b = results[0][i];
          // memcmp tells 0.0 from -0.0, which == would not; the isnan pair then admits NaNs whose
          // bits differ.
          const bool re = std::memcmp(&a.re, &b.re, sizeof(double)) == 0 || (std::isnan(a.re) && std::isnan(b.re));
          const bool im = std::memcmp(&a.im, &b.im, sizeof(double)) == 0 || (std::isnan(a.im) && std::isnan(b.im));
          mismatches += re && im ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0) << "length " << n << " inverse " << inverse << " table " << t;
      }
    }
  }
}

// A constant signal puts its whole sum n into bin 0, which the permutation leaves at index 0. An
// impulse at 0 gives 1 in every bin without rounding, so that part is compared exactly.
TEST_F(FFTKernelsTest, ConstantAndImpulseInputs) {
  for (int n = 8; n <= 8192; n *= 2) {
    std::vector<Complex> ones(n, Complex{1, 0});
    FFT(ones.data(), n, 0);
    EXPECT_NEAR(ones[0].re, n, 1e-9 * n) << n;
    double largest = 0;
    for (int i = 1; i < n; ++i) largest = std::max({largest, std::abs(ones[i].re), std::abs(ones[i].im)});
    EXPECT_LT(largest, 1e-9) << n;

    std::vector<Complex> impulse(n, Complex{0, 0});
    impulse[0] = {1, 0};
    FFT(impulse.data(), n, 0);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(impulse[i].re == 1.0 && impulse[i].im == 0.0) << n << " " << i;
    impulse.assign(n, Complex{0, 0});
    impulse[0] = {1, 0};
    FFT(impulse.data(), n, 1);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(impulse[i].re == 1.0 && impulse[i].im == 0.0) << n << " " << i;
  }
}

TEST_F(FFTKernelsTest, InverseOfPermutedToneIsTheTone) {
  for (int n = 8; n <= 8192; n *= 2) {
    const int m = n / 3 + 1;
    std::vector<Complex> x(n, Complex{0, 0});
    // The inverse expects bin m at its permuted position. For n = 8, m is 3 and the 1 goes to
    // index 5.
    x[FFTPermutedIndex(n, m)] = {1, 0};
    FFT(x.data(), n, 1);
    for (int t = 0; t < n; ++t) {
      // Reducing t * m modulo n in integers keeps the angle below one turn, so the reference
      // cosine and sine lose no accuracy to a large argument.
      const long double angle = 2.0L * 3.14159265358979323846264338327950288L * ((static_cast<long long>(t) * m) % n) / n;
      ASSERT_NEAR(x[t].re, static_cast<double>(std::cos(angle)), 1e-12) << n << " t " << t;
      ASSERT_NEAR(x[t].im, static_cast<double>(std::sin(angle)), 1e-12) << n << " t " << t;
    }
  }
}

// The butterfly at k = 0 is exact; a forward then an inverse pass are adjoint.
TEST_F(FFTKernelsTest, PassesOnSimpleInputs) {
  struct PassCase {
    void (*forward)(Complex*, const Complex*, unsigned);
    void (*inverse)(Complex*, const Complex*, unsigned);
    unsigned n;
  };
  const PassCase cases[] = {{FFTForwardPass, FFTInversePass, 4}, {FFTForwardPass, FFTInversePass, 64},
                            {FFTForwardPassLarge, FFTInversePassLarge, 128},
                            {FFTForwardPassLarge, FFTInversePassLarge, 4096}};
  for (const PassCase& c : cases) {
    // A pass over n spans 8n elements, and q is a quarter of that. The cases cover lengths 32,
    // 512, 1024 and 32768.
    const int size = static_cast<int>(8 * c.n), q = size / 4;
    const Complex* w = FFTTwiddles(size);

    std::vector<Complex> constant(size, Complex{0.375, -1.25});
    c.forward(constant.data(), w, c.n);
    for (int i = 0; i < size; ++i) {
      // The lower half receives sums of elements half a length apart, here twice the constant, and
      // the upper half receives their differences, here zero.
      const Complex expected = i < 2 * q ? Complex{0.75, -2.5} : Complex{0, 0};
      ASSERT_TRUE(constant[i].re == expected.re && constant[i].im == expected.im) << size << " " << i;
    }

    for (int direction = 0; direction < 2; ++direction) {
      std::vector<Complex> impulse(size, Complex{0, 0});
      impulse[0] = {1, 0};
      (direction == 0 ? c.forward : c.inverse)(impulse.data(), w, c.n);
      for (int i = 0; i < size; ++i) {
        // Forward, element 0 feeds its sum at 0 and the difference terms at 2q and 3q. Inverse, it
        // feeds just 0 and 2q.
        const bool one = i == 0 || i == 2 * q || (direction == 0 && i == 3 * q);
        ASSERT_EQ(impulse[i].re, one ? 1.0 : 0.0) << size << " " << i;
        ASSERT_EQ(impulse[i].im, 0.0) << size << " " << i;
      }
    }

    const std::vector<Complex> x = RandomSignal(size, c.n);
    std::vector<Complex> y = x;
    c.forward(y.data(), w, c.n);
    c.inverse(y.data(), w, c.n);
    for (int k = 0; k < size; ++k) {
      // The twiddles cancel, leaving (a + b) + 2(a - b) = 3a - b, where b is the element half a
      // length away. The modulo finds that partner for the upper half too.
      const Complex& partner = x[(k + 2 * q) % size];
      ASSERT_NEAR(y[k].re, 3 * x[k].re - partner.re, 1e-14) << size << " " << k;
      ASSERT_NEAR(y[k].im, 3 * x[k].im - partner.im, 1e-14) << size << " " << k;
    }
  }
}

TEST_F(FFTKernelsTest, LargePassWithSmallTableMatchesPlainPass) {
  const std::vector<Complex> x = RandomSignal(32, 3u);
  std::vector<Complex> plain = x, large = x;
  FFTForwardPass(plain.data(), FFTTwiddles(32), 4);
  FFTForwardPassLarge(large.data(), FFTTwiddles(32), 4);
  for (int i = 0; i < 32; ++i) {
    EXPECT_NEAR(plain[i].re, large[i].re, 1e-15);
    EXPECT_NEAR(plain[i].im, large[i].im, 1e-15);
  }
}

}  // namespace
