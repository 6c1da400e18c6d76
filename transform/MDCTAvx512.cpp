// The MDCT fast paths built for AVX-512 in this file only; MDCTActiveKernels
// uses them where the processor and system support AVX-512 F, DQ and VL.
// Four complex values (eight doubles) per register: the rotations work on
// four positions at once. The table levels of the butterfly network sweep
// the array two at a time; the last two and the fixed levels run on each
// block of 64 complex values in registers, where every butterfly pairs
// whole registers: the fixed levels exchange lanes so that the positions
// they pair lie in the same lane of two registers. The bit reversal and the
// last rotation keep real and imaginary parts apart, eight values per
// register. Frames up to N = 256 stay in registers from the frame to the
// coefficients.
//
// Each element gets the scalar steps' own operations on the same operands in
// the same order. Where the lanes of a register take different rotation
// forms, each kind of form is computed and merged in by mask. Some signs move
// into a factor, constant or from the table (-a c as a (-c)), some
// subtractions become additions of negated products and some sums swap their
// terms: IEEE arithmetic rounds each pair of forms alike, so the results are
// the same. Loads, permutes, sign flips and blends are exact, and nothing is
// fused, so every result is bit-identical to the baseline's (a NaN may
// differ in sign and payload, as the compiler's own NaNs do).
//
// Only on x86-64, like the AVX-512 FFT kernels.
#include "transform/FFTKernelTable.h"
#include "transform/MDCTKernels.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")

#include "transform/Avx512Vector.h"

