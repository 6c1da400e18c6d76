// A font description: family name, pixel size and style bits (CTxtFace).
#pragma once

#include <string>

#include "platform/gui/CBaseObject.h"

namespace VSTGUI {

class CFontDesc : public CBaseObject {
 public:
  explicit CFontDesc(const char* nameIn = "", double sizeIn = 0.0, int styleIn = 0)
      : name(nameIn ? nameIn : ""), size(sizeIn), style(styleIn) {}

  const char* getName() const { return name.c_str(); }
  double getSize() const { return size; }
  int getStyle() const { return style; }
  void setSize(double newSize) { size = newSize; }
  void setStyle(int newStyle) { style = newStyle; }

 private:
  std::string name;
  double size;
  int style;
};

}  // namespace VSTGUI
