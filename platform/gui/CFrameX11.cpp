// The frame on X11: a child window of the host's window on a display
// connection of its own, painted with cairo from the frame's back buffer.
// Every use of the connection runs inside an ErrorTrap, so that an X error
// of ours (for instance a window the host destroyed before closing the
// editor) is noted instead of reaching the host's error handler, which may
// end the process.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gui/CFrame.h"
#include "platform/gui/X11Input.h"

namespace VSTGUI {

namespace {

// Catches X errors of the displays being trapped and hands the others on to
// the handler that was there before. UI thread only, like all of the kit.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* connection) : display(connection) {
    if (trapped.empty()) previous = XSetErrorHandler(&Handle);
    trapped.push_back(Entry{connection, false});
  }
  ~ErrorTrap() {
    XSync(display, False);
    trapped.pop_back();
    if (trapped.empty()) XSetErrorHandler(previous);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether an error of this display has arrived since the trap was set.
  bool failed() {
    XSync(display, False);
    return trapped.back().failed;
  }

 private:
  struct Entry {
    Display* display;
    bool failed;
  };
  static int Handle(Display* display, XErrorEvent* error) {
    for (Entry& entry : trapped) {
      if (entry.display == display) {
        entry.failed = true;
        return 0;
      }
    }
    return previous != nullptr ? previous(display, error) : 0;
  }

  Display* display;
  static std::vector<Entry> trapped;
  static XErrorHandler previous;
};

std::vector<ErrorTrap::Entry> ErrorTrap::trapped;
XErrorHandler ErrorTrap::previous = nullptr;

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask;

}  // namespace

struct CFrame::Native {
  Display* display = nullptr;
  Window window = 0;
  cairo_surface_t* windowSurface = nullptr;
  bool windowGone = false;  // destroyed by the host, or broken
  DoubleClickTracker clicks;
};

CFrame::CFrame(const CRect& sizeIn, void* systemWindow, VSTGUIEditorInterface* editorIn)
    : CViewContainer(sizeIn), native(new Native), editor(editorIn) {
  frame = this;
  const auto [width, height] = makeBackBuffer();

  const auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(systemWindow));
  if (parent == 0) return;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;

  Window window = 0;
  Visual* visual = nullptr;
  {
    ErrorTrap trap(display);
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(display, parent, &parentAttributes) != 0 && !trap.failed()) {
      XSetWindowAttributes attributes{};
      attributes.background_pixmap = None;  // the frame paints every pixel itself
      attributes.event_mask = kEventMask;
      window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask,
                             &attributes);
      visual = parentAttributes.visual;
      XMapWindow(display, window);
      if (trap.failed()) {
        XDestroyWindow(display, window);
        window = 0;
      }
    }
  }
  if (window == 0) {
    XCloseDisplay(display);
    return;
  }
  native->display = display;
  native->window = window;
  native->windowSurface = cairo_xlib_surface_create(display, window, visual, width, height);
}

CFrame::~CFrame() {
  removeAllViews();
  if (native->display != nullptr) {
    {
      ErrorTrap trap(native->display);
      if (native->windowSurface != nullptr) {
        cairo_surface_finish(native->windowSurface);
        cairo_surface_destroy(native->windowSurface);
      }
      if (!native->windowGone) XDestroyWindow(native->display, native->window);
    }
    XCloseDisplay(native->display);
  }
  backBuffer->forget();
}

bool CFrame::isOpen() const { return native->display != nullptr && !native->windowGone; }

unsigned long CFrame::getWindowId() const { return isOpen() ? native->window : 0; }

void CFrame::invalidatePixels(int left, int top, int right, int bottom) {
  ErrorTrap trap(native->display);
  // With exposures on, the server answers with an Expose of the area.
  XClearArea(native->display, native->window, left, top, static_cast<unsigned>(right - left),
             static_cast<unsigned>(bottom - top), True);
  if (trap.failed()) native->windowGone = true;
}

void CFrame::paint(const CRect& area) {
  {
    CDrawContext context(backBuffer);
    draw(&context);
  }
  if (!isOpen() || native->windowSurface == nullptr) return;
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(backBuffer->pixels()), CAIRO_FORMAT_ARGB32, backBuffer->pixelWidth(),
      backBuffer->pixelHeight(), backBuffer->strideBytes());
  cairo_t* cr = cairo_create(native->windowSurface);
  cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_flush(native->windowSurface);
}

void CFrame::idle() {
  if (!isOpen()) return;
  // Views may close the editor from an event; keep the frame alive meanwhile.
  remember();
  handleEvents();
  forget();
}

void CFrame::handleEvents() {
  Display* display = native->display;
  ErrorTrap trap(display);
  // The round trip brings in the Expose events of earlier invalidations.
  XSync(display, False);
  CRect dirty;
  while (isOpen() && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.xany.window != native->window) continue;
    switch (event.type) {
      case Expose: {
        const XExposeEvent& e = event.xexpose;
        dirty = dirty.united(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
        break;
      }
      case ButtonPress: {
        const XButtonEvent& e = event.xbutton;
        long buttons = ButtonBitOfButton(e.button);
        if (buttons == 0) break;  // the wheel
        buttons |= ButtonBitsOfState(e.state) & (kShift | kControl | kAlt);
        if (native->clicks.press(e.button, e.time, e.x, e.y)) buttons |= kDoubleClick;
        CPoint where(e.x, e.y);
        onMouseDown(where, buttons);
        break;
      }
      case ButtonRelease: {
        const XButtonEvent& e = event.xbutton;
        long buttons = ButtonBitOfButton(e.button);
        if (buttons == 0) break;
        buttons |= ButtonBitsOfState(e.state) & (kShift | kControl | kAlt);
        CPoint where(e.x, e.y);
        onMouseUp(where, buttons);
        break;
      }
      case MotionNotify: {
        const XMotionEvent& e = event.xmotion;
        CPoint where(e.x, e.y);
        onMouseMoved(where, ButtonBitsOfState(e.state));
        break;
      }
      case KeyPress:
      case KeyRelease: {
        XKeyEvent& e = event.xkey;
        KeySym keysym = 0;
        char text[8];
        XLookupString(&e, text, sizeof(text), &keysym, nullptr);
        VstKeyCode code = KeyCodeOf(keysym, e.state);
        if (event.type == KeyPress) {
          onKeyDown(code);
        } else {
          onKeyUp(code);
        }
        break;
      }
      case DestroyNotify:
        if (event.xdestroywindow.window == native->window) native->windowGone = true;
        break;
      default:
        break;
    }
  }
  if (isOpen() && !dirty.isEmpty()) paint(dirty);
  if (trap.failed()) native->windowGone = true;
}

}  // namespace VSTGUI
