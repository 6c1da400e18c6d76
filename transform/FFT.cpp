#include "transform/FFT.h"

#include "transform/FFTKernelTable.h"

void FFT(Complex* buffer, int length, int inverse) {
  // Exactly the fifteen powers of two 2 .. 32768; anything else is ignored.
  if (length < 2 || length > 32768 || (length & (length - 1)) != 0) return;
  int bits = 0;
  while ((1 << bits) < length) ++bits;
  const FFTKernelTable& kernels = FFTActiveKernels();
  (inverse == 0 ? kernels.forward[bits] : kernels.inverse[bits])(buffer);
}
