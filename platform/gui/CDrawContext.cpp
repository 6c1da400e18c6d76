// The members of the draw context that every back end shares: they only use
// the context's state and its other members.
#include "platform/gui/CDrawContext.h"

namespace VSTGUI {

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
  const double savedWidth = lineWidth;
  const CColor savedColor = frameColor;
  lineWidth = 1.0;
  frameColor = color;
  moveTo(point);
  // Lines leave out their end pixel, so a length of 1 covers just this one. The pen stays at x +
  // 1.
  lineTo(CPoint(point.x + 1.0, point.y));
  frameColor = savedColor;
  lineWidth = savedWidth;
}

CColor CDrawContext::getPoint(const CPoint&) const { return CColor{0, 0, 0, 255}; }

void CDrawContext::setFont(const CFontDesc* font, double size, int style) {
  fontName = font != nullptr ? font->getName() : "";
  fontSize = size > 0.0 ? size : 0.0;
  // Tested as flags, -1 would have every style bit set, underline included.
  fontStyle = style == -1 ? 0 : style;
}

void CDrawContext::drawStringUTF8(const char* utf8, const CRect& rect, int align, bool antialias) {
  if (utf8 == nullptr) return;
  const double width = getStringWidth(utf8);
  // For top 0, bottom 20 and size 12 this gives 20 - (10 - 6 + 1) = 15; the text box then ends at
  // 16, centred on 10.
  const double y = rect.bottom - ((rect.bottom - rect.top) * 0.5 - fontSize * 0.5 + 1.0);
  double x;
  if (align == kLeftText) {
    x = rect.left;
  } else if (align == kRightText) {
    x = rect.right - width;
  } else {
    x = rect.left + (rect.right - rect.left) * 0.5 - width * 0.5;
  }
  const CRect saved = clipRect;
  CRect bounds = rect;
  // Intersecting with the saved clip keeps text inside the caller's area even when the rectangle
  // reaches beyond it.
  setClipRect(bounds.normalize().intersection(saved));
  drawStringUTF8(utf8, CPoint(x, y), antialias);
  setClipRect(saved);
}

}  // namespace VSTGUI
