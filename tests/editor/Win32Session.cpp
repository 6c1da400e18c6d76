/*
 * Gives the editor tests a native host window, posts mouse messages to its first child and reads
 * that child's pixels back. A HostWindow holds the display mutex for its whole life. Moves and
 * button changes update the stored pointer or key bits and then post a message carrying both, so
 * the editor sees nothing until PumpMessages or IdleUntil runs. Windows ties a window's messages
 * to the thread that created it, so one thread must create, pump and destroy it.
 */
#include "tests/editor/Win32Session.h"

#include <chrono>

namespace trelltest {

namespace {

constexpr char kHostClass[] = "TrellTestHostWindow";

// The static runs the registration once per process, since registering the same class name again
// would fail. Later windows reuse the first result, even a failure.
bool RegisterHostClass() {
  static const bool registered = [] {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    // Magenta where no editor has painted.
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = kHostClass;
    return RegisterClassExA(&windowClass) != 0;
  }();
  return registered;
}

// Positions left of or above the child are negative and must survive packing into 16 bits: -1
// becomes 0xFFFF, which reads back as -1 when taken as a signed short.
LPARAM PointParam(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

}  // namespace

DisplayLock::DisplayLock() {
  mutex = CreateMutexA(nullptr, FALSE, "Local\\TrellEditorTestsDisplay");
  // An owner that ended without releasing leaves it abandoned, and ours.
  if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
}

DisplayLock::~DisplayLock() {
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

HostWindow::HostWindow(int width, int height, int x, int y) {
  if (!RegisterHostClass()) return;
  window = CreateWindowExA(0, kHostClass, "editor host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // The real pointer keeps clear, so that only the tests' input arrives.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  PumpMessages();
}

HostWindow::~HostWindow() {
  destroyWindow();
  // The thread's key state outlives the window, so a held Alt would carry over into the next test
  // on this thread. The display mutex is released only after this body.
  alt(false);
}

void HostWindow::destroyWindow() {
  // IsWindow covers a window that was already destroyed some other way. The handle is then
  // cleared, so the destructor can call this again after a test did.
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  window = nullptr;
  PumpMessages();
}

HWND HostWindow::child() const { return window != nullptr ? GetWindow(window, GW_CHILD) : nullptr; }

int HostWindow::childCount() const {
  int count = 0;
  for (HWND c = child(); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ++count;
  return count;
}

void HostWindow::post(UINT message) { PostMessageA(child(), message, keys, PointParam(pointerX, pointerY)); }

void HostWindow::moveTo(int x, int y) {
  pointerX = x;
  pointerY = y;
  post(WM_MOUSEMOVE);
}

void HostWindow::button(unsigned number, bool press) {
  const WPARAM bit = number == 1 ? MK_LBUTTON : number == 2 ? MK_MBUTTON : MK_RBUTTON;
  if (press) {
    // The bit changes before the post, as in the system's own messages: a left press carries
    // MK_LBUTTON and its release does not.
    keys |= bit;
  } else {
    keys &= ~bit;
  }
  const UINT down = number == 1 ? WM_LBUTTONDOWN : number == 2 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
  const UINT up = number == 1 ? WM_LBUTTONUP : number == 2 ? WM_MBUTTONUP : WM_RBUTTONUP;
  post(press ? down : up);
}

// Nothing is posted here; the next move or button message carries the new state.
void HostWindow::shift(bool press) {
  if (press) {
    keys |= MK_SHIFT;
  } else {
    keys &= ~static_cast<WPARAM>(MK_SHIFT);
  }
}

void HostWindow::alt(bool press) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return;
  state[VK_MENU] = press ? 0x80 : 0;
  SetKeyboardState(state);
}

bool HostWindow::capture(std::vector<uint32_t>* pixels) const {
  HWND source = child();
  RECT area = {};
  if (source == nullptr || !GetClientRect(source, &area)) return false;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  HDC sourceDC = GetDC(source);
  if (sourceDC == nullptr) return false;
  bool read = false;
  HDC memoryDC = CreateCompatibleDC(sourceDC);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = memoryDC != nullptr ? CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (dib != nullptr) {
    HGDIOBJ previous = SelectObject(memoryDC, dib);
    if (BitBlt(memoryDC, 0, 0, width, height, sourceDC, 0, 0, SRCCOPY)) {
      // GDI may batch the blit, so it must be finished before the bitmap's memory is read
      // directly.
      GdiFlush();
      const auto* row = static_cast<const uint32_t*>(bits);
      pixels->assign(row, row + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      // The top byte of a 32-bit BI_RGB pixel is unused, so alpha is set here to make captures
      // comparable.
      for (uint32_t& pixel : *pixels) pixel |= 0xFF000000u;
      read = true;
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
    // first.
    SelectObject(memoryDC, previous);
    DeleteObject(dib);
  }
  if (memoryDC != nullptr) DeleteDC(memoryDC);
  ReleaseDC(source, sourceDC);
  return read;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool IdleUntil(const std::function<void()>& idle, const std::function<bool()>& done) {
  // Generous for loaded machines; only failures wait it out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    PumpMessages();
    idle();
    // Tested after idle, so idle runs at least once even if the condition already holds.
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

}  // namespace trelltest
