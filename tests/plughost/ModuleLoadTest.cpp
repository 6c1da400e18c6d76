// The module-load notification of a plug-in file: its DllMain (the shell's
// own) records the library's handle, and the module's file name is its
// absolute path. Also the millisecond clock those files use.
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/os/OsServices.h"
#include "tools/plughost/ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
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

  EXPECT_EQ(std::string(fileName()), std::string(FIXTURE_OS_PROBE_PATH));  // absolute, as the host named it
#endif
  plughost::CloseModule(library);
}

#ifndef _WIN32
// A plug-in installed as a symbolic link (~/.vst/x.so -> the build folder)
// names the link, not its target: its data files are looked up beside the
// file the host loaded. A relative name is taken from the folder the host was
// in when it loaded the file, even after the host moves on.
TEST(ModuleLoad, FileNameIsTheLinkTheHostLoadedNotItsTarget) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.file("build").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(folder.file("vst").c_str(), 0700), 0);
  // Copies of their own, so that the loader reuses no instance loaded elsewhere.
  for (const char* name : {"absolute.so", "relative.so"}) {
    TempFolder::Write(folder.file("build/") + name, TempFolder::Read(FIXTURE_OS_PROBE_PATH));
    ASSERT_EQ(symlink((std::string("../build/") + name).c_str(), (folder.file("vst/") + name).c_str()), 0);
  }
  std::string error;
  void* absolute = plughost::OpenModule(folder.file("vst/absolute.so"), &error);
  ASSERT_NE(absolute, nullptr) << error;

  char* previous = getcwd(nullptr, 0);
  ASSERT_NE(previous, nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  void* relative = plughost::OpenModule("vst//./relative.so", &error);
  EXPECT_EQ(chdir(previous), 0);
  free(previous);
  ASSERT_NE(relative, nullptr) << error;

  const std::pair<void*, const char*> loaded[] = {{absolute, "vst/absolute.so"}, {relative, "vst/relative.so"}};
  for (const auto& [library, name] : loaded) {
    auto fileName = Probe<const char* (*)()>(library, "ProbeFileName");
    ASSERT_NE(fileName, nullptr) << name;
    EXPECT_EQ(std::string(fileName()), folder.file(name));
    plughost::CloseModule(library);
  }
}
#endif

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
