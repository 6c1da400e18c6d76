// A point in view pixels, (0, 0) at the top-left corner, y downwards.
#pragma once

namespace VSTGUI {

struct CPoint {
  double x = 0.0;
  double y = 0.0;

  CPoint() = default;
  CPoint(double xIn, double yIn) : x(xIn), y(yIn) {}
};

}  // namespace VSTGUI
