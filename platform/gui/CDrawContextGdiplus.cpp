// The draw context on GDI+: a GDI+ bitmap over the target bitmap's own pixels
// (32-bit premultiplied ARGB in native byte order is GDI+'s PARGB layout).
// Pixel centres sit at half-pixel offsets, so that coordinates name pixel
// edges as on the other back end. Strokes are filled outlines: the pixels a
// one-pixel line covers then follow the fill rule (start pixel in, end pixel
// out) instead of the pen's own rasterisation, which draws both ends.
#include <windows.h>
// After windows.h, which gdiplus.h expects.
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/DrawGeometry.h"
#include "platform/gui/GdiplusSession.h"
#include "platform/gui/Utf8Sequence.h"

namespace VSTGUI {

namespace {

namespace Gp = Gdiplus;
namespace Flat = Gdiplus::DllExports;

// Only for values already inside the coordinate limit (or other small ones).
Gp::REAL Real(double v) { return static_cast<Gp::REAL>(v); }

Gp::ARGB ArgbOf(const CColor& c) {
  return (static_cast<Gp::ARGB>(c.alpha) << 24) | (static_cast<Gp::ARGB>(c.red) << 16) |
         (static_cast<Gp::ARGB>(c.green) << 8) | static_cast<Gp::ARGB>(c.blue);
}

class Brush {
 public:
  explicit Brush(const CColor& color) { Flat::GdipCreateSolidFill(ArgbOf(color), &brush); }
  ~Brush() {
    if (brush != nullptr) Flat::GdipDeleteBrush(brush);
  }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  Gp::GpBrush* get() const { return brush; }

 private:
  Gp::GpSolidFill* brush = nullptr;
};

class Path {
 public:
  explicit Path(Gp::FillMode mode = Gp::FillModeAlternate) { Flat::GdipCreatePath(mode, &path); }
  ~Path() {
    if (path != nullptr) Flat::GdipDeletePath(path);
  }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  Gp::GpPath* get() const { return path; }

 private:
  Gp::GpPath* path = nullptr;
};

// Fills a path; a null brush or path (GDI+ out of memory) draws nothing.
void FillPath(Gp::GpGraphics* graphics, Gp::GpPath* path, const CColor& color) {
  Brush brush(color);
  if (path != nullptr && brush.get() != nullptr) Flat::GdipFillPath(graphics, brush.get(), path);
}

// Strokes a path as the fill of its widened outline: flat ends, mitred joins.
void StrokePath(Gp::GpGraphics* graphics, Gp::GpPath* path, const CColor& color, double lineWidth) {
  if (path == nullptr) return;
  Gp::GpPen* pen = nullptr;
  if (Flat::GdipCreatePen1(ArgbOf(color), Real(lineWidth), Gp::UnitPixel, &pen) != Gp::Ok) return;
  Flat::GdipSetPenLineJoin(pen, Gp::LineJoinMiter);
  Gp::GpPath* outline = nullptr;
  if (Flat::GdipClonePath(path, &outline) == Gp::Ok) {
    if (Flat::GdipWidenPath(outline, pen, nullptr, 0.1f) == Gp::Ok) {
      Flat::GdipSetPathFillMode(outline, Gp::FillModeWinding);
      FillPath(graphics, outline, color);
    } else {
      Flat::GdipDrawPath(graphics, pen, path);
    }
    Flat::GdipDeletePath(outline);
  }
  Flat::GdipDeletePen(pen);
}

// UTF-8 to UTF-16 for GDI+, every byte that does not start a valid sequence
// as U+FFFD.
class Utf16Text {
 public:
  explicit Utf16Text(const char* utf8) {
    for (const char* p = utf8; *p != '\0';) {
      uint32_t code = 0;
      const int length = DecodeUtf8Sequence(p, &code);
      if (length == 0) {
        text.push_back(static_cast<wchar_t>(0xFFFD));
        ++p;
        continue;
      }
      if (code >= 0x10000u) {
        code -= 0x10000u;
        text.push_back(static_cast<wchar_t>(0xD800u + (code >> 10)));
        text.push_back(static_cast<wchar_t>(0xDC00u + (code & 0x3FFu)));
      } else {
        text.push_back(static_cast<wchar_t>(code));
      }
      p += length;
    }
  }
  const WCHAR* data() const { return text.c_str(); }
  INT length() const {
    return text.size() < static_cast<std::size_t>(INT_MAX) ? static_cast<INT>(text.size()) : INT_MAX;
  }
  bool empty() const { return text.empty(); }

