// FFT forward and inverse for every length 16 .. 32768 beside FFTW (in place,
// plans made with FFTW_MEASURE), KissFFT's double build (its C++ header) and
// its float C library (both out of place, their fast form), and the MDCT fast
// path forward and inverse for 64 .. 4096 beside the FFT of a quarter of its
// length. After the runs, tables give the time ratios.
//
// Every peer gets the same kind of buffer (64-byte aligned, from one
// allocator) and the same input, so that neither placement nor data favours
// one of them. In-place transforms run on the same buffer again and again;
// every 32 runs the values are brought back to a small range so that no run
// computes with infinities (the reset costs a small fraction of a transform,
// the same for every peer). Ratios come from the medians of repetitions;
// unless told otherwise the benchmarks run repeated and randomly interleaved,
// so that drift of a shared machine falls on every peer alike. A second set
// of ratios times each peer back to back with ours in short bursts, which
// drift moves less still.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>
#include <kissfft.hh>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/transform/MDCTTestSupport.h"
#include "transform/FFT.h"
#include "transform/MDCT.h"

namespace {

constexpr int MinLength = 16;
constexpr int MaxLength = 32768;
constexpr int MinMDCT = 64;
constexpr int MaxMDCT = 4096;

// count values of T, 64-byte aligned, filled with the same pseudo-random
// doubles in [-1, 1] for every peer.
template <typename T>
struct AlignedBuffer {
  explicit AlignedBuffer(size_t count)
      : data(static_cast<T*>(std::aligned_alloc(64, ((count * sizeof(T) + 63) / 64) * 64))), size(count) {
    Fill();
  }
  ~AlignedBuffer() { std::free(data); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  void Fill() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    if constexpr (sizeof(T) % sizeof(double) == 0) {
      double* d = reinterpret_cast<double*>(data);
      for (size_t i = 0; i < size * sizeof(T) / sizeof(double); ++i) d[i] = dist(rng);
    } else {
      float* f = reinterpret_cast<float*>(data);
      for (size_t i = 0; i < size * sizeof(T) / sizeof(float); ++i) f[i] = static_cast<float>(dist(rng));
    }
  }
  T* data;
  size_t size;
};

// An in-place transform run again and again, its values brought back to a
// small range every 32 runs.
template <typename Body>
struct InPlace {
  double* values;
  size_t doubles;
  Body body;
  int sinceReset = 0;
  void operator()() {
    body();
    benchmark::ClobberMemory();
    if (++sinceReset == 32) {
      for (size_t i = 0; i < doubles; ++i) values[i] = values[i] > 0 ? 0.5 : -0.5;
      sinceReset = 0;
    }
  }
};
template <typename Body>
InPlace<Body> MakeInPlace(double* values, size_t doubles, Body body) {
  return {values, doubles, body};
}

template <typename Body>
void RunInPlace(benchmark::State& state, double* values, size_t doubles, Body body) {
  InPlace<Body> run = MakeInPlace(values, doubles, body);
  for (auto _ : state) run();
}

void BM_Trell(benchmark::State& state, int inverse) {
  const int n = static_cast<int>(state.range(0));
  AlignedBuffer<Complex> buffer(n);
  RunInPlace(state, &buffer.data[0].re, 2 * n, [&] { FFT(buffer.data, n, inverse); });
}

void BM_FFTW(benchmark::State& state, int sign) {
  const int n = static_cast<int>(state.range(0));
  AlignedBuffer<fftw_complex> buffer(n);
  fftw_plan plan = fftw_plan_dft_1d(n, buffer.data, buffer.data, sign, FFTW_MEASURE);
  buffer.Fill();  // planning overwrote the buffer
  RunInPlace(state, &buffer.data[0][0], 2 * n, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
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
  AlignedBuffer<kiss_fft_cpx> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  for (auto _ : state) {
    kiss_fft(cfg, in.data, out.data);
    benchmark::ClobberMemory();
  }
  kiss_fft_free(cfg);
}

// The fast path of a complete lookup, out of place as the transform is.
void BM_MDCT(benchmark::State& state, bool inverse) {
  const int n = static_cast<int>(state.range(0));
  const transformtest::LookupPtr lookup = transformtest::MakeLookup(n);
  if (lookup == nullptr || lookup->Log2N == 0) return state.SkipWithError("no complete lookup");
  AlignedBuffer<double> in(n), out(n);
  for (auto _ : state) {
    if (inverse) {
      MDCTInverse(lookup.get(), in.data, out.data);
    } else {
      MDCTForward(lookup.get(), in.data, out.data);
    }
    benchmark::ClobberMemory();
  }
}

// Keeps the median time per iteration of every benchmark by name (the
// median aggregate when there is one, else the median of the runs seen).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        samples_[name].push_back(run.GetAdjustedRealTime());
      }
    }
  }
  double Time(const std::string& name, long n) const {
    const std::string key = name + "/" + std::to_string(n);
    const auto found = medians_.find(key);
    if (found != medians_.end()) return found->second;
    const auto runs = samples_.find(key);
    return runs == samples_.end() ? 0.0 : benchsupport::Median(runs->second);
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> samples_;
};

