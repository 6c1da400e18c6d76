// The frame on Windows: a child window of the host's window, of a window
// class of the plug-in's module, painted from the frame's back buffer inside
// WM_PAINT. The host's message loop dispatches the window's messages to the
// window procedure, which finds its frame in the window's user data.
#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <mutex>

#include "platform/gui/CFrame.h"
#include "platform/gui/GdiplusSession.h"
#include "platform/gui/Win32Input.h"
#include "platform/os/OsServices.h"

namespace VSTGUI {

class FrameWindow {
 public:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

constexpr char kClassName[] = "TrellEditorFrame";

// The module that registers the class and owns the windows: the plug-in file
// as DllMain recorded it, or else the module holding the window procedure.
HINSTANCE FrameModule() {
  if (hInstance != nullptr) return static_cast<HINSTANCE>(hInstance);
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&FrameWindow::procedure), &module);
  return module;
}

// The window class lives while some frame uses it. A class outlives the DLL
// that registered it, so the last frame unregisters it: a later load of the
// plug-in at another address registers it anew. Instances may open editors
// on different threads.
std::mutex classMutex;
int classUsers = 0;
HINSTANCE classModule = nullptr;

bool AcquireClass(HINSTANCE module) {
  std::lock_guard<std::mutex> lock(classMutex);
  if (classUsers == 0) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &FrameWindow::procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr;  // the frame paints every pixel itself
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    classModule = module;
  }
  ++classUsers;
  return true;
}

void ReleaseClass() {
  std::lock_guard<std::mutex> lock(classMutex);
  if (--classUsers == 0) {
    UnregisterClassA(kClassName, classModule);
    classModule = nullptr;
  }
}

CFrame* FrameOf(HWND window) { return reinterpret_cast<CFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

}  // namespace

struct CFrame::Native {
  GdiplusSession session;  // GDI+ runs as long as the frame, not paint by paint
  HWND window = nullptr;
  HDC paintDC = nullptr;  // the DC of the WM_PAINT in progress
  bool holdsClass = false;
};

CFrame::CFrame(const CRect& sizeIn, void* systemWindow, VSTGUIEditorInterface* editorIn)
    : CViewContainer(sizeIn), native(new Native), editor(editorIn) {
  frame = this;
  const auto [width, height] = makeBackBuffer();

  auto* parent = static_cast<HWND>(systemWindow);
  if (parent == nullptr || !IsWindow(parent)) return;
  HINSTANCE module = FrameModule();
  if (!AcquireClass(module)) return;
  native->holdsClass = true;
  // WM_NCCREATE stores the frame with the window (and the window here).
  CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height, parent, nullptr,
                  module, this);
}

CFrame::~CFrame() {
  removeAllViews();
  if (native->window != nullptr) {
    // No message of the window's last moments may reach a frame half gone.
    SetWindowLongPtrA(native->window, GWLP_USERDATA, 0);
    DestroyWindow(native->window);
    native->window = nullptr;
  }
  if (native->holdsClass) ReleaseClass();
  backBuffer->forget();
}

bool CFrame::isOpen() const { return native->window != nullptr; }

unsigned long CFrame::getWindowId() const {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(native->window));
}

void CFrame::invalidatePixels(int left, int top, int right, int bottom) {
  const RECT dirty = {left, top, right, bottom};
  InvalidateRect(native->window, &dirty, FALSE);
}

void CFrame::paint(const CRect&) {
  {
    CDrawContext context(backBuffer);
    draw(&context);
  }
  if (!isOpen()) return;
  HDC dc = native->paintDC != nullptr ? native->paintDC : GetDC(native->window);
  if (dc == nullptr) return;
  // The whole buffer, top row first; the DC's clip keeps it to the area.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = backBuffer->pixelWidth();
  info.bmiHeader.biHeight = -backBuffer->pixelHeight();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const auto rows = static_cast<UINT>(backBuffer->pixelHeight());
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(backBuffer->pixelWidth()), rows, 0, 0, 0, rows,
                    backBuffer->pixels(), &info, DIB_RGB_COLORS);
  if (dc != native->paintDC) ReleaseDC(native->window, dc);
}

void CFrame::idle() {
  if (!isOpen()) return;
  handleEvents();
}

// The host's message loop delivers the window's messages; idle only has a
// pending repaint done now.
void CFrame::handleEvents() { UpdateWindow(native->window); }

LRESULT CALLBACK FrameWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* owner = static_cast<CFrame*>(created->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    if (owner != nullptr) owner->native->window = window;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CFrame* owner = FrameOf(window);
  if (owner == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      // Destroyed with the host's window, before the frame goes.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      owner->native->window = nullptr;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc == nullptr) return 0;
      // Views may close the editor from here; keep the frame alive meanwhile.
      owner->remember();
      owner->native->paintDC = dc;
      owner->paint(CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom));
      owner->native->paintDC = nullptr;
      EndPaint(window, &paint);
      owner->forget();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_XBUTTONUP:
    case WM_MOUSEMOVE: {
      const MouseEvent event = MouseEventOf(message, wParam, GetKeyState(VK_MENU) < 0);
      if (event.action == MouseAction::kNone) break;
      CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      owner->remember();
      if (event.action == MouseAction::kPress) {
        // Moves and the release reach the frame even outside its window.
        SetCapture(window);
        owner->onMouseDown(where, event.buttons);
      } else if (event.action == MouseAction::kRelease) {
        if (!AnyButtonHeld(wParam) && GetCapture() == window) ReleaseCapture();
        owner->onMouseUp(where, event.buttons);
      } else {
        owner->onMouseMoved(where, event.buttons);
      }
      owner->forget();
      // The side-button messages want TRUE from a window that handled them.
      return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP || message == WM_XBUTTONDBLCLK ? TRUE : 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const auto virtualKey = static_cast<unsigned>(wParam);
      const bool extended = (static_cast<uintptr_t>(lParam) & (1u << 24)) != 0;
      VstKeyCode code = KeyCodeOf(virtualKey, extended, MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR) & 0xFFFFu,
                                  GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
      owner->remember();
      const long taken = message == WM_KEYDOWN ? owner->onKeyDown(code) : owner->onKeyUp(code);
      owner->forget();
      if (taken > 0) return 0;
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace VSTGUI
