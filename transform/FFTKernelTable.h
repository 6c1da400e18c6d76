// The kernels of every length as a table of functions, one table per
// instruction set; FFTActiveKernels picks the widest one the processor runs.
// All tables give bit-identical results.
#pragma once

#include "transform/FFTTables.h"

struct FFTKernelTable {
  void (*forward[16])(Complex*);  // indexed by log2 of the length, 1 .. 15
  void (*inverse[16])(Complex*);
};

const FFTKernelTable& FFTActiveKernels();

// The tables themselves, for tests that compare the instruction sets.
const FFTKernelTable& FFTBaselineKernels();
const FFTKernelTable* FFTAvxKernels();     // null where AVX kernels are not built or not supported
const FFTKernelTable* FFTAvx512Kernels();  // likewise for AVX-512
// Whether this processor runs the AVX-512 kernels (FFT and MDCT alike).
bool ProcessorRunsAvx512Kernels();
