// Image handles of the flat API: each handle owns one reference to a kit
// bitmap, loaded from a file or from a "DATA" resource of the plug-in file,
// and draws it through the draw context of the paint in progress.
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/PixelMath.h"
#include "shell/CTrell.h"

// Each handle holds at most one bitmap, and the load functions drop the old one before they look
// at the new source, so a failed load leaves the handle empty instead of keeping its former
// picture. The size, colour and draw functions answer 0 for a null or empty handle. Both plain and
// blended drawing go through one helper, which also needs a draw context in the shell and
// otherwise draws nothing.
struct TrellImage {
  VSTGUI::CBitmap* bitmap = nullptr;
};

using VSTGUI::CBitmap;
using VSTGUI::TruncateToPixel;

namespace {

// Clears the pointer after giving the reference back, so a second call does nothing and a later
// load or free cannot drop the same reference twice.
void Release(TrellImage* image) {
  if (image->bitmap != nullptr) image->bitmap->forget();
  image->bitmap = nullptr;
}

// A resource load keeps only bitmaps of some size.
int TakeResourceBitmap(TrellImage* image, CBitmap* bitmap) {
  // The handle takes the bitmap before the size test so that Release can drop a rejected one: a
  // bitmap 0 wide and 16 high is forgotten and the handle ends empty.
  image->bitmap = bitmap;
  if (bitmap != nullptr && bitmap->getWidth() > 0.0 && bitmap->getHeight() > 0.0) return 1;
  Release(image);
  return 0;
}

int Draw(TrellImage* image, CTrell* shell, double left, double top, double right, double bottom, double offsetX,
         double offsetY, int alpha) {
  if (shell == nullptr || image == nullptr || shell->drawContext == nullptr || image->bitmap == nullptr) return 0;
  // The edges are subtracted before the pixel conversion: left 0.6 and right 10.4 hand over 9.8 as
  // the width, not the difference of two converted edges.
  shell->drawContext->drawBitmap(*image->bitmap, TruncateToPixel(left), TruncateToPixel(top),
                                 TruncateToPixel(right - left), TruncateToPixel(bottom - top),
                                 TruncateToPixel(offsetX), TruncateToPixel(offsetY),
                                 VSTGUI::CColor::LowByte(alpha));
  return 1;
}

}  // namespace

TrellImage* Trell_ImageCreate() { return new TrellImage; }

int Trell_ImageFree(TrellImage* image) {
  if (image == nullptr) return 0;
  // TrellImage has no destructor that forgets the bitmap, so deleting the handle first would leave
  // the reference held for good.
  Release(image);
  delete image;
  return 1;
}

int Trell_ImageLoadFile(TrellImage* image, const char* path) {
  if (image == nullptr) return 0;
  Release(image);
  // Tested after the release, so a null path empties the handle and still returns 0.
  if (path == nullptr) return 0;
  // Linux paths are bytes in the system's encoding already: no conversion.
  image->bitmap = CBitmap::fromFile(path);
  // No size is checked here, unlike in the resource loads: a bitmap that is not null counts as
  // loaded.
  return image->bitmap != nullptr ? 1 : 0;
}

int Trell_ImageLoadResource(TrellImage* image, int id) {
  if (image == nullptr) return 0;
  Release(image);
  return TakeResourceBitmap(image, CBitmap::fromResource(id));
}

int Trell_ImageLoadResourceName(TrellImage* image, const char* name) {
  if (image == nullptr) return 0;
  Release(image);
  if (name == nullptr) return 0;
  return TakeResourceBitmap(image, CBitmap::fromResourceName(name));
}

double Trell_ImageGetWidth(TrellImage* image) {
  if (image == nullptr || image->bitmap == nullptr) return 0.0;
  return static_cast<double>(TruncateToPixel(image->bitmap->getWidth()));
}

double Trell_ImageGetHeight(TrellImage* image) {
  if (image == nullptr || image->bitmap == nullptr) return 0.0;
  return static_cast<double>(TruncateToPixel(image->bitmap->getHeight()));
}

int Trell_ImageGetTransparentColor(TrellImage* image, int* red, int* green, int* blue, int* alpha) {
  if (image == nullptr || image->bitmap == nullptr) return 0;
  const VSTGUI::CColor& color = image->bitmap->getTransparentColor();
  // Each output is optional, so a caller that wants one component passes null for the others.
  // Without a bitmap the function has already returned and the caller's variables keep their
  // values.
  if (red != nullptr) *red = color.red;
  if (green != nullptr) *green = color.green;
  if (blue != nullptr) *blue = color.blue;
  if (alpha != nullptr) *alpha = color.alpha;
  return 1;
}

int Trell_ImageSetTransparentColor(TrellImage* image, int red, int green, int blue, int alpha) {
  if (image == nullptr || image->bitmap == nullptr) return 0;
  image->bitmap->setTransparentColor(VSTGUI::CColor::fromLowBytes(red, green, blue, alpha));
  return 1;
}

int Trell_ImageGetNoAlpha(TrellImage* image) {
  if (image == nullptr || image->bitmap == nullptr) return 0;
  // A null or empty handle answers 0 as well, so a result of 0 does not prove that a bitmap is
  // loaded.
  return image->bitmap->getNoAlpha();
}

int Trell_ImageSetNoAlpha(TrellImage* image, int flag) {
  if (image == nullptr || image->bitmap == nullptr) return 0;
  image->bitmap->setNoAlpha(VSTGUI::CColor::LowByte(flag));
  return 1;
}

int Trell_ImageDraw(TrellImage* image, CTrell* shell, double left, double top, double right, double bottom,
                    double offsetX, double offsetY) {
  return Draw(image, shell, left, top, right, bottom, offsetX, offsetY, 255);
}

int Trell_ImageDrawAlphaBlend(TrellImage* image, CTrell* shell, double left, double top, double right,
                              double bottom, double offsetX, double offsetY, int alpha) {
  return Draw(image, shell, left, top, right, bottom, offsetX, offsetY, alpha);
}

// The transparent colour is kept with the image but never applied.
int Trell_ImageDrawTransparent(TrellImage* image, CTrell* shell, double left, double top, double right,
                               double bottom, double offsetX, double offsetY) {
  return Draw(image, shell, left, top, right, bottom, offsetX, offsetY, 255);
}
