// The split-radix recursion expanded at compile time. A forward kernel of
// size N runs its radix step over the whole array, then the kernels of size
// N/4 on the two upper quarters and the kernel of size N/2 on the lower half;
// the inverse kernel mirrors this. Only the radix step depends on the size:
// sizes 4, 8 and 16 use their constant factors, 32 and up the passes.
#pragma once

#include "transform/FFTPassSteps.h"

namespace TRELL_SIMD_NAMESPACE {

template <int N>
struct RadixStep {
  static_assert(N >= 32, "sizes below 32 have steps of their own");
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) {
    if constexpr (N <= 512) {
      ForwardPass(a, FFTTwiddles(N), N / 8);
    } else {
      ForwardPassLarge(a, FFTTwiddles(N), N / 8);
    }
  }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) {
    if constexpr (N <= 512) {
      InversePass(a, FFTTwiddles(N), N / 8);
    } else {
      InversePassLarge(a, FFTTwiddles(N), N / 8);
    }
  }
};

template <>
struct RadixStep<4> {
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) { ForwardButterflyUnit<C1>(a, 1, 0); }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) { InverseButterflyUnit<C1>(a, 1, 0); }
};

// Factors 1 and (eta, eta); eta is the cosine of pi/4 from the 16-point table.
template <>
struct RadixStep<8> {
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) {
    const double eta = FFTTwiddles(16)[1].re;
    ForwardButterflyUnit<C1>(a, 2, 0);
    ForwardButterflyDiagonal<C1>(a, 2, 1, eta);
  }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) {
    const double eta = FFTTwiddles(16)[1].re;
    InverseButterflyUnit<C1>(a, 2, 0);
    InverseButterflyDiagonal<C1>(a, 2, 1, eta);
  }
};

// Factors 1, (gamma, sigma), (eta, eta) and (sigma, gamma).
template <>
struct RadixStep<16> {
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) {
    const Complex* t = FFTTwiddles(16);
    const auto w1 = C1::Load(t);
    ForwardButterflyUnit<C1>(a, 4, 0);
    ForwardButterfly<C1>(a, 4, 1, C1::MakeFactor(w1));
    ForwardButterflyDiagonal<C1>(a, 4, 2, t[1].re);
    ForwardButterfly<C1>(a, 4, 3, C1::MakeFactor(C1::Swap(w1)));
  }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) {
    const Complex* t = FFTTwiddles(16);
    const auto w1 = C1::Load(t);
    InverseButterflyUnit<C1>(a, 4, 0);
    InverseButterfly<C1>(a, 4, 1, C1::MakeFactor(w1));
    InverseButterflyDiagonal<C1>(a, 4, 2, t[1].re);
    InverseButterfly<C1>(a, 4, 3, C1::MakeFactor(C1::Swap(w1)));
  }
};

template <int N>
struct Kernel;

template <int N>
struct KernelBody {
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) {
    RadixStep<N>::Forward(a);
    Kernel<N / 4>::Forward(a + N / 2);
    Kernel<N / 4>::Forward(a + 3 * N / 4);
    Kernel<N / 2>::Forward(a);
  }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) {
    Kernel<N / 2>::Inverse(a);
    Kernel<N / 4>::Inverse(a + N / 2);
    Kernel<N / 4>::Inverse(a + 3 * N / 4);
    RadixStep<N>::Inverse(a);
  }
};

// Small kernels are expanded into their callers; from 256 on each size is one
// out-of-line function that every larger size shares.
template <int N>
struct Kernel {
#if defined(__GNUC__)
  static __attribute__((noinline)) void Forward(Complex* a) { KernelBody<N>::Forward(a); }
  static __attribute__((noinline)) void Inverse(Complex* a) { KernelBody<N>::Inverse(a); }
#else
  static void Forward(Complex* a) { KernelBody<N>::Forward(a); }
  static void Inverse(Complex* a) { KernelBody<N>::Inverse(a); }
#endif
};

#define TRELL_INLINE_KERNEL(size)                                                         \
  template <>                                                                             \
  struct Kernel<size> {                                                                   \
    static TRELL_ALWAYS_INLINE void Forward(Complex* a) { KernelBody<size>::Forward(a); } \
    static TRELL_ALWAYS_INLINE void Inverse(Complex* a) { KernelBody<size>::Inverse(a); } \
  };
TRELL_INLINE_KERNEL(4)
TRELL_INLINE_KERNEL(8)
TRELL_INLINE_KERNEL(16)
TRELL_INLINE_KERNEL(32)
TRELL_INLINE_KERNEL(64)
TRELL_INLINE_KERNEL(128)
#undef TRELL_INLINE_KERNEL

// Size 2 is the two-point butterfly in both directions; size 1 does nothing.
template <>
struct Kernel<2> {
  static TRELL_ALWAYS_INLINE void Butterfly(Complex* a) {
    const auto x0 = C1::Load(a);
    const auto x1 = C1::Load(a + 1);
    C1::Store(a, C1::Add(x0, x1));
    C1::Store(a + 1, C1::Sub(x0, x1));
  }
  static TRELL_ALWAYS_INLINE void Forward(Complex* a) { Butterfly(a); }
  static TRELL_ALWAYS_INLINE void Inverse(Complex* a) { Butterfly(a); }
};

template <>
struct Kernel<1> {
  static TRELL_ALWAYS_INLINE void Forward(Complex*) {}
  static TRELL_ALWAYS_INLINE void Inverse(Complex*) {}
};

}  // namespace TRELL_SIMD_NAMESPACE
