// Inline bodies of the radix passes, shared by the pass functions and by the
// kernels, which expand them with a constant count.
#pragma once

#include "transform/ComplexVector.h"

#if defined(__GNUC__)
#define TRELL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TRELL_ALWAYS_INLINE inline
#endif

namespace fftsteps {

using cvec::V;

// sqrt(1/2) as the cosine of the middle entry of the 16-point table.
TRELL_ALWAYS_INLINE double SqrtHalf() { return FFTTwiddles(16)[1].re; }

// The first half of a forward butterfly: sums into the lower quarters, and
// u = t1 + i t2, v = t1 - i t2 from the differences.
TRELL_ALWAYS_INLINE void ForwardSums(Complex* a, unsigned q, unsigned k, V& u, V& v) {
  const V x0 = cvec::Load(a + k);
  const V x1 = cvec::Load(a + q + k);
  const V x2 = cvec::Load(a + 2 * q + k);
  const V x3 = cvec::Load(a + 3 * q + k);
  const V t1 = cvec::Sub(x0, x2);
  const V t2 = cvec::Sub(x1, x3);
  cvec::Store(a + k, cvec::Add(x0, x2));
  cvec::Store(a + q + k, cvec::Add(x1, x3));
  u = cvec::Add(t1, cvec::MulI(t2));
  v = cvec::Add(t1, cvec::MulNegI(t2));
}

TRELL_ALWAYS_INLINE void ForwardButterflyUnit(Complex* a, unsigned q, unsigned k) {
  V u, v;
  ForwardSums(a, q, k, u, v);
  cvec::Store(a + 2 * q + k, u);
  cvec::Store(a + 3 * q + k, v);
}

TRELL_ALWAYS_INLINE void ForwardButterfly(Complex* a, unsigned q, unsigned k, cvec::Factor w) {
  V u, v;
  ForwardSums(a, q, k, u, v);
  cvec::Store(a + 2 * q + k, cvec::Mul(u, w));
  cvec::Store(a + 3 * q + k, cvec::MulConj(v, w));
}

TRELL_ALWAYS_INLINE void ForwardButterflyDiagonal(Complex* a, unsigned q, unsigned k, double h) {
  V u, v;
  ForwardSums(a, q, k, u, v);
  cvec::Store(a + 2 * q + k, cvec::MulDiagonal(u, h));
  cvec::Store(a + 3 * q + k, cvec::MulDiagonalConj(v, h));
}

// The second half of an inverse butterfly, from the rotated upper values.
TRELL_ALWAYS_INLINE void InverseCombine(Complex* a, unsigned q, unsigned k, V u, V v) {
  const V x0 = cvec::Load(a + k);
  const V x1 = cvec::Load(a + q + k);
  const V sum = cvec::Add(u, v);
  const V diff = cvec::Sub(u, v);
  cvec::Store(a + k, cvec::Add(x0, sum));
  cvec::Store(a + 2 * q + k, cvec::Sub(x0, sum));
  cvec::Store(a + q + k, cvec::Add(x1, cvec::MulNegI(diff)));
  cvec::Store(a + 3 * q + k, cvec::Add(x1, cvec::MulI(diff)));
}

TRELL_ALWAYS_INLINE void InverseButterflyUnit(Complex* a, unsigned q, unsigned k) {
  InverseCombine(a, q, k, cvec::Load(a + 2 * q + k), cvec::Load(a + 3 * q + k));
}

TRELL_ALWAYS_INLINE void InverseButterfly(Complex* a, unsigned q, unsigned k, cvec::Factor w) {
  InverseCombine(a, q, k, cvec::MulConj(cvec::Load(a + 2 * q + k), w), cvec::Mul(cvec::Load(a + 3 * q + k), w));
}

TRELL_ALWAYS_INLINE void InverseButterflyDiagonal(Complex* a, unsigned q, unsigned k, double h) {
  InverseCombine(a, q, k, cvec::MulDiagonalConj(cvec::Load(a + 2 * q + k), h),
                 cvec::MulDiagonal(cvec::Load(a + 3 * q + k), h));
}

// Twiddle of position k past the eighth turn of a large table: the entry of
// the angle (2n - k) steps with cosine and sine exchanged.
TRELL_ALWAYS_INLINE cvec::Factor MirroredFactor(const Complex* w, unsigned n, unsigned k) {
  return cvec::MakeFactor(cvec::Swap(cvec::Load(w + (2 * n - k - 1))));
}

// Plain forms: n >= 2, W_k = w[k - 1] for k = 1 .. 2n - 1.
TRELL_ALWAYS_INLINE void ForwardPass(Complex* a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  ForwardButterflyUnit(a, q, 0);
  for (unsigned k = 1; k < q; ++k) ForwardButterfly(a, q, k, cvec::MakeFactor(w[k - 1]));
}

TRELL_ALWAYS_INLINE void InversePass(Complex* a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  InverseButterflyUnit(a, q, 0);
  for (unsigned k = 1; k < q; ++k) InverseButterfly(a, q, k, cvec::MakeFactor(w[k - 1]));
}

// Large forms: n even and >= 4; the table holds the angles below pi/4 only.
TRELL_ALWAYS_INLINE void ForwardPassLarge(Complex* a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  ForwardButterflyUnit(a, q, 0);
  for (unsigned k = 1; k < n; ++k) ForwardButterfly(a, q, k, cvec::MakeFactor(w[k - 1]));
  ForwardButterflyDiagonal(a, q, n, SqrtHalf());
  for (unsigned k = n + 1; k < q; ++k) ForwardButterfly(a, q, k, MirroredFactor(w, n, k));
}

TRELL_ALWAYS_INLINE void InversePassLarge(Complex* a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  InverseButterflyUnit(a, q, 0);
  for (unsigned k = 1; k < n; ++k) InverseButterfly(a, q, k, cvec::MakeFactor(w[k - 1]));
  InverseButterflyDiagonal(a, q, n, SqrtHalf());
  for (unsigned k = n + 1; k < q; ++k) InverseButterfly(a, q, k, MirroredFactor(w, n, k));
}

}  // namespace fftsteps
