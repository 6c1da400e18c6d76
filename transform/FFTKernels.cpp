#include "transform/FFTKernels.h"

#include "transform/FFTKernelSteps.h"

using fftsteps::Kernel;

void FFTForward8(Complex* a) { Kernel<8>::Forward(a); }
void FFTInverse8(Complex* a) { Kernel<8>::Inverse(a); }
void FFTForward16(Complex* a) { Kernel<16>::Forward(a); }
void FFTInverse16(Complex* a) { Kernel<16>::Inverse(a); }
void FFTForward128(Complex* a) { Kernel<128>::Forward(a); }
void FFTInverse128(Complex* a) { Kernel<128>::Inverse(a); }
void FFTForward256(Complex* a) { Kernel<256>::Forward(a); }
void FFTForward512(Complex* a) { Kernel<512>::Forward(a); }
void FFTInverse512(Complex* a) { Kernel<512>::Inverse(a); }
void FFTInverse1024(Complex* a) { Kernel<1024>::Inverse(a); }
void FFTForward4096(Complex* a) { Kernel<4096>::Forward(a); }
void FFTInverse4096(Complex* a) { Kernel<4096>::Inverse(a); }
void FFTForward8192(Complex* a) { Kernel<8192>::Forward(a); }
void FFTInverse8192(Complex* a) { Kernel<8192>::Inverse(a); }
