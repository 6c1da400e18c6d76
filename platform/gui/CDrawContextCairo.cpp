// The draw context on cairo: an image surface over the target bitmap's pixels.
// Whole-pixel strokes sit on pixel centres so that plain (unsmoothed) drawing
// lands on exact pixels; text goes through cairo's font layer, which asks
// fontconfig for the face by family name.
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/DrawGeometry.h"
#include "platform/gui/Utf8Sequence.h"

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;

void SetSource(cairo_t* cr, const CColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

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
  PixelLine line;
  if (!LineBetweenPixels(from, point, &line)) return;
  cairo_t* cr = native->cr;
  cairo_new_path(cr);
  cairo_move_to(cr, line.startX, line.startY);
  cairo_line_to(cr, line.endX, line.endY);
  SetSource(cr, frameColor);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

void CDrawContext::drawRect(const CRect& rectIn, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  const CRect rect = ClampedRect(rectIn);
  cairo_t* cr = native->cr;
  if (Fills(style)) {
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    SetSource(cr, fillColor);
    cairo_fill(cr);
  }
  Box outline;
  if (Strokes(style) && InnerOutline(rect, &outline)) {
    cairo_new_path(cr);
    cairo_rectangle(cr, outline.x, outline.y, outline.width, outline.height);
    SetSource(cr, frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
  }
}

namespace {
// An elliptical path inside the box.
void EllipsePath(cairo_t* cr, const Box& box) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, box.x + box.width / 2.0, box.y + box.height / 2.0);
  cairo_scale(cr, box.width / 2.0, box.height / 2.0);
  cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
  cairo_restore(cr);
}
}  // namespace

void CDrawContext::drawEllipse(const CRect& rect, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  Box box;
  if (!EllipseBox(rect, &box)) return;
  cairo_t* cr = native->cr;
  if (Fills(style)) {
    EllipsePath(cr, box);
    SetSource(cr, fillColor);
    cairo_fill(cr);
  }
  if (Strokes(style)) {
    EllipsePath(cr, box);
    SetSource(cr, frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
  }
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, int style) {
  if (!Fills(style) && !Strokes(style)) return;
  ArcShape arc;
  if (!ArcOf(rect, startAngle, endAngle, &arc)) return;
  // cairo walks an arc in small steps: the shape's bounds on start and sweep
  // keep far-off or huge angles from walking for ever.
  const double start = arc.startDegrees * kPi / 180.0;
  const double stop = start + arc.sweepDegrees * kPi / 180.0;
  cairo_t* cr = native->cr;
  auto arcPath = [&](bool closeChord) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, arc.centreX, arc.centreY);
    cairo_scale(cr, arc.radiusX, arc.radiusY);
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
  static int SequenceLength(const char* p) {
    uint32_t code = 0;
    return DecodeUtf8Sequence(p, &code);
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