 private:
  std::wstring text;
};

// The current font made for one text call; ok() is false when GDI+ does not
// know the family (FontFamilyNotFound), or the size or style cannot be made.
class TextFont {
 public:
  TextFont(const std::string& name, double size, int style) {
    // (GDI+ takes sizes in single precision: far beyond any font, no size
    // may leave that range.)
    if (name.empty() || !(size > 0.0) || !std::isfinite(size) || size > 1e30) return;
    const Utf16Text familyName(name.c_str());
    if (Flat::GdipCreateFontFamilyFromName(familyName.data(), nullptr, &family) != Gp::Ok) {
      family = nullptr;
      return;
    }
    // Only one style applies: underline before italic before bold.
    INT fontStyle = Gp::FontStyleRegular;
    if (style & kUnderlineFace) {
      fontStyle = Gp::FontStyleUnderline;
    } else if (style & kItalicFace) {
      fontStyle = Gp::FontStyleItalic;
    } else if (style & kBoldFace) {
      fontStyle = Gp::FontStyleBold;
    }
    if (Flat::GdipCreateFont(family, Real(size), fontStyle, Gp::UnitPixel, &font) != Gp::Ok) {
      font = nullptr;
      return;
    }
    UINT16 em = 0, spacing = 0;
    Flat::GdipGetEmHeight(family, fontStyle, &em);
    Flat::GdipGetLineSpacing(family, fontStyle, &spacing);
    lineSpacing = em > 0 ? size * spacing / em : size;
    // Typographic layout: no padding around the text, one line, never cut.
    Gp::GpStringFormat* typographic = nullptr;
    if (Flat::GdipStringFormatGetGenericTypographic(&typographic) == Gp::Ok &&
        Flat::GdipCloneStringFormat(typographic, &format) == Gp::Ok) {
      Flat::GdipSetStringFormatFlags(format, Gp::StringFormatFlagsNoWrap | Gp::StringFormatFlagsNoClip |
                                                 Gp::StringFormatFlagsMeasureTrailingSpaces);
    } else {
      format = nullptr;
    }
  }
  ~TextFont() {
    if (format != nullptr) Flat::GdipDeleteStringFormat(format);
    if (font != nullptr) Flat::GdipDeleteFont(font);
    if (family != nullptr) Flat::GdipDeleteFontFamily(family);
  }
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  bool ok() const { return font != nullptr && format != nullptr; }
  Gp::GpFont* get() const { return font; }
  Gp::GpStringFormat* layout() const { return format; }
  // The distance from one line's top to the next, in pixels.
  double spacing() const { return lineSpacing; }

 private:
  Gp::GpFontFamily* family = nullptr;
  Gp::GpFont* font = nullptr;
  Gp::GpStringFormat* format = nullptr;
  double lineSpacing = 0.0;
};

// A GDI+ bitmap over a kit bitmap's pixels, which it shares, never copies.
Gp::GpBitmap* WrapPixels(int width, int height, void* pixels) {
  Gp::GpBitmap* bitmap = nullptr;
  if (Flat::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pixels),
                                      &bitmap) != Gp::Ok) {
    return nullptr;
  }
  return bitmap;
}

}  // namespace

struct CDrawContext::Native {
  GdiplusSession session;
  Gp::GpBitmap* surface = nullptr;
  Gp::GpGraphics* graphics = nullptr;
  uint32_t spare = 0;  // the pixel a 0 x 0 target draws into
  int width = 0;
  int height = 0;
};

CDrawContext::CDrawContext(CBitmap* target) : native(new Native) {
  const bool empty = target == nullptr || target->pixelWidth() <= 0 || target->pixelHeight() <= 0;
  native->width = empty ? 0 : target->pixelWidth();
  native->height = empty ? 0 : target->pixelHeight();
  clipRect = CRect(0, 0, native->width, native->height);
  if (native->session.ok()) {
    // A 0 x 0 target still gets a surface, so that every call is safe.
    native->surface = empty ? WrapPixels(1, 1, &native->spare)
                            : WrapPixels(native->width, native->height, target->pixels());
    if (native->surface != nullptr &&
        Flat::GdipGetImageGraphicsContext(native->surface, &native->graphics) != Gp::Ok) {
      native->graphics = nullptr;
    }
  }
  if (Gp::GpGraphics* graphics = native->graphics) {
    Flat::GdipSetPageUnit(graphics, Gp::UnitPixel);
    Flat::GdipSetPixelOffsetMode(graphics, Gp::PixelOffsetModeHalf);
    Flat::GdipSetCompositingMode(graphics, Gp::CompositingModeSourceOver);
    // Bitmaps are copied one to one: no filtering may blur them.
    Flat::GdipSetInterpolationMode(graphics, Gp::InterpolationModeNearestNeighbor);
  }
  setClipRect(clipRect);
  setDrawMode(kCopyMode);
}

