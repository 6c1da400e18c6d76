/*
 * Computes a modified discrete cosine transform and its inverse from tables held in an MDCTLookup.
 * MDCTInit must run first; it fills the tables, and every transform then chooses between a kernel
 * and the direct sums according to which tables exist. On the baseline fast path, data is rotated
 * into the upper half of a work array, passes through MDCTButterflies there, is moved to the lower
 * half by MDCTBitReverse and is rotated once more into the result. The inverse uses its own output
 * as that work array. Transforms only read the tables, so the one state that calls on a lookup
 * share for writing is Work.
 */
#include "transform/MDCT.h"

#include <cstdlib>

#include "transform/MDCTKernels.h"
#include "transform/Trigonometry.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Cos1 = 0.9238795325112867;  // cos(pi/8)
constexpr double Cos3 = 0.3826834323650898;  // sin(pi/8)
constexpr double Half = 0.7071067811865476;  // sqrt(1/2)

bool IsComplete(const MDCTLookup* l) {
  // Work is the last array MDCTInit allocates, so an earlier failure leaves it null and selects
  // the direct path. Window is not tested here because the plain transforms run without it; the
  // windowed entry points check it themselves.
  return l->N > 32 && l->Trig != nullptr && l->BitReverse != nullptr && l->Work != nullptr;
}

// Full window value i (0 .. N-1) from the stored rising half.
inline double WindowAt(const MDCTLookup* l, int i) {
  const int half = l->N / 2;
  // The falling half mirrors the stored one: with N = 64, i = 40 reads Window[23].
  return i < half ? l->Window[i] : l->Window[l->N - 1 - i];
}

template <typename T>
T* AllocateZeroed(int count) {
  // Zeroed memory matters: when MDCTInit returns early, the pointers it has not reached must read
  // as null. Memory from calloc is released with std::free, not delete.
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
}

// Trig holds three runs of pairs. The first N/2 doubles are (cos, -sin) of 4k pi/N for the input
// rotation and the butterflies, the next N/2 are (cos, sin) of (2k + 1) pi/2N for the last
// rotation, and the final N/4 serve MDCTBitReverse.
void FillTrig(MDCTLookup* l) {
  const int n = l->N;
  const int h = n / 2;
  double* t = l->Trig;
  const double step = Pi / n;
  const double halfStep = Pi / (2.0 * n);
  for (int k = 0; k < n / 4; ++k) {
    const double a1 = static_cast<double>(4 * k) * step;
    const double a2 = static_cast<double>(2 * k + 1) * halfStep;
    const SinCos v1 = TrigSinCos(a1);
    const SinCos v2 = TrigSinCos(a2);
    t[2 * k] = v1.cos;
    t[2 * k + 1] = -v1.sin;
    t[h + 2 * k] = v2.cos;
    t[h + 2 * k + 1] = v2.sin;
  }
  for (int k = 0; k < n / 8; ++k) {
    const double a3 = static_cast<double>(4 * k + 2) * step;
    const SinCos v3 = TrigSinCos(a3);
    // The factor 0.5 is folded into the table, matching the explicit 0.5 that MDCTBitReverse
    // applies to its unrotated terms.
    t[n + 2 * k] = 0.5 * v3.cos;
    t[n + 2 * k + 1] = -0.5 * v3.sin;
  }
}

// Entries come in pairs (N/2 - 2 - r, r), where r is i with its bits reversed. As i has two bits
// fewer than the reversal width, r is a multiple of 4, so both entries are even and point at the
// real part of a complex value. For N = 64, i = 1 gives r = 16 and the pair (14, 16).
void FillBitReverse(MDCTLookup* l) {
  const int bits = l->Log2N - 1;
  for (int i = 0; i < l->N / 8; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) {
      if ((i >> b) & 1) r |= 1 << (bits - 1 - b);
    }
    l->BitReverse[2 * i + 1] = r;
    l->BitReverse[2 * i] = l->N / 2 - 2 - r;
  }
}

// One butterfly of a level: U += L, L = (U - L) rotated by (cos, sin).
inline void RotateButterfly(double* lower, double* upper, double c, double s) {
  // Both differences must be taken before upper is overwritten with the sums.
  const double dr = upper[0] - lower[0];
  const double di = upper[1] - lower[1];
  upper[0] = upper[0] + lower[0];
  upper[1] = upper[1] + lower[1];
  lower[0] = dr * c - di * s;
  lower[1] = dr * s + di * c;
}

