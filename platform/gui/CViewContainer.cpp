/*
 * Fans paint, mouse and key calls out to child views kept in the order they were added. Painting
 * runs forwards while hit testing and keys run backwards, so the view drawn last, on top, is asked
 * first. mouseDownView ties the mouse methods together: a handled press sets it, moves follow it
 * and the release clears it.
 */
#include "platform/gui/CViewContainer.h"

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& sizeIn) : CView(sizeIn) {}

CViewContainer::~CViewContainer() { removeAllViews(); }

void CViewContainer::removeAllViews() {
  mouseDownView = nullptr;
  // The list is emptied before a view is let go, so code run by attached() or forget() finds no
  // half-released children here, and a second call does nothing.
  std::vector<CView*> released;
  released.swap(views);
  for (CView* view : released) {
    view->attached(nullptr);
    view->forget();
  }
}

bool CViewContainer::addView(CView* view) {
  if (view == nullptr) return false;
  views.push_back(view);
  // frame is null while this container is itself unattached; attached() passes the owner on later.
  view->attached(frame);
  return true;
}

CView* CViewContainer::getView(int index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return views[static_cast<std::size_t>(index)];
}

void CViewContainer::attached(CFrame* owner) {
  CView::attached(owner);
  for (CView* view : views) view->attached(owner);
}

void CViewContainer::draw(CDrawContext* context) {
  for (CView* view : views) view->draw(context);
}

CView* CViewContainer::viewAt(const CPoint& where) const {
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if ((*it)->getViewSize().pointInside(where)) return *it;
  }
  return nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons) {
  CView* view = viewAt(where);
  if (view == nullptr) return kMouseEventNotHandled;
  const CMouseEventResult result = view->onMouseDown(where, buttons);
  if (result == kMouseEventHandled) mouseDownView = view;
  return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons) {
  CView* view = mouseDownView != nullptr ? mouseDownView : viewAt(where);
  // Cleared before the view is called, so the capture is over whatever its handler answers.
  mouseDownView = nullptr;
  if (view == nullptr) return kMouseEventNotHandled;
  return view->onMouseUp(where, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons) {
  CView* view = mouseDownView != nullptr ? mouseDownView : viewAt(where);
  if (view == nullptr) return kMouseEventNotHandled;
  return view->onMouseMoved(where, buttons);
}

long CViewContainer::onKeyDown(VstKeyCode& keyCode) {
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    const long taken = (*it)->onKeyDown(keyCode);
    // An answer of 0 or -1 passes the key to the next view.
    if (taken > 0) return taken;
  }
  return -1;
}

long CViewContainer::onKeyUp(VstKeyCode& keyCode) {
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    const long taken = (*it)->onKeyUp(keyCode);
    if (taken > 0) return taken;
  }
  return -1;
}

}  // namespace VSTGUI
