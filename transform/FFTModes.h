// One entry to the FFT and to the reorderings between the transform's own
// output order and natural frequency order, chosen by a mode number.
#pragma once

#include <cstdint>

#include "transform/FFTTables.h"

constexpr unsigned FFTModeForward = 0;
constexpr unsigned FFTModeInverse = 1;
constexpr unsigned FFTModePermute = 4;    // new[x] = old[block[x]]: into natural order
constexpr unsigned FFTModeUnpermute = 5;  // new[block[x]] = old[x]: back into transform order

// The buffer holds 2^bits values. Forward and inverse act for bits 1 .. 15,
// the reorderings for bits 2 .. 15; other bits and other modes do nothing.
void FFTByMode(unsigned bits, Complex* buffer, unsigned mode);

// The smallest element of every cycle longer than one of the permutation
// block for 2^bits, ascending and ended by 0; null outside bits 2 .. 15.
const int32_t* FFTCycleStarts(unsigned bits);
