// The kernels built for AVX (two complex values per register) in this file
// only; FFTActiveKernels uses them when the processor and system support AVX.
// No FMA: every product and sum stays a separate IEEE operation.
#include "transform/FFTKernelTable.h"

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC push_options
#pragma GCC target("avx")
#define TRELL_SIMD_AVX 1
#define TRELL_SIMD_NAMESPACE simd_avx
#include "transform/FFTKernelTableFill.h"
#pragma GCC pop_options

const FFTKernelTable* FFTAvxKernels() {
  static const bool supported = __builtin_cpu_supports("avx");
  return supported ? &simd_avx::KernelTable : nullptr;
}
#else
const FFTKernelTable* FFTAvxKernels() { return nullptr; }
#endif