CDrawContext::~CDrawContext() {
  flush();
  if (native->graphics != nullptr) Flat::GdipDeleteGraphics(native->graphics);
  if (native->surface != nullptr) Flat::GdipDisposeImage(native->surface);
}

void CDrawContext::flush() {
  if (native->graphics != nullptr) Flat::GdipFlush(native->graphics, Gp::FlushIntentionSync);
}

void CDrawContext::setDrawMode(int mode) {
  drawMode = mode;
  if (native->graphics == nullptr) return;
  Flat::GdipSetSmoothingMode(native->graphics, mode == kAntialias ? Gp::SmoothingModeAntiAlias : Gp::SmoothingModeNone);
}

void CDrawContext::setClipRect(const CRect& clip) {
  clipRect = clip;
  if (native->graphics == nullptr) return;
  const double left = ClampCoordinate(clip.left), top = ClampCoordinate(clip.top);
  const double right = ClampCoordinate(clip.right), bottom = ClampCoordinate(clip.bottom);
  Flat::GdipSetClipRect(native->graphics, Real(left), Real(top), Real(std::fmax(0.0, right - left)),
                        Real(std::fmax(0.0, bottom - top)), Gp::CombineModeReplace);
}

void CDrawContext::lineTo(const CPoint& point) {
  const CPoint from = pen;
  pen = point;
  if (native->graphics == nullptr) return;
  PixelLine line;
  if (!LineBetweenPixels(from, point, &line)) return;
  // The line is the rectangle of the line width around the segment.
  const double nx = -line.halfY * lineWidth, ny = line.halfX * lineWidth;
  const Gp::PointF corners[4] = {{Real(line.startX + nx), Real(line.startY + ny)},
                                 {Real(line.endX + nx), Real(line.endY + ny)},
                                 {Real(line.endX - nx), Real(line.endY - ny)},
                                 {Real(line.startX - nx), Real(line.startY - ny)}};
  Brush brush(frameColor);
  if (brush.get() != nullptr) Flat::GdipFillPolygon(native->graphics, brush.get(), corners, 4, Gp::FillModeAlternate);
}

void CDrawContext::drawRect(const CRect& rectIn, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  Gp::GpGraphics* graphics = native->graphics;
  if (graphics == nullptr) return;
  const CRect rect = ClampedRect(rectIn);
  if (Fills(style)) {
    Brush brush(fillColor);
    if (brush.get() != nullptr) {
      Flat::GdipFillRectangle(graphics, brush.get(), Real(rect.left), Real(rect.top), Real(rect.getWidth()),
                              Real(rect.getHeight()));
    }
  }
  Box outline;
  if (Strokes(style) && InnerOutline(rect, &outline)) {
    // The band of the line width round the outline.
    const double half = lineWidth / 2.0;
    Path band(Gp::FillModeAlternate);
    Flat::GdipAddPathRectangle(band.get(), Real(outline.x - half), Real(outline.y - half),
                               Real(outline.width + lineWidth), Real(outline.height + lineWidth));
    if (outline.width > lineWidth && outline.height > lineWidth) {
      Flat::GdipAddPathRectangle(band.get(), Real(outline.x + half), Real(outline.y + half),
                                 Real(outline.width - lineWidth), Real(outline.height - lineWidth));
    }
    FillPath(graphics, band.get(), frameColor);
  }
}

void CDrawContext::drawEllipse(const CRect& rect, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  Gp::GpGraphics* graphics = native->graphics;
  if (graphics == nullptr) return;
  Box box;
  if (!EllipseBox(rect, &box)) return;
  Path ellipse;
  Flat::GdipAddPathEllipse(ellipse.get(), Real(box.x), Real(box.y), Real(box.width), Real(box.height));
  if (Fills(style)) FillPath(graphics, ellipse.get(), fillColor);
  if (Strokes(style)) StrokePath(graphics, ellipse.get(), frameColor, lineWidth);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  Gp::GpGraphics* graphics = native->graphics;
  if (graphics == nullptr) return;
  ArcShape shape;
  if (!ArcOf(rect, startAngle, endAngle, &shape) || !(shape.sweepDegrees > 0.0)) return;
  // GDI+ takes the angles in single precision: the shape's start within one
  // turn of 0 keeps the arc's position.
  Path arc;
  Flat::GdipAddPathArc(arc.get(), Real(shape.centreX - shape.radiusX), Real(shape.centreY - shape.radiusY),
                       Real(2.0 * shape.radiusX), Real(2.0 * shape.radiusY), Real(shape.startDegrees),
                       Real(shape.sweepDegrees));
  if (Fills(style)) {
    Path segment;
    Flat::GdipAddPathPath(segment.get(), arc.get(), FALSE);
    Flat::GdipClosePathFigure(segment.get());
    FillPath(graphics, segment.get(), fillColor);
  }
  if (Strokes(style)) StrokePath(graphics, arc.get(), frameColor, lineWidth);
}

