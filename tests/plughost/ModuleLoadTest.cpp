// The module-load hook of a plug-in file: DllMain hears of the load with the
// library's own handle, and the module's file name is its absolute path.
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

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

}  // namespace
