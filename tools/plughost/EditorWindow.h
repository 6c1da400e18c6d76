// A top-level X11 window for a plug-in's editor, as a DAW gives one: the
// plug-in opens its editor inside it, and the host reads back what it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace plughost {

class EditorWindow {
 public:
  // Opens the current X display (DISPLAY) and maps a window of that size,
  // filled with kBackground until the editor paints over it. ok() is false,
  // with a one-line reason in *error, when that cannot be done.
  EditorWindow(int width, int height, std::string* error);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  bool ok() const { return display_ != nullptr && window_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // What effEditOpen is given on Linux: the window id as a pointer.
  void* parentPointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }
  unsigned long windowId() const { return window_; }
  // The host's own connection (a Display*), for tests that send input.
  void* display() const { return display_; }

  // The window's pixels, children included, row by row as 0xAARRGGBB with
  // alpha 255; false when they cannot be read.
  bool capture(std::vector<uint32_t>* pixels) const;
  // Whether every pixel of a capture still shows the background.
  bool showsOnlyBackground(const std::vector<uint32_t>& pixels) const;

  // Handles (and drops) the window's own events so they do not pile up.
  void drainEvents();

  static constexpr uint32_t kBackground = 0xFFFF00FFu;  // magenta: no editor shows it

 private:
  ::_XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  int width_;
  int height_;
};

// Writes 0xAARRGGBB pixels as an opaque RGB PNG file.
bool WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path,
              std::string* error);

}  // namespace plughost
