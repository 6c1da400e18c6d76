// Where the draw context's shapes lie, worked out once for both back ends so
// that they draw the same pixels: coordinates kept inside the range cairo can
// hold, lines and outlines through pixel centres, the boxes of ellipses and
// the centre, radii and angles of arcs.
#pragma once

#include <cmath>

#include "platform/gui/CPoint.h"
#include "platform/gui/CRect.h"
#include "platform/gui/GuiEnums.h"

namespace VSTGUI {

// cairo keeps coordinates in 24.8 fixed point; beyond this nothing is drawn,
// on either back end, so that far-off coordinates give the same pictures.
constexpr double kCoordinateLimit = 4194304.0;

inline bool Usable(double v) { return std::isfinite(v) && std::fabs(v) < kCoordinateLimit; }
inline double ClampCoordinate(double v) {
  if (std::isnan(v)) return 0.0;
  return std::fmax(-kCoordinateLimit, std::fmin(kCoordinateLimit, v));
}

inline bool Fills(int style) { return style == kDrawFilled || style == kDrawFilledAndStroked; }
inline bool Strokes(int style) { return style == kDrawStroked || style == kDrawFilledAndStroked; }

// An area by its top-left corner and size.
struct Box {
  double x;
  double y;
  double width;
  double height;
};

// The rectangle with each edge clamped to the coordinate limit, normalised.
CRect ClampedRect(const CRect& rect);

// The outline of a (clamped) rectangle lies on its innermost pixels: the box
// through their centres. False when the rectangle is less than a pixel wide
// or high.
bool InnerOutline(const CRect& rect, Box* outline);

// A line between whole pixels: its ends on pixel centres, each moved half a
// pixel back along the line, so that the first pixel is covered and the last
// one is not. (halfX, halfY) is that half pixel along the line.
struct PixelLine {
  double startX;
  double startY;
  double endX;
  double endY;
  double halfX;
  double halfY;
};
// False when nothing is drawn: an end beyond the coordinate limit, or both
// ends in the same pixel.
bool LineBetweenPixels(const CPoint& from, const CPoint& to, PixelLine* line);

// The box of an ellipse: the rectangle in whole pixels, through the centres
// of its outermost pixels. False when nothing is drawn.
bool EllipseBox(const CRect& rect, Box* box);

// An arc of the ellipse in a rectangle, whose corner and size are taken in
// single precision. Degrees from the positive x axis, clockwise on screen:
// the start brought within one turn of 0 and the sweep kept to one turn, so
// that far from 0 the arc keeps its place and a huge sweep comes to an end.
struct ArcShape {
  double centreX;
  double centreY;
  double radiusX;
  double radiusY;
  double startDegrees;
  double sweepDegrees;
};
// False when nothing is drawn: a corner or size beyond the coordinate limit,
// an angle that is not finite, or a radius of 0.
bool ArcOf(const CRect& rect, float startAngle, float endAngle, ArcShape* arc);

}  // namespace VSTGUI
