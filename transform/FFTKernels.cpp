/*
 * Each function calls one entry of the active table, indexed by log2 of its size, so it runs the
 * same kernel as FFT() but skips the length check.
 */
#include "transform/FFTKernels.h"

#include "transform/FFTKernelTable.h"

// 8 = 2^3, hence entry 3; the kernel receives no length, so a must hold all 8 values.
void FFTForward8(Complex* a) { FFTActiveKernels().forward[3](a); }
void FFTInverse8(Complex* a) { FFTActiveKernels().inverse[3](a); }
void FFTForward16(Complex* a) { FFTActiveKernels().forward[4](a); }
void FFTInverse16(Complex* a) { FFTActiveKernels().inverse[4](a); }
void FFTForward128(Complex* a) { FFTActiveKernels().forward[7](a); }
void FFTInverse128(Complex* a) { FFTActiveKernels().inverse[7](a); }
void FFTForward256(Complex* a) { FFTActiveKernels().forward[8](a); }
void FFTForward512(Complex* a) { FFTActiveKernels().forward[9](a); }
void FFTInverse512(Complex* a) { FFTActiveKernels().inverse[9](a); }
void FFTInverse1024(Complex* a) { FFTActiveKernels().inverse[10](a); }
// 4096 = 2^12 gives entry 12.
void FFTForward4096(Complex* a) { FFTActiveKernels().forward[12](a); }
void FFTInverse4096(Complex* a) { FFTActiveKernels().inverse[12](a); }
void FFTForward8192(Complex* a) { FFTActiveKernels().forward[13](a); }
void FFTInverse8192(Complex* a) { FFTActiveKernels().inverse[13](a); }
