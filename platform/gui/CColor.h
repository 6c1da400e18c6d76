// A colour of four bytes; alpha 255 is opaque, 0 fully transparent.
#pragma once

#include <cstdint>

namespace VSTGUI {

struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  // Each component keeps only its lowest 8 bits: 256 gives 0, 300 gives 44,
  // -1 gives 255. No clamping.
  static CColor fromLowBytes(int r, int g, int b, int a) {
    return CColor{LowByte(r), LowByte(g), LowByte(b), LowByte(a)};
  }
  static uint8_t LowByte(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu); }

  bool operator==(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  bool operator!=(const CColor& o) const { return !(*this == o); }
};

}  // namespace VSTGUI
