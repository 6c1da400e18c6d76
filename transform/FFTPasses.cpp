/*
 * Gives the inline radix passes ordinary linkable functions, each forwarding to its simd_base
 * version, so callers need not include the templates.
 */
#include "transform/FFTPasses.h"

#include "transform/FFTPassSteps.h"

void FFTForwardPass(Complex* a, const Complex* w, unsigned n) { simd_base::ForwardPass(a, w, n); }
void FFTForwardPassLarge(Complex* a, const Complex* w, unsigned n) { simd_base::ForwardPassLarge(a, w, n); }
void FFTInversePass(Complex* a, const Complex* w, unsigned n) { simd_base::InversePass(a, w, n); }
void FFTInversePassLarge(Complex* a, const Complex* w, unsigned n) { simd_base::InversePassLarge(a, w, n); }
