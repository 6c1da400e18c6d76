/*
 * Checks the MDCT from lookup construction through windowing, forward and inverse transforms to
 * overlap-add reconstruction. Results are held against the defining sums in long double, and the
 * instruction sets against the baseline's bits. A lookup with a nonzero Log2N takes the fast path,
 * one with zero the direct path, and the two place the factor 4/N on opposite directions.
 * Comparisons across paths must therefore allow for N/4, while a forward and inverse pair from one
 * path has the same overall gain as from the other.
 */
#include "transform/MDCT.h"
#include "transform/MDCTKernels.h"
#include "transform/Trigonometry.h"
#include "tests/transform/MDCTTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const long double Pi = 3.14159265358979323846264338327950288L;

// A fixed seed gives the same frame on every run with a given standard library, so a failure can
// be repeated.
std::vector<double> RandomFrame(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = dist(rng);
  return x;
}

// cos(m * pi / (2N)) for every m modulo 4N, in long double.
std::vector<long double> CosineTable(int n) {
  std::vector<long double> table(4 * n);
  for (int m = 0; m < 4 * n; ++m) table[m] = std::cos(m * Pi / (2 * n));
  return table;
}

// sum_j in[j] cos((2j + 1 + N/2)(2k + 1) pi / 2N), without a factor.
std::vector<long double> DirectForward(const std::vector<double>& in) {
  const int n = static_cast<int>(in.size());
  const auto table = CosineTable(n);
  std::vector<long double> out(n / 2);
  for (int k = 0; k < n / 2; ++k) {
    long double sum = 0;
    // Reducing the index exactly in integers avoids cosines of large angles. For n = 64, j = 0 and
    // k = 4 the product is 33 * 9 = 297, which becomes entry 41 of 256.
    for (int j = 0; j < n; ++j) sum += in[j] * table[static_cast<std::size_t>((static_cast<long long>(2 * j + 1 + n / 2) * (2 * k + 1)) % (4 * n))];
    out[k] = sum;
  }
  return out;
}

// The same kernel summed over k instead of j, turning n/2 coefficients into n samples. The result
// is not the original frame: it still contains the aliasing that overlapping frames cancel.
std::vector<long double> DirectInverse(const std::vector<double>& in) {
  const int n = static_cast<int>(in.size()) * 2;
  const auto table = CosineTable(n);
  std::vector<long double> out(n);
  for (int i = 0; i < n; ++i) {
    long double sum = 0;
    for (int k = 0; k < n / 2; ++k) sum += in[k] * table[static_cast<std::size_t>((static_cast<long long>(2 * i + 1 + n / 2) * (2 * k + 1)) % (4 * n))];
    out[i] = sum;
  }
  return out;
}

// At this length there are no fast tables, and Log2N and Scale stay zero. Window entry i is
// sin((2i + 1) pi / 2N), so entry 15 ends the rising half.
TEST(MDCTTest, LookupOfThirtyTwoHasOnlyAWindow) {
  const transformtest::LookupPtr l = transformtest::MakeLookup(32);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->N, 32);
  EXPECT_EQ(l->Log2N, 0);
  EXPECT_EQ(l->Scale, 0.0);
  EXPECT_EQ(l->Trig, nullptr);
  EXPECT_EQ(l->BitReverse, nullptr);
  EXPECT_EQ(l->Work, nullptr);
  ASSERT_NE(l->Window, nullptr);
  EXPECT_NEAR(l->Window[0], std::sin(3.141592653589793 / 64), 1e-17);
  EXPECT_NEAR(l->Window[15], std::sin(31 * 3.141592653589793 / 64), 1e-16);
}

