// FFT forward and inverse for every length 16 .. 32768 beside FFTW (in place,
// plans made with FFTW_MEASURE) and KissFFT (the double build of its C++
// header, and the float C library), and the MDCT fast path beside the direct
// path. After the runs a table gives the time ratio to each peer per length.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>
#include <kissfft.hh>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "transform/FFT.h"
#include "tests/transform/MDCTTestSupport.h"
#include "transform/MDCT.h"

namespace {

constexpr int MinLength = 16;
constexpr int MaxLength = 32768;

template <typename T>
struct AlignedBuffer {
  explicit AlignedBuffer(size_t count) : data(static_cast<T*>(std::aligned_alloc(64, ((count * sizeof(T) + 63) / 64) * 64))) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    double* d = reinterpret_cast<double*>(data);
    for (size_t i = 0; i < count * sizeof(T) / sizeof(double); ++i) d[i] = dist(rng);
  }
  ~AlignedBuffer() { std::free(data); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  T* data;
};

// In-place transforms are run on the same buffer again and again; every 32
// runs the values are brought back to a small range so that no run computes
// with infinities. The reset costs a small fraction of one transform, the
// same for every peer, and avoids the much larger cost of pausing the timer.
template <typename Body>
void RunInPlace(benchmark::State& state, double* values, size_t doubles, Body body) {
  int sinceReset = 0;
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
    if (++sinceReset == 32) {
      for (size_t i = 0; i < doubles; ++i) values[i] = values[i] > 0 ? 0.5 : -0.5;
      sinceReset = 0;
    }
  }
}

void BM_Trell(benchmark::State& state, int inverse) {
  const int n = static_cast<int>(state.range(0));
  AlignedBuffer<Complex> buffer(n);
  RunInPlace(state, &buffer.data[0].re, 2 * n, [&] { FFT(buffer.data, n, inverse); });
}

void BM_FFTW(benchmark::State& state, int sign) {
  const int n = static_cast<int>(state.range(0));
  fftw_complex* buffer = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(n, buffer, buffer, sign, FFTW_MEASURE);
  for (int i = 0; i < n; ++i) buffer[i][0] = buffer[i][1] = 0.25;  // MEASURE overwrote the buffer
  RunInPlace(state, &buffer[0][0], 2 * n, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(buffer);
}

void BM_KissDouble(benchmark::State& state, bool inverse) {
  const size_t n = static_cast<size_t>(state.range(0));
  kissfft<double> fft(n, inverse);
  AlignedBuffer<std::complex<double>> in(n), out(n);
  for (auto _ : state) {
    fft.transform(in.data, out.data);
    benchmark::ClobberMemory();
  }
}

void BM_KissFloat(benchmark::State& state, int inverse) {
  const int n = static_cast<int>(state.range(0));
  kiss_fft_cfg cfg = kiss_fft_alloc(n, inverse, nullptr, nullptr);
  std::vector<kiss_fft_cpx> in(n, kiss_fft_cpx{0.25f, -0.25f}), out(n);
  for (auto _ : state) {
    kiss_fft(cfg, in.data(), out.data());
    benchmark::ClobberMemory();
  }
  kiss_fft_free(cfg);
}

void BM_MDCT(benchmark::State& state, bool direct) {
  const int n = static_cast<int>(state.range(0));
  const transformtest::LookupPtr lookup = transformtest::MakeLookup(n);
  if (direct) {
    std::free(lookup->Work);  // an incomplete lookup takes the direct path
    lookup->Work = nullptr;
    lookup->Log2N = 0;
  }
  AlignedBuffer<double> in(n), out(n);
  for (auto _ : state) {
    MDCTForward(lookup.get(), in.data, out.data);
    benchmark::ClobberMemory();
  }
}

// Keeps the time per iteration of every run by name, for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With repetitions the median is kept, otherwise the single run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[name] = run.GetAdjustedRealTime();
        medians[name] = true;
      } else if (run.run_type == Run::RT_Iteration && !medians[name]) {
        times[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name, long n) const {
    const auto it = times.find(name + "/" + std::to_string(n));
    return it == times.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> times;
  std::map<std::string, bool> medians;
};

void PrintRatios(const RatioReporter& r) {
  std::printf("\nTime ratio (ours / peer; below 1 means ours is faster), times in ns\n");
  for (const char* direction : {"Forward", "Inverse"}) {
    std::printf("\n%s FFT\n%7s %11s %11s %7s %11s %7s %11s %7s\n", direction, "N", "ours", "FFTW", "ratio",
                "Kiss dbl", "ratio", "Kiss flt", "ratio");
    for (long n = MinLength; n <= MaxLength; n *= 2) {
      const std::string d = direction;
      const double ours = r.Time("FFT" + d + "/Trell", n);
      const double fftw = r.Time("FFT" + d + "/FFTW", n);
      const double kd = r.Time("FFT" + d + "/KissDouble", n);
      const double kf = r.Time("FFT" + d + "/KissFloat", n);
      if (ours == 0) continue;
      std::printf("%7ld %11.1f %11.1f %7.2f %11.1f %7.2f %11.1f %7.2f\n", n, ours, fftw, fftw > 0 ? ours / fftw : 0,
                  kd, kd > 0 ? ours / kd : 0, kf, kf > 0 ? ours / kf : 0);
    }
  }
  std::printf("\nMDCT forward\n%7s %11s %13s %9s\n", "N", "fast", "direct", "speed-up");
  for (long n = 64; n <= 4096; n *= 2) {
    const double fast = r.Time("MDCTForward/Fast", n);
    const double direct = r.Time("MDCTForward/Direct", n);
    if (fast == 0) continue;
    std::printf("%7ld %11.1f %13.1f %9.0f\n", n, fast, direct, direct > 0 ? direct / fast : 0);
  }
}

// Peers of one length run one after the other, so that a change in the load
// of the machine touches all of them alike.
void RegisterAll() {
  for (int n = MinLength; n <= MaxLength; n *= 2) {
    benchmark::RegisterBenchmark("FFTForward/Trell", BM_Trell, 0)->Arg(n);
    benchmark::RegisterBenchmark("FFTForward/FFTW", BM_FFTW, FFTW_FORWARD)->Arg(n);
    benchmark::RegisterBenchmark("FFTForward/KissDouble", BM_KissDouble, false)->Arg(n);
    benchmark::RegisterBenchmark("FFTForward/KissFloat", BM_KissFloat, 0)->Arg(n);
    benchmark::RegisterBenchmark("FFTInverse/Trell", BM_Trell, 1)->Arg(n);
    benchmark::RegisterBenchmark("FFTInverse/FFTW", BM_FFTW, FFTW_BACKWARD)->Arg(n);
    benchmark::RegisterBenchmark("FFTInverse/KissDouble", BM_KissDouble, true)->Arg(n);
    benchmark::RegisterBenchmark("FFTInverse/KissFloat", BM_KissFloat, 1)->Arg(n);
  }
  for (int n = 64; n <= 4096; n *= 2) {
    benchmark::RegisterBenchmark("MDCTForward/Fast", BM_MDCT, false)->Arg(n);
    benchmark::RegisterBenchmark("MDCTForward/Direct", BM_MDCT, true)->Arg(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  FFTInit();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
