// The editor's one view: turns the kit's paints, mouse and keys into the
// runtime's handlers, and holds the paint's draw context in the shell while
// OnDraw runs.
#pragma once

#include "platform/gui/CView.h"

class CTrell;

class CTrellView : public VSTGUI::CView {
 public:
  CTrellView(const VSTGUI::CRect& extent, CTrell* shell);
  ~CTrellView() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const long& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const long& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const long& buttons) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  long onKeyUp(VstKeyCode& keyCode) override;

  CTrell* shell;
  VSTGUI::CRect rect;  // (0, 0, width, height): the extent OnDraw and invalidation use
};
