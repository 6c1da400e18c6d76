// What both benchmarks share: their default command line (repeated,
// randomly interleaved runs, so that drift of a shared machine falls on every
// contender alike), the median they take ratios from, paired timings for
// ratios that drift cannot move, and the machine's load average, printed
// beside the tables.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace benchsupport {

// argv with --benchmark_repetitions=10, random interleaving and a short time
// per run added, each unless the command line gives it.
inline std::vector<char*> WithDefaults(int argc, char** argv, std::vector<std::string>& storage) {
  const auto given = [&](const char* flag) {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
  };
  storage.reserve(3);
  if (!given("--benchmark_repetitions")) storage.push_back("--benchmark_repetitions=10");
  if (!given("--benchmark_enable_random_interleaving")) {
    storage.push_back("--benchmark_enable_random_interleaving=true");
  }
  if (!given("--benchmark_min_time")) storage.push_back("--benchmark_min_time=0.05");
  std::vector<char*> args(argv, argv + argc);
  for (std::string& s : storage) args.push_back(s.data());
  return args;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Seconds for `calls` calls of f.
template <class F>
double SecondsFor(F& f, long calls) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median, over `pairs` back-to-back pairs of bursts, of a's time over
// b's: each burst lasts about burstSeconds, and a random half of the pairs
// time b first. A shared machine's drift slower than a pair falls on both
// sides of each ratio, so it does not move the median the way it moves two
// medians taken apart. a and b are called equally often throughout, so two
// that walk through the same input stay in step.
template <class A, class B>
double PairedTimeRatio(A&& a, B&& b, int pairs = 101, double burstSeconds = 0.0005) {
  long calls = 1;
  while (calls < (1L << 30) && SecondsFor(a, calls) < burstSeconds) calls *= 2;
  for (long c = 1; c <= calls; c *= 2) SecondsFor(b, c);  // warm b as a was warmed
  std::mt19937 random(static_cast<unsigned>(pairs));
  std::vector<double> ratios;
  ratios.reserve(static_cast<size_t>(pairs));
  for (int p = 0; p < pairs; ++p) {
    double ta, tb;
    if (random() & 1) {
      ta = SecondsFor(a, calls);
      tb = SecondsFor(b, calls);
    } else {
      tb = SecondsFor(b, calls);
      ta = SecondsFor(a, calls);
    }
    if (tb > 0) ratios.push_back(ta / tb);
  }
  return Median(ratios);
}

// The 1, 5 and 15 minute load averages, or "unknown".
inline std::string LoadAverage() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr) return "unknown";
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  if (!read) return "unknown";
  const std::string s(text);
  size_t end = 0;
  for (int field = 0; field < 3 && end != std::string::npos; ++field) end = s.find(' ', end + (field > 0 ? 1 : 0));
  return s.substr(0, end);
}

}  // namespace benchsupport
