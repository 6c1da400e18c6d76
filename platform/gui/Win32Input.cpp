/*
 * Translates the parameters of Win32 mouse and key messages into the kit's button bits and
 * VstKeyCode. MouseEventOf builds on ButtonBitsOfKeyState for modifiers and held buttons, while
 * KeyCodeOf looks keys up in a table of its own. Nothing is stored between calls, so the caller
 * supplies what the mouse message's wParam doesn't carry, such as the state of Alt.
 */
#include "platform/gui/Win32Input.h"

#include <windows.h>

#include "platform/gui/GuiEnums.h"

namespace VSTGUI {

// Flags are mapped one by one because the kit's bits have other values: MK_LBUTTON | MK_SHIFT,
// 0x0005, becomes kLButton | kShift, 2 + 16 = 18. Alt has no MK_ flag, so kAlt is not set here.
long ButtonBitsOfKeyState(uintptr_t keys) {
  long bits = 0;
  if (keys & MK_LBUTTON) bits |= kLButton;
  if (keys & MK_MBUTTON) bits |= kMButton;
  if (keys & MK_RBUTTON) bits |= kRButton;
  if (keys & MK_XBUTTON1) bits |= kButton4;
  if (keys & MK_XBUTTON2) bits |= kButton5;
  if (keys & MK_SHIFT) bits |= kShift;
  if (keys & MK_CONTROL) bits |= kControl;
  return bits;
}

// Shift and Control share the word with the buttons and are masked out, so Control alone answers
// false.
bool AnyButtonHeld(uintptr_t keys) {
  return (keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) != 0;
}

MouseEvent MouseEventOf(unsigned message, uintptr_t wParam, bool altDown) {
  // Held buttons are dropped here, so a press or release names only the button that changed: a
  // right press with the left held gives kRButton without kLButton.
  const long modifiers = (ButtonBitsOfKeyState(wParam) & (kShift | kControl)) | (altDown ? kAlt : 0);
  // The side buttons name themselves in the high word of wParam.
  const long sideButton = HIWORD(wParam) == XBUTTON1 ? kButton4 : HIWORD(wParam) == XBUTTON2 ? kButton5 : 0;
  switch (message) {
    case WM_LBUTTONDOWN: return {MouseAction::kPress, kLButton | modifiers};
    case WM_MBUTTONDOWN: return {MouseAction::kPress, kMButton | modifiers};
    case WM_RBUTTONDOWN: return {MouseAction::kPress, kRButton | modifiers};
    // A high word naming neither side button turns into kNone, so no press is reported without its
    // button.
    case WM_XBUTTONDOWN: return {sideButton != 0 ? MouseAction::kPress : MouseAction::kNone, sideButton | modifiers};
    case WM_LBUTTONDBLCLK: return {MouseAction::kPress, kLButton | kDoubleClick | modifiers};
    case WM_MBUTTONDBLCLK: return {MouseAction::kPress, kMButton | kDoubleClick | modifiers};
    case WM_RBUTTONDBLCLK: return {MouseAction::kPress, kRButton | kDoubleClick | modifiers};
    case WM_XBUTTONDBLCLK:
      return {sideButton != 0 ? MouseAction::kPress : MouseAction::kNone, sideButton | kDoubleClick | modifiers};
    case WM_LBUTTONUP: return {MouseAction::kRelease, kLButton | modifiers};
    case WM_MBUTTONUP: return {MouseAction::kRelease, kMButton | modifiers};
    case WM_RBUTTONUP: return {MouseAction::kRelease, kRButton | modifiers};
    case WM_XBUTTONUP: return {sideButton != 0 ? MouseAction::kRelease : MouseAction::kNone, sideButton | modifiers};
    case WM_MOUSEMOVE:
      // A move has no changed button, so the held ones stay in, which lets a drag be told from
      // hovering.
      return {MouseAction::kMove, (ButtonBitsOfKeyState(wParam) & ~(kShift | kControl)) | modifiers};
    default: return {MouseAction::kNone, 0};
  }
}

namespace {
struct KeyMapping {
  unsigned virtualKey;
  unsigned char virt;
};
constexpr KeyMapping kVirtualKeys[] = {
    {VK_BACK, VKEY_BACK},         {VK_TAB, VKEY_TAB},           {VK_CLEAR, VKEY_CLEAR},
    {VK_RETURN, VKEY_RETURN},     {VK_PAUSE, VKEY_PAUSE},       {VK_ESCAPE, VKEY_ESCAPE},
    {VK_SPACE, VKEY_SPACE},       {VK_NEXT, VKEY_NEXT},         {VK_END, VKEY_END},
    {VK_HOME, VKEY_HOME},         {VK_LEFT, VKEY_LEFT},         {VK_UP, VKEY_UP},
    {VK_RIGHT, VKEY_RIGHT},       {VK_DOWN, VKEY_DOWN},         {VK_PRIOR, VKEY_PAGEUP},
    {VK_SELECT, VKEY_SELECT},     {VK_PRINT, VKEY_PRINT},       {VK_SNAPSHOT, VKEY_SNAPSHOT},
    {VK_INSERT, VKEY_INSERT},     {VK_DELETE, VKEY_DELETE},     {VK_HELP, VKEY_HELP},
    {VK_NUMPAD0, VKEY_NUMPAD0},   {VK_NUMPAD1, VKEY_NUMPAD1},   {VK_NUMPAD2, VKEY_NUMPAD2},
    {VK_NUMPAD3, VKEY_NUMPAD3},   {VK_NUMPAD4, VKEY_NUMPAD4},   {VK_NUMPAD5, VKEY_NUMPAD5},
    {VK_NUMPAD6, VKEY_NUMPAD6},   {VK_NUMPAD7, VKEY_NUMPAD7},   {VK_NUMPAD8, VKEY_NUMPAD8},
    {VK_NUMPAD9, VKEY_NUMPAD9},   {VK_MULTIPLY, VKEY_MULTIPLY}, {VK_ADD, VKEY_ADD},
    {VK_SEPARATOR, VKEY_SEPARATOR}, {VK_SUBTRACT, VKEY_SUBTRACT}, {VK_DECIMAL, VKEY_DECIMAL},
    {VK_DIVIDE, VKEY_DIVIDE},     {VK_F1, VKEY_F1},             {VK_F2, VKEY_F2},
    {VK_F3, VKEY_F3},             {VK_F4, VKEY_F4},             {VK_F5, VKEY_F5},
    {VK_F6, VKEY_F6},             {VK_F7, VKEY_F7},             {VK_F8, VKEY_F8},
    {VK_F9, VKEY_F9},             {VK_F10, VKEY_F10},           {VK_F11, VKEY_F11},
    {VK_F12, VKEY_F12},           {VK_NUMLOCK, VKEY_NUMLOCK},   {VK_SCROLL, VKEY_SCROLL},
    {VK_SHIFT, VKEY_SHIFT},       {VK_CONTROL, VKEY_CONTROL},   {VK_MENU, VKEY_ALT},
};
}  // namespace

VstKeyCode KeyCodeOf(unsigned virtualKey, bool extended, unsigned character, bool shift, bool control, bool alt) {
  VstKeyCode code{};
  for (const KeyMapping& mapping : kVirtualKeys) {
    if (mapping.virtualKey == virtualKey) {
      code.virt = mapping.virt;
      break;
    }
  }
  // Both Enter keys send VK_RETURN and only the extended flag marks the keypad's, so this must
  // follow the lookup, which has just set VKEY_RETURN.
  if (virtualKey == VK_RETURN && extended) code.virt = VKEY_ENTER;
  // A key found in the table keeps character 0; Space, for instance, comes as VKEY_SPACE only.
  // Control characters and codes beyond 0xFF are left out too.
  if (code.virt == 0 && character >= 0x20 && character <= 0xFF) {
    // Letters A to Z go out in lower case, 'A' (65) as 'a' (97), and Shift shows in the modifier.
    // Accented capitals keep their code.
    code.character = static_cast<VstInt32>(character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character);
  }
  if (shift) code.modifier |= MODIFIER_SHIFT;
  if (alt) code.modifier |= MODIFIER_ALTERNATE;
  if (control) code.modifier |= MODIFIER_CONTROL;
  return code;
}

}  // namespace VSTGUI
