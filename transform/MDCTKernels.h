// The MDCT fast paths as a table of functions, one table per instruction set;
// MDCTActiveKernels picks the widest one the processor runs. Every table gives
// the same results, bit for bit. Only for complete lookups (N >= 64).
#pragma once

#include "transform/MDCT.h"

struct MDCTKernels {
  // N samples to N/2 coefficients, with work as N doubles of scratch. With
  // windowed set, each sample is first multiplied by its window value, as
  // MDCTWindow would. out may be in: in is only read before out is written.
  void (*forward)(const MDCTLookup* lookup, const double* in, double* out, double* work, bool windowed);
  // N/2 coefficients to N samples. out may be in: in is only read before its
  // elements are written.
  void (*inverse)(const MDCTLookup* lookup, const double* in, double* out);
};

const MDCTKernels& MDCTActiveKernels();

// The tables themselves, for tests that compare the instruction sets.
const MDCTKernels& MDCTBaselineKernels();
const MDCTKernels* MDCTAvx512Kernels();  // null where not built or not supported
