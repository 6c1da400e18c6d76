// One complex value in a vector register, with the few operations the FFT
// needs. Every operation is the same expression, operand for operand, as its
// scalar form, so vector and scalar builds give bit-identical results (IEEE
// a + (-b) equals a - b, and negation and swapping are exact).
#pragma once

#include "transform/FFTTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace cvec {

struct V {
  __m128d v;
};

inline V Load(const Complex* p) { return {_mm_loadu_pd(&p->re)}; }
inline void Store(Complex* p, V x) { _mm_storeu_pd(&p->re, x.v); }
inline V Broadcast(double re, double im) { return {_mm_set_pd(im, re)}; }
inline V Add(V a, V b) { return {_mm_add_pd(a.v, b.v)}; }
inline V Sub(V a, V b) { return {_mm_sub_pd(a.v, b.v)}; }
inline V Swap(V a) { return {_mm_shuffle_pd(a.v, a.v, 1)}; }
inline V NegLow(V a) { return {_mm_xor_pd(a.v, _mm_set_pd(0.0, -0.0))}; }
inline V NegHigh(V a) { return {_mm_xor_pd(a.v, _mm_set_pd(-0.0, 0.0))}; }
inline V Scale(V a, double f) { return {_mm_mul_pd(a.v, _mm_set1_pd(f))}; }
// (re, im) of w spread into (re, re) and (im, im).
inline V LowPair(V w) { return {_mm_unpacklo_pd(w.v, w.v)}; }
inline V HighPair(V w) { return {_mm_unpackhi_pd(w.v, w.v)}; }
inline V MulLanes(V a, V b) { return {_mm_mul_pd(a.v, b.v)}; }

}  // namespace cvec

#else

namespace cvec {

struct V {
  double re;
  double im;
};

inline V Load(const Complex* p) { return {p->re, p->im}; }
inline void Store(Complex* p, V x) { *p = {x.re, x.im}; }
inline V Broadcast(double re, double im) { return {re, im}; }
inline V Add(V a, V b) { return {a.re + b.re, a.im + b.im}; }
inline V Sub(V a, V b) { return {a.re - b.re, a.im - b.im}; }
inline V Swap(V a) { return {a.im, a.re}; }
inline V NegLow(V a) { return {-a.re, a.im}; }
inline V NegHigh(V a) { return {a.re, -a.im}; }
inline V Scale(V a, double f) { return {a.re * f, a.im * f}; }
inline V LowPair(V w) { return {w.re, w.re}; }
inline V HighPair(V w) { return {w.im, w.im}; }
inline V MulLanes(V a, V b) { return {a.re * b.re, a.im * b.im}; }

}  // namespace cvec

#endif

namespace cvec {

// i * z = (-z.im, z.re) and -i * z = (z.im, -z.re): no multiplication.
inline V MulI(V z) { return NegLow(Swap(z)); }
inline V MulNegI(V z) { return NegHigh(Swap(z)); }

// A factor w = (c, s) held as (c, c) and (s, s), so a loop loads it once.
struct Factor {
  V cc;
  V ss;
};
inline Factor MakeFactor(V w) { return {LowPair(w), HighPair(w)}; }
inline Factor MakeFactor(const Complex& w) { return MakeFactor(Load(&w)); }

// z * w = (x*c - y*s, y*c + x*s).
inline V Mul(V z, Factor w) { return Add(MulLanes(z, w.cc), NegLow(MulLanes(Swap(z), w.ss))); }
// z * conj(w) = (x*c + y*s, y*c - x*s).
inline V MulConj(V z, Factor w) { return Add(MulLanes(z, w.cc), NegHigh(MulLanes(Swap(z), w.ss))); }
// z * (h, h) = (h*(x - y), h*(x + y)) and z * (h, -h) = (h*(x + y), h*(y - x)).
inline V MulDiagonal(V z, double h) { return Scale(Add(z, NegLow(Swap(z))), h); }
inline V MulDiagonalConj(V z, double h) { return Scale(Add(z, NegHigh(Swap(z))), h); }

}  // namespace cvec