namespace simd_avx512 {
namespace {

constexpr double Cos1 = 0.9238795325112867;  // cos(pi/8)
constexpr double Cos3 = 0.3826834323650898;  // sin(pi/8)
constexpr double Half = 0.7071067811865476;  // sqrt(1/2)

// All eight doubles in reverse order.
TRELL_INLINE V ReverseAll(V a) { return _mm512_mask_permutexvar_pd(a, kAll, Indices(7, 6, 5, 4, 3, 2, 1, 0), a); }
// Four pairs of doubles from anywhere, one per lane.
TRELL_INLINE V Gather(const double* p0, const double* p1, const double* p2, const double* p3) {
  V v = _mm512_zextpd128_pd512(_mm_loadu_pd(p0));
  v = _mm512_insertf64x2(v, _mm_loadu_pd(p1), 1);
  v = _mm512_insertf64x2(v, _mm_loadu_pd(p2), 2);
  return _mm512_insertf64x2(v, _mm_loadu_pd(p3), 3);
}

// ---- Rotation of the frame into the upper half of the work array.

// The frame, its length and its window, held in registers by the loops that
// read it (through the lookup they would be read again after every store).
template <bool Windowed>
struct FrameInput {
  const double* in;
  const double* window;
  int n;
};
template <bool Windowed>
TRELL_INLINE FrameInput<Windowed> FrameOf(const MDCTLookup* l, const double* in) {
  return {in, l->Window, l->N};
}

// Sixteen consecutive frame values from s on (s a multiple of 16, so the
// block lies on one side of the middle), times their window values when
// Windowed: the rising half below the middle, the falling half above it.
template <bool Windowed>
TRELL_INLINE void FrameBlock(const FrameInput<Windowed>& f, int s, V& lo, V& hi) {
  lo = Load(f.in + s);
  hi = Load(f.in + s + 8);
  if constexpr (Windowed) {
    V w0, w1;
    if (s < f.n / 2) {
      w0 = Load(f.window + s);
      w1 = Load(f.window + s + 8);
    } else {
      // w[s + i] = Window[N - 1 - s - i]: the sixteen entries below N - s, reversed.
      const double* base = f.window + (f.n - 16 - s);
      w0 = ReverseAll(Load(base + 8));
      w1 = ReverseAll(Load(base));
    }
    lo = Mul(lo, w0);
    hi = Mul(hi, w1);
  }
}

// Positions m .. m + 3: the samples the rotation of each position pairs,
// (in[a + 2], in[a]) from the falling index a and (in[b], in[b + 2]) from the
// rising index b, where a drops and b grows by 4 per position.
template <bool Windowed>
TRELL_INLINE V FallingPairs(const FrameInput<Windowed>& f, int a) {
  V lo, hi;
  FrameBlock(f, a - 12, lo, hi);
  return Pick(lo, hi, Indices(14, 12, 10, 8, 6, 4, 2, 0));
}
template <bool Windowed>
TRELL_INLINE V RisingPairs(const FrameInput<Windowed>& f, int b) {
  V lo, hi;
  FrameBlock(f, b - 1, lo, hi);
  return Pick(lo, hi, Indices(1, 3, 5, 7, 9, 11, 13, 15));
}

// The three parts of the rotation's input: positions below N/16 add the two
// pairs, those below 3N/16 subtract them, the rest negate the falling pair
// and subtract.
enum class Part { Sum, Difference, NegatedDifference };
template <bool Windowed>
TRELL_INLINE Part PartOf(const FrameInput<Windowed>& f, int m) {
  return m < f.n / 16 ? Part::Sum : m < 3 * (f.n / 16) ? Part::Difference : Part::NegatedDifference;
}

// The rotated values of positions m .. m + 3 (m a multiple of 4, all in part
// P): complex values m .. m + 3 of the network.
template <Part P, bool Windowed>
TRELL_INLINE V RotatedIn(const FrameInput<Windowed>& f, const double* trig, int m) {
  const int n = f.n, h = n / 2, q = n / 4, n16 = n / 16;
  V z;
  if constexpr (P == Part::Sum) {
    z = Add(FallingPairs(f, h + q - 4 - 4 * m), RisingPairs(f, h + q + 1 + 4 * m));
  } else if constexpr (P == Part::Difference) {
    z = Sub(FallingPairs(f, h + q - 4 - 4 * m), RisingPairs(f, 1 + 4 * (m - n16)));
  } else {
    const V a = Negate(FallingPairs(f, n - 4 - 4 * (m - 3 * n16)), kAll);
    z = Sub(a, RisingPairs(f, 1 + 4 * (m - n16)));
  }
  // Table pairs k = q - 1 - m down to k - 3: their cosines and their sines,
  // each twice, in one permute each.
  const V pairs = Load(trig + 2 * (q - 4 - m));
  const V c = _mm512_mask_permutexvar_pd(pairs, kAll, Indices(6, 6, 4, 4, 2, 2, 0, 0), pairs);
  const V sn = Negate(_mm512_mask_permutexvar_pd(pairs, kAll, Indices(7, 7, 5, 5, 3, 3, 1, 1), pairs), kIm);
  // (r0 c + r1 s, r1 c + r0 (-s)) for (c, s) = (t[2k], t[2k + 1]).
  return Add(Mul(z, c), Mul(Swap(z), sn));
}

// The same where the part is known only at run time (constant in the small
// paths, where it folds).
template <bool Windowed>
TRELL_INLINE V RotatedIn(const FrameInput<Windowed>& f, const double* trig, int m) {
  switch (PartOf(f, m)) {
    case Part::Sum: return RotatedIn<Part::Sum>(f, trig, m);
    case Part::Difference: return RotatedIn<Part::Difference>(f, trig, m);
    default: return RotatedIn<Part::NegatedDifference>(f, trig, m);
  }
}

// ---- Coefficients into the network (inverse steps 1 and 2), two groups at
// once: the odd-indexed ones of groups g, g + 1 are complex values
// q/2 - 4 - 2g .. q/2 - 1 - 2g of the network, the even-indexed ones
// q/2 + 2g .. q/2 + 2g + 3.

TRELL_INLINE V OddCoefficients(int n, const double* trig, const double* in, int g) {
  const int h = n / 2, q = n / 4;
  const int a = h - 7 - 8 * g;
  const V z = Pick(Load(in + a - 9), Load(in + a - 1), Indices(3, 1, 7, 5, 11, 9, 15, 13));  // (p, q) per lane
  const V tw = ReverseAll(Load(trig + q + 4 * g));  // (c, s) per lane
  // ((-p) c - q s, q c - p s)
  return Sub(Mul(Negate(z, kRe), DupRe(tw)), Mul(Swap(z), DupIm(tw)));
}

TRELL_INLINE V EvenCoefficients(int n, const double* trig, const double* in, int g) {
  const int h = n / 2, q = n / 4;
  const int a = h - 8 - 8 * g;
  const V z = Pick(Load(in + a - 8), Load(in + a), Indices(12, 14, 8, 10, 4, 6, 0, 2));  // (p, q) per lane
  const V tw = ReverseAll(Load(trig + q - 8 - 4 * g));  // (c, s) per lane
  // (p c + q s, p s - q c)
  const V a1 = Mul(DupRe(z), tw), b1 = Mul(DupIm(z), Swap(tw));
  return AddOrSub(a1, b1, kIm, a1, b1);
}

// ---- The butterfly network on x[0 .. points - 1].

// U = U + L and L = (U - L) rotated by (c, s) per lane.
TRELL_INLINE void RotateButterflies(V& l, V& u, V cs) {
  const V d = Sub(u, l);
  u = Add(u, l);
  // (di (-s) + dr c, dr s + di c)
  l = Add(Mul(Swap(d), Negate(DupIm(cs), kRe)), Mul(d, DupRe(cs)));
}
// The same on the lower values at lower and the upper ones at upper.
TRELL_INLINE void RotateButterflies(double* lower, double* upper, V cs) {
  V l = Load(lower), u = Load(upper);
  RotateButterflies(l, u, cs);
  Store(lower, l);
  Store(upper, u);
}

// The table levels. Level s has blocks of size = points >> s doubles; its
// position j takes table pair k = (size/4 - 1 - j) * stride, stride =
// 2 points / size, as (cos, -sin). Level 0 runs with what feeds the network;
// its factors and level 1's come straight from the table. Every later level
// takes its factors from the level before (its position j has the pair of
// the earlier level's position 2j + 1), kept in scratch for all its blocks.
// The last table level (size 64) runs with the fixed levels.

// Level 0's factors of positions j .. j + 3: pairs k, k - 2, k - 4, k - 6 for
// k = 2 (points/4 - 1 - j).
TRELL_INLINE V FirstFactors(const double* trig, int points, int j) {
  const double* base = trig + 2 * (2 * (points / 4 - 1 - j) - 6);
  return Negate(Pick(Load(base), Load(base + 8), Indices(12, 13, 8, 9, 4, 5, 0, 1)), kIm);
}

// Level 1's factors, straight from the table: pairs k, k - 4, k - 8, k - 12
// for k = 4 (points/8 - 1 - j).
TRELL_INLINE void SecondFactors(const double* trig, int points, double* scratch) {
  for (int j = 0; j < points / 8; j += 4) {
    const double* base = trig + 2 * (4 * (points / 8 - 1 - j) - 12);
    const __m512i first = Indices(8, 9, 0, 1, 8, 9, 0, 1);
    const V upper = Pick(Load(base + 16), Load(base + 24), first);  // pairs k, k - 4
    const V lower = Pick(Load(base), Load(base + 8), first);        // pairs k - 8, k - 12
    Store(scratch + 2 * j, Negate(_mm512_mask_shuffle_f64x2(upper, kAll, upper, lower, 0x44), kIm));
  }
}

// Factors of the next level from those of a level: g[j] = f[2j + 1] for the
// next level's count positions (a multiple of 4). In place when g is f: each
// step reads its eight factors before it writes four, below all it reads
// later.
TRELL_INLINE void NextFactors(const double* f, double* g, int count) {
  for (int j = 0; j < count; j += 4) {
    const V lo = Load(f + 4 * j), hi = Load(f + 4 * j + 8);
    Store(g + 2 * j, Pick(lo, hi, Indices(2, 3, 6, 7, 10, 11, 14, 15)));
  }
}

// One table level of blocks of size doubles, swept over x[0 .. points - 1]
// with the level's factors f.
TRELL_INLINE void SweepLevel(double* x, int points, int size, const double* f) {
  const int quarter = size / 4;
  for (int o = 0; o < points; o += size) {
    for (int j = 0; j < quarter; j += 4) RotateButterflies(x + o + 2 * j, x + o + size / 2 + 2 * j, Load(f + 2 * j));
  }
}

// Two table levels in one sweep: blocks of size doubles with factors f, then
// their halves with factors g. Each group of four registers takes the first
// level's two butterflies, then the second level's two.
TRELL_INLINE void SweepTwoLevels(double* x, int points, int size, const double* f, const double* g) {
  const int quarter = size / 4;  // complex positions of the first level's half block
  const int eighth = quarter / 2;
  for (int o = 0; o < points; o += size) {
    double* b = x + o;
    for (int j = 0; j < eighth; j += 4) {
      double* p0 = b + 2 * j;
      double* p1 = p0 + 2 * eighth;
      double* p2 = p0 + 2 * quarter;
      double* p3 = p2 + 2 * eighth;
      V v0 = Load(p0), v1 = Load(p1), v2 = Load(p2), v3 = Load(p3);
      RotateButterflies(v0, v2, Load(f + 2 * j));
      RotateButterflies(v1, v3, Load(f + 2 * (j + eighth)));
      const V gj = Load(g + 2 * j);
      RotateButterflies(v0, v1, gj);
      RotateButterflies(v2, v3, gj);
      Store(p0, v0);
      Store(p1, v1);
      Store(p2, v2);
      Store(p3, v3);
    }
  }
}

// ---- The fixed levels: sizes 32, 16, 8 and 4, whose rotations are
// constant angles, on blocks of 32 doubles (16 complex positions).

// The rotation forms of the fixed levels on d = (dr, di), as the scalar steps
// write them: by 0, pi/2 ("quarter"), pi/4 ("eighth"), 3pi/4 ("three
// eighths"), and the general forms of 7pi/8, 5pi/8, 3pi/8 and pi/8 over
// cos(pi/8) and sin(pi/8).
enum class Form { None, Quarter, Eighth, ThreeEighths, General0, General2, General4, General6 };

// A rotation form for each lane of a register.
template <Form F0, Form F1, Form F2, Form F3>
struct LaneForms {
  static constexpr Form at[4] = {F0, F1, F2, F3};
};
template <Form F>
using AllLanes = LaneForms<F, F, F, F>;

constexpr bool IsQuarter(Form f) { return f == Form::Quarter; }
constexpr bool IsGeneral(Form f) { return f >= Form::General0; }
constexpr bool IsHalfAngle(Form f) { return f == Form::Eighth || f == Form::ThreeEighths; }

// Both doubles of the lanes whose form passes the test.
template <class Fs>
constexpr Mask LanesWhere(bool (*test)(Form)) {
  unsigned m = 0;
  for (int j = 0; j < 4; ++j) {
    if (test(Fs::at[j])) m |= 3u << (2 * j);
  }
  return static_cast<Mask>(m);
}

// Each form with one formula per kind, its signs in the factors: the general
// forms as dr p + di q, the half-angle ones as (dr + di s) h with s = +-1 (a
// sign flip) and h = +-sqrt(1/2). Moving a sign into a factor is exact, and
// x + (-y) is x - y, so each part keeps the scalar steps' result.
struct PartFactors {
  double re, im;
};
struct FormFactors {
  PartFactors p, q, s, h;
};
constexpr FormFactors FactorsOf(Form f) {
  switch (f) {
    case Form::General0: return {{-Cos1, Cos3}, {-Cos3, -Cos1}, {}, {}};  // (-dr c1 - di c3, dr c3 - di c1)
    case Form::General2: return {{-Cos3, Cos1}, {-Cos1, -Cos3}, {}, {}};  // (-dr c3 - di c1, dr c1 - di c3)
    case Form::General4: return {{Cos3, Cos1}, {-Cos1, Cos3}, {}, {}};    // (dr c3 - di c1, dr c1 + di c3)
    case Form::General6: return {{Cos1, Cos3}, {-Cos3, Cos1}, {}, {}};    // (dr c1 - di c3, dr c3 + di c1)
    case Form::Eighth: return {{}, {}, {-0.0, 0.0}, {Half, Half}};        // ((dr - di) h, (dr + di) h)
    case Form::ThreeEighths: return {{}, {}, {0.0, -0.0}, {-Half, Half}};  // (-(dr + di) h, (dr - di) h)
    default: return {};
  }
}
template <class Fs, PartFactors FormFactors::*Factor>
TRELL_INLINE V FactorVector() {
  constexpr PartFactors f0 = FactorsOf(Fs::at[0]).*Factor, f1 = FactorsOf(Fs::at[1]).*Factor;
  constexpr PartFactors f2 = FactorsOf(Fs::at[2]).*Factor, f3 = FactorsOf(Fs::at[3]).*Factor;
  return _mm512_set_pd(f3.im, f3.re, f2.im, f2.re, f1.im, f1.re, f0.im, f0.re);
}

// d rotated lane by lane by the forms Fs.
template <class Fs>
TRELL_INLINE V RotatedLanes(V d) {
  constexpr Mask quarter = LanesWhere<Fs>(IsQuarter), general = LanesWhere<Fs>(IsGeneral);
  constexpr Mask half = LanesWhere<Fs>(IsHalfAngle);
  V r = d;
  if constexpr (quarter != 0) r = Negate(_mm512_mask_permute_pd(d, quarter, d, 0x55), quarter & kRe);  // (-di, dr)
  if constexpr (general != 0 || half != 0) {
    const V dr = DupRe(d), di = DupIm(d);
    if constexpr (general != 0) {
      const V p = FactorVector<Fs, &FormFactors::p>(), q = FactorVector<Fs, &FormFactors::q>();
      r = _mm512_mask_add_pd(r, general, Mul(dr, p), Mul(di, q));
    }
    if constexpr (half != 0) {
      const V s = FactorVector<Fs, &FormFactors::s>(), h = FactorVector<Fs, &FormFactors::h>();
      r = _mm512_mask_mul_pd(r, half, Add(dr, _mm512_xor_pd(di, s)), h);
    }
  }
  return r;
}

// U = U + L and L = (U - L) rotated lane by lane.
template <class Fs>
TRELL_INLINE void FixedButterflies(V& l, V& u) {
  const V d = Sub(u, l);
  u = Add(u, l);
  l = RotatedLanes<Fs>(d);
}

// Lane i of register j becomes lane j of register i.
TRELL_INLINE void ExchangeLanes(V& a, V& b, V& c, V& d) {
  const V t0 = _mm512_mask_shuffle_f64x2(a, kAll, a, b, 0x44), t1 = _mm512_mask_shuffle_f64x2(a, kAll, a, b, 0xEE);
  const V t2 = _mm512_mask_shuffle_f64x2(c, kAll, c, d, 0x44), t3 = _mm512_mask_shuffle_f64x2(c, kAll, c, d, 0xEE);
  a = _mm512_mask_shuffle_f64x2(t0, kAll, t0, t2, 0x88);
  b = _mm512_mask_shuffle_f64x2(t0, kAll, t0, t2, 0xDD);
  c = _mm512_mask_shuffle_f64x2(t1, kAll, t1, t3, 0x88);
  d = _mm512_mask_shuffle_f64x2(t1, kAll, t1, t3, 0xDD);
}

// One block in registers v[B .. B + 3], in order (register B + r holds
// complex positions 4r .. 4r + 3). Levels 32 and 16 pair whole registers,
// with a form per lane; then the lanes are exchanged (register B + i holds
// positions i, i + 4, i + 8 and i + 12, and so the block is left), and
// levels 8 and 4 pair whole registers with one form each.
template <int B, int Count>
TRELL_INLINE void FixedLevelsOfBlock(V (&v)[Count]) {
  using F = Form;
  // Level 32: position j with j + 8, the angles (7 - j) pi/8.
  FixedButterflies<LaneForms<F::General0, F::ThreeEighths, F::General2, F::Quarter>>(v[B], v[B + 2]);
  FixedButterflies<LaneForms<F::General4, F::Eighth, F::General6, F::None>>(v[B + 1], v[B + 3]);
  // Level 16 on each half: j with j + 4.
  using Level16 = LaneForms<F::ThreeEighths, F::Quarter, F::Eighth, F::None>;
  FixedButterflies<Level16>(v[B], v[B + 1]);
  FixedButterflies<Level16>(v[B + 2], v[B + 3]);
  ExchangeLanes(v[B], v[B + 1], v[B + 2], v[B + 3]);
  // Levels 8 and 4 on each quarter.
  FixedButterflies<AllLanes<F::Quarter>>(v[B], v[B + 2]);
  FixedButterflies<AllLanes<F::None>>(v[B + 1], v[B + 3]);
  FixedButterflies<AllLanes<F::None>>(v[B], v[B + 1]);
  FixedButterflies<AllLanes<F::None>>(v[B + 2], v[B + 3]);
}

// Four blocks at once (block b in registers v[4b .. 4b + 3], in order), for
// fewer rotations: exchanging lanes first turns them into sixteen registers
// t[p], each holding complex position p of the four blocks, so that every
// butterfly takes one form for all its lanes. With Restore the lanes go back;
// without, v[p] is left as t[p].
template <Form F, int L, int U>
TRELL_INLINE void FixedButterfly(V (&t)[16]) {
  FixedButterflies<AllLanes<F>>(t[L], t[U]);
}
template <bool Restore>
TRELL_INLINE void FixedLevelsOfFour(V (&v)[16]) {
  V t[16];
  // t[4k + i] from lane i of the blocks' registers k.
  Unrolled<4>([&](auto k) __attribute__((always_inline)) {
    ExchangeLanes(v[k], v[4 + k], v[8 + k], v[12 + k]);
    t[4 * k] = v[k];
    t[4 * k + 1] = v[4 + k];
    t[4 * k + 2] = v[8 + k];
    t[4 * k + 3] = v[12 + k];
  });
  // Level 32: positions j and j + 8, the angles (7 - j) pi/8.
  FixedButterfly<Form::General0, 0, 8>(t);
  FixedButterfly<Form::ThreeEighths, 1, 9>(t);
  FixedButterfly<Form::General2, 2, 10>(t);
  FixedButterfly<Form::Quarter, 3, 11>(t);
  FixedButterfly<Form::General4, 4, 12>(t);
  FixedButterfly<Form::Eighth, 5, 13>(t);
  FixedButterfly<Form::General6, 6, 14>(t);
  FixedButterfly<Form::None, 7, 15>(t);
  // Level 16 on each half, then 8 and 4 on each quarter.
  Unrolled<2>([&](auto half) __attribute__((always_inline)) {
    constexpr int b = 8 * half;
    FixedButterfly<Form::ThreeEighths, b, b + 4>(t);
    FixedButterfly<Form::Quarter, b + 1, b + 5>(t);
    FixedButterfly<Form::Eighth, b + 2, b + 6>(t);
    FixedButterfly<Form::None, b + 3, b + 7>(t);
  });
  Unrolled<4>([&](auto quarter) __attribute__((always_inline)) {
    constexpr int b = 4 * quarter;
    FixedButterfly<Form::Quarter, b, b + 2>(t);
    FixedButterfly<Form::None, b + 1, b + 3>(t);
    FixedButterfly<Form::None, b, b + 1>(t);
    FixedButterfly<Form::None, b + 2, b + 3>(t);
  });
  if constexpr (Restore) {
    Unrolled<4>([&](auto k) __attribute__((always_inline)) {
      v[k] = t[4 * k];
      v[4 + k] = t[4 * k + 1];
      v[8 + k] = t[4 * k + 2];
      v[12 + k] = t[4 * k + 3];
      ExchangeLanes(v[k], v[4 + k], v[8 + k], v[12 + k]);
    });
  } else {
    Unrolled<16>([&](auto p) __attribute__((always_inline)) { v[p] = t[p]; });
  }
}

// The network from level 1 on, for N >= 512 (at least two table levels
// after level 0). The table levels before the last two are swept over the
// blocks, two at a time where they can; then per block of 128 doubles the
// last two table levels and the fixed levels run in registers. On entry
// scratch holds level 1's factors; it has room for points doubles.
TRELL_INLINE void LaterLevels(int log2n, double* x, int points, double* scratch) {
  const int last = log2n - 7;  // the level of size 64
  int s = 1;
  for (; s + 1 <= last - 2; s += 2) {
    const int size = points >> s;
    // Level s's factors fill size / 2 doubles; level s + 1's go above them.
    double* next = scratch + size / 2;
    NextFactors(scratch, next, size / 8);
    SweepTwoLevels(x, points, size, scratch, next);
    NextFactors(next, scratch, size / 16);
  }
  if (s == last - 2) {
    SweepLevel(x, points, points >> s, scratch);
    NextFactors(scratch, scratch, (points >> s) / 8);
  }
  // Levels of size 128 and 64: factors of the first in scratch, of the second above them.
  NextFactors(scratch, scratch + 64, 16);
  const V f[4] = {Load(scratch + 64), Load(scratch + 72), Load(scratch + 80), Load(scratch + 88)};
  for (int o = 0; o < points; o += 128) {
    V v[16];
    Unrolled<16>([&](auto i) __attribute__((always_inline)) { v[i] = Load(x + o + 8 * i); });
    Unrolled<8>([&](auto i) __attribute__((always_inline)) {
      RotateButterflies(v[i], v[i + 8], Load(scratch + 8 * i));
    });
    Unrolled<4>([&](auto i) __attribute__((always_inline)) {
      RotateButterflies(v[i], v[i + 4], f[i]);
      RotateButterflies(v[8 + i], v[12 + i], f[i]);
    });
    FixedLevelsOfFour<true>(v);
    Unrolled<16>([&](auto i) __attribute__((always_inline)) { Store(x + o + 8 * i, v[i]); });
  }
}

// The whole network of a small frame in registers, in order on entry: N = 64
// (Count 4, no table level), N = 128 (Count 8, level 0 of size 64) or
// N = 256 (Count 16, levels of size 128 and 64). The positions come out
// with their lanes exchanged (NetworkRegister, NetworkLane).
template <int Count>
TRELL_INLINE void SmallNetwork(V (&v)[Count], const double* trig) {
  if constexpr (Count == 16) {
    V f[8];
    Unrolled<8>([&](auto i) __attribute__((always_inline)) {
      f[i] = FirstFactors(trig, 128, 4 * i);
      RotateButterflies(v[i], v[i + 8], f[i]);
    });
    // Level 1's position j has level 0's pair of position 2j + 1.
    V g[4];
    Unrolled<4>([&](auto i) __attribute__((always_inline)) {
      g[i] = Pick(f[2 * i], f[2 * i + 1], Indices(2, 3, 6, 7, 10, 11, 14, 15));
    });
    Unrolled<4>([&](auto i) __attribute__((always_inline)) {
      RotateButterflies(v[i], v[i + 4], g[i]);
      RotateButterflies(v[8 + i], v[12 + i], g[i]);
    });
    FixedLevelsOfFour<false>(v);
  } else {
    if constexpr (Count == 8) {
      Unrolled<4>([&](auto i) __attribute__((always_inline)) {
        RotateButterflies(v[i], v[i + 4], FirstFactors(trig, 64, 4 * i));
      });
      FixedLevelsOfBlock<4>(v);
    }
    FixedLevelsOfBlock<0>(v);
  }
}

// ---- The bit reversal and the last rotation, with real and imaginary parts
// apart: register c of each part holds pairs k = 8c .. 8c + 7 of the
// bit-reversal step (group k / 2, half k % 2), which give complex values k
// ("low") and Q - 1 - k ("high") of the bit-reversed array. The step's
// source pairs are z0 = x[e[2k]] and z1 = x[e[2k + 1]] of the network x for
// the lookup's entries e.

// The parts of the source pairs of pairs 8c .. 8c + 7.
struct SourceParts {
  V z0re, z0im, z1re, z1im;
};

// The sixteen doubles of lo and hi as their eight even-indexed and eight
// odd-indexed ones (real and imaginary parts of pairs), in order or
// (Descending) in reverse order.
template <bool Descending>
TRELL_INLINE void Apart(V lo, V hi, V& even, V& odd) {
  if constexpr (Descending) {
    even = Pick(lo, hi, Indices(14, 12, 10, 8, 6, 4, 2, 0));
    odd = Pick(lo, hi, Indices(15, 13, 11, 9, 7, 5, 3, 1));
  } else {
    even = Pick(lo, hi, Indices(0, 2, 4, 6, 8, 10, 12, 14));
    odd = Pick(lo, hi, Indices(1, 3, 5, 7, 9, 11, 13, 15));
  }
}

// From the network in memory at x.
TRELL_INLINE SourceParts GatheredSources(const MDCTLookup* l, const double* x, int c) {
  const int32_t* e = l->BitReverse + 16 * c;
  SourceParts z;
  Apart<false>(Gather(x + e[0], x + e[2], x + e[4], x + e[6]), Gather(x + e[8], x + e[10], x + e[12], x + e[14]), z.z0re,
               z.z0im);
  Apart<false>(Gather(x + e[1], x + e[3], x + e[5], x + e[7]), Gather(x + e[9], x + e[11], x + e[13], x + e[15]), z.z1re,
               z.z1im);
  return z;
}

// The lookup's entry `index` for a frame of n, worked out at compile time.
constexpr int BitReverseIndex(int n, int index) {
  int bits = -1;
  for (int v = n; v > 1; v >>= 1) ++bits;
  const int i = index / 2;
  int r = 0;
  for (int b = 0; b < bits; ++b) {
    if ((i >> b) & 1) r |= 1 << (bits - 1 - b);
  }
  return index % 2 == 1 ? r : n / 2 - 2 - r;
}

// Where SmallNetwork leaves complex position p: for N = 256 in register
// p % 16, lane p / 16 (position p % 16 of the four blocks); below, in
// register 4 (p / 16) + p % 4, lane p % 16 / 4 (each block's lanes
// exchanged).
constexpr int NetworkRegister(int n, int p) { return n == 256 ? p % 16 : 4 * (p / 16) + p % 4; }
constexpr int NetworkLane(int n, int p) { return n == 256 ? p / 16 : p % 16 / 4; }

// The real (part 0) or imaginary (part 1) parts of z0 (parity 0) or z1
// (parity 1) of pairs 8c .. 8c + 7, as one pick from two registers.
struct PickFromNetwork {
  int first, second;  // the registers that give doubles 0 .. 7 and 8 .. 15
  int index[8];
  bool fromTwoRegisters;
};
constexpr PickFromNetwork SourceOf(int n, int c, int parity, int part) {
  PickFromNetwork s{NetworkRegister(n, BitReverseIndex(n, 16 * c + parity) / 2), -1, {}, true};
  for (int m = 0; m < 8; ++m) {
    const int p = BitReverseIndex(n, 2 * (8 * c + m) + parity) / 2;
    const int r = NetworkRegister(n, p);
    if (r != s.first && s.second < 0) s.second = r;
    s.fromTwoRegisters = s.fromTwoRegisters && (r == s.first || r == s.second);
    s.index[m] = (r == s.first ? 0 : 8) + 2 * NetworkLane(n, p) + part;
  }
  if (s.second < 0) s.second = s.first;
  return s;
}
template <int N, int C, int Parity, int Part, int Count>
TRELL_INLINE V SourcePart(const V (&v)[Count]) {
  constexpr PickFromNetwork s = SourceOf(N, C, Parity, Part);
  static_assert(s.fromTwoRegisters, "the network's layout gives each pick two registers");
  return Pick(v[s.first], v[s.second],
              Indices(s.index[0], s.index[1], s.index[2], s.index[3], s.index[4], s.index[5], s.index[6], s.index[7]));
}

// From the network of a small frame in registers.
template <int C, int Count>
TRELL_INLINE SourceParts NetworkSources(const V (&v)[Count]) {
  constexpr int n = 16 * Count;
  return {SourcePart<n, C, 0, 0>(v), SourcePart<n, C, 0, 1>(v), SourcePart<n, C, 1, 0>(v), SourcePart<n, C, 1, 1>(v)};
}

// Sixteen table values from p on, apart as in Apart.
template <bool Descending>
TRELL_INLINE void TablePairs(const double* p, V& even, V& odd) {
  Apart<Descending>(Load(p), Load(p + 8), even, odd);
}

// The last rotation of pairs 8c .. 8c + 7 of a frame of n: from the step's
// sources, for each complex value i = (v, u) of the bit-reversed array and
// its table pair (alpha, beta) = Trig[H + 2i ..], asc = v alpha + u beta and
// desc = v beta - u alpha, for the low values i = 8c + m and the high ones
// i = Q - 1 - 8c - m.
struct LastRotated {
  V asc, desc, ascHigh, descHigh;
};
TRELL_INLINE LastRotated BitReverseAndRotate(const SourceParts& z, const double* trig, int n, int c) {
  const int h = n / 2, q = n / 4;
  V cs, sn;
  TablePairs<false>(trig + n + 16 * c, cs, sn);
  const V half = _mm512_set1_pd(0.5);
  const V r0 = Sub(z.z0im, z.z1im), r1 = Add(z.z0re, z.z1re);
  const V a0 = Mul(Add(z.z0im, z.z1im), half), a1 = Mul(Sub(z.z0re, z.z1re), half);
  const V r2 = Add(Mul(r1, cs), Mul(r0, sn));
  const V r3 = Sub(Mul(r1, sn), Mul(r0, cs));
  const V v = Add(a0, r2), u = Add(a1, r3), vHigh = Sub(a0, r2), uHigh = Sub(r3, a1);
  V alpha, beta, alphaHigh, betaHigh;
  TablePairs<false>(trig + h + 16 * c, alpha, beta);
  TablePairs<true>(trig + h + 2 * q - 16 - 16 * c, alphaHigh, betaHigh);
  return {Add(Mul(v, alpha), Mul(u, beta)), Sub(Mul(v, beta), Mul(u, alpha)),
          Add(Mul(vHigh, alphaHigh), Mul(uHigh, betaHigh)), Sub(Mul(vHigh, betaHigh), Mul(uHigh, alphaHigh))};
}

// The forward path's coefficients: out[i] = asc scale and out[H - 1 - i] =
// desc scale.
TRELL_INLINE void ForwardOutputs(const LastRotated& r, int n, int c, V scale, double* out) {
  const int h = n / 2, q = n / 4;
  Store(out + 8 * c, Mul(r.asc, scale));
  Store(out + h - 8 - 8 * c, ReverseAll(Mul(r.desc, scale)));
  Store(out + q - 8 - 8 * c, ReverseAll(Mul(r.ascHigh, scale)));
  Store(out + q + 8 * c, Mul(r.descHigh, scale));
}

// The inverse path's samples: the last rotation and the mirror steps give
// out[Q - 1 - i] = desc, out[Q + i] = -desc and out[H + Q + i] =
// out[H + Q - 1 - i] = -asc. LowerHalfOnly stores desc and -asc at
// Q - 1 - i and Q + i alone, for MirrorInverse to spread once the network
// in the upper half is read.
template <bool LowerHalfOnly>
TRELL_INLINE void InverseOutputs(const LastRotated& r, int n, int c, double* out) {
  const int h = n / 2, q = n / 4;
  const V ascNegated = Negate(r.asc, kAll), ascHighNegated = Negate(r.ascHigh, kAll);
  // Low values i = 8c + m, high ones i = Q - 1 - 8c - m.
  Store(out + q - 8 - 8 * c, ReverseAll(r.desc));
  Store(out + 8 * c, r.descHigh);
  if constexpr (LowerHalfOnly) {
    Store(out + q + 8 * c, ascNegated);
    Store(out + h - 8 - 8 * c, ReverseAll(ascHighNegated));
  } else {
    Store(out + q + 8 * c, Negate(r.desc, kAll));
    Store(out + h - 8 - 8 * c, ReverseAll(Negate(r.descHigh, kAll)));
    Store(out + h + q + 8 * c, ascNegated);
    Store(out + h + q - 8 - 8 * c, ReverseAll(ascNegated));
    Store(out + h + 8 * c, ascHighNegated);
    Store(out + n - 8 - 8 * c, ReverseAll(ascHighNegated));
  }
}
TRELL_INLINE void MirrorInverse(int n, double* out) {
  const int h = n / 2, q = n / 4;
  for (int p = 0; p < q; p += 8) {
    const V ascNegated = Load(out + q + p);
    Store(out + h + q + p, ascNegated);
    Store(out + h + q - 8 - p, ReverseAll(ascNegated));
    Store(out + q + p, Negate(ReverseAll(Load(out + q - 8 - p)), kAll));
  }
}

// ---- The two fast paths.

// N = 64, 128 or 256 (N = 16 Count): the network, the bit reversal and the last
// rotation all in registers, the results stored once.
template <int Count, bool Windowed>
TRELL_INLINE void SmallForward(const MDCTLookup* l, const double* in, double* out) {
  const FrameInput<Windowed> f = {in, l->Window, 16 * Count};
  const double* trig = l->Trig;
  V v[Count];
  Unrolled<Count>([&](auto i) __attribute__((always_inline)) { v[i] = RotatedIn(f, trig, 4 * i); });
  SmallNetwork(v, trig);
  const V scale = _mm512_set1_pd(l->Scale);
  Unrolled<Count / 4>([&](auto c) __attribute__((always_inline)) {
    ForwardOutputs(BitReverseAndRotate(NetworkSources<c>(v), trig, 16 * Count, c), 16 * Count, c, scale, out);
  });
}

// Groups g, g + 1 fill network registers (q - 8 - 4g) / 8 (odd coefficients)
// and (q + 4g) / 8 (even ones), q = 4 Count.
template <int Count>
TRELL_INLINE void SmallInverse(const MDCTLookup* l, const double* in, double* out) {
  constexpr int q = 4 * Count;
  V v[Count];
  Unrolled<Count / 2>([&](auto i) __attribute__((always_inline)) {
    constexpr int g = 2 * i;
    v[(q - 8 - 4 * g) / 8] = OddCoefficients(16 * Count, l->Trig, in, g);
    v[(q + 4 * g) / 8] = EvenCoefficients(16 * Count, l->Trig, in, g);
  });
  SmallNetwork(v, l->Trig);
  Unrolled<Count / 4>([&](auto c) __attribute__((always_inline)) {
    InverseOutputs<false>(BitReverseAndRotate(NetworkSources<c>(v), l->Trig, 16 * Count, c), 16 * Count, c, out);
  });
}

template <bool Windowed>
void Forward(const MDCTLookup* l, const double* in, double* out, double* w) {
  const int n = l->N, h = n / 2, q = n / 4;
  const double* t = l->Trig;
  double* x = w + h;
  if (n == 64) return SmallForward<4, Windowed>(l, in, out);
  if (n == 128) return SmallForward<8, Windowed>(l, in, out);
  if (n == 256) return SmallForward<16, Windowed>(l, in, out);
  // The rotation feeds level 0 directly; the lower half of w keeps the
  // factors of the later levels. Level 0 pairs position j with j + N/8:
  // below N/16 a sum with a difference, above it a difference with a
  // negated one.
  const FrameInput<Windowed> f = FrameOf<Windowed>(l, in);
  const int n16 = n / 16;
  auto level0 = [&](int j, V lower, V upper) __attribute__((always_inline)) {
    RotateButterflies(lower, upper, FirstFactors(t, h, j));
    Store(x + 2 * j, lower);
    Store(x + q + 2 * j, upper);
  };
  for (int j = 0; j < n16; j += 4) {
    level0(j, RotatedIn<Part::Sum>(f, t, j), RotatedIn<Part::Difference>(f, t, j + q / 2));
  }
  for (int j = n16; j < q / 2; j += 4) {
    level0(j, RotatedIn<Part::Difference>(f, t, j), RotatedIn<Part::NegatedDifference>(f, t, j + q / 2));
  }
  SecondFactors(t, h, w);
  LaterLevels(l->Log2N, x, h, w);
  // The bit reversal straight into the last rotation.
  const V scale = _mm512_set1_pd(l->Scale);
  for (int c = 0; c < n / 64; ++c) ForwardOutputs(BitReverseAndRotate(GatheredSources(l, x, c), t, n, c), n, c, scale, out);
}

void ForwardKernel(const MDCTLookup* l, const double* in, double* out, double* work, bool windowed) {
  if (windowed) {
    Forward<true>(l, in, out, work);
  } else {
    Forward<false>(l, in, out, work);
  }
}

void InverseKernel(const MDCTLookup* l, const double* in, double* out) {
  const int n = l->N, h = n / 2, q = n / 4;
  const double* t = l->Trig;
  double* x = out + h;
  if (n == 64) return SmallInverse<4>(l, in, out);
  if (n == 128) return SmallInverse<8>(l, in, out);
  if (n == 256) return SmallInverse<16>(l, in, out);
  // Both kinds of coefficients feed level 0 directly. The input may be the
  // output's lower half, which keeps the factors of the later levels once
  // every coefficient is read.
  for (int j = 0; j < q / 2; j += 4) {
    V lower = OddCoefficients(n, t, in, (q / 2 - 4 - j) / 2), upper = EvenCoefficients(n, t, in, j / 2);
    RotateButterflies(lower, upper, FirstFactors(t, h, j));
    Store(x + 2 * j, lower);
    Store(x + q + 2 * j, upper);
  }
  SecondFactors(t, h, out);
  LaterLevels(l->Log2N, x, h, out);
  // The bit reversal straight into the last rotation, whose results wait in
  // the lower half until the network in the upper half is read.
  for (int c = 0; c < n / 64; ++c) InverseOutputs<true>(BitReverseAndRotate(GatheredSources(l, x, c), t, n, c), n, c, out);
  MirrorInverse(n, out);
}

}  // namespace

const MDCTKernels Kernels = {ForwardKernel, InverseKernel};

}  // namespace simd_avx512

#pragma GCC pop_options

const MDCTKernels* MDCTAvx512Kernels() { return ProcessorRunsAvx512Kernels() ? &simd_avx512::Kernels : nullptr; }
#else
const MDCTKernels* MDCTAvx512Kernels() { return nullptr; }
#endif
