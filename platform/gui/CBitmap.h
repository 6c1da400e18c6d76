// A bitmap: pixels with an alpha channel, kept as 32-bit premultiplied ARGB in
// native byte order (one uint32_t per pixel, rows without padding), plus the
// transparent colour and the no-alpha flag that image handles carry along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CColor.h"

namespace VSTGUI {

class CBitmap : public CBaseObject {
 public:
  // Fully transparent pixels; negative sizes count as 0. When the pixels
  // cannot be allocated the bitmap is 0 x 0.
  CBitmap(int width, int height);

  // Decodes the "DATA" resource of that number (lowest 16 bits) or name from
  // the plug-in file. Always gives a bitmap: 0 x 0 when nothing decodes.
  static CBitmap* fromResource(int id);
  static CBitmap* fromResourceName(const char* name);
  // Decodes image file bytes (PNG); 0 x 0 when they do not decode.
  static CBitmap* fromEncoded(const unsigned char* bytes, std::size_t size);
  // Decodes an image file; null when it cannot be opened or decoded.
  static CBitmap* fromFile(const char* path);
#ifdef _WIN32
  // Decodes a standard bitmap resource (RT_BITMAP) of that number (lowest 16
  // bits) or name from the plug-in file: what a resource load falls back on
  // where no "DATA" resource exists. Always gives a bitmap: 0 x 0 when there
  // is none.
  static CBitmap* fromBitmapResource(int id);
  static CBitmap* fromBitmapResourceName(const char* name);
#endif

  double getWidth() const { return static_cast<double>(width); }
  double getHeight() const { return static_cast<double>(height); }
  int pixelWidth() const { return width; }
  int pixelHeight() const { return height; }

  uint32_t* pixels() { return data.get(); }
  const uint32_t* pixels() const { return data.get(); }
  int strideBytes() const { return width * 4; }
  std::size_t pixelCount() const;

  // The colour of one pixel with its alpha taken out; transparent black
  // outside the bitmap.
  CColor getPixel(int x, int y) const;
  void setPixel(int x, int y, const CColor& color);
  void fill(const CColor& color);

  const CColor& getTransparentColor() const { return transparentColor; }
  void setTransparentColor(const CColor& color) { transparentColor = color; }
  uint8_t getNoAlpha() const { return noAlpha; }
  void setNoAlpha(uint8_t flag) { noAlpha = flag; }

  static uint32_t Premultiply(const CColor& color);
  static CColor Unpremultiply(uint32_t argb);

 private:
  int width;
  int height;
  std::unique_ptr<uint32_t[]> data;
  CColor transparentColor{255, 255, 255, 0};
  uint8_t noAlpha = 0;
};

}  // namespace VSTGUI
