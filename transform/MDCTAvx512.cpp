// The MDCT fast paths built for AVX-512 in this file only; MDCTActiveKernels
// uses them where the processor and system support AVX-512 F, DQ and VL.
// Four complex values (eight doubles) per register: the rotations and the
// bit-reversal step work on four positions at once. The table levels of the
// butterfly network sweep the array two at a time; the last two and the
// fixed levels run on each block of 64 complex values in registers. The
// fixed levels exchange the lanes of their blocks first, so that a register
// holds positions of one or two rotation forms. Frames up to N = 256 stay
// in registers from the frame to the coefficients, and the forward path's
// bit reversal feeds its last rotation directly.
//
// Each element gets the scalar steps' own operations on the same operands in
// the same order (a subtraction stays a subtraction, a negation an exact sign
// flip); where neighbouring positions take different rotation forms, each
// form is computed and blended in. Loads, permutes and blends move values
// without changing them and nothing is fused, so every result is
// bit-identical to the baseline's.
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
// (a.re, b.re) and (a.im, b.im) in every lane.
TRELL_INLINE V Reals(V a, V b) { return _mm512_mask_unpacklo_pd(a, kAll, a, b); }
TRELL_INLINE V Imaginaries(V a, V b) { return _mm512_mask_unpackhi_pd(a, kAll, a, b); }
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
  const V sn = _mm512_mask_permutexvar_pd(pairs, kAll, Indices(7, 7, 5, 5, 3, 3, 1, 1), pairs);
  // (r0 c + r1 s, r1 c - r0 s) for (c, s) = (t[2k], t[2k + 1]).
  const V a = Mul(z, c);
  const V b = Mul(Swap(z), sn);
  return AddOrSub(a, b, kIm, a, b);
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
  // (dr c - di s, dr s + di c)
  const V a = Mul(d, DupRe(cs));
  const V b = Mul(Swap(d), DupIm(cs));
  l = AddOrSub(b, a, kRe, a, b);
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
// 2 points / size, as (cos, -sin). Level 0 runs with what feeds the network
// and its factors come straight from the table; every later level takes its
// factors from the level before (its position j has the pair of the earlier
// level's position 2j + 1), kept in scratch for all its blocks. The last
// table level (size 64) runs with the fixed levels.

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

