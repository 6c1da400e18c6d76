// The MDCT of a frame of N samples into N/2 coefficients and its inverse.
// Lengths from 64 up take a fast path (rotations, a butterfly network and a
// bit-reversal step) whose forward output carries the factor 4/N; shorter
// lengths and incomplete lookups take the direct sums, whose inverse carries
// 4/N instead. Either way a forward then an inverse transform has one gain.
#pragma once

#include <cstdint>

struct MDCTLookup {
  int32_t N;
  int32_t Log2N;        // 0 unless the fast tables are complete
  double* Trig;         // N + N/4 rotation values; null for N <= 32
  int32_t* BitReverse;  // N/4 indices; null for N <= 32
  double* Work;         // N doubles of scratch for MDCTForward; null for N <= 32
  double Scale;         // 4/N; 0.0 unless the fast tables are complete
  double* Window;       // the rising half of the sine window, N/2 values
};

// A new lookup for frame length n (a power of two, at least 2), or null when
// n is not one or the record cannot be allocated. A lookup whose arrays could
// not all be allocated is returned incomplete and uses the direct path.
MDCTLookup* MDCTInit(int n);

// out[i] = in[i] * w[i] with the full symmetric window; in may equal out.
void MDCTWindow(const MDCTLookup* lookup, const double* in, double* out);

// N samples in, N/2 coefficients out. Uses the lookup's Work array, so at most
// one call per lookup may run at a time.
void MDCTForward(MDCTLookup* lookup, const double* in, double* out);
// The same transform with a caller's scratch of N doubles in place of Work,
// for callers that share a lookup between threads. Results are identical.
void MDCTForwardWithScratch(const MDCTLookup* lookup, const double* in, double* out, double* scratch);
// The forward transform of the windowed frame (MDCTWindow, then
// MDCTForwardWithScratch, bit for bit), the window applied on the fly. out
// may be the frame itself; scratch holds N doubles. Nothing happens without
// a lookup or without its window.
void MDCTForwardWindowed(const MDCTLookup* lookup, const double* frame, double* out, double* scratch);
// N/2 coefficients in, N samples out; safe on a shared lookup. A complete
// lookup also transforms in place (out equal to in).
void MDCTInverse(const MDCTLookup* lookup, const double* in, double* out);
// In place: the N/2 coefficients at frame become the N windowed samples
// (MDCTInverse, then MDCTWindow, bit for bit). scratch holds N doubles and is
// used only by the direct path. Nothing happens without a lookup or without
// its window.
void MDCTInverseWindowed(const MDCTLookup* lookup, double* frame, double* scratch);

// Steps of the fast path, on complete lookups only.
void MDCTButterflies(int log2n, const double* trig, double* x, int points);
void MDCTBitReverse(const MDCTLookup* lookup, double* x);
void MDCTButterfly16(double* x);
