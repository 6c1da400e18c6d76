// The editor paint: view size, optional background, the editor font, the logo.
#include <cmath>

#include "effect/TMorvaneEffect.h"
#include "runtime/ValueRules.h"

using value::Store;

namespace {
// One byte of the clear colour through the effect's 0..1 colour scale and back.
int ColourByte(int64_t bits) {
  const double scaled = static_cast<double>(bits & 255) / 255.0;
  const int32_t whole = value::RoundToInt(scaled * 255.0);
  return whole < 0 ? 0 : (whole > 255 ? 255 : whole);
}
}  // namespace

void TMorvaneEffect::DoDraw() {
  int width = 0;
  int height = 0;
  if (Trell_GetEditorSize(Shell, &width, &height) != 0) {
    Store(ViewWidth, static_cast<double>(width));
    Store(ViewHeight, static_cast<double>(height));
  }
  if (value::IsTrue(ClearColor)) {
    const int64_t colour = value::TruncateToInt64(ClearColor);
    Trell_SetFillColor(Shell, ColourByte(colour), ColourByte(colour >> 8), ColourByte(colour >> 16), 255);
    Trell_SetDrawMode(Shell, VSTGUI::kCopyMode);
    Trell_DrawRect(Shell, 0.0, 0.0, std::floor(ViewWidth), std::floor(ViewHeight), VSTGUI::kDrawFilled);
  }
  SetFont(0, GetString(kEditorFontKey), 13.0, 0);
  Store(PenX, 0.0);
  Store(PenY, 0.0);
  DrawImage(0);
}
