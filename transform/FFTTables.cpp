#include "transform/FFTTables.h"

#include "transform/Trigonometry.h"

int FFTTablesBuilt = 0;
alignas(64) Complex FFTTwiddleStorage[FFTTwiddleTotal];
alignas(64) int32_t FFTPermutations[FFTPermutationTotal];

namespace {

constexpr double Pi = 3.141592653589793;

// (cos, sin) of 2 * pi / N for N = 32 .. 32768, as double precision gives them.
constexpr Complex FirstTwiddles[] = {
    {0.9807852804032304, 0.19509032201612825},   {0.9951847266721969, 0.0980171403295606},
    {0.9987954562051724, 0.049067674327418015},  {0.9996988186962042, 0.024541228522912288},
    {0.9999247018391445, 0.012271538285719925},  {0.9999811752826011, 0.006135884649154475},
    {0.9999952938095762, 0.003067956762965976},  {0.9999988234517019, 0.0015339801862847655},
    {0.9999997058628822, 0.0007669903187427045}, {0.9999999264657179, 0.00038349518757139556},
    {0.9999999816164293, 0.0001917475973107033},
};

void BuildTwiddles() {
  Complex* t16 = FFTTwiddleStorage + FFTTwiddleOffset(16);
  // cos and sin of pi/4 differ in the last bit; the table keeps them so.
  t16[0] = {0.9238795325112867, 0.3826834323650898};
  t16[1] = {0.7071067811865476, 0.7071067811865475};
  t16[2] = {0.38268343236508984, 0.9238795325112867};

  int first = 0;
  for (int n = 32; n <= 32768; n *= 2, ++first) {
    Complex* table = FFTTwiddleStorage + FFTTwiddleOffset(n);
    const double step = Pi / static_cast<double>(n / 2);
    table[0] = FirstTwiddles[first];
    for (int k = 1; k < FFTTwiddleCount(n); ++k) {
      const SinCos v = TrigSinCos(static_cast<double>(k + 1) * step);
      table[k] = {v.cos, v.sin};
    }
  }
}

void BuildPermutations() {
  for (uint32_t n = 2; n <= 32768; n *= 2) {
    int32_t* block = FFTPermutations + (n - 2);
    block[0] = 0;
    for (uint32_t i = 1; i < n; ++i) block[n - FFTPermutationCalc(i, n)] = static_cast<int32_t>(i);
  }
}

}  // namespace

uint32_t FFTPermutationCalc(uint32_t a, uint32_t b) {
  if (b <= 2) return a;
  const uint32_t half = b / 2;
  const uint32_t quarter = b / 4;
  if (a < half) return 2 * FFTPermutationCalc(a, half);
  a -= half;
  if (a < quarter) return 4 * FFTPermutationCalc(a, quarter) + 1;
  // Unsigned wrap is intended: an inner result of 0 gives b - 1.
  return (4 * FFTPermutationCalc(a - quarter, quarter) - 1) & (b - 1);
}

void FFTBuildTables() {
  FFTTablesBuilt = 1;
  BuildTwiddles();
  BuildPermutations();
}

void FFTInit() {
  // A function-local static is initialised exactly once, and a concurrent
  // first call waits until that initialisation (the whole build) is complete.
  // It needs no thread library, which keeps every target's build the same.
  static const bool built = [] {
    if (FFTTablesBuilt == 0) FFTBuildTables();
    return true;
  }();
  static_cast<void>(built);
}