TEST(MDCTTest, FastTablesOfSixtyFour) {
  const transformtest::LookupPtr l = transformtest::MakeLookup(64);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Log2N, 6);
  // Scale is 4/N: 4/64 here and 4/4096 for the last lookup below.
  EXPECT_EQ(l->Scale, 0.0625);
  // The sixteen entries are the even numbers from 0 to 30, in neighbouring pairs that add up to
  // 30, such as 14 and 16.
  const int32_t expected[] = {30, 0, 14, 16, 22, 8, 6, 24, 26, 4, 10, 20, 18, 12, 2, 28};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(l->BitReverse[i], expected[i]) << i;
  EXPECT_EQ(l->Trig[0], 1.0);
  EXPECT_EQ(l->Trig[1], 0.0);
  // The sine is stored negated, so the first one is -0.0. The equality above accepts either zero,
  // hence the separate sign check.
  EXPECT_TRUE(std::signbit(l->Trig[1]));
  EXPECT_EQ(l->Trig[2], TrigCos(4 * (3.141592653589793 / 64)));
  EXPECT_EQ(l->Trig[3], -TrigSin(4 * (3.141592653589793 / 64)));
  EXPECT_EQ(l->Trig[32], TrigCos(3.141592653589793 / 128));  // block 2 starts at N/2
  EXPECT_EQ(l->Trig[64], 0.5 * TrigCos(2 * (3.141592653589793 / 64)));  // block 3 at N
  EXPECT_EQ(l->Trig[79], -0.5 * TrigSin(30 * (3.141592653589793 / 64)));  // last of the 80

  const transformtest::LookupPtr l128 = transformtest::MakeLookup(128);
  EXPECT_EQ(l128->Log2N, 7);
  const transformtest::LookupPtr l4096 = transformtest::MakeLookup(4096);
  EXPECT_EQ(l4096->Log2N, 12);
  EXPECT_EQ(l4096->Scale, 1.0 / 1024);
}

TEST(MDCTTest, LengthsThatAreNotPowersOfTwoAreRefused) {
  // The list includes 1, which yields no lookup either, as well as zero and a negative length.
  for (int n : {0, 1, -64, 48, 100}) EXPECT_EQ(transformtest::MakeLookup(n), nullptr) << n;
}

TEST(MDCTTest, ImpulseFrames) {
  const transformtest::LookupPtr l64 = transformtest::MakeLookup(64);
  const transformtest::LookupPtr l32 = transformtest::MakeLookup(32);
  for (int j0 : {0, 17, 63}) {
    std::vector<double> in(64, 0.0), out(32, 0.0);
    in[j0] = 1.0;
    MDCTForward(l64.get(), in.data(), out.data());
    for (int k = 0; k < 32; ++k) {
      // An impulse at j0 isolates one term of the sum. The constant 33 is 1 + N/2 for N = 64, and
      // 17 below is the same for N = 32, where the direct path applies no factor.
      EXPECT_NEAR(out[k], 0.0625 * std::cos((2.0 * j0 + 33) * (2 * k + 1) * 3.141592653589793 / 128), 1e-15) << j0;
    }
  }
  for (int j0 : {0, 9, 31}) {
    std::vector<double> in(32, 0.0), out(16, 0.0);
    in[j0] = 1.0;
    MDCTForward(l32.get(), in.data(), out.data());
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(out[k], std::cos((2.0 * j0 + 17) * (2 * k + 1) * 3.141592653589793 / 64), 1e-13) << j0;
    }
  }
}

// The fast path equals the defining sums: times 4/N forward, unscaled inverse;
// the direct path the other way round.
TEST(MDCTTest, BothPathsEqualTheDefiningSums) {
  for (int n = 16; n <= 4096; n *= 2) {
    const transformtest::LookupPtr l = transformtest::MakeLookup(n);
    const double forwardFactor = n > 32 ? 4.0 / n : 1.0;
    const double inverseFactor = n > 32 ? 1.0 : 4.0 / n;
    const std::vector<double> frame = RandomFrame(n, static_cast<uint32_t>(n));
    std::vector<double> coefficients(n / 2);
    MDCTForward(l.get(), frame.data(), coefficients.data());
    const auto expected = DirectForward(frame);
    for (int k = 0; k < n / 2; ++k) {
      // The tolerance grows with the square root of n and follows the path's factor. For n = 64
      // forward it is 1e-13 * 8 * 0.0625 * 8 = 4e-13.
      ASSERT_NEAR(coefficients[k], forwardFactor * static_cast<double>(expected[k]), 1e-13 * std::sqrt(n) * forwardFactor * 8)
          << n << " k " << k;
    }
    const std::vector<double> spectrum = RandomFrame(n / 2, static_cast<uint32_t>(3 * n));
    std::vector<double> samples(n);
    MDCTInverse(l.get(), spectrum.data(), samples.data());
    const auto expectedSamples = DirectInverse(spectrum);
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(samples[i], inverseFactor * static_cast<double>(expectedSamples[i]), 1e-13 * std::sqrt(n) * inverseFactor * 8)
          << n << " i " << i;
    }
  }
}

