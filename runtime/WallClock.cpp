/*
 * Gives the system's time of day in fractional seconds, or a stored test clock's answer.
 */
#include "runtime/WallClock.h"

#include <sys/time.h>

#include <atomic>

namespace {
std::atomic<WallClockSource> testClock{nullptr};
}

double WallClockSeconds() {
  // Loaded once, so the pointer tested is the pointer called.
  if (const WallClockSource source = testClock.load(std::memory_order_relaxed)) return source();
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 0.000001;
}

void SetWallClockForTesting(WallClockSource source) { testClock.store(source); }
