// The radix passes of the split-radix FFT: one butterfly over the four
// quarters of an array of N = 8n values. The plain forms read a twiddle table
// covering a quarter turn (N = 32 .. 512), the large forms one covering an
// eighth (N = 1024 .. 32768). w is the table of size N; nothing is checked.
#pragma once

#include "transform/FFTTables.h"

void FFTForwardPass(Complex* a, const Complex* w, unsigned n);
void FFTForwardPassLarge(Complex* a, const Complex* w, unsigned n);
void FFTInversePass(Complex* a, const Complex* w, unsigned n);
void FFTInversePassLarge(Complex* a, const Complex* w, unsigned n);
