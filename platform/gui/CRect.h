// A rectangle in view pixels given by its edges; right and bottom lie outside.
#pragma once

#include <algorithm>

#include "platform/gui/CPoint.h"

namespace VSTGUI {

// Keeps an area as edges, so joining and cutting are minimum and maximum operations; edges may
// arrive swapped, and the other methods take them as they stand until normalize() orders them.
struct CRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  CRect() = default;
  CRect(double leftIn, double topIn, double rightIn, double bottomIn)
      : left(leftIn), top(topIn), right(rightIn), bottom(bottomIn) {}

  double getWidth() const { return right - left; }
  double getHeight() const { return bottom - top; }
  // Negated so that a NaN edge also counts as empty.
  bool isEmpty() const { return !(right > left && bottom > top); }

  // Swaps edges that are given the wrong way round.
  CRect& normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return *this;
  }

  bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  CRect intersection(const CRect& other) const {
    CRect result(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom));
    // Disjoint inputs cross over: 0 to 10 with 20 to 30 gives left 20 and right 10, so right
    // becomes 20 and the width 0.
    if (result.right < result.left) result.right = result.left;
    if (result.bottom < result.top) result.bottom = result.top;
    return result;
  }

  CRect united(const CRect& other) const {
    // An empty side is skipped, or a default rectangle would stretch the union to the origin.
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return CRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
  }
};

}  // namespace VSTGUI
