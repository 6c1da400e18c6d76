// What both benchmarks share: their default command line (repeated,
// randomly interleaved runs, so that drift of a shared machine falls on every
// contender alike), the median they take ratios from, and the machine's load
// average, printed beside the tables.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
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
