#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/os/OsServices.h"

os::ModuleHandle hInstance = nullptr;

namespace {

// Anchors dladdr on this library (or executable) itself.
void ModuleAnchor() {}

// The working folder while this file was being loaded, and where it was
// mapped: a relative name the loader recorded for it is relative to that
// folder, wherever the process moves later. Filled by the load hook.
char loadFolder[PATH_MAX];
void* loadBase = nullptr;

// The load hook: when the library is loaded, DllMain learns its handle, the
// base address at which the loader mapped it. Programs that link the shell's
// DllMain get it called; the others only record the handle.
__attribute__((constructor)) void OnModuleLoad() {
  if (getcwd(loadFolder, sizeof loadFolder) == nullptr) loadFolder[0] = '\0';
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0) return;
  loadBase = info.dli_fbase;
  DllMain(info.dli_fbase, os::kProcessAttach, nullptr);
}

__attribute__((destructor)) void OnModuleUnload() {
  if (hInstance != nullptr) DllMain(hInstance, os::kProcessDetach, nullptr);
}

// `name` made absolute against `folder` without resolving symbolic links, so
// that it still names the file the host loaded (an installed link, not its
// target); "." steps and repeated slashes are dropped, ".." steps are kept.
std::string AbsoluteWithoutResolvingLinks(const std::string& name, const std::string& folder) {
  const std::string joined = name[0] == '/' ? name : folder + "/" + name;
  std::string path;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string step = joined.substr(start, end - start);
    if (!step.empty() && step != ".") path += "/" + step;
    start = end + 1;
  }
  return path.empty() ? "/" : path;
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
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
  const std::string name(info.dli_fname);
  std::string folder;
  if (name[0] != '/') {
    folder = info.dli_fbase == loadBase && loadFolder[0] != '\0' ? loadFolder : CurrentFolder();
    if (folder.empty()) return name;  // nothing to anchor it to
  }
  return AbsoluteWithoutResolvingLinks(name, folder);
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