// Butterflies whose rotation is a constant angle, written out so that no
// multiplication by 0 or 1 is spent.
inline void Difference(double* lower, double* upper, double& dr, double& di) {
  // Lower keeps its old values here, so each caller has to write both of its doubles from dr and
  // di.
  dr = upper[0] - lower[0];
  di = upper[1] - lower[1];
  upper[0] = upper[0] + lower[0];
  upper[1] = upper[1] + lower[1];
}
inline void Rotate0(double* x, double* y) {  // theta = 0
  double dr, di;
  Difference(x, y, dr, di);
  x[0] = dr;
  x[1] = di;
}
inline void RotateQuarter(double* x, double* y) {  // pi/2
  double dr, di;
  Difference(x, y, dr, di);
  x[0] = -di;
  x[1] = dr;
}
inline void RotateEighth(double* x, double* y) {  // pi/4
  double dr, di;
  Difference(x, y, dr, di);
  x[0] = (dr - di) * Half;
  x[1] = (dr + di) * Half;
}
inline void RotateThreeEighths(double* x, double* y) {  // 3pi/4
  double dr, di;
  Difference(x, y, dr, di);
  x[0] = -(dr + di) * Half;
  x[1] = (dr - di) * Half;
}

// Level of size 8 on x[0 .. 7], then size 4 on each half.
void Level8And4(double* x) {
  RotateQuarter(x, x + 4);
  Rotate0(x + 2, x + 6);
  Rotate0(x, x + 2);
  Rotate0(x + 4, x + 6);
}

// Level of size 32 on x[0 .. 31], the angles (7 - j) pi/8.
void Level32(double* x) {
  double dr, di;
  Difference(x + 0, x + 16, dr, di);  // j = 0, 7pi/8
  x[0] = -dr * Cos1 - di * Cos3;
  x[1] = dr * Cos3 - di * Cos1;
  RotateThreeEighths(x + 2, x + 18);   // j = 1
  Difference(x + 4, x + 20, dr, di);  // j = 2, 5pi/8
  x[4] = -dr * Cos3 - di * Cos1;
  x[5] = dr * Cos1 - di * Cos3;
  RotateQuarter(x + 6, x + 22);       // j = 3
  Difference(x + 8, x + 24, dr, di);  // j = 4, 3pi/8
  x[8] = dr * Cos3 - di * Cos1;
  x[9] = dr * Cos1 + di * Cos3;
  RotateEighth(x + 10, x + 26);        // j = 5
  Difference(x + 12, x + 28, dr, di);  // j = 6, pi/8
  x[12] = dr * Cos1 - di * Cos3;
  x[13] = dr * Cos3 + di * Cos1;
  Rotate0(x + 14, x + 30);  // j = 7
}

// Each coefficient reads the whole input, so out must not overlap in. The cost grows with N
// squared.
void ForwardDirect(const MDCTLookup* l, const double* in, double* out) {
  const int n = l->N;
  const double step = Pi / (2.0 * n);
  for (int k = 0; k < n / 2; ++k) {
    double sum = 0.0;
    const double odd = static_cast<double>(2 * k + 1);
    for (int j = 0; j < n; ++j) {
      sum += in[j] * TrigCos(static_cast<double>((2 * j + 1) + n / 2) * step * odd);
    }
    out[k] = sum;
  }
}

// As in ForwardDirect, the input is read again for each output value, so this cannot run in place.
void InverseDirect(const MDCTLookup* l, const double* in, double* out) {
  const int n = l->N;
  const double step = Pi / (2.0 * n);
  const double factor = 4.0 / n;
  for (int i = 0; i < n; ++i) {
    const double inner = static_cast<double>((2 * i + 1) + n / 2) * step;
    double sum = 0.0;
    for (int k = 0; k < n / 2; ++k) sum += in[k] * TrigCos(inner * static_cast<double>(2 * k + 1));
    out[i] = factor * sum;
  }
}

// in[j], times its window value when Windowed (the product MDCTWindow forms).
template <bool Windowed>
inline double Sample(const MDCTLookup* l, const double* in, int j) {
  if constexpr (Windowed) {
    return in[j] * WindowAt(l, j);
  } else {
    return in[j];
  }
}

