// The draw context on cairo: an image surface over the target bitmap's pixels.
// Whole-pixel strokes sit on pixel centres so that plain (unsmoothed) drawing
// lands on exact pixels; text goes through cairo's font layer, which asks
// fontconfig for the face by family name.
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/PixelMath.h"

namespace VSTGUI {

namespace {

// cairo keeps coordinates in 24.8 fixed point; beyond this nothing is drawn.
constexpr double kCoordinateLimit = 4194304.0;
constexpr double kPi = 3.14159265358979323846;

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) < kCoordinateLimit; }
double ClampCoordinate(double v) {
  if (std::isnan(v)) return 0.0;
  return std::fmax(-kCoordinateLimit, std::fmin(kCoordinateLimit, v));
}

void SetSource(cairo_t* cr, const CColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

bool Fills(int style) { return style == kDrawFilled || style == kDrawFilledAndStroked; }
bool Strokes(int style) { return style == kDrawStroked || style == kDrawFilledAndStroked; }

}  // namespace

struct CDrawContext::Native {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;
};

CDrawContext::CDrawContext(CBitmap* target) : native(new Native) {
  int width = target != nullptr ? target->pixelWidth() : 0;
  int height = target != nullptr ? target->pixelHeight() : 0;
  // A 0 x 0 target still gets a surface so that every call is safe.
  static uint32_t spare = 0;
  unsigned char* data = reinterpret_cast<unsigned char*>(width > 0 && height > 0 ? target->pixels() : &spare);
  if (width <= 0 || height <= 0) width = height = 1;
  native->width = width;
  native->height = height;
  native->surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  native->cr = cairo_create(native->surface);
  if (target == nullptr || target->pixelWidth() <= 0 || target->pixelHeight() <= 0) {
    native->width = native->height = 0;
  }
  clipRect = CRect(0, 0, native->width, native->height);
  cairo_set_line_cap(native->cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(native->cr, CAIRO_LINE_JOIN_MITER);
  setClipRect(clipRect);
  setDrawMode(kCopyMode);
}

CDrawContext::~CDrawContext() {
  flush();
  cairo_destroy(native->cr);
  cairo_surface_destroy(native->surface);
}

void CDrawContext::flush() { cairo_surface_flush(native->surface); }

void CDrawContext::setDrawMode(int mode) {
  drawMode = mode;
  cairo_set_antialias(native->cr, mode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::setClipRect(const CRect& clip) {
  clipRect = clip;
  cairo_t* cr = native->cr;
  cairo_reset_clip(cr);
  const double left = ClampCoordinate(clip.left), top = ClampCoordinate(clip.top);
  const double right = ClampCoordinate(clip.right), bottom = ClampCoordinate(clip.bottom);
  cairo_rectangle(cr, left, top, std::fmax(0.0, right - left), std::fmax(0.0, bottom - top));
  cairo_clip(cr);
}

void CDrawContext::lineTo(const CPoint& point) {
  const CPoint from = pen;
  pen = point;
  if (!Usable(from.x) || !Usable(from.y) || !Usable(point.x) || !Usable(point.y)) return;
  const double x0 = TruncateToPixel(from.x), y0 = TruncateToPixel(from.y);
  const double x1 = TruncateToPixel(point.x), y1 = TruncateToPixel(point.y);
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  if (length == 0.0) return;
  // Ends on pixel centres, then half a pixel back from each centre along the
  // line: the first pixel is covered, the last one is not.
  const double ux = dx / length * 0.5, uy = dy / length * 0.5;
  cairo_t* cr = native->cr;
  cairo_new_path(cr);
  cairo_move_to(cr, x0 + 0.5 - ux, y0 + 0.5 - uy);
  cairo_line_to(cr, x1 + 0.5 - ux, y1 + 0.5 - uy);
  SetSource(cr, frameColor);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
  const double savedWidth = lineWidth;
  const CColor savedColor = frameColor;
  lineWidth = 1.0;
  frameColor = color;
  moveTo(point);
  lineTo(CPoint(point.x + 1.0, point.y));
  frameColor = savedColor;
  lineWidth = savedWidth;
}

CColor CDrawContext::getPoint(const CPoint&) const { return CColor{0, 0, 0, 255}; }

void CDrawContext::drawRect(const CRect& rectIn, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  CRect rect(ClampCoordinate(rectIn.left), ClampCoordinate(rectIn.top), ClampCoordinate(rectIn.right),
             ClampCoordinate(rectIn.bottom));
  rect.normalize();
  cairo_t* cr = native->cr;
  if (Fills(style)) {
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    SetSource(cr, fillColor);
    cairo_fill(cr);
  }
  if (Strokes(style)) {
    // The outline lies on the innermost pixels of the area.
    const double width = rect.getWidth() - 1.0, height = rect.getHeight() - 1.0;
    if (width < 0.0 || height < 0.0) return;
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, width, height);
    SetSource(cr, frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
  }
}

namespace {
// An elliptical path inside the box; nothing for a degenerate box.
bool EllipsePath(cairo_t* cr, double x, double y, double width, double height) {
  if (!(width > 0.0) || !(height > 0.0)) return false;
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, x + width / 2.0, y + height / 2.0);
  cairo_scale(cr, width / 2.0, height / 2.0);
  cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
  cairo_restore(cr);
  return true;
}
}  // namespace

void CDrawContext::drawEllipse(const CRect& rectIn, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  CRect rect = rectIn;
  rect.normalize();
  if (!Usable(rect.left) || !Usable(rect.top) || !Usable(rect.right) || !Usable(rect.bottom)) return;
  const double x = TruncateToPixel(rect.left), y = TruncateToPixel(rect.top);
  const double width = TruncateToPixel(rect.getWidth()) - 1.0;
  const double height = TruncateToPixel(rect.getHeight()) - 1.0;
  cairo_t* cr = native->cr;
  if (Fills(style) && EllipsePath(cr, x + 0.5, y + 0.5, width, height)) {
    SetSource(cr, fillColor);
    cairo_fill(cr);
  }
  if (Strokes(style) && EllipsePath(cr, x + 0.5, y + 0.5, width, height)) {
    SetSource(cr, frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
  }
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  const float left = ToSinglePrecision(rect.left), top = ToSinglePrecision(rect.top);
  const float width = ToSinglePrecision(rect.right - rect.left);
  const float height = ToSinglePrecision(rect.bottom - rect.top);
  if (!Usable(left) || !Usable(top) || !Usable(width) || !Usable(height)) return;
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  const double radiusX = std::fabs(width) / 2.0, radiusY = std::fabs(height) / 2.0;
  if (radiusX == 0.0 || radiusY == 0.0) return;
  const float end = startAngle > endAngle ? endAngle + 360.0f : endAngle;
  const float sweep = std::fabs(end - startAngle);
  // The same start point, and no more than one turn: cairo walks the arc in
  // small steps, which far from 0 (or over a huge sweep) would never end.
  const double start = std::fmod(static_cast<double>(startAngle), 360.0) * kPi / 180.0;
  const double stop = start + std::fmin(static_cast<double>(sweep), 360.0) * kPi / 180.0;
  cairo_t* cr = native->cr;
  auto arcPath = [&](bool closeChord) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, left + width / 2.0, top + height / 2.0);
    cairo_scale(cr, radiusX, radiusY);
    cairo_arc(cr, 0.0, 0.0, 1.0, start, stop);
    if (closeChord) cairo_close_path(cr);
    cairo_restore(cr);
  };
  if (Fills(style)) {
    arcPath(true);
    SetSource(cr, fillColor);
    cairo_fill(cr);
  }
  if (Strokes(style)) {
    arcPath(false);
    SetSource(cr, frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
  }
}

void CDrawContext::setFont(const CFontDesc* font, double size, int style) {
  fontName = font != nullptr ? font->getName() : "";
  fontSize = size > 0.0 ? size : 0.0;
  fontStyle = style == -1 ? 0 : style;
}

namespace {

// Selects the current font on the context; false when it cannot be made.
// The font is made apart from the context first: a failure there (a size
// that the font engine refuses, for instance) would otherwise put the context
// into cairo's lasting error state and end all drawing for the paint.
bool SelectFont(cairo_t* cr, const std::string& name, double size, int style, bool antialias) {
  if (name.empty() || !(size > 0.0) || !std::isfinite(size)) return false;
  // Only one style applies: underline before italic before bold.
  const bool italic = !(style & kUnderlineFace) && (style & kItalicFace);
  const bool bold = !(style & kUnderlineFace) && !(style & kItalicFace) && (style & kBoldFace);
  cairo_font_face_t* face =
      cairo_toy_font_face_create(name.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                 bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // The surface's own options (hinted metrics on an image) under ours, as
  // cairo merges them for a font chosen on the context.
  cairo_font_options_t* ours = cairo_font_options_create();
  cairo_font_options_set_antialias(ours, antialias ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_DEFAULT);
  cairo_font_options_set_hint_style(ours, antialias ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_DEFAULT);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  cairo_font_options_merge(options, ours);
  cairo_font_options_destroy(ours);
  cairo_matrix_t fontMatrix, userToDevice;
  cairo_matrix_init_scale(&fontMatrix, size, size);
  cairo_get_matrix(cr, &userToDevice);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &userToDevice, options);
  const bool made = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
  if (made) cairo_set_scaled_font(cr, font);
  cairo_scaled_font_destroy(font);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  return made && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// cairo refuses a string that is not valid UTF-8 with an error that ends all
// drawing of the paint. Such text is drawn with U+FFFD in place of every byte
// that does not start a sequence cairo accepts. Valid text is used as it is,
// without a copy.
class DrawableText {
 public:
  explicit DrawableText(const char* utf8) : text(utf8) {
    if (AllValid(utf8)) return;
    for (const char* p = utf8; *p != '\0';) {
      const int length = SequenceLength(p);
      if (length > 0) {
        repaired.append(p, static_cast<std::size_t>(length));
        p += length;
      } else {
        repaired.append("\xEF\xBF\xBD");
        ++p;
      }
    }
    text = repaired.c_str();
  }
  const char* get() const { return text; }

 private:
  static bool AllValid(const char* p) {
    while (*p != '\0') {
      const int length = SequenceLength(p);
      if (length == 0) return false;
      p += length;
    }
    return true;
  }
  // The length of the valid sequence at p, 0 when there is none. Besides
  // overlong forms, surrogates and values past U+10FFFF, cairo also refuses
  // the noncharacters U+FDD0 to U+FDEF and U+xxFFFE, U+xxFFFF.
  static int SequenceLength(const char* p) {
    const auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x80) return 1;
    int length;
    uint32_t code;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
      return 0;
    }
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(p[i]);  // a terminating zero fails here
      if ((next & 0xC0u) != 0x80u) return 0;
      code = (code << 6) | (next & 0x3Fu);
    }
    const bool valid = code >= minimum && code <= 0x10FFFF && (code & 0xFFFFF800u) != 0xD800u &&
                       (code < 0xFDD0u || code > 0xFDEFu) && (code & 0xFFFEu) != 0xFFFEu;
    return valid ? length : 0;
  }

  const char* text;
  std::string repaired;
};

}  // namespace

