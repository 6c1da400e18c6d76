// Operating-system services the shell and the runtime need: the module handle
// and file name of the plug-in file, a beep, a millisecond clock and the
// "DATA" resources embedded in the plug-in file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

using ModuleHandle = void*;

// Reasons DllMain is called with, as Windows numbers them.
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kThreadAttach = 2;
constexpr uint32_t kThreadDetach = 3;

// Full path of the file the module was loaded from; empty when unknown.
std::string ModuleFileNameOf(ModuleHandle module);

// A tone of the given pitch and length. Linux has no tone device for a library
// to use, so there it only reaches the observer (tests watch it there).
void Beep(unsigned frequencyHz, unsigned durationMs);
using BeepObserver = void (*)(unsigned frequencyHz, unsigned durationMs);
void SetBeepObserver(BeepObserver observer);

// Real time elapsed since the process started, in milliseconds, wrapping as a
// signed 32-bit value. Tests may put a clock of their own in its place.
int32_t MillisecondClock();
using ClockSource = int32_t (*)();
void SetClockSource(ClockSource source);  // null restores the real clock

// A resource of type "DATA" embedded in the plug-in file, by number (only the
// lowest 16 bits count) or by name.
struct DataResource {
  int id;
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
bool FindDataResource(int id, const unsigned char** bytes, std::size_t* size);
bool FindDataResourceByName(const char* name, const unsigned char** bytes, std::size_t* size);

}  // namespace os

#ifndef _WIN32
// The table of embedded resources. The plug-in file links the generated table;
// everything else sees the empty default. (On Windows the resource script puts
// them into the module's resource section.)
extern "C" const os::DataResource* TrellEmbeddedResources(std::size_t* count);
#endif

// DllMain's calling convention: the Windows C runtime calls _DllMain@12, so a
// DllMain of another convention would silently never run there.
#ifdef _WIN32
#define TRELL_DLLMAIN_CALL __stdcall
#else
#define TRELL_DLLMAIN_CALL
#endif

// The module handle of the plug-in file, stored by DllMain when the library is
// loaded (on Linux the load hook calls DllMain with the library's handle). In
// a Windows program without a DllMain of its own it stays null, which the
// system reads as the program's own module.
extern os::ModuleHandle hInstance;
extern "C" int TRELL_DLLMAIN_CALL DllMain(os::ModuleHandle module, uint32_t reason, void* reserved);
