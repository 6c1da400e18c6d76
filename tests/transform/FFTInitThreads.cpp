// Runs in a process of its own so that the tables are not yet built when the
// threads start: every thread races to be the first caller of FFTInit.
#include "transform/FFTTables.h"
#include "transform/Trigonometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// What a thread sees right after FFTInit returns: the last entries written by
// the build, which are wrong unless the build is complete.
bool TablesLookComplete() {
  const Complex last = FFTTwiddles(32768)[4094];
  const double angle = 4095.0 * (3.141592653589793 / 16384.0);
  return FFTTablesBuilt == 1 && last.re == TrigCos(angle) && last.im == TrigSin(angle) &&
         FFTPermutedIndex(32768, 32767) == 16384 && FFTPermutedIndex(32768, 1) == 24576;
}

TEST(FFTInitThreads, ConcurrentFirstCallsBuildOnceAndCompletely) {
  ASSERT_EQ(FFTTablesBuilt, 0) << "this test must be the first to touch the tables";
  constexpr int threadCount = 8;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<int> complete(threadCount, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      FFTInit();
      complete[t] = TablesLookComplete() ? 1 : 0;
    });
  }
  while (ready.load() < threadCount) std::this_thread::yield();
  go.store(true);
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < threadCount; ++t) EXPECT_EQ(complete[t], 1) << "thread " << t;
}

}  // namespace
