/*
 * Opens and closes the plug-in's window at the host's request. open() builds a frame in the parent
 * window and puts one view in it; close() drops both, and the destructor calls it if a frame is
 * left. A non-null frame marks the editor as open.
 */
#include "shell/CTrellEditor.h"

#include "shell/CTrell.h"
#include "shell/CTrellView.h"

namespace {
// Clamps to the 16-bit edges of the host's rectangle: 40000 becomes 32767 instead of wrapping to a
// negative edge.
short ToERectEdge(int value) {
  if (value < -32768) return -32768;
  if (value > 32767) return 32767;
  return static_cast<short>(value);
}
}  // namespace

CTrellEditor::CTrellEditor(CTrell* shellIn, int widthIn, int heightIn)
    : AEffGUIEditor(shellIn), shell(shellIn), width(widthIn), height(heightIn) {
  rect.top = 0;
  rect.left = 0;
  rect.bottom = ToERectEdge(height);
  rect.right = ToERectEdge(width);
}

CTrellEditor::~CTrellEditor() {
  if (frame != nullptr) close();
}

bool CTrellEditor::open(void* parentWindow) {
  // A host that opens twice without closing gets a fresh frame, not a leak.
  if (frame != nullptr) close();
  const VSTGUI::CRect size(0, 0, width, height);
  auto* newFrame = new VSTGUI::CFrame(size, parentWindow, this);
  if (!newFrame->isOpen()) {
    newFrame->forget();
    return false;
  }
  AEffGUIEditor::open(parentWindow);
  frame = newFrame;
  view = new CTrellView(size, shell);
  frame->addView(view);
  return true;
}

void CTrellEditor::close() {
  if (frame != nullptr) {
    // Clearing the member first means that code reached during the teardown already finds the
    // editor closed.
    VSTGUI::CFrame* closing = frame;
    frame = nullptr;
    closing->forget();  // destroys the window, the frame and the view
  }
  view = nullptr;
  AEffGUIEditor::close();
}

void CTrellEditor::idle() {
  if (view != nullptr && frame != nullptr) {
    if (auto handler = shell->callbacks.OnEditorIdle) handler(shell);
  }
  AEffGUIEditor::idle();
}
