// The operating-system services on Windows: the module file name from the
// loader, the system beep, the C runtime's clock and the "DATA" resources of
// the module's resource section.
#include <windows.h>

#include <atomic>
#include <ctime>

#include "platform/os/OsServices.h"

os::ModuleHandle hInstance = nullptr;

namespace {

std::atomic<os::BeepObserver> beepObserver{nullptr};
std::atomic<os::ClockSource> clockSource{nullptr};

// The module whose resources are searched: the plug-in file once DllMain has
// run; in a program without one, the program itself (a null handle).
HMODULE ResourceModule() { return static_cast<HMODULE>(hInstance); }

bool LockData(HRSRC found, const unsigned char** bytes, std::size_t* size) {
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(ResourceModule(), found);
  if (loaded == nullptr) return false;
  const void* data = LockResource(loaded);
  const DWORD length = SizeofResource(ResourceModule(), found);
  if (data == nullptr) return false;
  *bytes = static_cast<const unsigned char*>(data);
  *size = length;
  return true;
}

}  // namespace

namespace os {

std::string ModuleFileNameOf(ModuleHandle module) {
  // The loader's answer, cut to what a buffer of MAX_PATH characters holds.
  char buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, MAX_PATH);
  if (length == 0) return std::string();
  const DWORD kept = length < MAX_PATH ? length : MAX_PATH - 1;
  return std::string(buffer, kept);
}

void Beep(unsigned frequencyHz, unsigned durationMs) {
  // Tests observe the tone instead of waiting for it.
  if (BeepObserver observer = beepObserver.load()) {
    observer(frequencyHz, durationMs);
    return;
  }
  ::Beep(frequencyHz, durationMs);
}

void SetBeepObserver(BeepObserver observer) { beepObserver.store(observer); }

int32_t MillisecondClock() {
  if (ClockSource source = clockSource.load()) return source();
  // On Windows the C runtime's clock counts wall time since the process
  // started, CLOCKS_PER_SEC (1000) to the second.
  return static_cast<int32_t>(std::clock());
}

void SetClockSource(ClockSource source) { clockSource.store(source); }

bool FindDataResource(int id, const unsigned char** bytes, std::size_t* size) {
  const WORD number = static_cast<WORD>(static_cast<unsigned>(id) & 0xFFFFu);
  return LockData(FindResourceA(ResourceModule(), MAKEINTRESOURCEA(number), "DATA"), bytes, size);
}

bool FindDataResourceByName(const char* name, const unsigned char** bytes, std::size_t* size) {
  if (name == nullptr) return false;
  // FindResource reads a name beginning with '#' as a number, as Windows does.
  return LockData(FindResourceA(ResourceModule(), name, "DATA"), bytes, size);
}

}  // namespace os
