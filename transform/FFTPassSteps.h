// Inline bodies of the radix passes, shared by the pass functions and by the
// kernels, which expand them with a constant count. With AVX, butterflies are
// done two at a time from k = 2 on; k = 0 (no factor), k = 1 and the angle
// pi/4 of the large forms stay single, so every butterfly keeps its own
// arithmetic exactly.
#pragma once

#include "transform/ComplexVector.h"

namespace TRELL_SIMD_NAMESPACE {

// sqrt(1/2) as the cosine of the middle entry of the 16-point table.
TRELL_ALWAYS_INLINE double SqrtHalf() { return FFTTwiddles(16)[1].re; }

// The first half of a forward butterfly: sums into the lower quarters, and
// u = t1 + i t2, v = t1 - i t2 from the differences.
template <class O, class P>
TRELL_ALWAYS_INLINE void ForwardSums(P a, unsigned q, unsigned k, typename O::V& u, typename O::V& v) {
  const auto x0 = O::Load(a + k);
  const auto x1 = O::Load(a + q + k);
  const auto x2 = O::Load(a + 2 * q + k);
  const auto x3 = O::Load(a + 3 * q + k);
  const auto t1 = O::Sub(x0, x2);
  const auto t2 = O::Sub(x1, x3);
  O::Store(a + k, O::Add(x0, x2));
  O::Store(a + q + k, O::Add(x1, x3));
  u = O::Add(t1, O::MulI(t2));
  v = O::Add(t1, O::MulNegI(t2));
}

template <class O, class P>
TRELL_ALWAYS_INLINE void ForwardButterflyUnit(P a, unsigned q, unsigned k) {
  typename O::V u, v;
  ForwardSums<O, P>(a, q, k, u, v);
  O::Store(a + 2 * q + k, u);
  O::Store(a + 3 * q + k, v);
}

template <class O, class P>
TRELL_ALWAYS_INLINE void ForwardButterfly(P a, unsigned q, unsigned k, typename O::Factor w) {
  typename O::V u, v;
  ForwardSums<O, P>(a, q, k, u, v);
  O::Store(a + 2 * q + k, O::Mul(u, w));
  O::Store(a + 3 * q + k, O::MulConj(v, w));
}

template <class O, class P>
TRELL_ALWAYS_INLINE void ForwardButterflyDiagonal(P a, unsigned q, unsigned k, double h) {
  typename O::V u, v;
  ForwardSums<O, P>(a, q, k, u, v);
  O::Store(a + 2 * q + k, O::MulDiagonal(u, h));
  O::Store(a + 3 * q + k, O::MulDiagonalConj(v, h));
}

// The second half of an inverse butterfly, from the rotated upper values.
template <class O, class P>
TRELL_ALWAYS_INLINE void InverseCombine(P a, unsigned q, unsigned k, typename O::V u, typename O::V v) {
  const auto x0 = O::Load(a + k);
  const auto x1 = O::Load(a + q + k);
  const auto sum = O::Add(u, v);
  const auto diff = O::Sub(u, v);
  O::Store(a + k, O::Add(x0, sum));
  O::Store(a + 2 * q + k, O::Sub(x0, sum));
  O::Store(a + q + k, O::Add(x1, O::MulNegI(diff)));
  O::Store(a + 3 * q + k, O::Add(x1, O::MulI(diff)));
}

template <class O, class P>
TRELL_ALWAYS_INLINE void InverseButterflyUnit(P a, unsigned q, unsigned k) {
  InverseCombine<O, P>(a, q, k, O::Load(a + 2 * q + k), O::Load(a + 3 * q + k));
}

template <class O, class P>
TRELL_ALWAYS_INLINE void InverseButterfly(P a, unsigned q, unsigned k, typename O::Factor w) {
  InverseCombine<O, P>(a, q, k, O::MulConj(O::Load(a + 2 * q + k), w), O::Mul(O::Load(a + 3 * q + k), w));
}

template <class O, class P>
TRELL_ALWAYS_INLINE void InverseButterflyDiagonal(P a, unsigned q, unsigned k, double h) {
  InverseCombine<O, P>(a, q, k, O::MulDiagonalConj(O::Load(a + 2 * q + k), h),
                    O::MulDiagonal(O::Load(a + 3 * q + k), h));
}

// W_k (and W_k+1 with two lanes) from the table: entry k - 1.
template <class O>
TRELL_ALWAYS_INLINE typename O::Factor TableFactor(const Complex* w, unsigned k) {
  return O::MakeFactor(O::LoadFactor(w + (k - 1)));
}

// Past the eighth turn of a large table: the entry of the angle (2n - k)
// steps with cosine and sine exchanged; with two lanes the entries for k and
// k + 1 stand in the table in the opposite order.
template <class O>
TRELL_ALWAYS_INLINE typename O::Factor MirroredFactor(const Complex* w, unsigned n, unsigned k) {
  if constexpr (O::Width == 1) {
    return O::MakeFactor(O::Swap(O::LoadFactor(w + (2 * n - k - 1))));
  } else {
    return O::MakeFactor(O::Swap(O::Reverse(O::Load(w + (2 * n - k - 2)))));
  }
}

// Plain forms: n >= 2, W_k = w[k - 1] for k = 1 .. 2n - 1. One handles the
// single positions, Wide the rest (Wide::Width positions per register).
template <class One, class Wide, class P>
TRELL_ALWAYS_INLINE void ForwardPassWith(P a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  ForwardButterflyUnit<One>(a, q, 0);
  ForwardButterfly<One>(a, q, 1, TableFactor<One>(w, 1));
  for (unsigned k = 2; k < q; k += Wide::Width) ForwardButterfly<Wide>(a, q, k, TableFactor<Wide>(w, k));
}

template <class One, class Wide, class P>
TRELL_ALWAYS_INLINE void InversePassWith(P a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  InverseButterflyUnit<One>(a, q, 0);
  InverseButterfly<One>(a, q, 1, TableFactor<One>(w, 1));
  for (unsigned k = 2; k < q; k += Wide::Width) InverseButterfly<Wide>(a, q, k, TableFactor<Wide>(w, k));
}

// Large forms: n even and >= 4; the table holds the angles below pi/4 only.
template <class One, class Wide, class P>
TRELL_ALWAYS_INLINE void ForwardPassLargeWith(P a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  ForwardButterflyUnit<One>(a, q, 0);
  ForwardButterfly<One>(a, q, 1, TableFactor<One>(w, 1));
  for (unsigned k = 2; k < n; k += Wide::Width) ForwardButterfly<Wide>(a, q, k, TableFactor<Wide>(w, k));
  ForwardButterflyDiagonal<One>(a, q, n, SqrtHalf());
  ForwardButterfly<One>(a, q, n + 1, MirroredFactor<One>(w, n, n + 1));
  for (unsigned k = n + 2; k < q; k += Wide::Width) ForwardButterfly<Wide>(a, q, k, MirroredFactor<Wide>(w, n, k));
}

template <class One, class Wide, class P>
TRELL_ALWAYS_INLINE void InversePassLargeWith(P a, const Complex* w, unsigned n) {
  const unsigned q = 2 * n;
  InverseButterflyUnit<One>(a, q, 0);
  InverseButterfly<One>(a, q, 1, TableFactor<One>(w, 1));
  for (unsigned k = 2; k < n; k += Wide::Width) InverseButterfly<Wide>(a, q, k, TableFactor<Wide>(w, k));
  InverseButterflyDiagonal<One>(a, q, n, SqrtHalf());
  InverseButterfly<One>(a, q, n + 1, MirroredFactor<One>(w, n, n + 1));
  for (unsigned k = n + 2; k < q; k += Wide::Width) InverseButterfly<Wide>(a, q, k, MirroredFactor<Wide>(w, n, k));
}

// One array, contiguous: pairs of positions per register where AVX is built.
#if defined(TRELL_SIMD_AVX)
using Wide = C2;
#else
using Wide = C1;
#endif
TRELL_ALWAYS_INLINE void ForwardPass(Complex* a, const Complex* w, unsigned n) { ForwardPassWith<C1, Wide>(a, w, n); }
TRELL_ALWAYS_INLINE void InversePass(Complex* a, const Complex* w, unsigned n) { InversePassWith<C1, Wide>(a, w, n); }
TRELL_ALWAYS_INLINE void ForwardPassLarge(Complex* a, const Complex* w, unsigned n) {
  ForwardPassLargeWith<C1, Wide>(a, w, n);
}
TRELL_ALWAYS_INLINE void InversePassLarge(Complex* a, const Complex* w, unsigned n) {
  InversePassLargeWith<C1, Wide>(a, w, n);
}

}  // namespace TRELL_SIMD_NAMESPACE