// The constant rotations of the fixed levels, as the scalar steps write them:
// by 0, pi/4 ("eighth"), pi/2 ("quarter"), 3pi/4 ("three eighths"), and the
// general forms of pi/8, 3pi/8, 5pi/8 and 7pi/8 over cos(pi/8) and sin(pi/8).
struct FixedRotations {
  V h;
  // (c1, c3) and (c3, c1) in every lane.
  V c13, c31;
};
TRELL_INLINE FixedRotations MakeFixedRotations() {
  return {_mm512_set1_pd(Half), _mm512_set_pd(Cos3, Cos1, Cos3, Cos1, Cos3, Cos1, Cos3, Cos1),
          _mm512_set_pd(Cos1, Cos3, Cos1, Cos3, Cos1, Cos3, Cos1, Cos3)};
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

// ---- The fixed levels on four blocks of 32 doubles at once (block b in
// registers v[4b .. 4b + 3]). Exchanging 128-bit lanes turns the blocks into
// sixteen registers p = 0 .. 15, each holding complex position p of the
// four blocks, so that every butterfly takes one rotation form for all its
// lanes; then the lanes go back.

// Lane i of register j becomes lane j of register i.
TRELL_INLINE void ExchangeLanes(V& a, V& b, V& c, V& d) {
  const V t0 = _mm512_mask_shuffle_f64x2(a, kAll, a, b, 0x44), t1 = _mm512_mask_shuffle_f64x2(a, kAll, a, b, 0xEE);
  const V t2 = _mm512_mask_shuffle_f64x2(c, kAll, c, d, 0x44), t3 = _mm512_mask_shuffle_f64x2(c, kAll, c, d, 0xEE);
  a = _mm512_mask_shuffle_f64x2(t0, kAll, t0, t2, 0x88);
  b = _mm512_mask_shuffle_f64x2(t0, kAll, t0, t2, 0xDD);
  c = _mm512_mask_shuffle_f64x2(t1, kAll, t1, t3, 0x88);
  d = _mm512_mask_shuffle_f64x2(t1, kAll, t1, t3, 0xDD);
}

// The rotation forms of the fixed levels on d = (dr, di), as the scalar steps
// write them.
enum class Form { None, Quarter, Eighth, ThreeEighths, General0, General2, General4, General6 };

template <Form F>
TRELL_INLINE V Rotated(V d, const FixedRotations& r) {
  if constexpr (F == Form::None) {
    return d;
  } else if constexpr (F == Form::Quarter) {
    return Negate(Swap(d), kRe);  // (-di, dr)
  } else if constexpr (F == Form::Eighth) {
    const V e = Swap(d);
    return Mul(AddOrSub(d, e, kRe, d, e), r.h);  // ((dr - di) h, (di + dr) h)
  } else if constexpr (F == Form::ThreeEighths) {
    const V e = Swap(d);
    return Mul(Negate(AddOrSub(d, e, kIm, e, d), kRe), r.h);  // (-(dr + di) h, (dr - di) h)
  } else {
    const V dr = DupRe(d), di = DupIm(d);
    if constexpr (F == Form::General0) {
      return Sub(Mul(Negate(dr, kRe), r.c13), Mul(di, r.c31));  // (-dr c1 - di c3, dr c3 - di c1)
    } else if constexpr (F == Form::General2) {
      return Sub(Mul(Negate(dr, kRe), r.c31), Mul(di, r.c13));  // (-dr c3 - di c1, dr c1 - di c3)
    } else if constexpr (F == Form::General4) {
      const V a = Mul(dr, r.c31), b = Mul(di, r.c13);
      return AddOrSub(a, b, kRe, a, b);  // (dr c3 - di c1, dr c1 + di c3)
    } else {
      const V a = Mul(dr, r.c13), b = Mul(di, r.c31);
      return AddOrSub(a, b, kRe, a, b);  // (dr c1 - di c3, dr c3 + di c1)
    }
  }
}

// Position L takes the rotated difference, position U the sum.
template <Form F, int L, int U>
TRELL_INLINE void FixedButterfly(V (&t)[16], const FixedRotations& r) {
  const V d = Sub(t[U], t[L]);
  t[U] = Add(t[U], t[L]);
  t[L] = Rotated<F>(d, r);
}

TRELL_INLINE void FixedLevelsOfFour(V (&v)[16], const FixedRotations& r) {
  V t[16];
  // t[4k + i]: complex position 4k + i of the four blocks, from lane i of
  // their registers k.
  Unrolled<4>([&](auto k) __attribute__((always_inline)) {
    ExchangeLanes(v[k], v[4 + k], v[8 + k], v[12 + k]);
    t[4 * k] = v[k];
    t[4 * k + 1] = v[4 + k];
    t[4 * k + 2] = v[8 + k];
    t[4 * k + 3] = v[12 + k];
  });
  // Level 32: positions j and j + 8, the angles (7 - j) pi/8.
  FixedButterfly<Form::General0, 0, 8>(t, r);
  FixedButterfly<Form::ThreeEighths, 1, 9>(t, r);
  FixedButterfly<Form::General2, 2, 10>(t, r);
  FixedButterfly<Form::Quarter, 3, 11>(t, r);
  FixedButterfly<Form::General4, 4, 12>(t, r);
  FixedButterfly<Form::Eighth, 5, 13>(t, r);
  FixedButterfly<Form::General6, 6, 14>(t, r);
  FixedButterfly<Form::None, 7, 15>(t, r);
  // Level 16 on each half, then 8 and 4 on each quarter.
  Unrolled<2>([&](auto half) __attribute__((always_inline)) {
    constexpr int b = 8 * half;
    FixedButterfly<Form::ThreeEighths, b, b + 4>(t, r);
    FixedButterfly<Form::Quarter, b + 1, b + 5>(t, r);
    FixedButterfly<Form::Eighth, b + 2, b + 6>(t, r);
    FixedButterfly<Form::None, b + 3, b + 7>(t, r);
  });
  Unrolled<4>([&](auto quarter) __attribute__((always_inline)) {
    constexpr int b = 4 * quarter;
    FixedButterfly<Form::Quarter, b, b + 2>(t, r);
    FixedButterfly<Form::None, b + 1, b + 3>(t, r);
    FixedButterfly<Form::None, b, b + 1>(t, r);
    FixedButterfly<Form::None, b + 2, b + 3>(t, r);
  });
  Unrolled<4>([&](auto k) __attribute__((always_inline)) {
    v[k] = t[4 * k];
    v[4 + k] = t[4 * k + 1];
    v[8 + k] = t[4 * k + 2];
    v[12 + k] = t[4 * k + 3];
    ExchangeLanes(v[k], v[4 + k], v[8 + k], v[12 + k]);
  });
}

// The fixed levels of one block of 32 doubles in registers v[B .. B + 3],
// left with its lanes exchanged (register B + i holds complex positions i,
// i + 4, i + 8 and i + 12 of the block). Levels 32 and 16 pair lanes of one
// register, with two rotation forms per register at level 32 and one at
// level 16; levels 8 and 4 pair whole registers.
template <int B, int Count>
TRELL_INLINE void FixedLevelsExchanged(V (&v)[Count], const FixedRotations& r) {
  ExchangeLanes(v[B], v[B + 1], v[B + 2], v[B + 3]);
  // Level 32: lanes 0 and 1 (positions j = i and i + 4) take the rotated
  // differences, lanes 2 and 3 the sums.
  auto level32 = [&](V& x, auto rotate) __attribute__((always_inline)) {
    const V other = SwapHalves(x);
    x = Blend(kHigh, rotate(Sub(other, x)), Add(x, other));
  };
  level32(v[B], [&](V d) __attribute__((always_inline)) {
    return Blend(kLane1, Rotated<Form::General0>(d, r), Rotated<Form::General4>(d, r));
  });
  level32(v[B + 1], [&](V d) __attribute__((always_inline)) {
    return Blend(kLane1, Rotated<Form::ThreeEighths>(d, r), Rotated<Form::Eighth>(d, r));
  });
  level32(v[B + 2], [&](V d) __attribute__((always_inline)) {
    return Blend(kLane1, Rotated<Form::General2>(d, r), Rotated<Form::General6>(d, r));
  });
  level32(v[B + 3], [&](V d) __attribute__((always_inline)) { return Blend(kLane1, Rotated<Form::Quarter>(d, r), d); });
  // Level 16: lanes 0 and 2 take the rotated differences, 1 and 3 the sums.
  auto level16 = [&](V& x, auto rotate) __attribute__((always_inline)) {
    const V other = SwapPairs(x);
    x = Blend(kOdd, rotate(Sub(other, x)), Add(x, other));
  };
  level16(v[B], [&](V d) __attribute__((always_inline)) { return Rotated<Form::ThreeEighths>(d, r); });
  level16(v[B + 1], [&](V d) __attribute__((always_inline)) { return Rotated<Form::Quarter>(d, r); });
  level16(v[B + 2], [&](V d) __attribute__((always_inline)) { return Rotated<Form::Eighth>(d, r); });
  level16(v[B + 3], [&](V d) __attribute__((always_inline)) { return d; });
  // Levels 8 and 4 between registers.
  auto butterfly = [&](V& lower, V& upper, auto rotate) __attribute__((always_inline)) {
    const V d = Sub(upper, lower);
    upper = Add(upper, lower);
    lower = rotate(d);
  };
  auto none = [&](V d) __attribute__((always_inline)) { return d; };
  butterfly(v[B], v[B + 2], [&](V d) __attribute__((always_inline)) { return Rotated<Form::Quarter>(d, r); });
  butterfly(v[B + 1], v[B + 3], none);
  butterfly(v[B], v[B + 1], none);
  butterfly(v[B + 2], v[B + 3], none);
}

// The network from level 1 on, for N >= 512 (at least two table levels
// after level 0). The table levels before the last two are swept over the
// blocks, two at a time where they can; then per block of 128 doubles the
// last two table levels and the fixed levels run in registers. On entry
// scratch holds level 0's factors, or level 1's when ready is set; it has
// room for points doubles.
TRELL_INLINE void LaterLevels(int log2n, double* x, int points, double* scratch, bool ready,
                              const FixedRotations& r) {
  const int last = log2n - 7;  // the level of size 64
  if (!ready) NextFactors(scratch, scratch, points / 8);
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
    FixedLevelsOfFour(v, r);
    Unrolled<16>([&](auto i) __attribute__((always_inline)) { Store(x + o + 8 * i, v[i]); });
  }
}

