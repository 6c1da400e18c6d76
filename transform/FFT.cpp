#include "transform/FFT.h"

#include "transform/FFTKernelSteps.h"

namespace {

template <int N>
void Run(Complex* buffer, int inverse) {
  if (inverse == 0) {
    fftsteps::Kernel<N>::Forward(buffer);
  } else {
    fftsteps::Kernel<N>::Inverse(buffer);
  }
}

}  // namespace

void FFT(Complex* buffer, int length, int inverse) {
  switch (length) {
    case 2: Run<2>(buffer, inverse); break;
    case 4: Run<4>(buffer, inverse); break;
    case 8: Run<8>(buffer, inverse); break;
    case 16: Run<16>(buffer, inverse); break;
    case 32: Run<32>(buffer, inverse); break;
    case 64: Run<64>(buffer, inverse); break;
    case 128: Run<128>(buffer, inverse); break;
    case 256: Run<256>(buffer, inverse); break;
    case 512: Run<512>(buffer, inverse); break;
    case 1024: Run<1024>(buffer, inverse); break;
    case 2048: Run<2048>(buffer, inverse); break;
    case 4096: Run<4096>(buffer, inverse); break;
    case 8192: Run<8192>(buffer, inverse); break;
    case 16384: Run<16384>(buffer, inverse); break;
    case 32768: Run<32768>(buffer, inverse); break;
    default: break;  // not one of the fifteen lengths: the buffer is not touched
  }
}
