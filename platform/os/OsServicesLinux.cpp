#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/os/OsServices.h"

os::ModuleHandle hInstance = nullptr;

namespace {

// Anchors dladdr on this library (or executable) itself.
void ModuleAnchor() {}

// The load hook: when the library is loaded, DllMain learns its handle, the
// base address at which the loader mapped it. Programs that link the shell's
// DllMain get it called; the others only record the handle.
__attribute__((constructor)) void OnModuleLoad() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0) return;
  DllMain(info.dli_fbase, os::kProcessAttach, nullptr);
}

__attribute__((destructor)) void OnModuleUnload() {
  if (hInstance != nullptr) DllMain(hInstance, os::kProcessDetach, nullptr);
}

std::atomic<os::BeepObserver> beepObserver{nullptr};
std::atomic<os::ClockSource> clockSource{nullptr};

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

}  // namespace

namespace os {

std::string ModuleFileNameOf(ModuleHandle module) {
  if (module == nullptr) return std::string();
  Dl_info info{};
  if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    return std::string();
  }
  char* resolved = realpath(info.dli_fname, nullptr);
  if (resolved == nullptr) return std::string(info.dli_fname);
  std::string path(resolved);
  std::free(resolved);
  return path;
}

void Beep(unsigned frequencyHz, unsigned durationMs) {
  if (BeepObserver observer = beepObserver.load()) observer(frequencyHz, durationMs);
}

void SetBeepObserver(BeepObserver observer) { beepObserver.store(observer); }

int32_t MillisecondClock() {
  if (ClockSource source = clockSource.load()) return source();
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

void SetClockSource(ClockSource source) { clockSource.store(source); }

bool FindDataResource(int id, const unsigned char** bytes, std::size_t* size) {
  std::size_t count = 0;
  const DataResource* table = TrellEmbeddedResources(&count);
  const int wanted = id & 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].id == wanted) {
      *bytes = table[i].bytes;
      *size = table[i].size;
      return true;
    }
  }
  return false;
}

bool FindDataResourceByName(const char* name, const unsigned char** bytes, std::size_t* size) {
  if (name == nullptr) return false;
  std::size_t count = 0;
  const DataResource* table = TrellEmbeddedResources(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].name != nullptr && std::strcmp(table[i].name, name) == 0) {
      *bytes = table[i].bytes;
      *size = table[i].size;
      return true;
    }
  }
  return false;
}

}  // namespace os

// Defaults for programs that link neither the shell's DllMain nor a resource
// table: the handle is kept and no resources exist.
extern "C" __attribute__((weak)) int DllMain(os::ModuleHandle module, uint32_t, void*) {
  hInstance = module;
  return 1;
}

extern "C" __attribute__((weak)) const os::DataResource* TrellEmbeddedResources(std::size_t* count) {
  *count = 0;
  return nullptr;
}
