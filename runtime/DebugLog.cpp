/*
 * Appends a line to the log and beeps, reopening the file for each message; if it can't be opened,
 * there is no beep either.
 */
#include "runtime/DebugLog.h"

#include <cstdio>

#include "platform/os/OsServices.h"

namespace {

#ifdef _WIN32
constexpr const char* kDefaultLogPath = "\\fenk.log.txt";  // root of the current drive
#else
constexpr const char* kDefaultLogPath = "/fenk.log.txt";
#endif

std::string& LogPath() {
  // Built on first use, so logging during static initialisation already finds a path.
  static std::string path = kDefaultLogPath;
  return path;
}

}  // namespace

void SetDebugLogPathForTesting(const char* path) { LogPath() = path != nullptr ? path : kDefaultLogPath; }

void DebugLog(const std::string& text) {
  std::FILE* file = std::fopen(LogPath().c_str(), "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", text.c_str());
  std::fclose(file);
  os::Beep(2000, 200);
}