double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; }

void PrintRatios(const RatioReporter& r) {
  std::printf("\nTime ratios from medians (ours / peer; below 1 means ours is faster), times in ns\n");
  for (const char* direction : {"Forward", "Inverse"}) {
    const std::string d = direction;
    std::printf("\n%s FFT (goal: <= 1.0 x FFTW for 64 .. 4096, <= 1.2 x elsewhere, < 1 x KissFFT)\n", direction);
    std::printf("%7s %11s %11s %7s %11s %7s %11s %7s\n", "N", "ours", "FFTW", "ratio", "Kiss dbl", "ratio", "Kiss flt",
                "ratio");
    for (long n = MinLength; n <= MaxLength; n *= 2) {
      const double ours = r.Time("FFT" + d + "/Trell", n);
      if (ours == 0) continue;
      const double fftw = r.Time("FFT" + d + "/FFTW", n);
      const double kd = r.Time("FFT" + d + "/KissDouble", n);
      const double kf = r.Time("FFT" + d + "/KissFloat", n);
      std::printf("%7ld %11.1f %11.1f %7.2f %11.1f %7.2f %11.1f %7.2f\n", n, ours, fftw, Ratio(ours, fftw), kd,
                  Ratio(ours, kd), kf, Ratio(ours, kf));
    }
  }
  std::printf("\nMDCT fast path / FFT of N/4 in the same direction (goal: <= 2.5)\n");
  std::printf("%7s %11s %11s %7s %11s %11s %7s\n", "N", "forward", "FFT N/4", "ratio", "inverse", "FFT N/4", "ratio");
  for (long n = MinMDCT; n <= MaxMDCT; n *= 2) {
    const double f = r.Time("MDCTForward/Fast", n);
    const double i = r.Time("MDCTInverse/Fast", n);
    if (f == 0 && i == 0) continue;
    const double ff = r.Time("FFTForward/Trell", n / 4);
    const double fi = r.Time("FFTInverse/Trell", n / 4);
    std::printf("%7ld %11.1f %11.1f %7.2f %11.1f %11.1f %7.2f\n", n, f, ff, Ratio(f, ff), i, fi, Ratio(i, fi));
  }
}

// ---- Paired ratios: each peer timed back to back with ours, in bursts
// (bench/BenchSupport.h), the same buffers and work as the runs above.

struct Peers {
  double fftw = 0, kissDouble = 0, kissFloat = 0;
};

