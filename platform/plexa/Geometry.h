#pragma once
// Points and rectangles of the 2D library. Rectangles hold top, left, bottom and right;
// all tests include the edges.

#include <cstdint>

namespace NPlexa {

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CPoint&) const = default;
};

struct CRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  // Moves the rectangle by the point: x to left and right, y to top and bottom.
  void Offset(const CPoint& p) {
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
  }
  bool Contains(const CPoint& p) const { return top <= p.y && p.y <= bottom && left <= p.x && p.x <= right; }
  bool operator==(const CRect&) const = default;
};

}  // namespace NPlexa
