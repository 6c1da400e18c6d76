#include "transform/Trigonometry.h"

#include <cfloat>
#include <limits>

// The error-free transforms below need every operation rounded to double:
// on i686 that means SSE2 arithmetic, not the x87 unit.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not keep wider intermediates");

namespace {

// A double-double value hi + lo with |lo| <= ulp(hi) / 2.
struct DD {
  double hi;
  double lo;
};

// The error-free transforms rely on round-to-nearest double arithmetic
// without contraction into fused multiply-adds (-ffp-contract=off).

// a + b exactly.
inline DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bv = s - a;
  const double av = s - bv;
  return {s, (a - av) + (b - bv)};
}

// a + b exactly, when |a| >= |b| or a is zero.
inline DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split of a into two halves of at most 26 significant bits.
inline DD Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker), for products far from overflow and underflow.
inline DD TwoProduct(double a, double b) {
  const double p = a * b;
  const DD as = Split(a);
  const DD bs = Split(b);
  return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// x + y with a relative error below 2^-105 of the sum, even when the terms
// cancel.
inline DD Add(DD x, double y) {
  const DD s = TwoSum(x.hi, y);
  return FastTwoSum(s.hi, x.lo + s.lo);
}

// x + y, as accurate as Add only while |x + y| is not much below |x| + |y|,
// which holds for every sum of the series below.
inline DD AddNoCancel(DD x, DD y) {
  const DD s = TwoSum(x.hi, y.hi);
  return FastTwoSum(s.hi, s.lo + (x.lo + y.lo));
}

inline DD Mul(DD x, DD y) {
  const DD p = TwoProduct(x.hi, y.hi);
  return FastTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

inline DD Mul(DD x, double y) {
  const DD p = TwoProduct(x.hi, y);
  return FastTwoSum(p.hi, p.lo + x.lo * y);
}

// pi/2 as a sum of four doubles (to within 2^-217), 2/pi rounded, and pi/4
// rounded (exactly half the first piece).
constexpr double HalfPi1 = 0x1.921fb54442d18p+0;
constexpr double HalfPi2 = 0x1.1a62633145c07p-54;
constexpr double HalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double HalfPi4 = 0x1.4cf98e804177dp-164;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double QuarterPi = 0x1.921fb54442d18p-1;

// Adding and subtracting this rounds a value in [0, 2^51) to an integer.
constexpr double RoundShift = 0x1.8p52;
// The reduction is exact enough below this bound; larger arguments give NaN.
constexpr double Limit = 0x1p31;
// Below this, sin x rounds to x and cos x to 1.
constexpr double Tiny = 0x1p-27;

// Taylor coefficients: (-1)^n / (2n + 1)! for sin, (-1)^n / (2n)! for cos.
// Horner's rule needs double-double at the levels whose share of the result
// on |r| <= pi/4 is above about 2^-50, and double below; the first omitted
// term is below 2^-117 of the result.
constexpr DD SinHead[] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},  // -1/3!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},     // 1/5!
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},  // -1/7!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},   // 1/9!
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},   // -1/11!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},    // 1/13!
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},  // -1/15!
};
constexpr double SinTail[] = {
    0x1.952c77030ad4ap-49,    // 1/17!
    -0x1.2f49b46814157p-57,   // -1/19!
    0x1.71b8ef6dcf572p-66,    // 1/21!
    -0x1.761b41316381ap-75,   // -1/23!
    0x1.3f3ccdd165fa9p-84,    // 1/25!
    -0x1.d1ab1c2dccea3p-94,   // -1/27!
    0x1.259f98b4358adp-103,   // 1/29!
};
constexpr DD CosHead[] = {
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},     // 1/4!
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},   // -1/6!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},    // 1/8!
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},  // -1/10!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},   // 1/12!
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},  // -1/14!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},   // 1/16!
};
constexpr double CosTail[] = {
    -0x1.6827863b97d97p-53,  // -1/18!
    0x1.e542ba4020225p-62,   // 1/20!
    -0x1.0ce396db7f853p-70,  // -1/22!
    0x1.f2cf01972f578p-80,   // 1/24!
    -0x1.88e85fc6a4e5ap-89,  // -1/26!
    0x1.0a18a2635085dp-98,   // 1/28!
};
constexpr int SinHeadCount = sizeof(SinHead) / sizeof(SinHead[0]);
constexpr int SinTailCount = sizeof(SinTail) / sizeof(SinTail[0]);
constexpr int CosHeadCount = sizeof(CosHead) / sizeof(CosHead[0]);
constexpr int CosTailCount = sizeof(CosTail) / sizeof(CosTail[0]);

