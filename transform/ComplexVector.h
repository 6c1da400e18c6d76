// Complex values in vector registers, with the few operations the FFT needs.
// Lane1 holds one value, Lane2 (AVX) two adjacent values. Every operation is
// the same expression, operand for operand, as its scalar form, so all widths
// give bit-identical results (IEEE a + (-b) equals a - b; negation and
// swapping are exact; nothing is fused).
#pragma once

#include "transform/FFTTables.h"

#if defined(__AVX__) && !defined(TRELL_SIMD_AVX)
#define TRELL_SIMD_AVX 1
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TRELL_SIMD_AVX)
#include <immintrin.h>
#endif

#if defined(__GNUC__)
#define TRELL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TRELL_ALWAYS_INLINE inline
#endif

// Each instruction set gets its own namespace, so that inline functions built
// for AVX in one file never replace those of the baseline build in another.
#ifndef TRELL_SIMD_NAMESPACE
#define TRELL_SIMD_NAMESPACE simd_base
#endif

namespace TRELL_SIMD_NAMESPACE {

#if defined(__SSE2__)
struct Lane1 {
  static constexpr int Width = 1;
  struct V {
    __m128d v;
  };
  static TRELL_ALWAYS_INLINE V Load(const Complex* p) { return {_mm_loadu_pd(&p->re)}; }
  static TRELL_ALWAYS_INLINE V LoadFactor(const Complex* p) { return Load(p); }
  static TRELL_ALWAYS_INLINE void Store(Complex* p, V x) { _mm_storeu_pd(&p->re, x.v); }
  static TRELL_ALWAYS_INLINE V Add(V a, V b) { return {_mm_add_pd(a.v, b.v)}; }
  static TRELL_ALWAYS_INLINE V Sub(V a, V b) { return {_mm_sub_pd(a.v, b.v)}; }
  static TRELL_ALWAYS_INLINE V Swap(V a) { return {_mm_shuffle_pd(a.v, a.v, 1)}; }
  static TRELL_ALWAYS_INLINE V NegRe(V a) { return {_mm_xor_pd(a.v, _mm_set_pd(0.0, -0.0))}; }
  static TRELL_ALWAYS_INLINE V NegIm(V a) { return {_mm_xor_pd(a.v, _mm_set_pd(-0.0, 0.0))}; }
  static TRELL_ALWAYS_INLINE V Scale(V a, double f) { return {_mm_mul_pd(a.v, _mm_set1_pd(f))}; }
  static TRELL_ALWAYS_INLINE V RePair(V w) { return {_mm_unpacklo_pd(w.v, w.v)}; }
  static TRELL_ALWAYS_INLINE V ImPair(V w) { return {_mm_unpackhi_pd(w.v, w.v)}; }
  static TRELL_ALWAYS_INLINE V MulLanes(V a, V b) { return {_mm_mul_pd(a.v, b.v)}; }
};
#else
struct Lane1 {
  static constexpr int Width = 1;
  struct V {
    double re;
    double im;
  };
  static TRELL_ALWAYS_INLINE V Load(const Complex* p) { return {p->re, p->im}; }
  static TRELL_ALWAYS_INLINE V LoadFactor(const Complex* p) { return Load(p); }
  static TRELL_ALWAYS_INLINE void Store(Complex* p, V x) { *p = {x.re, x.im}; }
  static TRELL_ALWAYS_INLINE V Add(V a, V b) { return {a.re + b.re, a.im + b.im}; }
  static TRELL_ALWAYS_INLINE V Sub(V a, V b) { return {a.re - b.re, a.im - b.im}; }
  static TRELL_ALWAYS_INLINE V Swap(V a) { return {a.im, a.re}; }
  static TRELL_ALWAYS_INLINE V NegRe(V a) { return {-a.re, a.im}; }
  static TRELL_ALWAYS_INLINE V NegIm(V a) { return {a.re, -a.im}; }
  static TRELL_ALWAYS_INLINE V Scale(V a, double f) { return {a.re * f, a.im * f}; }
  static TRELL_ALWAYS_INLINE V RePair(V w) { return {w.re, w.re}; }
  static TRELL_ALWAYS_INLINE V ImPair(V w) { return {w.im, w.im}; }
  static TRELL_ALWAYS_INLINE V MulLanes(V a, V b) { return {a.re * b.re, a.im * b.im}; }
};
#endif

#if defined(TRELL_SIMD_AVX)
struct Lane2 {
  static constexpr int Width = 2;
  struct V {
    __m256d v;
  };
  static TRELL_ALWAYS_INLINE V Load(const Complex* p) { return {_mm256_loadu_pd(&p->re)}; }
  static TRELL_ALWAYS_INLINE V LoadFactor(const Complex* p) { return Load(p); }
  static TRELL_ALWAYS_INLINE void Store(Complex* p, V x) { _mm256_storeu_pd(&p->re, x.v); }
  static TRELL_ALWAYS_INLINE V Add(V a, V b) { return {_mm256_add_pd(a.v, b.v)}; }
  static TRELL_ALWAYS_INLINE V Sub(V a, V b) { return {_mm256_sub_pd(a.v, b.v)}; }
  static TRELL_ALWAYS_INLINE V Swap(V a) { return {_mm256_permute_pd(a.v, 0x5)}; }
  static TRELL_ALWAYS_INLINE V NegRe(V a) { return {_mm256_xor_pd(a.v, _mm256_set_pd(0.0, -0.0, 0.0, -0.0))}; }
  static TRELL_ALWAYS_INLINE V NegIm(V a) { return {_mm256_xor_pd(a.v, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0))}; }
  static TRELL_ALWAYS_INLINE V Scale(V a, double f) { return {_mm256_mul_pd(a.v, _mm256_set1_pd(f))}; }
  static TRELL_ALWAYS_INLINE V RePair(V w) { return {_mm256_movedup_pd(w.v)}; }
  static TRELL_ALWAYS_INLINE V ImPair(V w) { return {_mm256_permute_pd(w.v, 0xF)}; }
  static TRELL_ALWAYS_INLINE V MulLanes(V a, V b) { return {_mm256_mul_pd(a.v, b.v)}; }
  // The two values in the other order: (a[1], a[0]).
  static TRELL_ALWAYS_INLINE V Reverse(V a) { return {_mm256_permute2f128_pd(a.v, a.v, 1)}; }
};

