// Transforms on an effect's memory blocks, addressed by memory index. A run of
// 2n doubles is read as n Complex values. A call whose span would reach past
// the end of the block of its first index does nothing at all: no block is
// created and no value is read or written (see SpanFits).
#pragma once

#include <atomic>

#include "runtime/CMorvaneMemory.h"
#include "transform/MDCT.h"

// size is taken down to a power of two 2^bits; transforms 2^bits complex
// values with FFTByMode for 4 <= bits <= 15.
void MemoryFFT(CMorvaneMemory& memory, int index, int size, int mode);
// Multiplies the complex values at dest by those at src, count rounded down
// to even; both blocks are created, the source's first.
void MemoryConvolve(CMorvaneMemory& memory, int dest, int src, int count);
// Windowed MDCT of the frame of N = 2^bits samples at index (5 <= bits <= 12):
// forward replaces the first N/2 values by the coefficients; inverse turns the
// N/2 coefficients at index into N windowed samples.
void MemoryMDCT(CMorvaneMemory& memory, int index, int size, bool inverse);

// One lookup per frame length, indexed by bits (5 .. 12), shared by every
// effect object of the process and filled on first use; never released.
constexpr int MDCTLookupCacheSize = 13;
extern std::atomic<MDCTLookup*> MDCTLookupCache[MDCTLookupCacheSize];
