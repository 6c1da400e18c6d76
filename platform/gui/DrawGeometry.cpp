/*
 * Turns rectangles, points and angles into numbers a back end can stroke or fill directly. The
 * functions returning bool write their result only on success, so the caller must test the answer
 * before reading it. InnerOutline expects edges that have been through ClampedRect, while the
 * other three check the range themselves.
 */
#include "platform/gui/DrawGeometry.h"

#include "platform/gui/PixelMath.h"

namespace VSTGUI {

CRect ClampedRect(const CRect& rect) {
  CRect clamped(ClampCoordinate(rect.left), ClampCoordinate(rect.top), ClampCoordinate(rect.right),
                ClampCoordinate(rect.bottom));
  clamped.normalize();
  return clamped;
}

bool InnerOutline(const CRect& rect, Box* outline) {
  // Edges 10 and 20 give a box from 10.5 to 19.5; exactly one pixel gives size 0, which still
  // counts.
  const double width = rect.getWidth() - 1.0, height = rect.getHeight() - 1.0;
  if (width < 0.0 || height < 0.0) return false;
  *outline = Box{rect.left + 0.5, rect.top + 0.5, width, height};
  return true;
}

bool LineBetweenPixels(const CPoint& from, const CPoint& to, PixelLine* line) {
  if (!Usable(from.x) || !Usable(from.y) || !Usable(to.x) || !Usable(to.y)) return false;
  const double x0 = TruncateToPixel(from.x), y0 = TruncateToPixel(from.y);
  const double x1 = TruncateToPixel(to.x), y1 = TruncateToPixel(to.y);
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  if (length == 0.0) return false;
  // From (2, 5) to (6, 5), ux is 0.5 and the line runs from x 2.0 to 6.0 at y 5.5, covering pixels
  // 2 to 5.
  const double ux = dx / length * 0.5, uy = dy / length * 0.5;
  *line = PixelLine{x0 + 0.5 - ux, y0 + 0.5 - uy, x1 + 0.5 - ux, y1 + 0.5 - uy, ux, uy};
  return true;
}

bool EllipseBox(const CRect& rectIn, Box* box) {
  CRect rect = rectIn;
  rect.normalize();
  if (!Usable(rect.left) || !Usable(rect.top) || !Usable(rect.right) || !Usable(rect.bottom)) return false;
  const double x = TruncateToPixel(rect.left), y = TruncateToPixel(rect.top);
  const double width = TruncateToPixel(rect.getWidth()) - 1.0;
  const double height = TruncateToPixel(rect.getHeight()) - 1.0;
  // Sizes below 2 end here, since the whole-pixel size less one is then 0 or negative.
  if (!(width > 0.0) || !(height > 0.0)) return false;
  *box = Box{x + 0.5, y + 0.5, width, height};
  return true;
}

bool ArcOf(const CRect& rect, float startAngle, float endAngle, ArcShape* arc) {
  const float left = ToSinglePrecision(rect.left), top = ToSinglePrecision(rect.top);
  const float width = ToSinglePrecision(rect.right - rect.left);
  const float height = ToSinglePrecision(rect.bottom - rect.top);
  if (!Usable(left) || !Usable(top) || !Usable(width) || !Usable(height)) return false;
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return false;
  // Only the radii drop the sign; the signed width still puts the centre midway between swapped
  // edges.
  const double radiusX = std::fabs(width) / 2.0, radiusY = std::fabs(height) / 2.0;
  if (radiusX == 0.0 || radiusY == 0.0) return false;
  // An end before the start lies in the next turn: 350 to 10 becomes 350 to 370, a sweep of 20.
  const float end = startAngle > endAngle ? endAngle + 360.0f : endAngle;
  const float sweep = std::fabs(end - startAngle);
  *arc = ArcShape{left + width / 2.0,
                  top + height / 2.0,
                  radiusX,
                  radiusY,
                  std::fmod(static_cast<double>(startAngle), 360.0),
                  std::fmin(static_cast<double>(sweep), 360.0)};
  return true;
}

}  // namespace VSTGUI
