#include "platform/gui/CBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/os/OsServices.h"

namespace VSTGUI {

namespace {
constexpr int kMaxSide = 1 << 15;  // keeps width * height inside int
int ClampSide(int side) { return std::clamp(side, 0, kMaxSide); }
}  // namespace

CBitmap::CBitmap(int widthIn, int heightIn) : width(ClampSide(widthIn)), height(ClampSide(heightIn)) {
  // The kit throws nothing: running out of memory leaves an empty bitmap,
  // which every user already treats as a failed load. In a 32-bit process
  // more pixels than one allocation can hold would throw instead.
  if (pixelCount() > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(uint32_t)) width = height = 0;
  data.reset(new (std::nothrow) uint32_t[pixelCount()]());
  if (data == nullptr) width = height = 0;
}

std::size_t CBitmap::pixelCount() const {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

CBitmap* CBitmap::fromResource(int id) {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (!os::FindDataResource(id, &bytes, &size)) {
#ifdef _WIN32
    return fromBitmapResource(id);  // a standard bitmap resource of that number
#else
    return new CBitmap(0, 0);
#endif
  }
  return fromEncoded(bytes, size);
}

CBitmap* CBitmap::fromResourceName(const char* name) {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (name == nullptr) return new CBitmap(0, 0);
  if (!os::FindDataResourceByName(name, &bytes, &size)) {
#ifdef _WIN32
    return fromBitmapResourceName(name);  // a standard bitmap resource of that name
#else
    return new CBitmap(0, 0);
#endif
  }
  return fromEncoded(bytes, size);
}

CColor CBitmap::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CColor{0, 0, 0, 0};
  return Unpremultiply(data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
}

void CBitmap::setPixel(int x, int y, const CColor& color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = Premultiply(color);
}

void CBitmap::fill(const CColor& color) { std::fill(data.get(), data.get() + pixelCount(), Premultiply(color)); }

uint32_t CBitmap::Premultiply(const CColor& c) {
  const unsigned a = c.alpha;
  auto scale = [a](unsigned v) { return (v * a + 127u) / 255u; };
  return (a << 24) | (scale(c.red) << 16) | (scale(c.green) << 8) | scale(c.blue);
}

CColor CBitmap::Unpremultiply(uint32_t argb) {
  const unsigned a = argb >> 24;
  if (a == 0) return CColor{0, 0, 0, 0};
  auto unscale = [a](unsigned v) { return static_cast<uint8_t>(std::min(255u, (v * 255u + a / 2u) / a)); };
  return CColor{unscale((argb >> 16) & 0xFFu), unscale((argb >> 8) & 0xFFu), unscale(argb & 0xFFu),
                static_cast<uint8_t>(a)};
}

}  // namespace VSTGUI
