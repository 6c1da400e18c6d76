/*
 * Decodes an image file into the packed 32-bit form of a window capture and counts the positions
 * where the two disagree. PixelsUnlikeImage reads its expected values through ReadImagePixels, so
 * both sides must keep the same row and channel order.
 */
#include "tests/editor/ImagePixels.h"

#include "platform/gui/CBitmap.h"

namespace trelltest {

bool ReadImagePixels(const char* path, std::vector<uint32_t>* pixels) {
  VSTGUI::CBitmap* image = VSTGUI::CBitmap::fromFile(path);
  if (image == nullptr) return false;
  pixels->clear();
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const VSTGUI::CColor c = image->getPixel(x, y);
      // The file's own alpha is dropped: red 0x12, green 0x34, blue 0x56 give 0xFF123456.
      pixels->push_back(0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue);
    }
  }
  image->forget();
  return true;
}

int PixelsUnlikeImage(const std::vector<uint32_t>& pixels, const char* path) {
  std::vector<uint32_t> expected;
  if (!ReadImagePixels(path, &expected) || expected.size() != pixels.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != expected[i];
  return differing;
}

}  // namespace trelltest