// The whole network of a small frame in registers: N = 64 (Count 4, no table
// level), N = 128 (Count 8, level 0 of size 64) or N = 256 (Count 16, levels
// of size 128 and 64). Below 256 the blocks come out with their lanes
// exchanged (NetworkOffset).
template <int Count>
TRELL_INLINE void SmallNetwork(V (&v)[Count], const double* trig, const FixedRotations& r) {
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
    FixedLevelsOfFour(v, r);
  } else {
    if constexpr (Count == 8) {
      Unrolled<4>([&](auto i) __attribute__((always_inline)) {
        RotateButterflies(v[i], v[i + 4], FirstFactors(trig, 64, 4 * i));
      });
      FixedLevelsExchanged<4>(v, r);
    }
    FixedLevelsExchanged<0>(v, r);
  }
}

// ---- The bit-reversal step: reads x[H .. N - 1], writes x[0 .. H - 1]. Two
// groups at once, lanes (g, half 0), (g, half 1), (g + 1, half 0), (g + 1,
// half 1).

// Groups g, g + 1 from their gathered pairs z0 (at the indices e[4g], e[4g + 2],
// ...) and z1 (e[4g + 1], ...) and table values tw: low goes to x[4g ..],
// high to x[H - 8 - 4g ..].
TRELL_INLINE void BitReverseStep(V z0, V z1, V tw, V& low, V& high) {
  const V half = _mm512_set1_pd(0.5);
  const V s = Add(z0, z1);
  const V d = Sub(z0, z1);
  // r1 = s.re and r0 = d.im; tw: (c, s) per lane.
  const V aa = Mul(Blend(kIm, d, s), half);         // (A1, A0)
  const V p = Mul(DupRe(s), tw);                    // (r1 c, r1 s)
  const V q = Mul(DupIm(d), Swap(tw));              // (r0 s, r0 c)
  const V rr = Blend(kIm, Add(p, q), Sub(p, q));    // (R2, R3) = (r1 c + r0 s, r1 s - r0 c)
  const V sa = Swap(aa);                            // (A0, A1)
  low = Add(sa, rr);                                     // (A0 + R2, A1 + R3)
  high = Reverse(Blend(kIm, Sub(sa, rr), Sub(rr, sa)));  // (A0 - R2, R3 - A1)
}

