// Comparing what a window shows with an image file, in the form captures
// take: row by row, 0xAARRGGBB with alpha 255.
#pragma once

#include <cstdint>
#include <vector>

namespace trelltest {

// The image file's pixels in that form; false when it does not decode.
bool ReadImagePixels(const char* path, std::vector<uint32_t>* pixels);

// How many pixels of a capture differ from the image file's; -1 when the
// file does not decode or has another number of pixels.
int PixelsUnlikeImage(const std::vector<uint32_t>& pixels, const char* path);

}  // namespace trelltest
