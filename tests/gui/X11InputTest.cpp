// X11 input events turned into the kit's mouse bits and VST key codes.
#include <gtest/gtest.h>
// After gtest: X.h defines None, which gtest uses as a name.
#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/gui/GuiEnums.h"
#include "platform/gui/X11Input.h"

using namespace VSTGUI;

TEST(X11Input, ButtonsAndModifiersMapToCButtonBits) {
  struct Case {
    unsigned button;
    long bit;
  };
  const Case buttons[] = {{1, kLButton}, {2, kMButton}, {3, kRButton}, {8, kButton4},
                          {9, kButton5}, {4, 0},        {5, 0},        {6, 0}, {7, 0}};
  for (const Case& c : buttons) EXPECT_EQ(ButtonBitOfButton(c.button), c.bit) << c.button;
  EXPECT_EQ(ButtonBitsOfState(ShiftMask), kShift);
  EXPECT_EQ(ButtonBitsOfState(ControlMask | Mod1Mask), kControl | kAlt);
  EXPECT_EQ(ButtonBitsOfState(Button1Mask | Button3Mask | ShiftMask), kLButton | kRButton | kShift);
  EXPECT_EQ(ButtonBitsOfState(LockMask | Mod2Mask), 0);  // caps and num lock count for nothing
}

TEST(X11Input, SecondQuickPressOfTheSameButtonIsADoubleClick) {
  DoubleClickTracker clicks;
  EXPECT_FALSE(clicks.press(1, 1000, 10, 10));
  EXPECT_TRUE(clicks.press(1, 1300, 11, 10));
  EXPECT_FALSE(clicks.press(1, 1400, 11, 10));  // a third press starts over
  EXPECT_FALSE(clicks.press(1, 2000, 11, 10));
  EXPECT_FALSE(clicks.press(1, 2401, 11, 10));  // too late
  EXPECT_FALSE(clicks.press(3, 2500, 11, 10));  // another button
  EXPECT_FALSE(clicks.press(1, 2600, 30, 10));  // too far
  EXPECT_FALSE(clicks.press(1, 0xFFFFFF00ul, 5, 5));
  EXPECT_TRUE(clicks.press(1, 0x40ul, 5, 5));  // across the server clock's wrap
}

TEST(X11Input, KeysGiveCharactersOrVirtualKeysAndModifiers) {
  VstKeyCode a = KeyCodeOf(XK_a, ShiftMask | ControlMask);
  EXPECT_EQ(a.character, 'a');
  EXPECT_EQ(a.virt, 0);
  EXPECT_EQ(a.modifier, MODIFIER_SHIFT | MODIFIER_CONTROL);
  VstKeyCode escape = KeyCodeOf(XK_Escape, Mod1Mask);
  EXPECT_EQ(escape.character, 0);
  EXPECT_EQ(escape.virt, VKEY_ESCAPE);
  EXPECT_EQ(escape.modifier, MODIFIER_ALTERNATE);
  EXPECT_EQ(KeyCodeOf(XK_space, 0).virt, VKEY_SPACE);
  EXPECT_EQ(KeyCodeOf(XK_F12, 0).virt, VKEY_F12);
}