// Groups g, g + 1 from the network at x[H ..].
TRELL_INLINE void BitReverseGroups(const MDCTLookup* l, const double* x, int g, V& low, V& high) {
  const double* src = x + l->N / 2;
  const int32_t* f = l->BitReverse + 4 * g;
  const V z0 = Gather(src + f[0], src + f[2], src + f[4], src + f[6]);
  const V z1 = Gather(src + f[1], src + f[3], src + f[5], src + f[7]);
  BitReverseStep(z0, z1, Load(l->Trig + l->N + 4 * g), low, high);
}

TRELL_INLINE void BitReverse(const MDCTLookup* l, double* x) {
  const int n = l->N, h = n / 2;
  for (int g = 0; g < n / 16; g += 2) {
    V low, high;
    BitReverseGroups(l, x, g, low, high);
    Store(x + 4 * g, low);
    Store(x + h - 8 - 4 * g, high);
  }
}

// The same for a frame of N = 16 Count whose network is in registers v (the
// upper half of the work array, Count registers); the result comes out in
// registers w (the lower half). The indices are the lookup's, worked out at
// compile time, and the pairs move by permutes.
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

// The pairs of doubles at offsets o0 .. o3 (even) of the registers v, one per lane.
template <int O0, int O1, int O2, int O3, int Count>
TRELL_INLINE V PairsAt(const V (&v)[Count]) {
  constexpr int lane0 = O0 % 8, lane1 = O1 % 8, lane2 = O2 % 8, lane3 = O3 % 8;
  const V first = Pick(v[O0 / 8], v[O1 / 8], Indices(lane0, lane0 + 1, 8 + lane1, 9 + lane1, 0, 1, 8, 9));
  const V second = Pick(v[O2 / 8], v[O3 / 8], Indices(0, 1, 8, 9, lane2, lane2 + 1, 8 + lane3, 9 + lane3));
  return Blend(kHigh, first, second);
}

