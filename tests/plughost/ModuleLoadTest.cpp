// The module-load hook of a plug-in file: DllMain hears of the load with the
// library's own handle, and the module's file name is its absolute path. Also
// the millisecond clock those files use.
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/os/OsServices.h"

namespace {

template <typename Function>
Function Probe(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(ModuleLoad, DllMainGetsTheLibrarysHandleAndItsFileName) {
  void* library = dlopen(FIXTURE_OS_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto attachCount = Probe<int (*)()>(library, "ProbeAttachCount");
  auto attachedHandle = Probe<void* (*)()>(library, "ProbeAttachedHandle");
  auto instance = Probe<void* (*)()>(library, "ProbeInstance");
  auto fileName = Probe<const char* (*)()>(library, "ProbeFileName");
  void* function = dlsym(library, "ProbeFunction");
  ASSERT_TRUE(attachCount && attachedHandle && instance && fileName && function);

  EXPECT_EQ(attachCount(), 1);
  Dl_info info{};
  ASSERT_NE(dladdr(function, &info), 0);
  EXPECT_EQ(attachedHandle(), info.dli_fbase);  // the base this library was mapped at
  EXPECT_EQ(instance(), info.dli_fbase);

  char* resolved = realpath(FIXTURE_OS_PROBE_PATH, nullptr);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(std::string(fileName()), std::string(resolved));
  EXPECT_EQ(fileName()[0], '/');
  free(resolved);
  dlclose(library);
}

// Wall time, not processor time: a sleeping process still sees it advance.
TEST(MillisecondClock, CountsRealElapsedTimeUntilATestClockReplacesIt) {
  const int32_t before = os::MillisecondClock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int32_t after = os::MillisecondClock();
  EXPECT_GE(before, 0);
  EXPECT_GE(after - before, 29);  // whole milliseconds on both readings

  os::SetClockSource([]() -> int32_t { return -5; });
  EXPECT_EQ(os::MillisecondClock(), -5);
  os::SetClockSource(nullptr);
  EXPECT_GE(os::MillisecondClock(), after);
}

}  // namespace
