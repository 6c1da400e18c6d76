// Turning X11 input events into the kit's mouse bits and VST key codes.
#pragma once

#include "platform/vst/VstAbi.h"

namespace VSTGUI {

// CButton bits of the modifier keys and held buttons in an X event's state.
long ButtonBitsOfState(unsigned state);
// The CButton bit of one X button (1 left, 2 middle, 3 right, 8 and 9 the
// side buttons); 0 for the wheel (4 to 7) and other buttons.
long ButtonBitOfButton(unsigned button);

// A second press of the same button within the double-click time and a few
// pixels of the first makes a double click; a third press starts over.
class DoubleClickTracker {
 public:
  static constexpr unsigned long kDoubleClickMs = 400;
  static constexpr int kSlopPixels = 4;
  bool press(unsigned button, unsigned long timeMs, int x, int y);

 private:
  bool armed = false;
  unsigned lastButton = 0;
  unsigned long lastTime = 0;
  int lastX = 0;
  int lastY = 0;
};

// The VST key code of a key event: character for printable keys, virtual key
// for the others, modifier bits from the state.
VstKeyCode KeyCodeOf(unsigned long keysym, unsigned state);

}  // namespace VSTGUI
