// The module-load notification of a plug-in file: its DllMain (the shell's
// own) records the library's handle, and the module's file name is its
// absolute path. Also the millisecond clock those files use.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/os/OsServices.h"
#include "tools/plughost/ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <stdlib.h>
#endif

namespace {

template <typename Function>
Function Probe(void* library, const char* name) {
  return reinterpret_cast<Function>(plughost::FindOwnSymbol(library, name));
}

TEST(ModuleLoad, DllMainRecordsTheLibrarysHandleThatNamesItsFile) {
  std::string error;
  void* library = plughost::OpenModule(FIXTURE_OS_PROBE_PATH, &error);
  ASSERT_NE(library, nullptr) << error;
  auto instance = Probe<void* (*)()>(library, "ProbeInstance");
  auto fileName = Probe<const char* (*)()>(library, "ProbeFileName");
  void* function = plughost::FindOwnSymbol(library, "ProbeFunction");
  ASSERT_TRUE(instance && fileName && function);

#ifdef _WIN32
  // The module handle is the library's own, and the loader names its file
  // in full, under Wine as the Unix path seen through drive Z:.
  EXPECT_EQ(instance(), library);
  std::string expected = FIXTURE_OS_PROBE_PATH;
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  const std::string name = fileName();
  ASSERT_GE(name.size(), expected.size());
  EXPECT_EQ(lstrcmpiA(name.substr(name.size() - expected.size()).c_str(), expected.c_str()), 0) << name;
  EXPECT_EQ(name[1], ':') << name;
#else
  Dl_info info{};
  ASSERT_NE(dladdr(function, &info), 0);
  EXPECT_EQ(instance(), info.dli_fbase);  // the base this library was mapped at

  char* resolved = realpath(FIXTURE_OS_PROBE_PATH, nullptr);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(std::string(fileName()), std::string(resolved));
  EXPECT_EQ(fileName()[0], '/');
  free(resolved);
#endif
  plughost::CloseModule(library);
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
