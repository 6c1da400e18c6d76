// What the editor tests need of Windows: a host window of the test's own, its
// message loop, mouse input posted to the editor's child window as the
// system delivers it, and a look at what the child shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trelltest {

// Windows always has its display (the X side's tests skip without one).
inline bool HaveDisplay() { return true; }

// Holds the display for one test at a time, across the test programs of the
// Wine prefix: windows of tests running side by side would otherwise cover
// one another. The thread that holds it may take it again.
class DisplayLock {
 public:
  DisplayLock();
  ~DisplayLock();
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  HANDLE mutex = nullptr;
};

// A shown top-level window whose client area is width x height, the parent
// a host gives effEditOpen, holding the display while it lives. Input goes to
// its first child, the editor's frame.
class HostWindow {
  DisplayLock lock;  // first in, last out

 public:
  HostWindow(int width, int height, int x = 40, int y = 40);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool ok() const { return window != nullptr; }
  std::string problem() const { return ok() ? "" : "the host window could not be made"; }
  HWND handle() const { return window; }
  void* parent() const { return window; }
  // The first child window, null when there is none.
  HWND child() const;
  int childCount() const;
  // Closes the host window (as a host that tears down before closing the editor).
  void destroyWindow();

  // Mouse input at client coordinates: a move, a press or release of button
  // 1 (left), 2 (middle) or 3 (right), with the buttons and keys held so far
  // in wParam. Posted, so the message loop delivers it.
  void moveTo(int x, int y);
  void button(unsigned number, bool press);
  void shift(bool press);
  // Alt is no part of mouse messages: it is the thread's key state.
  void alt(bool press);

  // The child's pixels, row by row as 0xAARRGGBB with alpha 255, read back
  // from its DC; false when they cannot be read.
  bool capture(std::vector<uint32_t>* pixels) const;

 private:
  void post(UINT message);

  HWND window = nullptr;
  WPARAM keys = 0;  // MK_ bits held
  int pointerX = 0;
  int pointerY = 0;
};

// Dispatches every message waiting for this thread, as a host's loop does.
void PumpMessages();

// Pumps messages and calls idle every 5 ms until done() holds or ten seconds
// have passed.
bool IdleUntil(const std::function<void()>& idle, const std::function<bool()>& done);

}  // namespace trelltest
