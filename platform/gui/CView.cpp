/*
 * Gives a plain view defaults that paint nothing and take no input; the key handlers answer -1,
 * which makes a container offer the key to its next view.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CFrame.h"

namespace VSTGUI {

CView::CView(const CRect& sizeIn) : size(sizeIn) {}

CView::~CView() = default;

void CView::draw(CDrawContext*) {}

CMouseEventResult CView::onMouseDown(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const long&) { return kMouseEventNotImplemented; }
long CView::onKeyDown(VstKeyCode&) { return -1; }
long CView::onKeyUp(VstKeyCode&) { return -1; }

void CView::invalidRect(const CRect& rect) {
  if (frame != nullptr) frame->invalidateArea(rect);
}

}  // namespace VSTGUI
