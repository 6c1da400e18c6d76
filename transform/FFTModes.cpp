/*
 * Dispatches a mode number to the FFT or to an in-place reordering of its output. The reorderings
 * follow the cycles of the permutation block from precomputed starts, so they need no second
 * buffer and no visited flags. Permute and Unpermute undo each other. The permutation tables must
 * be built first: in an all-zero block the walk from 1 would reach 0 and never end.
 */
#include "transform/FFTModes.h"

#include "transform/FFT.h"

namespace {

// Constant data: the cycle starts of each permutation block, ended by 0.
constexpr int32_t Starts4[] = {1, 0};
// The block for 8 is 0 6 3 5 1 7 2 4, so the walk 1, 6, 2, 3, 5, 7, 4 covers all but 0. Index 0
// always maps to itself, which frees 0 as the end mark.
constexpr int32_t Starts8[] = {1, 0};
constexpr int32_t Starts16[] = {1, 3, 0};
constexpr int32_t Starts32[] = {1, 0};
constexpr int32_t Starts64[] = {1, 3, 9, 0};
constexpr int32_t Starts128[] = {1, 3, 4, 9, 14, 0};
constexpr int32_t Starts256[] = {1, 3, 6, 12, 13, 14, 19, 0};
constexpr int32_t Starts512[] = {1, 4, 7, 9, 18, 50, 115, 0};
constexpr int32_t Starts1024[] = {1, 3, 4, 25, 26, 77, 79, 0};
constexpr int32_t Starts2048[] = {1, 58, 59, 106, 135, 206, 210, 212, 0};
constexpr int32_t Starts4096[] = {1, 3, 12, 25, 54, 221, 313, 431, 453, 0};
constexpr int32_t Starts8192[] = {1,   12,  18,  26,  30,  100, 101, 106,  113,  144,
                                  150, 237, 244, 247, 386, 468, 513, 1210, 4839, 0};
constexpr int32_t Starts16384[] = {1, 3, 6, 24, 1219, 0};
constexpr int32_t Starts32768[] = {1,   3,   4,   7,   13,  18,   31,   64,   113, 145,
                                   203, 246, 594, 956, 1871, 2439, 4959, 19175, 0};

constexpr const int32_t* CycleStarts[16] = {
    nullptr,   nullptr,    Starts4,    Starts8,    Starts16,   Starts32,    Starts64,    Starts128,
    Starts256, Starts512, Starts1024, Starts2048, Starts4096, Starts8192, Starts16384, Starts32768,
};

// Each cycle carries one value; fixed points are never touched.
void Permute(Complex* buffer, const int32_t* block, const int32_t* starts) {
  for (; *starts != 0; ++starts) {
    const int32_t s = *starts;
    const Complex kept = buffer[s];
    int32_t cur = s;
    for (int32_t j = block[cur]; j != s; j = block[cur]) {
      buffer[cur] = buffer[j];
      cur = j;
    }
    // The last slot wants the old value of s, which the first step overwrote.
    buffer[cur] = kept;
  }
}

void Unpermute(Complex* buffer, const int32_t* block, const int32_t* starts) {
  for (; *starts != 0; ++starts) {
    const int32_t s = *starts;
    Complex carried = buffer[s];
    int32_t j = block[s];
    for (;;) {
      const Complex displaced = buffer[j];
      buffer[j] = carried;
      carried = displaced;
      // Stopping before s leaves its new value in carried, stored after the loop.
      if (block[j] == s) break;
      j = block[j];
    }
    buffer[s] = carried;
  }
}

}  // namespace

const int32_t* FFTCycleStarts(unsigned bits) { return bits < 16 ? CycleStarts[bits] : nullptr; }

void FFTByMode(unsigned bits, Complex* buffer, unsigned mode) {
  switch (mode) {
    case FFTModeForward:
    case FFTModeInverse:
      if (bits >= 1 && bits <= 15) FFT(buffer, 1 << bits, static_cast<int>(mode));
      break;
    case FFTModePermute:
    case FFTModeUnpermute:
      // Size 2 is already in natural order, and its null start list must not be dereferenced.
      if (bits >= 2 && bits <= 15) {
        const int32_t* block = FFTPermutationBlock(1 << bits);
        if (mode == FFTModePermute) {
          Permute(buffer, block, CycleStarts[bits]);
        } else {
          Unpermute(buffer, block, CycleStarts[bits]);
        }
      }
      break;
    default:
      break;
  }
}
