// Image decoding for bitmaps through GDI+: files, encoded bytes (the "DATA"
// resources) and standard bitmap resources, each copied into the bitmap's
// own pixels as 32-bit premultiplied ARGB. GDI+ runs for the span of each
// decode, so a load works whether or not a frame or draw context exists.
#include <windows.h>
// After windows.h, which gdiplus.h expects.
#include <gdiplus.h>
#include <objbase.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusSession.h"
#include "platform/os/OsServices.h"

namespace VSTGUI {

namespace {

namespace Gp = Gdiplus;
namespace Flat = Gdiplus::DllExports;

// Copies a decoded image into a new bitmap; null when it has no pixels or
// they cannot be held (memory exhausted). Takes over the image.
CBitmap* BitmapFromImage(Gp::GpBitmap* image) {
  if (image == nullptr) return nullptr;
  CBitmap* bitmap = nullptr;
  UINT width = 0, height = 0;
  Flat::GdipGetImageWidth(image, &width);
  Flat::GdipGetImageHeight(image, &height);
  // An image of more pixels than one allocation of this process can hold
  // fails to load: asking for them would throw out of the kit.
  const unsigned long long pixels = static_cast<unsigned long long>(width) * height;
  if (width > 0 && height > 0 && width <= static_cast<UINT>(INT_MAX) && height <= static_cast<UINT>(INT_MAX) &&
      pixels <= static_cast<unsigned long long>(PTRDIFF_MAX) / sizeof(uint32_t)) {
    bitmap = new CBitmap(static_cast<int>(width), static_cast<int>(height));
    if (static_cast<UINT>(bitmap->pixelWidth()) != width || static_cast<UINT>(bitmap->pixelHeight()) != height) {
      bitmap->forget();
      bitmap = nullptr;
    } else {
      // GDI+ converts straight into the bitmap's rows.
      const Gp::GpRect area(0, 0, bitmap->pixelWidth(), bitmap->pixelHeight());
      Gp::BitmapData locked = {};
      locked.Width = width;
      locked.Height = height;
      locked.Stride = bitmap->strideBytes();
      locked.PixelFormat = PixelFormat32bppPARGB;
      locked.Scan0 = bitmap->pixels();
      if (Flat::GdipBitmapLockBits(image, &area, Gp::ImageLockModeRead | Gp::ImageLockModeUserInputBuf,
                                   PixelFormat32bppPARGB, &locked) == Gp::Ok) {
        Flat::GdipBitmapUnlockBits(image, &locked);
      } else {
        bitmap->forget();
        bitmap = nullptr;
      }
    }
  }
  Flat::GdipDisposeImage(image);
  return bitmap;
}

// The module whose resources are searched: the plug-in file, or in a program
// without one the program itself.
HMODULE ResourceModule() {
  return hInstance != nullptr ? static_cast<HMODULE>(hInstance) : GetModuleHandleA(nullptr);
}

// A standard bitmap resource (RT_BITMAP) of that number or name; 0 x 0 when
// there is none.
CBitmap* FromBitmapResource(LPCSTR name) {
  CBitmap* bitmap = nullptr;
  const GdiplusSession session;
  if (session.ok()) {
    auto* handle = static_cast<HBITMAP>(LoadImageA(ResourceModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle != nullptr) {
      Gp::GpBitmap* image = nullptr;
      if (Flat::GdipCreateBitmapFromHBITMAP(handle, nullptr, &image) == Gp::Ok) bitmap = BitmapFromImage(image);
      DeleteObject(handle);
    }
  }
  return bitmap != nullptr ? bitmap : new CBitmap(0, 0);
}

}  // namespace

CBitmap* CBitmap::fromEncoded(const unsigned char* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0 || size > MAXDWORD) return new CBitmap(0, 0);
  CBitmap* bitmap = nullptr;
  const GdiplusSession session;
  // GDI+ reads the image from a stream, which must outlive the decoded image.
  HGLOBAL memory = session.ok() ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  if (memory != nullptr) {
    if (void* copy = GlobalLock(memory)) {
      std::memcpy(copy, bytes, size);
      GlobalUnlock(memory);
      IStream* stream = nullptr;
      if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        memory = nullptr;  // the stream owns it now
        Gp::GpBitmap* image = nullptr;
        if (Flat::GdipCreateBitmapFromStream(stream, &image) == Gp::Ok) bitmap = BitmapFromImage(image);
        stream->Release();
      }
    }
    if (memory != nullptr) GlobalFree(memory);
  }
  return bitmap != nullptr ? bitmap : new CBitmap(0, 0);
}

CBitmap* CBitmap::fromFile(const char* path) {
  if (path == nullptr) return nullptr;
  // The path is in the system's code page; GDI+ takes UTF-16.
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  std::wstring widePath(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, &widePath[0], length) != length) return nullptr;
  const GdiplusSession session;
  if (!session.ok()) return nullptr;
  Gp::GpBitmap* image = nullptr;
  if (Flat::GdipCreateBitmapFromFile(widePath.c_str(), &image) != Gp::Ok) return nullptr;
  CBitmap* bitmap = BitmapFromImage(image);
  if (bitmap != nullptr) bitmap->setNoAlpha(1);
  return bitmap;
}

CBitmap* CBitmap::fromBitmapResource(int id) {
  return FromBitmapResource(MAKEINTRESOURCEA(static_cast<WORD>(static_cast<unsigned>(id) & 0xFFFFu)));
}

CBitmap* CBitmap::fromBitmapResourceName(const char* name) {
  if (name == nullptr) return new CBitmap(0, 0);
  return FromBitmapResource(name);
}

}  // namespace VSTGUI