// Folds N samples into N/4 complex values, using each sample once: a walks down the even indices
// and b up the odd ones. For N = 64, m = 0 pairs in[46] with in[49] and in[44] with in[51], while
// m = 4 pairs in[30] with in[1]. The signs change at m = N/16 and 3N/16. The input is fully read
// before out is written, so the two may be the same array, but w must be separate.
template <bool Windowed>
void ForwardFast(const MDCTLookup* l, const double* in, double* out, double* w) {
  const int n = l->N;
  const int h = n / 2;
  const int q = n / 4;
  const int n16 = n / 16;
  const double* t = l->Trig;
  for (int m = 0; m < q; ++m) {
    const int k = q - 1 - m;
    double r0, r1;
    if (m < n16) {
      const int a = h + q - 4 - 4 * m;
      const int b = h + q + 1 + 4 * m;
      r0 = Sample<Windowed>(l, in, a + 2) + Sample<Windowed>(l, in, b);
      r1 = Sample<Windowed>(l, in, a) + Sample<Windowed>(l, in, b + 2);
    } else if (m < 3 * n16) {
      const int a = h + q - 4 - 4 * m;
      const int b = 1 + 4 * (m - n16);
      r0 = Sample<Windowed>(l, in, a + 2) - Sample<Windowed>(l, in, b);
      r1 = Sample<Windowed>(l, in, a) - Sample<Windowed>(l, in, b + 2);
    } else {
      const int a = n - 4 - 4 * (m - 3 * n16);
      const int b = 1 + 4 * (m - n16);
      r0 = -Sample<Windowed>(l, in, a + 2) - Sample<Windowed>(l, in, b);
      r1 = -Sample<Windowed>(l, in, a) - Sample<Windowed>(l, in, b + 2);
    }
    w[h + 2 * m] = r0 * t[2 * k] + r1 * t[2 * k + 1];
    w[h + 2 * m + 1] = r1 * t[2 * k] - r0 * t[2 * k + 1];
  }
  MDCTButterflies(l->Log2N, t, w + h, h);
  MDCTBitReverse(l, w);
  // Each complex value yields two coefficients, one from each end of out, so N/4 steps fill all
  // N/2.
  for (int i = 0; i < q; ++i) {
    const double alpha = t[h + 2 * i];
    const double beta = t[h + 2 * i + 1];
    out[i] = (w[2 * i] * alpha + w[2 * i + 1] * beta) * l->Scale;
    out[h - 1 - i] = (w[2 * i] * beta - w[2 * i + 1] * alpha) * l->Scale;
  }
}

void BaselineForward(const MDCTLookup* l, const double* in, double* out, double* work, bool windowed) {
  if (windowed) {
    ForwardFast<true>(l, in, out, work);
  } else {
    ForwardFast<false>(l, in, out, work);
  }
}

// Coefficients are read from in[0 .. N/2 - 1] while only the upper half of out is written, which
// is what lets in equal out. The first loop takes odd-indexed coefficients and fills the third
// quarter downwards; the second takes even-indexed ones and fills the fourth quarter upwards. For
// N = 64, g = 0 reads in[25 .. 31] into out[44 .. 47], then in[24 .. 30] into out[48 .. 51].
void InverseFast(const MDCTLookup* l, const double* in, double* out) {
  const int n = l->N;
  const int h = n / 2;
  const int q = n / 4;
  const double* t = l->Trig;
  for (int g = 0; g < n / 16; ++g) {
    const int a = h - 7 - 8 * g;
    const int o = h + q - 4 - 4 * g;
    const int tt = q + 4 * g;
    out[o] = -in[a + 2] * t[tt + 3] - in[a] * t[tt + 2];
    out[o + 1] = in[a] * t[tt + 3] - in[a + 2] * t[tt + 2];
    out[o + 2] = -in[a + 6] * t[tt + 1] - in[a + 4] * t[tt];
    out[o + 3] = in[a + 4] * t[tt + 1] - in[a + 6] * t[tt];
  }
  for (int g = 0; g < n / 16; ++g) {
    const int a = h - 8 - 8 * g;
    const int o = h + q + 4 * g;
    const int tt = q - 4 - 4 * g;
    out[o] = in[a + 4] * t[tt + 3] + in[a + 6] * t[tt + 2];
    out[o + 1] = in[a + 4] * t[tt + 2] - in[a + 6] * t[tt + 3];
    out[o + 2] = in[a] * t[tt + 1] + in[a + 2] * t[tt];
    out[o + 3] = in[a] * t[tt] - in[a + 2] * t[tt + 1];
  }
  MDCTButterflies(l->Log2N, t, out + h, h);
  MDCTBitReverse(l, out);
  // The network in the upper half is no longer needed after the bit reversal, so the last rotation
  // may overwrite it.
  for (int p = 0; p < q; ++p) {
    const double v = out[2 * p];
    const double u = out[2 * p + 1];
    const double alpha = t[h + 2 * p];
    const double beta = t[h + 2 * p + 1];
    out[h + q - 1 - p] = v * beta - u * alpha;
    out[h + q + p] = -(v * alpha + u * beta);
  }
  // The third quarter is copied into the lower half, mirrored with opposite sign, before the loop
  // below replaces it with the mirror of the fourth quarter. Swapping the two loops would lose
  // these values.
  for (int p = 0; p < q; ++p) {
    const double z = out[h + q - 1 - p];
    out[q - 1 - p] = z;
    out[q + p] = -z;
  }
  for (int p = 0; p < q; ++p) out[h + q - 1 - p] = out[h + q + p];
}

