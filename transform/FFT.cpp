#include "transform/FFT.h"

#include "transform/FFTKernelTable.h"

namespace {

// log2 of a power of two.
inline int Log2(int length) {
#if defined(__GNUC__)
  return __builtin_ctz(static_cast<unsigned>(length));
#else
  int bits = 0;
  while ((1 << bits) < length) ++bits;
  return bits;
#endif
}

}  // namespace

void FFT(Complex* buffer, int length, int inverse) {
  // Exactly the fifteen powers of two 2 .. 32768; anything else is ignored.
  if (length < 2 || length > 32768 || (length & (length - 1)) != 0) return;
  const int bits = Log2(length);
  const FFTKernelTable& kernels = FFTActiveKernels();
  (inverse == 0 ? kernels.forward[bits] : kernels.inverse[bits])(buffer);
}