// Where the pair at double offset o of the network array lies in the small
// network's registers: in order for N = 256; below, each block of 32
// doubles has its lanes exchanged (complex position p of the block in its
// register p % 4, lane p / 4).
constexpr int NetworkOffset(int n, int o) {
  return n == 256 ? o : 32 * (o / 32) + 8 * ((o % 32 / 2) % 4) + 2 * ((o % 32 / 2) / 4);
}
// The offset in those registers of the bit reversal's source pair with table
// index `index`.
constexpr int SourceOffset(int n, int index) { return NetworkOffset(n, BitReverseIndex(n, index)); }

template <int Count>
TRELL_INLINE void SmallBitReverse(const V (&v)[Count], const double* trig, V (&w)[Count]) {
  constexpr int n = 16 * Count;
  Unrolled<Count / 2>([&](auto i) __attribute__((always_inline)) {
    constexpr int g = 2 * i;
    const V z0 = PairsAt<SourceOffset(n, 4 * g), SourceOffset(n, 4 * g + 2), SourceOffset(n, 4 * g + 4),
                         SourceOffset(n, 4 * g + 6)>(v);
    const V z1 = PairsAt<SourceOffset(n, 4 * g + 1), SourceOffset(n, 4 * g + 3), SourceOffset(n, 4 * g + 5),
                         SourceOffset(n, 4 * g + 7)>(v);
    BitReverseStep(z0, z1, Load(trig + n + 4 * g), w[i], w[Count - 1 - i]);
  });
}

// ---- The last rotation, eight coefficients at a time: from complex values
// i .. i + 7 of the bit-reversed array (w0, w1) and their table pairs
// (t0, t1), the pairs (v alpha + u beta, v beta - u alpha) as ascending and
// descending runs.
TRELL_INLINE void LastRotation(V w0, V w1, const double* table, V& ascending, V& descending) {
  const __m512i evens = Indices(0, 2, 4, 6, 8, 10, 12, 14), odds = Indices(1, 3, 5, 7, 9, 11, 13, 15);
  const V t0 = Load(table), t1 = Load(table + 8);
  const V v = Pick(w0, w1, evens), u = Pick(w0, w1, odds);
  const V alpha = Pick(t0, t1, evens), beta = Pick(t0, t1, odds);
  ascending = Add(Mul(v, alpha), Mul(u, beta));
  descending = ReverseAll(Sub(Mul(v, beta), Mul(u, alpha)));
}

// ---- The two fast paths.

