// The editor's window inside the host's window, holding the editor's views.
// On X11 the frame has its own connection to the window system; its idle work
// (AEffGUIEditor::idle) handles the window's events there. On Windows the
// host's message loop hands them to the frame's window procedure. Events are
// repaints (double buffered, through a CDrawContext over a back buffer),
// mouse and keys.
#pragma once

#include <memory>
#include <utility>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"

namespace VSTGUI {

class VSTGUIEditorInterface;

class CFrame : public CViewContainer {
 public:
  // Creates a child window of that size in systemWindow (on X11 the window id
  // cast to a pointer, on Windows the HWND). Without a window system, or with
  // a parent that does not exist, no window is made: isOpen() answers false.
  CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
  ~CFrame() override;

  bool isOpen() const;
  // Handles the window's pending events and repaints what needs it.
  void idle();
  // Asks the window system for a repaint of the area.
  void invalidateArea(const CRect& rect);

  // Paints the views into the back buffer and shows it (used on repaints).
  void paint(const CRect& area);
  // The frame's own window id (X11: the XID; Windows: the HWND), 0 without a
  // window.
  unsigned long getWindowId() const;
  VSTGUIEditorInterface* getEditor() const { return editor; }

 private:
  // Makes the back buffer, opaque black, of the frame's size in whole pixels
  // (1 to 32768 a side); answers that size, which the window takes.
  std::pair<int, int> makeBackBuffer();
  // Asks the window system for a repaint of those pixels (never empty, all
  // inside the back buffer).
  void invalidatePixels(int left, int top, int right, int bottom);
  void handleEvents();
#ifdef _WIN32
  friend class FrameWindow;  // the window procedure of the frame's window
#endif

  struct Native;
  std::unique_ptr<Native> native;
  VSTGUIEditorInterface* editor;
  CBitmap* backBuffer;
};

// What the frame knows of its editor.
class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  CFrame* getFrame() const { return frame; }

 protected:
  CFrame* frame = nullptr;
};

}  // namespace VSTGUI
