// AVX-512 registers of eight doubles (four complex values, real part first)
// and the exact operations the AVX-512 transform kernels build on. Included
// only by the files built for AVX-512, inside their target region: every
// function here is compiled for that instruction set alone.
#pragma once

#include <immintrin.h>

#include <utility>

#include "transform/FFTTables.h"

#define TRELL_INLINE inline __attribute__((always_inline))
#define TRELL_NOINLINE __attribute__((noinline))

namespace simd_avx512 {

using V = __m512d;
using Mask = __mmask8;

// Masks over the eight doubles of a register: complex lane j is doubles 2j
// (real part) and 2j + 1 (imaginary part).
constexpr Mask kLane0 = 0x03, kLane1 = 0x0C, kLane2 = 0x30;
constexpr Mask kLow = 0x0F, kHigh = 0xF0, kOdd = 0xCC;
constexpr Mask kRe = 0x55, kIm = 0xAA;
constexpr Mask Re(int lane) { return static_cast<Mask>(1u << (2 * lane)); }
constexpr Mask Im(int lane) { return static_cast<Mask>(2u << (2 * lane)); }

TRELL_INLINE V Load(const Complex* p) { return _mm512_loadu_pd(&p->re); }
TRELL_INLINE void Store(Complex* p, V x) { _mm512_storeu_pd(&p->re, x); }
TRELL_INLINE V Load(const double* p) { return _mm512_loadu_pd(p); }
TRELL_INLINE void Store(double* p, V x) { _mm512_storeu_pd(p, x); }
TRELL_INLINE V Add(V a, V b) { return _mm512_add_pd(a, b); }
TRELL_INLINE V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
TRELL_INLINE V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
// a + b, except c - d in the doubles of m.
TRELL_INLINE V AddOrSub(V a, V b, Mask m, V c, V d) { return _mm512_mask_sub_pd(_mm512_add_pd(a, b), m, c, d); }
// The doubles of b where m is set, of a elsewhere.
TRELL_INLINE V Blend(Mask m, V a, V b) { return _mm512_mask_blend_pd(m, a, b); }
// The doubles of m negated.
TRELL_INLINE V Negate(V a, Mask m) {
  const V bits = _mm512_maskz_mov_pd(m, _mm512_set1_pd(-0.0));
  return _mm512_xor_pd(a, bits);
}
// Permutes with every lane written: the forms that take a source register,
// with a full mask (the plain forms start from an undefined register, which
// GCC 12 reports as uninitialised).
constexpr Mask kAll = 0xFF;
// Real and imaginary part exchanged in every lane.
TRELL_INLINE V Swap(V a) { return _mm512_mask_permute_pd(a, kAll, a, 0x55); }
TRELL_INLINE V DupIm(V a) { return _mm512_mask_permute_pd(a, kAll, a, 0xFF); }
TRELL_INLINE V DupRe(V a) { return _mm512_mask_movedup_pd(a, kAll, a); }
// The lanes in the order (1, 0, 3, 2), (2, 3, 0, 1), (3, 2, 1, 0), (0, 1, 0, 1)
// and (2, 3, 2, 3).
TRELL_INLINE V SwapPairs(V a) { return _mm512_mask_permutex_pd(a, kAll, a, 0x4E); }
TRELL_INLINE V SwapHalves(V a) { return _mm512_mask_shuffle_f64x2(a, kAll, a, a, 0x4E); }
TRELL_INLINE V Reverse(V a) { return _mm512_mask_shuffle_f64x2(a, kAll, a, a, 0x1B); }
TRELL_INLINE V LowTwice(V a) { return _mm512_mask_shuffle_f64x2(a, kAll, a, a, 0x44); }
TRELL_INLINE V HighTwice(V a) { return _mm512_mask_shuffle_f64x2(a, kAll, a, a, 0xEE); }

// i z = (-z.im, z.re) and -i z = (z.im, -z.re).
TRELL_INLINE V MulI(V z) { return Negate(Swap(z), kRe); }

// Eight doubles picked from the sixteen of lo (0 .. 7) and hi (8 .. 15).
TRELL_INLINE V Pick(V lo, V hi, __m512i index) { return _mm512_permutex2var_pd(lo, index, hi); }
TRELL_INLINE __m512i Indices(long long i0, long long i1, long long i2, long long i3, long long i4, long long i5,
                             long long i6, long long i7) {
  return _mm512_set_epi64(i7, i6, i5, i4, i3, i2, i1, i0);
}

// f(0), f(1), ..., f(Count - 1) with constant indices, so that arrays of
// registers indexed by them stay in registers.
template <class F, int... J>
TRELL_INLINE void Unrolled(F&& f, std::integer_sequence<int, J...>) {
  (f(std::integral_constant<int, J>{}), ...);
}
template <int Count, class F>
TRELL_INLINE void Unrolled(F&& f) {
  Unrolled(f, std::make_integer_sequence<int, Count>{});
}

}  // namespace simd_avx512