// Two arrays transformed side by side, one in each half of a register: the
// two quarter kernels of a small kernel have the same factors at every step.
struct DualPtr {
  Complex* a;
  Complex* b;
};
TRELL_ALWAYS_INLINE DualPtr operator+(DualPtr p, unsigned k) { return {p.a + k, p.b + k}; }

struct LaneDual : Lane2 {
  static constexpr int Width = 1;  // one position k per register
  static TRELL_ALWAYS_INLINE V Load(DualPtr p) {
    return {_mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p.a->re)), _mm_loadu_pd(&p.b->re), 1)};
  }
  static TRELL_ALWAYS_INLINE void Store(DualPtr p, V x) {
    _mm_storeu_pd(&p.a->re, _mm256_castpd256_pd128(x.v));
    _mm_storeu_pd(&p.b->re, _mm256_extractf128_pd(x.v, 1));
  }
  // The same factor for both arrays.
  static TRELL_ALWAYS_INLINE V LoadFactor(const Complex* p) { return {_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p))}; }
};
#endif

// The complex operations, written once for every width.
template <class L>
struct ComplexOps : L {
  using V = typename L::V;
  // i z = (-z.im, z.re) and -i z = (z.im, -z.re): no multiplication.
  static TRELL_ALWAYS_INLINE V MulI(V z) { return L::NegRe(L::Swap(z)); }
  static TRELL_ALWAYS_INLINE V MulNegI(V z) { return L::NegIm(L::Swap(z)); }

  // A factor w = (c, s) held as (c, c) and (s, s).
  struct Factor {
    V cc;
    V ss;
  };
  static TRELL_ALWAYS_INLINE Factor MakeFactor(V w) { return {L::RePair(w), L::ImPair(w)}; }

  // z w = (x c - y s, y c + x s).
  static TRELL_ALWAYS_INLINE V Mul(V z, Factor w) {
    return L::Add(L::MulLanes(z, w.cc), L::NegRe(L::MulLanes(L::Swap(z), w.ss)));
  }
  // z conj(w) = (x c + y s, y c - x s).
  static TRELL_ALWAYS_INLINE V MulConj(V z, Factor w) {
    return L::Add(L::MulLanes(z, w.cc), L::NegIm(L::MulLanes(L::Swap(z), w.ss)));
  }
  // z (h, h) = (h (x - y), h (x + y)) and z (h, -h) = (h (x + y), h (y - x)).
  static TRELL_ALWAYS_INLINE V MulDiagonal(V z, double h) { return L::Scale(L::Add(z, L::NegRe(L::Swap(z))), h); }
  static TRELL_ALWAYS_INLINE V MulDiagonalConj(V z, double h) {
    return L::Scale(L::Add(z, L::NegIm(L::Swap(z))), h);
  }
};

using C1 = ComplexOps<Lane1>;
#if defined(TRELL_SIMD_AVX)
using C2 = ComplexOps<Lane2>;
using CD = ComplexOps<LaneDual>;
#endif

}  // namespace TRELL_SIMD_NAMESPACE
