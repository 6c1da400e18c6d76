// PNG decoding for bitmaps through cairo.
#include <cairo.h>

#include <cstring>

#include "platform/gui/CBitmap.h"

namespace VSTGUI {

namespace {

struct ByteReader {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t position;
};

cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  // The position never passes the size, so the subtraction cannot wrap. A short read fails without
  // copying: with 10 bytes and position 8, a request for 4 exceeds the 2 left.
  if (length > reader->size - reader->position) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->bytes + reader->position, length);
  reader->position += length;
  return CAIRO_STATUS_SUCCESS;
}

// Newer cairo decodes some PNGs (16 bits a channel) into other formats; those
// are painted onto a 32-bit surface first. Takes over the surface.
cairo_surface_t* As32Bit(cairo_surface_t* surface) {
  // A failed surface goes back as it is; the caller checks the status again and destroys it.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) return surface;
  cairo_surface_t* converted = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(converted);
  // Replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return converted;
}

// Copies a decoded surface into a new bitmap; null when it did not decode.
CBitmap* BitmapFromSurface(cairo_surface_t* decoded) {
  cairo_surface_t* surface = As32Bit(decoded);
  CBitmap* bitmap = nullptr;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* source = cairo_image_surface_get_data(surface);
    if ((format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && source != nullptr && width > 0 &&
        height > 0) {
      bitmap = new CBitmap(width, height);
      // The constructor caps the sides and reports failed allocation only as 0 x 0. Copying
      // without this comparison could write past the bitmap's pixels.
      if (bitmap->pixelWidth() != width || bitmap->pixelHeight() != height) {
        bitmap->forget();
        bitmap = nullptr;
      } else {
        // RGB24 leaves the top byte undefined: those images are opaque.
        const uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0u;
        for (int y = 0; y < height; ++y) {
          // The stride counts bytes and may include padding, while the target's rows are packed,
          // so each row start is worked out separately.
          const auto* row = reinterpret_cast<const uint32_t*>(source + static_cast<std::size_t>(y) * stride);
          uint32_t* target = bitmap->pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
          // For RGB24, 0x00123456 becomes 0xFF123456; ARGB32 pixels are already premultiplied and
          // pass unchanged.
          for (int x = 0; x < width; ++x) target[x] = row[x] | opaque;
        }
      }
    }
  }
  // The one release for every path, since As32Bit hands back either the original or its
  // replacement.
  cairo_surface_destroy(surface);
  return bitmap;
}

}  // namespace

CBitmap* CBitmap::fromEncoded(const unsigned char* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return new CBitmap(0, 0);
  ByteReader reader{bytes, size, 0};
  // The reader can live on the stack because cairo reads the whole stream before this call
  // returns.
  CBitmap* bitmap = BitmapFromSurface(cairo_image_surface_create_from_png_stream(&ReadBytes, &reader));
  return bitmap != nullptr ? bitmap : new CBitmap(0, 0);
}

CBitmap* CBitmap::fromFile(const char* path) {
  if (path == nullptr) return nullptr;
  CBitmap* bitmap = BitmapFromSurface(cairo_image_surface_create_from_png(path));
  // Only bitmaps loaded from a file get this flag here; those from encoded bytes keep 0.
  if (bitmap != nullptr) bitmap->setNoAlpha(1);
  return bitmap;
}

}  // namespace VSTGUI
