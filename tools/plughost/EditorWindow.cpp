/*
 * Gives a plug-in a mapped X window to draw in, reads that window back as 0xAARRGGBB pixels and
 * writes such pixels to a PNG. The constructor stores the display and window only after the server
 * reports the window mapped, and drainEvents and capture check ok() before they use them. A caller
 * drains events, captures, then compares the result with the background to learn whether anything
 * was drawn. WritePng needs no window.
 */
#include "tools/plughost/EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <thread>

namespace plughost {

namespace {

// The bit position and width of a visual's colour mask, to read pixels of
// any TrueColor depth.
struct Channel {
  int shift = 0;
  int bits = 0;
};
// A zero mask must return early, since the first loop would never find a set bit. For 0x07E0 that
// loop stops at shift 5 and the second counts 6 bits.
Channel ChannelOf(unsigned long mask) {
  Channel channel;
  if (mask == 0) return channel;
  while (((mask >> channel.shift) & 1ul) == 0) ++channel.shift;
  while (((mask >> (channel.shift + channel.bits)) & 1ul) != 0) ++channel.bits;
  return channel;
}
// Scales the field by its own maximum, so a full field gives 255 at any width: with 5 bits, 31
// becomes 255 and 16 becomes 16 * 255 / 31 = 131.
uint32_t Component(unsigned long pixel, const Channel& channel) {
  if (channel.bits == 0) return 0;
  const unsigned long value = (pixel >> channel.shift) & ((1ul << channel.bits) - 1ul);
  return static_cast<uint32_t>(value * 255ul / ((1ul << channel.bits) - 1ul));
}

// XGetImage fails with an X error when the window is not viewable or reaches
// past the screen; Xlib's default handler would end the program. The error is
// only noted, and the capture answers false.
bool captureFailed = false;
int NoteCaptureError(Display*, XErrorEvent*) {
  captureFailed = true;
  return 0;
}

}  // namespace

EditorWindow::EditorWindow(int width, int height, std::string* error) : width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    if (error != nullptr) *error = "the editor's size is unusable";
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    if (error != nullptr) *error = "cannot open the X display (is DISPLAY set?)";
    return;
  }
  const int screen = DefaultScreen(display);
  XColor background{};
  background.red = 0xFFFF;
  background.green = 0;
  background.blue = 0xFFFF;
  background.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(display, DefaultColormap(display, screen), &background);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, BlackPixel(display, screen), background.pixel);
  XStoreName(display, window, "plughost editor");
  XSizeHints hints{};
  // Equal minimum and maximum ask the window manager to keep the size, as capture reads exactly
  // width_ by height_ pixels.
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, window, &hints);
  // Select events before mapping, or the MapNotify awaited below could be missed.
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  XMapWindow(display, window);
  // Wait (briefly) until the server has made it viewable.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool mapped = false;
  while (!mapped && std::chrono::steady_clock::now() < deadline) {
    // XPending also flushes queued requests, so the map request reaches the server without a
    // separate XFlush.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.window == window) mapped = true;
    }
    if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!mapped) {
    if (error != nullptr) *error = "the X server did not map the editor window";
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return;
  }
  // Stored only now: the failure paths above release their local handles themselves, and the
  // destructor must not do so again.
  display_ = display;
  window_ = window;
}

EditorWindow::~EditorWindow() {
  if (display_ == nullptr) return;
  if (window_ != 0) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

// Reads and discards what has arrived, so the event queue does not grow while the editor idles.
void EditorWindow::drainEvents() {
  if (!ok()) return;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

bool EditorWindow::capture(std::vector<uint32_t>* pixels) const {
  if (!ok() || pixels == nullptr) return false;
  // Finishes earlier requests first, so that their errors go to the previous handler and are not
  // taken for a failed capture.
  XSync(display_, False);
  captureFailed = false;
  const XErrorHandler previous = XSetErrorHandler(&NoteCaptureError);
  XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                            AllPlanes, ZPixmap);
  XSync(display_, False);
  XSetErrorHandler(previous);
  if (image == nullptr || captureFailed) {
    if (image != nullptr) XDestroyImage(image);
    return false;
  }
  const Channel red = ChannelOf(image->red_mask), green = ChannelOf(image->green_mask),
                blue = ChannelOf(image->blue_mask);
  pixels->assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      (*pixels)[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
          0xFF000000u | (Component(pixel, red) << 16) | (Component(pixel, green) << 8) | Component(pixel, blue);
    }
  }
  XDestroyImage(image);
  return true;
}

// One differing pixel is enough for false; an empty vector gives true.
bool EditorWindow::showsOnlyBackground(const std::vector<uint32_t>& pixels) const {
  for (uint32_t pixel : pixels) {
    if (pixel != kBackground) return false;
  }
  return true;
}

bool WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path,
              std::string* error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    if (error != nullptr) *error = "no pixels to write";
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by cairo's stride in bytes, not by width. RGB24 ignores the top byte of
    // each pixel, so alpha is dropped.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  // Cairo must be told that the pixels were changed directly before it reads the surface again.
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error != nullptr) *error = "cannot write " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace plughost
