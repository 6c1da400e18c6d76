/*
 * Carries paints, mouse events and keys from the editor's view to the runtime. Each override looks
 * up its handler in shell->callbacks when the event arrives, and a null slot only skips the call.
 * During a paint the shell's drawContext is set as well, because the flat drawing functions find
 * their target through it.
 */
#include "shell/CTrellView.h"

#include "shell/CTrell.h"

using VSTGUI::CMouseEventResult;
using VSTGUI::kMouseEventHandled;

CTrellView::CTrellView(const VSTGUI::CRect& extent, CTrell* shellIn)
    : CView(extent), shell(shellIn), rect(extent) {}

CTrellView::~CTrellView() = default;

void CTrellView::draw(VSTGUI::CDrawContext* context) {
  auto handler = shell->callbacks.OnDraw;
  if (handler == nullptr) return;
  // Set before the handler and cleared after it, so a drawing function called outside a paint
  // answers 0 instead of using a context whose paint is over.
  shell->drawContext = context;
  handler(shell, rect.right - rect.left, rect.bottom - rect.top);
  shell->drawContext = nullptr;
}

namespace {
using MouseHandler = void (*)(CTrell*, double, double, int);

// Every mouse event counts as handled, so that the moves and the release
// after a press come to this view.
CMouseEventResult ForwardMouse(CTrell* shell, MouseHandler handler, const VSTGUI::CPoint& where, long buttons) {
  if (handler != nullptr) handler(shell, where.x, where.y, static_cast<int>(buttons));
  return kMouseEventHandled;
}

using KeyHandler = void (*)(CTrell*, int, int, int);

// The answer is 1 even with a null slot, in line with ForwardMouse.
long ForwardKey(CTrell* shell, KeyHandler handler, const VstKeyCode& key) {
  if (handler != nullptr) handler(shell, key.character, key.modifier, key.virt);
  return 1;
}
}  // namespace

CMouseEventResult CTrellView::onMouseDown(VSTGUI::CPoint& where, const long& buttons) {
  return ForwardMouse(shell, shell->callbacks.OnMouseDown, where, buttons);
}

CMouseEventResult CTrellView::onMouseUp(VSTGUI::CPoint& where, const long& buttons) {
  return ForwardMouse(shell, shell->callbacks.OnMouseUp, where, buttons);
}

CMouseEventResult CTrellView::onMouseMoved(VSTGUI::CPoint& where, const long& buttons) {
  return ForwardMouse(shell, shell->callbacks.OnMouseMoved, where, buttons);
}

long CTrellView::onKeyDown(VstKeyCode& keyCode) { return ForwardKey(shell, shell->callbacks.OnKeyDown, keyCode); }

long CTrellView::onKeyUp(VstKeyCode& keyCode) { return ForwardKey(shell, shell->callbacks.OnKeyUp, keyCode); }
