#include "transform/FFTKernelTable.h"

#include "transform/FFTKernelTableFill.h"

const FFTKernelTable& FFTBaselineKernels() { return simd_base::KernelTable; }

const FFTKernelTable& FFTActiveKernels() {
  static const FFTKernelTable& active = FFTAvxKernels() != nullptr ? *FFTAvxKernels() : FFTBaselineKernels();
  return active;
}
