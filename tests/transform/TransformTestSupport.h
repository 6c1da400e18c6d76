// Helpers shared by the transform tests: tables built once, random signals,
// and a scalar FFT written directly from the split-radix rule, to which the
// vectorised kernels must agree bit for bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "transform/FFTTables.h"

namespace transformtest {

// FactorOf reads the twiddle tables, so this has to run before the reference transforms.
inline void EnsureTables() { FFTInit(); }

inline std::vector<Complex> RandomSignal(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<Complex> x(n);
  for (auto& v : x) v = {dist(rng), dist(rng)};
  return x;
}

// Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
inline bool SameBits(const Complex& a, const Complex& b) {
  return std::memcmp(&a, &b, sizeof(Complex)) == 0;
}

// Factor k of the radix step of size n, and how it is applied.
enum class FactorKind { One, Diagonal, General };
// The kind matters as well as the value: each kind is evaluated by its own formula, and different
// formulas round differently.
struct StepFactor {
  FactorKind kind;
  double c;
  double s;
};

// Gives cosine and sine of 2 pi k / n for k below n / 4. Tables start at k = 1, hence the index k
// - 1.
inline StepFactor FactorOf(int n, int k) {
  const double eta = FFTTwiddles(16)[1].re;
  if (k == 0) return {FactorKind::One, 1.0, 0.0};
  if (n == 8) return {FactorKind::Diagonal, eta, eta};
  if (n == 16) {
    const Complex g = FFTTwiddles(16)[0];
    if (k == 1) return {FactorKind::General, g.re, g.im};
    if (k == 2) return {FactorKind::Diagonal, eta, eta};
    return {FactorKind::General, g.im, g.re};
  }
  const Complex* w = FFTTwiddles(n);
  const int eighth = n / 8;
  if (n <= 512 || k < eighth) return {FactorKind::General, w[k - 1].re, w[k - 1].im};
  if (k == eighth) return {FactorKind::Diagonal, eta, eta};
  // Above 512, factors past the eighth come from the mirrored entry with cosine and sine swapped.
  // For n = 1024 and k = 200 that is w[55], the factor for 56, since 200 + 56 = 256 is a quarter
  // turn.
  const Complex m = w[2 * eighth - k - 1];
  return {FactorKind::General, m.im, m.re};
}

// With conjugate set, z is multiplied by c - is instead of c + is. One returns z untouched, so no
// rounding enters.
inline Complex Times(Complex z, StepFactor f, bool conjugate) {
  switch (f.kind) {
    case FactorKind::One: return z;
    case FactorKind::Diagonal:
      return conjugate ? Complex{f.c * (z.re + z.im), f.c * (z.im - z.re)}
                       : Complex{f.c * (z.re - z.im), f.c * (z.re + z.im)};
    case FactorKind::General:
    default:
      return conjugate ? Complex{z.re * f.c + z.im * f.s, z.im * f.c - z.re * f.s}
                       : Complex{z.re * f.c - z.im * f.s, z.re * f.s + z.im * f.c};
  }
}

// Works in place on a power of two and leaves the output in the order the recursion produces,
// without a reordering pass.
inline void ReferenceForward(Complex* a, int n) {
  if (n == 1) return;
  if (n == 2) {
    const Complex x0 = a[0], x1 = a[1];
    a[0] = {x0.re + x1.re, x0.im + x1.im};
    a[1] = {x0.re - x1.re, x0.im - x1.im};
    return;
  }
  const int q = n / 4;
  for (int k = 0; k < q; ++k) {
    const Complex x0 = a[k], x1 = a[q + k], x2 = a[2 * q + k], x3 = a[3 * q + k];
    const Complex p = {x0.re - x2.re, x0.im - x2.im};
    const Complex d = {x1.re - x3.re, x1.im - x3.im};
    a[k] = {x0.re + x2.re, x0.im + x2.im};
    a[q + k] = {x1.re + x3.re, x1.im + x3.im};
    const StepFactor f = FactorOf(n, k);
    // The third quarter receives (p + id) times the factor, the fourth (p - id) times its
    // conjugate.
    a[2 * q + k] = Times({p.re - d.im, p.im + d.re}, f, false);
    a[3 * q + k] = Times({p.re + d.im, p.im - d.re}, f, true);
  }
  ReferenceForward(a + n / 2, n / 4);
  ReferenceForward(a + 3 * n / 4, n / 4);
  ReferenceForward(a, n / 2);
}

// Undoes ReferenceForward by taking its steps backwards: the parts first, then the butterflies.
// Nothing is scaled, so forward followed by inverse yields n times the input, up to rounding.
inline void ReferenceInverse(Complex* a, int n) {
  if (n == 1) return;
  if (n == 2) {
    ReferenceForward(a, 2);
    return;
  }
  ReferenceInverse(a, n / 2);
  ReferenceInverse(a + n / 2, n / 4);
  ReferenceInverse(a + 3 * n / 4, n / 4);
  const int q = n / 4;
  for (int k = 0; k < q; ++k) {
    const StepFactor f = FactorOf(n, k);
    const Complex x0 = a[k], x1 = a[q + k];
    const Complex u = Times(a[2 * q + k], f, true);
    const Complex v = Times(a[3 * q + k], f, false);
    const Complex sum = {u.re + v.re, u.im + v.im};
    const Complex diff = {u.re - v.re, u.im - v.im};
    a[k] = {x0.re + sum.re, x0.im + sum.im};
    a[2 * q + k] = {x0.re - sum.re, x0.im - sum.im};
    a[q + k] = {x1.re + diff.im, x1.im - diff.re};
    a[3 * q + k] = {x1.re - diff.im, x1.im + diff.re};
  }
}

}  // namespace transformtest
