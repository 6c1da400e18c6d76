// A view holding other views: paints them in order and routes the mouse to
// the view under it, and every move and the release after a handled press to
// the view that took the press.
#pragma once

#include <vector>

#include "platform/gui/CView.h"

namespace VSTGUI {

class CViewContainer : public CView {
 public:
  explicit CViewContainer(const CRect& size);
  ~CViewContainer() override;

  // Takes over the caller's reference to the view.
  bool addView(CView* view);
  int getNbViews() const { return static_cast<int>(views.size()); }
  CView* getView(int index) const;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  long onKeyUp(VstKeyCode& keyCode) override;
  void attached(CFrame* owner) override;

 protected:
  void removeAllViews();

 private:
  CView* viewAt(const CPoint& where) const;

  std::vector<CView*> views;
  CView* mouseDownView = nullptr;
};

}  // namespace VSTGUI