// c[0] + z c[1] + z^2 c[2] + ...: the tail in double, then the head in
// double-double.
DD Series(const DD* head, int headCount, const double* tail, int tailCount, DD z) {
  double t = tail[tailCount - 1];
  for (int i = tailCount - 2; i >= 0; --i) t = t * z.hi + tail[i];
  DD acc = AddNoCancel(head[headCount - 1], Mul(z, t));
  for (int i = headCount - 2; i >= 0; --i) acc = AddNoCancel(head[i], Mul(z, acc));
  return acc;
}

// sin r = r + r z S(z) and cos r = 1 - z/2 + z^2 C(z), z = r^2, |r| <= pi/4 + 2^-20.
double SinOfReduced(DD r, DD z) {
  const DD s = Series(SinHead, SinHeadCount, SinTail, SinTailCount, z);
  return AddNoCancel(r, Mul(r, Mul(z, s))).hi;
}

double CosOfReduced(DD z) {
  const DD c = Series(CosHead, CosHeadCount, CosTail, CosTailCount, z);
  const DD u = AddNoCancel({-0.5 * z.hi, -0.5 * z.lo}, Mul(z, Mul(z, c)));
  return Add(u, 1.0).hi;
}

// |x| = k pi/2 + r with |r| <= pi/4 + 2^-20 and r to a relative error below
// 2^-104. The closest a double below 2^31 comes to a multiple of pi/2 is
// about 2^-60.5, and the terms below keep the absolute error near 2^-175.
struct Reduced {
  DD r;
  DD z;  // r * r
  int quadrant;  // k mod 4
};

Reduced Reduce(double ax) {
  if (ax <= QuarterPi) {
    const DD r{ax, 0.0};
    return {r, Mul(r, r), 0};
  }
  const double k = (ax * TwoOverPi + RoundShift) - RoundShift;  // 0 <= k < 2^31
  const DD p1 = TwoProduct(k, HalfPi1);
  const DD p2 = TwoProduct(k, HalfPi2);
  const DD p3 = TwoProduct(k, HalfPi3);
  const double p4 = k * HalfPi4;
  // Exact: p1.hi lies within a factor of two of ax.
  const double a = ax - p1.hi;
  const DD b = TwoSum(-p1.lo, -p2.hi);
  const DD c = TwoSum(a, b.hi);
  // The small terms from the smallest up, then the leading one.
  DD t = TwoSum(-p4, -p3.lo);
  t = Add(t, -p3.hi);
  t = Add(t, -p2.lo);
  t = Add(t, b.lo);
  t = Add(t, c.lo);
  const DD r = Add(t, c.hi);
  return {r, Mul(r, r), static_cast<int>(k) & 3};
}

double SinOf(const Reduced& v) {
  switch (v.quadrant) {
    case 0: return SinOfReduced(v.r, v.z);
    case 1: return CosOfReduced(v.z);
    case 2: return -SinOfReduced(v.r, v.z);
    default: return -CosOfReduced(v.z);
  }
}

double CosOf(const Reduced& v) {
  switch (v.quadrant) {
    case 0: return CosOfReduced(v.z);
    case 1: return -SinOfReduced(v.r, v.z);
    case 2: return -CosOfReduced(v.z);
    default: return SinOfReduced(v.r, v.z);
  }
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double TrigSin(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (!(ax < Limit)) return NaN;
  if (ax < Tiny) return x;  // keeps the sign of zero
  const double s = SinOf(Reduce(ax));
  return x < 0.0 ? -s : s;
}

double TrigCos(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (!(ax < Limit)) return NaN;
  if (ax < Tiny) return 1.0;
  return CosOf(Reduce(ax));
}

SinCos TrigSinCos(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (!(ax < Limit)) return {NaN, NaN};
  if (ax < Tiny) return {x, 1.0};
  const Reduced v = Reduce(ax);
  const double s = SinOf(v);
  return {x < 0.0 ? -s : s, CosOf(v)};
}
