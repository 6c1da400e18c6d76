// The complex FFT of the library, in place and unscaled, for the fifteen
// lengths 2, 4, ..., 32768; any other length does nothing. inverse == 0 is the
// forward transform (spectrum left in permuted order), any other value the
// inverse (spectrum taken in permuted order, signal left in natural order).
#pragma once

#include "transform/FFTTables.h"

void FFT(Complex* buffer, int length, int inverse);
