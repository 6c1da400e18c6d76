// The last mouse event on the editor view.
#pragma once

#include "runtime/CMorvaneGraphics.h"

// The effect's own button and modifier bits (32 is never set).
enum MouseButtonFlags : int {
  MouseLeft = 1,
  MouseRight = 2,
  MouseControl = 4,
  MouseShift = 8,
  MouseAlt = 16,
  MouseMiddle = 64,
};

class CMorvaneMouse : public CMorvaneGraphics {
 public:
  double MouseButtons = 0.0;  // MouseButtonFlags of the last press, 0 after a release
  double MouseX = 0.0;
  double MouseY = 0.0;

 protected:
  ~CMorvaneMouse() = default;
};
