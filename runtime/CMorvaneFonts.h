// Fonts by index and the height of the current text.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/CMorvaneFiles.h"

struct FontRecord {
  std::string Face;
  double Size = 0.0;  // the requested size times 0.85
  int32_t Flags = 0;  // style bits as Trell_SetFont takes them
};

class CMorvaneFonts : public CMorvaneFiles {
 public:
  // The record of `index`, inserted as a default record when absent.
  FontRecord& GetFont(int index);
  // Stores the font, sets TextHeight and selects the font in the shell
  // (falling back to "verdana" when the shell refuses the face).
  void SetFont(int index, const std::string& face, double size, int flags);
  void ClearFonts();

  std::map<int32_t, FontRecord> Fonts;
  double TextHeight = 0.0;

 protected:
  ~CMorvaneFonts();
};
