/*
 * The code turns X11 pointer and key data into the kit's own form. Button and modifier masks
 * become CButton bits, and a keysym becomes a VST key code through a lookup table with a Latin-1
 * fallback. Only DoubleClickTracker keeps state between calls: it compares each press with the one
 * before, so presses must reach it in the order they happened.
 */
#include "platform/gui/X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "platform/gui/GuiEnums.h"

namespace VSTGUI {

// X reports the state as it was just before the event, so a press does not yet show its own button
// here; ButtonBitOfButton supplies that one. The side buttons have no mask in the state.
long ButtonBitsOfState(unsigned state) {
  long bits = 0;
  if (state & Button1Mask) bits |= kLButton;
  if (state & Button2Mask) bits |= kMButton;
  if (state & Button3Mask) bits |= kRButton;
  if (state & ShiftMask) bits |= kShift;
  if (state & ControlMask) bits |= kControl;
  if (state & Mod1Mask) bits |= kAlt;
  return bits;
}

long ButtonBitOfButton(unsigned button) {
  switch (button) {
    case 1: return kLButton;
    case 2: return kMButton;
    case 3: return kRButton;
    case 8: return kButton4;
    case 9: return kButton5;
    default: return 0;
  }
}

// X server times are 32-bit milliseconds that wrap.
bool DoubleClickTracker::press(unsigned button, unsigned long timeMs, int x, int y) {
  // The mask keeps the difference right across the wrap even where unsigned long has 64 bits: from
  // 0xFFFFFFF0 to 0x10 gives 0x20, 32 ms. Until a press has armed the tracker, the zero start
  // values cannot match.
  const bool isDouble = armed && button == lastButton && ((timeMs - lastTime) & 0xFFFFFFFFul) <= kDoubleClickMs &&
                        std::abs(x - lastX) <= kSlopPixels && std::abs(y - lastY) <= kSlopPixels;
  // A double click disarms, so a third quick press counts as single and arms again; a fourth can
  // then complete a new pair.
  armed = !isDouble;
  lastButton = button;
  lastTime = timeMs;
  lastX = x;
  lastY = y;
  return isDouble;
}

namespace {
struct KeyMapping {
  unsigned long keysym;
  unsigned char virt;
};
// Space is listed here although it is printable, so it yields a virtual key and no character.
constexpr KeyMapping kVirtualKeys[] = {
    {XK_BackSpace, VKEY_BACK},   {XK_Tab, VKEY_TAB},          {XK_Clear, VKEY_CLEAR},
    {XK_Return, VKEY_RETURN},    {XK_Pause, VKEY_PAUSE},      {XK_Escape, VKEY_ESCAPE},
    {XK_space, VKEY_SPACE},      {XK_Next, VKEY_NEXT},        {XK_End, VKEY_END},
    {XK_Home, VKEY_HOME},        {XK_Left, VKEY_LEFT},        {XK_Up, VKEY_UP},
    {XK_Right, VKEY_RIGHT},      {XK_Down, VKEY_DOWN},        {XK_Prior, VKEY_PAGEUP},
    {XK_Select, VKEY_SELECT},    {XK_Print, VKEY_PRINT},      {XK_KP_Enter, VKEY_ENTER},
    {XK_Insert, VKEY_INSERT},    {XK_Delete, VKEY_DELETE},    {XK_Help, VKEY_HELP},
    {XK_KP_0, VKEY_NUMPAD0},     {XK_KP_1, VKEY_NUMPAD1},     {XK_KP_2, VKEY_NUMPAD2},
    {XK_KP_3, VKEY_NUMPAD3},     {XK_KP_4, VKEY_NUMPAD4},     {XK_KP_5, VKEY_NUMPAD5},
    {XK_KP_6, VKEY_NUMPAD6},     {XK_KP_7, VKEY_NUMPAD7},     {XK_KP_8, VKEY_NUMPAD8},
    {XK_KP_9, VKEY_NUMPAD9},     {XK_KP_Multiply, VKEY_MULTIPLY}, {XK_KP_Add, VKEY_ADD},
    {XK_KP_Separator, VKEY_SEPARATOR}, {XK_KP_Subtract, VKEY_SUBTRACT}, {XK_KP_Decimal, VKEY_DECIMAL},
    {XK_KP_Divide, VKEY_DIVIDE}, {XK_F1, VKEY_F1},            {XK_F2, VKEY_F2},
    {XK_F3, VKEY_F3},            {XK_F4, VKEY_F4},            {XK_F5, VKEY_F5},
    {XK_F6, VKEY_F6},            {XK_F7, VKEY_F7},            {XK_F8, VKEY_F8},
    {XK_F9, VKEY_F9},            {XK_F10, VKEY_F10},          {XK_F11, VKEY_F11},
    {XK_F12, VKEY_F12},          {XK_Num_Lock, VKEY_NUMLOCK}, {XK_Scroll_Lock, VKEY_SCROLL},
    {XK_Shift_L, VKEY_SHIFT},    {XK_Shift_R, VKEY_SHIFT},    {XK_Control_L, VKEY_CONTROL},
    {XK_Control_R, VKEY_CONTROL}, {XK_Alt_L, VKEY_ALT},       {XK_Alt_R, VKEY_ALT},
    {XK_KP_Equal, VKEY_EQUALS},
};
}  // namespace

// The keysym XK_a (0x61) gives character 97 and virt 0. A keysym neither listed nor in Latin-1
// leaves both at 0, with just the modifier bits set.
VstKeyCode KeyCodeOf(unsigned long keysym, unsigned state) {
  VstKeyCode code{};
  for (const KeyMapping& mapping : kVirtualKeys) {
    if (mapping.keysym == keysym) {
      code.virt = mapping.virt;
      break;
    }
  }
  // Printable Latin-1 keys carry their character; the keysym is the code.
  if (code.virt == 0 && keysym >= 0x20 && keysym <= 0xFF) code.character = static_cast<VstInt32>(keysym);
  if (state & ShiftMask) code.modifier |= MODIFIER_SHIFT;
  if (state & Mod1Mask) code.modifier |= MODIFIER_ALTERNATE;
  if (state & ControlMask) code.modifier |= MODIFIER_CONTROL;
  return code;
}

}  // namespace VSTGUI
