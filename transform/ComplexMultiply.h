// Element-wise products of arrays of Complex values. count counts Complex
// values; nothing happens unless it is even and at least 2. dest may be the
// same array as an operand (same first element), never offset from it.
#pragma once

#include "transform/FFTTables.h"

void ComplexMultiplyInPlace(Complex* dest, const Complex* src, int count);  // dest *= src
void ComplexMultiply(Complex* dest, const Complex* a, const Complex* b, int count);     // dest = a * b
void ComplexMultiplyAdd(Complex* dest, const Complex* a, const Complex* b, int count);  // dest += a * b
