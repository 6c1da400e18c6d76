// Defines the kernel table of one instruction set; included by exactly one
// file per set, after TRELL_SIMD_NAMESPACE is chosen.
#pragma once

#include "transform/FFTKernelSteps.h"
#include "transform/FFTKernelTable.h"

namespace TRELL_SIMD_NAMESPACE {

template <int N>
void ForwardKernel(Complex* a) {
  Kernel<N, SingleMode>::Forward(a);
}
template <int N>
void InverseKernel(Complex* a) {
  Kernel<N, SingleMode>::Inverse(a);
}

const FFTKernelTable KernelTable = {
    {nullptr, ForwardKernel<2>, ForwardKernel<4>, ForwardKernel<8>, ForwardKernel<16>, ForwardKernel<32>,
     ForwardKernel<64>, ForwardKernel<128>, ForwardKernel<256>, ForwardKernel<512>, ForwardKernel<1024>,
     ForwardKernel<2048>, ForwardKernel<4096>, ForwardKernel<8192>, ForwardKernel<16384>, ForwardKernel<32768>},
    {nullptr, InverseKernel<2>, InverseKernel<4>, InverseKernel<8>, InverseKernel<16>, InverseKernel<32>,
     InverseKernel<64>, InverseKernel<128>, InverseKernel<256>, InverseKernel<512>, InverseKernel<1024>,
     InverseKernel<2048>, InverseKernel<4096>, InverseKernel<8192>, InverseKernel<16384>, InverseKernel<32768>},
};

}  // namespace TRELL_SIMD_NAMESPACE