double CDrawContext::getStringWidth(const char* utf8) {
  if (utf8 == nullptr) return 0.0;
  cairo_t* cr = native->cr;
  if (!SelectFont(cr, fontName, fontSize, fontStyle, true)) return 0.0;
  cairo_text_extents_t extents;
  cairo_text_extents(cr, DrawableText(utf8).get(), &extents);
  return std::isfinite(extents.x_advance) ? extents.x_advance : 0.0;
}

void CDrawContext::drawStringUTF8(const char* utf8, const CPoint& point, bool antialias) {
  if (utf8 == nullptr || !Usable(point.x) || !Usable(point.y)) return;
  cairo_t* cr = native->cr;
  if (!SelectFont(cr, fontName, fontSize, fontStyle, antialias)) return;
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double baseline = point.y + 1.0 - font.height + font.ascent;
  SetSource(cr, fontColor);
  cairo_new_path(cr);
  cairo_move_to(cr, point.x, baseline);
  const DrawableText text(utf8);
  cairo_show_text(cr, text.get());
  if (fontStyle & kUnderlineFace) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.get(), &extents);
    const double thickness = std::fmax(1.0, std::floor(fontSize / 14.0));
    cairo_new_path(cr);
    cairo_rectangle(cr, point.x, std::floor(baseline) + thickness, extents.x_advance, thickness);
    cairo_fill(cr);
  }
}

