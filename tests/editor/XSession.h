// What the editor tests need of the X server: whether there is one, a host
// window, input sent with the XTest extension and a look at window trees.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/plughost/EditorWindow.h"

namespace trelltest {

// Whether the current DISPLAY can be opened (tests skip when it cannot);
// keeps one connection open from then on.
bool HaveDisplay();

// Holds the X server for one test at a time, across test processes: tests
// that run in parallel would otherwise share the pointer and cover each
// other's windows (a covered window reads back the other's pixels).
class XDisplayLock {
 public:
  XDisplayLock();
  ~XDisplayLock();
  XDisplayLock(const XDisplayLock&) = delete;
  XDisplayLock& operator=(const XDisplayLock&) = delete;

 private:
  int fd = -1;
};

// A host window of the editor's size with XTest input into it.
class XSession {
  XDisplayLock lock;  // first in, last out

 public:
  XSession(int width, int height);
  bool ok() const { return window != nullptr && window->ok() && hasXTest; }
  const std::string& problem() const { return error; }
  void* parent() const { return window->parentPointer(); }

  // Input as a user gives it, at window coordinates.
  void moveTo(int x, int y);
  void button(unsigned number, bool press);
  void shift(bool press);
  // How many child windows the host window has.
  int childCount();
  // The host window's pixels, the editor's included (see EditorWindow).
  bool capture(std::vector<uint32_t>* pixels) const { return window->capture(pixels); }
  // Closes the host window (as a host that tears down before closing the editor).
  void destroyWindow() { window.reset(); }

  std::unique_ptr<plughost::EditorWindow> window;

 private:
  std::string error;
  bool hasXTest = false;
};

// Calls idle every 5 ms until done() holds or a second has passed.
bool IdleUntil(const std::function<void()>& idle, const std::function<bool()>& done);

// Open file descriptors of this process (X connections are sockets).
int OpenDescriptorCount();

}  // namespace trelltest
