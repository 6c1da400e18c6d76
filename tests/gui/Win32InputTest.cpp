// Win32 mouse and key messages turned into the kit's mouse bits and VST key
// codes.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/gui/GuiEnums.h"
#include "platform/gui/Win32Input.h"

using namespace VSTGUI;

// Each row is one message with the action and mouse bits expected from it, compared exactly, so a
// stray extra bit fails the row.
TEST(Win32Input, MouseMessagesGiveTheirButtonAndTheModifiers) {
  const struct {
    UINT message;
    // The low word holds the MK_ flags; for the X button messages the high word says which button
    // it was.
    WPARAM wParam;
    // Passed separately because wParam has no flag for Alt.
    bool alt;
    MouseAction action;
    long buttons;
  } cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, false, MouseAction::kPress, kLButton | kShift},
      {WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, true, MouseAction::kPress, kMButton | kControl | kAlt},
      // A press names its own button only, as on X11: not the others held.
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, false, MouseAction::kPress, kRButton},
      {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), false, MouseAction::kPress, kButton4},
      {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), false, MouseAction::kPress, kButton5},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, false, MouseAction::kPress, kLButton | kDoubleClick},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, false, MouseAction::kPress, kMButton | kDoubleClick},
      {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, false, MouseAction::kPress, kRButton | kDoubleClick | kShift},
      {WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON2), false, MouseAction::kPress, kButton5 | kDoubleClick},
      // A release's wParam no longer holds the released button.
      {WM_LBUTTONUP, MK_SHIFT, false, MouseAction::kRelease, kLButton | kShift},
      {WM_MBUTTONUP, 0, true, MouseAction::kRelease, kMButton | kAlt},
      {WM_RBUTTONUP, MK_LBUTTON, false, MouseAction::kRelease, kRButton},
      {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), false, MouseAction::kRelease, kButton4},
      // Moves carry every button held.
      {WM_MOUSEMOVE, 0, false, MouseAction::kMove, 0},
      {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, false, MouseAction::kMove, kLButton | kRButton | kShift},
      {WM_MOUSEMOVE, MK_MBUTTON | MK_XBUTTON2 | MK_CONTROL, true, MouseAction::kMove,
       kMButton | kButton5 | kControl | kAlt},
      // Not a button the kit knows, or not a button message at all.
      {WM_XBUTTONDOWN, MAKEWPARAM(0, 3), false, MouseAction::kNone, 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), false, MouseAction::kNone, 0},
      {WM_KEYDOWN, 0, false, MouseAction::kNone, 0},
  };
  for (const auto& c : cases) {
    const MouseEvent event = MouseEventOf(c.message, c.wParam, c.alt);
    EXPECT_EQ(event.action, c.action) << std::hex << c.message << " " << c.wParam;
    // A kNone row leaves the buttons unchecked: its 0 is only a filler.
    if (c.action != MouseAction::kNone) {
      EXPECT_EQ(event.buttons, c.buttons) << std::hex << c.message << " " << c.wParam;
    }
  }
}

// Shift and Control share wParam with the buttons, so testing it for non-zero would keep the
// capture for a modifier alone.
TEST(Win32Input, CaptureLastsWhileAnyButtonIsHeld) {
  EXPECT_FALSE(AnyButtonHeld(0));
  EXPECT_FALSE(AnyButtonHeld(MK_SHIFT | MK_CONTROL));
  for (WPARAM held : {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON, MK_XBUTTON1, MK_XBUTTON2}) EXPECT_TRUE(AnyButtonHeld(held));
}

TEST(Win32Input, KeysGiveCharactersOrVirtualKeysAndModifiers) {
  // Shift is held and the character comes in as 'A', yet the answer is 'a': the shift is told by
  // the modifier only.
  VstKeyCode a = KeyCodeOf('A', false, 'A', true, true, false);
  EXPECT_EQ(a.character, 'a');
  EXPECT_EQ(a.virt, 0);
  EXPECT_EQ(a.modifier, MODIFIER_SHIFT | MODIFIER_CONTROL);
  // Escape arrives with a control character, 0x1B, which must not come through as a character once
  // the key has a virtual code.
  VstKeyCode escape = KeyCodeOf(VK_ESCAPE, false, 0x1B, false, false, true);
  EXPECT_EQ(escape.character, 0);
  EXPECT_EQ(escape.virt, VKEY_ESCAPE);
  EXPECT_EQ(escape.modifier, MODIFIER_ALTERNATE);
  // Space is printable but still counts as a virtual key.
  EXPECT_EQ(KeyCodeOf(VK_SPACE, false, ' ', false, false, false).virt, VKEY_SPACE);
  EXPECT_EQ(KeyCodeOf(VK_F12, false, 0, false, false, false).virt, VKEY_F12);
  EXPECT_EQ(KeyCodeOf(VK_RETURN, false, '\r', false, false, false).virt, VKEY_RETURN);
  // Key and character are the same as in the line before; only the second argument tells the two
  // Enter keys apart.
  EXPECT_EQ(KeyCodeOf(VK_RETURN, true, '\r', false, false, false).virt, VKEY_ENTER);  // the keypad's
  EXPECT_EQ(KeyCodeOf('7', false, '7', false, false, false).character, '7');
  // The character has to come from the third argument here: VK_OEM_PERIOD is 0xBE, while '.' is
  // 0x2E, the code of VK_DELETE. For '7' above, key code and character are the same number.
  EXPECT_EQ(KeyCodeOf(VK_OEM_PERIOD, false, '.', false, false, false).character, '.');
}
