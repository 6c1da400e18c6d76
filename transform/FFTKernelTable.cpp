/*
 * Instantiates the baseline kernels here and settles the table choice for the whole process.
 */
#include "transform/FFTKernelTable.h"

#include "transform/FFTKernelTableFill.h"

const FFTKernelTable& FFTBaselineKernels() { return simd_base::KernelTable; }

const FFTKernelTable& FFTActiveKernels() {
  // Initialised once, on the first call; later calls reuse the choice.
  static const FFTKernelTable& active = FFTAvx512Kernels() != nullptr ? *FFTAvx512Kernels()
                                        : FFTAvxKernels() != nullptr  ? *FFTAvxKernels()
                                                                      : FFTBaselineKernels();
  return active;
}