// The forward path's end from the bit-reversed array w[0 .. H - 1]:
// out[i] = (v alpha + u beta) scale and out[H - 1 - i] = (v beta - u alpha)
// scale for complex value i = (v, u) and table pair (alpha, beta).
TRELL_INLINE void ForwardOutputs(int i, V w0, V w1, const MDCTLookup* l, double* out) {
  const int h = l->N / 2;
  const V scale = _mm512_set1_pd(l->Scale);
  V ascending, descending;
  LastRotation(w0, w1, l->Trig + h + 2 * i, ascending, descending);
  Store(out + i, Mul(ascending, scale));
  Store(out + h - 8 - i, Mul(descending, scale));
}

// The inverse path's last rotation on coefficients p .. p + 7 (ascending a,
// descending d) gives out[H + Q + p ..] = -a and out[H + Q - 8 - p ..] = d;
// the mirror steps then take out[p' ..] = the run at H + p' and
// out[Q + p' ..] = its negated reverse, and put the reverse of the run at
// H + Q + p at H + Q - 8 - p. As runs of eight: with L_p = d and U_p = -a,
// out[Q - 8 - p ..] = L_p, out[Q + p ..] = -reverse(L_p),
// out[H + Q + p ..] = U_p and out[H + Q - 8 - p ..] = reverse(U_p).
TRELL_INLINE void InverseOutputs(int p, V w0, V w1, const MDCTLookup* l, double* out) {
  const int h = l->N / 2, q = l->N / 4;
  V ascending, descending;
  LastRotation(w0, w1, l->Trig + h + 2 * p, ascending, descending);
  const V upper = Negate(ascending, kAll);
  Store(out + q - 8 - p, descending);
  Store(out + q + p, Negate(ReverseAll(descending), kAll));
  Store(out + h + q + p, upper);
  Store(out + h + q - 8 - p, ReverseAll(upper));
}

// N = 64, 128 or 256 (N = 16 Count): the network, the bit reversal and the last
// rotation all in registers, the results stored once.
template <int Count, bool Windowed>
TRELL_INLINE void SmallForward(const MDCTLookup* l, const double* in, double* out, const FixedRotations& r) {
  const FrameInput<Windowed> f = {in, l->Window, 16 * Count};
  const double* trig = l->Trig;
  V v[Count];
  Unrolled<Count>([&](auto i) __attribute__((always_inline)) { v[i] = RotatedIn(f, trig, 4 * i); });
  SmallNetwork(v, trig, r);
  V w[Count];
  SmallBitReverse(v, trig, w);
  Unrolled<Count / 2>([&](auto i) __attribute__((always_inline)) {
    ForwardOutputs(8 * i, w[2 * i], w[2 * i + 1], l, out);
  });
}

// Groups g, g + 1 fill network registers (q - 8 - 4g) / 8 (odd coefficients)
// and (q + 4g) / 8 (even ones), q = 4 Count.
template <int Count>
TRELL_INLINE void SmallInverse(const MDCTLookup* l, const double* in, double* out, const FixedRotations& r) {
  constexpr int q = 4 * Count;
  V v[Count];
  Unrolled<Count / 2>([&](auto i) __attribute__((always_inline)) {
    constexpr int g = 2 * i;
    v[(q - 8 - 4 * g) / 8] = OddCoefficients(16 * Count, l->Trig, in, g);
    v[(q + 4 * g) / 8] = EvenCoefficients(16 * Count, l->Trig, in, g);
  });
  SmallNetwork(v, l->Trig, r);
  V w[Count];
  SmallBitReverse(v, l->Trig, w);
  Unrolled<Count / 2>([&](auto i) __attribute__((always_inline)) {
    InverseOutputs(8 * i, w[2 * i], w[2 * i + 1], l, out);
  });
}

