// The editor's idle calls and mouse events.
#include "platform/gui/GuiEnums.h"
#include "runtime/TMorvane.h"
#include "runtime/TrellHandlers.h"

namespace {

constexpr double kMouseRedrawRate = 30.0;

// The effect's MouseButtonFlags from the kit's CButton bits; other bits drop.
double ButtonFlagsOf(int buttons) {
  int flags = 0;
  if (buttons & VSTGUI::kLButton) flags |= MouseLeft;
  if (buttons & VSTGUI::kRButton) flags |= MouseRight;
  if (buttons & VSTGUI::kControl) flags |= MouseControl;
  if (buttons & VSTGUI::kShift) flags |= MouseShift;
  if (buttons & VSTGUI::kAlt) flags |= MouseAlt;
  if (buttons & VSTGUI::kMButton) flags |= MouseMiddle;
  return static_cast<double>(flags);
}

// Any mouse event keeps the editor redrawing at least 30 times a second.
TMorvane* TrackMouse(CTrell* shell, double x, double y) {
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return nullptr;
  effect->MouseX = x;
  effect->MouseY = y;
  if (effect->RedrawRate < kMouseRedrawRate) effect->RedrawRate = kMouseRedrawRate;
  return effect;
}

}  // namespace

void OnEditorIdle(CTrell* shell) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoEditorIdle();
}

void OnMouseDown(CTrell* shell, double x, double y, int buttons) {
  if (TMorvane* effect = TrackMouse(shell, x, y)) effect->MouseButtons = ButtonFlagsOf(buttons);
}

void OnMouseUp(CTrell* shell, double x, double y, int /*buttons*/) {
  if (TMorvane* effect = TrackMouse(shell, x, y)) effect->MouseButtons = 0.0;
}

void OnMouseMoved(CTrell* shell, double x, double y, int /*buttons*/) { TrackMouse(shell, x, y); }