void CDrawContext::drawStringUTF8(const char* utf8, const CRect& rect, int align, bool antialias) {
  if (utf8 == nullptr) return;
  const double width = getStringWidth(utf8);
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
  setClipRect(bounds.normalize().intersection(saved));
  drawStringUTF8(utf8, CPoint(x, y), antialias);
  setClipRect(saved);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, int x, int y, int width, int height, int sourceX,
                              int sourceY, uint8_t alpha) {
  if (width <= 0 || height <= 0 || alpha == 0) return;
  if (bitmap.pixelWidth() <= 0 || bitmap.pixelHeight() <= 0) return;
  // Where the image lands relative to the destination; far-off values would
  // only draw outside any surface.
  const double imageX = static_cast<double>(x) - static_cast<double>(sourceX);
  const double imageY = static_cast<double>(y) - static_cast<double>(sourceY);
  if (!Usable(imageX) || !Usable(imageY) || !Usable(x) || !Usable(y)) return;
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels())), CAIRO_FORMAT_ARGB32,
      bitmap.pixelWidth(), bitmap.pixelHeight(), bitmap.strideBytes());
  cairo_t* cr = native->cr;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, std::fmin(width, kCoordinateLimit), std::fmin(height, kCoordinateLimit));
  cairo_clip(cr);
  cairo_set_source_surface(cr, source, imageX, imageY);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  if (alpha == 255) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha / 255.0);
  }
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

}  // namespace VSTGUI
