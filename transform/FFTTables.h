// Process-wide constant tables of the FFT: the twiddle factors read by the
// radix passes and kernels, and the permutation between the order in which the
// forward transform leaves its results and natural frequency order.
#pragma once

#include <cstdint>

// A complex value: real part first. An array of n values is 2n interleaved
// doubles, so runs of doubles in an effect's memory can be viewed as Complex.
struct Complex {
  double re;
  double im;
};
static_assert(sizeof(Complex) == 2 * sizeof(double), "Complex must be two packed doubles");

// Twiddle table of size N (16 .. 32768): entry k holds (cos, sin) of
// (k + 1) * 2 * pi / N. Up to 512 the table covers a quarter turn, from 1024 on
// only an eighth (the passes derive the rest by symmetry).
constexpr int FFTTwiddleCount(int n) { return n <= 512 ? n / 4 - 1 : n / 8 - 1; }
constexpr int FFTTwiddleOffset(int n) { return n <= 16 ? 0 : FFTTwiddleOffset(n / 2) + FFTTwiddleCount(n / 2); }
constexpr int FFTTwiddleTotal = FFTTwiddleOffset(65536);  // all twelve tables end to end
constexpr int FFTPermutationTotal = 65534;                // fifteen blocks, 2 + 4 + ... + 32768

// 0 at load, 1 once FFTBuildTables has run; never cleared.
extern int FFTTablesBuilt;
extern Complex FFTTwiddleStorage[FFTTwiddleTotal];
extern int32_t FFTPermutations[FFTPermutationTotal];

// First entry of the twiddle table for size n (a power of two, 16 .. 32768).
inline const Complex* FFTTwiddles(int n) { return FFTTwiddleStorage + FFTTwiddleOffset(n); }

// Builds the tables once per process; safe when first called from several
// threads at once (later calls return at once, after the build is complete).
void FFTInit();
void FFTBuildTables();

// Split-radix index order for size n (a power of two): position i of the
// forward output holds frequency (n - FFTPermutationCalc(i, n)) mod n.
uint32_t FFTPermutationCalc(uint32_t i, uint32_t n);

// Element i of the permutation block for size n (n a power of two, 2 .. 32768;
// 0 <= i < n): the position at which the forward transform leaves frequency i.
inline int FFTPermutedIndex(int n, int i) { return FFTPermutations[n + i - 2]; }
// The n elements of the permutation block for size n.
inline const int32_t* FFTPermutationBlock(int n) { return FFTPermutations + (n - 2); }
