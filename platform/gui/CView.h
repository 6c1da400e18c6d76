// A view: a rectangle of the frame that paints itself and answers the mouse
// and the keyboard. Views are reference counted; the container that holds
// one releases it when the container goes.
#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CRect.h"
#include "platform/gui/GuiEnums.h"
#include "platform/vst/VstAbi.h"

namespace VSTGUI {

class CFrame;

class CView : public CBaseObject {
 public:
  explicit CView(const CRect& size);
  ~CView() override;

  virtual void draw(CDrawContext* context);
  // where is in frame pixels; buttons are CButton bits.
  virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
  // Answer above 0 when the key was taken.
  virtual long onKeyDown(VstKeyCode& keyCode);
  virtual long onKeyUp(VstKeyCode& keyCode);

  // Marks an area for the next paint of the frame (nothing while not attached).
  void invalidRect(const CRect& rect);

  const CRect& getViewSize() const { return size; }
  CFrame* getFrame() const { return frame; }
  virtual void attached(CFrame* owner) { frame = owner; }

 protected:
  CRect size;
  CFrame* frame = nullptr;
};

}  // namespace VSTGUI
