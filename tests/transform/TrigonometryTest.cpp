#include "transform/Trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>

#include "tests/transform/MDCTTestSupport.h"
#include "transform/FFTTables.h"
#include "transform/MDCT.h"

#if TRELL_HAVE_QUADMATH
#include <quadmath.h>
#endif

namespace {

constexpr double Pi = 3.141592653589793;  // as the tables take it
constexpr double Inf = std::numeric_limits<double>::infinity();

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// 64-bit FNV-1a over the bytes of doubles, least significant byte first, so
// that the value does not depend on how the host lays doubles out.
class Fnv1a {
 public:
  void Add(const double* v, int count) {
    for (int i = 0; i < count; ++i) {
      const uint64_t b = Bits(v[i]);
      for (int byte = 0; byte < 8; ++byte) {
        hash_ ^= (b >> (8 * byte)) & 0xffu;
        hash_ *= 0x100000001b3u;
      }
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325u;
};

// The same value on every target proves that the tables are identical there.
TEST(TrigonometryTest, ChecksumOverAllTables) {
  FFTInit();
  Fnv1a hash;
  hash.Add(&FFTTwiddleStorage[0].re, 2 * FFTTwiddleTotal);
  for (int n = 2; n <= 32768; n *= 2) {
    const transformtest::LookupPtr l = transformtest::MakeLookup(n);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->Window, nullptr);
    hash.Add(l->Window, n / 2);
    if (n > 32) {
      ASSERT_NE(l->Trig, nullptr);
      hash.Add(l->Trig, n + n / 4);
    }
  }
  EXPECT_EQ(hash.Value(), 0x9a178dcfdc808dbdu) << std::hex << hash.Value();
}

TEST(TrigonometryTest, OutOfRangeGivesNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double x : {Inf, -Inf, nan, 0x1p31, -0x1p31, 1e300}) {
    EXPECT_TRUE(std::isnan(TrigSin(x))) << x;
    EXPECT_TRUE(std::isnan(TrigCos(x))) << x;
    const SinCos v = TrigSinCos(x);
    EXPECT_TRUE(std::isnan(v.sin) && std::isnan(v.cos)) << x;
  }
  EXPECT_FALSE(std::isnan(TrigSin(std::nextafter(0x1p31, 0.0))));
}

TEST(TrigonometryTest, ZeroKeepsItsSign) {
  EXPECT_EQ(Bits(TrigSin(0.0)), Bits(0.0));
  EXPECT_EQ(Bits(TrigSin(-0.0)), Bits(-0.0));
  EXPECT_EQ(Bits(TrigSinCos(-0.0).sin), Bits(-0.0));
  EXPECT_EQ(TrigCos(-0.0), 1.0);
}

#if TRELL_HAVE_QUADMATH

// The reference is libquadmath's sinq and cosq in 113-bit precision, an
// implementation independent of the one under test (with its own exact
// argument reduction), rounded to double. Its own error is a few units of
// 2^-113, so a reference within 2^-108 of the midpoint between two doubles
// cannot decide the rounding; such cases are counted apart.
using Quad = __float128;

class Reference {
 public:
  void Sin(double x, double got) { Judge(x, got, sinq(static_cast<Quad>(x)), "sin"); }
  void Cos(double x, double got) { Judge(x, got, cosq(static_cast<Quad>(x)), "cos"); }
  // Checks both functions at x and -x, through every entry point.
  void All(double x) {
    for (const double a : {x, -x}) {
      const SinCos v = TrigSinCos(a);
      Sin(a, v.sin);
      Cos(a, v.cos);
      EXPECT_EQ(Bits(TrigSin(a)), Bits(v.sin)) << a;
      EXPECT_EQ(Bits(TrigCos(a)), Bits(v.cos)) << a;
    }
  }
  void Expect(const char* what) const {
    EXPECT_GT(checked_, 0) << what;
    EXPECT_EQ(wrong_, 0) << what << ": of " << checked_;
    EXPECT_EQ(undecided_, 0) << what << ": of " << checked_;
  }

 private:
  void Judge(double x, double got, Quad exact, const char* name) {
    ++checked_;
    const double nearest = static_cast<double>(exact);
    const Quad q = nearest;
    const double other = std::nextafter(nearest, q < exact ? Inf : -Inf);
    const Quad fromMid = exact - (q + static_cast<Quad>(other)) / 2;
    const Quad size = exact < 0 ? -exact : exact;
    if ((fromMid < 0 ? -fromMid : fromMid) <= size * static_cast<Quad>(0x1p-108)) {
      ++undecided_;
      return;
    }
    if (Bits(got) == Bits(nearest)) return;
    if (++wrong_ <= 10) {
      ADD_FAILURE() << name << "(" << std::hexfloat << x << ") = " << got << ", correctly rounded " << nearest;
    }
  }

