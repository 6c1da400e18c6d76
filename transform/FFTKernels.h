// Fixed-size FFT kernels, in place on N values: forward leaves the spectrum in
// the library's permuted order, inverse takes it in that order and leaves the
// signal in natural order, unscaled. The tables must be built (FFTInit).
#pragma once

#include "transform/FFTTables.h"

void FFTForward8(Complex* a);
void FFTInverse8(Complex* a);
void FFTForward16(Complex* a);
void FFTInverse16(Complex* a);
void FFTForward128(Complex* a);
void FFTInverse128(Complex* a);
void FFTForward256(Complex* a);
void FFTForward512(Complex* a);
void FFTInverse512(Complex* a);
void FFTInverse1024(Complex* a);
void FFTForward4096(Complex* a);
void FFTInverse4096(Complex* a);
void FFTForward8192(Complex* a);
void FFTInverse8192(Complex* a);
