/*
 * Loads images on first use and draws them at the pen. DrawImage asks GetImage for the record,
 * which tries the resource and then the file, and paints a visible error box if the shell reports
 * that nothing was drawn. The handles are owned by Images and freed in ClearImages, which the
 * destructor also calls.
 */
#include "runtime/CMorvaneGraphics.h"

#include "runtime/DebugLog.h"
#include "runtime/Paths.h"
#include "runtime/ValueRules.h"

CMorvaneGraphics::~CMorvaneGraphics() { ClearImages(); }

namespace {
void TakeSize(ImageRecord& record) {
  record.Width = Trell_ImageGetWidth(record.Handle);
  record.Height = Trell_ImageGetHeight(record.Handle);
}
}  // namespace

ImageRecord& CMorvaneGraphics::GetImage(int index) {
  ImageRecord& record = Images[index];
  // An index without a file name keeps a null Handle, so a name set later still gets its load.
  if (record.Handle != nullptr || FileNames.find(index) == FileNames.end()) return record;
  record.Width = record.Height = 0.0;
  record.Handle = Trell_ImageCreate();
  if (Trell_ImageLoadResource(record.Handle, index) == 1) {
    TakeSize(record);
    return record;
  }
  Trell_ImageFree(record.Handle);
  record.Width = record.Height = 0.0;
  // The file attempt starts from a fresh handle. It stays in the record even if this load fails
  // too, and being non-null it stops further attempts.
  record.Handle = Trell_ImageCreate();
  if (Trell_ImageLoadFile(record.Handle, ModulePath(ResolveName(index)).c_str()) == 1) {
    TakeSize(record);
  } else {
    DebugLog("Unable to load: " + ModulePath(ResolveName(index)));
  }
  return record;
}

void CMorvaneGraphics::DrawImage(int index) {
  double width = 0.0;
  double height = 0.0;
  {
    const ImageRecord& sized = GetImage(index);
    value::Store(width, sized.Width);
    value::Store(height, sized.Height);
  }
  const double left = PenX;
  const double top = PenY;
  const double right = PenX + width;
  const double bottom = PenY + height;
  const int drawn = Trell_ImageDraw(GetImage(index).Handle, Shell, left, top, right, bottom, 0.0, 0.0);
  if (!value::IsTrue(static_cast<double>(drawn))) {
    Trell_SetFillColor(Shell, 255, 0, 0, 255);
    Trell_DrawRect(Shell, left, top, right, bottom, VSTGUI::kDrawFilled);
    Trell_SetFontColor(Shell, 255, 255, 0, 255);
    Trell_DrawString(Shell, "ERROR", left, top, right, bottom, false, VSTGUI::kCenterText);
  }
}

void CMorvaneGraphics::ClearImages() {
  for (auto& entry : Images) {
    // The map holds raw pointers, so clearing it alone would leak the images.
    if (entry.second.Handle != nullptr) Trell_ImageFree(entry.second.Handle);
  }
  Images.clear();
}