  int checked_ = 0;
  int wrong_ = 0;
  int undecided_ = 0;
};

// Every entry, the fixed first entries and the 16-point table included,
// against its angle formed as the table's builder forms it.
TEST(TrigonometryTest, FFTTwiddlesAreCorrectlyRounded) {
  FFTInit();
  Reference ref;
  for (int n = 16; n <= 32768; n *= 2) {
    const Complex* table = FFTTwiddles(n);
    const double step = Pi / static_cast<double>(n / 2);
    for (int k = 0; k < FFTTwiddleCount(n); ++k) {
      const double angle = static_cast<double>(k + 1) * step;
      ref.Cos(angle, table[k].re);
      ref.Sin(angle, table[k].im);
    }
  }
  ref.Expect("twiddles");
}

TEST(TrigonometryTest, MDCTTablesAreCorrectlyRounded) {
  Reference ref;
  for (int n = 2; n <= 32768; n *= 2) {
    const transformtest::LookupPtr l = transformtest::MakeLookup(n);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->Window, nullptr);
    for (int i = 0; i < n / 2; ++i) ref.Sin((i + 0.5) * (Pi / n), l->Window[i]);
    if (n <= 32) continue;
    ASSERT_NE(l->Trig, nullptr);
    const double* t = l->Trig;
    const double step = Pi / n;
    const double halfStep = Pi / (2.0 * n);
    for (int k = 0; k < n / 4; ++k) {
      const double a1 = static_cast<double>(4 * k) * step;
      const double a2 = static_cast<double>(2 * k + 1) * halfStep;
      ref.Cos(a1, t[2 * k]);
      ref.Sin(a1, -t[2 * k + 1]);
      ref.Cos(a2, t[n / 2 + 2 * k]);
      ref.Sin(a2, t[n / 2 + 2 * k + 1]);
    }
    for (int k = 0; k < n / 8; ++k) {
      const double a3 = static_cast<double>(4 * k + 2) * step;
      ref.Cos(a3, 2.0 * t[n + 2 * k]);
      ref.Sin(a3, -2.0 * t[n + 2 * k + 1]);
    }
  }
  ref.Expect("MDCT tables");
}

// The arguments of the direct sums as those form them: all of them for the
// lengths that take that path, a sample for the longest length (the largest
// arguments, about 1.25 pi N).
TEST(TrigonometryTest, DirectMDCTArgumentsAreCorrectlyRounded) {
  Reference ref;
  for (int n = 2; n <= 32768; n *= 2) {
    const int stride = n <= 32 ? 1 : 127;
    if (n > 32 && n < 32768) continue;
    const double step = Pi / (2.0 * n);
    for (int k = 0; k < n / 2; k += stride) {
      const double odd = static_cast<double>(2 * k + 1);
      for (int j = 0; j < n; j += stride) {
        const double x = static_cast<double>((2 * j + 1) + n / 2) * step * odd;
        ref.Cos(x, TrigCos(x));
      }
    }
    for (int i = 0; i < n; i += stride) {
      const double inner = static_cast<double>((2 * i + 1) + n / 2) * step;
      for (int k = 0; k < n / 2; k += stride) {
        const double x = inner * static_cast<double>(2 * k + 1);
        ref.Cos(x, TrigCos(x));
      }
    }
  }
  ref.Expect("direct sums");
}

TEST(TrigonometryTest, TrickyArguments) {
  const double cases[] = {
      // tiny: sin x rounds to x and cos x to 1 below 2^-27
      0x1p-1074, 0x1p-1022, 1e-300, 0x1.fffffffffffffp-28, 0x1p-27, 0x1.0000000000001p-27, 0x1p-26, 1e-8,
      // around pi/4, where the reduction starts
      0x1.921fb54442d17p-1, 0x1.921fb54442d18p-1, 0x1.921fb54442d19p-1,
      // the doubles nearest to pi/2, pi, 3pi/2 and 2pi
      0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1.2d97c7f3321d2p+2, 0x1.921fb54442d18p+2,
      // per binade, the double nearest to a multiple of pi/2 (45.55 is the
      // nearest of all below 2^31, 2^-60.5 away)
      0x1.6c6cbc45dc8dep+5, 0x1.6c6cbc45dc8dep+10, 0x1.7707124d6950ep+10, 0x1.0dec1da5fa53fp+17,
      0x1.9eb7148f354d6p+20, 0x1.b951f1572eba5p+24, 0x1.55202aefde314p+30,
      // large: the largest direct-sum argument for N = 32768, and the last
      // double of the range
      1.25 * Pi * 32768, 0x1.fffffffffffffp+30,
  };
  Reference ref;
  for (const double x : cases) ref.All(x);
  ref.Expect("tricky arguments");
}

// A few hundred arguments in every binade from 2^-30 to 2^31, with random
// significands.
TEST(TrigonometryTest, EveryBinadeOfTheRange) {
  std::mt19937_64 bits(20240611);
  Reference ref;
  for (int e = -30; e <= 30; ++e) {
    for (int i = 0; i < 200; ++i) {
      const double significand = 1.0 + static_cast<double>(bits() >> 12) * 0x1p-52;
      ref.All(std::ldexp(significand, e));
    }
  }
  ref.Expect("binades");
}

#endif  // TRELL_HAVE_QUADMATH

}  // namespace
