#include "transform/FFTPasses.h"

#include "transform/FFTPassSteps.h"

void FFTForwardPass(Complex* a, const Complex* w, unsigned n) { fftsteps::ForwardPass(a, w, n); }
void FFTForwardPassLarge(Complex* a, const Complex* w, unsigned n) { fftsteps::ForwardPassLarge(a, w, n); }
void FFTInversePass(Complex* a, const Complex* w, unsigned n) { fftsteps::InversePass(a, w, n); }
void FFTInversePassLarge(Complex* a, const Complex* w, unsigned n) { fftsteps::InversePassLarge(a, w, n); }
