// The members of the frame that every back end shares.
#include "platform/gui/CFrame.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/PixelMath.h"

namespace VSTGUI {

std::pair<int, int> CFrame::makeBackBuffer() {
  const CRect& frameSize = getViewSize();
  const int width = std::clamp(TruncateToPixel(frameSize.getWidth()), 1, 1 << 15);
  const int height = std::clamp(TruncateToPixel(frameSize.getHeight()), 1, 1 << 15);
  // The frame owns this reference. The Windows destructor calls forget() on it without a null
  // check, so the constructor makes the buffer before any early return.
  backBuffer = new CBitmap(width, height);
  backBuffer->fill(CColor{0, 0, 0, 255});
  return {width, height};
}

void CFrame::invalidateArea(const CRect& rectIn) {
  if (!isOpen()) return;
  CRect rect = rectIn;
  rect.normalize();
  const CRect area = rect.intersection(CRect(0, 0, backBuffer->getWidth(), backBuffer->getHeight()));
  // Rounds outward so partly covered pixels are repainted too: 10.7 to 20.2 becomes 10 up to, not
  // including, 21.
  const int x = TruncateToPixel(area.left), y = TruncateToPixel(area.top);
  const int right = TruncateToPixel(std::ceil(area.right)), bottom = TruncateToPixel(std::ceil(area.bottom));
  // An area wholly outside the buffer ends here, as invalidatePixels must not get an empty one.
  if (right <= x || bottom <= y) return;
  invalidatePixels(x, y, right, bottom);
}

}  // namespace VSTGUI