const MDCTKernels BaselineKernels = {BaselineForward, InverseFast};

}  // namespace

const MDCTKernels& MDCTBaselineKernels() { return BaselineKernels; }

const MDCTKernels& MDCTActiveKernels() {
  // The choice is made once, on the first call, and initialization of a function-local static is
  // thread-safe. A null AVX-512 table selects the baseline.
  static const MDCTKernels& active = MDCTAvx512Kernels() != nullptr ? *MDCTAvx512Kernels() : MDCTBaselineKernels();
  return active;
}

MDCTLookup* MDCTInit(int n) {
  if (n < 2 || (n & (n - 1)) != 0) return nullptr;  // the index rules assume a power of two
  MDCTLookup* l = AllocateZeroed<MDCTLookup>(1);
  if (l == nullptr) return nullptr;
  l->N = n;
  l->Window = AllocateZeroed<double>(n / 2);
  if (l->Window == nullptr) return l;
  for (int i = 0; i < n / 2; ++i) l->Window[i] = TrigSin((i + 0.5) * (Pi / n));
  // The fixed butterfly levels work on blocks of 32 doubles, and the network has N/2 of them, so
  // the fast path needs N of at least 64.
  if (n <= 32) return l;
  l->BitReverse = AllocateZeroed<int32_t>(n / 4);
  if (l->BitReverse == nullptr) return l;
  l->Trig = AllocateZeroed<double>(n + n / 4);
  if (l->Trig == nullptr) return l;
  l->Work = AllocateZeroed<double>(n);
  if (l->Work == nullptr) return l;
  // Counted exactly: a logarithm would come from each target's maths library.
  int32_t log2n = 0;
  for (int v = n; v > 1; v >>= 1) ++log2n;
  // FillBitReverse reads Log2N, so it has to be set before that call.
  l->Log2N = log2n;
  FillTrig(l);
  FillBitReverse(l);
  l->Scale = 4.0 / n;
  return l;
}

void MDCTWindow(const MDCTLookup* lookup, const double* in, double* out) {
  if (lookup == nullptr || lookup->Window == nullptr || lookup->N / 2 == 0) return;
  for (int i = 0; i < lookup->N; ++i) out[i] = in[i] * WindowAt(lookup, i);
}

void MDCTForward(MDCTLookup* lookup, const double* in, double* out) {
  if (lookup == nullptr) return;
  // Work is null on an incomplete lookup, which sends the call to the direct sums.
  MDCTForwardWithScratch(lookup, in, out, lookup->Work);
}

void MDCTForwardWithScratch(const MDCTLookup* lookup, const double* in, double* out, double* scratch) {
  if (lookup == nullptr) return;
  if (IsComplete(lookup) && scratch != nullptr) {
    MDCTActiveKernels().forward(lookup, in, out, scratch, false);
  } else {
    ForwardDirect(lookup, in, out);
  }
}

