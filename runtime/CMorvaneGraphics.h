// Images by index, loaded on first use, and the pen they are drawn at.
#pragma once

#include <cstdint>
#include <map>

#include "platform/gui/GuiEnums.h"
#include "runtime/CMorvaneFonts.h"

struct ImageRecord {
  TrellImage* Handle = nullptr;  // owned; null until a load has been tried
  double Width = 0.0;            // 0 until a load succeeds
  double Height = 0.0;
};

class CMorvaneGraphics : public CMorvaneFonts {
 public:
  // The record of `index`. An index with a file name is loaded once, from the
  // resource of the same number or else from its file beside the plug-in; a
  // failed load is logged once and never retried.
  ImageRecord& GetImage(int index);
  // Draws the image at the pen in its natural size, or a red "ERROR" box.
  void DrawImage(int index);
  void ClearImages();

  std::map<int32_t, ImageRecord> Images;
  double PenX = 0.0;
  double PenY = 0.0;
  double RedrawRate = 0.0;  // editor redraws per second

 protected:
  ~CMorvaneGraphics();
};