template <bool Windowed>
void Forward(const MDCTLookup* l, const double* in, double* out, double* w) {
  const int n = l->N, h = n / 2, q = n / 4;
  const double* t = l->Trig;
  double* x = w + h;
  const FixedRotations r = MakeFixedRotations();
  if (n == 64) return SmallForward<4, Windowed>(l, in, out, r);
  if (n == 128) return SmallForward<8, Windowed>(l, in, out, r);
  if (n == 256) return SmallForward<16, Windowed>(l, in, out, r);
  // The rotation feeds level 0 directly; the lower half of w keeps its
  // factors for the later levels. Level 0 pairs position j with j + N/8:
  // below N/16 a sum with a difference, above it a difference with a
  // negated one.
  const FrameInput<Windowed> f = FrameOf<Windowed>(l, in);
  const int n16 = n / 16;
  auto level0 = [&](int j, V lower, V upper) __attribute__((always_inline)) {
    const V cs = FirstFactors(t, h, j);
    Store(w + 2 * j, cs);
    RotateButterflies(lower, upper, cs);
    Store(x + 2 * j, lower);
    Store(x + q + 2 * j, upper);
  };
  for (int j = 0; j < n16; j += 4) {
    level0(j, RotatedIn<Part::Sum>(f, t, j), RotatedIn<Part::Difference>(f, t, j + q / 2));
  }
  for (int j = n16; j < q / 2; j += 4) {
    level0(j, RotatedIn<Part::Difference>(f, t, j), RotatedIn<Part::NegatedDifference>(f, t, j + q / 2));
  }
  LaterLevels(l->Log2N, x, h, w, false, r);
  // The bit reversal straight into the last rotation: groups 4j and 4j + 2
  // give runs 2j, 2j + 1 of the bit-reversed array (coefficients 8j on) and
  // their mirrors (coefficients Q - 8 - 8j on).
  for (int j = 0; j < n / 64; ++j) {
    V low0, high0, low1, high1;
    BitReverseGroups(l, w, 4 * j, low0, high0);
    BitReverseGroups(l, w, 4 * j + 2, low1, high1);
    ForwardOutputs(8 * j, low0, low1, l, out);
    ForwardOutputs(q - 8 - 8 * j, high1, high0, l, out);
  }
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
  const FixedRotations r = MakeFixedRotations();
  if (n == 64) return SmallInverse<4>(l, in, out, r);
  if (n == 128) return SmallInverse<8>(l, in, out, r);
  if (n == 256) return SmallInverse<16>(l, in, out, r);
  // Both kinds of coefficients feed level 0 directly. The input may be the
  // output's lower half, so level 1's factors come from the table once
  // every coefficient is read.
  for (int j = 0; j < q / 2; j += 4) {
    V lower = OddCoefficients(n, t, in, (q / 2 - 4 - j) / 2), upper = EvenCoefficients(n, t, in, j / 2);
    RotateButterflies(lower, upper, FirstFactors(t, h, j));
    Store(x + 2 * j, lower);
    Store(x + q + 2 * j, upper);
  }
  SecondFactors(t, h, out);
  LaterLevels(l->Log2N, x, h, out, true, r);
  BitReverse(l, out);
  // The last rotation into the upper half (the bit-reversed array in the
  // lower half is still being read), then the mirror steps.
  for (int p = 0; p < q; p += 8) {
    V ascending, descending;
    LastRotation(Load(out + 2 * p), Load(out + 2 * p + 8), t + h + 2 * p, ascending, descending);
    Store(out + h + q + p, Negate(ascending, kAll));
    Store(out + h + q - 8 - p, descending);
  }
  // out[Q - 1 - p] = z and out[Q + p] = -z for z = out[H + Q - 1 - p].
  for (int p = 0; p < q; p += 8) {
    Store(out + p, Load(out + h + p));
    Store(out + q + p, Negate(ReverseAll(Load(out + h + q - 8 - p)), kAll));
  }
  // out[H + Q - 1 - p] = out[H + Q + p].
  for (int p = 0; p < q; p += 8) Store(out + h + q - 8 - p, ReverseAll(Load(out + h + q + p)));
}

}  // namespace

const MDCTKernels Kernels = {ForwardKernel, InverseKernel};

}  // namespace simd_avx512

#pragma GCC pop_options

const MDCTKernels* MDCTAvx512Kernels() { return ProcessorRunsAvx512Kernels() ? &simd_avx512::Kernels : nullptr; }
#else
const MDCTKernels* MDCTAvx512Kernels() { return nullptr; }
#endif