double CDrawContext::getStringWidth(const char* utf8) {
  if (utf8 == nullptr || native->graphics == nullptr) return 0.0;
  const TextFont font(fontName, fontSize, fontStyle);
  if (!font.ok()) return 0.0;
  const Utf16Text text(utf8);
  if (text.empty()) return 0.0;
  // Measured as drawn with smoothing on, the width that alignment uses.
  Flat::GdipSetTextRenderingHint(native->graphics, Gp::TextRenderingHintClearTypeGridFit);
  const Gp::RectF unbounded(0.0f, 0.0f, 0.0f, 0.0f);
  Gp::RectF box(0.0f, 0.0f, 0.0f, 0.0f);
  if (Flat::GdipMeasureString(native->graphics, text.data(), text.length(), font.get(), &unbounded, font.layout(),
                              &box, nullptr, nullptr) != Gp::Ok) {
    return 0.0;
  }
  const double width = box.Width;
  return std::isfinite(width) && width > 0.0 ? width : 0.0;
}

void CDrawContext::drawStringUTF8(const char* utf8, const CPoint& point, bool antialias) {
  if (utf8 == nullptr || native->graphics == nullptr || !Usable(point.x) || !Usable(point.y)) return;
  const TextFont font(fontName, fontSize, fontStyle);
  if (!font.ok()) return;
  const double top = point.y + 1.0 - font.spacing();
  if (!Usable(top)) return;
  const Utf16Text text(utf8);
  if (text.empty()) return;
  Flat::GdipSetTextRenderingHint(native->graphics, antialias ? Gp::TextRenderingHintClearTypeGridFit
                                                             : Gp::TextRenderingHintSystemDefault);
  Brush brush(fontColor);
  if (brush.get() == nullptr) return;
  const Gp::RectF origin(Real(point.x), Real(top), 0.0f, 0.0f);
  Flat::GdipDrawString(native->graphics, text.data(), text.length(), font.get(), &origin, font.layout(),
                       brush.get());
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, int x, int y, int width, int height, int sourceX,
                              int sourceY, uint8_t alpha) {
  Gp::GpGraphics* graphics = native->graphics;
  if (graphics == nullptr || width <= 0 || height <= 0 || alpha == 0) return;
  if (bitmap.pixelWidth() <= 0 || bitmap.pixelHeight() <= 0) return;
  // The area is cut to the part that lies inside both the image and the
  // target, in 64 bits: GDI+ then gets small whole numbers only, and nothing
  // is drawn where the source reaches past the image's edge.
  long long left = x, top = y, sourceLeft = sourceX, sourceTop = sourceY;
  long long right = left + width, bottom = top + height;
  auto cut = [](long long* start, long long* sourceStart, long long* stop, long long sourceSize, long long targetSize) {
    if (*sourceStart < 0) *start -= *sourceStart, *sourceStart = 0;
    if (*start < 0) *sourceStart -= *start, *start = 0;
    *stop = std::min(*stop, *start + (sourceSize - *sourceStart));
    *stop = std::min(*stop, targetSize);
  };
  cut(&left, &sourceLeft, &right, bitmap.pixelWidth(), native->width);
  cut(&top, &sourceTop, &bottom, bitmap.pixelHeight(), native->height);
  if (right <= left || bottom <= top) return;
  Gp::GpBitmap* source =
      WrapPixels(bitmap.pixelWidth(), bitmap.pixelHeight(), const_cast<uint32_t*>(bitmap.pixels()));
  if (source == nullptr) return;
  Gp::GpImageAttributes* attributes = nullptr;
  if (alpha != 255) {
    if (Flat::GdipCreateImageAttributes(&attributes) != Gp::Ok) {
      Flat::GdipDisposeImage(source);
      return;
    }
    // Every pixel's alpha times alpha/255, colours unchanged.
    Gp::ColorMatrix matrix = {};
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
    matrix.m[3][3] = static_cast<Gp::REAL>(alpha) / 255.0f;
    Flat::GdipSetImageAttributesColorMatrix(attributes, Gp::ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                            Gp::ColorMatrixFlagsDefault);
  }
  const auto w = static_cast<INT>(right - left), h = static_cast<INT>(bottom - top);
  Flat::GdipDrawImageRectRectI(graphics, source, static_cast<INT>(left), static_cast<INT>(top), w, h,
                               static_cast<INT>(sourceLeft), static_cast<INT>(sourceTop), w, h, Gp::UnitPixel,
                               attributes, nullptr, nullptr);
  if (attributes != nullptr) Flat::GdipDisposeImageAttributes(attributes);
  Flat::GdipDisposeImage(source);
}

}  // namespace VSTGUI