void MDCTForwardWindowed(const MDCTLookup* lookup, const double* frame, double* out, double* scratch) {
  if (lookup == nullptr || lookup->Window == nullptr || lookup->N / 2 == 0) return;
  if (IsComplete(lookup)) {
    MDCTActiveKernels().forward(lookup, frame, out, scratch, true);
  } else {
    // Windowing into scratch first keeps the direct path valid when out is the frame itself.
    MDCTWindow(lookup, frame, scratch);
    ForwardDirect(lookup, scratch, out);
  }
}

void MDCTInverse(const MDCTLookup* lookup, const double* in, double* out) {
  if (lookup == nullptr) return;
  if (IsComplete(lookup)) {
    MDCTActiveKernels().inverse(lookup, in, out);
  } else {
    InverseDirect(lookup, in, out);
  }
}

void MDCTInverseWindowed(const MDCTLookup* lookup, double* frame, double* scratch) {
  if (lookup == nullptr || lookup->Window == nullptr || lookup->N / 2 == 0) return;
  if (IsComplete(lookup)) {
    MDCTActiveKernels().inverse(lookup, frame, frame);
    MDCTWindow(lookup, frame, frame);
  } else {
    // InverseDirect cannot overwrite its input, so the samples go through scratch and the window
    // step brings them back to frame.
    InverseDirect(lookup, frame, scratch);
    MDCTWindow(lookup, scratch, frame);
  }
}

// Each table level halves the block size and doubles the stride through Trig, down to size 64.
// With N = 256, points is 128: level 0 has size 128 and stride 2, level 1 size 64 and stride 4.
// The sine is negated because the table stores -sin. For N = 64 the loop does not run and only the
// fixed levels remain.
void MDCTButterflies(int log2n, const double* trig, double* x, int points) {
  for (int s = 0; s <= log2n - 7; ++s) {
    const int size = points >> s;
    const int quarter = size / 4;
    const int stride = 2 * points / size;
    for (int o = 0; o < points; o += size) {
      for (int j = 0; j < quarter; ++j) {
        const int k = (quarter - 1 - j) * stride;
        RotateButterfly(x + o + 2 * j, x + o + size / 2 + 2 * j, trig[2 * k], -trig[2 * k + 1]);
      }
    }
  }
  for (int o = 0; o < points; o += 32) {
    Level32(x + o);
    MDCTButterfly16(x + o);
    MDCTButterfly16(x + o + 16);
  }
}

void MDCTButterfly16(double* x) {
  RotateThreeEighths(x, x + 8);   // j = 0
  RotateQuarter(x + 2, x + 10);   // j = 1
  RotateEighth(x + 4, x + 12);    // j = 2
  Rotate0(x + 6, x + 14);         // j = 3
  Level8And4(x);
  Level8And4(x + 8);
}

// Reads the network from the upper half of x and writes the lower half, so no source is
// overwritten before use. Each step combines two sources into one value near the front and its
// mirror near the back. For N = 64, the first step reads x[62], x[63] and x[32], x[33] and writes
// x[0], x[1] and x[30], x[31].
void MDCTBitReverse(const MDCTLookup* lookup, double* x) {
  const int n = lookup->N;
  const int h = n / 2;
  const double* t = lookup->Trig;
  for (int g = 0; g < n / 16; ++g) {
    const int p0 = 4 * g;
    const int p1 = h - 4 - 4 * g;
    const int tt = n + 4 * g;
    const int32_t* e = lookup->BitReverse + 4 * g;
    for (int u = 0; u < 2; ++u) {
      const int s0 = h + e[2 * u];
      const int s1 = h + e[2 * u + 1];
      const double r0 = x[s0 + 1] - x[s1 + 1];
      const double r1 = x[s0] + x[s1];
      const double r2 = r1 * t[tt + 2 * u] + r0 * t[tt + 2 * u + 1];
      const double r3 = r1 * t[tt + 2 * u + 1] - r0 * t[tt + 2 * u];
      const double a0 = (x[s0 + 1] + x[s1 + 1]) * 0.5;
      const double a1 = (x[s0] - x[s1]) * 0.5;
      if (u == 0) {
        x[p0] = a0 + r2;
        x[p0 + 1] = a1 + r3;
        x[p1 + 2] = a0 - r2;
        x[p1 + 3] = r3 - a1;
      } else {
        x[p0 + 2] = a0 + r2;
        x[p0 + 3] = a1 + r3;
        x[p1] = a0 - r2;
        x[p1 + 1] = r3 - a1;
      }
    }
  }
}
