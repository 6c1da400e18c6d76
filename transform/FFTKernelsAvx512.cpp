// The kernels built for AVX-512 (four complex values per register) in this
// file only; FFTActiveKernels prefers them where the processor and system
// support AVX-512 F, DQ and VL. Lengths up to 64 run wholly in registers: the
// array is loaded once and stored once (16 with one value per 128-bit
// register, the others four per register). Larger lengths sweep each radix
// pass over the array four butterflies at a time and run their parts of 64
// and 32 values in registers.
//
// Every lane does the scalar recursion's own operations on the same operands
// in the same order: where a position has no factor (k = 0) or the factor of
// pi/4, its own form is computed beside the general product and blended in;
// permutes, sign flips and blends are exact, and nothing is fused. An
// addition of a negated value may be written as the subtraction, which IEEE
// arithmetic defines to give the same result. So every result is
// bit-identical to the baseline kernels' (a NaN may differ in sign and
// payload, as the compiler's own NaNs do).
//
// Only on x86-64: 32-bit code has eight vector registers, too few to hold a
// register kernel.
#include "transform/FFTKernelTable.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <utility>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")

#include "transform/Avx512Vector.h"

namespace simd_avx512 {
namespace {

// A factor per lane as (c, c) and (s, s).
struct Factor {
  V cc;
  V ss;
};
TRELL_INLINE Factor MakeFactor(V w) { return {DupRe(w), DupIm(w)}; }
// From table entries whose cosine and sine change places.
TRELL_INLINE Factor MakeExchangedFactor(V w) { return {DupIm(w), DupRe(w)}; }

// z w = (x c - y s, y c + x s); z conj(w) = (x c + y s, y c - x s).
TRELL_INLINE V Times(V z, const Factor& w) { return Add(Mul(z, w.cc), Negate(Mul(Swap(z), w.ss), kRe)); }
TRELL_INLINE V TimesConj(V z, const Factor& w) { return Add(Mul(z, w.cc), Negate(Mul(Swap(z), w.ss), kIm)); }
// z (h, h) = h (x - y, y + x); z (h, -h) = h (x + y, y - x).
TRELL_INLINE V TimesDiagonal(V z, V h) { return Mul(Add(z, Negate(Swap(z), kRe)), h); }
TRELL_INLINE V TimesDiagonalConj(V z, V h) { return Mul(Add(z, Negate(Swap(z), kIm)), h); }

TRELL_INLINE V SqrtHalf() { return _mm512_set1_pd(FFTTwiddles(16)[1].re); }

// One radix-step butterfly per lane, on registers from the four quarters.
// Lanes in Unit have no factor, lanes in Diagonal the factor of pi/4.
template <Mask Unit, Mask Diagonal>
TRELL_INLINE void ForwardStep(V& x0, V& x1, V& x2, V& x3, const Factor& w, V h) {
  const V t1 = Sub(x0, x2);
  const V t2 = Sub(x1, x3);
  x0 = Add(x0, x2);
  x1 = Add(x1, x3);
  // t1 + i t2 and t1 - i t2.
  const V it2 = MulI(t2);
  const V u = Add(t1, it2);
  const V v = Sub(t1, it2);
  V y2 = Times(u, w);
  V y3 = TimesConj(v, w);
  if constexpr (Diagonal != 0) {
    y2 = Blend(Diagonal, y2, TimesDiagonal(u, h));
    y3 = Blend(Diagonal, y3, TimesDiagonalConj(v, h));
  }
  if constexpr (Unit != 0) {
    y2 = Blend(Unit, y2, u);
    y3 = Blend(Unit, y3, v);
  }
  x2 = y2;
  x3 = y3;
}

template <Mask Unit, Mask Diagonal>
TRELL_INLINE void InverseStep(V& x0, V& x1, V& x2, V& x3, const Factor& w, V h) {
  V u = TimesConj(x2, w);
  V v = Times(x3, w);
  if constexpr (Diagonal != 0) {
    u = Blend(Diagonal, u, TimesDiagonalConj(x2, h));
    v = Blend(Diagonal, v, TimesDiagonal(x3, h));
  }
  if constexpr (Unit != 0) {
    u = Blend(Unit, u, x2);
    v = Blend(Unit, v, x3);
  }
  const V sum = Add(u, v);
  const V diff = Sub(u, v);
  x2 = Sub(x0, sum);
  x0 = Add(x0, sum);
  const V idiff = MulI(diff);
  x3 = Add(x1, idiff);
  x1 = Sub(x1, idiff);
}

// ---- Kernels in registers. A register holds four consecutive values. The
// kernel of size 4 and the radix step of size 8 pair values within or across
// two registers through exact permutes.

// Size 4 on s = (x0, x1, x2, x3): the unit butterfly over the four values,
// then the two-point butterfly on the first two.
TRELL_INLINE void Forward4(V& s) {
  const V h = SwapHalves(s);                     // (x2, x3, x0, x1)
  const V r = AddOrSub(s, h, kHigh, h, s);       // (x0 + x2, x1 + x3, x0 - x2, x1 - x3) = (s0, s1, p, q)
  const V rp = SwapPairs(r);                     // (s1, s0, q, p)
  const V first = Blend(kOdd, r, rp);            // (s0, s0, p, p)
  const V second = Blend(kOdd, rp, r);           // (s1, s1, q, q)
  const V turned = Blend(kHigh, second, Negate(Swap(second), Re(2) | Im(3)));  // i q, -i q above
  s = AddOrSub(first, turned, kLane1, first, second);  // (s0 + s1, s0 - s1, p + i q, p - i q)
}

// The two-point butterfly, then the unit inverse butterfly over the four.
TRELL_INLINE void Inverse4(V& s) {
  const V p = SwapPairs(s);                      // (x1, x0, x3, x2)
  const V t = AddOrSub(s, p, kOdd, p, s);        // (x0 + x1, x0 - x1, x2 + x3, x2 - x3) = (a0, a1, sum, diff)
  const V h = SwapHalves(t);
  const V first = Blend(kHigh, t, h);            // (a0, a1, a0, a1)
  const V second = Blend(kHigh, h, t);           // (sum, diff, sum, diff)
  const V turned = Blend(kOdd, second, Negate(Swap(second), Im(1) | Re(3)));  // -i diff, i diff
  s = AddOrSub(first, turned, kLane2, first, second);  // (a0 + sum, a1 - i diff, a0 - sum, a1 + i diff)
}

// Two-point butterflies on lanes (0, 1) and (2, 3).
TRELL_INLINE void Pairs2(V& b) {
  const V p = SwapPairs(b);
  b = AddOrSub(b, p, kOdd, p, b);
}

// Size 8 on a = values 0 .. 3 and b = values 4 .. 7.
TRELL_INLINE void Forward8(V& a, V& b, V h) {
  const V d = Sub(a, b);  // (t1 of k = 0, 1; t2 of k = 0, 1)
  a = Add(a, b);
  // (u0, u1, v0, v1) = t1 + i t2 for k = 0, 1, then t1 - i t2.
  const V e = Add(LowTwice(d), Negate(Swap(HighTwice(d)), Re(0) | Re(1) | Im(2) | Im(3)));
  // k = 1 takes the factor of pi/4: u1 (h, h), v1 (h, -h).
  const V turned = Mul(Add(e, Negate(Swap(e), Re(1) | Im(3))), h);
  b = Blend(kOdd, e, turned);
  Pairs2(b);
  Forward4(a);
}

TRELL_INLINE void Inverse8(V& a, V& b, V h) {
  Inverse4(a);
  Pairs2(b);
  // k = 1: u1 = value 5 times (h, -h), v1 = value 7 times (h, h).
  const V turned = Mul(Add(b, Negate(Swap(b), Im(1) | Re(3))), h);
  const V uv = Blend(kOdd, b, turned);          // (u0, u1, v0, v1)
  const V vu = SwapHalves(uv);
  const V sd = AddOrSub(uv, vu, kHigh, vu, uv);  // (sum0, sum1, diff0, diff1)
  const V turnedDiff = Swap(sd);
  const V down = Blend(kHigh, sd, Negate(turnedDiff, Im(2) | Im(3)));  // (sum, -i diff)
  const V up = Blend(kHigh, sd, Negate(turnedDiff, Re(2) | Re(3)));    // (sum, i diff)
  b = AddOrSub(a, up, kLow, a, sd);  // (x0 - sum, x1 + i diff)
  a = Add(a, down);                  // (x0 + sum, x1 - i diff)
}

// Size 16: factors 1, (gamma, sigma), (eta, eta), (sigma, gamma) on k = 0 .. 3.
struct Factors16 {
  Factor w;
  V h;
};
TRELL_INLINE Factors16 MakeFactors16() {
  const Complex* t = FFTTwiddles(16);
  // (gamma, sigma) in every lane, (sigma, gamma) in lane 3; lanes 0 and 2 are
  // replaced by the unit and diagonal forms.
  const V w = _mm512_mask_broadcast_f64x2(_mm512_setzero_pd(), kAll, _mm_loadu_pd(&t[0].re));
  return {MakeFactor(Blend(0xC0, w, Swap(w))), _mm512_set1_pd(t[1].re)};
}

TRELL_INLINE void Forward16(V* r, const Factors16& f) {
  ForwardStep<kLane0, kLane2>(r[0], r[1], r[2], r[3], f.w, f.h);
  Forward4(r[2]);
  Forward4(r[3]);
  Forward8(r[0], r[1], f.h);
}

TRELL_INLINE void Inverse16(V* r, const Factors16& f) {
  Inverse8(r[0], r[1], f.h);
  Inverse4(r[2]);
  Inverse4(r[3]);
  InverseStep<kLane0, kLane2>(r[0], r[1], r[2], r[3], f.w, f.h);
}

// The radix step of size N = 32 or 64 on registers: register j of each
// quarter holds the positions k = 4j .. 4j + 3, whose factors are table
// entries k - 1 (the entry before the table, read for k = 0, is in the same
// storage and its lane is replaced by the unit form).
template <int N>
TRELL_INLINE void ForwardRegisterStep(V* r) {
  constexpr int q = N / 16;  // registers per quarter
  const Complex* w = FFTTwiddles(N);
  const V none = _mm512_setzero_pd();
  ForwardStep<kLane0, 0>(r[0], r[q], r[2 * q], r[3 * q], MakeFactor(Load(w - 1)), none);
  Unrolled<q - 1>([&](auto i) __attribute__((always_inline)) {
    constexpr int j = i + 1;
    ForwardStep<0, 0>(r[j], r[q + j], r[2 * q + j], r[3 * q + j], MakeFactor(Load(w + (4 * j - 1))), none);
  });
}

template <int N>
TRELL_INLINE void InverseRegisterStep(V* r) {
  constexpr int q = N / 16;
  const Complex* w = FFTTwiddles(N);
  const V none = _mm512_setzero_pd();
  InverseStep<kLane0, 0>(r[0], r[q], r[2 * q], r[3 * q], MakeFactor(Load(w - 1)), none);
  Unrolled<q - 1>([&](auto i) __attribute__((always_inline)) {
    constexpr int j = i + 1;
    InverseStep<0, 0>(r[j], r[q + j], r[2 * q + j], r[3 * q + j], MakeFactor(Load(w + (4 * j - 1))), none);
  });
}

TRELL_INLINE void Forward32(V* r, const Factors16& f) {
  ForwardRegisterStep<32>(r);
  Forward8(r[4], r[5], f.h);
  Forward8(r[6], r[7], f.h);
  Forward16(r, f);
}

TRELL_INLINE void Inverse32(V* r, const Factors16& f) {
  Inverse16(r, f);
  Inverse8(r[4], r[5], f.h);
  Inverse8(r[6], r[7], f.h);
  InverseRegisterStep<32>(r);
}

TRELL_INLINE void Forward64(V* r, const Factors16& f) {
  ForwardRegisterStep<64>(r);
  Forward16(r + 8, f);
  Forward16(r + 12, f);
  Forward32(r, f);
}

TRELL_INLINE void Inverse64(V* r, const Factors16& f) {
  Inverse32(r, f);
  Inverse16(r + 8, f);
  Inverse16(r + 12, f);
  InverseRegisterStep<64>(r);
}

template <int Count>
TRELL_INLINE void LoadAll(V* r, const Complex* a) {
  Unrolled<Count>([&](auto j) __attribute__((always_inline)) { r[j] = Load(a + 4 * j); });
}
template <int Count>
TRELL_INLINE void StoreAll(Complex* a, const V* r) {
  Unrolled<Count>([&](auto j) __attribute__((always_inline)) { Store(a + 4 * j, r[j]); });
}

// ---- Radix passes of N >= 128 over memory, four butterflies per step.

// Each value is loaded once and kept in a register: left to itself, the
// compiler loads some values twice, and a second load of one quarter issued
// after the store to another quarter waits on that store (the quarters of
// 1024 and more values lie whole multiples of 4 KiB apart).
TRELL_INLINE void InRegisters(V& x0, V& x1, V& x2, V& x3) { __asm__("" : "+v"(x0), "+v"(x1), "+v"(x2), "+v"(x3)); }

// The radix step of one direction on the four values from k of each quarter.
template <bool Inverse, Mask Unit, Mask Diagonal>
TRELL_INLINE void StepAt(Complex* a, unsigned q, unsigned k, const Factor& w, V h) {
  V x0 = Load(a + k), x1 = Load(a + q + k), x2 = Load(a + 2 * q + k), x3 = Load(a + 3 * q + k);
  InRegisters(x0, x1, x2, x3);
  if constexpr (Inverse) {
    InverseStep<Unit, Diagonal>(x0, x1, x2, x3, w, h);
  } else {
    ForwardStep<Unit, Diagonal>(x0, x1, x2, x3, w, h);
  }
  Store(a + k, x0);
  Store(a + q + k, x1);
  Store(a + 2 * q + k, x2);
  Store(a + 3 * q + k, x3);
}

// Past the eighth turn of a large table, position k takes entry 2n - k - 1
// with cosine and sine exchanged: the four positions from k read the four
// entries below 2n - k in reverse. From k = n the lowest position is the
// diagonal one, whose entry (one past the table) is not read.
TRELL_INLINE Factor MirroredFactor(const Complex* w, unsigned n, unsigned k) {
  return MakeExchangedFactor(Reverse(Load(w + (2 * n - k - 4))));
}
TRELL_INLINE Factor MirroredFactorAtDiagonal(const Complex* w, unsigned n) {
  return MakeExchangedFactor(Reverse(_mm512_maskz_loadu_pd(0x3F, &w[n - 4].re)));
}

template <int N, bool Inverse>
TRELL_INLINE void Sweep(Complex* a) {
  constexpr unsigned q = N / 4, n = N / 8;
  const Complex* w = FFTTwiddles(N);
  const V h = SqrtHalf();
  StepAt<Inverse, kLane0, 0>(a, q, 0, MakeFactor(Load(w - 1)), h);
  if constexpr (N <= 512) {
    for (unsigned k = 4; k < q; k += 4) StepAt<Inverse, 0, 0>(a, q, k, MakeFactor(Load(w + (k - 1))), h);
  } else {
    for (unsigned k = 4; k < n; k += 4) StepAt<Inverse, 0, 0>(a, q, k, MakeFactor(Load(w + (k - 1))), h);
    StepAt<Inverse, 0, kLane0>(a, q, n, MirroredFactorAtDiagonal(w, n), h);
    for (unsigned k = n + 4; k < q; k += 4) StepAt<Inverse, 0, 0>(a, q, k, MirroredFactor(w, n, k), h);
  }
}

// ---- The kernels by length, over memory.

template <int N>
struct Kernel {
  static TRELL_NOINLINE void Forward(Complex* a) {
    Sweep<N, false>(a);
    Kernel<N / 4>::Forward(a + N / 2);
    Kernel<N / 4>::Forward(a + 3 * N / 4);
    Kernel<N / 2>::Forward(a);
  }
  static TRELL_NOINLINE void Inverse(Complex* a) {
    Kernel<N / 2>::Inverse(a);
    Kernel<N / 4>::Inverse(a + N / 2);
    Kernel<N / 4>::Inverse(a + 3 * N / 4);
    Sweep<N, true>(a);
  }
};

// 64 and 32 are the parts of every larger length: one copy each.
template <>
struct Kernel<64> {
  static TRELL_NOINLINE void Forward(Complex* a) {
    V r[16];
    LoadAll<16>(r, a);
    Forward64(r, MakeFactors16());
    StoreAll<16>(a, r);
  }
  static TRELL_NOINLINE void Inverse(Complex* a) {
    V r[16];
    LoadAll<16>(r, a);
    Inverse64(r, MakeFactors16());
    StoreAll<16>(a, r);
  }
};

template <>
struct Kernel<32> {
  static TRELL_NOINLINE void Forward(Complex* a) {
    V r[8];
    LoadAll<8>(r, a);
    Forward32(r, MakeFactors16());
    StoreAll<8>(a, r);
  }
  static TRELL_NOINLINE void Inverse(Complex* a) {
    V r[8];
    LoadAll<8>(r, a);
    Inverse32(r, MakeFactors16());
    StoreAll<8>(a, r);
  }
};

// ---- The length 16 on its own: one complex value per 128-bit register,
// the scalar recursion's steps written out. A transform this short is bound
// by the length of its chain of dependent operations, which the lane
// permutes of the register kernel above would lengthen.
namespace narrow {

using W = __m128d;
TRELL_INLINE W Add(W a, W b) { return _mm_add_pd(a, b); }
TRELL_INLINE W Sub(W a, W b) { return _mm_sub_pd(a, b); }
TRELL_INLINE W Swap(W a) { return _mm_shuffle_pd(a, a, 1); }
TRELL_INLINE W NegRe(W a) { return _mm_xor_pd(a, _mm_set_pd(0.0, -0.0)); }
TRELL_INLINE W NegIm(W a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
TRELL_INLINE W MulI(W z) { return NegRe(Swap(z)); }
struct Factor {
  W cc;
  W ss;
};
TRELL_INLINE Factor MakeFactor(W w) { return {_mm_unpacklo_pd(w, w), _mm_unpackhi_pd(w, w)}; }
// The factor a unit or diagonal butterfly does not read.
TRELL_INLINE Factor NoFactor() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
// (a.re - b.re, a.im + b.im): the subtraction that adding b with its real
// part negated is.
TRELL_INLINE W SubAdd(W a, W b) { return _mm_addsub_pd(a, b); }
TRELL_INLINE W Times(W z, Factor w) { return SubAdd(_mm_mul_pd(z, w.cc), _mm_mul_pd(Swap(z), w.ss)); }
TRELL_INLINE W TimesConj(W z, Factor w) { return Add(_mm_mul_pd(z, w.cc), NegIm(_mm_mul_pd(Swap(z), w.ss))); }
TRELL_INLINE W TimesDiagonal(W z, W h) { return _mm_mul_pd(SubAdd(z, Swap(z)), h); }
TRELL_INLINE W TimesDiagonalConj(W z, W h) { return _mm_mul_pd(Add(z, NegIm(Swap(z))), h); }

// The radix-step butterflies on four values, by the kind of their factor.
enum class Kind { Unit, Diagonal, General };
template <Kind K>
TRELL_INLINE void Forward(W& x0, W& x1, W& x2, W& x3, Factor w, W h) {
  const W t1 = Sub(x0, x2), t2 = Sub(x1, x3);
  x0 = Add(x0, x2);
  x1 = Add(x1, x3);
  // t1 + i t2 and t1 - i t2.
  const W it2 = MulI(t2);
  const W u = Add(t1, it2), v = Sub(t1, it2);
  if constexpr (K == Kind::Unit) {
    x2 = u;
    x3 = v;
  } else if constexpr (K == Kind::Diagonal) {
    x2 = TimesDiagonal(u, h);
    x3 = TimesDiagonalConj(v, h);
  } else {
    x2 = Times(u, w);
    x3 = TimesConj(v, w);
  }
}
template <Kind K>
TRELL_INLINE void Inverse(W& x0, W& x1, W& x2, W& x3, Factor w, W h) {
  W u = x2, v = x3;
  if constexpr (K == Kind::Diagonal) {
    u = TimesDiagonalConj(x2, h);
    v = TimesDiagonal(x3, h);
  } else if constexpr (K == Kind::General) {
    u = TimesConj(x2, w);
    v = Times(x3, w);
  }
  const W sum = Add(u, v), diff = Sub(u, v);
  x2 = Sub(x0, sum);
  x0 = Add(x0, sum);
  const W idiff = MulI(diff);
  x3 = Add(x1, idiff);
  x1 = Sub(x1, idiff);
}
TRELL_INLINE void Pair(W& x0, W& x1) {
  const W a = x0;
  x0 = Add(a, x1);
  x1 = Sub(a, x1);
}

// Lengths 4 and 8 at x[0 ..], forward and inverse.
TRELL_INLINE void Forward4(W* x) {
  Forward<Kind::Unit>(x[0], x[1], x[2], x[3], NoFactor(), _mm_setzero_pd());
  Pair(x[0], x[1]);
}
TRELL_INLINE void Inverse4(W* x) {
  Pair(x[0], x[1]);
  Inverse<Kind::Unit>(x[0], x[1], x[2], x[3], NoFactor(), _mm_setzero_pd());
}
TRELL_INLINE void Forward8(W* x, W h) {
  Forward<Kind::Unit>(x[0], x[2], x[4], x[6], NoFactor(), h);
  Forward<Kind::Diagonal>(x[1], x[3], x[5], x[7], NoFactor(), h);
  Pair(x[4], x[5]);
  Pair(x[6], x[7]);
  Forward4(x);
}
TRELL_INLINE void Inverse8(W* x, W h) {
  Inverse4(x);
  Pair(x[4], x[5]);
  Pair(x[6], x[7]);
  Inverse<Kind::Unit>(x[0], x[2], x[4], x[6], NoFactor(), h);
  Inverse<Kind::Diagonal>(x[1], x[3], x[5], x[7], NoFactor(), h);
}

TRELL_NOINLINE void Forward16(Complex* a) {
  W x[16];
  Unrolled<16>([&](auto i) __attribute__((always_inline)) { x[i] = _mm_loadu_pd(&a[i].re); });
  const Complex* t = FFTTwiddles(16);
  const W w1 = _mm_loadu_pd(&t[0].re);
  const W h = _mm_set1_pd(t[1].re);
  Forward<Kind::Unit>(x[0], x[4], x[8], x[12], NoFactor(), h);
  Forward<Kind::General>(x[1], x[5], x[9], x[13], MakeFactor(w1), h);
  Forward<Kind::Diagonal>(x[2], x[6], x[10], x[14], NoFactor(), h);
  Forward<Kind::General>(x[3], x[7], x[11], x[15], MakeFactor(Swap(w1)), h);
  Forward4(x + 8);
  Forward4(x + 12);
  Forward8(x, h);
  Unrolled<16>([&](auto i) __attribute__((always_inline)) { _mm_storeu_pd(&a[i].re, x[i]); });
}

TRELL_NOINLINE void Inverse16(Complex* a) {
  W x[16];
  Unrolled<16>([&](auto i) __attribute__((always_inline)) { x[i] = _mm_loadu_pd(&a[i].re); });
  const Complex* t = FFTTwiddles(16);
  const W w1 = _mm_loadu_pd(&t[0].re);
  const W h = _mm_set1_pd(t[1].re);
  Inverse8(x, h);
  Inverse4(x + 8);
  Inverse4(x + 12);
  Inverse<Kind::Unit>(x[0], x[4], x[8], x[12], NoFactor(), h);
  Inverse<Kind::General>(x[1], x[5], x[9], x[13], MakeFactor(w1), h);
  Inverse<Kind::Diagonal>(x[2], x[6], x[10], x[14], NoFactor(), h);
  Inverse<Kind::General>(x[3], x[7], x[11], x[15], MakeFactor(Swap(w1)), h);
  Unrolled<16>([&](auto i) __attribute__((always_inline)) { _mm_storeu_pd(&a[i].re, x[i]); });
}

}  // namespace narrow

template <>
struct Kernel<16> {
  static void Forward(Complex* a) { narrow::Forward16(a); }
  static void Inverse(Complex* a) { narrow::Inverse16(a); }
};

template <>
struct Kernel<8> {
  static void Forward(Complex* a) {
    V x = Load(a), y = Load(a + 4);
    Forward8(x, y, SqrtHalf());
    Store(a, x);
    Store(a + 4, y);
  }
  static void Inverse(Complex* a) {
    V x = Load(a), y = Load(a + 4);
    Inverse8(x, y, SqrtHalf());
    Store(a, x);
    Store(a + 4, y);
  }
};

template <>
struct Kernel<4> {
  static void Forward(Complex* a) {
    V x = Load(a);
    Forward4(x);
    Store(a, x);
  }
  static void Inverse(Complex* a) {
    V x = Load(a);
    Inverse4(x);
    Store(a, x);
  }
};

template <>
struct Kernel<2> {
  static void Butterfly(Complex* a) {
    const __m128d x0 = _mm_loadu_pd(&a[0].re), x1 = _mm_loadu_pd(&a[1].re);
    _mm_storeu_pd(&a[0].re, _mm_add_pd(x0, x1));
    _mm_storeu_pd(&a[1].re, _mm_sub_pd(x0, x1));
  }
  static void Forward(Complex* a) { Butterfly(a); }
  static void Inverse(Complex* a) { Butterfly(a); }
};

}  // namespace

const FFTKernelTable KernelTable = {
    {nullptr, Kernel<2>::Forward, Kernel<4>::Forward, Kernel<8>::Forward, Kernel<16>::Forward,
     Kernel<32>::Forward, Kernel<64>::Forward, Kernel<128>::Forward, Kernel<256>::Forward, Kernel<512>::Forward,
     Kernel<1024>::Forward, Kernel<2048>::Forward, Kernel<4096>::Forward, Kernel<8192>::Forward,
     Kernel<16384>::Forward, Kernel<32768>::Forward},
    {nullptr, Kernel<2>::Inverse, Kernel<4>::Inverse, Kernel<8>::Inverse, Kernel<16>::Inverse,
     Kernel<32>::Inverse, Kernel<64>::Inverse, Kernel<128>::Inverse, Kernel<256>::Inverse, Kernel<512>::Inverse,
     Kernel<1024>::Inverse, Kernel<2048>::Inverse, Kernel<4096>::Inverse, Kernel<8192>::Inverse,
     Kernel<16384>::Inverse, Kernel<32768>::Inverse},
};

}  // namespace simd_avx512

#pragma GCC pop_options

bool ProcessorRunsAvx512Kernels() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
  }();
  return supported;
}

const FFTKernelTable* FFTAvx512Kernels() { return ProcessorRunsAvx512Kernels() ? &simd_avx512::KernelTable : nullptr; }
#else
bool ProcessorRunsAvx512Kernels() { return false; }
const FFTKernelTable* FFTAvx512Kernels() { return nullptr; }
#endif