Peers PairedFFT(int n, int inverse) {
  AlignedBuffer<Complex> ours(n);
  auto runOurs = MakeInPlace(&ours.data[0].re, 2 * n, [&] { FFT(ours.data, n, inverse); });
  AlignedBuffer<fftw_complex> fftwBuffer(n);
  fftw_plan plan = fftw_plan_dft_1d(n, fftwBuffer.data, fftwBuffer.data, inverse != 0 ? FFTW_BACKWARD : FFTW_FORWARD,
                                    FFTW_MEASURE);
  fftwBuffer.Fill();
  auto runFFTW = MakeInPlace(&fftwBuffer.data[0][0], 2 * n, [&] { fftw_execute(plan); });
  kissfft<double> kissDouble(static_cast<size_t>(n), inverse != 0);
  AlignedBuffer<std::complex<double>> kdIn(n), kdOut(n);
  auto runKissDouble = [&] {
    kissDouble.transform(kdIn.data, kdOut.data);
    benchmark::ClobberMemory();
  };
  kiss_fft_cfg cfg = kiss_fft_alloc(n, inverse, nullptr, nullptr);
  AlignedBuffer<kiss_fft_cpx> kfIn(static_cast<size_t>(n)), kfOut(static_cast<size_t>(n));
  auto runKissFloat = [&] {
    kiss_fft(cfg, kfIn.data, kfOut.data);
    benchmark::ClobberMemory();
  };
  Peers peers;
  peers.fftw = benchsupport::PairedTimeRatio(runOurs, runFFTW);
  peers.kissDouble = benchsupport::PairedTimeRatio(runOurs, runKissDouble);
  peers.kissFloat = benchsupport::PairedTimeRatio(runOurs, runKissFloat);
  kiss_fft_free(cfg);
  fftw_destroy_plan(plan);
  return peers;
}

double PairedMDCT(int n, bool inverse) {
  const transformtest::LookupPtr lookup = transformtest::MakeLookup(n);
  if (lookup == nullptr || lookup->Log2N == 0) return 0.0;
  AlignedBuffer<double> in(n), out(n);
  auto mdct = [&] {
    if (inverse) {
      MDCTInverse(lookup.get(), in.data, out.data);
    } else {
      MDCTForward(lookup.get(), in.data, out.data);
    }
    benchmark::ClobberMemory();
  };
  AlignedBuffer<Complex> quarter(n / 4);
  auto fft = MakeInPlace(&quarter.data[0].re, n / 2, [&] { FFT(quarter.data, n / 4, inverse ? 1 : 0); });
  return benchsupport::PairedTimeRatio(mdct, fft);
}

void PrintPairedRatios() {
  std::printf("\nPaired time ratios (ours / peer): medians of 101 back-to-back pairs of half-millisecond bursts\n");
  for (const int inverse : {0, 1}) {
    std::printf("\n%s FFT, paired\n", inverse != 0 ? "Inverse" : "Forward");
    std::printf("%7s %9s %9s %9s\n", "N", "FFTW", "Kiss dbl", "Kiss flt");
    for (int n = MinLength; n <= MaxLength; n *= 2) {
      const Peers p = PairedFFT(n, inverse);
      std::printf("%7d %9.2f %9.2f %9.2f\n", n, p.fftw, p.kissDouble, p.kissFloat);
    }
  }
  std::printf("\nMDCT fast path / FFT of N/4, paired\n");
  std::printf("%7s %9s %9s\n", "N", "forward", "inverse");
  for (int n = MinMDCT; n <= MaxMDCT; n *= 2) {
    std::printf("%7d %9.2f %9.2f\n", n, PairedMDCT(n, false), PairedMDCT(n, true));
  }
}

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
  for (int n = MinMDCT; n <= MaxMDCT; n *= 2) {
    benchmark::RegisterBenchmark("MDCTForward/Fast", BM_MDCT, false)->Arg(n);
    benchmark::RegisterBenchmark("MDCTInverse/Fast", BM_MDCT, true)->Arg(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  FFTInit();
  RegisterAll();
  std::vector<std::string> storage;
  std::vector<char*> args = benchsupport::WithDefaults(argc, argv, storage);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  const std::string loadBefore = benchsupport::LoadAverage();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  PrintPairedRatios();
  std::printf("load average (1, 5, 15 min) before: %s, after: %s\n", loadBefore.c_str(),
              benchsupport::LoadAverage().c_str());
  benchmark::Shutdown();
  return 0;
}
