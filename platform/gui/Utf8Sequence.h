// Reading UTF-8 the way both draw-context back ends show it: one valid
// sequence at a time, every other byte to be shown as U+FFFD, so that the
// same bytes give the same text on both.
#pragma once

#include <cstdint>

namespace VSTGUI {

// The length of the valid sequence at p (1 to 4), its code point in *code;
// 0 when there is none, *code then untouched. Besides overlong forms,
// surrogates and values past U+10FFFF, the noncharacters U+FDD0 to U+FDEF and
// U+xxFFFE, U+xxFFFF are not valid: cairo refuses them.
inline int DecodeUtf8Sequence(const char* p, uint32_t* code) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  int length;
  uint32_t value;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(p[i]);  // a terminating zero fails here
    if ((next & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  const bool valid = value >= minimum && value <= 0x10FFFF && (value & 0xFFFFF800u) != 0xD800u &&
                     (value < 0xFDD0u || value > 0xFDEFu) && (value & 0xFFFEu) != 0xFFFEu;
  if (!valid) return 0;
  *code = value;
  return length;
}

}  // namespace VSTGUI