TEST(MDCTTest, IncompleteLookupTakesTheDirectPath) {
  const transformtest::LookupPtr complete = transformtest::MakeLookup(64);
  const transformtest::LookupPtr incomplete = transformtest::MakeLookup(64);
  std::free(incomplete->Work);  // as if the allocation of Work had failed
  // Clearing the pointer keeps the freed block from being used or released again through the
  // lookup.
  incomplete->Work = nullptr;
  incomplete->Log2N = 0;
  incomplete->Scale = 0.0;
  const std::vector<double> frame = RandomFrame(64, 5u);
  std::vector<double> a(32), b(32), ra(64), rb(64);
  MDCTForward(complete.get(), frame.data(), a.data());
  MDCTForward(incomplete.get(), frame.data(), b.data());
  // The direct forward transform is unscaled and the fast one carries 4/64, so they differ by 16.
  for (int k = 0; k < 32; ++k) EXPECT_NEAR(b[k], 16 * a[k], 1e-12);
  MDCTInverse(complete.get(), a.data(), ra.data());
  MDCTInverse(incomplete.get(), b.data(), rb.data());
  // Both round trips have a total factor of 4/N and agree. Mixing the paths would not: fast
  // forward with direct inverse applies 4/N twice, the opposite pairing not at all.
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(ra[i], rb[i], 1e-12);
  MDCTInverse(incomplete.get(), a.data(), rb.data());
  MDCTInverse(complete.get(), a.data(), ra.data());
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(rb[i], 0.0625 * ra[i], 1e-13);
}

TEST(MDCTTest, NullLookupAndWindowlessLookupChangeNothing) {
  std::vector<double> in(64, 1.0), out(64, 7.0);
  MDCTForward(nullptr, in.data(), out.data());
  MDCTInverse(nullptr, in.data(), out.data());
  MDCTWindow(nullptr, in.data(), out.data());
  MDCTLookup windowless{};
  // N is set so that the missing window, not a zero length, is what stops the call. The value 7.0
  // in the output would reveal any write.
  windowless.N = 64;
  MDCTWindow(&windowless, in.data(), out.data());
  for (double v : out) EXPECT_EQ(v, 7.0);
}

TEST(MDCTTest, WindowIsSymmetricPowerComplementaryAndWorksInPlace) {
  const int n = 256;
  const transformtest::LookupPtr l = transformtest::MakeLookup(n);
  std::vector<double> w(n, 1.0);
  // Windowing a frame of ones yields the window itself, and passing one buffer as source and
  // destination exercises the in-place case.
  MDCTWindow(l.get(), w.data(), w.data());
  EXPECT_EQ(w[0], TrigSin(3.141592653589793 / (2 * n)));
  EXPECT_EQ(w[n - 1], w[0]);
  for (int i = 0; i < n / 2; ++i) {
    EXPECT_EQ(w[n - 1 - i], w[i]);
    // Samples half a frame apart are a sine and a cosine of the same angle, so their squares add
    // up to one. Reconstruction below depends on this, because the window is applied twice.
    EXPECT_NEAR(w[i] * w[i] + w[i + n / 2] * w[i + n / 2], 1.0, 1e-15);
  }
}

// Window, forward, inverse, window; frames every N/2 samples added back.
TEST(MDCTTest, OverlappedWindowedFramesReconstructTheSignal) {
  for (int n = 32; n <= 4096; n *= 2) {
    const transformtest::LookupPtr l = transformtest::MakeLookup(n);
    const int hop = n / 2, frames = 6;
    // The last of six frames starts at 5 * hop and is 2 * hop long, so the signal needs exactly 7
    // * hop samples.
    const std::vector<double> signal = RandomFrame(hop * (frames + 1), static_cast<uint32_t>(n + 1));
    std::vector<double> output(signal.size(), 0.0);
    std::vector<double> frame(n), coefficients(hop), samples(n);
    for (int f = 0; f < frames; ++f) {
      MDCTWindow(l.get(), signal.data() + f * hop, frame.data());
      MDCTForward(l.get(), frame.data(), coefficients.data());
      MDCTInverse(l.get(), coefficients.data(), samples.data());
      MDCTWindow(l.get(), samples.data(), samples.data());
      for (int i = 0; i < n; ++i) output[f * hop + i] += samples[i];
    }
    double worst = 0;
    // The first and last hop are covered by a single frame, so their aliasing has nothing to
    // cancel against and they are left out.
    for (int i = hop; i < frames * hop; ++i) worst = std::max(worst, std::abs(output[i] - signal[i]));
    EXPECT_LT(worst, 1e-13) << n;
  }
}

