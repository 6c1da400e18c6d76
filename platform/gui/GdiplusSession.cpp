#include "platform/gui/GdiplusSession.h"

#include <windows.h>
// After windows.h, which gdiplus.h expects.
#include <gdiplus.h>

#include <mutex>

namespace VSTGUI {

namespace {

// Editors of several plug-in instances may live on different threads.
std::mutex sessionMutex;
int holders = 0;
ULONG_PTR token = 0;

}  // namespace

GdiplusSession::GdiplusSession() : started(false) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (holders == 0) {
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return;
  }
  ++holders;
  started = true;
}

GdiplusSession::~GdiplusSession() {
  if (!started) return;
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (--holders == 0) {
    Gdiplus::GdiplusShutdown(token);
    token = 0;
  }
}

}  // namespace VSTGUI
