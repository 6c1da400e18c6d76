// The drawing functions of the flat API: each forwards to the draw context of
// the paint in progress and answers 0 when there is none.
#include "platform/gui/CDrawContext.h"
#include "platform/gui/PixelMath.h"
#include "shell/CTrell.h"

using VSTGUI::CColor;
using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// Folds a missing shell and a missing paint into one null, so each function below needs a single
// test. Fetch the pointer anew on each call and do not store it: CTrellView::draw clears it as
// soon as OnDraw returns.
CDrawContext* ContextOf(CTrell* shell) { return shell != nullptr ? shell->drawContext : nullptr; }

// Folds only A to Z, so the result does not depend on the locale: "Arial" matches "ARIAL", while
// bytes outside ASCII must be identical. Neither pointer may be null; Trell_SetFont checks the
// name before calling.
bool SameNameIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    // In ASCII the lower-case letter lies 32 above its capital: 'A' is 65 and 'a' is 97.
    const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
    const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
    if (la != lb) return false;
  }
  // The loop stops at the end of the shorter name. Only two terminators compare equal here, so
  // "Arial" does not match "Arial Black".
  return *a == *b;
}

}  // namespace

// The mode goes to the context as given, with no range check here.
int Trell_SetDrawMode(CTrell* shell, int mode) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->setDrawMode(mode);
  return 1;
}

int Trell_SetFontColor(CTrell* shell, int red, int green, int blue, int alpha) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->setFontColor(CColor::fromLowBytes(red, green, blue, alpha));
  return 1;
}

int Trell_SetFillColor(CTrell* shell, int red, int green, int blue, int alpha) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->setFillColor(CColor::fromLowBytes(red, green, blue, alpha));
  return 1;
}

int Trell_SetFrameColor(CTrell* shell, int red, int green, int blue, int alpha) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->setFrameColor(CColor::fromLowBytes(red, green, blue, alpha));
  return 1;
}

double Trell_GetStringWidth(CTrell* shell, const char* text) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0.0;
  // Tested after the context, so the -1.0 for null text appears only during a paint. A caller that
  // adds up widths must look for it first.
  if (text == nullptr) return -1.0;
  return context->getStringWidth(text);
}

int Trell_GetFontSize(CTrell* shell) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  // The context keeps a fractional size, while the flat API answers in whole numbers.
  return VSTGUI::TruncateToPixel(context->getFontSize());
}

// Together with Trell_LineTo this draws connected lines: set the start here, then add the end
// points one by one.
int Trell_MoveTo(CTrell* shell, double x, double y) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->moveTo(CPoint(x, y));
  return 1;
}

int Trell_LineTo(CTrell* shell, double x, double y) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->lineTo(CPoint(x, y));
  return 1;
}

int Trell_DrawArc(CTrell* shell, double left, double top, double right, double bottom, double startAngle,
                  double endAngle, int style) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  // Only the angles are narrowed to single precision; the edges reach CRect as the doubles they
  // came in.
  context->drawArc(CRect(left, top, right, bottom), VSTGUI::ToSinglePrecision(startAngle),
                   VSTGUI::ToSinglePrecision(endAngle), style);
  return 1;
}

int Trell_DrawRect(CTrell* shell, double left, double top, double right, double bottom, int style) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->drawRect(CRect(left, top, right, bottom), style);
  return 1;
}

int Trell_DrawEllipse(CTrell* shell, double left, double top, double right, double bottom, int style) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->drawEllipse(CRect(left, top, right, bottom), style);
  return 1;
}

int Trell_DrawString(CTrell* shell, const char* text, double left, double top, double right, double bottom,
                     bool /*opaque*/, int align) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->drawString(text, CRect(left, top, right, bottom), align);
  return 1;
}

int Trell_DrawStringAt(CTrell* shell, const char* text, double x, double y, bool antialias) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  // The overload is chosen by the second argument: a point here, a rectangle with an alignment in
  // Trell_DrawStringAligned.
  context->drawStringUTF8(text, CPoint(x, y), antialias);
  return 1;
}

int Trell_DrawStringAligned(CTrell* shell, const char* text, double left, double top, double right,
                            double bottom, int align, bool antialias) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->drawStringUTF8(text, CRect(left, top, right, bottom), align, antialias);
  return 1;
}

int Trell_DrawPoint(CTrell* shell, double x, double y, int red, int green, int blue, int alpha) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  context->drawPoint(CPoint(x, y), CColor::fromLowBytes(red, green, blue, alpha));
  return 1;
}

int Trell_GetPoint(CTrell* shell, double x, double y, int* red, int* green, int* blue, int* alpha) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr) return 0;
  const CColor color = context->getPoint(CPoint(x, y));
  // Each channel is optional, so a caller may ask for alpha alone. On the early return above, the
  // caller's variables keep their old values.
  if (red != nullptr) *red = color.red;
  if (green != nullptr) *green = color.green;
  if (blue != nullptr) *blue = color.blue;
  if (alpha != nullptr) *alpha = color.alpha;
  return 1;
}

// Finds or creates the cache entry for the name, then selects it with the wanted size and style.
// The same name at sizes 10 and 24 therefore shares one entry, and the cache grows with the number
// of names, not of sizes.
int Trell_SetFont(CTrell* shell, const char* name, int size, int style) {
  CDrawContext* context = ContextOf(shell);
  if (context == nullptr || name == nullptr) return 0;
  VSTGUI::CFontDesc* entry = nullptr;
  // Runs from the newest entry to the oldest and skips null entries.
  for (auto it = shell->fontCache.rbegin(); it != shell->fontCache.rend(); ++it) {
    if (*it != nullptr && SameNameIgnoringAsciiCase((*it)->getName(), name)) {
      entry = *it;
      break;
    }
  }
  if (entry == nullptr) {
    // Size 0.0 and style 0 are only starting values, since setFont below receives the real ones
    // with each call. The reference from new stays with the cache, so it is not released here.
    entry = new VSTGUI::CFontDesc(name, 0.0, 0);
    shell->fontCache.push_back(entry);
  }
  context->setFont(entry, static_cast<double>(size), style);
  return 1;
}
