#include "transform/MemoryTransforms.h"

#include <cstdint>

#include "transform/ComplexMultiply.h"
#include "transform/FFTModes.h"

std::atomic<MDCTLookup*> MDCTLookupCache[MDCTLookupCacheSize];

namespace {

// floor(log2 size) for size >= 2; 0 for every smaller size, negatives included.
int BitsOf(int size) {
  int bits = 0;
  for (int32_t v = size >> 1; v > 0; v >>= 1) ++bits;
  return bits;
}

// A span is out of contract when it would leave the block of its first index.
// Such a call is ignored as a whole rather than clipped: a clipped transform
// would be a different transform, and nothing outside the block is touched.
bool SpanFits(int index, int64_t lengthInDoubles) {
  return CMorvaneMemory::BlockOffset(index) + lengthInDoubles <= MemoryBlockSize;
}

// A set entry is read with one acquiring load. Filling an entry is guarded
// by a small spin lock, taken only while the entry is still null (the first
// call of a size, or again after a failed MDCTInit, which leaves it null so
// that the next call tries again). A thread that finds the lock taken waits
// for the one MDCTInit in progress, then uses its lookup.
std::atomic<bool> cacheFilling{false};

MDCTLookup* CachedLookup(int bits) {
  MDCTLookup* lookup = MDCTLookupCache[bits].load(std::memory_order_acquire);
  if (lookup != nullptr) return lookup;
  while (cacheFilling.exchange(true, std::memory_order_acquire)) {
    // another thread is building a lookup
  }
  lookup = MDCTLookupCache[bits].load(std::memory_order_relaxed);
  if (lookup == nullptr) {
    lookup = MDCTInit(1 << bits);
    MDCTLookupCache[bits].store(lookup, std::memory_order_release);
  }
  cacheFilling.store(false, std::memory_order_release);
  return lookup;
}

constexpr int MaxFrame = 4096;

}  // namespace

void MemoryFFT(CMorvaneMemory& memory, int index, int size, int mode) {
  const int bits = BitsOf(size);
  if (bits < 4 || bits > 15) return;
  if (!SpanFits(index, int64_t{2} << bits)) return;
  double* p = memory.GetPointer(index);
  FFTByMode(static_cast<unsigned>(bits), reinterpret_cast<Complex*>(p), static_cast<unsigned>(mode));
}

void MemoryConvolve(CMorvaneMemory& memory, int dest, int src, int count) {
  const int even = count & -2;
  if (even > 1 && (!SpanFits(src, int64_t{2} * even) || !SpanFits(dest, int64_t{2} * even))) return;
  double* s = memory.GetPointer(src);
  double* d = memory.GetPointer(dest);
  if (even <= 1) return;
  ComplexMultiplyInPlace(reinterpret_cast<Complex*>(d), reinterpret_cast<const Complex*>(s), even);
}

// Thread safety: the lookups are shared, but no call uses a lookup's Work
// array: each works in one scratch frame of its own on the stack (32 KiB at
// most), so concurrent calls on one lookup only read its tables. The forward
// transform windows the frame as it reads it and the inverse runs in place,
// so that one frame of scratch is all either needs.
void MemoryMDCT(CMorvaneMemory& memory, int index, int size, bool inverse) {
  const int bits = BitsOf(size);
  if (bits < 5 || bits > 12) return;
  const int n = 1 << bits;
  if (!SpanFits(index, n)) return;
  const MDCTLookup* lookup = CachedLookup(bits);
  double* p = memory.GetPointer(index);
  double scratch[MaxFrame];
  if (!inverse) {
    MDCTForwardWindowed(lookup, p, p, scratch);
  } else {
    MDCTInverseWindowed(lookup, p, scratch);
  }
}
