/*
 * Stores fonts by index at 0.85 of the requested size and selects them in the shell.
 */
#include "runtime/CMorvaneFonts.h"

#include "runtime/ValueRules.h"

namespace {
constexpr double kFontScale = 0.85;  // the shell's point sizes run larger than the sections'
}

CMorvaneFonts::~CMorvaneFonts() { ClearFonts(); }

FontRecord& CMorvaneFonts::GetFont(int index) { return Fonts[index]; }

void CMorvaneFonts::SetFont(int index, const std::string& face, double size, int flags) {
  double stored = 0.0;
  value::Store(stored, size * kFontScale);
  // Divides the scale out again: a request of 20 stores about 17, yet TextHeight is about 20.
  value::Store(TextHeight, stored / kFontScale);
  FontRecord& record = GetFont(index);
  record.Face = face;
  record.Flags = flags;
  record.Size = stored;
  const int points = value::RoundToInt(stored);
  // The record keeps the requested face even when the fallback is selected.
  if (Trell_SetFont(Shell, record.Face.c_str(), points, flags) == 0) Trell_SetFont(Shell, "verdana", points, flags);
}

void CMorvaneFonts::ClearFonts() { Fonts.clear(); }
