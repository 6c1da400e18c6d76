// The drawing surface of one paint: colours, pen, font, clip and drawing mode
// over the pixels of a bitmap (the frame's back buffer, or any in-memory
// bitmap). Every context starts in the same state; nothing of it outlives the
// context.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CRect.h"
#include "platform/gui/GuiEnums.h"

namespace VSTGUI {

class CDrawContext {
 public:
  // Draws into target's pixels; target must outlive the context.
  explicit CDrawContext(CBitmap* target);
  ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  // kAntialias smooths shapes; every other mode draws plain copies.
  void setDrawMode(int mode);
  int getDrawMode() const { return drawMode; }

  void setFrameColor(const CColor& color) { frameColor = color; }
  void setFillColor(const CColor& color) { fillColor = color; }
  void setFontColor(const CColor& color) { fontColor = color; }
  const CColor& getFrameColor() const { return frameColor; }
  const CColor& getFillColor() const { return fillColor; }
  const CColor& getFontColor() const { return fontColor; }

  // Lines are one line width wide between whole pixels: the start pixel is
  // drawn, the end pixel is not, and the pen keeps the end with its fractions.
  void moveTo(const CPoint& point) { pen = point; }
  void lineTo(const CPoint& point);
  const CPoint& getPenPosition() const { return pen; }

  // Styles are CDrawStyle values; any other value draws nothing.
  void drawRect(const CRect& rect, int style);
  void drawEllipse(const CRect& rect, int style);
  // Degrees from the positive x axis, clockwise on screen.
  void drawArc(const CRect& rect, float startAngle, float endAngle, int style);
  void drawPoint(const CPoint& point, const CColor& color);
  // This context does not read its pixels back: every point is opaque black.
  CColor getPoint(const CPoint& point) const;

  // The current font takes the family of `font`, the size (0 when not above
  // 0) and the style (-1 means normal).
  void setFont(const CFontDesc* font, double size, int style);
  const std::string& getFontName() const { return fontName; }
  double getFontSize() const { return fontSize; }
  int getFontStyle() const { return fontStyle; }
  // Width of the text on one line in the current font; 0 when the font cannot
  // be made (size 0 or no family).
  double getStringWidth(const char* utf8);
  // One line whose box has its bottom edge at point.y + 1.
  void drawStringUTF8(const char* utf8, const CPoint& point, bool antialias);
  // Vertically centred on the font size, aligned by CHoriTxtAlign (values
  // other than left and right centre), clipped to the rectangle.
  void drawStringUTF8(const char* utf8, const CRect& rect, int align, bool antialias);
  void drawString(const char* utf8, const CRect& rect, int align) { drawStringUTF8(utf8, rect, align, true); }

  void setClipRect(const CRect& clip);
  const CRect& getClipRect() const { return clipRect; }

  // Copies width x height pixels of the bitmap from (sourceX, sourceY) to
  // (x, y), one to one, blended by the bitmap's alpha scaled by alpha/255.
  void drawBitmap(const CBitmap& bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                  uint8_t alpha = 255);

  // Makes everything drawn so far visible in the target's pixels.
  void flush();

 private:
  struct Native;
  std::unique_ptr<Native> native;
  CRect clipRect;
  CColor frameColor{255, 255, 255, 255};
  CColor fillColor{0, 0, 0, 255};
  CColor fontColor{255, 255, 255, 255};
  double lineWidth = 1.0;
  int drawMode = kCopyMode;
  CPoint pen;
  std::string fontName = "Arial";
  double fontSize = 12.0;
  int fontStyle = kNormalFace;
};

}  // namespace VSTGUI