// Every instruction set's fast paths give the baseline's bits: forward with
// and without the window applied on the fly (and then with the output over
// the frame), inverse apart and in place, on random frames and on frames of
// special values (signed zeros, denormals, huge values, infinities, NaN). A
// NaN matches any NaN: the compiler keeps neither the sign nor the payload
// of a NaN, not even on the scalar path. A NaN reaches every coefficient, so
// frames of signed zeros with a few denormals check the signs of zeros.
TEST(MDCTTest, InstructionSetsGiveTheSameBits) {
  std::vector<const MDCTKernels*> sets = {&MDCTBaselineKernels()};
  if (MDCTAvx512Kernels() != nullptr) sets.push_back(MDCTAvx512Kernels());
  const double specials[] = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -1e-310, 1e300, -1e300,
                             std::numeric_limits<double>::infinity(), std::nan("")};
  auto same = [](const double* a, const double* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    }
    return true;
  };
  for (int n = 64; n <= 4096; n *= 2) {
    const transformtest::LookupPtr l = transformtest::MakeLookup(n);
    // The kernels are called directly, past the path selection of MDCTForward and MDCTInverse, so
    // the lookup must have its fast tables.
    ASSERT_NE(l->Log2N, 0);
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<double> frame = RandomFrame(n, static_cast<uint32_t>(7 * n + kind));
      if (kind == 1) {
        for (int i = 0; i < n; i += 3) frame[i] = specials[(i / 3) % 8];
      } else if (kind == 2) {
        // Signs come from the random frame. Magnitudes are zero except at positions 5, 21, 37 and
        // so on, which get the smallest denormal.
        for (int i = 0; i < n; ++i) frame[i] = std::copysign(i % 16 == 5 ? specials[2] : 0.0, frame[i]);
      }
      std::vector<std::vector<double>> results;
      for (const MDCTKernels* set : sets) {
        std::vector<double> work(n), plain(n / 2), windowed(n / 2), over = frame, samples(n), inPlace(n);
        set->forward(l.get(), frame.data(), plain.data(), work.data(), false);
        set->forward(l.get(), frame.data(), windowed.data(), work.data(), true);
        // Input and output share a buffer here: n samples are read and n/2 coefficients replace
        // the first half. The second half must keep its samples, which is checked below.
        set->forward(l.get(), over.data(), over.data(), work.data(), true);
        set->inverse(l.get(), frame.data(), samples.data());
        // The inverse reads n/2 coefficients and writes n samples, so just the first half needs
        // filling before the in-place call.
        std::copy(frame.begin(), frame.begin() + n / 2, inPlace.begin());
        set->inverse(l.get(), inPlace.data(), inPlace.data());
        std::vector<double> all = plain;
        for (const auto* part : {&windowed, &over, &samples, &inPlace}) all.insert(all.end(), part->begin(), part->end());
        results.push_back(all);
        // The window on the fly is the window, then the transform.
        std::vector<double> byHand(n), expected(n / 2);
        MDCTWindow(l.get(), frame.data(), byHand.data());
        set->forward(l.get(), byHand.data(), expected.data(), work.data(), false);
        const size_t h = static_cast<size_t>(n / 2);
        EXPECT_TRUE(same(windowed.data(), expected.data(), h)) << n << " kind " << kind;
        EXPECT_TRUE(same(over.data(), expected.data(), h)) << n << " kind " << kind;
        EXPECT_TRUE(same(over.data() + h, frame.data() + h, h)) << n << " kind " << kind;
        EXPECT_TRUE(same(samples.data(), inPlace.data(), samples.size())) << n << " kind " << kind;
      }
      // Set 0 is the baseline. With no other set there is nothing to compare here, but the checks
      // within a set have already run.
      for (size_t k = 1; k < results.size(); ++k) {
        EXPECT_TRUE(same(results[k].data(), results[0].data(), results[0].size())) << n << " kind " << kind;
      }
    }
  }
}

}  // namespace
