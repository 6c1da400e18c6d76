/*
 * Drives the editor tests' X host window with synthetic input and serialises test programs through
 * a lock file. Input goes through the XTest extension on the window's own connection, so it acts
 * on the server's real pointer and keyboard rather than on one window. Each input call ends in
 * XSync, which returns once the server has processed the request. Input and childCount need a live
 * window, so they must not follow destroyWindow.
 */
#include "tests/editor/XSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace trelltest {

// An X server resets when its last client leaves and drops connections made
// meanwhile; a connection held for the whole test program keeps it up. The
// first one may meet a reset caused by another test program, so it retries.
bool HaveDisplay() {
  static Display* keeper = nullptr;
  if (keeper != nullptr) return true;
  if (std::getenv("DISPLAY") == nullptr) return false;
  // Ten attempts with 50 ms pauses ride out a reset of about half a second.
  for (int attempt = 0; attempt < 10 && keeper == nullptr; ++attempt) {
    keeper = XOpenDisplay(nullptr);
    if (keeper == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return keeper != nullptr;
}

XDisplayLock::XDisplayLock() {
  const char* display = std::getenv("DISPLAY");
  std::string path = "/tmp/trell-editor-tests-display";
  // Each display gets its own lock file: ":0" gives "/tmp/trell-editor-tests-display:0.lock".
  // Slashes are replaced because they would name directories.
  for (const char* c = display != nullptr ? display : ""; *c != '\0'; ++c) path += (*c == '/' ? '_' : *c);
  // O_CLOEXEC keeps the descriptor out of programs started from the test, which would otherwise
  // hold the lock after this process closes it.
  fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) flock(fd, LOCK_EX);
}

XDisplayLock::~XDisplayLock() {
  if (fd >= 0) close(fd);  // releases the lock
}

XSession::XSession(int width, int height) {
  window = std::make_unique<plughost::EditorWindow>(width, height, &error);
  if (!window->ok()) return;
  int event = 0, errorBase = 0, major = 0, minor = 0;
  hasXTest = XTestQueryExtension(static_cast<Display*>(window->display()), &event, &errorBase, &major, &minor);
  if (!hasXTest) error = "the X server has no XTest extension";
}

void XSession::moveTo(int x, int y) {
  auto* display = static_cast<Display*>(window->display());
  int rootX = 0, rootY = 0;
  Window child = 0;
  // XTest takes root coordinates: with the window's origin at (100, 50), moving to (10, 20) sends
  // (110, 70).
  XTranslateCoordinates(display, window->windowId(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, 0);
  XSync(display, False);
}

void XSession::button(unsigned number, bool press) {
  auto* display = static_cast<Display*>(window->display());
  XTestFakeButtonEvent(display, number, press ? True : False, 0);
  XSync(display, False);
}

void XSession::shift(bool press) {
  auto* display = static_cast<Display*>(window->display());
  // Key codes depend on the server's keyboard mapping, so the code is looked up from the keysym.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), press ? True : False, 0);
  XSync(display, False);
}

int XSession::childCount() {
  auto* display = static_cast<Display*>(window->display());
  Window root = 0, parentWindow = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window->windowId(), &root, &parentWindow, &children, &count) == 0) return -1;
  // The list is null when there are no children; otherwise Xlib leaves it to the caller to free.
  if (children != nullptr) XFree(children);
  return static_cast<int>(count);
}

bool IdleUntil(const std::function<void()>& idle, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // generous for loaded machines; only failures wait it out
  while (std::chrono::steady_clock::now() < deadline) {
    idle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The total includes the "." and ".." entries and the descriptor opendir holds, so compare two
// readings rather than using one as an exact count.
int OpenDescriptorCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace trelltest
