// Effect objects on different threads call MemoryMDCT at once while the
// shared lookup cache is still empty. Every result must equal, bit for bit,
// the transform computed alone with a private lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "tests/transform/MDCTTestSupport.h"
#include "transform/MemoryTransforms.h"

namespace {

struct Job {
  int size;
  std::vector<double> frame;
  std::vector<double> forward;  // expected first N values after forward
  std::vector<double> inverse;  // expected N values after forward then inverse
};

std::vector<Job> MakeJobs() {
  std::vector<Job> jobs;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int size = 32; size <= 4096; size *= 2) {
    Job job;
    job.size = size;
    job.frame.resize(size);
    for (double& v : job.frame) v = dist(rng);
    const transformtest::LookupPtr own = transformtest::MakeLookup(size);
    std::vector<double> windowed(size), samples(size);
    MDCTWindow(own.get(), job.frame.data(), windowed.data());
    job.forward = job.frame;
    MDCTForward(own.get(), windowed.data(), job.forward.data());
    MDCTInverse(own.get(), job.forward.data(), samples.data());
    MDCTWindow(own.get(), samples.data(), samples.data());
    job.inverse = samples;
    jobs.push_back(job);
  }
  return jobs;
}

TEST(MemoryMDCTThreads, ConcurrentCallsShareTheCacheSafely) {
  for (int bits = 0; bits < MDCTLookupCacheSize; ++bits) ASSERT_EQ(MDCTLookupCache[bits].load(), nullptr);
  const std::vector<Job> jobs = MakeJobs();
  constexpr int threadCount = 6;
  constexpr int rounds = 20;
  std::atomic<bool> go{false};
  std::vector<int> failures(threadCount, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      CMorvaneMemory memory;  // one effect object's memory per thread
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < rounds; ++round) {
        for (size_t j = 0; j < jobs.size(); ++j) {
          const Job& job = jobs[(j + static_cast<size_t>(t)) % jobs.size()];
          const size_t bytes = job.frame.size() * sizeof(double);
          double* p = memory.GetPointer(t * 4096);
          std::memcpy(p, job.frame.data(), bytes);
          MemoryMDCT(memory, t * 4096, job.size, false);
          if (std::memcmp(p, job.forward.data(), bytes) != 0) ++failures[t];
          MemoryMDCT(memory, t * 4096, job.size, true);
          if (std::memcmp(p, job.inverse.data(), bytes) != 0) ++failures[t];
        }
      }
    });
  }
  go.store(true);
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < threadCount; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  for (int bits = 5; bits <= 12; ++bits) EXPECT_NE(MDCTLookupCache[bits].load(), nullptr) << bits;
}

}  // namespace
