// The split-radix recursion expanded at compile time. A forward kernel of
// size N runs its radix step over the whole array, then the kernels of size
// N/4 on the two upper quarters and the kernel of size N/2 on the lower half;
// the inverse kernel mirrors this. Only the radix step depends on the size:
// sizes 4, 8 and 16 use their constant factors, 32 and up the passes.
//
// A mode says how values are held: Single works on one array (with AVX, two
// adjacent positions per register in the passes); Dual, with AVX, works on
// two arrays of the same size side by side, one per register half. The two
// quarter kernels of a small kernel run as one Dual kernel: they meet the
// same factors at every step, so each lane does exactly its own arithmetic.
#pragma once

#include <type_traits>

#include "transform/FFTPassSteps.h"

namespace TRELL_SIMD_NAMESPACE {

struct SingleMode {
  using Ptr = Complex*;
  using One = C1;
  using Wide = TRELL_SIMD_NAMESPACE::Wide;
};

#if defined(TRELL_SIMD_AVX)
struct DualMode {
  using Ptr = DualPtr;
  using One = CD;
  using Wide = CD;
};
// Quarter kernels up to this size run as pairs.
constexpr int DualLimit = 32;
#endif

template <int N, class M>
struct RadixStep {
  static_assert(N >= 32, "sizes below 32 have steps of their own");
  using P = typename M::Ptr;
  static TRELL_ALWAYS_INLINE void Forward(P a) {
    if constexpr (N <= 512) {
      ForwardPassWith<typename M::One, typename M::Wide>(a, FFTTwiddles(N), N / 8);
    } else {
      ForwardPassLargeWith<typename M::One, typename M::Wide>(a, FFTTwiddles(N), N / 8);
    }
  }
  static TRELL_ALWAYS_INLINE void Inverse(P a) {
    if constexpr (N <= 512) {
      InversePassWith<typename M::One, typename M::Wide>(a, FFTTwiddles(N), N / 8);
    } else {
      InversePassLargeWith<typename M::One, typename M::Wide>(a, FFTTwiddles(N), N / 8);
    }
  }
};

template <class M>
struct RadixStep<4, M> {
  using P = typename M::Ptr;
  using O = typename M::One;
  static TRELL_ALWAYS_INLINE void Forward(P a) { ForwardButterflyUnit<O>(a, 1, 0); }
  static TRELL_ALWAYS_INLINE void Inverse(P a) { InverseButterflyUnit<O>(a, 1, 0); }
};

// Factors 1 and (eta, eta); eta is the cosine of pi/4 from the 16-point table.
template <class M>
struct RadixStep<8, M> {
  using P = typename M::Ptr;
  using O = typename M::One;
  static TRELL_ALWAYS_INLINE void Forward(P a) {
    const double eta = FFTTwiddles(16)[1].re;
    ForwardButterflyUnit<O>(a, 2, 0);
    ForwardButterflyDiagonal<O>(a, 2, 1, eta);
  }
  static TRELL_ALWAYS_INLINE void Inverse(P a) {
    const double eta = FFTTwiddles(16)[1].re;
    InverseButterflyUnit<O>(a, 2, 0);
    InverseButterflyDiagonal<O>(a, 2, 1, eta);
  }
};

// Factors 1, (gamma, sigma), (eta, eta) and (sigma, gamma).
template <class M>
struct RadixStep<16, M> {
  using P = typename M::Ptr;
  using O = typename M::One;
  static TRELL_ALWAYS_INLINE void Forward(P a) {
    const Complex* t = FFTTwiddles(16);
    const auto w1 = O::LoadFactor(t);
    ForwardButterflyUnit<O>(a, 4, 0);
    ForwardButterfly<O>(a, 4, 1, O::MakeFactor(w1));
    ForwardButterflyDiagonal<O>(a, 4, 2, t[1].re);
    ForwardButterfly<O>(a, 4, 3, O::MakeFactor(O::Swap(w1)));
  }
  static TRELL_ALWAYS_INLINE void Inverse(P a) {
    const Complex* t = FFTTwiddles(16);
    const auto w1 = O::LoadFactor(t);
    InverseButterflyUnit<O>(a, 4, 0);
    InverseButterfly<O>(a, 4, 1, O::MakeFactor(w1));
    InverseButterflyDiagonal<O>(a, 4, 2, t[1].re);
    InverseButterfly<O>(a, 4, 3, O::MakeFactor(O::Swap(w1)));
  }
};

template <int N, class M>
struct Kernel;

template <int N, class M>
struct KernelBody {
  using P = typename M::Ptr;
  static TRELL_ALWAYS_INLINE void ForwardQuarters(P a) {
#if defined(TRELL_SIMD_AVX)
    if constexpr (std::is_same_v<M, SingleMode> && N / 4 <= DualLimit && N / 4 >= 2) {
      Kernel<N / 4, DualMode>::Forward(DualPtr{a + N / 2, a + 3 * N / 4});
      return;
    }
#endif
    Kernel<N / 4, M>::Forward(a + N / 2);
    Kernel<N / 4, M>::Forward(a + 3 * N / 4);
  }
  static TRELL_ALWAYS_INLINE void InverseQuarters(P a) {
#if defined(TRELL_SIMD_AVX)
    if constexpr (std::is_same_v<M, SingleMode> && N / 4 <= DualLimit && N / 4 >= 2) {
      Kernel<N / 4, DualMode>::Inverse(DualPtr{a + N / 2, a + 3 * N / 4});
      return;
    }
#endif
    Kernel<N / 4, M>::Inverse(a + N / 2);
    Kernel<N / 4, M>::Inverse(a + 3 * N / 4);
  }
  static TRELL_ALWAYS_INLINE void Forward(P a) {
    RadixStep<N, M>::Forward(a);
    ForwardQuarters(a);
    Kernel<N / 2, M>::Forward(a);
  }
  static TRELL_ALWAYS_INLINE void Inverse(P a) {
    Kernel<N / 2, M>::Inverse(a);
    InverseQuarters(a);
    RadixStep<N, M>::Inverse(a);
  }
};

// Small kernels are expanded into their callers; from 128 on each size is one
// out-of-line function that every larger size shares, which keeps the code
// of a transform within the first-level instruction cache.
template <int N, class M>
struct Kernel {
  using P = typename M::Ptr;
#if defined(__GNUC__)
  static __attribute__((noinline)) void Forward(P a) { KernelBody<N, M>::Forward(a); }
  static __attribute__((noinline)) void Inverse(P a) { KernelBody<N, M>::Inverse(a); }
#else
  static void Forward(P a) { KernelBody<N, M>::Forward(a); }
  static void Inverse(P a) { KernelBody<N, M>::Inverse(a); }
#endif
};

#define TRELL_INLINE_KERNEL(size)                                                            \
  template <class M>                                                                         \
  struct Kernel<size, M> {                                                                   \
    using P = typename M::Ptr;                                                               \
    static TRELL_ALWAYS_INLINE void Forward(P a) { KernelBody<size, M>::Forward(a); }        \
    static TRELL_ALWAYS_INLINE void Inverse(P a) { KernelBody<size, M>::Inverse(a); }        \
  };
TRELL_INLINE_KERNEL(4)
TRELL_INLINE_KERNEL(8)
TRELL_INLINE_KERNEL(16)
TRELL_INLINE_KERNEL(32)
TRELL_INLINE_KERNEL(64)
#undef TRELL_INLINE_KERNEL

// Size 2 is the two-point butterfly in both directions; size 1 does nothing.
template <class M>
struct Kernel<2, M> {
  using P = typename M::Ptr;
  using O = typename M::One;
  static TRELL_ALWAYS_INLINE void Butterfly(P a) {
    const auto x0 = O::Load(a);
    const auto x1 = O::Load(a + 1);
    O::Store(a, O::Add(x0, x1));
    O::Store(a + 1, O::Sub(x0, x1));
  }
  static TRELL_ALWAYS_INLINE void Forward(P a) { Butterfly(a); }
  static TRELL_ALWAYS_INLINE void Inverse(P a) { Butterfly(a); }
};

template <class M>
struct Kernel<1, M> {
  using P = typename M::Ptr;
  static TRELL_ALWAYS_INLINE void Forward(P) {}
  static TRELL_ALWAYS_INLINE void Inverse(P) {}
};

}  // namespace TRELL_SIMD_NAMESPACE
