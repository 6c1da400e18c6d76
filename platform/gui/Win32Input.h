// Turning Win32 mouse and key messages into the kit's mouse bits and VST key
// codes, as the frame's window procedure hands them to the views.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

namespace VSTGUI {

enum class MouseAction { kNone, kPress, kRelease, kMove };

struct MouseEvent {
  MouseAction action;
  long buttons;  // CButton bits
};

// CButton bits of a message's MK_ key state: the held buttons, shift and
// control.
long ButtonBitsOfKeyState(uintptr_t keys);

// What a mouse message is to the views. Presses (kDoubleClick added on the
// DBLCLK messages) and releases carry the message's own button, moves the
// buttons held; all carry shift and control from wParam and alt as given (the
// messages do not hold it). Wheel and other messages are kNone.
MouseEvent MouseEventOf(unsigned message, uintptr_t wParam, bool altDown);

// Whether wParam's key state still holds any mouse button.
bool AnyButtonHeld(uintptr_t keys);

// The VST key code of a key message: the virtual key for special keys (the
// Enter of the keypad is an extended Return), else the character the key
// gives (letters in lower case); modifier bits as given.
VstKeyCode KeyCodeOf(unsigned virtualKey, bool extended, unsigned character, bool shift, bool control, bool alt);

}  // namespace VSTGUI
